// Capture segments: the heat file opened for appending while the Capture
// button, the capture switch or a script holds the capture, and closed with
// the segment's counters in its header when the last of them lets go.
#include <QFileInfo>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/dialog_provider.h"
#include "platform/disk.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"

using kv::capwin::kFrm;
using kv::capwin::Trace;

namespace {

uint8_t Bit(kv::Capture_Holder holder) {
  return static_cast<uint8_t>(holder);
}

}  // namespace

void Capture_Station::Handle_Capture_Start(int index, kv::Capture_Holder holder) {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Capture_Start"), QStringLiteral("Frm_capture")), [&] {
    Trace(QStringLiteral("*Handle_Capture_Start, begin"));
    // A second holder joins the running segment; its file stays the one open.
    if (m_Segment_Running) {
      m_Segment_Holders |= Bit(holder);
      return;
    }
    m_Starting_Holder = holder;
    const kv::Heat_Panel& p = Panel(index);
    if (!p.file_initiated) {
      emit Beep_Wanted();
      Refuse_Segment(QStringLiteral("No file initiated!"));
      Trace(QStringLiteral("*No file initiated!"));
      return;
    }
    if (!p.started && p.start_local == 0 && !kv::Station().Marathon_Mode) {
      Refuse_Segment(QStringLiteral("Heat not started!"));
      return;
    }
    m_Segment_Max_JPG_Size = 0;
    m_Segment_Min_JPG_Size = 999999;
    if (!Open_File_for_Direct_Append(p.file_caption)) return;
    if (!Enough_Disk_Space(p.file_caption)) {
      m_Capture_File->Close_File();
      return;
    }
    m_Segment_Running = true;
    m_Segment_Holders = Bit(holder);
    m_Segment_Panel = index;
    m_Segment_File = p.file_caption;
    if (m_Capture) {
      m_Reduced_At_Start = m_Capture->Reduced_Quality_Num();
      // The records of a file are of one picture size.
      m_Capture->Heat_Recording(true);
    }
    ++g_Capture.Captured_Segments_Count;
    emit Segment_Changed();
    Trace(QStringLiteral("*Handle_Capture_Start, end"));
  });
}

// The control box's capture switch opens no box: its refusal is a notice
// and a log line; the operator's button gets the message box.
void Capture_Station::Refuse_Segment(const QString& text, int style) {
  if (m_Starting_Holder == kv::Capture_Holder::Switch) {
    Module_eventlog::Log_Event(QStringLiteral(" Capture segment refused: ") + text);
    emit Notice(text);
    return;
  }
  kv::MsgBox(text, style);
}

// A segment starts only with room for some seconds of records: a disk that
// fills while it runs stops it (see Append_Frame).
bool Capture_Station::Enough_Disk_Space(const QString& path) {
  const int32_t room = m_Capture_File->RGB_Compressed_buffer_Size();
  const int64_t record = std::max<int64_t>(room, 1) + kv::qd3::kRecordOverhead;
  const int64_t needed = record * kSegmentRecordsFree;
  const int64_t free =
      kv::SystemDisk().Free_Bytes(QFileInfo(path).absolutePath().toLocal8Bit().toStdString());
  if (free < 0 || free >= needed) return true;
  Refuse_Segment(QStringLiteral("The disk is full! No capture segment was started.") +
                     QStringLiteral("\r\n") +
                     QStringLiteral("%1 MB are free where %2 is; a segment needs %3 MB.")
                         .arg(free / 1048576)
                         .arg(path)
                         .arg(needed / 1048576 + 1),
                 kv::vbExclamation);
  Module_eventlog::Log_Event(QStringLiteral(" Capture segment refused, disk full: ") + path);
  return false;
}

bool Capture_Station::Open_File_for_Direct_Append(const QString& path) {
  bool open = false;
  kv::Trap(kv::OfSub(QStringLiteral("Open_File_for_Direct_Append"), kv::capwin::kForm), [&] {
    m_Frames_Written = 0;
    if (!Module_dependant::FileExists(path)) {
      Refuse_Segment(QStringLiteral("Error! Can't find file!") + QStringLiteral("\r\n") + path);
      return;
    }
    cls_VideoFile_handler& file = *m_Capture_File;
    file.File_name(path);
    // Reports itself when the file cannot be opened: the segment then does
    // not start.
    file.Open_RGB_File();
    if (!file.File_open()) return;
    if (file.Read_only()) {
      file.Close_File();
      Refuse_Segment(QStringLiteral("The heat file is read-only! No capture segment was started.") +
                     QStringLiteral("\r\n") + path);
      return;
    }
    // The record room the heat's start fixed, so every segment's records
    // are of the file's one size.
    if (const int32_t room = file.RGB_Compressed_buffer_Size(); room > 0)
      file.Set_JPG_Maxsize(room);
    file.Position_at_End();
    open = true;
  });
  if (!open && m_Capture_File->File_open()) m_Capture_File->Close_File();
  return open;
}

void Capture_Station::Handle_Capture_End(int /*index*/, kv::Capture_Holder holder) {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Capture_End"), kFrm), [&] {
    Trace(QStringLiteral("*Handle_Capture_End, begin"));
    // The segment belongs to the file it started on, not to the panel
    // that is active now; an end without a segment ends nothing.
    if (!m_Segment_Running) return;
    m_Segment_Holders &= static_cast<uint8_t>(~Bit(holder));
    if (m_Segment_Holders != 0) return;
    End_Segment();
  });
}

void Capture_Station::End_Running_Segment() {
  if (!m_Segment_Running) return;
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Capture_End"), kFrm), [&] { End_Segment(); });
}

void Capture_Station::End_Segment() {
  m_Segment_Running = false;
  m_Segment_Holders = 0;
  emit Segment_Changed();
  if (m_Capture) m_Capture->Heat_Recording(false);
  cls_VideoFile_handler& file = *m_Capture_File;
  // Every value is set before the close writes the header.
  file.JPG_Sizes(m_Segment_Min_JPG_Size, m_Segment_Max_JPG_Size);
  if (m_Capture) {
    // Only this segment's reductions: the capture object's count runs on
    // from the crop's setting.
    const int16_t now = m_Capture->Reduced_Quality_Num();
    if (now > m_Reduced_At_Start)
      file.Add_Reduced_Quality_num(static_cast<int16_t>(now - m_Reduced_At_Start));
    file.Measured_fps(static_cast<int16_t>(m_Capture->Measured_fps()));
  }
  file.Last_Capture_time(QString::number(Non_dependant::Local_Mill_Time()));
  file.Close_File();
  Update_File_Size(m_Segment_Panel);
}

void Capture_Station::Auto_Capture_start() {
  Handle_Capture_Start(m_Active_Capture_Heat, kv::Capture_Holder::Script);
}

void Capture_Station::Auto_Capture_end() {
  Handle_Capture_End(m_Active_Capture_Heat, kv::Capture_Holder::Script);
}
