// Form_Kavelund_marathon: the rows, the editing rules as the registration
// states them, paging, the chosen heat and the box's start.
#include "marathon/form_kavelund_marathon.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/kavelund_procedures.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/cp1252_text_box.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "marathon/marathon_names.h"
#include "marathon/start_time.h"
#include "marathon/window_place.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

using kv::Named;
using kvmar::Element;
using kvmar::Heat_Field;
using kvmar::kRegistrationForm;

namespace {

constexpr int kRowHeight = 19;
const QColor kMarked(128, 255, 128);

QString Loc(const char* proc) {
  return kv::OfForm(QString::fromLatin1(proc), kRegistrationForm);
}

bool Marathon_Work() {
  return kv::Station().Marathon_Mode || g_Current_File.Marathon_File;
}

void Set_Colour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  if (p.color(role) == colour) return;
  p.setColor(role, colour);
  w->setPalette(p);
}

}  // namespace

// Builds a tool window whose title bar carries the title and no close button. The registration is
// opened from marathon_xml, which may be empty; Form_Load then takes the path, and the results
// path too, from the station settings.
Form_Kavelund_marathon::Form_Kavelund_marathon(const QString& marathon_xml,
                                               const QString& results_csv,
                                               kvres::Mount_Table_Paths mounts)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      reg_(marathon_xml),
      office_(std::move(mounts)),
      results_csv_(results_csv) {
  setObjectName(kRegistrationForm);
  setWindowTitle(QStringLiteral("Kavelund Marathon Heat Registration"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  setFont(font);
  Build();
  // Called only after Build, so the menus and text boxes it works on already exist.
  Non_dependant::Menu_Shortcuts_Before_Text_Boxes(this);
}

Form_Kavelund_marathon::~Form_Kavelund_marathon() = default;

// Builds, from top to bottom: the menus, the race name with the PC clock, the scrolling heat rows
// with their paging arrows, and the front office frame. It also makes a hidden red circle and the
// 15-second clock timer, which Form_Load starts.
void Form_Kavelund_marathon::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 2, 6, 6);
  root->setSpacing(4);
  Build_Menus();
  root->setMenuBar(Menu_bar);

  Label2 =
      Named(new QLabel(QStringLiteral("Event name                                         PC time"),
                       this),
            "Label2");
  root->addWidget(Label2);
  auto* race = new QHBoxLayout();
  Text_racename = Named(new QLineEdit(QStringLiteral("Name of race"), this), "Text_racename");
  race->addWidget(Text_racename, 1);
  Label_PC_time = Named(new QLabel(QStringLiteral("00:00"), this), "Label_PC_time");
  Label_PC_time->setFrameShape(QFrame::Box);
  Label_PC_time->setAlignment(Qt::AlignCenter);
  QFont clock = Label_PC_time->font();
  clock.setPointSizeF(13.5);
  Label_PC_time->setFont(clock);
  Label_PC_time->setStyleSheet(QStringLiteral("color: #0000ff"));
  Label_PC_time->setMinimumWidth(80);
  race->addWidget(Label_PC_time);
  root->addLayout(race);
  // The race name is written to the registration and saved on every change (Text_racename_Change),
  // except while loading_ is set.
  kv::Accept_Cp1252_Only(Text_racename, QStringLiteral("the race name"));
  connect(Text_racename, &QLineEdit::textChanged, this, [this] { Text_racename_Change(); });

  Frame_classes = Named(new QGroupBox(QStringLiteral("Classes"), this), "Frame_classes");
  // Through eventFilter, a mouse press on the frame around the rows deselects every heat.
  Frame_classes->installEventFilter(this);
  auto* classes = new QHBoxLayout(Frame_classes);
  classes->setContentsMargins(4, 2, 2, 4);
  auto* scroll = new QScrollArea(Frame_classes);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_ = new QWidget(scroll);
  Build_Rows(rows_);
  scroll->setWidget(rows_);
  // The rows scroll up and down only: as wide as they are beside the bar.
  scroll->setMinimumWidth(rows_->sizeHint().width() +
                          scroll->verticalScrollBar()->sizeHint().width());
  rows_scroll_ = scroll;
  classes->addWidget(scroll, 1);
  // Ten heats back or on: two arrows beside the rows, so the rows' own bar
  // is the only scroll bar.
  UpDown1 = Named(new QWidget(Frame_classes), "UpDown1");
  auto* arrows = new QVBoxLayout(UpDown1);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  auto arrow = [this](const char* name, Qt::ArrowType type, const char* tip) {
    auto* b = Named(new QToolButton(UpDown1), name);
    b->setArrowType(type);
    // With auto-repeat, holding an arrow pages again and again; Page_Up and Page_Down return false
    // at either end, so no reload happens there.
    b->setAutoRepeat(true);
    b->setFixedSize(18, 18);
    b->setToolTip(QString::fromLatin1(tip));
    return b;
  };
  UpDown1_Up = arrow("UpDown1_Up", Qt::UpArrow, "Ten heats back");
  UpDown1_Down = arrow("UpDown1_Down", Qt::DownArrow, "Ten heats on");
  arrows->addWidget(UpDown1_Up);
  arrows->addWidget(UpDown1_Down);
  arrows->addStretch(1);
  connect(UpDown1_Up, &QToolButton::clicked, this, [this] { UpDown1_UpClick(); });
  connect(UpDown1_Down, &QToolButton::clicked, this, [this] { UpDown1_DownClick(); });
  classes->addWidget(UpDown1);
  root->addWidget(Frame_classes, 1);

  Build_Front_Office();
  root->addWidget(Frame_Kavelund_data);

  // A red dot that Form_Load shows only when g_Program.Compiled is false.
  Shape_circle = Named(new QLabel(this), "Shape_circle");
  Shape_circle->setFixedSize(12, 12);
  Shape_circle->setStyleSheet(QStringLiteral("background: red; border-radius: 6px"));
  Shape_circle->hide();

  Timer1 = Named(new QTimer(this), "Timer1");
  // Every 15 s Timer1_Timer puts the first five characters of Time_Text into the clock label.
  Timer1->setInterval(15000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

// Makes kRows rows in grid rows 1..kRows, under the header row 0. The per-row arrays are indexed
// from 1, so index 0 stays unused. Each box is named from its array name and row, and every box
// goes through this form's eventFilter.
void Form_Kavelund_marathon::Build_Rows(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(1);
  Label_heats = Named(
      new QLabel(QStringLiteral("Heat ID   Heat Name                           Start at     "),
                 parent),
      "Label_heats");
  Label_heats->installEventFilter(this);
  grid->addWidget(Label_heats, 0, 0, 1, 3);
  grid->addWidget(Named(new QLabel(QStringLiteral("High comp"), parent), "Label3"), 0, 3);
  grid->addWidget(Named(new QLabel(QStringLiteral("Heat      #"), parent), "Label4"), 0, 4);
  QFont row_font = font();
  row_font.setPointSizeF(8.25);
  auto box = [&](const char* array, int row, int width) {
    auto* e = Named(new QLineEdit(parent), Element(array, row));
    e->setFont(row_font);
    e->setFixedHeight(kRowHeight);
    if (width > 0) e->setFixedWidth(width);
    // The filter routes focus-out, mouse presses and keys of each box to the per-row handlers,
    // with the row found by Row_Of.
    e->installEventFilter(this);
    return e;
  };
  // Only what the 1252 page holds is typed, as in the capture window.
  auto checked = [](QLineEdit* e, const char* what) {
    kv::Accept_Cp1252_Only(e, QString::fromLatin1(what));
    return e;
  };
  for (int r = 1; r <= kRows; ++r) {
    Text_heat[r] = checked(box("Text_heat", r, 80), "the heat ID");
    // These are placeholder texts; Show_Page replaces them once a file is open.
    Text_heat[r]->setText(QStringLiteral("text"));
    Text_heat_name[r] = checked(box("Text_heat_name", r, 0), "the heat name");
    Text_heat_name[r]->setMinimumWidth(150);
    Text_start[r] = checked(box("Text_start", r, 70), "the start time");
    Text_start[r]->setText(QStringLiteral("00:00:00"));
    // The highest competitor number has no textChanged handler. It is stored only when the box
    // loses focus.
    Text_competitor[r] = checked(box("Text_competitor", r, 56), "the highest competitor number");
    Text_competitor[r]->setAlignment(Qt::AlignRight);
    Label_marathon_item[r] =
        Named(new QLabel(QStringLiteral("00"), parent), Element("Label_marathon_item", r));
    Label_marathon_item[r]->setFont(row_font);
    Label_marathon_item[r]->setFrameShape(QFrame::Box);
    Label_marathon_item[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_marathon_item[r]->setFixedSize(34, kRowHeight);
    grid->addWidget(Text_heat[r], r, 0);
    grid->addWidget(Text_heat_name[r], r, 1);
    grid->addWidget(Text_start[r], r, 2);
    grid->addWidget(Text_competitor[r], r, 3);
    grid->addWidget(Label_marathon_item[r], r, 4);
    connect(Text_heat[r], &QLineEdit::textChanged, this, [this, r] { Text_heat_Change(r); });
    connect(Text_heat_name[r], &QLineEdit::textChanged, this,
            [this, r] { Text_heat_name_Change(r); });
    connect(Text_start[r], &QLineEdit::textChanged, this, [this, r] { Text_start_Change(r); });
  }
  // The stretch row after the last heat row keeps the rows packed at the top when the area is
  // taller than they are.
  grid->setRowStretch(kRows + 1, 1);
}

// ---- Life cycle ----

void Form_Kavelund_marathon::Form_Load() {
  // loaded_ makes repeated show events load only once. closeEvent clears it, so the next showing
  // loads afresh.
  if (loaded_) return;
  kv::Trap(Loc("Form_Load"), [this] {
    mTrace::Trace_Items({QStringLiteral("Form_Kavelund_marathon Load_Form")});
    // Outside marathon work in a compiled program this returns before loaded_ is set, so each
    // later showing tries again.
    if (!Marathon_Work() && g_Program.Compiled) return;
    if (!g_Program.Initialized) Module_Kavelund::Kavelund_Initialization();
    if (reg_.Path().isEmpty()) reg_.Path(kv::Station().Marathon_XML_Path);
    if (results_csv_.isEmpty()) results_csv_ = kv::Station().Marathon_Results_CSV_Path;
    loaded_ = true;
    Non_dependant::Mark_Loaded(this);
    Shape_circle->setVisible(!g_Program.Compiled);
    // As high as the rows need, within the work area with its title bar.
    const int room = kv::Highest_In_Work_Area(this);
    // The form's own height hint, minus the scroll area's hint, plus the full height of the rows
    // and 4, gives the height at which every row shows without scrolling. The result is capped by
    // the work area's room.
    const int wanted =
        sizeHint().height() - rows_scroll_->sizeHint().height() + rows_->sizeHint().height() + 4;
    resize(std::max(sizeHint().width(), 470), std::min(wanted, room));
    kvmar::Restore_Place(*this, kRegistrationForm);
    // The outcome says whether the folder had to be created, and whether the file was missing or
    // unreadable (with the reason in why).
    const kvmar::Heat_Registration::Open_Outcome out = reg_.Open();
    if (out.folder_created)
      kv::MsgBox(QStringLiteral("Folder ") + QFileInfo(reg_.Path()).absolutePath() +
                 QStringLiteral(" Not found, folder was created"));
    if (out.state == kvmar::Heat_Registration::Open_State::Missing)
      kv::MsgBox(QStringLiteral("No Marathon XML file found!"));
    else if (out.state == kvmar::Heat_Registration::Open_State::Unreadable)
      kv::MsgBox(QStringLiteral("The marathon file %1 could not be read (%2).\r\nIt is left as it "
                                "is; the heats can not be edited until a good file is created or "
                                "copied from the front office.")
                     .arg(reg_.Path(), out.why),
                 kv::vbExclamation);
    // Loaded afresh ("Restart program" too), it shows the first page from
    // its top, as at the program's start.
    reg_.Show_Heat(1);
    rows_scroll_->verticalScrollBar()->setValue(0);
    Load_Form_Data();
    // Selects row 1's heat as a plain click without Ctrl would, before Show_Marks colours the
    // rows.
    reg_.Select(reg_.Heat_Of_Row(1), false);
    Show_Marks();
    menu_debug->menuAction()->setVisible(!g_Program.Compiled);
    Non_dependant::Remove_Close_Menu(this);
    load_FO_data_folder();
    // Clicks row 1 once more, so the replay and heat-chosen signals go out. Without a file it
    // returns at once.
    Text_heat_Click(1);
    Timer1->start();
    mTrace::Trace_Items({QStringLiteral("Form_Kavelund_marathon Load_Form, end")});
  });
}

// The first showing loads the form, and each showing then refreshes it as an activation does.
void Form_Kavelund_marathon::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Form_Load();
  Form_Activate();
}

void Form_Kavelund_marathon::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange arrives both on gaining and on losing activation; only gaining it refreshes
  // the form.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

// On each activation the clock is brought up to date at once, without waiting up to 15 s for the
// timer, and the start times are coloured again.
void Form_Kavelund_marathon::Form_Activate() {
  Timer1_Timer();
  mTrace::Trace_Items({QStringLiteral("Form_Kavelund_marathon Form_Activate")});
  Validate_Start_Times();
  update();
}

void Form_Kavelund_marathon::Timer1_Timer() {
  // A hidden or minimized form does not update its clock; the next Form_Activate brings it up to
  // date.
  if (!isVisible() || isMinimized()) return;
  Label_PC_time->setText(Non_dependant::Time_Text().left(5));
}

void Form_Kavelund_marathon::Form_QueryUnload() {
  // Nothing is stored unless the form was loaded and marathon work is on. The same guard keeps
  // closeEvent from saving in other cases.
  if (!loaded_ || !Marathon_Work()) return;
  kv::Trap(Loc("Form_QueryUnload"), [this] {
    kvmar::Store_Place(*this, kRegistrationForm);
    if (reg_.Has_File()) Save_Or_Tell();
  });
}

void Form_Kavelund_marathon::closeEvent(QCloseEvent* event) {
  // Desktop closes never get here (the close item is taken away).
  Form_QueryUnload();
  Timer1->stop();
  // Unloaded ("Restart program"): the next showing loads it afresh.
  loaded_ = false;
  event->accept();
}

// ---- The registration file ----

bool Form_Kavelund_marathon::Save_Or_Tell(bool whatever_changed) {
  using Saved = kvmar::Heat_Registration::Save_Result;
  QString why;
  switch (whatever_changed ? reg_.Save(&why) : reg_.Save_Changes(&why)) {
    case Saved::Saved:
    case Saved::Unchanged:
      return true;
    case Saved::No_File:
      kv::MsgBox(QStringLiteral("No Marathon file! (smf)"));
      return false;
    case Saved::Failed:
      kv::MsgBox(QStringLiteral("The marathon file was not saved: ") + why, kv::vbCritical);
      return false;
    case Saved::Failed_Again:
      return false;
  }
  // Reached only for a value outside the listed results.
  return false;
}

void Form_Kavelund_marathon::Save_Marathon_File() {
  Save_Or_Tell(true);
}

void Form_Kavelund_marathon::item_create_marathon_file_Click() {
  Create_Marathon_File();
}

void Form_Kavelund_marathon::Create_Marathon_File() {
  kv::Trap(Loc("Create_Marathon_file"), [this] {
    // An existing file is replaced only after a Yes; the default button is No.
    if (QFileInfo::exists(reg_.Path()) &&
        kv::MsgBox(
            QStringLiteral("A marathon file exists:\r\n%1\r\n\r\nReplace it with a new, "
                           "empty marathon file? The present file is kept as %2.")
                .arg(reg_.Path(), QFileInfo(reg_.Path()).fileName() + QStringLiteral(".bak")),
            kv::vbYesNo + kv::vbQuestion + kv::vbDefaultButton2,
            QStringLiteral("Create marathon file")) != kv::vbYes)
      return;
    QString why;
    // The new file takes the race name from its box and the time from the system clock.
    if (!reg_.Create(Text_racename->text(), kv::SystemClock().Now(), &why)) {
      kv::MsgBox(QStringLiteral("No marathon file was created: ") + why, kv::vbCritical);
      return;
    }
    // The rows are refreshed from the new file, all marks are cleared and the empty choice is
    // announced.
    Load_Form_Data();
    Deselect_all_Heats();
    Announce_Chosen_Heat();
  });
}

// loading_ stays set while the rows and the race name are filled in, so their change handlers do
// not write the shown values back or save them.
void Form_Kavelund_marathon::Load_Form_Data() {
  if (!reg_.Has_File()) return;
  loading_ = true;
  Show_Page();
  kv::Set_Checked_Text(Text_racename, reg_.File().Event_Name());
  loading_ = false;
}

// Only in marathon mode. A selected heat of 0 means none is chosen, so an empty choice is sent.
void Form_Kavelund_marathon::Announce_Chosen_Heat() {
  if (!kv::Station().Marathon_Mode) return;
  const int heat = reg_.Selected_Heat();
  if (heat == 0) {
    emit Heat_Chosen({});
    return;
  }
  emit Heat_Chosen({heat, reg_.Value(heat, Heat_Field::Num), reg_.Value(heat, Heat_Field::Name),
                    reg_.Value(heat, Heat_Field::Start)});
}

// Each screen row shows the heat that Heat_Of_Row maps it to; the item label gives that heat's
// number. The up arrow is off on the first page, where First_Heat is 1, and the down arrow is off
// once First_Heat reaches kLastFirstHeat.
void Form_Kavelund_marathon::Show_Page() {
  for (int r = 1; r <= kRows; ++r) {
    const int heat = reg_.Heat_Of_Row(r);
    kv::Set_Checked_Text(Text_heat[r], reg_.Value(heat, Heat_Field::Num));
    kv::Set_Checked_Text(Text_heat_name[r], reg_.Value(heat, Heat_Field::Name));
    kv::Set_Checked_Text(Text_start[r], reg_.Value(heat, Heat_Field::Start));
    // Only a non-empty start is coloured; an empty box keeps its last text colour.
    if (!Text_start[r]->text().isEmpty()) Colour_Start(r);
    kv::Set_Checked_Text(Text_competitor[r], reg_.Value(heat, Heat_Field::High_Competitor));
    Label_marathon_item[r]->setText(QString::number(heat));
  }
  UpDown1_Up->setEnabled(reg_.First_Heat() > 1);
  UpDown1_Down->setEnabled(reg_.First_Heat() < kvmar::Heat_Registration::kLastFirstHeat);
  Show_Marks();
}

void Form_Kavelund_marathon::Show_Marks() {
  for (int r = 1; r <= kRows; ++r) {
    // A marked heat gets a green base in its ID and name boxes; every other row is set to white.
    const QColor c = reg_.Marked(reg_.Heat_Of_Row(r)) ? kMarked : QColor(Qt::white);
    Set_Colour(Text_heat[r], QPalette::Base, c);
    Set_Colour(Text_heat_name[r], QPalette::Base, c);
  }
}

// ---- Editing ----

bool Form_Kavelund_marathon::Write(int row, Heat_Field field, const QString& text) {
  return reg_.Write(reg_.Heat_Of_Row(row), field, text);
}

// The heat ID is written to the registration on every change. Duplicates are checked, and the file
// saved, only when the box is left.
void Form_Kavelund_marathon::Text_heat_Change(int row) {
  if (loading_) return;
  kv::Trap(Loc("Text_heat_Change"), [&] {
    if (!reg_.Has_File()) {
      kv::MsgBox(QStringLiteral("No Marathon file! (thc)"));
      return;
    }
    Write(row, Heat_Field::Num, Text_heat[row]->text());
  });
}

// Edited clears the modified flag, so a second focus-out without typing saves nothing.
void Form_Kavelund_marathon::Text_heat_LostFocus(int row) {
  // Leaving a box that was not edited saves nothing (and tells nothing).
  if (!reg_.Has_File() || !Edited(Text_heat[row])) return;
  kv::Trap(Loc("Text_heat_LostFocus"), [&] {
    const int heat = reg_.Heat_Of_Row(row);
    // Duplicate_Of gives the other heat with the same ID, or 0. On a duplicate the box is emptied;
    // that setText fires Text_heat_Change, which writes the empty ID, so the duplicate is gone
    // before the save.
    const int other = reg_.Duplicate_Of(heat);
    if (other != 0) {
      const QString id = Text_heat[row]->text();
      Non_dependant::Beep();
      kv::MsgBox(QStringLiteral("Duplicate Heat ID! ") + id +
                 QStringLiteral("\r\nHeat %1 has the same ID.").arg(other));
      Text_heat[row]->setText(QString());
    }
    Save_Or_Tell();
  });
}

// The name is written on each change and saved only when the box is left.
void Form_Kavelund_marathon::Text_heat_name_Change(int row) {
  if (loading_ || !reg_.Has_File()) return;
  kv::Trap(Loc("Text_heat_name_Change"),
           [&] { Write(row, Heat_Field::Name, Text_heat_name[row]->text()); });
}

void Form_Kavelund_marathon::Text_heat_name_LostFocus(int row) {
  if (!Edited(Text_heat_name[row])) return;
  kv::Trap(Loc("Text_heat_name_LostFocus"), [this] { Save_Or_Tell(); });
}

// QLineEdit sets isModified only for user edits, and setText clears it. Filled-in values therefore
// never count as edited, except where the code sets the flag itself.
bool Form_Kavelund_marathon::Edited(QLineEdit* box) {
  if (!box->isModified()) return false;
  box->setModified(false);
  return true;
}

void Form_Kavelund_marathon::Colour_Start(int row) {
  // Blue when Seconds_Of_Day can read the text as a time, red when it cannot.
  const bool time = kvmar::Seconds_Of_Day(Text_start[row]->text()).has_value();
  Set_Colour(Text_start[row], QPalette::Text, time ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

void Form_Kavelund_marathon::Validate_Start_Times() {
  // Only rows whose heat ID is filled in are recoloured.
  for (int r = 1; r <= kRows; ++r)
    if (!Text_heat[r]->text().isEmpty()) Colour_Start(r);
}

void Form_Kavelund_marathon::Text_start_Change(int row) {
  if (loading_) return;
  Colour_Start(row);
  // Every change to a start box, typed or set by code, copies its text to the clipboard.
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(Text_start[row]->text());
}

void Form_Kavelund_marathon::Text_start_MouseDown(int row) {
  // A Ctrl+click stamps the current time into the box; a plain click only places the cursor.
  if (!Non_dependant::Ctrl_Down()) return;
  Text_start[row]->setText(Non_dependant::Time_Text());
  // Stored when the box is left, as a typed time is.
  Text_start[row]->setModified(true);
}

void Form_Kavelund_marathon::Text_start_LostFocus(int row) {
  // Starts are stored only in marathon mode, and only when the box was edited.
  if (!kv::Station().Marathon_Mode || !Edited(Text_start[row])) return;
  kv::Trap(kv::OfSub(QStringLiteral("Text_start_LostFocus"), kRegistrationForm), [&] {
    const QString typed = Text_start[row]->text();
    // Format_Start_Time returns empty text for what it cannot read. A blank entry passes the test
    // below, so emptying the box writes an empty start and clears the heat's start.
    const QString kept = kvmar::Format_Start_Time(typed);
    if (reg_.Has_File() && kept.isEmpty() && !typed.trimmed().isEmpty()) {
      // A mistyped start never empties the heat's start.
      const int heat = reg_.Heat_Of_Row(row);
      const QString start = reg_.Value(heat, Heat_Field::Start);
      {
        // The blocker keeps Text_start_Change from running, so restoring the stored start neither
        // copies it to the clipboard nor recolours it here.
        const QSignalBlocker quiet(Text_start[row]);
        Text_start[row]->setText(start);
      }
      if (!start.isEmpty()) Colour_Start(row);
      kv::MsgBox(QStringLiteral("\"%1\" is no start time! Type hours and minutes, with or without "
                                "seconds, as 9:05 or 09:05:07.\r\n")
                         .arg(typed) +
                     (start.isEmpty()
                          ? QStringLiteral("Heat %1 still has no start time.").arg(heat)
                          : QStringLiteral("Heat %1 keeps its start %2.").arg(heat).arg(start)),
                 kv::vbExclamation);
      return;
    }
    // The box shows the formatted text. This setText does run Text_start_Change, so the formatted
    // start is coloured and copied.
    if (kept != typed) Text_start[row]->setText(kept);
    Write(row, Heat_Field::Start, kept);
    Save_Or_Tell();
  });
}

// The number is stored only when it differs from the registration's value, compared directly, with
// no modified flag.
void Form_Kavelund_marathon::Text_competitor_LostFocus(int row) {
  if (!reg_.Has_File()) return;
  const int heat = reg_.Heat_Of_Row(row);
  const QString typed = Text_competitor[row]->text();
  if (typed == reg_.Value(heat, Heat_Field::High_Competitor)) return;
  // A heat without a name cannot take a highest competitor number; the box returns to the stored
  // value.
  if (Text_heat_name[row]->text().isEmpty()) {
    kv::MsgBox(QStringLiteral("Heat %1 has no name: give it one before its highest competitor "
                              "number. The number %2 was not stored.")
                   .arg(heat)
                   .arg(typed));
    Text_competitor[row]->setText(reg_.Value(heat, Heat_Field::High_Competitor));
    return;
  }
  Write(row, Heat_Field::High_Competitor, typed);
  Save_Or_Tell();
}

// Every change to the race name is written and saved at once.
void Form_Kavelund_marathon::Text_racename_Change() {
  if (loading_ || !reg_.Has_File()) return;
  kv::Trap(Loc("Text_racename_Change"), [this] {
    reg_.Write_Event_Name(Text_racename->text());
    Save_Or_Tell();
  });
}

// ---- Choosing heats ----

void Form_Kavelund_marathon::Text_heat_Click(int row) {
  // Row 0, which Row_Of_Heat gives for a heat that is not on the page, is refused here.
  if (!reg_.Has_File() || row < 1 || row > kRows) return;
  kv::Trap(Loc("Text_heat_Click"), [&] {
    // Select gets the Ctrl state of the click.
    reg_.Select(reg_.Heat_Of_Row(row), Non_dependant::Ctrl_Down());
    Show_Marks();
    emit Replay_Show_Again_Wanted();
    // The heat is announced with the texts shown in its boxes, while Announce_Chosen_Heat reads
    // them from the registration.
    if (kv::Station().Marathon_Mode)
      emit Heat_Chosen({reg_.Heat_Of_Row(row), Text_heat[row]->text(), Text_heat_name[row]->text(),
                        Text_start[row]->text()});
  });
}

void Form_Kavelund_marathon::Deselect_all_Heats() {
  reg_.Deselect_All();
  Show_Marks();
}

// A heat off the page is first brought onto it with Show_Heat and the rows are reloaded. Then only
// that heat is selected, through a click on its row.
void Form_Kavelund_marathon::Choose_Heat(int heat) {
  if (!reg_.Has_File()) return;
  if (reg_.Row_Of_Heat(heat) == 0) {
    reg_.Show_Heat(heat);
    Load_Form_Data();
  }
  reg_.Deselect_All();
  Text_heat_Click(reg_.Row_Of_Heat(heat));
}

// Find_Heat_from_Competitor returns 0 when no heat's highest number reaches the competitor.
void Form_Kavelund_marathon::Find_Heat(const QString& competitor) {
  if (!reg_.Has_File()) {
    kv::MsgBox(QStringLiteral("No Marathon file! No heat can be found for competitor ") +
               competitor);
    return;
  }
  const int heat = reg_.Find_Heat_from_Competitor(competitor);
  if (heat == 0) {
    kv::MsgBox(QStringLiteral("No heat found for competitor %1: no heat's highest competitor "
                              "number reaches it.")
                   .arg(competitor));
    return;
  }
  Choose_Heat(heat);
}

// Page_Down returns true only when the page moved, and only then are the rows reloaded.
void Form_Kavelund_marathon::UpDown1_DownClick() {
  if (reg_.Page_Down()) Load_Form_Data();
}

void Form_Kavelund_marathon::UpDown1_UpClick() {
  if (reg_.Page_Up()) Load_Form_Data();
}

// ---- The control box's start button ----

void Form_Kavelund_marathon::Start_From_Box() {
  // stamping_ keeps a second press from running while the overwrite question is open.
  if (stamping_) return;
  kv::Trap(kv::OfSub(QStringLiteral("Start_From_box"), kRegistrationForm), [this] {
    using Press = kvmar::Heat_Registration::Box_Press;
    // The tick count lets the registration tell a bounce from a press; the time text is the start
    // to stamp.
    const Press press =
        reg_.Press_Start_Button(kv::SystemClock().TickMs(), Non_dependant::Time_Text());
    switch (press.kind) {
      case Press::Bounce:
        mTrace::Trace_Items({QStringLiteral("*Marathon start button bounce ignored")});
        return;
      case Press::No_File:
        kv::MsgBox(
            QStringLiteral("No Marathon file! The start from the control box was not "
                           "stored."));
        return;
      case Press::No_Heat:
        kv::MsgBox(
            QStringLiteral("No heat selected! Click the heat ID of the heat to start, then "
                           "press the start button again."));
        return;
      case Press::Confirm: {
        // The flag stays set only while the question is open, and is cleared whatever the answer.
        stamping_ = true;
        const int answer = kv::MsgBox(
            QStringLiteral("Heat %1 (%2) was started at %3.\r\nOverwrite its start with %4?")
                .arg(press.heat)
                .arg(reg_.Value(press.heat, Heat_Field::Num), press.previous, press.time),
            kv::vbYesNo + kv::vbQuestion + kv::vbDefaultButton2, QStringLiteral("Marathon start"));
        stamping_ = false;
        if (answer != kv::vbYes) return;
        break;
      }
      case Press::Stamp:
        break;
    }
    // Reached for a Stamp, or for a Confirm answered Yes.
    Stamp_Start(press.heat, press.time);
  });
}

// If the heat is on the page, its box shows the time, which Text_start_Change colours and copies
// to the clipboard. Otherwise only the clipboard gets it. The start is then written and saved
// directly, and setText leaves the box unmodified, so leaving it later writes nothing again.
void Form_Kavelund_marathon::Stamp_Start(int heat, const QString& time) {
  const int row = reg_.Row_Of_Heat(heat);
  if (row != 0) {
    Text_start[row]->setText(time);
  } else if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->setText(time);
  }
  Module_Kavelund::PlayPOP(false);
  reg_.Write(heat, Heat_Field::Start, time);
  Save_Or_Tell();
}

// ---- Mouse and keys ----

int Form_Kavelund_marathon::Row_Of(QObject* control,
                                   const std::array<QLineEdit*, kRows + 1>& array) const {
  for (int r = 1; r <= kRows; ++r)
    if (array[r] == control) return r;
  return 0;
}

bool Form_Kavelund_marathon::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A press on the frame or on the header deselects all heats and still goes on to its widget.
  if (type == QEvent::MouseButtonPress && (watched == Frame_classes || watched == Label_heats)) {
    Deselect_all_Heats();
    return false;
  }
  // Only focus-out, mouse press and key press events reach the per-row handlers.
  if (type != QEvent::FocusOut && type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  if (const int r = Row_Of(watched, Text_heat)) {
    if (type == QEvent::FocusOut) Text_heat_LostFocus(r);
    if (type == QEvent::MouseButtonPress) Text_heat_Click(r);
  } else if (const int r = Row_Of(watched, Text_heat_name)) {
    if (type == QEvent::FocusOut) Text_heat_name_LostFocus(r);
  } else if (const int r = Row_Of(watched, Text_start)) {
    if (type == QEvent::FocusOut) Text_start_LostFocus(r);
    if (type == QEvent::MouseButtonPress) Text_start_MouseDown(r);
  } else if (const int r = Row_Of(watched, Text_competitor)) {
    if (type == QEvent::FocusOut) Text_competitor_LostFocus(r);
  }
  // Without a file, keys that would type into a heat ID or name only beep.
  if (type == QEvent::KeyPress && !reg_.Has_File() &&
      (Row_Of(watched, Text_heat) || Row_Of(watched, Text_heat_name))) {
    // Tab, Backtab and Escape still move, and keys without text, such as the arrows, pass; every
    // other key is eaten with a beep.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool moves =
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape;
    if (!moves && !key->text().isEmpty()) {
      Non_dependant::Beep();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A press on the form itself deselects all heats, but only while a file is open.
void Form_Kavelund_marathon::mousePressEvent(QMouseEvent* event) {
  if (reg_.Has_File()) Deselect_all_Heats();
  QWidget::mousePressEvent(event);
}
