#pragma once
// The frame export: every picture from the in-point to the out-point is
// shown in turn and written as a JPEG file into the folder the official
// chose, "Heat<heat>_<position>.jpg". One picture per timer step, so the
// window answers all the while and the export can be stopped between two
// pictures.
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "imaging/jpeg_codec.h"

class Frame_Export : public QObject {
  Q_OBJECT
 public:
  static constexpr int32_t kJpegQuality = 90;

  // Shows the picture at a slider position and gives it as shown; a null
  // picture when it could not be shown (reported by the display).
  using Show_Position = std::function<QImage(int32_t position)>;

  explicit Frame_Export(QObject* parent = nullptr);

  // The file of one picture: "Heat" + the heat + "_" + the position with at
  // least four digits + ".jpg", made one file name.
  static QString File_Name(const QString& heat, int32_t position);

  // Starts the export of positions `in` to `out` (nothing when in > out).
  void Start(int32_t in, int32_t out, const QString& folder, const QString& heat,
             Show_Position show);
  // Stops after the picture being written; Finished follows.
  void Stop();
  bool Running() const { return timer_.isActive(); }
  // Writes the next picture; the timer runs it.
  void Step();

 signals:
  // The export ended: `written` files; `stopped` by the official; `error`
  // tells why it ended early (empty when it did not).
  void Finished(int written, bool stopped, const QString& error);

 private:
  void End(bool stopped, const QString& error);
  bool Write(const QImage& picture, const QString& path, QString* why);

  QTimer timer_;
  Show_Position show_;
  QString folder_;
  QString heat_;
  int32_t next_ = 0;
  int32_t out_ = 0;
  int written_ = 0;
  mIntelJPEGLibrary jpeg_;
};
