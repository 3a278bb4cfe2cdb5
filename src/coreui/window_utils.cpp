#include "coreui/window_utils.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/desktop_shell.h"

QRect kv::Work_Area(const QWidget* window) {
  const QScreen* screen =
      window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace {

// The borders the desktop last drew around the window, kept on it.
const char* const kLastDrawn = "kv_drawn_frame";

// The title bar and borders the desktop has drawn around the window, asked
// of the desktop's window itself: the widget learns them only when the
// desktop next moves or sizes it. Hidden, or shown again and not yet framed
// anew (a restart), the desktop tells none: it draws them as it drew them
// before. None for a window never framed.
QMargins Drawn_Frame(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  const QMargins drawn = handle && window->isVisible() ? handle->frameMargins() : QMargins();
  if (!drawn.isNull()) return drawn;
  return window->property(kLastDrawn).value<QMargins>();
}

// Keeps the borders the desktop has drawn, for the window's next showing.
void Remember_Drawn_Frame(QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (!handle || !window->isVisible()) return;
  const QMargins drawn = handle->frameMargins();
  if (!drawn.isNull()) window->setProperty(kLastDrawn, QVariant::fromValue(drawn));
}

}  // namespace

QPoint kv::Frame_Position(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (handle && window->isVisible()) return handle->frameGeometry().topLeft();
  return window->pos();
}

void kv::Store_Window_Pos(const QString& name, const QWidget* window, bool with_size) {
  const QPoint at = Frame_Position(window);
  Module_dependant::Store_Form_Pos(name, at.x() * 15, at.y() * 15,
                                   with_size ? vb::CInt(window->width() * 15.0) : int16_t(0),
                                   with_size ? vb::CInt(window->height() * 15.0) : int16_t(0));
}

void kv::Set_Placed_By_Owner(QWidget* window, bool placed) {
  window->setProperty("kv_placed_by_owner", placed);
}

void kv::Keep_In_Work_Area(QWidget* window) {
  if (window->isMaximized() || window->isFullScreen()) return;
  if (window->property("kv_placed_by_owner").toBool()) return;
  Remember_Drawn_Frame(window);
  const QRect work = Work_Area(window);
  const QRect client = window->geometry();
  const QMargins drawn = Drawn_Frame(window);
  const int decoration =
      window->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : Decoration_Height(window);
  // What the window covers with its title bar and borders. While it is not
  // on the desktop (not shown yet, or hidden and put back where it stood
  // before it is shown again), its place is where its frame goes: a move
  // places the frame, so nothing of it lies above that.
  QRect outer;
  if (!window->testAttribute(Qt::WA_WState_Created) || !window->isVisible()) {
    outer = QRect(client.topLeft(), QSize(client.width(), client.height() + decoration));
  } else {
    const int below = drawn.bottom();
    outer = QRect(client.left() - drawn.left(), client.top() - std::max(0, decoration - below),
                  client.width() + drawn.left() + drawn.right(),
                  client.height() + std::max(decoration, below));
  }
  // Too high for the work area: the title bar stays on it.
  const int x = std::max(work.left(), std::min(outer.x(), work.right() + 1 - outer.width()));
  const int y = std::max(work.top(), std::min(outer.y(), work.bottom() + 1 - outer.height()));
  if (x != outer.x() || y != outer.y())
    window->move(window->pos() + QPoint(x - outer.x(), y - outer.y()));
}

namespace {

// The program's window shown in `window` (a window made again with other
// flags keeps its widget but is no longer found by its id).
QWidget* Widget_Of(const QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

// Keeps each window in the work area once the desktop has framed it after
// a showing: a window placed before its frame was known may have its title
// bar off the screen.
class Work_Area_Keeper : public QObject {
 public:
  static void Install() {
    static Work_Area_Keeper keeper;
    if (!keeper.installed_ && QCoreApplication::instance()) {
      QCoreApplication::instance()->installEventFilter(&keeper);
      keeper.installed_ = true;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      const Qt::WindowType kind = w->windowType();
      if (w->isWindow() && kind != Qt::Popup && kind != Qt::ToolTip && kind != Qt::Desktop &&
          kind != Qt::SplashScreen)
        w->setProperty("kv_keep_in_work_area", true);
    } else if (event->type() == QEvent::Expose) {
      // The desktop shows the window: its frame is drawn.
      auto* window = qobject_cast<QWindow*>(watched);
      if (!window || !window->isExposed()) return false;
      QWidget* w = Widget_Of(window);
      if (!w || !w->property("kv_keep_in_work_area").toBool()) return false;
      w->setProperty("kv_keep_in_work_area", false);
      kv::Keep_In_Work_Area(w);
    }
    return false;
  }

 private:
  bool installed_ = false;
};

}  // namespace

void kv::Keep_Shown_Windows_In_Work_Area() {
  Work_Area_Keeper::Install();
}

int kv::Decoration_Height(const QWidget* window) {
  // A title bar the desktop has drawn (above, higher than the borders) is
  // what it is. Else never less than the style's estimate of a title bar and
  // borders: some desktops draw none, or have not drawn them yet, and the
  // window must still fit once they do.
  const QMargins drawn = Drawn_Frame(window);
  if (drawn.top() > drawn.bottom()) return drawn.top() + drawn.bottom();
  const int estimate =
      window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) +
      2 * window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
  return std::max(drawn.top() + drawn.bottom(), estimate);
}

int kv::Highest_In_Work_Area(const QWidget* window) {
  return Work_Area(window).height() - Decoration_Height(window);
}

namespace Non_dependant {

namespace {
std::function<void()> g_beep;
}  // namespace

void Beep() {
  if (g_beep)
    g_beep();
  else
    QApplication::beep();
}

void Set_Beep(std::function<void()> beep) {
  g_beep = std::move(beep);
}

namespace {

// Changing a window's flags hides it; a shown window is shown again where it was.
template <typename F>
void Change_Flags_In_Place(QWidget* w, F change) {
  const bool visible = w->isVisible();
  const QRect geometry = w->geometry();
  change();
  if (visible) {
    w->setGeometry(geometry);
    w->show();
  }
}

// Ignores closes that come from the desktop (close box, Alt+F4) on windows
// whose close command was taken away; the program's own closes pass.
class Close_Guard : public QObject {
 public:
  static Close_Guard& Instance() {
    static Close_Guard guard;
    return guard;
  }
  void Watch(QWidget* w) {
    w->removeEventFilter(this);
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && event->spontaneous() &&
        watched->property("kv_close_blocked").toBool()) {
      event->ignore();
      return true;
    }
    return false;
  }
};

}  // namespace

void Set_Close_Blocked(QWidget* w, bool blocked) {
  Close_Guard::Instance().Watch(w);
  w->setProperty("kv_close_blocked", blocked);
  Change_Flags_In_Place(w, [w, blocked] {
    w->setWindowFlag(Qt::CustomizeWindowHint, true);
    w->setWindowFlag(Qt::WindowCloseButtonHint, !blocked);
  });
}

namespace {

// Load order of the windows; a window leaves when it accepts its close.
class Load_Tracker : public QObject {
 public:
  static Load_Tracker& Instance() {
    static Load_Tracker tracker;
    return tracker;
  }
  void Add(QWidget* w) {
    Prune();
    if (!Contains(w)) forms_.append(w);
    if (!w->property("kv_load_tracked").toBool()) {
      w->setProperty("kv_load_tracked", true);
      w->installEventFilter(this);
    }
  }
  void Remove(QWidget* w) { forms_.removeAll(QPointer<QWidget>(w)); }
  bool Contains(QWidget* w) const { return forms_.contains(QPointer<QWidget>(w)); }
  QList<QWidget*> Forms() {
    Prune();
    QList<QWidget*> out;
    for (const auto& p : forms_) out.append(p.data());
    return out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && !Contains(w)) forms_.append(w);
    return false;
  }

 private:
  void Prune() { forms_.removeAll(QPointer<QWidget>()); }
  QList<QPointer<QWidget>> forms_;
};

bool Is_Form(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return w->isWindow() && !w->objectName().isEmpty() && type != Qt::Popup && type != Qt::ToolTip &&
         type != Qt::Desktop;
}

}  // namespace

namespace {

bool Kept_On_Top(const QWidget* w) {
  return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The desktop keeps a window marked to stay on top above the others only
// where a window manager honours the mark; a bare X server does not. So
// whenever another window of the program comes forward (shown or raised),
// the windows kept on top are raised again after it. Modal dialogs and menus
// are left in front: they must stay reachable.
class Topmost_Keeper : public QObject {
 public:
  static void Install() {
    static Topmost_Keeper keeper;
    if (!keeper.installed_ && QCoreApplication::instance()) {
      QCoreApplication::instance()->installEventFilter(&keeper);
      keeper.installed_ = true;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::ZOrderChange) return false;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = w->windowType();
    if (!w->isWindow() || Kept_On_Top(w) || w->isModal() || kind == Qt::Popup ||
        kind == Qt::ToolTip || kind == Qt::Desktop)
      return false;
    // After the window has come forward: its Show arrives before it is mapped.
    if (!pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->isVisible() && Kept_On_Top(top)) top->raise();
      });
    }
    return false;
  }

 private:
  bool installed_ = false;
  bool pending_ = false;
};

}  // namespace

void Set_Topmost(QWidget* window) {
  if (!window) return;
  Topmost_Keeper::Install();
  if (Kept_On_Top(window)) return;
  Change_Flags_In_Place(window,
                        [window] { window->setWindowFlag(Qt::WindowStaysOnTopHint, true); });
}

void Remove_Close_Menu(QWidget* window) {
  if (window && window->isWindow()) Set_Close_Blocked(window, true);
}

void Taskbar_Visible(int16_t show) {
  kv::Trap(kv::OfModule(QStringLiteral("Taskbar_Visible"), QStringLiteral("Non_dependant")), [&] {
    if (show != 0) {
      kv::Desktop().SetTaskbarVisible(true);
    } else if (kv::Desktop().SetTaskbarVisible(false)) {
      g_Program.Taskbar_Hidden = true;
    }
  });
}

QString TaskBar_State_Text() {
  switch (kv::Desktop().TaskbarState()) {
    case 0:
      return QStringLiteral("TaskBar not in auto-hide or always-on-top mode");
    case 1:
      return QStringLiteral("TaskBar is in auto-hide mode");
    case 2:
      return QStringLiteral("TaskBar always-on-top mode");
    case 3:
      return QStringLiteral("TaskBar is always-on-top and auto-hide modes");
    default:
      return QStringLiteral("Unknown");
  }
}

void Mark_Loaded(QWidget* window) {
  if (window) Load_Tracker::Instance().Add(window);
}

QList<QWidget*> Loaded_Forms() {
  Load_Tracker& tracker = Load_Tracker::Instance();
  // Windows shown by code that never marked them still count as loaded.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && Is_Form(w) && !tracker.Contains(w)) tracker.Add(w);
  return tracker.Forms();
}

bool Work_Window_Shown(const QWidget* besides) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != besides && w->isVisible() && Is_Form(w) && !Kept_On_Top(w) && !w->isModal())
      return true;
  return false;
}

bool IsLoaded(const QString& name) {
  for (QWidget* w : Loaded_Forms())
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void Unload_All_Forms() {
  qsizetype n = Loaded_Forms().size();
  while (n > 0) {
    const QList<QWidget*> forms = Loaded_Forms();
    if (forms.isEmpty()) return;
    QWidget* w = forms.at(std::min(n, forms.size()) - 1);
    if (w->close()) Load_Tracker::Instance().Remove(w);
    if (Loaded_Forms().size() == n) return;  // it refused to unload
    n = std::min(n - 1, Loaded_Forms().size());
  }
}

bool Unload_Form(QWidget* window) {
  if (!window) return true;
  if (!window->close()) return false;
  Load_Tracker::Instance().Remove(window);
  return true;
}

float Right_Of(const QWidget* control) {
  return static_cast<float>(control->x() + control->width());
}
float Bottom_Of(const QWidget* control) {
  return static_cast<float>(control->y() + control->height());
}

void Scroll_To_End(QWidget* text_box) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(text_box))
    area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
}

void Clear_Picture(kv::PictureBox* box) {
  box->Cls();
  box->Remove_Picture();
  box->repaint();
}

void Print_Wrapped(kv::PictureBox* box, const QString& text) {
  if (!box) return;
  QFont font(QStringLiteral("Ms Sans Serif"));
  font.setPointSize(8);
  font.setBold(true);
  box->setFont(font);
  const auto limit = static_cast<int32_t>(vb::RoundHalfEven(0.9 * box->ScaleWidth()));
  Clear_Picture(box);
  // No room to wrap in: the text as one line, rather than cutting forever.
  if (limit <= 0) {
    box->Print(text);
    return;
  }
  const QFontMetricsF fm(font);
  QString lines;
  QString rest = text;
  while (!rest.isEmpty()) {
    qsizetype n = 1;
    double width = fm.horizontalAdvance(rest.left(1));
    while (n < rest.size() && width < limit) {
      ++n;
      width = fm.horizontalAdvance(rest.left(n));
    }
    lines += rest.left(n) + QStringLiteral("\r\n");
    rest.remove(0, n);
  }
  box->Print(lines);
}

kv::Font_Handle Create_Font(int16_t size, int32_t angle, bool italic, const QString& face,
                            int32_t weight) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
  // The character height in pixels, rounded as a multiply-divide does.
  const int height = static_cast<int>(vb::RoundHalfEven(static_cast<double>(size) * dpi / 72.0));
  kv::Font_Handle h;
  h.font = QFont(face);
  h.font.setPixelSize(std::max(1, std::abs(height)));
  h.font.setWeight(static_cast<QFont::Weight>(std::clamp(weight == 0 ? 400 : weight, 1, 1000)));
  h.font.setItalic(italic);
  h.font.setUnderline(false);
  h.font.setStrikeOut(false);
  h.font.setStyleStrategy(QFont::PreferQuality);
  h.escapement = angle * 10;
  return h;
}

}  // namespace Non_dependant

namespace Module_dependant {

int16_t Max_Font(kv::PictureBox* box, const QString& text) {
  try {
    if (!box) vb::Raise(vb::kNoObject, vb::Describe(vb::kNoObject));
    const auto width_limit = static_cast<int32_t>(vb::RoundHalfEven(box->ScaleWidth()));
    const auto height_limit = static_cast<int32_t>(vb::RoundHalfEven(box->ScaleHeight()));
    for (int16_t size = 110; size >= 8; size -= 2) {
      QFont f = box->font();
      f.setPointSize(size);
      f.setFamily(QStringLiteral("Arial"));
      box->setFont(f);
      const auto w = static_cast<int32_t>(vb::RoundHalfEven(box->TextWidth(text)));
      const auto h = static_cast<int32_t>(vb::RoundHalfEven(box->TextHeight(text)));
      if (w < width_limit && h < height_limit) return size;
    }
    return 8;
  } catch (const vb::Error& e) {
    kv::MsgBox(QStringLiteral("Max_Font error! ") + QString::number(e.number) + u' ' +
               e.description);
    return 0;
  }
}

}  // namespace Module_dependant

namespace modCloseBtn {

void Disable_Close_Button(QWidget* window, bool /*revert*/) {
  if (window && window->isWindow()) Non_dependant::Set_Close_Blocked(window, true);
}

int16_t Enable_Close_Button(QWidget* window, bool enable) {
  if (!window || !window->isWindow()) return -1;
  const bool blocked = window->property("kv_close_blocked").toBool();
  if (blocked == !enable) return 0;  // already in the wanted state
  Non_dependant::Set_Close_Blocked(window, !enable);
  return 0;
}

}  // namespace modCloseBtn

namespace Module_Kavelund {

void SetFormFullScreen(QWidget* window) {
  kv::Trap(kv::OfModule(QStringLiteral("SetFormFullScreen"), QStringLiteral("Module_canoe")), [&] {
    if (!window || !window->windowHandle()) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : window->geometry();
    const bool was_visible = window->isVisible();
    // Changing the flags re-creates the native window hidden; show it again.
    window->setWindowFlags(window->windowFlags() ^ Qt::FramelessWindowHint);
    window->setGeometry(area);
    if (was_visible) window->show();
  });
}

}  // namespace Module_Kavelund

namespace Non_dependant {

void Print_Active_Window() {
  QWidget* w = QApplication::activeWindow();
  if (w && QGuiApplication::clipboard()) QGuiApplication::clipboard()->setPixmap(w->grab());
  Do_Sleep(500, true);
}

}  // namespace Non_dependant

int Non_dependant::Button_Value(Qt::MouseButtons buttons) {
  int v = 0;
  if (buttons & Qt::LeftButton) v |= 1;
  if (buttons & Qt::RightButton) v |= 2;
  if (buttons & Qt::MiddleButton) v |= 4;
  return v;
}

namespace Non_dependant {
namespace {

// Leaves a shortcut override that one of the window's actions claims
// unaccepted, so the action runs instead of the text box's own key.
class Menu_Shortcut_Filter : public QObject {
 public:
  explicit Menu_Shortcut_Filter(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : window_->findChildren<QAction*>()) {
      if (action->isEnabled() && !action->shortcut().isEmpty() &&
          action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
};

}  // namespace

void Menu_Shortcuts_Before_Text_Boxes(QWidget* window) {
  auto* filter = new Menu_Shortcut_Filter(window);
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) box->installEventFilter(filter);
}

}  // namespace Non_dependant
