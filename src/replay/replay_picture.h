#pragma once
// The replay window's large picture: a bordered box keeping its own picture
// (persistent drawing), which video frames, the overlay and printed texts all
// go into through one drawing context; every repaint shows it as it stands.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>
#include <memory>

#include "imaging/device_context.h"

class QPainter;

// The place number in white, Arial 120 pixels (smaller where the corner is
// too small to hold its digits whole), centred at the top of the lower right
// corner of a picture of `size`: the same on the screen and on a printed
// finish picture.
void Draw_Place_Number(QPainter& painter, QSize size, const QString& text);

class Replay_Picture : public QFrame {
  Q_OBJECT
 public:
  explicit Replay_Picture(QWidget* parent = nullptr);

  // Inner size in pixels; the picture follows it at once, also while the
  // window is hidden (Qt then holds the resize events back).
  int ScaleWidth() { return Fitted().width(); }
  int ScaleHeight() { return Fitted().height(); }
  kv::DeviceContext* DC() {
    Fitted();
    return dc_.get();
  }
  const QImage& Picture() { return Fitted(); }

  // Empties the picture (background colour).
  void Cls();
  // Puts a picture in, stretched over the whole inner area.
  void Paint_Stretched(const QImage& source);
  // Prints text with its top-left corner at (x, y).
  void Print_At(const QString& text, const QFont& font, const QColor& colour, double x, double y);
  // Shows the picture as it stands now.
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const QImage& Fitted() {
    Fit_To_Inner();
    return image_;
  }
  void Fit_To_Inner();
  QImage image_;
  std::unique_ptr<kv::DeviceContext> dc_;
};
