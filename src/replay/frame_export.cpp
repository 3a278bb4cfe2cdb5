/*
 * Writes a range of slider positions as JPEG files, one position per timer tick. Start records the
 * range, the folder and the show callback. Each Step shows one position, encodes it and writes the
 * file. End stops the timer and emits Finished with the number of files written, whether the
 * export was stopped, and any error. Running is just the timer's activity, so Start is ignored
 * while an export runs.
 */
#include "replay/frame_export.h"

#include <QDir>
#include <exception>
#include <vector>

#include "core/atomic_file.h"
#include "core/heat_names.h"
#include "core/text_utils.h"
#include "core/vb.h"

Frame_Export::Frame_Export(QObject* parent) : QObject(parent) {
  // An interval of zero fires whenever the event loop has nothing else to do, one picture per
  // tick.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &Frame_Export::Step);
}

QString Frame_Export::File_Name(const QString& heat, int32_t position) {
  return kv::Frame_Export_Name(heat, position);
}

void Frame_Export::Start(int32_t in, int32_t out, const QString& folder, const QString& heat,
                         Show_Position show) {
  if (Running()) return;
  show_ = std::move(show);
  folder_ = folder;
  heat_ = heat;
  next_ = in;
  out_ = out;
  written_ = 0;
  // An empty range, such as in 10 and out 9, emits Finished(0, false, empty) at once, with no
  // tick.
  if (in > out) {
    End(false, {});
    return;
  }
  timer_.start();
}

void Frame_Export::Stop() {
  if (Running()) End(true, {});
}

void Frame_Export::Step() {
  if (!Running()) return;
  // Positions run from in to out inclusive. For in 5 and out 7, the steps take 5, 6 and 7, and the
  // step for 7 ends the export.
  const int32_t position = next_++;
  const QImage picture = show_(position);
  // A picture the display could not show was reported there; the export
  // goes on with the next one.
  if (!picture.isNull()) {
    QString why;
    const QString path = QDir(folder_).filePath(File_Name(heat_, position));
    if (!Write(picture, path, &why)) {
      End(false, why);
      return;
    }
    ++written_;
  }
  // This is reached even when the last picture was null, so the export still finishes.
  if (position >= out_) End(false, {});
}

void Frame_Export::End(bool stopped, const QString& error) {
  timer_.stop();
  emit Finished(written_, stopped, error);
}

bool Frame_Export::Write(const QImage& picture, const QString& path, QString* why) {
  // The encoder is given rows of three bytes per pixel, in BGR order.
  const QImage rows = picture.convertToFormat(QImage::Format_BGR888);
  std::vector<uint8_t> buffer(
      size_t(mIntelJPEGLibrary::Worst_Case_Size(rows.width(), rows.height())));
  int32_t size = int32_t(buffer.size());
  try {
    jpeg_.Save_Rows_To_Memory(rows.constBits(), rows.width(), rows.height(),
                              int32_t(rows.bytesPerLine()), false, buffer.data(), size,
                              kJpegQuality);
  } catch (const vb::Error& e) {
    *why = path + QStringLiteral(": ") + e.description;
    return false;
  }
  QString error;
  // After encoding, size is used as the length of the data written to the file.
  if (!kv::AtomicWriteFile(path, QByteArray(reinterpret_cast<const char*>(buffer.data()), size),
                           &error)) {
    *why = path + QStringLiteral(": ") + error;
    return false;
  }
  return true;
}
