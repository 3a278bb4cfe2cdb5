/*
 * Builds a top-level window for picking a capture source and runs its selection flow. Enumeration
 * fills m_Rows and the tree in step, one item per row in the same order, then marks the rows
 * matching the station's saved choice. Clicking an item copies that row into the Selection labels
 * and writes its name and property number to the ini file. Select Done emits Source_Selected only
 * after some click has got through both writes. Select Done and Cancel only hide the window. A
 * Debug menu, hidden in compiled builds, is toggled by opening the Form menu with Alt held.
 */
#include "capture/form_select_video.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "capture/saved_source.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "platform/capture_adapter.h"
#include "platform/dialog_provider.h"

namespace {

const QString kForm = QStringLiteral("Form_select_Video");

// Location string for kv::Trap, made of the handler's name and this form's name.
QString Where(const char* handler) {
  return kv::OfForm(QString::fromLatin1(handler), kForm);
}

// A read-only value field: it starts as "0", shows blue text in a sunken panel and takes no text
// interaction, so its text changes only from code.
QLabel* Value_Label(QWidget* parent, const char* name) {
  auto* label = new QLabel(QStringLiteral("0"), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(QStringLiteral("color: blue"));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

Form_select_Video::Form_select_Video()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Select HDMI Video Source"));
  // A real close deletes the window. Select Done and Cancel only hide it, so it normally survives
  // between uses.
  setAttribute(Qt::WA_DeleteOnClose);
  Build();
}

void Form_select_Video::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(8, 8, 8, 8);
  // Must follow the root layout above, because Build_Menus attaches the menu bar through layout().
  Build_Menus();

  // 9615 x 4435 twips; the columns 400, 3500, 400 and 2000.
  ListView_prop = new QTreeWidget(this);
  ListView_prop->setObjectName(QStringLiteral("ListView_prop"));
  ListView_prop->setFixedSize(641, 296);
  ListView_prop->setRootIsDecorated(false);
  ListView_prop->setFrameShape(QFrame::Box);
  ListView_prop->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView_prop->setColumnCount(4);
  ListView_prop->setHeaderLabels({QStringLiteral("Sn"), QStringLiteral("Video Source"),
                                  QStringLiteral("Pn"), QStringLiteral("Properties")});
  // Pixel widths of the four columns. They sum to 420, less than the 641-pixel width of the list.
  const int widths[4] = {27, 233, 27, 133};
  for (int c = 0; c < 4; ++c) ListView_prop->setColumnWidth(c, widths[c]);
  connect(ListView_prop, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { ListView_prop_ItemClick(item); });
  root->addWidget(ListView_prop);

  auto* lower = new QHBoxLayout();
  root->addLayout(lower);
  auto* left = new QVBoxLayout();
  lower->addLayout(left);
  Frame_fps = new QGroupBox(QStringLiteral("Capture frame rate"), this);
  Frame_fps->setObjectName(QStringLiteral("Frame_fps"));
  auto* fps_box = new QVBoxLayout(Frame_fps);
  Check_limit_fps = new QCheckBox(QStringLiteral("Limit capture to 25 fps"), Frame_fps);
  Check_limit_fps->setObjectName(QStringLiteral("Check_limit_fps"));
  // Checked by default. Nothing in this file reads it, so its state matters only to code that asks
  // the window for it.
  Check_limit_fps->setChecked(true);
  fps_box->addWidget(Check_limit_fps);
  left->addWidget(Frame_fps);
  Command_enum2 = Button(this, "Command_enum2", QStringLiteral("Enumerate Video sources"));
  Command_select_done = Button(this, "Command_select_done", QStringLiteral("Select Done"));
  Command_Cancel = Button(this, "Command_Cancel", QStringLiteral("Cancel"));
  for (QPushButton* b : {Command_enum2, Command_select_done, Command_Cancel}) left->addWidget(b);
  left->addStretch();
  connect(Command_enum2, &QPushButton::clicked, this, [this] { Command_enum2_Click(); });
  connect(Command_select_done, &QPushButton::clicked, this,
          [this] { Command_select_done_Click(); });
  connect(Command_Cancel, &QPushButton::clicked, this, [this] { Command_Cancel_Click(); });

  Frame_selection = new QGroupBox(QStringLiteral("Selection"), this);
  Frame_selection->setObjectName(QStringLiteral("Frame_selection"));
  auto* grid = new QGridLayout(Frame_selection);
  Label_selected_friendly = Value_Label(Frame_selection, "Label_selected_friendly");
  Label_video_source = Value_Label(Frame_selection, "Label_video_source");
  Label_property_string = Value_Label(Frame_selection, "Label_property_string");
  Label_property_num = Value_Label(Frame_selection, "Label_property_num");
  const std::pair<const char*, QLabel*> rows[] = {{"Source name", Label_selected_friendly},
                                                  {"Source num", Label_video_source},
                                                  {"Property", Label_property_string},
                                                  {"Property num", Label_property_num}};
  int r = 0;
  for (const auto& [caption, value] : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), Frame_selection), r, 0);
    // Captions go in column 0 and value labels in column 1. r counts the rows as they are placed.
    grid->addWidget(value, r++, 1);
  }
  grid->setColumnStretch(1, 1);
  lower->addWidget(Frame_selection, 1);
  // Fixed to the size the finished layout asks for, so this must stay the last step after every
  // widget is added.
  setFixedSize(sizeHint());
}

void Form_select_Video::Build_Menus() {
  auto* bar = new QMenuBar(this);
  layout()->setMenuBar(bar);
  menu_form = bar->addMenu(QStringLiteral("Form"));
  menu_form->setObjectName(QStringLiteral("menu_form"));
  // The Form menu's aboutToShow doubles as the Alt check that toggles the Debug menu.
  connect(menu_form, &QMenu::aboutToShow, this, [this] { menu_form_Click(); });
  item_form_capture =
      kv::Add_Named_Item(menu_form, "Form capture to ClipBoard", "item_form_capture", this,
                         [this] { item_form_capture_Click(); });
  item_list_clipboard =
      kv::Add_Named_Item(menu_form, "List contents to ClipBoard", "item_list_clipboard", this,
                         [this] { item_list_clipboard_Click(); });

  menu_debug = bar->addMenu(QStringLiteral("Debug"));
  menu_debug->setObjectName(QStringLiteral("menu_debug"));
  item_show_friendly =
      kv::Add_Named_Item(menu_debug, "Show friendlyname & property", "item_show_friendly", this,
                         [this] { item_show_friendly_Click(); });
  // Left over from the component's trials; they do nothing.
  item_get_vcap = kv::Named(menu_debug->addAction(QStringLiteral("Get VCAP")), "item_get_vcap");
  item_get_intervals =
      kv::Named(menu_debug->addAction(QStringLiteral("Get Intervals")), "item_get_intervals");
}

bool Form_select_Video::event(QEvent* e) {
  // Activation resets the cancel flag first; the base class then handles the event as usual.
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QWidget::event(e);
}

void Form_select_Video::Show_Modeless() {
  // Read before show(): after it the window is always visible, and the list would never be
  // refreshed on opening.
  const bool opening = !isVisible();
  show();
  raise();
  activateWindow();
  // The operator opens it to choose a source: the list is made fresh then,
  // not only when asked for.
  if (opening) Command_enum2_Click();
}

void Form_select_Video::Form_Load() {
  // Does nothing while the program is shutting down.
  if (g_Program.Program_Ending) return;
  kv::Trap(Where("Form_Load"), [this] {
    // Debug menu visible only when the program is not a compiled build.
    menu_debug->menuAction()->setVisible(!g_Program.Compiled);
    m_was_Cancelled = false;
    Non_dependant::Remove_Close_Menu(this);
    Non_dependant::Mark_Loaded(this);
  });
}

void Form_select_Video::Form_Activate() {
  m_was_Cancelled = false;
}

void Form_select_Video::Add_Row(const kv::VideoSourceRow& row) {
  // m_Rows and the tree's top-level items are appended together. Item i therefore describes
  // m_Rows[i], which the item-click handler relies on.
  m_Rows.push_back(row);
  new QTreeWidgetItem(ListView_prop, {row.source_number, row.friendly_name, row.property_number,
                                      row.property_text});
}

void Form_select_Video::Do_Enum() {
  // A component instance of the window's own, released when the listing ends.
  kv::OrvoCap5 ocap;
  m_Rows.clear();
  // Both lists are emptied together, keeping the index match before rows are added again.
  ListView_prop->clear();
  kv::Enumerate_Video_Sources(ocap, [this](const kv::VideoSourceRow& row) { Add_Row(row); });
}

void Form_select_Video::Do_Select() {
  // Each index Saved_Rows returns is made current in turn, so with several matches the last one
  // ends up current. Every match gets a blue name column. The labels and m_Row_Chosen are left
  // unchanged.
  for (int i : kv::Saved_Rows(m_Rows, kv::Station().Capture_Friendly_Name,
                              kv::Station().Capture_Video_Property)) {
    QTreeWidgetItem* item = ListView_prop->topLevelItem(i);
    ListView_prop->setCurrentItem(item);
    item->setForeground(1, QBrush(Qt::blue));
  }
  // Lets the list repaint its new selection and colours before the handler returns.
  QCoreApplication::processEvents();
}

void Form_select_Video::Iter2() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Without a clipboard nothing is copied.
  if (!clipboard) return;
  clipboard->clear();
  clipboard->setText(kv::Source_List_Text(m_Rows));
}

void Form_select_Video::Command_enum2_Click() {
  kv::Trap(Where("Command_enum2_Click"), [this] {
    Do_Enum();
    // Enumeration always comes before selection, so the saved choice is looked up in the fresh
    // rows.
    Do_Select();
  });
}

void Form_select_Video::ListView_prop_ItemClick(QTreeWidgetItem* item) {
  kv::Trap(Where("ListView_prop_ItemClick"), [this, item] {
    const int index = ListView_prop->indexOfTopLevelItem(item);
    // Rejects an item not found in the list, or one without a matching entry in m_Rows.
    if (index < 0 || index >= static_cast<int>(m_Rows.size())) return;
    // The labels are filled from m_Rows, not from the item's column texts.
    const kv::VideoSourceRow& row = m_Rows[static_cast<size_t>(index)];
    Label_selected_friendly->setText(row.friendly_name);
    Label_video_source->setText(row.source_number);
    Label_property_num->setText(row.property_number);
    Label_property_string->setText(row.property_text);
    // The two keys belong together: after a failed write (already reported
    // by the store) the second is not written and the row does not count.
    const QString section = QStringLiteral("capturesettings");
    // Write_Ini_String returning 0 counts as a failure. Then the property is not written, and
    // m_Row_Chosen stays as it was.
    if (Non_dependant::Write_Ini_String(section, QStringLiteral("friendlyname"),
                                        Label_selected_friendly->text(),
                                        g_Program.Ini_File_Path) == 0)
      return;
    if (Non_dependant::Write_Ini_String(section, QStringLiteral("videoproperty"),
                                        Label_property_num->text(), g_Program.Ini_File_Path) == 0)
      return;
    // Once set, this is not cleared in this file, not even by a later enumeration or showing.
    m_Row_Chosen = true;
  });
}

void Form_select_Video::Command_select_done_Click() {
  kv::Trap(Where("Command_select_done_Click"), [this] {
    // With no row chosen the window shows a message and stays open.
    if (!m_Row_Chosen) {
      kv::MsgBox(QStringLiteral("No video source selected!"));
      return;
    }
    // The signal goes out while the window is still visible; it hides afterwards.
    emit Source_Selected();
    hide();
  });
}

void Form_select_Video::Command_Cancel_Click() {
  // Set before the signal, so handlers of Selection_Cancelled already see the cancelled state. It
  // is not inside a trap.
  m_was_Cancelled = true;
  hide();
  emit Selection_Cancelled();
}

void Form_select_Video::menu_form_Click() {
  // Toggles the Debug menu only when Alt is held as the Form menu opens; otherwise the menu just
  // opens.
  if (!Non_dependant::Alt_Down()) return;
  QAction* debug = menu_debug->menuAction();
  debug->setVisible(!debug->isVisible());
}

void Form_select_Video::item_form_capture_Click() {
  kv::Trap(Where("item_form_capture_Click"), [this] {
    // The window's own image goes to the clipboard, when there is one.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setPixmap(grab());
    Non_dependant::Do_Sleep(500, true);
  });
}

void Form_select_Video::item_list_clipboard_Click() {
  // Same as Iter2, but inside an error trap.
  kv::Trap(Where("item_list_clipboard_Click"), [this] { Iter2(); });
}

void Form_select_Video::item_show_friendly_Click() {
  // Compares the station's saved name and property with the ones the capture currently reports, on
  // two lines.
  kv::MsgBox(QStringLiteral("Saved: ") + kv::Station().Capture_Friendly_Name +
             QStringLiteral(" / ") + kv::Station().Capture_Video_Property +
             QStringLiteral("\r\nFound: ") + g_Capture.Current_Friendly_Name +
             QStringLiteral(" / ") + g_Capture.Current_Property_String);
}
