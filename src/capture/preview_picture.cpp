/*
 * Keeps two images of the inner size. picture_ holds the last camera picture, stretched through a
 * pixel map that is cached until the sizes change. shown_ holds a copy of picture_ with the
 * overlay blitted over it through a device context bound to shown_. Take_Picture writes only
 * picture_, Compose rebuilds shown_ from it, and paintEvent draws shown_ at the inner area's
 * top-left corner. Mouse events are moved into inner coordinates and sent on as signals.
 */
#include "capture/preview_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "coreui/window_utils.h"
#include "imaging/dib_section.h"
#include "imaging/overlay.h"

Preview_Picture::Preview_Picture(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(2);
  setMouseTracking(true);
  // Makes both images and the device context before the first paint, so paintEvent never draws a
  // missing image.
  Fit_To_Inner();
}

Preview_Picture::~Preview_Picture() = default;

void Preview_Picture::Fit_To_Inner() {
  // expandedTo(1, 1) keeps an inner area of zero width or height from making a null image.
  const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
  // Images are remade only when the size changes. Remaking turns the picture black and rebinds
  // shown_dc_ to the new shown_, which is why the context is rebuilt every time shown_ is
  // reassigned.
  if (picture_.size() == size && shown_dc_) return;
  picture_ = QImage(size, QImage::Format_BGR888);
  picture_.fill(Qt::black);
  shown_ = picture_.copy();
  shown_dc_ = std::make_unique<kv::DeviceContext>(&shown_, false);
}

void Preview_Picture::Take_Picture(const cDIBSection& picture) {
  const uint8_t* bits = picture.DIBSectionBitsPtr();
  if (!bits) return;
  Fit_To_Inner();
  const QSize from(picture.Width(), picture.Height());
  // A resize between two camera pictures also rebuilds the map, because Fit_To_Inner has just
  // changed picture_.size().
  if (from != map_from_ || picture_.size() != map_to_) {
    const int dw = picture_.width(), dh = picture_.height();
    std::vector<int64_t> columns(static_cast<size_t>(dw)), rows(static_cast<size_t>(dh));
    // Each target column maps to a byte offset of 3 bytes per source pixel, for the 24-bit source.
    for (int x = 0; x < dw; ++x)
      columns[size_t(x)] = 3 * int64_t(pixel_map::Nearest(x, dw, from.width()));
    // The picture's rows lie bottom line first.
    for (int y = 0; y < dh; ++y)
      rows[size_t(y)] = int64_t(from.height() - 1 - pixel_map::Nearest(y, dh, from.height())) *
                        picture.BytesPerScanLine();
    // The map is stored with both sizes, so each later picture of the same size is drawn without
    // recomputing the offsets.
    map_.Set(columns, rows);
    map_from_ = from;
    map_to_ = picture_.size();
  }
  // Writes into picture_ row by row, using picture_'s own stride, which can differ from the
  // source's BytesPerScanLine.
  map_.Draw(bits, size_t(picture.SizeImage()), picture_.bits(), picture_.bytesPerLine());
}

void Preview_Picture::Compose() {
  Fit_To_Inner();
  // The copy is byte for byte because Fit_To_Inner always makes shown_ as a copy of picture_, so
  // both have the same size and format.
  std::memcpy(shown_.bits(), picture_.constBits(), size_t(picture_.sizeInBytes()));
  Replay_Overlay::Blit_Overlay(*shown_dc_, 0, 0, shown_.width(), shown_.height());
}

void Preview_Picture::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  p.drawImage(contentsRect().topLeft(), shown_);
}

void Preview_Picture::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Fit_To_Inner();
}

QPointF Preview_Picture::Inner_Point(const QPointF& at) const {
  return at - QPointF(contentsRect().topLeft());
}

void Preview_Picture::mousePressEvent(QMouseEvent* event) {
  const QPointF at = Inner_Point(event->position());
  // Press and release report the one button that changed (button()); a move reports every button
  // held (buttons()).
  emit Mouse_Down(Non_dependant::Button_Value(event->button()), float(at.x()), float(at.y()));
}

void Preview_Picture::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = Inner_Point(event->position());
  emit Mouse_Move(Non_dependant::Button_Value(event->buttons()), float(at.x()), float(at.y()));
}

void Preview_Picture::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = Inner_Point(event->position());
  emit Mouse_Up(Non_dependant::Button_Value(event->button()), float(at.x()), float(at.y()));
}
