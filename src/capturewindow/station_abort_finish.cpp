// Abort takes a heat's start back (a false start); Finish frees the panel
// for the next heat and remembers the heat file for the replay side.
#include <QPointer>

#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/start_pc_link.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/dialog_provider.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

using kv::capwin::kForm;
using kv::capwin::Trace;

void Capture_Station::Esc_Pressed() {
  Trace(QStringLiteral("*Key = 27, abort"));
  Handle_Abort(m_Active_Start_Heat, true);
}

void Capture_Station::Handle_Abort(int index, bool always_ask) {
  // One question at a time: a second Esc or click while it is open is dropped.
  if (m_Abort_Question_Open) return;
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Abort"), kForm), [&] {
    // Nothing to ask about a heat whose file is gone: its panel is freed.
    Check_Segment_File();
    if (Heat_File_Gone(index)) {
      Release_Lost_Heat(index, Lost_Heat_Action::Abort, false);
      return;
    }
    if (!Start_Taken(index)) {
      kv::MsgBox(QStringLiteral("Heat not started!"));
      return;
    }
    if (always_ask || !Link_Connected()) {
      m_Abort_Question_Open = true;
      int answer = kv::vbCancel;
      try {
        answer = kv::MsgBox(QStringLiteral("Aborting heat ") + Panel(index).heat_id +
                                QStringLiteral(" , are you sure?"),
                            kv::vbOKCancel | kv::vbDefaultButton2,
                            QStringLiteral("Kavelund Aborting Heat"));
      } catch (...) {
        m_Abort_Question_Open = false;
        throw;
      }
      m_Abort_Question_Open = false;
      // A start PC that connected meanwhile has the abort go on.
      if (answer != kv::vbOK && (always_ask || !Link_Connected())) return;
    }
    // The start may have gone meanwhile (the start PC's abort).
    if (!Start_Taken(index)) return;
    const QString refusal = Abort_Heat(index, false);
    if (!refusal.isEmpty()) kv::MsgBox(refusal);
  });
}

QString Capture_Station::Abort_Heat(int index) {
  return Abort_Heat(index, true);
}

QString Capture_Station::Abort_Heat(int index, bool remote) {
  QString refusal;
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Abort"), kForm), [&] {
    Check_Segment_File();
    if (Heat_File_Gone(index)) {
      Release_Lost_Heat(index, Lost_Heat_Action::Abort, true);
      return;
    }
    // A start still on its way to the disk is taken back once it is there:
    // the start PC hears "Started!", then "Aborted!".
    if (std::optional<Pending_Start>& pending = Edit_Pending(index).start) {
      pending->after.push_back({Follow_Up::Kind::Abort, remote, remote});
      return;
    }
    // So is one that waits for its heat file.
    if (std::optional<Pending_Create>& create = Edit_Pending(index).create;
        create && Start_Taken(index)) {
      create->after.push_back({Follow_Up::Kind::Abort, remote, remote});
      return;
    }
    refusal = Take_Start_Back(index);
  });
  return refusal;
}

QString Capture_Station::Take_Start_Back(int index) {
  kv::Heat_Panel& p = Edit(index);
  if (!p.started) return QStringLiteral("Heat not started!");
  if (!Module_dependant::FileExists(p.file_caption))
    return QStringLiteral("Error! Can't find file!");
  // No longer offered for reload: the value says the file, not "started".
  // Told once it is on the disk: a restart takes the start out of a file
  // the change below did not reach.
  const QString heat_id = p.heat_id;
  const QPointer<Capture_Station> self(this);
  kv::Write_Active_Heat(index, p.file_caption, [self, heat_id](bool) {
    if (self && self->Link_Connected()) self->m_Link->Send_Heat_Aborted(heat_id);
  });
  p.heat_time_text = QStringLiteral("Aborted");
  p.start_time_text = p.heat_time_text;
  p.name_colour = kv::Heat_Name_Colour::kCyan;
  p.Clear_Start();
  Changed(index);
  // The aborted heat's own file, whichever file the file object holds.
  Clear_File_Start(index);
  return {};
}

bool Capture_Station::Clear_File_Start(int index) {
  const QString path = Panel(index).file_caption;
  const QString heat = Heat_Name(index);
  const Header_Kept kept = [this, heat](std::optional<kv::Write_Failure> failure) {
    if (!failure) return;
    Report_From_Writer([this, heat, failure] {
      Tell_Change_Not_Kept(kv::OfForm(QStringLiteral("Handle_Abort"), kForm),
                           QStringLiteral("abort"), heat, *failure,
                           QStringLiteral(": the file still holds the start; the next start of "
                                          "the program takes it out"));
    });
  };
  return Change_Heat_File(
      path, QStringLiteral("Handle_Abort"),
      [](cls_VideoFile_handler& file, bool) {
        file.Start_local_mill(1, 0);
        file.Start_PC_mill(1, 0);
        file.Start_HDMI_events(1, 0);
        return true;
      },
      kept);
}

void Capture_Station::Finish_Heat(int index) {
  Finish_Heat(index, Non_dependant::Ctrl_Down(), Non_dependant::Alt_Down());
}

void Capture_Station::Finish_Heat(int index, bool ctrl, bool alt) {
  kv::Trap(kv::OfForm(QStringLiteral("Command_Finish_Click"), kForm), [&] {
    Trace(QStringLiteral("Command_Finish_Click Index = ") + QString::number(index));
    if (m_Segment_Running) {
      emit Beep_Wanted();
      return;
    }
    // What the writer still holds of the heat's last segment goes on to the
    // disk behind the frames of the next heat, never holding them up: a
    // failure there is told as it comes, and a reader of the file waits for
    // it.
    Handle_Write_Failures();
    if (Heat_File_Gone(index)) {
      Release_Lost_Heat(index, Lost_Heat_Action::Finish, false);
      return;
    }
    // A start, or the heat file, still on its way to the disk is answered
    // first.
    Panel_Pending& pending = Edit_Pending(index);
    if (std::vector<Follow_Up>* after = pending.start    ? &pending.start->after
                                        : pending.create ? &pending.create->after
                                                         : nullptr) {
      Follow_Up finish{Follow_Up::Kind::Finish};
      finish.ctrl = ctrl;
      finish.alt = alt;
      after->push_back(finish);
      return;
    }
    Edit(index).finish_accepted = true;
    Changed(index);
    Clear_Heat(index);
    kv::Heat_Panel& p = Edit(index);
    if (!p.file_caption.endsWith(kv::Heat_Panel::Finished_Suffix())) return;
    if (ctrl) emit Replay_File_Wanted(p.File_Path());
    if (alt) {
      p.file_caption.clear();
      p.heat_id.clear();
      p.heat_time_text.clear();
      p.start_time_text.clear();
      p.size_text.clear();
      Changed(index);
    }
  });
}

void Capture_Station::Clear_Heat(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Clear_Heat"), kForm), [&] {
    kv::Heat_Panel& p = Edit(index);
    const QString path = p.File_Path();
    // A missing file raises here: the panel keeps its state. The size counts
    // what is still queued for the disk.
    if (!path.isEmpty() && kv::BinaryFile::Length_When_Written(path) > 1048576) {
      g_Capture.Last_Captured_File = path;
      Non_dependant::Set_Ini_String(QStringLiteral("Canoe"), QStringLiteral("last_captured_file"),
                                    path, g_Program.Ini_File_Path);
    }
    p.Clear_Start();
    p.file_initiated = false;
    p.name_colour = kv::Heat_Name_Colour::kGreen;
    if (!p.file_caption.isEmpty() && !p.file_caption.endsWith(kv::Heat_Panel::Finished_Suffix()))
      p.file_caption += kv::Heat_Panel::Finished_Suffix();
    Changed(index);
    if (path.isEmpty()) {
      kv::Write_Active_Heat(index, p.file_caption);
      return;
    }
    // The heat stays in [active_heats] until its last segment's records,
    // header and close are on the disk: a crash before then offers it back
    // and brings its header in line.
    const uint64_t token = ++m_Last_Token;
    Edit_Pending(index).finish = Pending_Finish{token, p.file_caption};
    kv::BinaryFile::When_Written(path, [this, index, token] {
      Report_From_Writer([this, index, token] { Finish_Kept(index, token); });
    });
  });
}

void Capture_Station::Finish_Kept(int index, uint64_t token) {
  std::optional<Pending_Finish>& pending = Edit_Pending(index).finish;
  if (!pending || pending->token != token) return;
  const QString record = pending->record;
  // A write of the heat that failed gets its header in line first.
  Handle_Write_Failures();
  // The heat is finished once the record is on the disk (or told as not).
  const QPointer<Capture_Station> self(this);
  const auto recorded = [self, index, token](bool) {
    if (!self) return;
    std::optional<Pending_Finish>& finish = self->Edit_Pending(index).finish;
    if (finish && finish->token == token) finish.reset();
  };
  if (!kv::Trap(kv::OfForm(QStringLiteral("Clear_Heat"), kForm),
                [&] { kv::Write_Active_Heat(index, record, recorded); }))
    pending.reset();
}

QString Capture_Station::Heat_Name(int index) const {
  const QString caption = kv::Panel_Caption(index);
  const QString& id = Panel(index).heat_id;
  return id.isEmpty() ? caption : caption + QStringLiteral(" (") + id + u')';
}

bool Capture_Station::Heat_File_Gone(int index) const {
  const QString path = Panel(index).File_Path();
  // A file on its way to the disk is not there yet.
  if (path.isEmpty() || Create_Pending(index)) return false;
  return m_Gone_Files.contains(path) || !Module_dependant::FileExists(path);
}

void Capture_Station::Release_Lost_Heat(int index, Lost_Heat_Action what, bool quiet) {
  const QString action =
      what == Lost_Heat_Action::Abort ? QStringLiteral("Abort") : QStringLiteral("Finish");
  kv::Heat_Panel& p = Edit(index);
  const QString path = p.File_Path();
  const bool was_started = p.started;
  const QString heat = Heat_Name(index);
  // A start on its way to the gone file is answered, and what waited for it.
  // The release below frees the panel for an abort or finish that waited.
  std::optional<Pending_Start> start = Pending(index).start;
  Edit_Pending(index) = {};
  if (start) {
    std::erase_if(start->after,
                  [](const Follow_Up& f) { return f.kind != Follow_Up::Kind::Start; });
    Refuse_Pending_Start(index, *start,
                         QStringLiteral("The heat file is gone! The start is not kept."));
  }
  p.Clear_Start();
  p.file_initiated = false;
  p.file_caption.clear();
  p.heat_time_text.clear();
  p.start_time_text.clear();
  p.size_text = QStringLiteral("0 MB");
  p.name_colour = kv::Heat_Name_Colour::kBlack;
  p.jpeg_room = 0;
  Changed(index);
  // Nothing is offered back after a restart; the abort is told once that
  // is on the disk.
  const bool tell_abort = was_started && what == Lost_Heat_Action::Abort;
  const QString heat_id = p.heat_id;
  const QPointer<Capture_Station> self(this);
  kv::Write_Active_Heat(index, QString(), [self, tell_abort, heat_id](bool) {
    if (self && tell_abort && self->Link_Connected()) self->m_Link->Send_Heat_Aborted(heat_id);
  });
  const QString text = action + QStringLiteral(", ") + heat +
                       QStringLiteral(
                           ": the heat file is gone, and the pictures recorded into "
                           "it are not kept:") +
                       QStringLiteral("\r\n") + path + QStringLiteral("\r\n") +
                       QStringLiteral("The panel is free for a new file.");
  Module_eventlog::Log_Event(u' ' + action + QStringLiteral(", ") + heat +
                             QStringLiteral(": the heat file is gone, the panel freed: ") + path);
  if (quiet)
    emit Notice(text);
  else
    kv::MsgBox(text, kv::vbExclamation, Gone_Title());
}
