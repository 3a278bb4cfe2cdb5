#pragma once
// The play loop of the replay station: shows the open heat frame after
// frame at the pace it was recorded, until its last frame, a key, a stalled
// race time (Check_Timing) or the file going away. It runs on a timer, one
// frame per tick, so the window stays alive without a nested event loop;
// frame k is due k frame periods after the start, and a loop that falls
// behind neither waits nor skips. Whole frames are drawn; in field mode the
// slider moves two fields per frame.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

class Replay_Station;
namespace kv {
class DeviceContext;
}

// What the loop needs of the window that shows the heat.
class Play_Target {
 public:
  virtual ~Play_Target() = default;
  // The picture box the frames are drawn into.
  virtual kv::DeviceContext& Play_Picture() = 0;
  // The slider position "Play from Current" starts at.
  virtual int32_t Play_Position() const = 0;
  // Check_Timing is ticked: a race time that does not advance stops play.
  virtual bool Play_Check_Timing() const = 0;
  // Play began: the Play button goes off, the time label blank.
  virtual void Play_Started() = 0;
  // A frame was drawn and its race time computed: the slider goes to
  // `position` (without showing it again), labels and overlay follow.
  virtual void Play_Shown(int32_t position) = 0;
  // Play ended, on every way out: the Play button comes back; with
  // `show_position` the slider's position is shown again and takes the focus.
  virtual void Play_Ended(bool show_position) = 0;
};

class Play_Loop : public QObject {
  Q_OBJECT
 public:
  enum class End { Last_Frame, Key, Time_Stalled, File_Gone, Stopped, Failed };

  Play_Loop(Replay_Station& station, Play_Target& target, QObject* parent = nullptr);

  bool Busy() const { return busy_; }
  // Starts playing from frame 1, or from the frame at the slider position
  // when `from_current`. Nothing while capturing, while playing or without
  // a file; false then.
  bool Play(bool from_current);
  // A key or mouse button went down (Windows virtual-key number): every one
  // but F4, F5, Ctrl, Print Screen and keypad 6 stops play at once and the
  // slider's position is shown again.
  void Key_Down(int vk);
  static bool Stops_Play(int vk);
  // Ends play without showing anything again: the file is closing or being
  // replaced, the program is ending.
  void Stop();

  // The first frame played for a slider position: the frame of that
  // position (a field position's frame halves to even), never below 1.
  static int32_t First_Frame(int32_t slider_position, bool field_mode);

 signals:
  void Ended(Play_Loop::End how);

 private:
  void Step();
  // Ms until frame number `shown_` is due; 0 when due or late.
  int Wait_Ms() const;
  void Finish(End how, bool show_position);
  bool Same_File() const;

  Replay_Station& station_;
  Play_Target& target_;
  QTimer timer_;
  bool busy_ = false;
  bool field_mode_ = false;
  QString file_;
  QElapsedTimer started_;
  double frame_mill_ = 40;
  int32_t next_frame_ = 0;
  int32_t last_frame_ = 0;
  int32_t shown_ = 0;  // frames drawn so far
  bool has_time_ = false;
  int32_t last_time_ = 0;
};
