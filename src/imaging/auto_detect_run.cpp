#include "imaging/auto_detect_run.h"

#include "core/error_trap.h"
#include "imaging/finish_detection.h"

Auto_Detect_Run::Auto_Detect_Run(Finish_Detection& detection, Station_Hooks hooks, QObject* parent)
    : QObject(parent), detection_(detection), hooks_(std::move(hooks)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // A failure ends the run; it is reported, never left to the event loop.
    if (!kv::Trap(kv::OfForm(QStringLiteral("Auto_Detect"), QStringLiteral("Frm_kanot_2")),
                  [this] { Step(); }) &&
        running_)
      Finish(Stop_Reason::Not_Shown);
  });
}

void Auto_Detect_Run::Start(bool continue_run) {
  if (running_) return;
  if (continue_run) {
    next_ = position_ + 1;
  } else {
    detection_.Setup_Lanes();
    next_ = 1;
  }
  halt_ = Halt_On_Hit;
  running_ = true;
  emit Running_Changed(true);
  if (detection_.Lanes_Built() && detection_.Lanes().empty()) return Finish(Stop_Reason::No_Lanes);
  timer_.start(0);
}

void Auto_Detect_Run::Stop() {
  if (running_) Finish(Stop_Reason::Stop_Asked);
}

void Auto_Detect_Run::Finish(Stop_Reason reason) {
  timer_.stop();
  running_ = false;
  emit Running_Changed(false);
  emit Stopped(reason);
}

void Auto_Detect_Run::Step() {
  if (!running_) return;
  position_ = next_;
  if (position_ > hooks_.last_position()) return Finish(Stop_Reason::End_Of_Heat);
  if (!hooks_.show(position_)) return Finish(Stop_Reason::Not_Shown);
  // Shown but not tested: "Continue" goes on after it.
  if (hooks_.key_held()) return Finish(Stop_Reason::Key);
  const bool hit = detection_.Test_Lanes(false);
  // The test may have stopped the run (an attach that asked the operator).
  if (!running_) return;
  if (hit && halt_) return Finish(Stop_Reason::Hit);
  if (detection_.Lanes_Built() && detection_.Lanes().empty()) return Finish(Stop_Reason::No_Lanes);
  next_ = position_ + 1;
  timer_.start(kPause_After_Hit_Ms * detection_.New_Detections());
}
