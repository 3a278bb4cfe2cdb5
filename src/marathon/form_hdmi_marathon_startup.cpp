/*
 * The program's start window holds a menu bar and a fixed-size stage. A Picture_Show drives the
 * stage: its Zoomed signal resizes and rescales the picture, Blended lays the titled copy over it
 * step by step, and Finished may bring up the settings panel with Go and Change parameters. An
 * activation runs Form_Activate, which loads the form first if needed and starts the show. The
 * lost_to_dialog_ and back_from_settings_ flags keep a return from a dialog or the settings window
 * from starting the show again.
 */
#include "marathon/form_hdmi_marathon_startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/named_controls.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "marathon/marathon_names.h"
#include "marathon/startup_pictures.h"
#include "marathon/window_place.h"
#include "platform/dialog_provider.h"

using kv::Named;
using kvmar::kStartForm;

namespace {

// The stage's fixed size; Zoom_Step centres each zoom step on its middle.
constexpr int kStageWidth = 723;
constexpr int kStageHeight = 483;

// Builds the location passed to kv::Trap from the procedure name and the form's name.
QString Loc(const char* proc) {
  return kv::OfSub(QString::fromLatin1(proc), kStartForm);
}

// The stage: draws what the show has drawn so far.
class Stage_Box : public QWidget {
 public:
  // Holds a reference to the form's stage_, so each update() paints whatever stage_ holds at that
  // moment.
  Stage_Box(QWidget* parent, const QImage& image) : QWidget(parent), image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Null before the first zoom step of a show.
    if (image_.isNull())
      p.fillRect(rect(), palette().window());
    else
      p.drawImage(rect(), image_);
  }

 private:
  const QImage& image_;
};

}  // namespace

QString Form_HDMI_marathon_Startup::Summary_Text(const QString& saved_settings,
                                                 const QString& source, bool found) {
  // Lines are joined with CR LF, and the warning is added only when no capture source was found.
  QString text = saved_settings + QStringLiteral("\r\nVideo capture source : ") + source;
  if (!found) text += QStringLiteral("\r\nNB! You need to select Video capture source! ");
  return text;
}

Form_HDMI_marathon_Startup::Form_HDMI_marathon_Startup(std::function<bool()> source_found)
    : QWidget(nullptr, Qt::Window), source_found_(std::move(source_found)) {
  setObjectName(kStartForm);
  setWindowTitle(QStringLiteral("Kavelund/HDMI Start Form"));
  Build();
  // The show's three signals drive the zoom, the blend and the closing panel.
  connect(&show_, &kvmar::Picture_Show::Zoomed, this, [this](QSize size) { Zoom_Step(size); });
  connect(&show_, &kvmar::Picture_Show::Blended, this, [this](int a) { Do_Alpha_Blend(a); });
  connect(&show_, &kvmar::Picture_Show::Finished, this, [this] { Show_Finished(); });
}

Form_HDMI_marathon_Startup::~Form_HDMI_marathon_Startup() = default;

void Form_HDMI_marathon_Startup::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  Menu_bar = Named(new QMenuBar(this), "Menu_bar");
  root->setMenuBar(Menu_bar);
  menu_form = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Form"), "menu_form");
  QAction* exit = kv::Add_Named_Item(menu_form, QStringLiteral("Exit"), "item_exit", this,
                                     [] { Module_Kavelund::Kavelund_exit(); });
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  // Opening Form with Ctrl held reveals the hidden Debug menu.
  connect(menu_form, &QMenu::aboutToShow, this, [this] { menu_form_click(); });
  QMenu* help = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Help"), "menu_help");
  kv::Add_Named_Item(help, QStringLiteral("About"), "item_about", this, [this] {
    kv::Trap(Loc("item_about_Click"), [this] { emit About_Wanted(); });
  });
  QMenu* diagnostics =
      kv::Add_Named_Menu(Menu_bar, QStringLiteral("Diagnostics"), "menu_diagnostics");
  kv::Add_Named_Item(diagnostics, QStringLiteral("JPEG Benchmark"), "item_jpeg_bench", this,
                     [this] {
                       Module_Kavelund::JPEG_bench_to_mess(Jpeg_Timer_Maker);
                       Module_Kavelund::JPEG_BENCH_to_MSGBOX();
                     });
  menu_debug = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Debug"), "menu_debug");
  kv::Add_Named_Item(menu_debug, QStringLiteral("zoom in"), "item_zoom_in", this, [this] {
    // The panel is hidden first because the zoom resizes Picture1, which holds it.
    Frame_save_params->hide();
    ZOOM_IN_PIC();
  });
  kv::Add_Named_Item(menu_debug, QStringLiteral("Show Startup Pic"), "item_show_startup_pic", this,
                     [this] { Show_Startup_Pic(); });
  kv::Add_Named_Item(menu_debug, QStringLiteral("Marathon reg"), "item_marathon_reg", this,
                     [this] { emit Marathon_Register_Wanted(); });
  kv::Add_Named_Item(menu_debug, QStringLiteral("Picture1 sizes"), "item_picture_sizes", this,
                     [this] { item_picture_sizes_Click(); });
  // Hidden until menu_form_click finds Ctrl down.
  menu_debug->menuAction()->setVisible(false);

  auto* area = new QWidget(this);
  area->setFixedSize(kStageWidth, kStageHeight);
  area->setAutoFillBackground(true);
  QPalette dark = area->palette();
  dark.setColor(QPalette::Window, QColor(16, 24, 40));
  area->setPalette(dark);
  root->addWidget(area);
  // Shares stage_ by reference, so the form repaints it simply by changing stage_.
  Picture1 = Named(new Stage_Box(area, stage_), "Picture1");
  Picture1->setGeometry(0, 0, kStageWidth, kStageHeight);

  // A child of Picture1, so Display_Settings places it in Picture1's coordinates.
  Frame_save_params =
      Named(new QGroupBox(QStringLiteral("Current Parameters:"), Picture1), "Frame_save_params");
  Frame_save_params->setAutoFillBackground(true);
  QPalette lilac = Frame_save_params->palette();
  lilac.setColor(QPalette::Window, QColor(192, 192, 255));
  Frame_save_params->setPalette(lilac);
  auto* frame = new QVBoxLayout(Frame_save_params);
  Label_saved_params = Named(new QLabel(Frame_save_params), "Label_saved_params");
  Label_saved_params->setAlignment(Qt::AlignCenter);
  Label_saved_params->setFrameShape(QFrame::Box);
  Label_saved_params->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192)"));
  Label_saved_params->setMinimumWidth(360);
  frame->addWidget(Label_saved_params);
  auto* buttons = new QHBoxLayout();
  Command_Go = Named(new QPushButton(QStringLiteral("Go!"), Frame_save_params), "Command_Go");
  Command_Change_Params =
      Named(new QPushButton(QStringLiteral("Change parameters"), Frame_save_params),
            "Command_Change_Params");
  buttons->addWidget(Command_Go);
  buttons->addWidget(Command_Change_Params);
  frame->addLayout(buttons);
  // Hidden until a show with summary_after_show_ finishes.
  Frame_save_params->hide();
  connect(Command_Go, &QPushButton::clicked, this, [this] { Command_Go_Click(); });
  connect(Command_Change_Params, &QPushButton::clicked, this,
          [this] { Command_Change_Params_Click(); });
  // Fixed after building, so moving and resizing Picture1 never resizes the window.
  setFixedSize(sizeHint());
}

void Form_HDMI_marathon_Startup::Form_Load() {
  // Loaded afresh, its next activation shows the start picture.
  back_from_settings_ = false;
  kv::Trap(Loc("Form_Load"), [this] {
    Module_Kavelund::Kavelund_Initialization();
    // Mark_Loaded runs once after start or after Restart_program.
    if (!loaded_) Non_dependant::Mark_Loaded(this);
    loaded_ = true;
    QString caption = QStringLiteral("Kavelund/HDMI Start Form");
    // " IDE" is added when g_Program.Compiled is false.
    if (!g_Program.Compiled) caption += QStringLiteral(" IDE");
    kvmar::Restore_Place(*this, kStartForm);
    // Hidden again on every load, even after Ctrl revealed it.
    menu_debug->menuAction()->setVisible(false);
    // The way out is Exit: closed, it would leave the program without a window.
    Non_dependant::Remove_Close_Menu(this);
    setWindowTitle(caption + u' ' + g_Program.Version);
  });
}

void Form_HDMI_marathon_Startup::Restart_program() {
  // Only clears loaded_, so the next activation runs Form_Load again.
  loaded_ = false;
}

void Form_HDMI_marathon_Startup::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (!isActiveWindow()) {
    // Back from a message box is no new activation; back from a window is.
    const QWidget* now = QApplication::activeWindow();
    // The flag is true when the newly active window is modal or a QDialog. A null active window,
    // such as another application taking focus, counts as leaving to a window.
    lost_to_dialog_ = now && (now->isModal() || qobject_cast<const QDialog*>(now));
    return;
  }
  // For example, Change parameters sets back_from_settings_, the settings window takes the focus,
  // and the return skips the show once. Both flags are cleared on every activation.
  if (!lost_to_dialog_ && !back_from_settings_) Form_Activate();
  lost_to_dialog_ = false;
  back_from_settings_ = false;
}

void Form_HDMI_marathon_Startup::Form_Activate() {
  // The first activation loads the form before showing anything.
  if (!loaded_) Form_Load();
  Show_Startup_Pic();
}

void Form_HDMI_marathon_Startup::Show_Startup_Pic() {
  kv::Trap(Loc("Show_Startup_Pic"), [this] {
    Frame_save_params->hide();
    // The number comes from Non_dependant::Random_Int over kvmar::kStartPictures.
    picture_number_ = Non_dependant::Random_Int(kvmar::kStartPictures);
    picture_ = kvmar::Startup_Picture(picture_number_);
    mTrace::Trace_Items({QStringLiteral("ShowStartup_pic obj_dib = ") +
                         QString::number(picture_.width()) + u'*' +
                         QString::number(picture_.height())});
    // A show started here ends with the settings panel.
    summary_after_show_ = true;
    // Cleared so Stage_Box paints the window colour until the first zoom step.
    stage_ = QImage();
    Picture1->update();
    mTrace::Trace_Items({QStringLiteral("Before zoom ") + QString::number(Picture1->width()) +
                         u'*' + QString::number(Picture1->height())});
    show_.Start(kStageWidth);
  });
}

void Form_HDMI_marathon_Startup::ZOOM_IN_PIC() {
  kv::Trap(Loc("ZOOM_IN_PIC"), [this] {
    // Falls back to picture 1 when none is shown yet. This show ends without the panel.
    if (picture_.isNull()) picture_ = kvmar::Startup_Picture(1);
    summary_after_show_ = false;
    show_.Start(kStageWidth);
  });
}

void Form_HDMI_marathon_Startup::Zoom_Step(QSize size) {
  kv::Trap(Loc("ZOOM_IN_PIC"), [&] {
    // Centred on the stage: a step of 361 by 241 goes to 181, 121, since the centre is 361, 241.
    const int cx = kStageWidth / 2, cy = kStageHeight / 2;
    Picture1->setGeometry(cx - size.width() / 2, cy - size.height() / 2, size.width(),
                          size.height());
    // Scaled afresh from picture_ each step, aspect ignored, so no quality is lost across steps.
    stage_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Picture1->update();
  });
}

void Form_HDMI_marathon_Startup::Do_Alpha_Blend(int alpha) {
  kv::Trap(Loc("Do_Alpha_Blend"), [&] {
    // The step with alpha 1 builds blend_ once per show, at Picture1's size after the zoom.
    if (alpha == 1) {
      mTrace::Trace_Items({QStringLiteral("After zoom ") + QString::number(Picture1->width()) +
                           u'*' + QString::number(Picture1->height())});
      // The picture with the title over it: a light copy, the blue one on top.
      blend_ = picture_.scaled(Picture1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
      // Converted so the painter below can draw on it; with no zoom step yet, stage_ takes the
      // titled copy itself.
      stage_ = stage_.isNull() ? blend_ : stage_.convertToFormat(QImage::Format_RGB32);
      QPainter p(&blend_);
      p.setRenderHint(QPainter::TextAntialiasing);
      QFont title(QStringLiteral("Arial"), 48, QFont::Bold);
      p.setFont(title);
      const int ascent = QFontMetrics(title).ascent();
      const double w = blend_.width(), h = blend_.height();
      p.setPen(QColor(192, 255, 255));
      // The light copy sits slightly right and below the blue one, which is drawn last and so lies
      // on top.
      p.drawText(QPointF(0.205 * w, 0.074 * h + ascent), QStringLiteral("Kavelund/HDMI"));
      p.setPen(QColor(0, 0, 255));
      p.drawText(QPointF(0.2 * w, 0.07 * h + ascent), QStringLiteral("Kavelund/HDMI"));
    }
    // blend_ stays null until a step with alpha 1 has run.
    if (blend_.isNull()) return;
    // Each step lays the title copy over the result of the step before.
    QPainter p(&stage_);
    // Each step paints blend_ at alpha / 255 over the previous result, so the title builds up over
    // the steps.
    p.setOpacity(alpha / 255.0);
    p.drawImage(0, 0, blend_);
    p.end();
    Picture1->update();
  });
}

void Form_HDMI_marathon_Startup::Show_Finished() {
  // Only a show started by Show_Startup_Pic ends with the panel.
  if (summary_after_show_) Display_Settings();
}

void Form_HDMI_marathon_Startup::Display_Settings() {
  kv::Trap(Loc("Display_Settings"), [this] {
    kv::Station_Settings& settings = kv::Station();
    // Loaded afresh, so the panel shows what is stored now.
    settings.Load();
    const bool found = !source_found_ || source_found_();
    Label_saved_params->setText(
        Summary_Text(settings.Saved_Settings_Text(), settings.Capture_Friendly_Name, found));
    Frame_save_params->adjustSize();
    // Centred across Picture1 and placed 20 pixels above its bottom edge.
    Frame_save_params->move((Picture1->width() - Frame_save_params->width()) / 2,
                            Picture1->height() - Frame_save_params->height() - 20);
    Frame_save_params->show();
    // Raised so the panel stays above the stage's picture.
    Frame_save_params->raise();
  });
}

void Form_HDMI_marathon_Startup::menu_form_click() {
  if (Non_dependant::Ctrl_Down()) menu_debug->menuAction()->setVisible(true);
}

void Form_HDMI_marathon_Startup::Command_Go_Click() {
  // The station's marathon mode goes with the signal before the form hides itself.
  emit Go_Wanted(kv::Station().Marathon_Mode);
  hide();
}

void Form_HDMI_marathon_Startup::Command_Change_Params_Click() {
  // Set before the signal, so the activation on coming back does not restart the show.
  back_from_settings_ = true;
  emit Settings_Window_Wanted();
}

void Form_HDMI_marathon_Startup::item_picture_sizes_Click() {
  // Picture1's width and height appear twice, and the scale modes are fixed text.
  const QString lines[] = {QStringLiteral("picture1 scalewidth*height = %1*%2")
                               .arg(Picture1->width())
                               .arg(Picture1->height()),
                           QStringLiteral("Picture1 width*height = %1*%2")
                               .arg(Picture1->width())
                               .arg(Picture1->height()),
                           QStringLiteral("Picture1 Scalemode = 3"),
                           QStringLiteral("Form sizes = %1*%2/%3*%4")
                               .arg(frameGeometry().width())
                               .arg(frameGeometry().height())
                               .arg(width())
                               .arg(height()),
                           QStringLiteral("Me.ScaleMode = 3")};
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  kv::MsgBox(text);
}

void Form_HDMI_marathon_Startup::Form_QueryUnload() {
  kvmar::Store_Place(*this, kStartForm);
}

void Form_HDMI_marathon_Startup::closeEvent(QCloseEvent* event) {
  // Stopped first so no further zoom or blend step reaches the form as it closes.
  show_.Stop();
  // The window's place is stored for kvmar::Restore_Place at the next load.
  Form_QueryUnload();
  event->accept();
}
