#pragma once
// The program's last barrier: whatever a handler let escape is reported
// through the common error handler (the error report window), and the
// program goes on, instead of ending without a word.
#include <QApplication>
#include <QEvent>
#include <QString>
#include <exception>

#include "core/error_trap.h"

namespace kvapp {

// Where the report says the error escaped: the event and its receiver.
QString Escaped_At(const QObject* receiver, const QEvent* event);

// Delivers the event with `deliver`; an exception from it is reported and
// the event counts as not handled.
template <typename F>
bool Deliver_Trapped(QObject* receiver, QEvent* event, F&& deliver) {
  try {
    return deliver();
  } catch (...) {
    const std::exception_ptr escaped = std::current_exception();
    kv::Trap(Escaped_At(receiver, event), [&] { std::rethrow_exception(escaped); });
    return false;
  }
}

}  // namespace kvapp

class Kavelund_Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};
