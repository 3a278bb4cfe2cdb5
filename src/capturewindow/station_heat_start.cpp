// The heat start: the last picture the camera took when the signal arrived,
// written into the heat's own file and into [active_heats].
#include <QApplication>
#include <QPointer>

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

namespace {

const QString& Start_Location() {
  static const QString where = kv::OfForm(QStringLiteral("Handle_Start_Event"), kv::capwin::kFrm);
  return where;
}

}  // namespace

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

kv::Heat_Answer Capture_Station::Run_Start(int index, bool remote, const kv::Start_Stamp& stamp,
                                           bool quiet) {
  std::optional<Start_Refusal> refusal;
  const bool ran = kv::Trap(Start_Location(), [&] {
    Trace(QStringLiteral("******Handle_Start_Event index = ") + QString::number(index) +
          QStringLiteral("Remote = ") + Non_dependant::Bool_To_Text(remote));
    // A start of a heat whose file is on its way to the disk waits for it,
    // with its own moment.
    if (Create_Pending(index)) {
      Follow_Up start{Follow_Up::Kind::Start, remote, quiet};
      start.stamp = stamp;
      Edit_Pending(index).create->after.push_back(start);
      Edit(index).start_time_text = Start_Waits_Text();
      Changed(index);
      return;
    }
    // A second start while one waits for the disk gets its answer.
    if (Start_Pending(index)) {
      Edit_Pending(index).start->after.push_back({Follow_Up::Kind::Start, remote, quiet});
      return;
    }
    refusal = Check_Start(index);
    if (!refusal) refusal = Hand_Start_To_File(index, remote, stamp, quiet);
    // Without a box the refusal goes back to the input that asked; the
    // operator's own button shows it.
    if (refusal && !quiet) Tell_Start_Refusal(index, *refusal);
  });
  if (refusal) return refusal->answer;
  if (!ran)
    return {kv::Heat_Answer::Refused, QStringLiteral("The start failed, see the error report!")};
  return {};
}

std::optional<Capture_Station::Start_Refusal> Capture_Station::Check_Start(int index) {
  const kv::Heat_Panel& p = Panel(index);
  if (!p.file_initiated) {
    Trace(QStringLiteral("*m_File_Initiated(index) = False"));
    return Start_Refusal{{kv::Heat_Answer::Refused, QStringLiteral("File not initiated!")},
                         Start_Refusal::Told::Beep_And_Box};
  }
  if (Start_Taken(index))
    return Start_Refusal{
        {kv::Heat_Answer::Already_Started, kv::Already_Started_Text(kv::Panel_Caption(index))},
        Start_Refusal::Told::Second_Start};
  // A start that cannot reach its file is no start.
  if (!Module_dependant::FileExists(p.file_caption)) {
    Trace(QStringLiteral("*Error! Can't find file!"));
    Changed(index);
    return Start_Refusal{{kv::Heat_Answer::Refused, QStringLiteral("Error! Can't find file!")},
                         Start_Refusal::Told::Box};
  }
  return std::nullopt;
}

void Capture_Station::Tell_Start_Refusal(int index, const Start_Refusal& refusal) {
  switch (refusal.told) {
    case Start_Refusal::Told::Beep_And_Box:
      Show_Refusal(refusal.answer.text);
      break;
    case Start_Refusal::Told::Box:
      kv::MsgBox(refusal.answer.text);
      break;
    case Start_Refusal::Told::Second_Start:
      Refuse_Second_Start(index);
      break;
    case Start_Refusal::Told::Already:
      break;
  }
}

std::optional<Capture_Station::Start_Refusal> Capture_Station::Hand_Start_To_File(
    int index, bool remote, const kv::Start_Stamp& given, bool quiet) {
  kv::Heat_Panel& p = Edit(index);
  emit Preview_Hide_Wanted();
  if (kv::Station().Marathon_Mode) {
    p.heat_time_text = QStringLiteral("Marathon");
  } else {
    // Never waits: frames keep being handled while it plays.
    Module_Kavelund::PlayPOP(false);
  }
  const int32_t threshold = Lock_Record_Room(quiet);
  if (given.substituted)
    Module_eventlog::Log_Event(
        QStringLiteral("obj_Capture_HDMI.last_Capture_mill = 0, substituted!!"));
  Trace(QStringLiteral("*Handle_Start_Event_2 Index = ") + QString::number(index));
  kv::Start_Stamp stamp = given;
  // A start handled after frames came (from a queue, or while a box was
  // open): the pictures handled meanwhile never reach its count, so it is
  // read again from those stamped since.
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
    // The file object has said why.
    Changed(index);
    return Start_Refusal{
        {kv::Heat_Answer::Refused, QStringLiteral("The start could not be written!")},
        Start_Refusal::Told::Already};
  }
  if (had_start) {
    // The camera keeps running: this file's earlier start stands.
    p.started = true;
    p.start_tick = stamp.tick;
    p.start_tick32 = stamp.tick32;
    p.start_local = stamp.local;
    Changed(index);
    Trace(QStringLiteral("*Heat already started! (m2)"));
    return Start_Refusal{{kv::Heat_Answer::Refused, QStringLiteral("Heat already started! (m2)")},
                         Start_Refusal::Told::Box};
  }
  // Shown, recorded and told once the writer has it on the disk; the
  // pictures that come meanwhile settle its count.
  Edit_Pending(index).start = Pending_Start{token, stamp, room, quiet, remote, {}};
  p.start_count = kv::Start_Count(stamp.signal32, stamp.events, stamp.events_basis);
  p.start_count_due = false;
  p.start_time_text = Start_Waits_Text();
  Changed(index);
  Trace(QStringLiteral("******Handle_Start_Event,end index = ") + QString::number(index));
  return std::nullopt;
}

int32_t Capture_Station::Lock_Record_Room(bool quiet) {
  if (!m_Capture) return 0;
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
  return m_Capture->JPG_Compression_Threshold();
}

bool Capture_Station::Start_Taken(int index) const {
  if (Panel(index).started || Start_Pending(index)) return true;
  const std::optional<Pending_Create>& create = Pending(index).create;
  return create && std::any_of(create->after.begin(), create->after.end(),
                               [](const Follow_Up& f) { return f.kind == Follow_Up::Kind::Start; });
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
  // The panel went on meanwhile (a lost file, an unload): the start was
  // answered then.
  if (!pending || pending->token != token) return;
  if (failure) {
    const Pending_Start start = *pending;
    pending.reset();
    Refuse_Unkept_Start(index, start, *failure);
    return;
  }
  // In its file on the disk; recorded in [active_heats] before anyone is
  // told, so the start that is told comes back after a crash.
  kv::Trap(Start_Location(), [&] {
    const kv::Heat_Panel& p = Panel(index);
    const QPointer<Capture_Station> self(this);
    kv::Write_Active_Heat(
        index,
        kv::Format_Active_Heat({p.file_caption, pending->stamp.local, p.heat_id, pending->room}),
        [self, index, token](bool) {
          if (self) self->Start_Recorded(index, token);
        });
  });
}

void Capture_Station::Start_Recorded(int index, uint64_t token) {
  std::optional<Pending_Start>& pending = Edit_Pending(index).start;
  if (!pending || pending->token != token) return;
  const Pending_Start start = *pending;
  pending.reset();
  kv::Trap(Start_Location(), [&] { Confirm_Start(index, start); });
  Answer_Follow_Ups(index, start, std::nullopt);
}

void Capture_Station::Refuse_Unkept_Start(int index, const Pending_Start& start,
                                          const kv::Write_Failure& failure) {
  const QString heat = Heat_Name(index);
  Tell_Change_Not_Kept(Start_Location(), QStringLiteral("start"), heat, failure,
                       QStringLiteral(", so the heat is not started"));
  Module_eventlog::Log_Event(QStringLiteral(" Start of ") + heat +
                             QStringLiteral(" refused, its file did not take it: ") + failure.path);
  Refuse_Pending_Start(index, start, QStringLiteral("The start failed, see the error report!"));
}

void Capture_Station::Refuse_Pending_Start(int index, const Pending_Start& start,
                                           const QString& text) {
  kv::Heat_Panel& p = Edit(index);
  p.Clear_Start();
  if (p.start_time_text == Start_Waits_Text())
    p.start_time_text = Non_dependant::Display_Mill_Time(0, false);
  Changed(index);
  if (start.remote && Link_Connected())
    m_Link->Send_Refusal(text);
  else if (start.quiet)
    emit Notice(text);
  Answer_Follow_Ups(index, start, text);
}

void Capture_Station::Confirm_Start(int index, const Pending_Start& start) {
  kv::Heat_Panel& p = Edit(index);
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
  if (Link_Connected()) m_Link->Send_Heat_Started(p.heat_id);
  ++g_Capture.Started_Heats_Count;
}

void Capture_Station::Answer_Follow_Ups(int index, const Pending_Start& start,
                                        const std::optional<QString>& refusal) {
  for (const Follow_Up& f : start.after) {
    kv::Trap(Start_Location(), [&] {
      switch (f.kind) {
        case Follow_Up::Kind::Start:
          // The start PC hears what the first start heard; the panel shows
          // the operator's own.
          if (!f.remote || !Link_Connected()) return;
          if (refusal)
            m_Link->Send_Refusal(*refusal);
          else
            m_Link->Send_Heat_Started(Panel(index).heat_id);
          return;
        case Follow_Up::Kind::Abort: {
          const QString why =
              refusal ? QStringLiteral("Heat not started!") : Take_Start_Back(index);
          if (why.isEmpty()) return;
          if (f.remote) {
            Module_eventlog::Log_Event(QStringLiteral(" Abort of ") + kv::Panel_Caption(index) +
                                       QStringLiteral(" refused: ") + why);
            if (Link_Connected()) m_Link->Send_Refusal(why);
          } else {
            kv::MsgBox(why);
          }
          return;
        }
        case Follow_Up::Kind::Finish:
          // Finish waits for a segment that runs now, as at a click.
          if (m_Segment_Running) {
            kv::MsgBox(kv::Panel_Caption(index) +
                       QStringLiteral(": Finish waited for the start to reach the disk, and a "
                                      "capture segment is running now. Finish is possible when "
                                      "it has ended."));
            return;
          }
          Finish_Heat(index, f.ctrl, f.alt);
          return;
      }
    });
  }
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
