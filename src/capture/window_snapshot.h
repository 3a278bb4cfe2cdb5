#pragma once
// Pictures of windows for the diagnostics reports: a snapshot of a window as
// the screen shows it, the clipboard that takes it, and a page that prints it
// at the top left at its size on screen.
#include <QImage>
#include <QPointer>
#include <QString>

class QMimeData;
class QWidget;

namespace Module_capture {

// The whole window, frame and title bar included.
QImage Form_To_Picture(QWidget& window);
// A rectangle in pixels of the window's client area (client_only) or of the
// whole window with its frame. Copied from the screen, so what covers the
// window there is in the picture; where the desktop lets no program read the
// screen, the window draws itself instead.
QImage Window_To_Picture(QWidget& window, bool client_only, int left, int top, int width,
                         int height);

}  // namespace Module_capture

namespace kv {

// The clipboard as the reports use it: a picture replaces what it held, and
// is taken away again only while it is still the one put there.
class Clipboard_Picture {
 public:
  // False when there is no clipboard.
  bool Put(const QImage& picture);
  bool Still_Held() const;
  // Empties the clipboard when it still holds the picture put there.
  void Clear_If_Held();

 private:
  QPointer<QMimeData> data_;
};

// Prints the picture at the top left corner of one single-sided page of the
// default printer, at the size it has on screen. False with the reason when
// there is no printer or the printer refused the job.
bool Print_Picture(const QImage& picture, QString* error);
// The report windows' printing: the window's picture goes on the clipboard
// and on the page; once printed, the clipboard is emptied while it still
// holds that picture. A failed print leaves it there for pasting.
bool Print_Window(QWidget& window, Clipboard_Picture& clipboard, QString* error);

}  // namespace kv
