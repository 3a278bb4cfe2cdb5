#pragma once
// The replay station without its window: the one video file it shows, the
// picture at a slider position, the race time of that picture by the
// station settings in force, and the facts of the file the window labels
// show. The replay window reads its controls, asks this object and shows
// the answer.
#include <QObject>
#include <QString>
#include <cstdint>

#include "imaging/class_line.h"
#include "imaging/view_state.h"
#include "replay/frame_race_time.h"
#include "replay/replay_rules.h"
#include "replay/slider_picture.h"
#include "videofile/video_file_handler.h"

namespace kv {
class DeviceContext;
class Station_Settings;
}  // namespace kv

class Replay_Station : public QObject {
  Q_OBJECT
 public:
  explicit Replay_Station(kv::Station_Settings& settings, QObject* parent = nullptr);

  kv::Station_Settings& Settings() const { return settings_; }
  // The replay file object, kept for the whole run.
  cls_VideoFile_handler& File() { return file_; }
  // What is drawn over the file's pictures: its lanes and goal line (the
  // settings' lanes while no file is shown) and the display options.
  View_State& View() { return view_; }
  const View_State& View() const { return view_; }
  bool File_Shown() const { return file_.File_open(); }

  // ---- Opening and closing ----
  enum class Open_Result { Opened, Not_Opened, Not_Kavelund, No_Frames };
  // The file the station was last asked to show ("" when none).
  const QString& Current_File() const { return current_file_; }
  void Current_File(const QString& path) { current_file_ = path; }
  // Opens the file for showing into `screen`: the file's goal line, picture
  // size, stepping mode and overlay size take effect. Not_Opened: the reader
  // has reported why; Not_Kavelund: another program's document, closed again.
  Open_Result Open(const QString& path, kv::DeviceContext* screen);
  // A file that holds not one frame is closed again (No_Frames); else Opened.
  Open_Result Check_Frames();
  // What the file's header says of its overlay: goal line from the file,
  // its lanes (not for a marathon file), and its goal-line and lane flags.
  void Take_File_View();
  // Lets go of the file shown; false when none was open. The markers keep
  // no time of it and the lanes of the settings come back.
  bool Close();

  // ---- Facts of the file shown ----
  // Field by field (interlaced, 40 frames a second or less) or frame by frame.
  bool Field_Mode() const { return field_mode_; }
  void Field_Mode(bool on) { field_mode_ = on; }
  bool File_Rotated() const { return file_rotated_; }
  void File_Rotated(bool rotated) { file_rotated_ = rotated; }
  Replay_Rules::Slider_Range Slider_Range(int32_t slider_minimum);
  QString Frame_Size_Text() const;
  QString File_Size_Text();
  // The event name of the file shown, or of the settings without a file.
  QString Event_Caption();
  // The goal line of the file shown.
  const Class_line& Goal_Line() const { return goal_line_; }
  void Initialize_Goal_Line();
  // The heat's local start becomes this time of day (Specials menu).
  void Set_Local_Heat_Start(int32_t ms);

  // ---- The picture at a position and its race time ----
  // Draws the field or frame at the position into the box at the picture
  // size shown; false when the read failed (reported by the reader), and
  // then the picture has no time.
  bool Show(int32_t position, kv::DeviceContext& box);
  // Play draws whole frames: frame `frame` (both fields) as Show draws a
  // position; the position shown becomes that frame's (its second field in
  // field mode).
  bool Show_Frame(int32_t frame, kv::DeviceContext& box);
  // Frames of the heat shown (0 without one).
  int32_t Frames() const { return File_Shown() ? file_.num_Frames() : 0; }
  // The slider position of the picture shown last (the goal field a lane
  // key stores); 0 before any picture was shown.
  int32_t Shown_Position() const { return shown_position_; }
  // Draws the field read last again.
  void Redraw_Field(kv::DeviceContext& box);
  // The race time of the picture shown, by the timing method and video delay
  // in force now. A failure raises and leaves no valid time.
  void Update_Race_Time();
  void Calculate_Timings();
  const Frame_Race_Time& Race_Time() const { return race_time_; }
  // The time a lane key attaches; Current_Time_Valid false when it failed.
  int32_t Current_Time() const { return current_time_; }
  bool Current_Time_Valid() const { return race_time_.Current_Time_Valid(); }
  // The picture shown becomes the delta reference.
  void Take_Delta_Reference();
  int32_t Delta_Reference() const { return race_time_.m_Delta_Reference; }
  QString Sample_Data_Text();

 signals:
  // Marathon mode: the time of day of the picture shown, as the label shows
  // it and in milliseconds (the marathon set-time window takes both).
  void Marathon_Time_Shown(const QString& label, int32_t local_ms);
  // A file was closed: results shown for it are no longer valid.
  void File_Closed();

 private:
  Sample_Stamps Stamps();

  kv::Station_Settings& settings_;
  cls_VideoFile_handler file_;
  View_State view_;
  QString current_file_;
  bool field_mode_ = true;
  bool file_rotated_ = true;
  Class_line goal_line_;
  Replay_Scale::Slider_Picture picture_;
  Frame_Race_Time race_time_;
  int32_t current_time_ = 0;
  int32_t shown_position_ = 0;
};
