/*
 * Builds the results window's controls on a surface inside a scroll area and sizes them in design
 * units through Px. The rows show whatever the heat judge hands over through List_Shown, and menu
 * items either emit signals for others to act on or call the judge directly. Arrange_Controls lays
 * out the correction panel, the export frame and the export message. It runs after building, on
 * each show, after each embed, and whenever an embedded panel asks for a new layout. Rank labels
 * carry a "Row" property, so the event filter can turn clicks into Place_Wanted and show a frame
 * pointer over rows that can be shown. Closing the window stores its place, empties rows and heat
 * data, and clears loaded_ so that Form_Load works again.
 */
#include "results/frm_results.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/named_controls.h"
#include "coreui/picture_box.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "imaging/lane_settings.h"
#include "results/heat_judge.h"
#include "results/start_correction_panel.h"

using kv::Named;

namespace {

using kv::Px;

// Serves as the window's object name, as the form name in error traps, and as the key under which
// the window position is stored.
const QString kForm = QStringLiteral("Frm_results");

// Row geometry in design units: row i starts at 2400 + i*375. Row 0 starts at 2400, row 15 at
// 8025, and all 16 rows end at 8400, which is where the panels below begin.
constexpr int kRowTop = 2400;
constexpr int kRowHeight = 375;
constexpr int kExportLeft = 2400, kExportWidth = 1935, kExportHeight = 5295;

// "FRAME": a small film frame, the pointer over a place that can be shown.
const QCursor& Frame_Cursor() {
  // Drawn only once, on the first call, and then shared by every rank label; the hotspot is the
  // centre of the 24x24 picture.
  static const QCursor cursor = [] {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 17, 21);
    p.setBrush(Qt::black);
    // Sprocket holes down both edges at y = 3, 7, 11, 15 and 19, so five on each side.
    for (int y = 3; y < 21; y += 4) {
      p.drawRect(4, y, 2, 2);
      p.drawRect(17, y, 2, 2);
    }
    p.setBrush(QColor(90, 140, 220));
    p.drawRect(8, 6, 7, 11);
    return QCursor(picture, 11, 11);
  }();
  return cursor;
}

}  // namespace

Frm_results::Frm_results(kvres::Heat_Judge& judge, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      judge_(judge) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Kavelund Results"));
  QFont own(QStringLiteral("MS Sans Serif"));
  own.setPointSizeF(9.75);
  setFont(own);
  // Build_Controls runs first because the judge's signals write straight into the labels and the
  // correction panel it creates.
  Build_Controls();
  Build_Menus();
  connect(&judge_, &kvres::Heat_Judge::List_Shown, this, &Frm_results::Show_List);
  connect(&judge_, &kvres::Heat_Judge::Correction_Shown, this,
          [this] { Frm_time_select->Display_Compensate_Mill(); });
}

void Frm_results::Build_Controls() {
  // The controls stand on a surface that scrolls only where the screen is
  // too small for them in any arrangement.
  scroll_ = Named(new QScrollArea(this), "Frm_results_scroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  surface_ = Named(new QWidget, "Frm_results_surface");
  QWidget* surface = surface_;
  surface->setMouseTracking(true);
  // The surface tracks the mouse and goes through eventFilter; it has no "Row" property, so only
  // the layout check applies to it.
  surface->installEventFilter(this);
  scroll_->setWidget(surface);
  setCentralWidget(scroll_);

  lbl_event_name = Named(new QLabel(surface), "lbl_event_name");
  lbl_event_name->setGeometry(Px(40), Px(120), Px(4215), Px(375));
  QFont event(QStringLiteral("Microsoft Sans Serif"));
  event.setPointSize(12);
  event.setBold(true);
  lbl_event_name->setFont(event);

  LBL_XID = Named(new QLabel(QStringLiteral("Heat ID:"), surface), "LBL_XID");
  LBL_XID->setGeometry(Px(40), Px(720), Px(1335), Px(255));
  QFont bold = font();
  bold.setBold(true);
  LBL_XID->setFont(bold);

  Lbl_heat = Named(new QLabel(surface), "Lbl_heat");
  Lbl_heat->setGeometry(Px(40), Px(1080), Px(2055), Px(520));
  Lbl_heat->setFrameShape(QFrame::Box);
  Lbl_heat->setStyleSheet(QStringLiteral("color: #0000ff;"));
  QFont heat(QStringLiteral("Microsoft Sans Serif"));
  heat.setPointSize(24);
  Lbl_heat->setFont(heat);

  Frm_printer = Named(new QGroupBox(QStringLiteral("Printer"), surface), "Frm_printer");
  Frm_printer->setGeometry(Px(2280), Px(360), Px(1935), Px(1575));
  // A placeholder that only holds a place: Embed_Printer_Choice gives its geometry to the real
  // printer choice and hides it for good.
  Frm_printer->hide();

  lbl_result_header =
      Named(new QLabel(QStringLiteral("      Lane           Time        Delta"), surface),
            "lbl_result_header");
  lbl_result_header->setGeometry(Px(40), Px(2040), Px(3855), Px(375));
  QFont header = bold;
  header.setUnderline(true);
  lbl_result_header->setFont(header);

  // Created before Arrange_Controls, which moves it according to the chosen layout.
  Frm_time_select = new Start_Correction_Panel(judge_, surface);

  Frm_export = Named(new QGroupBox(QStringLiteral("Results export"), surface), "Frm_export");
  Frm_export->resize(Px(kExportWidth), Px(kExportHeight));
  QFont small = font();
  small.setPointSizeF(8.25);
  Frm_export->setFont(small);
  // The rows must exist before Arrange_Controls, which measures Lbl_result_delta_time[0] to find
  // the right edge of the row column.
  Create_Result_Objects();
  Arrange_Controls();
}

void Frm_results::Arrange_Controls() {
  // Until a panel is embedded, its placeholder frame is laid out in its place.
  QWidget* printer = printer_choice_ ? printer_choice_ : Frm_printer;
  QWidget* exporter = export_panel_ ? export_panel_ : Frm_export;
  // The frames take at least their designed size and whatever more their
  // contents need, so nothing in them is cut.
  printer->setGeometry(
      QRect(QPoint(Px(2280), Px(360)), printer->sizeHint().expandedTo(QSize(Px(1935), Px(1575)))));
  const QSize export_size =
      exporter->sizeHint().expandedTo(QSize(Px(kExportWidth), Px(kExportHeight)));
  // The header keeps at least its designed width, but grows if its font needs more room.
  lbl_result_header->resize(std::max(Px(3855), lbl_result_header->sizeHint().width()),
                            lbl_result_header->height());
  const int margin = Px(40), gap = Px(120);
  // With kRows = 16 this is Px(2400 + 16*375) = Px(8400).
  const int rows_bottom = Px(kRowTop + kRows * kRowHeight);
  int rows_right = 0;
  // The right edge of the left column is taken from its widest member. With design sizes, that is
  // the delta column at 2520 + 1170 = 3690, unless the heat label or printer frame reaches
  // further.
  for (const QWidget* w :
       {static_cast<QWidget*>(lbl_event_name), static_cast<QWidget*>(Lbl_heat), printer,
        static_cast<QWidget*>(lbl_result_header), static_cast<QWidget*>(Lbl_result_delta_time[0])})
    rows_right = std::max(rows_right, w->geometry().right() + 1);
  // Zero until a message panel is embedded, so both layouts then leave no room for it.
  const int message_height = export_message_ ? export_message_->sizeHint().height() : 0;
  const int menu = menuBar()->sizeHint().height();
  const QRect work = kv::Work_Area(this);

  // Below the rows: the correction panel and the export frame side by side,
  // then the export message across the window.
  auto below = [&] {
    Frm_time_select->move(margin, rows_bottom + gap);
    // The export frame starts at design x 2400, or 65 units right of the correction panel if that
    // panel is wider.
    const int export_left =
        std::max(Px(kExportLeft), Frm_time_select->geometry().right() + 1 + Px(65));
    exporter->setGeometry(QRect(QPoint(export_left, rows_bottom + gap), export_size));
    const int bottom =
        std::max(Frm_time_select->geometry().bottom(), exporter->geometry().bottom()) + 1;
    const int right = std::max(rows_right, exporter->geometry().right() + 1);
    if (export_message_)
      export_message_->setGeometry(margin, bottom + gap, right - margin, message_height);
    // Content size with a right margin of 100 and a bottom margin of 150 design units.
    return QSize(right + Px(100), bottom + gap + message_height + Px(150));
  };
  // Beside the rows: the correction panel above the export frame; the
  // export message below the rows.
  auto beside = [&] {
    const int left = rows_right + gap;
    Frm_time_select->move(left, Px(120));
    exporter->setGeometry(
        QRect(QPoint(left, Frm_time_select->geometry().bottom() + 1 + gap), export_size));
    if (export_message_)
      export_message_->setGeometry(margin, rows_bottom + gap, rows_right - margin, message_height);
    const int right =
        std::max(Frm_time_select->geometry().right(), exporter->geometry().right()) + 1;
    const int bottom =
        std::max(exporter->geometry().bottom() + 1, rows_bottom + gap + message_height);
    return QSize(right + Px(100), bottom + Px(150));
  };
  // The side-by-side layout is tried first; the beside layout is used only when that one, with the
  // menu bar, is taller than the work area allows.
  QSize content = below();
  if (content.height() + menu > kv::Highest_In_Work_Area(this)) content = beside();
  surface_->setFixedSize(content);

  // A screen lower (or narrower) than even that: the window keeps to it and
  // its surface scrolls.
  QSize window(content.width(), content.height() + menu);
  const int room = kv::Highest_In_Work_Area(this);
  if (window.height() > room) {
    // Never lower than the menu plus 1500 design units, even on a tiny screen; the scroll bar's
    // width is added so the vertical bar does not cover the content.
    window.setHeight(std::max(room, menu + Px(1500)));
    window.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  }
  // Too wide a window is cut to the work area, and its surface then scrolls sideways.
  window.setWidth(std::min(window.width(), work.width()));
  setFixedSize(window);
  // Before the first show the window is not yet placed; showEvent keeps it in the work area then.
  if (isVisible()) kv::Keep_In_Work_Area(this);
}

void Frm_results::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The title bar's height is known once the window is on the screen.
  Arrange_Controls();
  kv::Keep_In_Work_Area(this);
}

void Frm_results::Build_Menus() {
  auto menu = [this](const QString& title, const char* name) {
    return kv::Add_Named_Menu(menuBar(), title, name);
  };
  auto item = [this](QMenu* m, const QString& caption, const char* name, auto handler) {
    return kv::Add_Named_Item(m, caption, name, this, handler);
  };
  menu_form = menu(QStringLiteral("Form"), "menu_form");
  item_print_results = item(menu_form, QStringLiteral("Print results"), "item_print_results",
                            [this] { emit Print_Results_Wanted(); });
  item_print = item(menu_form, QStringLiteral("Print single picture"), "item_print",
                    [this] { emit Print_Single_Wanted(); });
  item_print_series = item(menu_form, QStringLiteral("Print picture series"), "item_print_series",
                           [this] { emit Print_Series_Wanted(); });
  item_clear_all_results = item(menu_form, QStringLiteral("Clear all results"),
                                "item_clear_all_results", [this] { judge_.Clear_All_Results(); });
  item_export_results =
      item(menu_form, QStringLiteral("Export Results"), "item_export_results", [] {});
  item_export_results->setVisible(false);
  item_hide = item(menu_form, QStringLiteral("Hide"), "item_hide", [this] { close(); });
  item_hide->setVisible(false);
  item_exit = item(menu_form, QStringLiteral("Exit"), "item_exit",
                   [] { Module_Kavelund::Kavelund_exit(); });
  // Ctrl+X ends the program from this window.
  item_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

  menu_debug = menu(QStringLiteral("Debug"), "menu_debug");
  item_do_preview = item(menu_debug, QStringLiteral("Preview"), "item_do_preview", [] {});
  item_printer_test = item(menu_debug, QStringLiteral("Printer test"), "item_printer_test",
                           [this] { emit Printer_Test_Wanted(); });
  item_maped_drive =
      item(menu_debug, QStringLiteral("Get mapped drive"), "item_maped_drive", [] {});
  item_test_position =
      item(menu_debug, QStringLiteral("Test position"), "item_test_position", [this] {
        // replay_ is a QPointer, so it is null once the replay window is gone, and the item then
        // does nothing.
        if (replay_) move(replay_->frameGeometry().right() + 1, y());
      });
  item_load_results = item(menu_debug, QStringLiteral("Load results"), "item_load_results",
                           [this] { judge_.Complete_Result_Array(); });
  item_sort_lanes = item(menu_debug, QStringLiteral("Sort .csv on lane number"), "item_sort_lanes",
                         [this] { judge_.Sort_On_Lanes(); });
}

void Frm_results::Form_Load(const QWidget* replay) {
  Module_dependant::Trace_Text(QStringLiteral("*Frm_results, Form_Load, begin"));
  // Nothing is built or shown while the program is shutting down; the trace still records the
  // attempt.
  if (g_Program.Program_Ending) {
    Module_dependant::Trace_Text(QStringLiteral("*Frm_results, Form_Load, ending = true"));
    return;
  }
  // Form_Load does its work once per load; closeEvent clears loaded_ again.
  if (loaded_) return;
  kv::Trap(kv::OfForm(QStringLiteral("Form_Load"), kForm), [&] {
    replay_ = replay;
    // The window's left edge goes just past the replay window's right frame edge, at the top of
    // the screen.
    if (replay) move(replay->frameGeometry().right() + 1, 0);
    // Stale rows go before the judge fills the results again.
    Clear_Results();
    judge_.Fill_Results();
    // The Debug menu is decided only at load: shown in a non-compiled run, or when Ctrl is held at
    // that moment.
    menu_debug->menuAction()->setVisible(!g_Program.Compiled || Non_dependant::Ctrl_Down());
    Non_dependant::Mark_Loaded(this);
    modCloseBtn::Disable_Close_Button(this, false);
    loaded_ = true;
  });
  Module_dependant::Trace_Text(QStringLiteral("*Frm_results, Form_Load, end"));
}

void Frm_results::Create_Result_Objects() {
  QWidget* surface = surface_;
  // Each row label is boxed and right-aligned in its column, with its colour set through a style
  // sheet so that the bold font holds.
  auto label = [surface](const char* name, int left, int width, const QString& colour, int row) {
    auto* l = Named(new QLabel(surface), name);
    l->setGeometry(Px(left), Px(kRowTop + row * kRowHeight), Px(width), Px(kRowHeight));
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(
        QStringLiteral("QLabel { font: bold 9.75pt 'MS Sans Serif'; color: %1; }").arg(colour));
    l->show();
    return l;
  };
  for (int i = 0; i < kRows; ++i) {
    Lbl_result_lane[size_t(i)] = label("Lbl_result_lane", 480, 495, QStringLiteral("#0000ff"), i);
    Lbl_result_rank[size_t(i)] = label("Lbl_result_rank", 40, 375, QStringLiteral("black"), i);
    // Only rank labels get "Row", so they are the only cells that react to clicks and show the
    // frame pointer.
    Lbl_result_rank[size_t(i)]->setProperty("Row", i);
    Lbl_result_rank[size_t(i)]->setMouseTracking(true);
    Lbl_result_rank[size_t(i)]->installEventFilter(this);
    Lbl_result_time[size_t(i)] = label("Lbl_result_time", 1080, 1335, QStringLiteral("#0000ff"), i);
    Lbl_result_delta_time[size_t(i)] =
        label("Lbl_result_delta_time", 2520, 1170, QStringLiteral("#c00000"), i);
  }
}

void Frm_results::Clear_Results() {
  for (auto* column :
       {&Lbl_result_rank, &Lbl_result_lane, &Lbl_result_time, &Lbl_result_delta_time})
    for (QLabel* l : *column)
      if (l) l->clear();
  // With list_ empty, Row_Clickable is false for every row.
  list_ = {};
}

void Frm_results::Show_List(const kvres::Result_List& list) {
  Clear_Results();
  list_ = list;
  // Rows past kRows are kept in list_ but get no labels.
  for (size_t i = 0; i < list.rows.size() && i < size_t(kRows); ++i) {
    const kvres::Result_Row& row = list.rows[i];
    Lbl_result_rank[i]->setText(row.rank_text);
    Lbl_result_lane[i]->setText(row.lane_text);
    Lbl_result_time[i]->setText(row.time_text);
    Lbl_result_delta_time[i]->setText(row.delta_text);
  }
  Fit_Heat_Label(list.heat_label);
}

void Frm_results::Fit_Heat_Label(const QString& id) {
  // The largest of 110, 108, ... points at which the label shows the whole
  // ID in its own font, inside its border and indent.
  Lbl_heat->setText(id);
  Lbl_heat->setToolTip(id);
  QFont f = Lbl_heat->font();
  // Tries 110, 108, … 6 points and stops at the first size that fits, which is the largest. If
  // even 6 is too big, the label stays at 6 points.
  for (int size = 110; size >= 6; size -= 2) {
    f.setPointSize(size);
    Lbl_heat->setFont(f);
    const QSize need = Lbl_heat->sizeHint();
    if (need.width() <= Lbl_heat->width() && need.height() <= Lbl_heat->height()) break;
  }
}

bool Frm_results::Row_Clickable(int row) const {
  // Nothing is clickable while no file is open, and neither is a row index outside the shown list.
  if (!judge_.File_Open() || row < 0 || size_t(row) >= list_.rows.size()) return false;
  const kvres::Result_Row& r = list_.rows[size_t(row)];
  // A row needs a place of at least 1 that maps to a positive goal field.
  return r.place >= 1 && Module_Kavelund::Go_to_Goal_field(r.place) > 0;
}

void Frm_results::GoTo_Field(int16_t index) {
  // index is zero-based, while Go_to_Goal_field takes the place, so index 0 means place 1.
  emit Position_Wanted(Module_Kavelund::Go_to_Goal_field(index + 1));
}

void Frm_results::Lbl_result_rank_MouseDown(int row) {
  kv::Trap(kv::OfForm(QStringLiteral("Lbl_result_rank_MouseDown"), kForm), [&] {
    // The row's own place: in the lane-ordered list too, row i shows the
    // finish of the lane listed in it.
    if (Row_Clickable(row)) emit Place_Wanted(list_.rows[size_t(row)].place);
  });
}

bool Frm_results::eventFilter(QObject* watched, QEvent* event) {
  // An embedded panel that needs more room (a longer printer name) gets it.
  if (event->type() == QEvent::LayoutRequest &&
      (watched == printer_choice_ || watched == export_panel_ || watched == export_message_))
    Arrange_Controls();
  const QVariant row = watched->property("Row");
  if (row.isValid() && event->type() == QEvent::MouseButtonPress) {
    Lbl_result_rank_MouseDown(row.toInt());
    // The press is consumed here and the label gets nothing more.
    return true;
  }
  if (row.isValid() && event->type() == QEvent::MouseMove) {
    auto* label = static_cast<QWidget*>(watched);
    // The cursor is checked on every move, since a row's clickability changes as files open and
    // lists arrive.
    if (Row_Clickable(row.toInt()))
      label->setCursor(Frame_Cursor());
    else
      label->unsetCursor();
  }
  return QMainWindow::eventFilter(watched, event);
}

void Frm_results::Clear_Heat_Data() {
  Lbl_heat->clear();
  Lbl_heat->setToolTip(QString());
  Frm_time_select->Clear_Heat_Data();
}

void Frm_results::Set_Event_Name(const QString& name) {
  lbl_event_name->setText(name);
  lbl_event_name->setToolTip(name);
}

void Frm_results::Display_Original_Start_Time(int32_t local_ms) {
  Frm_time_select->orig_Start_Local_Time(local_ms);
  Frm_time_select->Display_Original_Start_Time();
  Frm_time_select->Display_Corrected_Start_Time();
}

void Frm_results::Take_Frame_Place(QWidget* frame, QWidget* content) {
  // The content moves onto the surface at the frame's place; the hidden frame stays as the
  // fallback Arrange_Controls would use.
  content->setParent(frame->parentWidget());
  content->setGeometry(frame->geometry());
  content->show();
  frame->hide();
}

void Frm_results::Embed_Printer_Choice(QWidget* choice) {
  Take_Frame_Place(Frm_printer, choice);
  printer_choice_ = choice;
  choice->installEventFilter(this);
  Arrange_Controls();
}

void Frm_results::Embed_Export_Panel(QWidget* panel) {
  Take_Frame_Place(Frm_export, panel);
  export_panel_ = panel;
  panel->installEventFilter(this);
  Arrange_Controls();
}

void Frm_results::Embed_Export_Message(QWidget* message) {
  // Hidden until an export has something to say; its place stays free for
  // it, so it covers nothing.
  const bool shown = message->isVisible();
  message->setParent(surface_);
  message->setVisible(shown);
  export_message_ = message;
  message->installEventFilter(this);
  Arrange_Controls();
}

void Frm_results::Form_QueryUnload() {
  // Only the place is kept; the window is always placed at load.
  kv::Store_Window_Pos(kForm, this);
  Module_dependant::Trace_Text(QStringLiteral("*Frm_results,Form_QueryUnload, end "));
}

void Frm_results::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  // Unloaded ("Restart program"), the window keeps no heat of before: shown
  // again it lists no places, heat or start until a heat is opened.
  Clear_Results();
  Clear_Heat_Data();
  // Lets the next Form_Load place and fill the window again.
  loaded_ = false;
  event->accept();
}

bool Frm_results::event(QEvent* event) {
  // A held arrow whose release goes to another window ends here.
  if (event->type() == QEvent::WindowDeactivate) Frm_time_select->End_Hold();
  return QMainWindow::event(event);
}
