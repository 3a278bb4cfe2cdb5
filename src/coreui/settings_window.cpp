/*
 * Builds the settings window in code, fills its controls from the station settings through
 * Show_Settings, and runs Show_Settings again whenever the settings emit Changed. The click
 * handlers hand each choice to the station settings inside kv::Trap, so the display follows the
 * settings. After a crop choice that fails, the window redraws from the settings itself. The video
 * delay is taken when the delay box loses focus, seen through an event filter. Close and Select
 * Video Source only emit signals, and the window's owner acts on them.
 */
#include "coreui/settings_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/core_resources.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"

namespace {

// Used as the window's object name and as the form name in each handler's trap.
const QString kForm = QStringLiteral("Form_Kavelund_settings");

// Every read and write here goes to the one settings object that kv::Station returns.
kv::Station_Settings& Settings() {
  return kv::Station();
}

}  // namespace

Form_Kavelund_settings::Form_Kavelund_settings() : QWidget(nullptr) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Kavelund settings"));
  // Closing with the close box deletes the window; the Close button only hides it.
  setAttribute(Qt::WA_DeleteOnClose);
  // 6615 x 5550 twips.
  resize(441, 370);
  // Build must come first, because Show_Settings uses the controls that Build makes.
  Build();
  // The window shows the settings in force, and follows them.
  Show_Settings();
  // The connection is made with this as context, so it ends when the window is deleted.
  connect(&Settings(), &kv::Station_Settings::Changed, this, [this] { Show_Settings(); });
}

Form_Kavelund_settings::~Form_Kavelund_settings() {
  // No focus-out handling while the window is being taken down.
  Text_video_delay->removeEventFilter(this);
}

void Form_Kavelund_settings::Build() {
  auto* root = new QVBoxLayout(this);
  auto* menu_bar = new QMenuBar(this);
  // The Form menu has no entries; only Debug has entries.
  menu_bar->addMenu(QStringLiteral("Form"));
  QMenu* debug = menu_bar->addMenu(QStringLiteral("Debug"));
  item_load_settings = debug->addAction(QStringLiteral("Load settings"));
  item_load_settings->setObjectName(QStringLiteral("item_load_settings"));
  item_option_click = debug->addAction(QStringLiteral("Option_click"));
  item_option_click->setObjectName(QStringLiteral("item_option_click"));
  connect(item_load_settings, &QAction::triggered, this, [this] { Load_Kavelund_Settings(); });
  // This debug entry always chooses operating mode 1, as a click on the second mode option would.
  connect(item_option_click, &QAction::triggered, this, [this] { Option_mode_Click(1); });
  root->setMenuBar(menu_bar);

  // Crops: three frames acting as one group of options.
  auto* frame_crop = new QGroupBox(QStringLiteral("Video Cropping"), this);
  frame_crop->setObjectName(QStringLiteral("Frame_Crop(0)"));
  auto* crop_layout = new QGridLayout(frame_crop);
  auto* portrait = new QGroupBox(QStringLiteral("\"Portrait\""), frame_crop);
  portrait->setObjectName(QStringLiteral("Frame_vertical_crops"));
  auto* landscape = new QGroupBox(QStringLiteral("\"Landscape\""), frame_crop);
  landscape->setObjectName(QStringLiteral("Frame_horizontal_crops"));
  auto* custom = new QGroupBox(QStringLiteral("Custom"), frame_crop);
  custom->setObjectName(QStringLiteral("Frame_Custom_Crop"));
  auto* portrait_layout = new QVBoxLayout(portrait);
  auto* landscape_layout = new QVBoxLayout(landscape);
  auto* custom_layout = new QVBoxLayout(custom);
  // One group across the three frames, so only one crop option is checked among all of them; each
  // button's id is its crop index.
  crop_group_ = new QButtonGroup(this);
  for (int i = 0; i <= kv::kCustomCropIndex; ++i) {
    auto* option = new QRadioButton(Settings().Crop_Caption(i));
    option->setObjectName(QStringLiteral("Option_crop(%1)").arg(i));
    // Options 0 to 4 go into Portrait, 5 and 6 into Landscape and the rest into Custom; each
    // lambda captures its own i, so a click passes that option's index.
    crop_group_->addButton(option, i);
    (i < 5 ? portrait_layout : i < 7 ? landscape_layout : custom_layout)->addWidget(option);
    connect(option, &QRadioButton::clicked, this, [this, i] { Option_crop_Click(i); });
    Option_crop[static_cast<size_t>(i)] = option;
  }
  // The custom option is coloured apart, since its caption is the custom crop text and not a fixed
  // size.
  Option_crop[kv::kCustomCropIndex]->setStyleSheet(QStringLiteral("color: magenta"));
  Command_custom = new QPushButton(QStringLiteral("Enter custom crop"), custom);
  Command_custom->setObjectName(QStringLiteral("Command_custom"));
  custom_layout->addWidget(Command_custom);
  connect(Command_custom, &QPushButton::clicked, this, [this] { Command_custom_Click(); });
  What2 = new QPushButton(QStringLiteral("What is this?"), frame_crop);
  What2->setObjectName(QStringLiteral("What2"));
  connect(What2, &QPushButton::clicked, this, [this] { What2_Click(); });
  Label_ROTATED = new QLabel(QStringLiteral("Needs Rotated camera!"), frame_crop);
  Label_ROTATED->setObjectName(QStringLiteral("Label_ROTATED"));
  Label_ROTATED->setStyleSheet(QStringLiteral("color: blue"));
  Label_ROTATED->hide();
  // Portrait spans three rows of column 0; Landscape, Custom and the help button stack in column
  // 1, and the rotated-camera note runs across both columns below.
  crop_layout->addWidget(portrait, 0, 0, 3, 1);
  crop_layout->addWidget(landscape, 0, 1);
  crop_layout->addWidget(custom, 1, 1);
  crop_layout->addWidget(What2, 2, 1);
  crop_layout->addWidget(Label_ROTATED, 3, 0, 1, 2);
  root->addWidget(frame_crop);

  auto* row = new QHBoxLayout();
  auto* frame_mode = new QGroupBox(QStringLiteral("Operating mode"), this);
  frame_mode->setObjectName(QStringLiteral("Frame_op_MODE"));
  auto* mode_layout = new QVBoxLayout(frame_mode);
  // The two mode captions come from kOperatingModes; the loop index is what Option_mode_Click
  // receives.
  for (int i = 0; i < 2; ++i) {
    auto* option =
        new QRadioButton(QString::fromLatin1(kv::kOperatingModes[size_t(i)]), frame_mode);
    option->setObjectName(QStringLiteral("Option_mode(%1)").arg(i));
    mode_layout->addWidget(option);
    connect(option, &QRadioButton::clicked, this, [this, i] { Option_mode_Click(i); });
    Option_mode[static_cast<size_t>(i)] = option;
  }
  row->addWidget(frame_mode);

  auto* frame_quality = new QGroupBox(QStringLiteral("Initial JPG quality"), this);
  frame_quality->setObjectName(QStringLiteral("Frame_initial_quality"));
  auto* quality_layout = new QGridLayout(frame_quality);
  for (int i = 0; i < 4; ++i) {
    auto* option =
        new QRadioButton(QString::fromLatin1(kv::kQualityCaptions[size_t(i)]), frame_quality);
    option->setObjectName(QStringLiteral("Option_quality(%1)").arg(i));
    // The four quality options form a 2 x 2 grid, with i / 2 as the row and i % 2 as the column:
    // option 3 sits at row 1, column 1. The help button fills row 2.
    quality_layout->addWidget(option, i / 2, i % 2);
    connect(option, &QRadioButton::clicked, this, [this, i] { Option_quality_Click(i); });
    Option_quality[static_cast<size_t>(i)] = option;
  }
  Command_what1 = new QPushButton(QStringLiteral("What is this?"), frame_quality);
  Command_what1->setObjectName(QStringLiteral("Command_what1"));
  quality_layout->addWidget(Command_what1, 2, 0, 1, 2);
  connect(Command_what1, &QPushButton::clicked, this, [this] { Command_what1_Click(); });
  row->addWidget(frame_quality);

  auto* frame_delay = new QGroupBox(QStringLiteral("Video delay"), this);
  frame_delay->setObjectName(QStringLiteral("Frame_video_pipe"));
  auto* delay_layout = new QVBoxLayout(frame_delay);
  Text_video_delay = new QLineEdit(frame_delay);
  Text_video_delay->setObjectName(QStringLiteral("Text_video_delay"));
  Text_video_delay->setAlignment(Qt::AlignRight);
  Text_video_delay->setStyleSheet(QStringLiteral("color: blue"));
  // The filter lets eventFilter see the box losing focus, which is when the typed delay is
  // applied.
  Text_video_delay->installEventFilter(this);
  delay_layout->addWidget(Text_video_delay);
  row->addWidget(frame_delay);
  root->addLayout(row);

  auto* buttons = new QHBoxLayout();
  Command_select_video = new QPushButton(QStringLiteral("Select Video Source"), this);
  Command_select_video->setObjectName(QStringLiteral("Command_select_video"));
  connect(Command_select_video, &QPushButton::clicked, this,
          [this] { Command_select_video_Click(); });
  Command_settings_Close = new QPushButton(QStringLiteral("Close"), this);
  Command_settings_Close->setObjectName(QStringLiteral("Command_settings_Close"));
  connect(Command_settings_Close, &QPushButton::clicked, this,
          [this] { Command_settings_Close_Click(); });
  buttons->addWidget(Command_select_video);
  buttons->addStretch();
  buttons->addWidget(Command_settings_Close);
  root->addLayout(buttons);
}

bool Form_Kavelund_settings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text_video_delay && event->type() == QEvent::FocusOut)
    Text_video_delay_LostFocus();
  // The filter only watches; it hands the event on and does not consume it, so the box still gets
  // its focus-out.
  return QWidget::eventFilter(watched, event);
}

void Form_Kavelund_settings::Show_Settings() {
  const kv::Station_Settings& settings = Settings();
  // The custom option's caption is the custom crop text currently in force.
  Option_crop[kv::kCustomCropIndex]->setText(settings.Custom_Crop);
  // The options sit in three frames; the group keeps exactly one chosen.
  Option_crop[size_t(settings.Crop_Index)]->setChecked(true);
  Label_ROTATED->setVisible(settings.Rotated_Camera);
  // Marathon_Mode checks the second mode option; otherwise the first one is checked.
  Option_mode[settings.Marathon_Mode ? 1 : 0]->setChecked(true);
  for (QRadioButton* option : Option_quality)
    if (option->text() == QString::number(settings.JPEG_Quality)) option->setChecked(true);
  // The text is set only when it differs, so a change to some other setting leaves the cursor and
  // edit state of the delay box alone.
  if (Text_video_delay->text() != settings.Video_Delay)
    Text_video_delay->setText(settings.Video_Delay);
}

// Returns what kv::Trap returns for parsing and applying the crop, which Option_crop_Click also
// treats as true on success.
bool Form_Kavelund_settings::Set_My_Crop(const QString& text) {
  // The whole text is checked before anything is set, so a bad crop leaves
  // the previous one in force everywhere.
  return kv::Trap(kv::OfForm(QStringLiteral("Set_My_Crop"), kForm),
                  [&] { Settings().Apply_Crop(kv::Parse_Crop(text)); });
}

void Form_Kavelund_settings::Option_crop_Click(int index) {
  const bool ok = kv::Trap(kv::OfForm(QStringLiteral("Option_crop_Click"), kForm),
                           [&] { Settings().Choose_Crop(index); });
  // After a failure, the clicked option is still checked although the settings did not take it, so
  // the controls are redrawn from the settings.
  if (!ok) Show_Settings();
}

void Form_Kavelund_settings::Option_mode_Click(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Option_mode_Click"), kForm), [&] {
    // The index is checked before it is used in the array; an index out of range raises a
    // subscript error inside the trap.
    if (index < 0 || index > 1) vb::Raise(vb::kSubscript);
    // The mode is handed over by its caption, not by its index.
    Settings().Choose_Mode(Option_mode[static_cast<size_t>(index)]->text());
  });
}

void Form_Kavelund_settings::Option_quality_Click(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Option_quality_Click"), kForm), [&] {
    if (index < 0 || index > 3) vb::Raise(vb::kSubscript);
    // The quality is handed over as the option's caption text, the same text Show_Settings matches
    // against the quality number.
    Settings().Choose_Quality(Option_quality[static_cast<size_t>(index)]->text());
  });
}

void Form_Kavelund_settings::Command_custom_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_custom_Click"), kForm), [&] {
    // The input box starts with the custom option's caption, which is the custom crop in force.
    const auto answer = kv::Dialogs().InputBox(QStringLiteral("Enter crop size!"),
                                               QStringLiteral("Custom crop size"),
                                               Option_crop[kv::kCustomCropIndex]->text());
    // Cancel keeps the custom crop as it was.
    if (!answer) return;
    QString why;
    // The answer is trimmed first; when the settings refuse it, they fill why, and that reason is
    // shown to the user.
    if (!Settings().Set_Custom_Crop(answer->trimmed(), &why))
      kv::MsgBox(why, kv::vbExclamation, QStringLiteral("Custom crop size"));
  });
}

void Form_Kavelund_settings::Text_video_delay_LostFocus() {
  kv::Trap(kv::OfForm(QStringLiteral("Text_video_delay_LostFocus"), kForm), [&] {
    // An accepted delay needs nothing more here.
    if (Settings().Set_Video_Delay(Text_video_delay->text())) return;
    Non_dependant::Beep();
    // The box shows the delay in force, so what it shows is a number.
    Text_video_delay->setText(Settings().Video_Delay);
  });
}

void Form_Kavelund_settings::What2_Click() {
  // The help text is looked up in the core resources by key and shown in a box with only an OK
  // button.
  kv::MsgBox(kv::Core_Resource_Text(QStringLiteral("VCROP")), kv::vbOKOnly);
}

void Form_Kavelund_settings::Command_what1_Click() {
  kv::MsgBox(kv::Core_Resource_Text(QStringLiteral("JPGQ")), kv::vbOKOnly);
}

void Form_Kavelund_settings::Command_select_video_Click() {
  // The window does not open the source selection itself; its owner handles the signal.
  kv::Trap(kv::OfForm(QStringLiteral("Command_select_video_Click"), kForm),
           [this] { emit Select_Video_Wanted(); });
}

void Form_Kavelund_settings::Command_settings_Close_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_settings_Close_Click"), kForm),
           [this] { emit Settings_Summary_Wanted(); });
  // The window is hidden even when the trap caught a failure in the signal's handlers, and it
  // stays in memory, so it can be shown again.
  hide();
}

void Form_Kavelund_settings::Load_Kavelund_Settings() {
  // Loading goes through the settings; the window follows through its Changed connection whenever
  // the settings report a change.
  kv::Trap(kv::OfForm(QStringLiteral("Load_Kavelund_Settings"), kForm), [] { Settings().Load(); });
}

QString Form_Kavelund_settings::Get_Saved_Settings() const {
  // The summary comes from the settings object, not from the window's controls.
  return Settings().Saved_Settings_Text();
}
