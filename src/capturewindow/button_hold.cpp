#include "capturewindow/button_hold.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

#include "platform/clock.h"

namespace kv {

Button_Hold::Button_Hold(QWidget* button) : QObject(button), button_(button) {
  button_->installEventFilter(this);
}

void Button_Hold::Begin() {
  held_ = true;
  // Only while held: a release anywhere in the program, and what happens to
  // the window the press was made in.
  window_ = button_->window();
  qApp->installEventFilter(this);
  // A box shown while the press is answered ends the hold then and there;
  // its end is told once that answer is complete, or it would come first.
  beginning_ = true;
  emit Began();
  beginning_ = false;
  if (!held_) emit Ended();
}

void Button_Hold::End() {
  if (!held_) return;
  held_ = false;
  qApp->removeEventFilter(this);
  window_.clear();
  if (!beginning_) emit Ended();
}

bool Button_Hold::Ends_Hold(QObject* watched, const QEvent* event) const {
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
      // The last button let go, wherever the pointer is.
      return static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
      return watched == window_;
    case QEvent::Hide:
      return watched == button_ || watched == window_;
    case QEvent::EnabledChange:
      return watched == button_ && !button_->isEnabled();
    default:
      return false;
  }
}

bool Button_Hold::eventFilter(QObject* watched, QEvent* event) {
  if (!held_) {
    if (watched == button_ && event->type() == QEvent::MouseButtonPress) {
      press_tick_ = press_clock_.Taken(SystemClock().TickMs(),
                                       static_cast<const QMouseEvent*>(event)->timestamp());
      Begin();
    }
  } else if (Ends_Hold(watched, event)) {
    End();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kv
