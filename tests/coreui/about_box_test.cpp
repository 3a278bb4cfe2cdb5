// The about box: its texts, its reuse, the data-folder link, printing and
// the Debug menu.
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/time_utils.h"
#include "core/vb.h"
#include "coreui/about_window.h"
#include "platform/capture_component.h"
#include "platform/control_box.h"
#include "platform/synthetic_camera.h"
#include "support/startup_fixture.h"

namespace kvtest {
namespace {

// Fixture that runs the program's start-up and opens the about box as the program does, recording
// the specials request in calls.
class AboutBoxTest : public StartupRun {
 protected:
  // Installs a capture factory so the OrvoCap line has a build text to show.
  void SetUp() override {
    StartupRun::SetUp();
    // The window title and the description label are built from this name.
    g_Program.Product_Name = kProductName;
    kv::SetCaptureFactory(
        [] { return std::unique_ptr<kv::CaptureComponent>(new kv::SyntheticCamera()); });
  }
  // The factory is cleared before the base tear-down so no later test gets the synthetic camera.
  void TearDown() override {
    kv::SetCaptureFactory({});
    StartupRun::TearDown();
  }
  // The box as the program opens it: made and loaded once per opening, its
  // request heard once, filled and shown.
  frmAbout* Open() {
    // about_ is a guarded pointer: it turns null once the box is deleted, and the next Open then
    // builds and loads a fresh box. The signal is connected once per box, so calls gets one entry
    // per request.
    if (!about_) {
      about_ = new frmAbout();
      about_->Form_Load();
      QObject::connect(about_, &frmAbout::Specials_Wanted, about_,
                       [this] { calls << QStringLiteral("show_specials_menu"); });
    }
    // Runs on every Open, so a reused box is filled again from the current state.
    Module_Kavelund::Do_about(*about_, graphics_version);
    return about_.data();
  }
  // The image layer's version as the program hands it to the box.
  std::function<QString()> graphics_version = [] {
    return QStringLiteral("kv imaging 6.1.59, Qt 6");
  };
  QPointer<frmAbout> about_;
  // Sends a left-button press and release two pixels inside the widget, with the matching global
  // position.
  static void Click(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
};

TEST_F(AboutBoxTest, ShowsTheBuildOurLayersAndTheDataFolderOnTop) {
  frmAbout* about = Open();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  // The box stays above the program's other windows.
  EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About Kavelund_HDMI, Full version"));
  EXPECT_EQ(about->Lblversion->text(), "Version 6.1.59, Compile date: " + kCompileDate);
  EXPECT_EQ(about->Lbldescription->text(), kProductName);
  EXPECT_EQ(about->Description(), QStringLiteral("Kavelund, full version"));
  EXPECT_TRUE(about->Lbl_filedate->text().startsWith(QStringLiteral(".exe Filedate = ")));
  EXPECT_TRUE(about->Lbl_OrvoGraphics->text().startsWith(
      QStringLiteral("OrvoGraphics: kv imaging 6.1.59, Qt ")));
  EXPECT_EQ(about->Lbl_orvocap->text(),
            QStringLiteral("OrvoCap: ") + kv::SyntheticCamera().BuildText());
  EXPECT_TRUE(
      about->Label_phidget_version->text().contains(QStringLiteral("Phidget21 - Version 2.1.8")));
  // The data folder line shows the path itself.
  EXPECT_EQ(about->Label_userapp->text(), g_Program.AppData_Folder);
  EXPECT_TRUE(about->Lbl_IP->text().isEmpty());
  EXPECT_FALSE(about->Lbldisclaimer->text().isEmpty());
  EXPECT_FALSE(about->Picture_product->pixmap().isNull());
  // The product picture sits on the window's centre line.
  const QWidget* canvas = about->Picture_product->parentWidget();
  // Allowed one pixel either way, since an odd width has no whole-pixel centre.
  EXPECT_NEAR(about->Picture_product->geometry().center().x(), canvas->width() / 2, 1);
  // The Debug menu stays hidden until it is unlocked.
  EXPECT_FALSE(about->menu_debug->menuAction()->isVisible());
}

TEST_F(AboutBoxTest, ControlBoxLineFollowsTheCaptureWindowsState) {
  struct Case {
    bool opened, attached;
    const char* text;
  } cases[] = {
      {false, false, "No Control Box opened yet (Opened by Capture form)"},
      {false, true, "No Control Box opened yet (Opened by Capture form)"},
      {true, false, "No Control Box attached"},
      {true, true, "Phidget serial: 123456"},
  };
  // Whether the box was opened decides the text first; only then does attachment pick between no
  // box attached and the serial.
  for (const Case& c : cases) {
    Close_All_Windows();
    g_Capture.Control_Box_Opened = c.opened;
    g_Capture.Control_Box_Attached = c.attached;
    g_Capture.Phidget_Serial = QStringLiteral("123456");
    EXPECT_EQ(Open()->Label_ControlBox->text(), QString::fromLatin1(c.text));
  }
}

TEST_F(AboutBoxTest, MissingComponentsLeaveTheirLinesPlain) {
  // The capture factory throws and the control-box factory returns nothing; both lines fall back
  // to plain text, and no error report naming the box is written.
  kv::SetCaptureFactory([]() -> std::unique_ptr<kv::CaptureComponent> {
    throw std::runtime_error("no capture component");
  });
  kv::SetControlBoxFactory([] { return std::unique_ptr<kv::ControlBox>(); });
  frmAbout* about = Open();
  EXPECT_EQ(about->Lbl_orvocap->text(), QStringLiteral("OrvoCap: "));
  EXPECT_EQ(about->Label_phidget_version->text(), QStringLiteral("No Phidget driver found"));
  EXPECT_FALSE(Last_Error_Report().contains(QStringLiteral("frmAbout")));
}

TEST_F(AboutBoxTest, AGraphicsLayerFailureIsReportedAndLeavesItsLabelEmpty) {
  // The version call raises error 53.
  graphics_version = []() -> QString { vb::Raise(53, QStringLiteral("image layer missing")); };
  frmAbout* about = Open();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->Lbl_OrvoGraphics->text().isEmpty());
  // The failure is reported under the routine that fills that label, and the box is still shown.
  EXPECT_TRUE(Last_Error_Report().contains(QStringLiteral("Display_OrvoGraphics of Sub frmAbout")));
  EXPECT_TRUE(about->isVisible());
}

TEST_F(AboutBoxTest, OpenedTwiceItIsReusedAndAfterOkItIsLoadedAnew) {
  frmAbout* first = Open();
  g_Capture.Control_Box_Opened = true;
  // A second open returns the same box.
  EXPECT_EQ(Open(), first);
  // OK closes the box; once deferred deletions run, the guarded pointer is null and the form is no
  // longer listed as loaded.
  first->Command_OK->click();
  Flush_Deletes();
  EXPECT_EQ(about_.data(), nullptr);
  EXPECT_FALSE(Non_dependant::IsLoaded(QStringLiteral("frmAbout")));
  frmAbout* second = Open();
  ASSERT_NE(second, nullptr);
  // The new box reads the state set after the first opening: opened but not attached.
  EXPECT_EQ(second->Label_ControlBox->text(), QStringLiteral("No Control Box attached"));
}

TEST_F(AboutBoxTest, ClickingTheFolderOpensItThroughTheDesktop) {
  frmAbout* about = Open();
  Click(about->Label_userapp);
  // The path goes to the fake desktop's folder list.
  EXPECT_EQ(desktop.folders, QStringList{g_Program.AppData_Folder});
}

TEST_F(AboutBoxTest, CtrlUnlocksTheDebugMenuAndTheSpecialsMenu) {
  frmAbout* about = Open();
  // Without Ctrl, the click asks for nothing and the menu keeps Debug hidden.
  Click(about->Picture_company);
  emit about->Menu_Form->aboutToShow();
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_FALSE(about->menu_debug->menuAction()->isVisible());
  // 17 is the Ctrl code.
  keys.down.insert(17);
  Click(about->Picture_company);
  EXPECT_EQ(calls, QStringList{QStringLiteral("show_specials_menu")});
  emit about->Menu_Form->aboutToShow();
  // The unlock lasts for one showing of the menu; the next showing hides Debug again.
  EXPECT_TRUE(about->menu_debug->menuAction()->isVisible());
  emit about->Menu_Form->aboutToShow();
  EXPECT_FALSE(about->menu_debug->menuAction()->isVisible());
}

TEST_F(AboutBoxTest, DateFormatsShowFiveLines) {
  Open()->item_date_formats->trigger();
  // Each line ends with CRLF, so the split gives a sixth, empty piece.
  const QStringList lines = dialogs.Last().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[5].isEmpty());
  const char* const starts[5] = {"date = ", "time = ", "now = ", "ISODate = ", "ISOnow = "};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lines[i].startsWith(QLatin1String(starts[i]))) << i;
  // The ISO date line equals the plain date text.
  EXPECT_EQ(lines[3], QStringLiteral("ISODate = ") + Non_dependant::Date_Text());
}

TEST_F(AboutBoxTest, PrintsTheWindowImage) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("about.pdf"));
  // Prints to the given PDF file and returns whether that worked.
  ASSERT_TRUE(Open()->item_print_Click(pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The page carries the window as an image object.
  EXPECT_TRUE(bytes.contains("/Image"));
}

}  // namespace
}  // namespace kvtest
