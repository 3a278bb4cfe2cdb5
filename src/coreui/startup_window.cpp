/*
 * Builds and runs the first window of a run: the role choice, crop presets, initial JPEG quality
 * and the menus. Start keeps the command line and then calls Form_Load, which marks the window
 * loaded and emits Main_Window_Load_Wanted, whose handlers run the initialisation. When that ends
 * the run or the program is ending, Start returns false and the window is never shown. Other
 * windows are asked for through signals that connected code handles; after Go, this window hides
 * and unloads itself, and it deletes itself on close. Choices are saved through Write_Setting or
 * Station(), and Station's Quality_Loaded signal keeps the quality buttons in step with the saved
 * quality.
 */
#include "coreui/startup_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/crop_size.h"
#include "core/diagnostics.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "coreui/named_controls.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "platform/desktop_shell.h"
#include "platform/dialog_provider.h"

namespace {

// Used both as the window's object name and as the error-trap location. Loaded_Forms only counts
// windows with a non-empty object name, so the name also makes this window findable by the unload
// passes.
const QString kForm = QStringLiteral("Form_Kavelund_Full_Startup");
// Preset captions in button-id order. Index 5 is the custom crop; its starting caption is the same
// as index 2's, and Command_custom_Click replaces it.
const char* const kCropCaptions[6] = {"332*756",  "332*880",  "440*1080",
                                      "400*1400", "600*1600", "440*1080"};

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

QFont Bold_Font(const QString& family, double points) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace

bool Form_Kavelund_Full_Startup::Start(const QStringList& arguments) {
  // The run ends only through the program's shut-down (Exit). Windows hide
  // and give way to each other, so the last one of them to close is often a
  // message box; that must not end the program.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Element 0 is the program itself, so only the arguments after it are kept. For example,
  // {"prog", "a", "b"} gives "a b", and a bare start gives the empty text.
  g_Program.Command_Line = arguments.mid(1).join(u' ');
  // Form_Load can end the run or set Program_Ending, for example when the operator cancels during
  // initialisation. Both are checked before the window is shown.
  Form_Load();
  if (Module_Kavelund::Initialization_State() == Module_Kavelund::InitState::Ended ||
      g_Program.Program_Ending)
    return false;
  show();
  return true;
}

Form_Kavelund_Full_Startup::Form_Kavelund_Full_Startup()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Kavelund Startup"));
  // A successful close (Unload, the shut-down's unload passes) schedules the window's deletion.
  // After Unload, no member may be touched once control returns to the event loop.
  setAttribute(Qt::WA_DeleteOnClose);
  // Build must run before anything reads Option_quality, because Select_Quality below walks those
  // buttons.
  Build();
  // 10455 x 7305 twips, fixed single border.
  setFixedSize(697, 487);
  // The saved quality, read back at the start, is shown here; the start may
  // have read it before this window was made (a window's place read first).
  Select_Quality(QString::number(kv::Station().JPEG_Quality));
  // With this as the context object, the connection is dropped when the window is deleted, so a
  // later Quality_Loaded never reaches a dead window.
  connect(&kv::Station(), &kv::Station_Settings::Quality_Loaded, this,
          [this](const QString& caption) { Select_Quality(caption); });
}

void Form_Kavelund_Full_Startup::Build() {
  // The root layout must exist before Build_Menus, which installs the menu bar through layout().
  auto* root = new QVBoxLayout(this);
  Build_Menus();

  Label1 = new QLabel(QStringLiteral("Welcome to Kavelund"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(Bold_Font(QStringLiteral("Trebuchet MS"), 36));
  Label1->setAlignment(Qt::AlignCenter);
  root->addWidget(Label1);
  Label_HDMI_test = new QLabel(QStringLiteral("HDMI test"), this);
  Label_HDMI_test->setObjectName(QStringLiteral("Label_HDMI_test"));
  Label_HDMI_test->setFont(Bold_Font(QStringLiteral("Arial"), 48));
  Label_HDMI_test->setStyleSheet(QStringLiteral("color: purple"));
  Label_HDMI_test->setAlignment(Qt::AlignCenter);
  root->addWidget(Label_HDMI_test);

  auto* row = new QHBoxLayout();
  // Stretch factor 1 gives the spare height to the row of option frames, not to the title labels.
  root->addLayout(row, 1);

  // Role choice and Go.
  auto* left = new QVBoxLayout();
  row->addLayout(left);
  Frame_capture_options = new QGroupBox(QStringLiteral("Program  option"), this);
  Frame_capture_options->setObjectName(QStringLiteral("Frame_capture_options"));
  Frame_capture_options->setFont(Bold_Font(QStringLiteral("Microsoft Sans Serif"), 12));
  auto* roles = new QVBoxLayout(Frame_capture_options);
  auto* role_group = new QButtonGroup(this);
  // Slot 0 is left empty so that ids 1 and 2 match Option_capture_type's indexes and the number
  // stored as "capture_type".
  const char* const role_captions[3] = {nullptr, "Capture files", "View recordings"};
  for (int i = 1; i <= 2; ++i) {
    auto* option = new QRadioButton(QString::fromLatin1(role_captions[i]), Frame_capture_options);
    option->setObjectName(QStringLiteral("Option_capture_type(%1)").arg(i));
    role_group->addButton(option, i);
    roles->addWidget(option);
    // Only clicks by the operator run the handler; a programmatic setChecked does not save a
    // setting.
    connect(option, &QRadioButton::clicked, this, [this, i] { Option_capture_type_Click(i); });
    Option_capture_type[static_cast<size_t>(i)] = option;
  }
  left->addWidget(Frame_capture_options);
  auto* go_row = new QHBoxLayout();
  Shape_circle = new QLabel(this);
  Shape_circle->setObjectName(QStringLiteral("Shape_circle"));
  Shape_circle->setFixedSize(24, 24);
  Shape_circle->setStyleSheet(QStringLiteral("background: red; border-radius: 12px"));
  // Shown only in a build that is not compiled (see Form_Load).
  Shape_circle->hide();
  go_row->addWidget(Shape_circle);
  Command_go = new QPushButton(QStringLiteral("Go"), this);
  Command_go->setObjectName(QStringLiteral("Command_go"));
  Command_go->setFont(Bold_Font(QStringLiteral("Microsoft Sans Serif"), 18));
  connect(Command_go, &QPushButton::clicked, this, [this] { Command_Go_Click(); });
  go_row->addWidget(Command_go, 1);
  left->addLayout(go_row);
  left->addStretch(1);

  // Crops: the presets have no handler; the custom one takes its caption
  // from "Enter custom crop".
  Frame_camera_options = new QGroupBox(QStringLiteral("Cropping options"), this);
  Frame_camera_options->setObjectName(QStringLiteral("Frame_camera_options"));
  Frame_camera_options->setFont(Bold_Font(QStringLiteral("Microsoft Sans Serif"), 12));
  auto* camera = new QVBoxLayout(Frame_camera_options);
  auto* preset = new QGroupBox(QStringLiteral("Preset Crop"), Frame_camera_options);
  preset->setObjectName(QStringLiteral("Frame_Crop(0)"));
  auto* preset_layout = new QGridLayout(preset);
  auto* crop_group = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    auto* option = new QRadioButton(QString::fromLatin1(kCropCaptions[i]), preset);
    option->setObjectName(QStringLiteral("Option_crop(%1)").arg(i));
    crop_group->addButton(option, i);
    // Row i % 3 and column i / 3 put ids 0 to 2 down the first column and ids 3 to 5 down the
    // second.
    preset_layout->addWidget(option, i % 3, i / 3);
    Option_crop[static_cast<size_t>(i)] = option;
  }
  Option_crop[5]->setStyleSheet(QStringLiteral("color: magenta"));
  // The exclusive button group keeps exactly one crop checked. Id 2 is the starting choice until
  // something else checks another.
  Option_crop[2]->setChecked(true);
  camera->addWidget(preset);
  Command_custom = new QPushButton(QStringLiteral("Enter custom crop"), Frame_camera_options);
  Command_custom->setObjectName(QStringLiteral("Command_custom"));
  connect(Command_custom, &QPushButton::clicked, this, [this] { Command_custom_Click(); });
  camera->addWidget(Command_custom);
  Label_ROTATED = new QLabel(QStringLiteral("Rotated camera!"), Frame_camera_options);
  Label_ROTATED->setObjectName(QStringLiteral("Label_ROTATED"));
  Label_ROTATED->setFont(Bold_Font(QStringLiteral("Microsoft Sans Serif"), 12));
  Label_ROTATED->setStyleSheet(QStringLiteral("color: blue"));
  camera->addWidget(Label_ROTATED);
  row->addWidget(Frame_camera_options);

  Frame_initial_quality = new QGroupBox(QStringLiteral("Initial JPG quality"), this);
  Frame_initial_quality->setObjectName(QStringLiteral("Frame_initial_quality"));
  Frame_initial_quality->setFont(Bold_Font(QStringLiteral("MS Sans Serif"), 9.75));
  auto* quality = new QVBoxLayout(Frame_initial_quality);
  auto* quality_group = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* option = new QRadioButton(QString::fromLatin1(kv::kQualityCaptions[size_t(i)]),
                                    Frame_initial_quality);
    option->setObjectName(QStringLiteral("Option_quality(%1)").arg(i));
    quality_group->addButton(option, i);
    quality->addWidget(option);
    connect(option, &QRadioButton::clicked, this, [this, i] { Option_quality_Click(i); });
    Option_quality[static_cast<size_t>(i)] = option;
  }
  // This starting quality is replaced when the saved quality matches a caption; otherwise it
  // stays.
  Option_quality[1]->setChecked(true);
  row->addWidget(Frame_initial_quality);
}

void Form_Kavelund_Full_Startup::Build_Menus() {
  auto* bar = new QMenuBar(this);
  // setMenuBar keeps the bar above the layout's contents instead of adding it as a row.
  layout()->setMenuBar(bar);

  menu_form = bar->addMenu(QStringLiteral("Form"));
  menu_form->setObjectName(QStringLiteral("menu_form"));
  connect(menu_form, &QMenu::aboutToShow, this, [this] { menu_form_Opening(); });
  item_select_source =
      kv::Add_Named_Item(menu_form, "Select Video Source/Property", "item_select_source", this,
                         [this] { emit Select_Video_Wanted(); });
  // The shut-down unloads and deletes this window, letting events run as it
  // goes: it starts once the menu (or the shortcut) is done with the window.
  item_exit = kv::Add_Named_Item(menu_form, "Exit", "item_exit", this, [] {
    // Deferred to the event loop, so the exit begins once the action's own handler has returned.
    // Only then does it unload and delete this window while processing events.
    QTimer::singleShot(0, [] { Module_Kavelund::Kavelund_exit(); });
  });
  item_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

  menu_diagnostics = bar->addMenu(QStringLiteral("Diagnostics"));
  menu_diagnostics->setObjectName(QStringLiteral("menu_diagnostics"));
  item_JPG_bench = kv::Add_Named_Item(menu_diagnostics, "JPG_benchmark", "item_JPG_bench", this,
                                      [] { Module_Kavelund::JPEG_BENCH_to_MSGBOX(); });

  menu_help = bar->addMenu(QStringLiteral("Help"));
  menu_help->setObjectName(QStringLiteral("menu_help"));
  item_about =
      kv::Add_Named_Item(menu_help, "About", "item_about", this, [this] { emit About_Wanted(); });

  Menu_debug = bar->addMenu(QStringLiteral("Debug"));
  Menu_debug->setObjectName(QStringLiteral("Menu_debug"));
  item_new_settings = kv::Add_Named_Item(Menu_debug, "New settings", "item_new_settings", this,
                                         [this] { emit Settings_Window_Wanted(); });
  item_new_startup = kv::Add_Named_Item(Menu_debug, "New Startup", "item_new_startup", this,
                                        [this] { emit Marathon_Start_Wanted(); });
  item_marathon = kv::Add_Named_Item(Menu_debug, "Marathon", "item_marathon", this, [this] {
    // The checked state after the click decides the mode; unchecking only clears it and asks for
    // no window.
    kv::Station().Marathon_Mode = item_marathon->isChecked();
    if (kv::Station().Marathon_Mode) emit Marathon_Options_Wanted();
  });
  item_marathon->setCheckable(true);
  item_marathon_register = kv::Add_Named_Item(
      Menu_debug, "Marathon register form", "item_marathon_register", this,
      [this] { emit Marathon_Register_Wanted(item_marathon_register->isChecked()); });
  item_marathon_register->setCheckable(true);
  item_auto_detect = kv::Add_Named_Item(Menu_debug, "Auto Detetect", "item_auto_detect", this,
                                        [this] { emit Auto_Detect_Wanted(); });
  item_kanot2 = kv::Add_Named_Item(Menu_debug, "Kanot_2", "item_kanot2", this,
                                   [this] { emit Replay_Window_Wanted(); });
  item_diskperf = kv::Add_Named_Item(Menu_debug, "Diskperf", "item_diskperf", this, [] {
    kv::MsgBox(QStringLiteral("Diskperf = ") + Class_disk_mem_perf().DiskPerf());
  });
  item_diskperfappdata =
      kv::Add_Named_Item(Menu_debug, "Diskperf_appdata", "item_diskperfappdata", this, [] {
        kv::MsgBox(QStringLiteral("Diskperf appdata  = ") + Class_disk_mem_perf().DiskPerf2());
      });
  item = kv::Add_Named_Item(Menu_debug, "Taskbar state", "item", this, [] {
    kv::MsgBox(Non_dependant::TaskBar_State_Text(), kv::vbOKOnly, QStringLiteral("TaskBar state"));
  });
  item_qd3_header_test =
      kv::Add_Named_Item(Menu_debug, "QD3_header_test", "item_qd3_header_test", this, [this] {
        emit Header_Test_Wanted(Module_AppUserData::Get_Local_AppData_Folder() +
                                QStringLiteral("/testfile.qd3"));
      });
}

// Opening the Form menu while Alt is held toggles the Debug menu on or off, including in a
// compiled build where Form_Load hid it.
void Form_Kavelund_Full_Startup::menu_form_Opening() {
  if (!Non_dependant::Alt_Down()) return;
  QAction* debug = Menu_debug->menuAction();
  debug->setVisible(!debug->isVisible());
}

void Form_Kavelund_Full_Startup::Form_Load() {
  // Does nothing once the program is ending, so a late load cannot restart the initialisation.
  if (g_Program.Program_Ending) return;
  kv::Trap(kv::OfForm(QStringLiteral("Form_Load"), kForm), [this] {
    Trace(QStringLiteral("Form_Load, begin"));
    // Registered before the main window is loaded, so this window comes first in load order.
    Non_dependant::Mark_Loaded(this);
    emit Main_Window_Load_Wanted();
    // The initialisation may have ended the run inside the emit above; then no more of the load is
    // done, and Start returns false.
    if (Module_Kavelund::Initialization_State() == Module_Kavelund::InitState::Ended) return;
    g_Capture.Direct_Write = true;
    if (g_Program.Compiled)
      Menu_debug->menuAction()->setVisible(false);
    else
      Shape_circle->show();
    // Only a desktop that can tell its taskbar state gets the advice.
    if (kv::Desktop().TaskbarState() >= 0 &&
        !Non_dependant::TaskBar_State_Text().contains(QLatin1String("is in auto-hide")))
      kv::MsgBox(QStringLiteral("Taskbar in auto-hide mode is recommended!"), kv::vbOKOnly,
                 QStringLiteral("TaskBar mode"));
    // Stored globally for other windows' placement sums.
    g_Program.Window_Frame_X = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // From here the close box and Alt+F4 are ignored for this window, so the run can only end
    // through Exit.
    Non_dependant::Remove_Close_Menu(this);
    if (g_Program.Compiled) Module_Kavelund::JPEG_bench_to_mess(Jpeg_Timer_Maker);
  });
}

void Form_Kavelund_Full_Startup::Command_Go_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_go_Click"), kForm), [this] {
    Trace(QStringLiteral("*Command_go_Click"));
    // Only option 2, "View recordings", leads to replay; option 1 or no choice goes on to the
    // capture checks.
    if (Option_capture_type[2]->isChecked()) {
      Trace(QStringLiteral("*Command_go_Click 1"));
      // Any capture running from the initialisation is stopped before the replay window opens.
      Module_Kavelund::Stop_All_Captures();
      emit Replay_Window_Wanted();
      Unload();
      return;
    }
    // A saved source has a property number of 0 or more; "-1" means none.
    if (vb::CDbl(kv::Station().Capture_Video_Property) >= 0) {
      emit Capture_Window_Wanted();
      // Without a capture window to go to, this one stays for the operator.
      if (!Non_dependant::Work_Window_Shown(this)) return;
      Unload();
      Trace(QStringLiteral("*Command_go_Click, end"));
      return;
    }
    Trace(QStringLiteral("*Command_go_Click 2"));
    Trace(QStringLiteral("*m_saved_Video_prop_num = ") + kv::Station().Capture_Video_Property);
    // The source window is asked for but this window stays. The operator must restart after
    // choosing, as the message says.
    emit Select_Video_Wanted();
    kv::MsgBox(QStringLiteral("Please select Video Source & Property on the form shown!\r\nThen "
                              "restart program!"),
               kv::vbOKOnly);
  });
}

void Form_Kavelund_Full_Startup::Option_capture_type_Click(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Option_capture_type_Click"), kForm), [this, index] {
    // Crop options only apply to capture (index 1), so the frame is greyed out for replay.
    Frame_camera_options->setEnabled(index == 1);
    Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("capture_type"),
                                 QString::number(index));
  });
}

void Form_Kavelund_Full_Startup::Command_custom_Click() {
  const std::optional<QString> answer =
      kv::Dialogs().InputBox(QStringLiteral("Enter crop size!"), QStringLiteral("Custom crop size"),
                             Option_crop[5]->text());
  // Cancel gives the empty text, which is stored and reads back as the
  // default crop; any other answer must be a crop.
  const QString crop = answer.value_or(QString()).trimmed();
  // A rejected crop leaves both the caption and the stored setting unchanged; the empty text is
  // stored without a check.
  if (!crop.isEmpty() && !kv::Accept_Custom_Crop(crop)) return;
  Option_crop[5]->setText(crop);
  Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("customcrop"), crop);
}

void Form_Kavelund_Full_Startup::Option_quality_Click(int index) {
  // The caption is passed, not the index, so Station resolves it against the same kQualityCaptions
  // table.
  kv::Station().Choose_Quality(Option_quality[static_cast<size_t>(index)]->text());
}

void Form_Kavelund_Full_Startup::Select_Quality(const QString& caption) {
  // Every button whose caption equals the text is checked. A caption that matches none leaves the
  // current choice as it is.
  for (QRadioButton* option : Option_quality)
    if (option->text() == caption) option->setChecked(true);
}

void Form_Kavelund_Full_Startup::Unload() {
  // Hidden first, so the window disappears even if Unload_Form's close is refused and it stays
  // loaded.
  hide();
  Non_dependant::Unload_Form(this);
}
