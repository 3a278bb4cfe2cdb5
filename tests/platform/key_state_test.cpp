// The key state as the application-wide filter follows it.
#include "platform/key_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// The fixture installs the filter on a plain QObject. Key sends a QKeyEvent with a Qt key, a
// native scan code, modifiers and an autorepeat flag, and sendEvent delivers it through the filter
// at once.
class KeyFilter : public ::testing::Test {
 protected:
  KeyFilter() { target.installEventFilter(&filter); }

  void Key(QEvent::Type type, int key, quint32 scan, Qt::KeyboardModifiers mods = {},
           bool repeat = false) {
    QKeyEvent e(type, key, mods, scan, 0, 0, QString(), repeat);
    QCoreApplication::sendEvent(&target, &e);
  }

  kv::KeyStateFilter filter;
  QObject target;
};

TEST_F(KeyFilter, PressAndReleaseFollowTheKey) {
  Key(QEvent::KeyPress, Qt::Key_A, 38);
  Key(QEvent::KeyPress, Qt::Key_F1, 67);
  // IsDown takes virtual-key numbers: 65 for A and 112 for F1, as the VirtualKeys table maps them.
  EXPECT_TRUE(filter.IsDown(65));
  EXPECT_TRUE(filter.IsDown(112));
  // A repeated release while the key is held does not let it go.
  Key(QEvent::KeyRelease, Qt::Key_A, 38, {}, true);
  EXPECT_TRUE(filter.IsDown(65));
  Key(QEvent::KeyRelease, Qt::Key_A, 38);
  EXPECT_FALSE(filter.IsDown(65));
  EXPECT_TRUE(filter.IsDown(112));
  EXPECT_FALSE(filter.IsDown(300));
}

TEST_F(KeyFilter, ReleaseUnderAnotherShiftStateLetsTheKeyGo) {
  // "1" goes down, Shift follows, and the release arrives as "!".
  Key(QEvent::KeyPress, Qt::Key_1, 10);
  EXPECT_TRUE(filter.IsDown(49));
  // Only the scan code matches the press. The Qt key and the modifiers differ, yet 49 is let go.
  Key(QEvent::KeyRelease, Qt::Key_Exclam, 10, Qt::ShiftModifier);
  EXPECT_FALSE(filter.IsDown(49));
}

TEST_F(KeyFilter, AModifierWhoseReleaseWasMissedIsLetGoByTheNextKey) {
  // Ctrl+O opens a dialog; Ctrl's release never reaches the filter.
  Key(QEvent::KeyPress, Qt::Key_Control, 37);
  Key(QEvent::KeyPress, Qt::Key_O, 32, Qt::ControlModifier);
  EXPECT_TRUE(filter.IsDown(17));
  // The new press carries no Control modifier, and that lets the stale Ctrl (17) go.
  Key(QEvent::KeyPress, Qt::Key_Right, 114);
  EXPECT_FALSE(filter.IsDown(17));
}

TEST_F(KeyFilter, LeavingTheProgramLetsEveryKeyGo) {
  Key(QEvent::KeyPress, Qt::Key_F, 41);
  Key(QEvent::KeyPress, Qt::Key_Space, 65);
  // ApplicationDeactivate clears every key held, F (70) and Space (32) alike.
  QEvent leave(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(&target, &leave);
  EXPECT_FALSE(filter.IsDown(70));
  EXPECT_FALSE(filter.IsDown(32));
}

TEST(VirtualKeys, QtKeysMapToVirtualKeyNumbers) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int vk;
  } cases[] = {
      {Qt::Key_A, {}, 65},       {Qt::Key_Z, {}, 90},
      {Qt::Key_0, {}, 48},       {Qt::Key_F1, {}, 112},
      {Qt::Key_F6, {}, 117},     {Qt::Key_Shift, {}, 16},
      {Qt::Key_Control, {}, 17}, {Qt::Key_Alt, {}, 18},
      {Qt::Key_Print, {}, 44},   {Qt::Key_0, Qt::KeypadModifier, 96},
      {Qt::Key_Exclam, {}, 0},
  };
  // Key_Exclam has no virtual key and gives 0. Key_0 with the keypad modifier gives 96, not 48.
  for (const auto& c : cases) EXPECT_EQ(kv::VirtualKeyOf(c.key, c.mods), c.vk) << c.key;
}

}  // namespace
