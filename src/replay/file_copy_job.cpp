#include "replay/file_copy_job.h"

#include <QByteArray>
#include <algorithm>

File_Copy_Job::File_Copy_Job(QObject* parent) : QObject(parent) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &File_Copy_Job::Copy_Slice);
}

bool File_Copy_Job::Start(const QString& source, const QString& target, QString* why) {
  if (Running()) {
    if (why) *why = QStringLiteral("A copy is running already.");
    return false;
  }
  source_.setFileName(source);
  if (!source_.open(QIODevice::ReadOnly)) {
    if (why) *why = source + QStringLiteral(": ") + source_.errorString();
    return false;
  }
  target_.setFileName(target);
  // Never written straight into the target: a half copy must not take its name.
  target_.setDirectWriteFallback(false);
  if (!target_.open(QIODevice::WriteOnly)) {
    if (why) *why = target + QStringLiteral(": ") + target_.errorString();
    source_.close();
    return false;
  }
  total_ = source_.size();
  done_ = 0;
  emit Progress(0);
  timer_.start();
  return true;
}

void File_Copy_Job::Copy_Slice() {
  if (!source_.isOpen()) return;
  const QByteArray slice = source_.read(Slice_Bytes);
  if (slice.isEmpty()) {
    if (source_.error() != QFileDevice::NoError) {
      End(false, source_.errorString());
    } else if (!target_.commit()) {
      // commit() syncs the copy to the disk before it takes the target's name.
      End(false, target_.errorString());
    } else {
      End(true, {});
    }
    return;
  }
  if (target_.write(slice) != slice.size()) {
    End(false, target_.errorString());
    return;
  }
  done_ += slice.size();
  // A file still growing is copied to its end; the bar stops at 99 until then.
  emit Progress(total_ > 0 ? int(std::min<int64_t>(99, done_ * 100 / total_)) : 0);
}

void File_Copy_Job::End(bool copied, const QString& message) {
  timer_.stop();
  if (!copied) target_.cancelWriting();
  if (target_.isOpen()) target_.commit();  // after cancelWriting: removes the temporary file
  source_.close();
  if (copied) emit Progress(100);
  emit Finished(copied, message);
}
