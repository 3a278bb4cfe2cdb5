/*
 * Builds the about window and fills it. The constructor lays out labels, frames and a button at
 * fixed positions taken from design rectangles in twips. Form_Load fills in the version, the date,
 * the disclaimer and the control-box texts. Do_about then asks for the library versions, draws the
 * product picture, sets the data folder and shows the window on top. Texts that may be too wide go
 * through Set_Fitted, and two labels are made clickable through the window's event filter.
 */
#include "coreui/about_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "platform/capture_component.h"
#include "platform/clock.h"
#include "platform/desktop_shell.h"
#include "platform/dialog_provider.h"

namespace {

const QString kForm = QStringLiteral("frmAbout");
const QString kDisclaimer = QStringLiteral("All rights reserved - kavelund.example.org");

// Places a control by its design rectangle in twips (15 to the pixel).
template <typename W>
W* Place(W* w, int left, int top, int width, int height) {
  // Each value passes through kv::Px, so at 15 twips to the pixel a left of 1680 twips becomes 112
  // pixels.
  w->setGeometry(kv::Px(left), kv::Px(top), kv::Px(width), kv::Px(height));
  return w;
}

// Starts from the application font, so the family follows it and only the size, bold and italic
// are set.
QFont Font(double points, bool bold, bool italic = false) {
  QFont f = QApplication::font();
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// Our fonts run wider than the ones the boxes were drawn for: a text that
// does not fit its box gets a smaller size rather than losing its end.
void Set_Fitted(QLabel* label, const QString& text) {
  label->setText(text);
  // The first font seen is stored as the design font. Each later call therefore starts from full
  // size again, not from a font that an earlier, longer text had shrunk.
  if (!label->property("kv_design_font").isValid())
    label->setProperty("kv_design_font", label->font());
  // The label's width must already be set, as Place does, because the loop compares against it.
  // The loop shrinks in steps of 0.5 points and stops once the size is 6 points or less. A 9.75
  // point design font can thus end at 5.75 points even if the text still does not fit.
  QFont font = label->property("kv_design_font").value<QFont>();
  label->setFont(font);
  // The label's own measure: the text's extent with the frame and margins.
  while (font.pointSizeF() > 6.0 && label->sizeHint().width() > label->width()) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
  }
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, bool border) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  // Bordered labels get a plain box frame.
  if (border) l->setFrameStyle(QFrame::Box | QFrame::Plain);
  return l;
}

QGroupBox* Frame(QWidget* parent, const char* name, const QString& caption) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(QString::fromLatin1(name));
  return g;
}

}  // namespace

namespace kv {

QPixmap Product_Picture(const QString& resource) {
  // Only this one resource name is drawn. Any other name gives a null pixmap, which
  // Load_Product_Picture then leaves unsized.
  if (resource != QLatin1String("KAVELUND_LOGGA")) return {};
  // 4815 x 1815 twips: the product name over a finish line on the water.
  QPixmap picture(321, 121);
  QPainter p(&picture);
  QLinearGradient water(0, 0, 0, 121);
  water.setColorAt(0, QColor(20, 60, 130));
  water.setColorAt(1, QColor(70, 150, 210));
  p.fillRect(picture.rect(), water);
  p.setPen(QPen(QColor(230, 30, 30), 3));
  p.drawLine(250, 8, 250, 113);
  p.setPen(Qt::white);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(44);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(10, 10, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kavelund"));
  font.setPixelSize(18);
  font.setBold(false);
  p.setFont(font);
  p.drawText(QRect(12, 72, 300, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("photo finish and race timing"));
  return picture;
}

}  // namespace kv

frmAbout::frmAbout()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(kForm);
  // The window deletes itself when it closes, so a pointer to it must not be used once it has been
  // closed.
  setAttribute(Qt::WA_DeleteOnClose);
  Build();
}

void frmAbout::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QMenuBar(this);
  root->setMenuBar(bar);
  Menu_Form = bar->addMenu(QStringLiteral("Form"));
  Menu_Form->setObjectName(QStringLiteral("Menu_Form"));
  // Runs Menu_Form_Click each time the Form menu is about to open, and that is where the Debug
  // menu is toggled.
  connect(Menu_Form, &QMenu::aboutToShow, this, [this] { Menu_Form_Click(); });
  item_print = kv::Add_Named_Item(Menu_Form, QStringLiteral("Print"), "item_print", this,
                                  [this] { item_print_Click(); });
  menu_debug = bar->addMenu(QStringLiteral("Debug"));
  menu_debug->setObjectName(QStringLiteral("menu_debug"));
  item_date_formats =
      kv::Add_Named_Item(menu_debug, QStringLiteral("Date formats"), "item_date_formats", this,
                         [this] { item_date_formats_Click(); });

  // The design is in twips; 7755 x 8520 for the whole window.
  auto* canvas = new QWidget(this);
  // Children are placed at absolute positions on this fixed-size canvas rather than by the layout.
  canvas->setFixedSize(517, 560);
  root->addWidget(canvas);

  Picture_company = Place(Label(canvas, "Picture_company", {}, false), 0, 0, 1560, 1800);
  // Filtered so that a left-button release on it reaches Picture_company_Click, since a QLabel has
  // no click signal.
  Picture_company->installEventFilter(this);
  Picture_product = Place(Label(canvas, "Picture_product", {}, false), 1680, 0, 4815, 1815);
  Lbldescription =
      Place(Label(canvas, "Lbldescription", QStringLiteral("Program description"), false), 120,
            2040, 4500, 372);
  Lbldescription->setFont(Font(9.75, true));

  Frame_version = Place(Frame(canvas, "Frame_version", QStringLiteral("Program Version info")), 120,
                        2520, 6495, 1092);
  Lblversion = Place(Label(Frame_version, "Lblversion", QStringLiteral("Program version"), true),
                     144, 240, 5532, 348);
  Lblversion->setFont(Font(9.75, true));
  Lbl_filedate = Place(Label(Frame_version, "Lbl_filedate", {}, true), 120, 624, 5532, 372);
  Lbl_filedate->setFont(Font(9.75, true));

  Lbldisclaimer = Place(Label(canvas, "Lbldisclaimer", {}, false), 120, 3696, 7332, 372);
  Lbldisclaimer->setFont(Font(12, true, true));

  Frame_technical = Place(Frame(canvas, "Frame_technical", QStringLiteral("Technical info")), 72,
                          4248, 7524, 2508);
  Frame_compat =
      Place(Frame(Frame_technical, "Frame_compat", QStringLiteral("Compatibility flags")), 24, 240,
            3276, 492);
  Lbl_AppFlags = Place(Label(Frame_compat, "Lbl_AppFlags", {}, true), 75, 192, 2964, 252);
  Lbl_AppFlags->setFont(Font(8.25, true));
  Frame_OrvoGraphics =
      Place(Frame(Frame_technical, "Frame_OrvoGraphics", QStringLiteral("OrvoGraphics version")),
            3360, 240, 3300, 492);
  Lbl_OrvoGraphics =
      Place(Label(Frame_OrvoGraphics, "Lbl_OrvoGraphics", {}, true), 75, 192, 3036, 252);
  Lbl_OrvoGraphics->setFont(Font(8.25, true));
  Frame_Phidget_version =
      Place(Frame(Frame_technical, "Frame_Phidget_version", QStringLiteral("Phidget version")), 48,
            816, 4356, 756);
  Label_phidget_version =
      Place(Label(Frame_Phidget_version, "Label_phidget_version", {}, true), 72, 192, 4188, 420);
  Label_phidget_version->setWordWrap(true);
  Frame_OrvoCap = Place(Frame(Frame_technical, "Frame_OrvoCap", QStringLiteral("OrvoCap version")),
                        4464, 840, 2868, 588);
  Lbl_orvocap = Place(Label(Frame_OrvoCap, "Lbl_orvocap", {}, true), 72, 192, 2604, 300);
  Frame_ControlBox =
      Place(Frame(Frame_technical, "Frame_ControlBox", QStringLiteral("Kavelund ControlBox")), 48,
            1632, 4380, 588);
  Label_ControlBox =
      Place(Label(Frame_ControlBox, "Label_ControlBox", {}, true), 75, 270, 4170, 255);
  Label_ControlBox->setFont(Font(8.25, true));
  Lbl_IP = Place(Label(Frame_technical, "Lbl_IP", {}, false), 48, 1968, 4692, 252);
  Lbl_IP->setFont(Font(9.75, true));

  Frame_user_Appdata =
      Place(Frame(canvas, "Frame_user_Appdata", QStringLiteral("\"USER Appdata\" folder at")), 72,
            6912, 5724, 756);
  Frame_user_Appdata->setFont(Font(9.75, true));
  Label_userapp = Place(Label(Frame_user_Appdata, "Label_userapp", {}, true), 72, 264, 4356, 372);
  Label_userapp->setStyleSheet(QStringLiteral("color: blue"));
  Label_userapp->setToolTip(QStringLiteral("Click to open this folder!"));
  Label_userapp->setCursor(Qt::PointingHandCursor);
  // Filtered in the same way: a click opens the folder whose path is the label's text.
  Label_userapp->installEventFilter(this);

  Command_OK = Place(new QPushButton(QStringLiteral("Ok"), canvas), 2208, 7800, 1935, 495);
  Command_OK->setObjectName(QStringLiteral("Command_OK"));
  Command_OK->setFont(Font(9.75, true));
  connect(Command_OK, &QPushButton::clicked, this, [this] { Command_OK_Click(); });
  // Fixed at its size hint only after every child exists, so the window cannot be resized.
  setFixedSize(sizeHint());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  // Only left-button releases count. The event is still passed on to the base class, so nothing is
  // swallowed.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Label_userapp) Label_userapp_Click();
    if (watched == Picture_company) Picture_company_Click();
  }
  return QWidget::eventFilter(watched, event);
}

void frmAbout::appdata(const QString& folder) {
  Label_userapp->setText(folder);
}

void frmAbout::Form_Load() {
  // Every step runs inside kv::Trap under this procedure's and form's names.
  kv::Trap(kv::OfSub(QStringLiteral("Form_Load"), kForm), [this] {
    setWindowTitle(QStringLiteral("About ") + g_Program.Product_Name);
    // Clears the labels first, so those that the following steps leave unfilled show empty rather
    // than their design text.
    for (QLabel* l : {Lblversion, Lbl_filedate, Lbl_AppFlags, Lbl_OrvoGraphics, Lbl_orvocap,
                      Label_phidget_version})
      l->clear();
    Set_Fitted(Lbl_AppFlags, g_Program.AppCompatFlags);
    Lblversion->setText(QStringLiteral("Version ") + kVersion + QStringLiteral(", Compile date: ") +
                        kCompileDate);
    Set_Fitted(Lbldisclaimer, kDisclaimer);
    Display_Controlbox();
    Lbldescription->setText(g_Program.Product_Name);
    // A compiled program shows its executable's file date, fitted to the label; otherwise today's
    // date is shown in red.
    if (g_Program.Compiled) {
      Set_Fitted(Lbl_filedate, QStringLiteral(".exe Filedate = ") + Non_dependant::FileDate());
    } else {
      Lbl_filedate->setText(Non_dependant::Date_Text());
      Lbl_filedate->setStyleSheet(QStringLiteral("color: red"));
    }
    // The Debug menu starts hidden; a Ctrl-held opening of the Form menu shows it.
    menu_debug->menuAction()->setVisible(false);
    Non_dependant::Mark_Loaded(this);
  });
}

void frmAbout::Display_Controlbox() {
  // Three cases, checked in order: no box opened, a box opened but not attached, and an attached
  // box with its serial.
  if (!g_Capture.Control_Box_Opened)
    Set_Fitted(Label_ControlBox,
               QStringLiteral("No Control Box opened yet (Opened by Capture form)"));
  else if (!g_Capture.Control_Box_Attached)
    Set_Fitted(Label_ControlBox, QStringLiteral("No Control Box attached"));
  else
    Set_Fitted(Label_ControlBox, QStringLiteral("Phidget serial: ") + g_Capture.Phidget_Serial);
}

void frmAbout::Display_OrvoGraphics(const std::function<QString()>& graphics_version) {
  kv::Trap(kv::OfSub(QStringLiteral("Display_OrvoGraphics"), kForm), [&] {
    // The callback is optional, and without one the label shows only its prefix. The version is
    // cut to 64 characters.
    const QString version = graphics_version ? graphics_version() : QString();
    Set_Fitted(Lbl_OrvoGraphics, QStringLiteral("OrvoGraphics: ") + version.left(64));
  });
}

void frmAbout::Display_OrvoCap() {
  QString build;
  try {
    // No component, or any exception while creating it or asking for its build, leaves the text
    // empty.
    if (const auto component = kv::CreateCaptureComponent()) build = component->BuildText();
  } catch (...) {
    build.clear();
  }
  Set_Fitted(Lbl_orvocap, QStringLiteral("OrvoCap: ") + build);
}

void frmAbout::Display_Phidgets() {
  try {
    // Any exception from the library query shows the fallback text instead.
    Label_phidget_version->setText(Module_Kavelund::Control_Box_Library_Version());
  } catch (...) {
    Label_phidget_version->setText(QStringLiteral("No Phidget driver found"));
  }
}

void frmAbout::Load_Product_Picture(const QString& resource) {
  const QPixmap picture = kv::Product_Picture(resource);
  Picture_product->setPixmap(picture);
  // A null picture keeps the label's design size.
  if (!picture.isNull()) Picture_product->resize(picture.size());
  // Centred horizontally in its parent using integer halves: a canvas width of 517 and a picture
  // width of 321 give x = 258 - 160 = 98. The top is kept.
  Picture_product->move(Picture_product->parentWidget()->width() / 2 - Picture_product->width() / 2,
                        Picture_product->y());
  Picture_product->update();
}

void frmAbout::Command_OK_Click() {
  Non_dependant::Unload_Form(this);
}

void frmAbout::Label_userapp_Click() {
  const QString folder = Label_userapp->text();
  // An empty folder text opens nothing.
  if (!folder.isEmpty()) kv::Desktop().OpenFolder(folder);
}

void frmAbout::Menu_Form_Click() {
  QCoreApplication::processEvents();
  // The menu opens normally; only with Ctrl held does this also toggle the Debug menu's
  // visibility.
  if (!Non_dependant::Ctrl_Down()) return;
  QAction* debug = menu_debug->menuAction();
  debug->setVisible(!debug->isVisible());
}

bool frmAbout::item_print_Click(const QString& pdf_path) {
  QPrinter printer(QPrinter::HighResolution);
  // A PDF path writes the page to that file and skips the printer check. Without one, a missing
  // printer gives a message and false.
  if (!pdf_path.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf_path);
  } else if (!printer.isValid()) {
    kv::MsgBox(QStringLiteral("No printer found!"), kv::vbOKOnly);
    return false;
  }
  // The image is the window as it is currently drawn on screen.
  const QPixmap image = grab();
  QPainter painter;
  if (!painter.begin(&printer)) {
    kv::MsgBox(QStringLiteral("Printing failed!"), kv::vbOKOnly);
    return false;
  }
  // The window at its screen size, as far as the page allows.
  const QRect page = painter.viewport();
  // The scale is the smallest of the printer's dots per 96 screen pixels and the two page fits. At
  // 1200 dpi the first is 12.5, so a 517 pixel wide image prints about 6462 dots wide unless the
  // page is narrower.
  const double scale = std::min({printer.resolution() / 96.0, double(page.width()) / image.width(),
                                 double(page.height()) / image.height()});
  painter.drawPixmap(QRectF(0, 0, image.width() * scale, image.height() * scale), image,
                     QRectF(image.rect()));
  // Returns whether the painter could finish the page.
  return painter.end();
}

void frmAbout::item_date_formats_Click() {
  const QDateTime now = kv::SystemClock().Now();
  const QLocale locale;
  QString text;
  // Each line ends in CR LF. The message shows the locale's date and time formats beside the fixed
  // ISO ones.
  text += QStringLiteral("date = ") + locale.toString(now.date(), QLocale::ShortFormat) +
          QStringLiteral("\r\n");
  text += QStringLiteral("time = ") + locale.toString(now.time(), QLocale::LongFormat) +
          QStringLiteral("\r\n");
  text += QStringLiteral("now = ") + Non_dependant::General_Date_Text(now) + QStringLiteral("\r\n");
  text += QStringLiteral("ISODate = ") + Non_dependant::Date_Text() + QStringLiteral("\r\n");
  text += QStringLiteral("ISOnow = ") + Non_dependant::Now_Text() + QStringLiteral("\r\n");
  kv::MsgBox(text);
}

void frmAbout::Picture_company_Click() {
  // Only a Ctrl-click emits the signal; a plain click does nothing.
  if (Non_dependant::Ctrl_Down()) emit Specials_Wanted();
}

namespace Module_Kavelund {

// Fills the parts that need outside queries first, then shows the window, raises it and keeps it
// on top. shown is set only as the last step, so it stays false when the block is left early.
bool Do_about(frmAbout& about, const std::function<QString()>& graphics_version) {
  bool shown = false;
  kv::Trap(kv::OfModule(QStringLiteral("Do_about"), QStringLiteral("Module_Kavelund")), [&] {
    about.Display_OrvoGraphics(graphics_version);
    about.Display_OrvoCap();
    about.Description(QStringLiteral("Kavelund, full version"));
    about.Display_Phidgets();
    about.Load_Product_Picture(QStringLiteral("KAVELUND_LOGGA"));
    about.appdata(g_Program.AppData_Folder);
    about.show();
    about.raise();
    about.activateWindow();
    Non_dependant::Set_Topmost(&about);
    shown = true;
  });
  return shown;
}

}  // namespace Module_Kavelund
