/*
 * Opens, checks and closes the single replay file, and answers the replay window's questions about
 * it. Open reads the header, goal line and sizes into g_Current_File and view_. Take_File_View
 * then applies the header's lane and display flags. Show and Show_Frame draw a slider position
 * through picture_ and record it in shown_position_. Stamps gathers the file's timing values so
 * race_time_ can compute the time of the picture shown. Close undoes what Open set up and restores
 * the lanes from the settings.
 */
#include "replay/replay_station.h"

#include "core/globals.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"

namespace {

// Short helpers that keep the long Sample_Data_Text list readable: race-time text, time-of-day
// text and plain numbers.
QString T(int32_t ms) {
  return Non_dependant::Display_Mill_Time(ms, false);
}

QString Day(int32_t ms) {
  return Non_dependant::Display_Time_Of_Day(ms);
}

QString N(int64_t v) {
  return QString::number(v);
}

}  // namespace

Replay_Station::Replay_Station(kv::Station_Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
  // The file object gets its ID string once, before any file is opened through it.
  file_.ID_string(QStringLiteral("obj_QD3_Player"));
}

// ---- Opening and closing ----

Replay_Station::Open_Result Replay_Station::Open(const QString& path, kv::DeviceContext* screen) {
  // Any earlier file is closed and its goal line cleared, so a refused open leaves no earlier file
  // showing.
  file_.Close_File();
  view_.File_Goal_Line = {};
  file_.Set_Screen_HDC(screen);
  file_.File_name(path);
  file_.Open_RGB_File();
  if (!file_.File_open()) return Open_Result::Not_Opened;
  if (!file_.XML_Header().is_Kavelund()) {
    file_.Close_File();
    return Open_Result::Not_Kavelund;
  }
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  file_.Get_Goalline(x1, y1, x2, y2);
  // The file's goal line goes into the view; the stored settings are not changed here.
  Module_Kavelund::Take_File_Goal_Line(view_, x1, y1, x2, y2);
  g_Current_File.File_Frame_Width = file_.Width();
  g_Current_File.File_Frame_Height = file_.Height();
  // Turned files store their frames sideways: a file stored 1080 wide and 1920 high is shown 1920
  // wide and 1080 high.
  file_rotated_ = file_.RGB_Rotated();
  // A turned file is shown turned back.
  g_Current_File.Video_Width =
      file_rotated_ ? g_Current_File.File_Frame_Height : g_Current_File.File_Frame_Width;
  g_Current_File.Video_Height =
      file_rotated_ ? g_Current_File.File_Frame_Width : g_Current_File.File_Frame_Height;
  // The overlay graphics are created only after the shown width and height are stored.
  Replay_Overlay::Create_obj_Graphics();
  // The file's timebase decides whether the slider steps by field or by frame.
  field_mode_ = file_.Timebase().By_Field();
  return Open_Result::Opened;
}

Replay_Station::Open_Result Replay_Station::Check_Frames() {
  // Only a file whose File_num is above zero is tested for having no frames; otherwise the result
  // depends only on whether the file is open.
  if (file_.File_num() > 0 && file_.num_Frames() == 0) {
    file_.Close_File();
    return Open_Result::No_Frames;
  }
  return file_.File_open() ? Open_Result::Opened : Open_Result::Not_Opened;
}

void Replay_Station::Take_File_View() {
  // The value is stored as it is given.
  g_Current_File.Goal_Line_Source = 10;
  const int16_t lanes = file_.Lane_count();
  // A header with no lanes keeps the lane count already in the view.
  if (lanes > 0) view_.Lane_Count = lanes;
  // Only the exact header value "y" marks a marathon file.
  g_Current_File.Marathon_File = file_.XML_Header().Marathon_mode() == QStringLiteral("y");
  // A marathon file keeps the lanes of the settings.
  if (!g_Current_File.Marathon_File)
    Module_Kavelund::Load_Lanes_From_Header(
        view_, file_.Lane_count(), file_.Start_lane(),
        [this](int16_t i) { return int32_t(file_.LaneX(i)); },
        [this](int16_t i) { return int32_t(file_.LaneY(i)); });
  // The turned flag is read again from the file that is open now.
  file_rotated_ = file_.RGB_Rotated();
  view_.Show_Goal_Line = file_.Show_goalline();
  view_.Show_Lanes = file_.Lanes_Visible();
  // Called last, so listeners see the lanes and flags together.
  view_.Announce_Change();
}

// Returns false without doing anything when no file is open.
bool Replay_Station::Close() {
  if (!file_.File_open()) return false;
  file_.Close_File();
  file_.File_name(QString());
  current_file_.clear();
  // Without a file, no picture is shown, so the position goes back to 0.
  shown_position_ = 0;
  // The markers keep no time of the closed file.
  for (Cls_lane& lane : view_.Lane_Objects) lane.time(0);
  // Emitted before the settings' lanes are reloaded, so that results for the file can be dropped
  // first.
  emit File_Closed();
  Module_Kavelund::Load_Lane_Settings(view_);
  return true;
}

// ---- Facts of the file shown ----

Replay_Rules::Slider_Range Replay_Station::Slider_Range(int32_t slider_minimum) {
  // The frames the reader found in the file: a heat cut short, or one whose
  // header counts fewer records than it holds, steps through its whole
  // records only.
  return Replay_Rules::Slider_Range_For(file_.Timebase(), file_.QD3_Num_fields(),
                                        file_.QD3_Num_fields(), slider_minimum);
}

// Uses the shown size, so a turned file reports its width and height already swapped.
QString Replay_Station::Frame_Size_Text() const {
  return Replay_Rules::Frame_Size_Text(g_Current_File.Video_Width, g_Current_File.Video_Height,
                                       file_rotated_);
}

QString Replay_Station::File_Size_Text() {
  return Replay_Rules::File_Size_Text(file_.Segments_Num(), file_.File_size());
}

QString Replay_Station::Event_Caption() {
  return File_Shown() ? file_.Event_name() : settings_.Event_Name;
}

// Does nothing without an open file; otherwise copies the file's two goal-line end points into
// goal_line_.
void Replay_Station::Initialize_Goal_Line() {
  if (!File_Shown()) return;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  file_.Get_Goalline(x1, y1, x2, y2);
  goal_line_.Start_Point(x1, y1);
  goal_line_.End_Point(x2, y2);
}

// Sets heat 1's local start and rewrites the header right away.
void Replay_Station::Set_Local_Heat_Start(int32_t ms) {
  if (!File_Shown()) return;
  file_.Start_local_mill(1, ms);
  file_.Write_XML_Header();
}

// ---- The picture at a position and its race time ----

bool Replay_Station::Show(int32_t position, kv::DeviceContext& box) {
  // Draws in field or frame steps, as Open or Field_Mode set them.
  picture_.Draw(file_, field_mode_, position, box, g_Current_File.Video_Width,
                g_Current_File.Video_Height);
  if (g_Current_File.RGB_Read_Error) {
    // Reported by the reader; the picture shown has no time to attach.
    race_time_.Invalidate();
    return false;
  }
  // Only a successful read moves the shown position, so after a failure it still names the last
  // good picture.
  shown_position_ = position;
  return true;
}

bool Replay_Station::Show_Frame(int32_t frame, kv::DeviceContext& box) {
  // Always draws a whole frame, even when the slider steps by field.
  picture_.Draw(file_, false, frame, box, g_Current_File.Video_Width, g_Current_File.Video_Height);
  if (g_Current_File.RGB_Read_Error) {
    race_time_.Invalidate();
    return false;
  }
  // In field mode the slider position is twice the frame number: frame 7 becomes position 14.
  shown_position_ = field_mode_ ? 2 * frame : frame;
  return true;
}

void Replay_Station::Redraw_Field(kv::DeviceContext& box) {
  if (File_Shown()) file_.Draw_Current_Field(box);
}

// Collects the file's timing values for heat 1 in one struct, so race_time_ can work without the
// file object.
Sample_Stamps Replay_Station::Stamps() {
  Sample_Stamps s;
  s.timebase = file_.Timebase();
  s.start_events = file_.Start_HDMI_events(1);
  s.capture_events = file_.Capture_HDMI_events();
  s.start_mill = file_.RGB_startmill();
  s.capture_mill = file_.QD3_Capture_mill();
  s.capture_local = file_.QD3_Capture_local();
  s.field_to_show = file_.Field_To_Show();
  s.grid_offset = file_.QD3_Grid_Offset();
  return s;
}

void Replay_Station::Calculate_Timings() {
  // Only with an open file; Update_Race_Time reads the stamps without this check.
  if (File_Shown()) race_time_.Calculate_Timings(Stamps());
}

void Replay_Station::Update_Race_Time() {
  race_time_.Update(Stamps(), settings_.Timing, settings_.Video_Delay, settings_.Marathon_Mode);
  // After a failure the earlier picture's value stays, which
  // Current_Time_Valid() then refuses.
  current_time_ = race_time_.m_Current_Time;
  // The settings' mode decides here, not the file's header.
  if (settings_.Marathon_Mode)
    emit Marathon_Time_Shown(race_time_.Elapsed_Text(), race_time_.m_Capture_Local);
}

void Replay_Station::Take_Delta_Reference() {
  race_time_.Take_Delta_Reference();
}

QString Replay_Station::Sample_Data_Text() {
  cls_VideoFile_handler& f = file_;
  const Frame_Race_Time& t = race_time_;
  const int32_t start_events = f.Start_HDMI_events(1);
  const Frame_Timebase tb = f.Timebase();
  // When the second field is displayed, one field's duration is added: with a 20 ms field, capture
  // 1000 and start 400 give 620.
  const double field_add = f.QD3_Displayed_Field() == 2 ? tb.Field_Mill() : 0;
  // Each line is a label and its value; millisecond values appear both as a raw number and as
  // formatted time.
  const QStringList lines = {
      QStringLiteral("Creation date = ") + f.Creation_date(),
      QStringLiteral("Last capture = ") + Day(vb::CLng(f.Last_Capture_time())),
      QStringLiteral("Quality = ") + N(f.QD3_Compression_Quality()),
      QStringLiteral("fps = ") + N(tb.Rate()) +
          (field_mode_ ? QStringLiteral(" Interlaced") : QStringLiteral(" Progressive")),
      QStringLiteral("JPG size = ") + N(f.QD3_JPEG_Size()),
      QStringLiteral("Start HDMI events = ") + N(start_events),
      QStringLiteral("Start local = ") + Day(f.Start_local_Mill_Time(1)),
      QStringLiteral("Start mill = ") + N(t.m_Start_Mill) + QStringLiteral(" / ") +
          T(t.m_Start_Mill),
      QStringLiteral("Capture local = ") + Day(f.QD3_Capture_local()),
      QStringLiteral("Capture mill = ") + N(t.m_Capture_Mill) + QStringLiteral(" / ") +
          T(t.m_Capture_Mill),
      QStringLiteral("Elpsd mill = ") + N(t.m_Elapsed_Mill) + QStringLiteral("  ") +
          T(t.m_Elapsed_Mill),
      QStringLiteral("Elpsd mill rounded = ") + N(t.m_Elapsed_Rounded_Mill) +
          QStringLiteral(" / ") + T(t.m_Elapsed_Rounded_Mill),
      QStringLiteral("Rounding mill = ") + N(t.m_Rounding_Mill),
      QStringLiteral("Capture HDMI events = ") + N(f.Capture_HDMI_events()),
      QStringLiteral("Elapsed HDMI events = ") + N(int64_t(f.Capture_HDMI_events()) - start_events),
      QStringLiteral("HDMI events mill = ") + N(t.m_Events_Mill) + QStringLiteral(" / ") +
          T(t.m_Events_Mill),
      QStringLiteral("HDMI events mill_d = ") + T(t.m_Events_Mill),
      QStringLiteral("HDMI events diff = ") + N(int64_t(t.m_Elapsed_Mill) - t.m_Events_Mill),
      QStringLiteral("Elpsd mill frm/field = ") +
          T(vb::CLng(double(f.QD3_Capture_mill()) + field_add - f.RGB_startmill())),
      QStringLiteral("Capture delta = ") + N(f.QD3_Capture_Delta()),
      QStringLiteral("HD Frame  = ") + N(f.QD3_Displayed_Frame()),
      QStringLiteral("HD Field  = ") + N(f.QD3_Displayed_Field()),
      QStringLiteral("RGB checksum =  ") + N(f.RGB_Checksum()),
  };
  // Lines are joined with CR LF.
  return lines.join(QStringLiteral("\r\n"));
}
