#pragma once
// "Test Copy": a heat file copied slice by slice on a timer, so the window
// keeps answering and shows the progress. The copy is written under a
// temporary name beside the target and takes the target's name only when
// it is whole and on the disk; a failed copy leaves the target as it was.
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <cstdint>

class File_Copy_Job : public QObject {
  Q_OBJECT
 public:
  explicit File_Copy_Job(QObject* parent = nullptr);

  // Starts copying `source` to `target` (an existing target is replaced when
  // the copy is done). False, with the reason in *why, when the copy cannot
  // begin; Finished then is not sent.
  bool Start(const QString& source, const QString& target, QString* why);
  bool Running() const { return timer_.isActive(); }
  // One slice of the copy; the timer runs it.
  void Copy_Slice();

  // Bytes copied per slice.
  int64_t Slice_Bytes = 8 * 1024 * 1024;

 signals:
  void Progress(int percent);
  // The copy ended: `copied` false with what went wrong in `message`.
  void Finished(bool copied, const QString& message);

 private:
  void End(bool copied, const QString& message);

  QFile source_;
  QSaveFile target_;
  QTimer timer_;
  int64_t total_ = 0;
  int64_t done_ = 0;
};
