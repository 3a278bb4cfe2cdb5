/*
 * Builds the capture window's status line in three steps. Read_Status_Inputs gathers clock,
 * capture and link values, Status_For turns them into a Status_View without touching any widget,
 * and Update_Status writes that view onto the labels given to Bind. The inputs come through the
 * function handed to the constructor, so Status_For can run without a camera or socket. A label
 * that was never bound is skipped.
 */
#include "capturewindow/status_timer.h"

#include <QLabel>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/tcp_link.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/text_utils.h"
#include "platform/clock.h"

namespace kv {

Status_View Status_For(const Status_Inputs& in) {
  Status_View view;
  view.pc_time = in.time.toString(QStringLiteral("HH:mm"));
  if (in.capturing && !in.program_ending) {
    // There is a signal only while the last frame is at most kNoSignalMs old. With the last frame
    // at tick 5000 and now at 5800, the difference of 800 shows the rate; at 6200 the label shows
    // "No signal". Before any frame it always shows "No signal".
    const bool signal =
        in.last_frame_tick && TickDiff(in.now_tick, *in.last_frame_tick) <= kNoSignalMs;
    if (!signal) {
      view.fps_update = true;
      view.fps_text = QStringLiteral("No signal");
      view.fps_colour = kFpsRed;
    } else if (in.running_fps > 0) {
      view.fps_update = true;
      view.fps_text = QString::number(in.running_fps) + QStringLiteral(" f/s");
      // A rate above 27, such as 30 f/s, is shown red; 27 and below is shown blue.
      view.fps_colour = in.running_fps > 27 ? kFpsRed : kFpsBlue;
    }
  }
  if (in.tcp_activated) {
    view.tcp_update = true;
    view.tcp_text = Non_dependant::Winsock_State_Text(in.tcp_state);
  }
  return view;
}

Status_Inputs Read_Status_Inputs(const cls_Capture_HDMI* capture, const Tcp_Link* link) {
  Status_Inputs in;
  in.time = SystemClock().Now().time();
  in.now_tick = SystemClock().TickMs();
  in.capturing = g_Capture.Capturing;
  in.program_ending = g_Program.Program_Ending;
  if (capture) {
    in.running_fps = capture->Running_Fps();
    // last_frame_tick stays empty until HDMI_events is positive, so last_Capture_mill is not read
    // as a frame time before then.
    if (capture->HDMI_events() > 0)
      in.last_frame_tick = static_cast<uint32_t>(capture->last_Capture_mill());
  }
  if (link) {
    in.tcp_activated = link->Activated();
    in.tcp_state = link->State();
  }
  return in;
}

Status_Timer::Status_Timer(std::function<Status_Inputs()> inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(kStatusTimerMs);
  connect(timer_, &QTimer::timeout, this, &Status_Timer::Update_Status);
}

void Status_Timer::Bind(QLabel* pc_time, QLabel* running_fps, QLabel* tcp_status) {
  pc_time_ = pc_time;
  running_fps_ = running_fps;
  tcp_status_ = tcp_status;
}

void Status_Timer::Update_Status() {
  // The whole tick runs inside Trap, named Timer1_Timer on this form.
  Trap(OfSub(QStringLiteral("Timer1_Timer"), capwin::kForm), [&] {
    const Status_View view = Status_For(inputs_());
    if (pc_time_) pc_time_->setText(view.pc_time);
    if (running_fps_ && view.fps_update) {
      QPalette pal = running_fps_->palette();
      pal.setColor(QPalette::WindowText, view.fps_colour);
      running_fps_->setPalette(pal);
      running_fps_->setText(view.fps_text);
      running_fps_->setVisible(true);
      // repaint paints the label at once instead of waiting for the event loop.
      running_fps_->repaint();
    }
    if (tcp_status_ && view.tcp_update) tcp_status_->setText(view.tcp_text);
  });
}

}  // namespace kv
