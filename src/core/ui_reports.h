#pragma once
// What a thread of its own (the settings writer, the logs' writer) has to
// tell, said on the UI thread one report at a time, in the order it came: a
// box a report opens lets events run, and the reports behind it wait until
// it is answered.
#include <deque>
#include <functional>
#include <mutex>

namespace kv {

class Ui_Reports {
 public:
  // Any thread: the report runs on the UI thread once its event loop gets
  // there, or at the next Run.
  void Post(std::function<void()> report);
  // UI thread: runs what waits, in order. Returns at once where a report is
  // already running further up the stack.
  void Run();
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> reports_;
  bool running_ = false;
};

}  // namespace kv
