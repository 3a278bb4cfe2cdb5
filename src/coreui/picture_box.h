#pragma once
// A picture box: a bordered drawing surface that keeps what was drawn on it
// (its own memory image), with a text print position and text measurement.
#include <QFrame>
#include <QImage>
#include <QString>

namespace kv {

class PictureBox : public QFrame {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Inner size, inside the border, in pixels.
  int ScaleWidth() const { return contentsRect().width(); }
  int ScaleHeight() const { return contentsRect().height(); }
  double TextWidth(const QString& text) const;
  double TextHeight(const QString& text) const;

  // Clears the drawing and puts the print position at the top left.
  void Cls();
  // Prints the text at the print position in the box's font; each CR LF
  // (or LF) starts a new line at the left edge, and a line ends the print.
  void Print(const QString& text);
  void Set_Picture(const QImage& picture);
  void Remove_Picture() { Set_Picture(QImage()); }

  double CurrentX = 0;
  double CurrentY = 0;
  // What has been printed since the last clear (for checks and copies).
  const QString& Printed_Text() const { return printed_; }
  const QImage& Drawing() const { return drawing_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Ensure_Drawing();
  QImage drawing_;
  QImage picture_;
  QString printed_;
};

}  // namespace kv
