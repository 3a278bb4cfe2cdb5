#pragma once
// The live preview's picture box: keeps the last camera picture stretched to
// its inner size and, beside it, what is on show (that picture with the
// overlay copied over it), so the overlay can be redrawn between two camera
// pictures. Taking a picture only draws into memory and asks for a repaint;
// the repaint itself comes later from the event loop.
#include <QFrame>
#include <QImage>
#include <memory>

#include "imaging/device_context.h"
#include "imaging/pixel_map.h"

class cDIBSection;

class Preview_Picture : public QFrame {
  Q_OBJECT
 public:
  explicit Preview_Picture(QWidget* parent = nullptr);
  ~Preview_Picture() override;

  // Inner size in pixels.
  int ScaleWidth() const { return contentsRect().width(); }
  int ScaleHeight() const { return contentsRect().height(); }

  // A camera picture (24-bit, bottom-up) stretched over the inner area.
  void Take_Picture(const cDIBSection& picture);
  // What is shown: the last picture with the overlay over it, stretched to
  // the same area (key colour transparent).
  void Compose();
  const QImage& Shown() const { return shown_; }

 signals:
  // Points inside the border, in display pixels; button 1 left, 2 right.
  void Mouse_Down(int button, float x, float y);
  void Mouse_Move(int buttons, float x, float y);
  void Mouse_Up(int button, float x, float y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Fit_To_Inner();
  QPointF Inner_Point(const QPointF& at) const;

  QImage picture_;
  QImage shown_;
  std::unique_ptr<kv::DeviceContext> shown_dc_;
  // The stretch of the last picture size to the inner size, made once.
  pixel_map::Pixel_Map map_;
  QSize map_from_;
  QSize map_to_;
};
