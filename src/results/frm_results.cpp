#include "results/frm_results.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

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

const QString kForm = QStringLiteral("Frm_results");

constexpr int kRowTop = 2400;
constexpr int kRowHeight = 375;
// The panels stand below the sixteenth row.
constexpr int kPanelTop = kRowTop + Frm_results::kRows * kRowHeight + 120;
constexpr int kExportLeft = 2400, kExportWidth = 1935, kExportHeight = 5295;

// "FRAME": a small film frame, the pointer over a place that can be shown.
const QCursor& Frame_Cursor() {
  static const QCursor cursor = [] {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 17, 21);
    p.setBrush(Qt::black);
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
  Build_Controls();
  Build_Menus();
  connect(&judge_, &kvres::Heat_Judge::List_Shown, this, &Frm_results::Show_List);
  connect(&judge_, &kvres::Heat_Judge::Correction_Shown, this,
          [this] { Frm_time_select->Display_Compensate_Mill(); });
}

void Frm_results::Build_Controls() {
  auto* surface = Named(new QWidget(this), "Frm_results_surface");
  surface->setMouseTracking(true);
  surface->installEventFilter(this);
  setCentralWidget(surface);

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
  // Measures the heat ID for the label's font; never shown.
  Pict_temp = Named(new kv::PictureBox(surface), "Pict_temp");
  Pict_temp->setGeometry(Px(6360), Px(4560), Px(975), Px(615));
  Pict_temp->hide();

  Frm_printer = Named(new QGroupBox(QStringLiteral("Printer"), surface), "Frm_printer");
  Frm_printer->setGeometry(Px(2280), Px(360), Px(1935), Px(1575));
  Frm_printer->hide();

  lbl_result_header =
      Named(new QLabel(QStringLiteral("      Lane           Time        Delta"), surface),
            "lbl_result_header");
  lbl_result_header->setGeometry(Px(40), Px(2040), Px(3855), Px(375));
  QFont header = bold;
  header.setUnderline(true);
  lbl_result_header->setFont(header);

  Frm_time_select = new Start_Correction_Panel(judge_, surface);
  Frm_time_select->move(Px(40), Px(kPanelTop));

  Frm_export = Named(new QGroupBox(QStringLiteral("Results export"), surface), "Frm_export");
  Frm_export->setGeometry(Px(kExportLeft), Px(kPanelTop), Px(kExportWidth), Px(kExportHeight));
  QFont small = font();
  small.setPointSizeF(8.25);
  Frm_export->setFont(small);
  Create_Result_Objects();

  // Fixed size: the export frame's right edge plus 100 twips wide.
  const int width = Px(kExportLeft + kExportWidth + 100);
  const int height = Px(kPanelTop + kExportHeight + 150) + menuBar()->sizeHint().height();
  setFixedSize(width, height);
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
  item_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

  menu_debug = menu(QStringLiteral("Debug"), "menu_debug");
  item_do_preview = item(menu_debug, QStringLiteral("Preview"), "item_do_preview", [] {});
  item_printer_test = item(menu_debug, QStringLiteral("Printer test"), "item_printer_test",
                           [this] { emit Printer_Test_Wanted(); });
  item_maped_drive =
      item(menu_debug, QStringLiteral("Get mapped drive"), "item_maped_drive", [] {});
  item_test_position =
      item(menu_debug, QStringLiteral("Test position"), "item_test_position", [this] {
        if (replay_) move(replay_->frameGeometry().right() + 1, y());
      });
  item_load_results = item(menu_debug, QStringLiteral("Load results"), "item_load_results",
                           [this] { judge_.Complete_Result_Array(); });
  item_sort_lanes = item(menu_debug, QStringLiteral("Sort .csv on lane number"), "item_sort_lanes",
                         [this] { judge_.Sort_On_Lanes(); });
}

void Frm_results::Form_Load(const QWidget* replay) {
  Module_dependant::Trace_Text(QStringLiteral("*Frm_results, Form_Load, begin"));
  if (g_Program.Program_Ending) {
    Module_dependant::Trace_Text(QStringLiteral("*Frm_results, Form_Load, ending = true"));
    return;
  }
  if (loaded_) return;
  kv::Trap(kv::OfForm(QStringLiteral("Form_Load"), kForm), [&] {
    replay_ = replay;
    if (replay) move(replay->frameGeometry().right() + 1, 0);
    Clear_Results();
    judge_.Fill_Results();
    menu_debug->menuAction()->setVisible(!g_Program.Compiled || Non_dependant::Ctrl_Down());
    Non_dependant::Mark_Loaded(this);
    modCloseBtn::Disable_Close_Button(this, false);
    loaded_ = true;
  });
  Module_dependant::Trace_Text(QStringLiteral("*Frm_results, Form_Load, end"));
}

void Frm_results::Create_Result_Objects() {
  QWidget* surface = centralWidget();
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
  list_ = {};
}

void Frm_results::Show_List(const kvres::Result_List& list) {
  Clear_Results();
  list_ = list;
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
  Pict_temp->resize(Lbl_heat->width(), Pict_temp->height());
  QFont f = Lbl_heat->font();
  const int16_t size = Module_dependant::Max_Font(Pict_temp, id);
  if (size > 0) f.setPointSize(size);
  Lbl_heat->setFont(f);
  Lbl_heat->setText(id);
  Lbl_heat->setToolTip(id);
}

bool Frm_results::Row_Clickable(int row) const {
  if (!judge_.File_Open() || row < 0 || size_t(row) >= list_.rows.size()) return false;
  const kvres::Result_Row& r = list_.rows[size_t(row)];
  return r.place >= 1 && Module_Kavelund::Go_to_Goal_field(r.place) > 0;
}

void Frm_results::GoTo_Field(int16_t index) {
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
  const QVariant row = watched->property("Row");
  if (row.isValid() && event->type() == QEvent::MouseButtonPress) {
    Lbl_result_rank_MouseDown(row.toInt());
    return true;
  }
  if (row.isValid() && event->type() == QEvent::MouseMove) {
    auto* label = static_cast<QWidget*>(watched);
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
  content->setParent(frame->parentWidget());
  content->setGeometry(frame->geometry());
  content->show();
  frame->hide();
}

void Frm_results::Embed_Printer_Choice(QWidget* choice) {
  Take_Frame_Place(Frm_printer, choice);
}

void Frm_results::Embed_Export_Panel(QWidget* panel) {
  Take_Frame_Place(Frm_export, panel);
}

void Frm_results::Embed_Export_Message(QWidget* message) {
  // Over the top rows, where it is read at once; it stays hidden until an
  // export has something to say.
  const bool shown = message->isVisible();
  message->setParent(centralWidget());
  message->setGeometry(Px(40), Px(kRowTop), Px(3855), Px(6 * kRowHeight));
  message->setVisible(shown);
  message->raise();
}

void Frm_results::Form_QueryUnload() {
  // Only the place is kept; the window is always placed at load.
  Module_dependant::Store_Form_Pos(kForm, x() * 15, y() * 15, 0, 0);
  Module_dependant::Trace_Text(QStringLiteral("*Frm_results,Form_QueryUnload, end "));
}

void Frm_results::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  loaded_ = false;
  event->accept();
}

bool Frm_results::event(QEvent* event) {
  // A held arrow whose release goes to another window ends here.
  if (event->type() == QEvent::WindowDeactivate) Frm_time_select->End_Hold();
  return QMainWindow::event(event);
}
