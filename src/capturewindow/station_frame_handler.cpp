// The frame handler: every camera frame keeps the heat clocks running and,
// while a capture segment runs, goes into the heat file as one record.
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/station_neighbours.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "videofile/video_file_handler.h"

using kv::capwin::kForm;

namespace {

// Records whose camera deltas give the rate a segment writes into its header.
constexpr size_t kRate_Records = 512;

// Built once: the handler runs for every camera frame.
const QString& Frame_Location() {
  static const QString where = kv::OfForm(QStringLiteral("DV_event"), kForm);
  return where;
}

const QString& Heat_Times_Location() {
  static const QString where = kv::OfForm(QStringLiteral("Update_heat_times"), kForm);
  return where;
}

}  // namespace

void Capture_Station::On_Frame() {
  if (m_Capture) {
    const auto tick = static_cast<uint32_t>(m_Capture->last_Capture_mill());
    m_Ticks.Extend(tick);
    kv::Trap(Frame_Location(), [&] { Settle_Start_Counts(tick, m_Capture->HDMI_events()); });
  }
  if (g_Program.Program_Ending) return;
  HDMI_event();
}

void Capture_Station::HDMI_event() {
  kv::Trap(Frame_Location(), [&] {
    if (g_Program.Program_Ending || !m_Capture) return;
    emit Performance_Frame(m_Capture->last_Capture_mill(), m_Capture->last_Capture_delta());
    if (m_Neighbours && m_Neighbours->Replay_Visible()) {
      // The replay role records nothing; a segment never stays marked
      // running while its frames go nowhere.
      if (m_Segment_Running) {
        Module_eventlog::Log_Event(QStringLiteral(" Capture segment ended: the replay window is "
                                                  "shown, ") +
                                   m_Segment_File);
        End_Segment();
      }
      return;
    }
    // A frame that arrives while an earlier one is still being handled
    // (the preview lets events through) is recorded, nothing more.
    if (m_In_Frame) {
      if (m_Segment_Running)
        Append_Frame();
      else
        Note_Unrecorded_Picture();
      return;
    }
    m_In_Frame = true;
    struct Leave {
      bool& flag;
      ~Leave() { flag = false; }
    } leave{m_In_Frame};
    if (++m_Frame_Parity > 1) {
      m_Frame_Parity = 0;
      Update_Heat_Times();
    }
    if (m_Segment_Running)
      Append_Frame();
    else
      Note_Unrecorded_Picture();
    emit Frame_Handled();
    emit Frame_Arrived();
  });
}

void Capture_Station::Note_Unrecorded_Picture() {
  Count_Unrecorded_Picture();
  m_Unrecorded_Ticks.push_back(static_cast<uint32_t>(m_Capture->last_Capture_mill()));
  if (m_Unrecorded_Ticks.size() > kUnrecorded_Kept) m_Unrecorded_Ticks.pop_front();
}

void Capture_Station::Append_Frame() {
  const cls_Capture_HDMI& c = *m_Capture;
  cls_VideoFile_handler& file = *m_Capture_File;
  // The disk refused a record queued earlier: the segment takes no more
  // pictures. It stops, and the operator is told, from the writer's report
  // (Handle_Write_Failures), outside the frame, so that the pictures and
  // the hold's end that come while that is told are counted too.
  if (m_Stopping || file.Write_Failed()) {
    file.Count_Unwritten(1);
    return;
  }
  const int32_t size = c.Last_JPG_Compressed_Size();
  const int32_t failed_before = file.Failed_Frames_num();
  bool written = false;
  try {
    written = file.Append_Compressed_RGB_Frame(c.last_Capture_local(), c.last_Capture_mill(),
                                               c.last_Capture_delta(), c.Last_used_JPG_quality(),
                                               size, c.Last_JPG_addr(), c.HDMI_events());
  } catch (...) {
    // A development run raises where the write failed: the segment ends too.
    End_Segment();
    throw;
  }
  if (!written) {
    // A frame without a JPEG or too large for the record is counted by the
    // file; a frame the disk would not take ends the segment, whose records
    // so far stay whole and counted (the file object has said why).
    if (file.Failed_Frames_num() > failed_before) {
      Module_eventlog::Log_Event(
          QStringLiteral(" Capture segment stopped, a frame could not be written: ") +
          m_Segment_File);
      Keep_Stopped_Hold();
      End_Segment();
      End_Stopped_Hold(0);
    }
    return;
  }
  if (size > m_Segment_Max_JPG_Size) m_Segment_Max_JPG_Size = size;
  if (size < m_Segment_Min_JPG_Size) m_Segment_Min_JPG_Size = size;
  if (m_Segment_Deltas.size() < kRate_Records) m_Segment_Deltas.push_back(c.last_Capture_delta());
  ++m_Frames_Written;
}

void Capture_Station::Update_Heat_Times() {
  kv::Trap(Heat_Times_Location(), [&] {
    if (kv::Station().Marathon_Mode) return;
    for (int i = 0; i < kPanels; ++i) {
      kv::Heat_Panel& p = Edit(i);
      if (!p.started && p.start_local <= 0) continue;
      // A heat reloaded after an abnormal end has only its local start.
      const int64_t elapsed =
          p.started ? Now_Tick() - p.start_tick
                    : static_cast<int64_t>(Non_dependant::Local_Mill_Time()) - p.start_local;
      p.heat_time_text = Non_dependant::Display_Mill_Time(static_cast<int32_t>(elapsed), false);
      Changed(i);
    }
  });
}
