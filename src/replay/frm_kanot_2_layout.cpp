// Frm_kanot_2: fitting the picture to the video and the window, stretching,
// docking the results window, captions and the logo.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QWindow>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_procedures.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "coreui/window_utils.h"
#include "imaging/view_state.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/picture_fit.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

namespace {

// The controls frame stands this far right of the picture, and the window
// ends this far right of the controls frame.
constexpr int kControlsGap = 10;
constexpr int kRightMargin = 20;
constexpr int kLogoGap = 5;
// A tool window placed over the picture stands this far in from its corner.
constexpr int kToolInset = 10;

// The window's frame as the desktop has drawn it: the widget learns it only
// at the desktop's next move.
QRect Desktop_Frame(const QWidget* window) {
  return window->windowHandle() ? window->windowHandle()->frameGeometry() : window->frameGeometry();
}

}  // namespace

int Frm_kanot_2::Inner_Height() const {
  // Not the central widget's height: a hidden window lays that out late.
  return height() - menuBar()->sizeHint().height();
}

int Frm_kanot_2::Inner_Width() const {
  return width();
}

int Frm_kanot_2::Max_Picture_Width() const {
  // What the work area leaves beside the controls and the window's borders.
  const int borders = frameGeometry().width() - width();
  return Work_Area(this).width() - borders - kControlsGap - Frame_Controls->width() - kRightMargin;
}

void Frm_kanot_2::Set_Inner_Height(int inner) {
  resize(width(), inner + menuBar()->sizeHint().height());
}

void Frm_kanot_2::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A size the desktop gives (the operator dragging an edge) shows the new
  // scale; the program's own layouts, as on opening a heat, leave the
  // picture clean.
  Lay_Out(event->spontaneous() && event->size() != event->oldSize());
}

void Frm_kanot_2::Form_Resize() {
  Lay_Out(false);
}

void Frm_kanot_2::Lay_Out(bool show_scale) {
  Module_dependant::Trace_Text(QStringLiteral("*Form_Resize Frm_kanot_2, begin"));
  if (g_Program.Program_Ending) return;
  if (Skip_Next_Resize) {
    Skip_Next_Resize = false;
    return;
  }
  kv::Trap(kv::OfForm(QStringLiteral("Form_Resize"), kForm), [this, show_scale] {
    if (isMinimized()) {
      if (QWidget* results = Results_Window())
        if (results->isVisible()) results->hide();
      if (g_Program.Taskbar_Hidden) Non_dependant::Taskbar_Visible(-1);
    }
    Dock_Results();
    const int32_t inner = vb::CInt(double(Inner_Height()));
    if (X_Stretch == 0) X_Stretch = 1;
    Picture_Scale =
        Picture_Fit::Scale_For(inner, g_Current_File.Video_Width, g_Current_File.Video_Height,
                               X_Stretch, Max_Picture_Width());
    Picture_large->resize(int(g_Current_File.Video_Width * Picture_Scale * X_Stretch),
                          int(g_Current_File.Video_Height * Picture_Scale));
    Arrange_Frames();
    if (File_Shown()) {
      Slider_play_Scroll();
      if (show_scale && !station_.Settings().Marathon_Mode) Draw_Scale_Text();
    }
  });
  Module_dependant::Trace_Text(QStringLiteral("*Form_Resize Frm_kanot_2, end"));
}

void Frm_kanot_2::Draw_Scale_Text() {
  QFont font(QStringLiteral("Microsoft Sans Serif"));
  font.setPointSize(48);
  Picture_large->Print_At(Replay_Rules::Scale_Text(Picture_Scale), font, QColor(0, 0, 255),
                          0.3 * Picture_large->ScaleWidth(), 0.9 * Picture_large->ScaleHeight());
  Picture_large->Refresh();
}

bool Frm_kanot_2::Results_Beside() const {
  return !g_Current_File.Marathon_File && !station_.Settings().Marathon_Mode;
}

void Frm_kanot_2::Dock_Results() {
  if (!Results_Beside()) return;
  QWidget* results = Results_Window();
  if (!results) return;
  // Shown only beside this window shown: a window shown and hidden again
  // before the desktop has mapped it may stay unmapped at its next showing.
  if (!isVisible()) {
    results->hide();
    return;
  }
  if (isMinimized() || isMaximized()) return;
  const bool docked = item_dock_results->isChecked();
  // Docked it follows this window, whose place the desktop and the operator
  // have settled. Kept on its own, an estimate of its title bar would move
  // it down at each showing.
  kv::Set_Placed_By_Owner(results, docked);
  if (docked) Place_Docked_Results(results);
  results->show();
  if (!docked) kv::Keep_In_Work_Area(results);
  Check_Screen_Height();
}

void Frm_kanot_2::Place_Docked_Results(QWidget* results) {
  // Its frame against this window's right edge (within the screen), its top
  // this window's top, where a title bar of this desktop fits; the same
  // desktop's borders as this window. The sizing borders leave a gap of less
  // than a pixel.
  const QRect frame = Desktop_Frame(this);
  const QRect inner = geometry();
  const QRect work = Work_Area(this);
  const int left_border = inner.left() - frame.left();
  const int right_border = frame.right() - inner.right();
  const int widest = results->width() + left_border + right_border;
  const int left = std::max(work.left(), std::min(frame.right() + 1, work.right() + 1 - widest));
  // The client area, not the frame: a desktop puts it where it is asked
  // whatever its title bar's height.
  results->setGeometry(QRect(QPoint(left + left_border, inner.top()), results->size()));
}

void Frm_kanot_2::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // The docked results window moves with this window.
  Follow_Docked_Results();
}

void Frm_kanot_2::Follow_Docked_Results() {
  QWidget* results = Results_Window();
  if (results && results->isVisible() && item_dock_results->isChecked() && Results_Beside())
    Place_Docked_Results(results);
}

void Frm_kanot_2::Set_Picture_Size() {
  if (g_Current_File.Max_Picture_Height == 0) return;
  if (g_Current_File.File_Frame_Width == 0) {
    g_Current_File.File_Frame_Width = int16_t(station_.Settings().Crop_X);
    g_Current_File.File_Frame_Height = int16_t(station_.Settings().Crop_Y);
  }
  const bool tall = g_Current_File.Video_Height > g_Current_File.Max_Picture_Height;
  if (tall) resize(width(), kv::Highest_In_Work_Area(this));
  const Picture_Fit::Fitted_Picture fit =
      Picture_Fit::Fit(g_Current_File.Video_Width, g_Current_File.Video_Height,
                       g_Current_File.Max_Picture_Height, Inner_Height(), Max_Picture_Width());
  Picture_large->resize(fit.width, fit.height);
  Picture_Scale = fit.scale;
  if (!tall) Set_Inner_Height(Content_Bottom());
  Skip_Next_Resize = true;
  Arrange_Frames();
}

void Frm_kanot_2::Arrange_Frames() {
  kv::Trap(kv::OfForm(QStringLiteral("Arrange_Frames"), kForm), [this] {
    mTrace::Trace_Items({QStringLiteral("*Arrange_Frames, begin")});
    Frame_Controls->move(Picture_large->geometry().right() + 1 + kControlsGap, Frame_Controls->y());
    // Below the column, level with its frames.
    Picture_logo->move(Frame_Controls->x() + frm_File_data->x(),
                       Frame_Controls->geometry().bottom() + 1 + kLogoGap);
    // The column and the logo are never cut: the picture gives way.
    centralWidget()->setMinimumHeight(Controls_Bottom());
    Resize_Own(QSize(Frame_Controls->geometry().right() + 1 + kRightMargin, height()));
    // A window placed far right would still push the controls off the screen.
    const QRect area = Work_Area(this);
    const QRect frame = frameGeometry();
    if (frame.right() > area.right())
      move(std::max(area.left(), area.right() + 1 - frame.width()), y());
    Dock_Results();
    mTrace::Trace_Items({QStringLiteral("*Arrange_Frames, end")});
  });
}

void Frm_kanot_2::Resize_Own(const QSize& size) {
  // A size that stays brings no resize event: nothing to skip, and the
  // next one (the operator's, a minimizing) is laid out.
  if (size == this->size()) return;
  Skip_Next_Resize = true;
  resize(size);
}

int Frm_kanot_2::Controls_Bottom() const {
  int bottom = Frame_Controls->geometry().bottom() + 1;
  if (!Picture_logo->isHidden()) bottom = std::max(bottom, Picture_logo->geometry().bottom() + 1);
  return bottom;
}

int Frm_kanot_2::Content_Bottom() const {
  return std::max(Picture_large->geometry().bottom() + 1, Controls_Bottom());
}

void Frm_kanot_2::Arrange_Layout(bool) {
  Arrange_Frames();
}

void Frm_kanot_2::Item_extension_Click(int index) {
  for (QAction* item : Item_extension) item->setChecked(false);
  Item_extension[size_t(index)]->setChecked(true);
  X_Stretch = Replay_Rules::X_Stretch_From_Caption(Item_extension[size_t(index)]->text());
  Skip_Next_Resize = false;
  Form_Resize();
}

void Frm_kanot_2::item_fullscreen_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_fullscreen_Click"), kForm), [this] {
    if (item_fullscreen->isChecked()) {
      Module_Kavelund::SetFormFullScreen(this);
    } else {
      setWindowFlag(Qt::FramelessWindowHint, false);
      showNormal();
      Arrange_Frames();
    }
  });
}

void Frm_kanot_2::item_hide_large_icture_Click() {
  Picture_large->setVisible(!Picture_large->isVisible());
}

void Frm_kanot_2::item_large_Click() {
  const QRect g = Picture_large->geometry();
  kv::MsgBox(QString::number(g.y()) + u',' + QString::number(g.x()) + u',' +
                 QString::number(g.width()) + u',' + QString::number(g.height()),
             kv::vbOKOnly);
}

void Frm_kanot_2::Update_Form_Caption() {
  QString caption = QStringLiteral("Kavelund Video Replay ");
  if (File_Shown()) caption += Non_dependant::ParsePath(station_.File().File_name(), 0);
  setWindowTitle(caption);
}

void Frm_kanot_2::Set_Captions() {
  kv::Trap(kv::OfForm(QStringLiteral("Set_Captions"), kForm),
           [this] { emit Event_Caption_Shown(station_.Event_Caption()); });
}

void Frm_kanot_2::Place_Tool_Window(QWidget* tool, const QWidget* other) {
  if (!tool_windows_.contains(tool)) tool_windows_ << tool;
  const QRect work = Work_Area(this);
  // Desktops put the title bar of a window moved before it was framed above
  // or below the point given, so it may cover either.
  const int title = kv::Decoration_Height(tool);
  const QSize size(tool->frameGeometry().width(), tool->height());
  auto covered = [&](const QPoint& at) {
    return QRect(at.x(), at.y() - title, size.width(), size.height() + 2 * title);
  };
  auto area = [](const QRect& r) {
    return r.isEmpty() ? int64_t(0) : int64_t(r.width()) * r.height();
  };

  // What it keeps clear of: this window but its picture, the other windows
  // shown beside it, and above all their menu bars.
  const bool shown = isVisible();
  const QRect frame = shown ? Desktop_Frame(this) : QRect();
  const QRect picture(Picture_large->mapToGlobal(QPoint(0, 0)), Picture_large->size());
  const QRect menus(menuBar()->mapToGlobal(QPoint(0, 0)), menuBar()->size());
  std::vector<QRect> windows, bars;
  if (shown) bars.push_back(menus);
  QList<const QWidget*> others{Results_Window(), other};
  for (const QPointer<QWidget>& w : tool_windows_) others << w.data();
  for (const QWidget* w : others) {
    if (!w || w == tool || !w->isVisible()) continue;
    const QRect r = Desktop_Frame(w);
    if (std::find(windows.begin(), windows.end(), r) != windows.end()) continue;
    windows.push_back(r);
    for (const QMenuBar* bar : w->findChildren<QMenuBar*>())
      if (bar->isVisible()) bars.push_back(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
  }
  // What it covers: a menu bar weighs more than any window.
  auto cost = [&](const QPoint& at) {
    const QRect c = covered(at);
    int64_t sum = 0;
    for (const QRect& bar : bars) sum += area(c & bar) * int64_t(work.width()) * work.height();
    if (shown && !picture.contains(c)) sum += area(c & frame);
    for (const QRect& r : windows) sum += area(c & r);
    return sum;
  };
  auto in_work = [&](QPoint at) {
    at.setX(std::max(work.left(), std::min(at.x(), work.right() + 1 - size.width())));
    at.setY(std::max(work.top(), std::min(at.y(), work.bottom() + 1 - size.height() - title)));
    return at;
  };

  // A place of its own (stored, or where the operator moved it) that is
  // clear stays.
  const QPoint own = tool->pos();
  if (in_work(own) == own && cost(own) == 0) return;
  // Else, in this order: beside `other`; over the picture just below the
  // menus; beside this window; beside, above or below any window shown.
  std::vector<QPoint> places;
  const int top = work.top();
  const int bottom = work.bottom() + 1 - size.height() - title;
  auto around = [&](const QRect& r) {
    places.insert(places.end(), {{r.right() + 1, top},
                                 {r.left() - size.width(), top},
                                 {r.right() + 1, bottom},
                                 {r.left() - size.width(), bottom},
                                 {r.left(), r.bottom() + 1 + title},
                                 {r.right() + 1 - size.width(), r.bottom() + 1 + title},
                                 {r.left(), r.top() - size.height() - title}});
  };
  if (other && other->isVisible()) around(Desktop_Frame(other));
  if (shown) {
    places.push_back({picture.left() + kToolInset, menus.bottom() + 1 + title + kToolInset});
    around(frame);
  }
  for (const QRect& r : windows) around(r);
  places.insert(places.end(), {{work.right() + 1 - size.width(), top},
                               {work.right() + 1 - size.width(), bottom},
                               {work.left(), bottom}});
  // The first clear place; where none is, the one that covers least.
  QPoint best = in_work(places.front());
  int64_t least = cost(best);
  for (const QPoint& place : places) {
    if (least == 0) break;
    const QPoint at = in_work(place);
    if (const int64_t c = cost(at); c < least) {
      best = at;
      least = c;
    }
  }
  tool->move(best);
  // Its title bar on the screen, also before the desktop has framed it.
  kv::Keep_In_Work_Area(tool);
}

QRect Frm_kanot_2::Room_Beside() const {
  QRect room = Work_Area(this);
  const int title = kv::Decoration_Height(this);
  if (!isVisible()) return room.adjusted(0, title, 0, 0);
  const QRect frame = Desktop_Frame(this);
  QRect taken = frame;
  if (const QWidget* results = Results_Window(); results && results->isVisible())
    taken |= Desktop_Frame(results);
  const int left = std::max(0, taken.left() - room.left());
  const int right = std::max(0, room.right() - taken.right());
  room = left > right ? QRect(room.left(), room.top(), left, room.height())
                      : QRect(taken.right() + 1, room.top(), right, room.height());
  // Inside this desktop's borders and title bar.
  const QRect inner = geometry();
  return QRect(room.left() + inner.left() - frame.left(),
               room.top() + title - (frame.bottom() - inner.bottom()),
               room.width() - (frame.width() - inner.width()), room.height() - title);
}
