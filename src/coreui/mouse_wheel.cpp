/*
 * Sends mouse wheel turns inside one hooked window to that window's MouseWheel method. An
 * application-wide event filter catches wheel events aimed at the window or its children. It packs
 * rotation, key flags and screen position into two 32-bit values shaped like WM_MOUSEWHEEL
 * parameters. Wheel_Window_Proc unpacks them with Decode_Wheel and invokes MouseWheel by name.
 * Only one window is hooked at a time.
 */
#include "coreui/mouse_wheel.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

#include "core/error_trap.h"

namespace Module1 {
namespace {

QPointer<QWidget> g_hooked;

// The key flags of a wheel message: left button 1, right 2, Shift 4, Ctrl 8,
// middle 16, the two extra buttons 32 and 64.
int32_t Key_Flags(const QWheelEvent& e) {
  int32_t flags = 0;
  const Qt::MouseButtons b = e.buttons();
  // Example: the left button held with Ctrl gives 0x01 | 0x08 = 9.
  if (b & Qt::LeftButton) flags |= 0x01;
  if (b & Qt::RightButton) flags |= 0x02;
  if (e.modifiers() & Qt::ShiftModifier) flags |= 0x04;
  if (e.modifiers() & Qt::ControlModifier) flags |= 0x08;
  if (b & Qt::MiddleButton) flags |= 0x10;
  if (b & Qt::XButton1) flags |= 0x20;
  if (b & Qt::XButton2) flags |= 0x40;
  return flags;
}

class Wheel_Filter : public QObject {
 public:
  static Wheel_Filter& Instance() {
    static Wheel_Filter filter;
    return filter;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel || !g_hooked || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // Wheel events on windows outside the hooked one pass through untouched.
    if (w != g_hooked && !g_hooked->isAncestorOf(w)) return false;
    const auto* e = static_cast<QWheelEvent*>(event);
    const QPoint at = e->globalPosition().toPoint();
    // Rotation goes in the high half, flags in the low: a turn of -120 with Ctrl gives 0xFF880000
    // | 0x08.
    const auto first = static_cast<int32_t>((static_cast<uint32_t>(e->angleDelta().y()) << 16) |
                                            static_cast<uint32_t>(Key_Flags(*e)));
    // Y goes in the high half and x in the low 16 bits; coordinates wider than 16 bits lose their
    // upper bits.
    const auto second = static_cast<int32_t>((static_cast<uint32_t>(at.y()) << 16) |
                                             (static_cast<uint32_t>(at.x()) & 0xFFFFu));
    // The owner handles the wheel; the control under the mouse must not
    // scroll as well.
    return Wheel_Window_Proc(g_hooked, WM_MOUSEWHEEL, first, second);
  }
};

}  // namespace

Wheel_Args Decode_Wheel(int32_t first, int32_t second) {
  Wheel_Args a;
  a.keys = first & 0xFFFF;
  a.rotation = first >> 16;  // signed high half
  // X comes back as 0..65535, while y, from the arithmetic shift, keeps its sign.
  a.x = second & 0xFFFF;
  a.y = second >> 16;
  return a;
}

void Hook_MouseWheel(QWidget* window) {
  // A null window or the one already hooked changes nothing.
  if (!window || window == g_hooked) return;
  g_hooked = window;
  if (QCoreApplication::instance()) {
    // Removing first leaves the filter installed only once, however often windows are hooked.
    QCoreApplication::instance()->removeEventFilter(&Wheel_Filter::Instance());
    QCoreApplication::instance()->installEventFilter(&Wheel_Filter::Instance());
  }
}

void Unhook_MouseWheel() {
  // The filter stays harmless even if left installed: with no hooked window every wheel event
  // passes on.
  g_hooked = nullptr;
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeEventFilter(&Wheel_Filter::Instance());
}

QWidget* Hooked_Window() {
  return g_hooked.data();
}

bool Wheel_Window_Proc(QWidget* window, int32_t message, int32_t first, int32_t second) {
  // Only a WM_MOUSEWHEEL message for the hooked window is handled.
  if (message != WM_MOUSEWHEEL || !window || window != g_hooked) return false;
  const Wheel_Args a = Decode_Wheel(first, second);
  bool delivered = false;
  kv::Trap(kv::OfModule(QStringLiteral("Wheel_Window_Proc"), QStringLiteral("Module1")), [&] {
    // False when the window has no invokable MouseWheel(int, int, int, int); an error trapped
    // inside also leaves it false, so the event then passes on to the control.
    delivered =
        QMetaObject::invokeMethod(window, "MouseWheel", Qt::DirectConnection, Q_ARG(int, a.keys),
                                  Q_ARG(int, a.rotation), Q_ARG(int, a.x), Q_ARG(int, a.y));
  });
  return delivered;
}

}  // namespace Module1
