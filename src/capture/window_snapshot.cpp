/*
 * Takes pictures of windows and passes them to the clipboard and the default printer.
 * Window_To_Picture first reads the rectangle off the window's screen and falls back to having the
 * widget draw itself. Print_Window chains Clipboard_Picture::Put, Print_Picture and Clear_If_Held,
 * so the clipboard copy is kept only after a failed print.
 */
#include "capture/window_snapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "coreui/printers.h"

namespace Module_capture {

QImage Form_To_Picture(QWidget& window) {
  const QRect frame = window.frameGeometry();
  return Window_To_Picture(window, false, 0, 0, frame.width(), frame.height());
}

QImage Window_To_Picture(QWidget& window, bool client_only, int left, int top, int width,
                         int height) {
  // An empty or negative size gives a null image, which Print_Picture then refuses.
  if (width <= 0 || height <= 0) return {};
  // Where the rectangle lies on the screen.
  const QPoint origin =
      client_only ? window.mapToGlobal(QPoint(0, 0)) : window.frameGeometry().topLeft();
  const QRect wanted(origin + QPoint(left, top), QSize(width, height));
  QScreen* screen = window.screen();
  if (screen && window.isVisible() &&
      QGuiApplication::platformName() != QLatin1String("offscreen")) {
    // grabWindow(0, ...) takes coordinates on this screen rather than on the desktop: with the
    // screen at (1920,0) and the rectangle at (2010,120), it reads from (90,120).
    const QRect on_screen = wanted.translated(-screen->geometry().topLeft());
    const QPixmap shot = screen->grabWindow(0, on_screen.x(), on_screen.y(), width, height);
    // A null grab, a hidden window, no screen or the offscreen platform all fall through to the
    // self-drawn picture.
    if (!shot.isNull()) return shot.toImage();
  }
  // No screen to read: the window draws itself; its frame belongs to the
  // desktop and is left out.
  const QPoint client_origin = window.mapToGlobal(QPoint(0, 0));
  const QRect in_client = wanted.translated(-client_origin);
  return window.grab(in_client).toImage();
}

}  // namespace Module_capture

namespace kv {

bool Clipboard_Picture::Put(const QImage& picture) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  // The clipboard takes ownership of the new QMimeData. Because data_ is a QPointer, Still_Held
  // reads a deleted object as null.
  clipboard->clear();
  auto* data = new QMimeData;
  data->setImageData(picture);
  clipboard->setMimeData(data);
  data_ = data;
  return true;
}

bool Clipboard_Picture::Still_Held() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The picture counts as held only while the clipboard's current data is the very object Put
  // created, compared by pointer.
  return clipboard && data_ && clipboard->mimeData() == data_.data();
}

void Clipboard_Picture::Clear_If_Held() {
  if (Still_Held()) QGuiApplication::clipboard()->clear();
  // data_ is forgotten even when the clipboard has moved on, so a later Clear_If_Held never
  // empties other contents.
  data_ = nullptr;
}

bool Print_Picture(const QImage& picture, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (picture.isNull()) return fail(QStringLiteral("There is no picture to print"));
  std::unique_ptr<QPrinter> printer = SystemPrinters().Default_Printer();
  if (!printer) return fail(QStringLiteral("No printer is installed"));
  printer->setDuplex(QPrinter::DuplexNone);
  printer->setFullPage(false);
  QPainter painter;
  if (!painter.begin(printer.get()))
    return fail(QStringLiteral("The printer %1 refused the job").arg(printer->printerName()));
  // A screen pixel is 1/96 inch: the page shows the window at its size there.
  const double scale = printer->resolution() / (96.0 * picture.devicePixelRatio());
  painter.scale(scale, scale);
  painter.drawImage(QPoint(0, 0), picture);
  if (!painter.end() || printer->printerState() == QPrinter::Error)
    return fail(
        QStringLiteral("The printer %1 failed to print the page").arg(printer->printerName()));
  return true;
}

bool Print_Window(QWidget& window, Clipboard_Picture& clipboard, QString* error) {
  const QImage image = Module_capture::Form_To_Picture(window);
  clipboard.Put(image);
  if (!Print_Picture(image, error)) return false;
  clipboard.Clear_If_Held();
  return true;
}

}  // namespace kv
