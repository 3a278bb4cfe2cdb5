// The wheel hook: the owner's MouseWheel gets the key flags, rotation and
// screen position of each wheel turn and steps its slider once per notch.
#include "coreui/mouse_wheel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "support/error_window_fixture.h"

namespace {

// A window that steps its slider with the wheel, as the replay window does.
class SliderWindow : public QWidget {
  Q_OBJECT
 public:
  // Starts the slider in the middle of 0..100, so one step either way shows as 51 or 49.
  SliderWindow() {
    setObjectName(QStringLiteral("Frm_wheel_test"));
    slider = new QSlider(Qt::Vertical, this);
    slider->setRange(0, 100);
    slider->setValue(50);
    (new QVBoxLayout(this))->addWidget(slider);
  }
  // Records every call before anything else, so a call that then throws is still counted. A
  // negative rotation moves the slider up by one; any other value, zero included, moves it down by
  // one.
  Q_INVOKABLE void MouseWheel(int keys, int rotation, int x, int y) {
    calls.push_back({keys, rotation, x, y});
    if (fail) throw std::runtime_error("wheel failed");
    slider->setValue(slider->value() + (rotation < 0 ? 1 : -1));
  }
  QSlider* slider;
  std::vector<Module1::Wheel_Args> calls;
  bool fail = false;
};

// Sends the wheel event straight to the widget with local position (5, 5), global position (300,
// -20) and a vertical turn of delta. The global point is what the owner receives as x and y.
void Turn(QWidget* target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWheelEvent e(QPointF(5, 5), QPointF(300, -20), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

struct Case {
  int32_t first, second;
  Module1::Wheel_Args expected;
};

TEST(MouseWheel, UnpacksTheWheelMessageParameters) {
  // The expected fields trace the packing. In 0x00780000 the high half of the first word is the
  // rotation 120 and the low half is the key flags 0. In 0x00640032 the low half of the second
  // word is x = 50 and the high half is y = 100. The second case shows x read unsigned (0xFFFF
  // gives 65535), while y and rotation are read signed (-20 and -120).
  const Case cases[] = {
      {static_cast<int32_t>(0x00780000), 0x00640032, {0, 120, 50, 100}},
      {static_cast<int32_t>(0xFF880008), static_cast<int32_t>(0xFFECFFFF), {8, -120, 65535, -20}},
      {static_cast<int32_t>(0xFE200004), 0, {4, -480, 0, 0}},
  };
  for (const Case& c : cases) {
    const Module1::Wheel_Args a = Module1::Decode_Wheel(c.first, c.second);
    EXPECT_EQ(a.keys, c.expected.keys);
    EXPECT_EQ(a.rotation, c.expected.rotation);
    EXPECT_EQ(a.x, c.expected.x);
    EXPECT_EQ(a.y, c.expected.y);
  }
}

TEST(MouseWheel, HookedWindowStepsSliderOnePosition) {
  SliderWindow w;
  w.show();
  Module1::Hook_MouseWheel(&w);
  // A turn of -120 with Ctrl held arrives as keys 8 and steps the slider from 50 to 51. The event
  // goes to the slider, yet it is the hooked window's MouseWheel that moves it.
  Turn(w.slider, -120, Qt::ControlModifier);
  EXPECT_EQ(w.slider->value(), 51);
  Turn(w.slider, 120);
  EXPECT_EQ(w.slider->value(), 50);
  ASSERT_EQ(w.calls.size(), 2u);
  EXPECT_EQ(w.calls[0].keys, 8);
  EXPECT_EQ(w.calls[0].rotation, -120);
  EXPECT_EQ(w.calls[0].x, 300);
  EXPECT_EQ(w.calls[0].y, -20);

  // After unhooking, turns no longer reach MouseWheel. A second unhook with nothing hooked leaves
  // the hooked window null.
  Module1::Unhook_MouseWheel();
  Turn(w.slider, -120);
  EXPECT_EQ(w.calls.size(), 2u);
  Module1::Unhook_MouseWheel();  // nothing hooked: nothing happens
  EXPECT_EQ(Module1::Hooked_Window(), nullptr);
}

TEST(MouseWheel, SecondHookReplacesFirst) {
  SliderWindow a, b;
  Module1::Hook_MouseWheel(&a);
  // Hooking b replaces a, and hooking b twice still gives one call per turn, not two.
  Module1::Hook_MouseWheel(&b);
  Module1::Hook_MouseWheel(&b);
  Turn(a.slider, -120);
  Turn(b.slider, -120);
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(b.calls.size(), 1u);
  Module1::Unhook_MouseWheel();
}

class MouseWheelFailure : public kvtest::ErrorWindowTest {};

TEST_F(MouseWheelFailure, FailingOwnerIsReportedNotThrown) {
  SliderWindow w;
  w.fail = true;
  Module1::Hook_MouseWheel(&w);
  // The exception thrown by MouseWheel is caught inside the hook and shown in the error window
  // under the hook's procedure name, so it does not escape sendEvent.
  Turn(w.slider, -120);
  Module1::Unhook_MouseWheel();
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(
      Window()->err_lbl->text().contains(QStringLiteral("Wheel_Window_Proc of Module Module1")));
}

}  // namespace

#include "mouse_wheel_test.moc"
