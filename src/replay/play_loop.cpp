#include "replay/play_loop.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/vb.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

namespace {

// F4, Print Screen, F5, Ctrl and keypad 6 may be held while playing.
constexpr int kPlayKeys[] = {115, 44, 116, 17, 102};

}  // namespace

Play_Loop::Play_Loop(Replay_Station& station, Play_Target& target, QObject* parent)
    : QObject(parent), station_(station), target_(target) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Play_Loop::Step);
  // Nothing plays on a closed file.
  connect(&station_, &Replay_Station::File_Closed, this, &Play_Loop::Stop);
}

int32_t Play_Loop::First_Frame(int32_t slider_position, bool field_mode) {
  const double frame = field_mode ? vb::RoundHalfEven(slider_position / 2.0) : slider_position;
  // Position 1 of a field heat halves to frame 0, which is frame 1 again:
  // played twice it would stall the race time at once.
  return std::max<int32_t>(1, static_cast<int32_t>(frame));
}

bool Play_Loop::Stops_Play(int vk) {
  return vk > 0 && std::find(std::begin(kPlayKeys), std::end(kPlayKeys), vk) == std::end(kPlayKeys);
}

bool Play_Loop::Play(bool from_current) {
  if (g_Capture.Capturing || busy_ || !station_.File_Shown()) return false;
  busy_ = true;
  cls_VideoFile_handler& file = station_.File();
  file_ = file.File_name();
  field_mode_ = station_.Field_Mode();
  frame_mill_ = file.Timebase().Frame_Mill();
  last_frame_ = station_.Frames();
  next_frame_ = from_current ? First_Frame(target_.Play_Position(), field_mode_) : 1;
  shown_ = 0;
  has_time_ = false;
  started_.start();
  target_.Play_Started();
  timer_.start(0);
  return true;
}

void Play_Loop::Key_Down(int vk) {
  if (busy_ && Stops_Play(vk)) Finish(End::Key, true);
}

void Play_Loop::Stop() {
  Finish(End::Stopped, false);
}

bool Play_Loop::Same_File() const {
  return station_.File_Shown() && station_.File().File_name() == file_;
}

void Play_Loop::Step() {
  if (!busy_) return;
  if (!Same_File()) return Finish(End::File_Gone, false);
  // A timer that fires early never shows a frame before it is due.
  if (const int wait = Wait_Ms(); wait > 0) return timer_.start(wait);
  if (next_frame_ > last_frame_) return Finish(End::Last_Frame, true);
  try {
    // A frame that cannot be read is reported by the reader; play ends there.
    if (!station_.Show_Frame(next_frame_, target_.Play_Picture())) return Finish(End::Failed, true);
    station_.Update_Race_Time();
    const int32_t time = station_.Current_Time();
    if (target_.Play_Check_Timing() && has_time_ && time <= last_time_) {
      Non_dependant::Beep();
      return Finish(End::Time_Stalled, true);
    }
    has_time_ = true;
    last_time_ = time;
    target_.Play_Shown(station_.Shown_Position());
    ++shown_;
    ++next_frame_;
    timer_.start(Wait_Ms());
  } catch (const vb::Error& e) {
    Finish(End::Failed, false);
    kv::MsgBox(QStringLiteral("Error %1 (%2) in procedure Cmd_play_Click of Form frm_kanot_2")
                   .arg(e.number)
                   .arg(e.description),
               kv::vbOKOnly);
  } catch (const std::exception& e) {
    Finish(End::Failed, false);
    kv::MsgBox(QStringLiteral("Error 5 (%1) in procedure Cmd_play_Click of Form frm_kanot_2")
                   .arg(QString::fromLocal8Bit(e.what())),
               kv::vbOKOnly);
  }
}

int Play_Loop::Wait_Ms() const {
  // Frame k is due k frame periods after the start; behind time, at once.
  const double wait = shown_ * frame_mill_ - started_.nsecsElapsed() / 1e6;
  return wait > 0 ? static_cast<int>(std::ceil(wait)) : 0;
}

void Play_Loop::Finish(End how, bool show_position) {
  timer_.stop();
  if (!busy_) return;
  busy_ = false;
  target_.Play_Ended(show_position && station_.File_Shown());
  emit Ended(how);
}
