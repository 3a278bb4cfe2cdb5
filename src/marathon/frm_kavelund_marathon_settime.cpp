/*
 * Runs the marathon set-time window. It holds the chosen heat, the frame shown in the replay and
 * the competitor typed, and hands them as one entry to the marathon result file. The heat arrives
 * through Take_Heat and Set_Heat_Start_Time, and the frame's time through Set_Heattime and
 * Frame_Gone; the elapsed time is worked out from the start time and the frame time. The result
 * file opens on the first showing or the first touch, and each outcome of opening, setting,
 * overriding or closing is told to the operator. A duplicate time opens frm_dualentry, which calls
 * back into See_Previous, See_Current and Override_Result.
 */
#include "marathon/frm_kavelund_marathon_settime.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "marathon/frm_dualentry.h"
#include "marathon/marathon_names.h"
#include "marathon/start_time.h"
#include "marathon/window_place.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

using kv::Named;
using kvmar::kSetTimeForm;
using Set = kvmar::Marathon_Result_File::Set_Outcome;

namespace {

// Marathon work means the station is in marathon mode or the open recording is a marathon file.
// Outside it, the window loads nothing.
bool Marathon_Work() {
  return kv::Station().Marathon_Mode || g_Current_File.Marathon_File;
}

QString Loc(const char* proc) {
  return kv::OfForm(QString::fromLatin1(proc), kSetTimeForm);
}

// Wraps one control in a captioned group box with small margins. Every field of the window is laid
// out this way.
QGroupBox* Frame(QWidget* parent, const char* caption, QWidget* content) {
  auto* f = new QGroupBox(QString::fromLatin1(caption), parent);
  auto* l = new QVBoxLayout(f);
  l->setContentsMargins(4, 2, 4, 4);
  l->addWidget(content);
  return f;
}

// The width of the longest elapsed time Display_Mill_Time gives within a
// day: a sign, two-digit hours and every digit the font's widest.
int Widest_Elapsed_Width(const QFontMetrics& fm) {
  // Keeps the digit with the largest advance, and the first one on a tie. In a font whose digits
  // are all the same width, '0' stays.
  QChar digit = u'0';
  for (char16_t d = u'1'; d <= u'9'; ++d)
    if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(digit)) digit = QChar(d);
  // The sign slot takes '-' only when it is wider than a space.
  const QChar sign = fm.horizontalAdvance(u'-') > fm.horizontalAdvance(u' ') ? u'-' : u' ';
  // In the pattern, the s becomes the sign and every 0 the widest digit. If '8' were widest and
  // '-' wider than a space, the text measured would be "-88:88:88,88".
  QString text = QStringLiteral("s00:00:00,00");
  text[0] = sign;
  text.replace(u'0', digit);
  // One more pixel for the rounding of the advances.
  return std::max(fm.horizontalAdvance(text), fm.boundingRect(text).width()) + 1;
}

}  // namespace

// A tool window with a title bar but no close button, and a fixed size on Windows. The data folder
// may be empty; Load_Result_File then falls back to the station's marathon folder.
Frm_Kavelund_Marathon_settime::Frm_Kavelund_Marathon_settime(const QString& data_folder,
                                                             kvmar::Marathon_Replay& replay,
                                                             QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      replay_(replay),
      results_(data_folder) {
  setObjectName(kSetTimeForm);
  setWindowTitle(QStringLiteral("Kavelund Marathon Set Time"));
  Build();
  // Its own size from the start: made on the desktop before it is first
  // shown, it would take the desktop's default size.
  resize(sizeHint());
  // The duplicate dialog is made once and reused for every duplicate. It keeps a reference to this
  // window.
  dual_ = std::make_unique<frm_dualentry>(*this, this);
}

Frm_Kavelund_Marathon_settime::~Frm_Kavelund_Marathon_settime() = default;

void Frm_Kavelund_Marathon_settime::Build() {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  // Every label gets a minimum width of 120; the three time labels are also set in 14-point bold.
  auto label = [this](const char* name, bool big = false) {
    auto* l = Named(new QLabel(this), name);
    l->setMinimumWidth(120);
    if (big) {
      QFont f = l->font();
      f.setPointSize(14);
      f.setBold(true);
      l->setFont(f);
    }
    return l;
  };
  Lbl_heatID = label("Lbl_heatID");
  Lbl_heatname = label("Lbl_heatname");
  Label_starttime = label("Label_starttime", true);
  Label_heattime = label("Label_heattime", true);
  Label_elapsed = label("Label_elapsed", true);
  // The box takes the longest elapsed time whole.
  Label_elapsed->setMinimumWidth(
      std::max(Label_elapsed->minimumWidth(), Widest_Elapsed_Width(Label_elapsed->fontMetrics())));
  Text_kanoe_num = Named(new QLineEdit(this), "Text_kanoe_num");
  Text_kanoe_num->setAlignment(Qt::AlignRight);
  QFont big = Text_kanoe_num->font();
  big.setPointSize(18);
  big.setBold(true);
  Text_kanoe_num->setFont(big);
  Label_num_competitors = label("Label_num_competitors");
  grid->addWidget(Frame(this, "Heat ID", Lbl_heatID), 0, 0);
  grid->addWidget(Frame(this, "Heat name", Lbl_heatname), 0, 1);
  grid->addWidget(Frame(this, "Start time", Label_starttime), 1, 0);
  grid->addWidget(Frame(this, "Heat time", Label_heattime), 1, 1);
  grid->addWidget(Frame(this, "Elapsed time", Label_elapsed), 2, 0);
  grid->addWidget(Frame(this, "Competitor", Text_kanoe_num), 2, 1);
  grid->addWidget(Frame(this, "Result file entries", Label_num_competitors), 3, 0);
  auto button = [this](const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromLatin1(caption), this), name);
  };
  Command_XML = button("Command_XML", "Set time");
  Command_XML->setDefault(true);
  Command_find_heat = button("Command_find_heat", "Find Heat");
  Command_close = button("Command_close", "Close(rename) temporary result file");
  Command_close->setToolTip(QStringLiteral("Closes the current result file"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(Command_XML);
  buttons->addWidget(Command_find_heat);
  grid->addLayout(buttons, 3, 1);
  grid->addWidget(Command_close, 4, 0, 1, 2);
  connect(Command_XML, &QPushButton::clicked, this, [this] { Command_XML_Click(); });
  connect(Command_find_heat, &QPushButton::clicked, this, [this] { Command_find_heat_Click(); });
  connect(Command_close, &QPushButton::clicked, this, [this] { Command_close_Click(); });
  // Return in the competitor box runs the same handler as the Set time button.
  connect(Text_kanoe_num, &QLineEdit::returnPressed, this, [this] { Command_XML_Click(); });
}

// ---- Life cycle ----

void Frm_Kavelund_Marathon_settime::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Form_Load is tried at every showing and returns at once once loaded or outside marathon work.
  // Messages held back while hidden are then shown in the order Tell queued them.
  Form_Load();
  // What the window had to say while it was hidden.
  while (!untold_.empty()) {
    // The message is copied before it is erased from the front, so its text outlives the removal.
    const Untold u = untold_.front();
    untold_.erase(untold_.begin());
    kv::MsgBox(u.text, u.style);
  }
}

// Tell has three paths. Visible: the message shows now. Hidden and at_once: it is queued to the
// event loop with a zero-delay timer and shows even though the window stays hidden. Otherwise: it
// waits in untold_ until showEvent.
void Frm_Kavelund_Marathon_settime::Tell(const QString& text, int style, bool at_once) {
  if (isVisible()) {
    kv::MsgBox(text, style);
  } else if (at_once) {
    // What the operator must know now, wherever they look: from the event
    // loop, not from inside the click or the frame that loaded the window.
    QTimer::singleShot(0, this, [text, style] { kv::MsgBox(text, style); });
  } else {
    // A message of a hidden window would take the keys typed into another.
    untold_.push_back({text, style});
  }
}

void Frm_Kavelund_Marathon_settime::Form_Load() {
  // The load runs once per load cycle (closeEvent resets loaded_), never while the program ends,
  // and only in marathon work.
  if (loaded_ || g_Program.Program_Ending || !Marathon_Work()) return;
  kv::Trap(Loc("Form_Load"), [this] { Load_Result_File(); });
}

void Frm_Kavelund_Marathon_settime::Load_Result_File() {
  // The window is marked loaded before any work, so a Form_Load reached again while this runs
  // returns at once.
  loaded_ = true;
  Non_dependant::Mark_Loaded(this);
  // An empty folder takes the station's marathon folder as it stands now.
  if (results_.Folder().isEmpty()) results_.Folder(kv::Station().Marathon_Folder);
  for (QLabel* l : {Lbl_heatname, Lbl_heatID, Label_starttime, Label_heattime, Label_elapsed})
    l->clear();
  heat_ = {};
  kvmar::Restore_Place(*this, kSetTimeForm);
  Non_dependant::Remove_Close_Menu(this);
  // Open gets the hosts and the present time. Its outcome picks one of four messages.
  const auto out = results_.Open(Hosts(), kv::SystemClock().Now());
  using Open = kvmar::Marathon_Result_File::Open_Outcome;
  // The quiet case: the usual temporary file loaded and nothing left open. This message waits for
  // a showing if the window is hidden.
  if (out.kind == Open::Loaded && out.path == results_.Temp_Path() && out.left_open.isEmpty()) {
    Tell(QStringLiteral("Loaded existing Marathon results file\r\n") +
         kvmar::Entries_Text(out.entries, QStringLiteral("competitor")));
  } else if (out.kind == Open::Loaded) {
    // A file of a name of its own taken over, or open files left beside the
    // one taken over: named, as the event log names them.
    QString text = Unreadable_Text(out.unreadable);
    text += out.path == results_.Temp_Path()
                ? QStringLiteral("Loaded existing Marathon results file\r\n")
                : QStringLiteral(
                      "Took over the Marathon result file left open by an earlier "
                      "run:\r\n%1\r\n")
                      .arg(out.path);
    text += kvmar::Entries_Text(out.entries, QStringLiteral("competitor"));
    if (!out.left_open.isEmpty())
      text += QStringLiteral("\r\nLeft as they are, with times not in this file:\r\n") +
              out.left_open.join(QStringLiteral("\r\n"));
    Tell(text, kv::vbExclamation, true);
  } else if (out.kind == Open::Created && out.unreadable.why.isEmpty() &&
             out.path == results_.Temp_Path()) {
    Tell(QStringLiteral("Created a new Marathon result file"));
  } else {
    QString text = Unreadable_Text(out.unreadable);
    if (out.kind == Open::Created)
      text += out.path == results_.Temp_Path()
                  ? QStringLiteral("Created a new Marathon result file")
                  : QStringLiteral("Created a new Marathon result file: ") + out.path;
    else
      text += QStringLiteral("No Marathon result file could be written: %1.\r\n%2")
                  .arg(out.why, Kept_Text());
    // A creation that has more to say is a warning. Nothing written at all is critical, and
    // Kept_Text adds that times now live in memory.
    Tell(text, out.kind == Open::Created ? kv::vbExclamation : kv::vbCritical, true);
  }
  Update_Num_Entries();
}

QString Frm_Kavelund_Marathon_settime::Unreadable_Text(
    const kvmar::Marathon_Result_File::Unreadable& u) {
  // An empty reason means nothing to report, so callers' messages start with their own words. A
  // file moved aside is reported in preference to one left in place.
  if (u.why.isEmpty()) return {};
  QString text =
      QStringLiteral("The Marathon result file could not be read:\r\n%1.\r\n").arg(u.why);
  if (!u.set_aside.isEmpty())
    text += QStringLiteral("It was moved to %1.\r\n").arg(u.set_aside);
  else if (!u.not_moved.isEmpty())
    text += QStringLiteral("It is left as it is: %1.\r\n").arg(u.not_moved);
  return text;
}

// Used when the open file could not take a save. It names what was saved, the file that failed,
// why, and the new file that now holds it with all earlier times.
QString Frm_Kavelund_Marathon_settime::Moved_Text(const kvmar::Marathon_Result_File::Unreadable& u,
                                                  const QString& replaced, const QString& why,
                                                  const QString& new_file, const QString& what) {
  return Unreadable_Text(u) +
         QStringLiteral(
             "%1 could not be saved in %2: %3.\r\nIt was saved, with every time set before it, "
             "in %4")
             .arg(what, replaced, why, new_file);
}

QString Frm_Kavelund_Marathon_settime::Kept_Text() const {
  // The count comes from results_.Entries() at the moment the text is built.
  return QStringLiteral(
             "Times set are kept in memory only (%1 so far), not in a file, until a result file "
             "can be written; each Set time tries again.")
      .arg(results_.Entries());
}

void Frm_Kavelund_Marathon_settime::Form_QueryUnload() {
  if (isVisible()) kvmar::Store_Place(*this, kSetTimeForm);
}

void Frm_Kavelund_Marathon_settime::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  // Closing the dialog runs its closeEvent and so See_Current. That happens before the saved
  // positions are cleared below, so the replay returns to the current frame first.
  if (dual_->isVisible()) dual_->close();
  // Unloaded ("Restart program"): the next showing loads it afresh, and
  // nothing chosen before shows: no heat, no frame, no competitor.
  loaded_ = false;
  frame_shown_ = false;
  heat_ = {};
  for (QLabel* l : {Lbl_heatname, Lbl_heatID, Label_starttime, Label_heattime, Label_elapsed})
    l->clear();
  Text_kanoe_num->clear();
  m_Previous_File.clear();
  m_Previous_Frame = 0;
  m_Current_File.clear();
  m_Current_Frame = 0;
  event->accept();
}

// The capture host and event name come from the replay; the computer name is this PC's.
kvmar::Marathon_Result_File::Hosts Frm_Kavelund_Marathon_settime::Hosts() const {
  return {replay_.Capture_Host(), g_Program.Computer_Name, replay_.Event_Name()};
}

// ---- The heat and the frame on screen ----

void Frm_Kavelund_Marathon_settime::Take_Heat(const kvmar::Chosen_Heat& heat) {
  // The first touch loads the window.
  Form_Load();
  // The heat is taken whole. The elapsed time is then worked out again from the new start time and
  // the last frame time.
  heat_ = heat;
  Lbl_heatID->setText(heat.id);
  Lbl_heatname->setText(heat.name);
  Label_starttime->setText(heat.start);
  Update_Elapsed_Time();
}

void Frm_Kavelund_Marathon_settime::Set_Heat_Start_Time(const QString& start) {
  // Only the start changes. The elapsed label is recomputed at the next Take_Heat or Set_Heattime.
  heat_.start = start;
  Label_starttime->setText(start);
}

void Frm_Kavelund_Marathon_settime::Set_Heattime(const QString& label, int32_t local_ms) {
  // Form_Load runs first so the first frame loads the window. frame_shown_ is set before the
  // update so the elapsed label can change.
  Form_Load();
  Label_heattime->setText(label);
  Set_Heattime_Local_mill(local_ms);
  frame_shown_ = true;
  Update_Elapsed_Time();
}

void Frm_Kavelund_Marathon_settime::Update_Elapsed_Time() {
  // A heat without a start time (or one that is no time) leaves the label.
  if (const auto elapsed = kvmar::Elapsed_Text(heat_.start, m_Heattime_Local_mill);
      elapsed && frame_shown_)
    Label_elapsed->setText(*elapsed);
}

void Frm_Kavelund_Marathon_settime::Frame_Gone() {
  frame_shown_ = false;
  Label_heattime->clear();
  Label_elapsed->clear();
}

void Frm_Kavelund_Marathon_settime::Update_Num_Entries() {
  Label_num_competitors->setText(kvmar::Entries_Text(results_.Entries()));
}

// ---- Buttons ----

kvmar::Marathon_Result_File::Entry Frm_Kavelund_Marathon_settime::Entry_On_Screen() const {
  kvmar::Marathon_Result_File::Entry e;
  e.heat_id = heat_.id;
  e.heat_name = heat_.name;
  e.start = heat_.start;
  e.competitor = Text_kanoe_num->text();
  // The elapsed time is the label's text as shown, not worked out again here.
  e.elapsed = Label_elapsed->text();
  e.video_file = replay_.File_Name();
  e.video_frame = replay_.Frame_Label();
  // A frame counts as shown only while a frame was set and the replay names a video file.
  e.frame_shown = frame_shown_ && !e.video_file.isEmpty();
  return e;
}

void Frm_Kavelund_Marathon_settime::Command_XML_Click() {
  kv::Trap(Loc("Command_XML_Click"), [this] { Set_Time(); });
}

void Frm_Kavelund_Marathon_settime::Set_Time() {
  const kvmar::Marathon_Result_File::Entry e = Entry_On_Screen();
  // Focus moves to the replay's slider before the outcome is told.
  replay_.Focus_Slider();
  // The entry goes with the tick count in milliseconds. A Repeat outcome ends without a word.
  const Set out = results_.Set_Time(e, kv::SystemClock().TickMs());
  switch (out.kind) {
    case Set::Repeat:
      return;
    case Set::No_Competitor:
      kv::MsgBox(QStringLiteral("No competitor entered!"));
      return;
    case Set::No_Heat:
      kv::MsgBox(
          QStringLiteral("No heat selected! Click the heat's ID in the heat registration "
                         "window, or use Find Heat."));
      return;
    case Set::No_Start:
      kv::MsgBox(QStringLiteral("Heat %1 has no start time! Give it one in the heat registration "
                                "window and click the heat again.")
                     .arg(e.heat_id));
      return;
    case Set::No_Frame:
      kv::MsgBox(
          QStringLiteral("No video frame shown! Open the marathon recording and step to "
                         "the competitor's frame."));
      return;
    // The earlier entry's file and frame are stored for See_Previous, then the dialog shows.
    // Nothing is saved unless Override is pressed.
    case Set::Duplicate:
      m_Previous_File = out.previous_file;
      m_Previous_Frame = out.previous_frame;
      Handle_Duplicate_Entry();
      return;
    case Set::Failed:
      kv::MsgBox(
          QStringLiteral("The time of competitor %1 was not saved: %2").arg(e.competitor, out.why),
          kv::vbCritical);
      return;
    case Set::Kept:
      // The count still grows: the time is held in memory.
      Update_Num_Entries();
      kv::MsgBox(QStringLiteral("The time of competitor %1 was not saved in a file: %2.\r\n%3")
                     .arg(e.competitor, out.why, Kept_Text()),
                 kv::vbCritical);
      return;
    case Set::Added:
      Update_Num_Entries();
      // The open file no longer loads: the times went into a new one.
      if (!out.replaced.isEmpty())
        kv::MsgBox(Moved_Text(out.unreadable, out.replaced, out.why, out.new_file,
                              QStringLiteral("The time of competitor %1").arg(e.competitor)),
                   kv::vbExclamation);
      // The first file written after times were kept in memory.
      else if (!out.new_file.isEmpty())
        kv::MsgBox(Unreadable_Text(out.unreadable) +
                       QStringLiteral("The time of competitor %1 was saved, with the times kept "
                                      "in memory before it (%2), in %3")
                           .arg(e.competitor)
                           .arg(results_.Entries() - 1)
                           .arg(out.new_file),
                   kv::vbExclamation);
      return;
  }
}

void Frm_Kavelund_Marathon_settime::Command_find_heat_Click() {
  kv::Trap(Loc("Command_find_heat_Click"),
           [this] { emit Find_Heat_Wanted(Text_kanoe_num->text()); });
}

void Frm_Kavelund_Marathon_settime::Command_close_Click() {
  kv::Trap(Loc("Command_close_Click"), [this] {
    // The count is refreshed first, whatever the outcome. Then come three outcomes: nothing to
    // close, not closed, or closed.
    const auto out = results_.Close(Hosts(), kv::SystemClock().Now());
    Update_Num_Entries();
    if (out.nothing_to_close) {
      kv::MsgBox(
          QStringLiteral("There is no result file to close") +
              (out.why.isEmpty() ? QString()
                                 : QStringLiteral(": no result file could be written: ") + out.why),
          kv::vbExclamation);
      return;
    }
    // Without a file the times stay in memory: said after the failure.
    const QString kept =
        results_.File_Path().isEmpty() ? QStringLiteral(".\r\n") + Kept_Text() : QString();
    if (!out.closed) {
      kv::MsgBox(QStringLiteral("The result file was not closed: ") + out.why + kept,
                 kv::vbCritical);
      return;
    }
    // What the file of the usual name met, and an open file not written over.
    QString met = Unreadable_Text(out.unreadable);
    if (!out.replaced.isEmpty())
      met += QStringLiteral("%1 no longer loads; it was not written over.\r\n").arg(out.replaced);
    // The closed file, after what was met on the way; then where the next
    // times go.
    if (met.isEmpty() && !out.from_memory)
      kv::MsgBox(QStringLiteral("The result file is now closed: ") + out.closed_path);
    else
      kv::MsgBox(met + QStringLiteral("The result file is now closed: ") + out.closed_path +
                     (out.from_memory ? QStringLiteral("\r\nIt holds the times that were kept "
                                                       "in memory.")
                                      : QString()),
                 kv::vbExclamation);
    // A reason after a successful close reports a later failure, followed by the kept note.
    // Otherwise, when the next file is not the usual temporary one, the operator is told where new
    // times go.
    if (!out.why.isEmpty())
      kv::MsgBox(out.why + kept, kv::vbCritical);
    else if (results_.File_Path() != results_.Temp_Path())
      kv::MsgBox(QStringLiteral("New times go into ") + results_.File_Path(), kv::vbExclamation);
  });
}

// ---- The duplicate entry dialog's work ----

void Frm_Kavelund_Marathon_settime::Handle_Duplicate_Entry() {
  dual_->Show_Dialog();
}

bool Frm_Kavelund_Marathon_settime::See_Previous() {
  bool shown = false;
  // The current file and frame are read before switching and stored only once Show_Frame succeeds.
  // A failed switch keeps the position saved earlier. True is returned only on success, which the
  // dialog uses to swap its buttons.
  kv::Trap(Loc("See_Previous"), [&] {
    if (m_Previous_File.isEmpty()) {
      kv::MsgBox(QStringLiteral("The earlier entry has no video file to show."));
      return;
    }
    const QString file = replay_.File_Name();
    // toInt gives 0 when the frame label is not a number.
    const int32_t frame = replay_.Frame_Label().toInt();
    // A recording that is gone leaves the current one on screen (the replay
    // has said why), and the position to come back to as it was.
    if (!replay_.Show_Frame(m_Previous_File, m_Previous_Frame)) return;
    m_Current_File = file;
    m_Current_Frame = frame;
    shown = true;
  });
  return shown;
}

void Frm_Kavelund_Marathon_settime::See_Current() {
  // Nothing was saved yet: there is no position to go back to.
  if (g_Program.Program_Ending || m_Current_File.isEmpty()) return;
  // Show_Frame's result is not checked; the dialog has already swapped its buttons.
  kv::Trap(Loc("See_Current"), [this] { replay_.Show_Frame(m_Current_File, m_Current_Frame); });
}

void Frm_Kavelund_Marathon_settime::Override_Result() {
  kv::Trap(Loc("Override_Result"), [this] {
    using Override = kvmar::Marathon_Result_File::Override_Outcome;
    const Override out = results_.Override(Entry_On_Screen());
    // No_Frame and Failed leave the dialog open, so the operator can step to a frame and press
    // Override again, or cancel.
    switch (out.kind) {
      case Override::No_Frame:
        kv::MsgBox(
            QStringLiteral("No video frame shown! The earlier entry was not overridden. Open "
                           "the marathon recording and step to the competitor's frame."));
        return;
      case Override::Failed:
        kv::MsgBox(QStringLiteral("Override failed!\r\n") + out.why, kv::vbCritical);
        return;
      case Override::Saved:
        if (!out.replaced.isEmpty())
          kv::MsgBox(Moved_Text(out.unreadable, out.replaced, out.why, out.new_file,
                                QStringLiteral("The new result")),
                     kv::vbExclamation);
        kv::MsgBox(QStringLiteral("New result saved"));
        // Hidden, not closed: closeEvent does not run, so the replay stays on the current frame.
        dual_->hide();
        return;
    }
  });
}
