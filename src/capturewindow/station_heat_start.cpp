// The heat start: the last picture the camera took when the signal arrived,
// written into the heat's own file and into [active_heats].
#include <QApplication>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/start_pc_link.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/kavelund_procedures.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "videofile/video_file_handler.h"

using kv::capwin::Trace;

int64_t Capture_Station::Now_Tick() {
  return m_Ticks.Extend(kv::SystemClock().TickMs());
}

kv::Start_Stamp Capture_Station::Take_Start_Stamp(std::optional<uint32_t> arrival) {
  kv::Start_Stamp s;
  // The signal's moment (its arrival, else now, read first); the start is
  // the last picture the camera took by then, also one still on its way to
  // the frame handler.
  const int64_t read = Now_Tick();
  const int32_t age =
      arrival ? std::max(0, kv::TickDiff(static_cast<uint32_t>(read), *arrival)) : 0;
  const int64_t now = read - age;
  const auto signal = static_cast<uint32_t>(now);
  s.local = Non_dependant::Local_Mill_Time() - age;
  if (s.local < 0) s.local += Non_dependant::kDayMs;
  const std::optional<kv::Grid_Picture> picture =
      m_Capture ? m_Capture->Picture_At(signal) : std::nullopt;
  s.signal32 = signal;
  if (picture) {
    s.tick32 = picture->tick;
    s.tick = m_Ticks.Extend(s.tick32);
    s.events = picture->events;
    s.events_basis = picture->basis;
  } else {
    s.tick32 = signal;
    s.tick = now;
    s.substituted = true;
  }
  return s;
}

void Capture_Station::Start_Heat(int index) {
  const kv::Start_Stamp stamp = Take_Start_Stamp();
  Trace(QStringLiteral("****Command_start_Click Index = ") + QString::number(index));
  Handle_Start_Event(index, false, stamp);
}

void Capture_Station::Show_Refusal(const QString& text) {
  emit Beep_Wanted();
  kv::MsgBox(text);
}

void Capture_Station::Handle_Start_Event(int index, bool remote, const kv::Start_Stamp& stamp) {
  Run_Start(index, remote, stamp, false);
}

kv::Heat_Answer Capture_Station::Start_Without_Box(int index, kv::Start_Source source,
                                                   const kv::Start_Stamp& stamp) {
  return Run_Start(index, source == kv::Start_Source::Remote, stamp, true);
}

kv::Heat_Answer Capture_Station::Run_Start(int index, bool remote, const kv::Start_Stamp& given,
                                           bool quiet) {
  kv::Heat_Answer answer;
  kv::Start_Stamp stamp = given;
  // Without a box the refusal goes back to the input that asked; the
  // operator's own button shows it.
  auto refuse = [&](const QString& text, bool beep) {
    answer = {kv::Heat_Answer::Refused, text};
    if (quiet) return;
    if (beep)
      Show_Refusal(text);
    else
      kv::MsgBox(text);
  };
  const bool ran =
      kv::Trap(kv::OfForm(QStringLiteral("Handle_Start_Event"), kv::capwin::kFrm), [&] {
        Trace(QStringLiteral("******Handle_Start_Event index = ") + QString::number(index) +
              QStringLiteral("Remote = ") + Non_dependant::Bool_To_Text(remote));
        kv::Heat_Panel& p = Edit(index);
        if (!p.file_initiated) {
          refuse(QStringLiteral("File not initiated!"), true);
          Trace(QStringLiteral("*m_File_Initiated(index) = False"));
          return;
        }
        if (Start_Taken(index)) {
          answer = {kv::Heat_Answer::Already_Started,
                    kv::Already_Started_Text(kv::Panel_Caption(index))};
          if (!quiet) Refuse_Second_Start(index);
          return;
        }
        emit Preview_Hide_Wanted();
        if (kv::Station().Marathon_Mode) {
          p.heat_time_text = QStringLiteral("Marathon");
        } else {
          // Never waits: frames keep being handled while it plays.
          Module_Kavelund::PlayPOP(false);
        }
        int32_t threshold = 0;
        if (m_Capture) {
          if (!m_Capture->Lock_Max_Direct_Compressed_size()) {
            const QString text =
                QStringLiteral("The JPEG size limit could not be fixed: ") + m_Capture->Refusal();
            if (quiet) {
              Module_eventlog::Log_Event(text);
              emit Notice(text);
            } else {
              kv::MsgBox(text, kv::vbExclamation);
            }
          }
          threshold = m_Capture->JPG_Compression_Threshold();
        }
        if (stamp.substituted)
          Module_eventlog::Log_Event(
              QStringLiteral("obj_Capture_HDMI.last_Capture_mill = 0, substituted!!"));
        Trace(QStringLiteral("*Handle_Start_Event_2 Index = ") + QString::number(index));
        // A start that cannot reach its file is no start.
        if (!Module_dependant::FileExists(p.file_caption)) {
          refuse(QStringLiteral("Error! Can't find file!"), false);
          Trace(QStringLiteral("*Error! Can't find file!"));
          Changed(index);
          return;
        }
        // A start handled after frames came (from a queue, or while a box
        // was open): the pictures handled meanwhile never reach its count,
        // so it is read again from those stamped since.
        if (stamp.events_basis == kv::Count_Basis::kOpen && m_Capture) {
          const std::optional<kv::Grid_Picture> now = m_Capture->Picture_At(stamp.signal32);
          if (now && now->events >= stamp.events) {
            stamp.events = now->events;
            stamp.events_basis = now->basis;
          }
        }
        int32_t room = 0;
        bool had_start = false;
        const uint64_t token = ++m_Last_Token;
        const Header_Kept kept = [this, index, token](std::optional<kv::Write_Failure> failure) {
          Report_From_Writer([this, index, token, failure] { Start_Kept(index, token, failure); });
        };
        if (!Write_Start(index, stamp, threshold, &room, &had_start, kept)) {
          answer = {kv::Heat_Answer::Refused, QStringLiteral("The start could not be written!")};
          Changed(index);
          return;
        }
        if (had_start) {
          // The camera keeps running: this file's earlier start stands.
          p.started = true;
          p.start_tick = stamp.tick;
          p.start_tick32 = stamp.tick32;
          p.start_local = stamp.local;
          Changed(index);
          refuse(QStringLiteral("Heat already started! (m2)"), false);
          Trace(QStringLiteral("*Heat already started! (m2)"));
          return;
        }
        // Shown, recorded and told once the writer has it on the disk; the
        // pictures that come meanwhile settle its count.
        Edit_Pending(index).start = Pending_Start{token, stamp, room, quiet, remote, false};
        p.start_count = kv::Start_Count(stamp.signal32, stamp.events, stamp.events_basis);
        p.start_count_due = false;
        Trace(QStringLiteral("******Handle_Start_Event,end index = ") + QString::number(index));
      });
  if (!ran && answer.kind == kv::Heat_Answer::Done)
    answer = {kv::Heat_Answer::Refused, QStringLiteral("The start failed, see the error report!")};
  return answer;
}

void Capture_Station::Refuse_Second_Start(int index) {
  const QString caption = kv::Panel_Caption(index);
  if (Link_Connected()) {
    m_Link->Send_Start_Refused(caption);
    return;
  }
  Show_Refusal(kv::Already_Started_Text(caption));
}

bool Capture_Station::Write_Start(int index, const kv::Start_Stamp& stamp, int32_t threshold,
                                  int32_t* room, bool* had_start, Header_Kept kept) {
  return Change_Heat_File(
      Panel(index).file_caption, QStringLiteral("Start_event"),
      [&](cls_VideoFile_handler& file, bool held) {
        *had_start = file.Start_local_Mill_Time(1) >= 1 || file.Start_PC_Mill_time(1) >= 1;
        if (*had_start) return false;
        file.Start_local_mill(1, stamp.local);
        file.Start_HDMI_events(1, stamp.events);
        file.Start_PC_mill(1, static_cast<int32_t>(stamp.tick32));
        // The record room of the segments to come, which take it from the
        // file; a running segment keeps the size its records already have.
        if (threshold > 0 && !held) file.Set_JPG_Maxsize(threshold);
        file.RGB_Comp_Threshold(QString::number(threshold));
        file.RGB_Max_Seen_size(
            QString::number(m_Capture ? m_Capture->Max_Seen_Compressed_Size() : 0));
        *room = file.RGB_Compressed_buffer_Size();
        return true;
      },
      std::move(kept));
}

void Capture_Station::Start_Kept(int index, uint64_t token,
                                 const std::optional<kv::Write_Failure>& failure) {
  std::optional<Pending_Start>& pending = Edit_Pending(index).start;
  // The panel went on meanwhile (Finish, a lost file, an unload): its start
  // stays in the file, and nobody is told of it.
  if (!pending || pending->token != token) return;
  const Pending_Start start = *pending;
  pending.reset();
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Start_Event"), kv::capwin::kFrm), [&] {
    kv::Heat_Panel& p = Edit(index);
    if (failure) {
      p.Clear_Start();
      Changed(index);
      const QString heat = Heat_Name(index);
      const QString text = QStringLiteral("The start failed, see the error report!");
      kv::Trap(
          kv::OfForm(QStringLiteral("Handle_Start_Event"), kv::capwin::kFrm),
          [&] { kv::Raise_File_Error(failure->error, failure->path); },
          QStringLiteral("The start of %1 did not reach its file (%2 failed), so the heat is not "
                         "started")
              .arg(heat, failure->operation));
      Module_eventlog::Log_Event(QStringLiteral(" Start of ") + heat +
                                 QStringLiteral(" refused, its file did not take it: ") +
                                 failure->path);
      if (start.remote && Link_Connected())
        m_Link->Send_Refusal(text);
      else if (start.quiet)
        emit Notice(text);
      return;
    }
    p.started = true;
    p.start_tick = start.stamp.tick;
    p.start_tick32 = start.stamp.tick32;
    p.start_local = start.stamp.local;
    p.start_written = true;
    p.jpeg_room = start.room;
    p.start_time_text = kv::Station().Marathon_Mode
                            ? QStringLiteral("Marathon")
                            : Non_dependant::Display_Time_Of_Day(start.stamp.local);
    p.name_colour = kv::Heat_Name_Colour::kRed;
    Changed(index);
    // Recorded before anyone is told: the start that is told comes back
    // after a crash.
    kv::Write_Active_Heat(
        index, kv::Format_Active_Heat({p.file_caption, start.stamp.local, p.heat_id, start.room}));
    if (Link_Connected()) m_Link->Send_Heat_Started(p.heat_id);
    ++g_Capture.Started_Heats_Count;
    if (start.abort_after) {
      const QString refusal = Take_Start_Back(index);
      if (!refusal.isEmpty())
        Module_eventlog::Log_Event(QStringLiteral(" Abort of ") + kv::Panel_Caption(index) +
                                   QStringLiteral(" refused: ") + refusal);
    }
  });
}

void Capture_Station::Settle_Start_Counts(uint32_t tick, int32_t events) {
  bool settled = false;
  for (int i = 0; i < kPanels; ++i) {
    kv::Heat_Panel& p = Edit(i);
    const bool written = p.start_written || Start_Pending(i);
    if (!written || !p.start_count.Taken(tick, events)) continue;
    p.start_count_due = true;
    settled = true;
  }
  // The file a segment records takes its count at once; another one when
  // its next segment opens it.
  if (settled && m_Segment_Running && m_Capture_File->File_open())
    Write_Settled_Start_Count(*m_Capture_File);
}

void Capture_Station::Write_Settled_Start_Count(cls_VideoFile_handler& file) {
  bool changed = false;
  for (int i = 0; i < kPanels; ++i) {
    kv::Heat_Panel& p = Edit(i);
    const bool written = p.start_written || Start_Pending(i);
    if (!written || !p.start_count_due || p.file_caption != file.File_name()) continue;
    p.start_count_due = false;
    file.Start_HDMI_events(1, p.start_count.Events());
    changed = true;
  }
  if (changed) file.Write_QD3_header();
}
