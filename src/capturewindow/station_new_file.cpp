// New file: the heat file of a panel, created with its whole header.
#include <QFile>
#include <QFileInfo>

#include "capture/cls_capture_hdmi.h"
#include "capture/saved_source.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/heat_file_name.h"
#include "capturewindow/station_neighbours.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "imaging/lane_settings.h"
#include "platform/dialog_provider.h"
#include "videofile/frame_timebase.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"

namespace {

// The rate a new heat is marked by: the measured rate once there is one,
// until then the running rate, so a progressive camera is never written
// as interlaced just because the measurement is not done yet.
int16_t Rate_For_Header(const cls_Capture_HDMI& capture) {
  const float measured = capture.Measured_fps();
  if (measured > 0) return static_cast<int16_t>(measured);
  return capture.Running_Fps();
}

}  // namespace

void Capture_Station::New_File(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Cmd_New_file_Click"), QStringLiteral("Frm_capture")), [&] {
    kv::Heat_Panel& p = Edit(index);
    if (!m_Capture || !m_Capture->Is_Running()) {
      kv::MsgBox(kv::capwin::No_Camera_Text());
      // The click brought this window over a source selection left open:
      // it comes back in front, where the message sends the operator.
      if (m_Neighbours && m_Neighbours->Source_Selection_Shown()) emit Source_Selection_Wanted();
      return;
    }
    if (m_Capture->Running_Fps() == 0) {
      kv::MsgBox(QStringLiteral("Waiting to measure camera fps") + QStringLiteral("\r\n") +
                 QStringLiteral("(See display in the running arm window!)"));
      return;
    }
    // Taken before the checks below: a refused click starts a new wait too.
    const int64_t now = Now_Tick();
    if (m_Last_New_File_Tick && now - *m_Last_New_File_Tick < kNewFileDebounceMs) return;
    m_Last_New_File_Tick = now;
    Module_dependant::Trace_Text(QStringLiteral("****Command_newFile_Click Index = ") +
                                 QString::number(index));
    // The running segment owns the file object until it ends. The box
    // would end the Capture button's hold, so a segment held by that alone
    // ends here, and the click is not counted against the next.
    if (m_Segment_Running) {
      if (m_Segment_Holders != static_cast<uint8_t>(kv::Capture_Holder::Button)) {
        kv::MsgBox(
            QStringLiteral("A capture segment is running! New file is possible when it has "
                           "ended."));
        return;
      }
      Handle_Capture_End(index, kv::Capture_Holder::Button);
      m_Last_New_File_Tick.reset();
      kv::MsgBox(QStringLiteral("The capture segment has ended. New file can be pressed again."));
      return;
    }
    // The panel's heat before stays in [active_heats] until its file is on
    // the disk: a new heat would take its place there.
    Run_Writer_Reports();
    if (Finish_Pending(index)) {
      kv::MsgBox(kv::Panel_Caption(index) +
                 QStringLiteral(": the heat finished before is still being written to the disk. "
                                "New file is possible when it is there."));
      return;
    }
    emit Preview_Hide_Wanted();
    g_Capture.Capture_Info = m_Capture->Current_FriendlyName() + QStringLiteral(" / ") +
                             m_Capture->Current_PropertyString();
    if (const int32_t ten = m_Capture->HDMI_10_mill(); ten > 0)
      g_Capture.Capture_Rate_Info = m_Capture->HDMI_Sample_Dimensions() + QStringLiteral(", ") +
                                    QString::number(static_cast<int32_t>(1000.0 / (ten / 10.0))) +
                                    QStringLiteral(" fps");
    if (!Module_dependant::FolderExists(m_Capture_Folder)) {
      kv::MsgBox(QStringLiteral("Can't find Capture Folder!"));
      return;
    }
    if (!p.file_caption.isEmpty() && Module_dependant::FileExists(p.file_caption)) {
      kv::MsgBox(QStringLiteral(
          "File already initated. Click Finish If you want to initiate a new file!"));
      return;
    }
    if (p.heat_id.isEmpty()) {
      kv::MsgBox(QStringLiteral("No Heat ID given!"));
      return;
    }
    if (const QString why = kv::Unsafe_Name_Part(p.heat_id); !why.isEmpty()) {
      kv::MsgBox(QStringLiteral("The Heat ID ") + why + u'!');
      return;
    }
    const QString& event = kv::Station().Event_Name;
    const QString now_text = Non_dependant::Now_Text();
    if (const QString why =
            kv::Heat_File_Name_Too_Long(m_Capture_Folder, event, p.heat_id, now_text);
        !why.isEmpty()) {
      kv::MsgBox(why);
      return;
    }
    const QString path = kv::Heat_File_Name(m_Capture_Folder, event, p.heat_id, now_text);
    if (!Create_Heat_File(index, path)) return;

    p.file_initiated = true;
    p.file_caption = path;
    p.name_colour = kv::Heat_Name_Colour::kBlack;
    // A new heat starts clean, also on a panel that held a heat reloaded
    // after an abnormal end (whose start is only its local time).
    p.Clear_Start();
    p.heat_time_text = Non_dependant::Display_Mill_Time(0, false);
    p.start_time_text = p.heat_time_text;
    g_Capture.Last_Captured_File = path;
    Update_File_Size(index);
    ++g_Capture.Init_Files_Count;
    emit Start_Focus_Wanted(index);
    Send_Active_Heat_Message();
    if (kv::Station().Marathon_Mode) Handle_Start_Event(index, false, Take_Start_Stamp());
  });
}

bool Capture_Station::Create_Heat_File(int index, const QString& path) {
  cls_VideoFile_handler& file = *m_Capture_File;
  g_Capture.Capture_File_Name = path;
  file.File_name(path);
  // An existing file of that name is refused here, never written over.
  if (!file.Create_File()) return false;
  file.Cropped_X(kv::Station().Crop_X);
  file.Cropped_Y(kv::Station().Crop_Y);
  file.RGB_interlaced(Frame_Timebase::Capture_Interlaced(Rate_For_Header(*m_Capture)));
  file.RGB_Rotated(Truth(kv::Station().Rotated_Camera));
  file.Initial_Quality(kv::Station().JPEG_Quality);
  file.RGB_Topdelim_Y(m_Heat_View.Top_Delimiter.second);
  if (!file.Create_QD3_header()) return false;
  bool whole = false;
  kv::Trap(kv::OfForm(QStringLiteral("Cmd_New_file_Click"), QStringLiteral("Frm_capture")), [&] {
    Fill_New_Header(file, Panel(index).heat_id);
    whole = file.Write_XML_Header();
  });
  file.Close_File();
  if (whole) return true;
  // A heat whose header is not whole is no heat: it holds no frames yet,
  // so it goes, and the same heat can be created again.
  if (QFileInfo(path).size() <= kv::qd3::kHeaderSize) QFile::remove(path);
  kv::MsgBox(QStringLiteral("The header of the new heat file could not be written; no file was "
                            "created.") +
             QStringLiteral("\r\n") + path);
  return false;
}

void Capture_Station::Fill_New_Header(cls_VideoFile_handler& file, const QString& heat_id) {
  file.Start_Lane_Zero(Truth(m_Heat_View.Preview_Lane_Zero));
  file.Capture_Info(m_Capture->Current_FriendlyName() + u' ' + m_Capture->Current_PropertyString());
  file.Event_name(kv::Station().Event_Name);
  file.Show_goalline(Truth(m_Heat_View.Preview_Show_Goal_Line));
  const Goal_Line_Coords& goal = m_Heat_View.Preview_Goal_Line;
  file.Set_Goal_Line(goal.x1, goal.y1, goal.x2, goal.y2);
  file.Lanes_flipped(Truth(m_Heat_View.Preview_Flip_Lanes));
  file.Num_Lanes(m_Heat_View.Lane_Num);
  file.Lanes_locked(Truth(true));
  file.Lanes_Visible(Truth(m_Heat_View.Preview_Show_Lanes));
  file.File_comment1(g_Program.JPEG_Report);
  for (int lane = 1; lane <= m_Heat_View.Lane_Num; ++lane) {
    const Cls_lane& marker = m_Heat_View.Lane_Objects.Item(lane);
    file.File_Lane_Pos(static_cast<int16_t>(lane), marker.X(), marker.Y());
  }
  file.Heat_ID(1, heat_id);
  file.Clear_Heats();
}
