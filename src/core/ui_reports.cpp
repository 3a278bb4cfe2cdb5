/*
 * Queues reports from any thread under one mutex and drains them on the UI thread. Post schedules
 * a Run through the Qt event loop. running_ makes a nested Run, started while a report's box lets
 * events run, return at once, so the reports keep their order.
 */
#include "core/ui_reports.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kv {

void Ui_Reports::Post(std::function<void()> report) {
  {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
  }
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [this] { Run(); }, Qt::QueuedConnection);
}

void Ui_Reports::Run() {
  {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
  }
  for (;;) {
    std::function<void()> report;
    {
      std::lock_guard lock(mutex_);
      if (reports_.empty()) {
        running_ = false;
        return;
      }
      report = std::move(reports_.front());
      reports_.pop_front();
    }
    // The report runs outside the lock, so it may Post more. If it throws, running_ is cleared and
    // the remaining reports stay queued for the next Run.
    try {
      report();
    } catch (...) {
      std::lock_guard lock(mutex_);
      running_ = false;
      throw;
    }
  }
}

bool Ui_Reports::Empty() const {
  std::lock_guard lock(mutex_);
  return reports_.empty();
}

}  // namespace kv
