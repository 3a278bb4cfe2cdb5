// Window, control and desktop helpers.
#include "coreui/window_utils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <list>
#include <memory>

#include "core/desktop_hooks.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "support/fake_desktop_shell.h"
#include "support/fakes.h"

// Qt lets this test helper mark an event as coming from the desktop.
class QSpontaneKeyEvent {
 public:
  static void setSpontaneous(QEvent* ev) { ev->setSpontaneous(); }
};

namespace {

class Refusing : public QWidget {
 protected:
  void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

std::unique_ptr<QWidget> Form(const QString& name) {
  auto w = std::make_unique<QWidget>();
  w->setObjectName(name);
  Non_dependant::Mark_Loaded(w.get());
  return w;
}

bool Desktop_Close(QWidget* w) {
  QCloseEvent e;
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
  return e.isAccepted();
}

TEST(WindowUtils, IsLoadedIgnoresCaseAndFollowsUnload) {
  auto results = Form(QStringLiteral("Frm_results"));
  EXPECT_TRUE(Non_dependant::IsLoaded(QStringLiteral("frm_results")));
  EXPECT_FALSE(Non_dependant::IsLoaded(QStringLiteral("Frm_other")));
  results->close();
  Non_dependant::Unload_All_Forms();
  EXPECT_FALSE(Non_dependant::IsLoaded(QStringLiteral("Frm_results")));
  results->show();  // showing loads it again
  EXPECT_TRUE(Non_dependant::IsLoaded(QStringLiteral("Frm_results")));
  results.reset();
  EXPECT_FALSE(Non_dependant::IsLoaded(QStringLiteral("Frm_results")));
}

TEST(WindowUtils, UnloadAllStopsAtWindowThatRefuses) {
  auto first = Form(QStringLiteral("Frm_first"));
  Refusing refusing;
  refusing.setObjectName(QStringLiteral("Frm_refusing"));
  Non_dependant::Mark_Loaded(&refusing);
  auto last = Form(QStringLiteral("Frm_last"));
  last->show();

  Non_dependant::Unload_All_Forms();
  EXPECT_FALSE(Non_dependant::IsLoaded(QStringLiteral("Frm_last")));
  EXPECT_FALSE(last->isVisible());
  EXPECT_TRUE(Non_dependant::IsLoaded(QStringLiteral("Frm_refusing")));
  EXPECT_TRUE(Non_dependant::IsLoaded(QStringLiteral("Frm_first")));
  first.reset();
}

TEST(WindowUtils, RemovedCloseCommandStopsDesktopCloseOnly) {
  QWidget w;
  w.setObjectName(QStringLiteral("Form_Kavelund_Full_Startup"));
  w.show();
  Non_dependant::Remove_Close_Menu(&w);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(Desktop_Close(&w));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.close());  // the program's own exit still closes it
}

TEST(WindowUtils, CloseButtonStatuses) {
  QWidget w;
  QWidget child(&w);
  EXPECT_EQ(modCloseBtn::Enable_Close_Button(nullptr, false), -1);
  EXPECT_EQ(modCloseBtn::Enable_Close_Button(&child, false), -1);
  EXPECT_EQ(modCloseBtn::Enable_Close_Button(&w, false), 0);
  EXPECT_FALSE(Desktop_Close(&w));
  EXPECT_EQ(modCloseBtn::Enable_Close_Button(&w, false), 0);  // already greyed
  EXPECT_EQ(modCloseBtn::Enable_Close_Button(&w, true), 0);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(Desktop_Close(&w));
}

TEST(WindowUtils, TopmostKeepsGeometry) {
  QWidget w;
  w.setGeometry(40, 50, 200, 100);
  w.show();
  Non_dependant::Set_Topmost(&w);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(200, 100));
}

// Room for the title bar above the window on the desktop: as high as the
// desktop draws it (with the borders), or as the style estimates it.
bool Title_Room(const QWidget& w) {
  const QRect work = kv::Work_Area(&w);
  const int below = w.frameGeometry().bottom() - w.geometry().bottom();
  return w.geometry().top() - work.top() >= kv::Decoration_Height(&w) - below &&
         w.frameGeometry().bottom() <= work.bottom();
}

TEST(WindowUtils, WindowsAreKeptInTheWorkAreaWithRoomForTheirTitleBar) {
  const QRect work = kv::Work_Area(nullptr);
  // Not yet on the desktop: the frame will stand at the point, the title
  // bar inside it, so the window keeps that much room at the bottom.
  QWidget unshown;
  unshown.resize(200, 100);
  unshown.move(30, work.bottom() - 110);
  kv::Keep_In_Work_Area(&unshown);
  EXPECT_EQ(unshown.y() + kv::Decoration_Height(&unshown) + 100, work.bottom() + 1);
  EXPECT_EQ(unshown.x(), 30);

  // On the desktop: its title bar above it stays on the screen.
  QWidget shown;
  shown.setGeometry(30, 0, 200, 100);
  shown.show();
  kv::Keep_In_Work_Area(&shown);
  EXPECT_TRUE(Title_Room(shown)) << shown.geometry().top();
  // Higher than the work area: the title bar stays reachable.
  shown.resize(200, work.height() + 50);
  kv::Keep_In_Work_Area(&shown);
  const int below = shown.frameGeometry().bottom() - shown.geometry().bottom();
  EXPECT_EQ(shown.geometry().top() - (kv::Decoration_Height(&shown) - below), work.top());

  // Hidden and put back where it stood before it is shown again (a
  // restart): the desktop has not told its frame yet, and the frame goes
  // where the window is put, so it is judged as one not yet shown and never
  // pushed down a title bar more each time.
  shown.resize(200, 100);
  shown.hide();
  shown.move(30, work.top() + 5);
  kv::Keep_In_Work_Area(&shown);
  EXPECT_EQ(shown.pos(), QPoint(30, work.top() + 5));

  // Without a title bar nothing is kept for one.
  QWidget frameless(nullptr, Qt::FramelessWindowHint);
  frameless.setGeometry(0, 0, 200, 100);
  frameless.show();
  kv::Keep_In_Work_Area(&frameless);
  EXPECT_EQ(frameless.geometry().topLeft(), work.topLeft());
}

TEST(WindowUtils, AShownWindowIsKeptInTheWorkAreaAlsoWhenMadeAgainWithOtherFlags) {
  kv::Keep_Shown_Windows_In_Work_Area();
  QWidget plain;
  plain.setGeometry(30, 0, 200, 100);
  plain.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Title_Room(plain)) << plain.geometry().top();
  // On top of the others: the window is made again, where it stood before.
  QWidget on_top;
  on_top.show();
  on_top.setGeometry(30, 0, 200, 100);
  Non_dependant::Set_Topmost(&on_top);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Title_Room(on_top)) << on_top.geometry().top();
  // The operator may put it anywhere afterwards.
  on_top.move(30, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(on_top.pos(), QPoint(30, 0));
}

TEST(WindowUtils, TaskbarThroughDesktopShell) {
  kvtest::FakeDesktopShell desktop;
  g_Program.Taskbar_Hidden = false;
  Non_dependant::Taskbar_Visible(0);  // the Linux desktop cannot hide it
  EXPECT_FALSE(g_Program.Taskbar_Hidden);

  desktop.can_hide_taskbar = true;
  Non_dependant::Taskbar_Visible(0);
  Non_dependant::Taskbar_Visible(0);
  EXPECT_TRUE(g_Program.Taskbar_Hidden);
  Non_dependant::Taskbar_Visible(1);
  EXPECT_TRUE(desktop.taskbar_visible);
  Non_dependant::Taskbar_Visible(0);
  Non_dependant::Taskbar_Visible(-1);
  EXPECT_TRUE(desktop.taskbar_visible);
  EXPECT_TRUE(g_Program.Taskbar_Hidden);  // showing never clears it
  g_Program.Taskbar_Hidden = false;

  const std::pair<int, const char*> states[] = {
      {0, "TaskBar not in auto-hide or always-on-top mode"},
      {1, "TaskBar is in auto-hide mode"},
      {2, "TaskBar always-on-top mode"},
      {3, "TaskBar is always-on-top and auto-hide modes"},
      {-1, "Unknown"},
      {7, "Unknown"}};
  for (const auto& [state, text] : states) {
    desktop.taskbar_state = state;
    EXPECT_EQ(Non_dependant::TaskBar_State_Text(), QString::fromLatin1(text));
  }
}

TEST(FullScreen, SwitchesTheCaptionAndCoversTheScreen) {
  QWidget never_shown;
  Module_Kavelund::SetFormFullScreen(&never_shown);  // no native window yet: nothing happens
  EXPECT_FALSE(never_shown.windowFlags() & Qt::FramelessWindowHint);

  QWidget window;
  window.resize(200, 100);
  window.show();
  const QRect screen = window.screen()->geometry();
  Module_Kavelund::SetFormFullScreen(&window);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.geometry(), screen);
  Module_Kavelund::SetFormFullScreen(&window);
  EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.geometry(), screen);
}

TEST(WindowUtils, KeepAwakeKeyPressInhibitsScreenSaver) {
  kvtest::FakeDesktopShell desktop;
  Non_dependant::Install_Keep_Awake();
  Non_dependant::Press_Shift();
  Non_dependant::Press_Shift();
  EXPECT_EQ(desktop.inhibits, 2);
  Non_dependant::Set_Press_Shift_Hook(nullptr);
}

TEST(WindowUtils, EdgesAndScrollToEnd) {
  QWidget parent;
  QPlainTextEdit box(&parent);
  box.setGeometry(10, 20, 120, 60);
  EXPECT_FLOAT_EQ(Non_dependant::Right_Of(&box), 130.f);
  EXPECT_FLOAT_EQ(Non_dependant::Bottom_Of(&box), 80.f);
  parent.show();
  for (int i = 0; i < 50; ++i) box.appendPlainText(QStringLiteral("line %1").arg(i));
  box.verticalScrollBar()->setValue(0);
  Non_dependant::Scroll_To_End(&box);
  EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
  EXPECT_GT(box.verticalScrollBar()->maximum(), 0);
}

TEST(WindowUtils, PrintWrappedCutsByWidthInsideWords) {
  kv::PictureBox box;
  box.resize(200, 120);
  const QString text(80, u'W');
  Non_dependant::Print_Wrapped(&box, text);
  const QStringList lines = box.Printed_Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_GT(lines.size(), 1);
  EXPECT_EQ(lines.join(QString()), text);
  const QFontMetricsF fm(box.font());
  EXPECT_TRUE(box.font().bold());
  const double limit = 0.9 * box.ScaleWidth();
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const double w = fm.horizontalAdvance(lines[i]);
    EXPECT_GE(w, limit);
    EXPECT_LT(w - fm.horizontalAdvance(u'W'), limit);
  }
}

TEST(WindowUtils, PrintWrappedIntoNoWidthReturns) {
  kv::PictureBox box;
  box.resize(2, 40);  // the border leaves no inner width
  ASSERT_LE(box.ScaleWidth(), 0);
  Non_dependant::Print_Wrapped(&box, QStringLiteral("C:/Kavelund/export"));
  EXPECT_EQ(box.Printed_Text(), QStringLiteral("C:/Kavelund/export\r\n"));
}

TEST(WindowUtils, MaxFontFitsBoxAndFallsBackToEight) {
  kv::PictureBox box;
  box.resize(300, 80);
  const int16_t size = Module_dependant::Max_Font(&box, QStringLiteral("1:23,45"));
  EXPECT_LT(size, 110);
  EXPECT_GT(size, 8);
  EXPECT_EQ(size % 2, 0);
  EXPECT_EQ(box.font().pointSize(), size);
  EXPECT_EQ(box.font().family(), QStringLiteral("Arial"));
  EXPECT_LT(box.TextWidth(QStringLiteral("1:23,45")), box.ScaleWidth());
  QFont bigger = box.font();
  bigger.setPointSize(size + 2);
  box.setFont(bigger);
  EXPECT_FALSE(box.TextWidth(QStringLiteral("1:23,45")) < box.ScaleWidth() &&
               box.TextHeight(QStringLiteral("1:23,45")) < box.ScaleHeight());

  kv::PictureBox tiny;
  tiny.resize(10, 10);
  EXPECT_EQ(Module_dependant::Max_Font(&tiny, QStringLiteral("far too long for this")), 8);

  kvtest::FakeDialogs dialogs;
  EXPECT_EQ(Module_dependant::Max_Font(nullptr, QStringLiteral("x")), 0);
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Max_Font error! 91 ")));
}

TEST(WindowUtils, CreateFontSizesByScreenAndKeepsAngle) {
  const kv::Font_Handle h = Non_dependant::Create_Font(12, 90, true, QStringLiteral("Arial"), 700);
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  EXPECT_NEAR(h.font.pixelSize(), 12 * dpi / 72.0, 0.5);
  EXPECT_EQ(h.escapement, 900);
  EXPECT_TRUE(h.font.italic());
  EXPECT_EQ(h.font.weight(), QFont::Bold);
}

TEST(WindowUtils, EmptyCollection) {
  std::list<int> items{1, 2, 3};
  Module_dependant::Empty_Collection(items);
  EXPECT_TRUE(items.empty());
}

}  // namespace

TEST(WindowUtils, MenuShortcutsWinOverTheTextBoxesEditingKeys) {
  QWidget window;
  auto* box = new QLineEdit(&window);
  auto* preview = new QAction(&window);
  preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  window.addAction(preview);
  Non_dependant::Menu_Shortcuts_Before_Text_Boxes(&window);
  // A key the text box would claim for itself: accepted means the box keeps it.
  auto claimed = [box](Qt::Key key) {
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier);
    override.ignore();
    QCoreApplication::sendEvent(box, &override);
    return override.isAccepted();
  };
  EXPECT_FALSE(claimed(Qt::Key_V)) << "the menu's Ctrl+V runs";
  EXPECT_TRUE(claimed(Qt::Key_C)) << "copy stays with the text box";
  preview->setEnabled(false);
  EXPECT_TRUE(claimed(Qt::Key_V)) << "a disabled item leaves paste to the box";
}
