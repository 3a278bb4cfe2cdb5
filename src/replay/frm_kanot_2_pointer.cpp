// Frm_kanot_2: the magnifier, the pointer on the large picture, the colour
// test under the pointer and the marathon start size.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenuBar>
#include <QMouseEvent>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/window_utils.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/magnifier.h"
#include "replay/picture_fit.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

namespace {

int Shift_Value(Qt::KeyboardModifiers m) {
  int v = 0;
  if (m & Qt::ShiftModifier) v |= 1;
  if (m & Qt::ControlModifier) v |= 2;
  if (m & Qt::AltModifier) v |= 4;
  return v;
}

// Hands the large picture's pointer events to the window's handlers, in
// picture pixels (inside the picture's border).
class Picture_Pointer_Filter : public QObject {
 public:
  Picture_Pointer_Filter(Frm_kanot_2* window, Replay_Picture* picture)
      : QObject(window), window_(window), picture_(picture) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != picture_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
      return false;
    auto* e = static_cast<QMouseEvent*>(event);
    const QPointF at = e->position() - QPointF(picture_->contentsRect().topLeft());
    const int shift = Shift_Value(e->modifiers());
    const float x = float(at.x()), y = float(at.y());
    if (type == QEvent::MouseButtonPress)
      window_->Picture_large_MouseDown(Non_dependant::Button_Value(e->button()), shift, x, y);
    else if (type == QEvent::MouseMove)
      window_->Picture_large_MouseMove(Non_dependant::Button_Value(e->buttons()), shift, x, y);
    else
      window_->Picture_large_MouseUp(Non_dependant::Button_Value(e->button()), shift, x, y);
    return false;
  }

 private:
  Frm_kanot_2* window_;
  Replay_Picture* picture_;
};

}  // namespace

void Frm_kanot_2::Install_Picture_Pointer() {
  Picture_large->setMouseTracking(true);
  Picture_large->installEventFilter(new Picture_Pointer_Filter(this, Picture_large));
}

// ---- Magnifier ----

void Frm_kanot_2::item_zoom_Click() {
  item_zoom->setChecked(!item_zoom->isChecked());
  Zoom_Check_Changed();
}

void Frm_kanot_2::Zoom_Check_Changed() {
  kv::Trap(kv::OfForm(QStringLiteral("item_zoom_Click"), kForm), [this] {
    if (!File_Shown()) {
      // Without a file the item only switches a magnifier off.
      item_zoom->setChecked(false);
      if (Zoom_On) {
        Zoom_On = false;
        QApplication::restoreOverrideCursor();
      }
      return;
    }
    Zoom_On = item_zoom->isChecked();
    if (!Zoom_On) QApplication::restoreOverrideCursor();
    Slider_play_Scroll();
  });
}

void Frm_kanot_2::DO_RGB_Zoom() {
  const Replay_Magnifier::Magnifier_Box box = Replay_Magnifier::Box_For(
      m_Zoom_X, m_Zoom_Y, Picture_large->ScaleWidth(), Picture_large->ScaleHeight(), Picture_Scale,
      station_.Settings().Marathon_Mode);
  // From the pointer handlers this redraws the picture first; inside a
  // display it returns at once.
  Slider_play_Scroll();
  if (!File_Shown()) return;
  cls_VideoFile_handler& file = station_.File();
  // A turned picture is taken as it is; a whole frame is averaged.
  const bool rotated = station_.File_Rotated();
  const kv::DeviceContext* source = rotated ? file.Rotated_HDC() : file.NonInt_HDC();
  Replay_Magnifier::Draw(*Picture_large->DC(), box, source, !rotated, g_Obj_Graphics.hDC(),
                         static_cast<kv::ColorRef>(kOverlay_Key_Color));
  P_Large_refresh();
}

// ---- Pointer on the picture ----

void Frm_kanot_2::Picture_large_MouseMove(int button, int /*shift*/, float x, float y) {
  kv::Trap(kv::OfForm(QStringLiteral("Picture_large_MouseMove"), kForm), [&] {
    m_Mouse_X = x;
    m_Mouse_Y = y;
    if (Detection_Visible()) Test_Pixel(x, y);
    if (button == 0) return;
    if (Zoom_On) QApplication::restoreOverrideCursor();
    if (button == 1 && Zoom_On) {
      m_Zoom_X = x;
      m_Zoom_Y = y;
      DO_RGB_Zoom();
    }
  });
}

void Frm_kanot_2::Picture_large_MouseUp(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {
  kv::Trap(kv::OfForm(QStringLiteral("Picture_large_MouseUp"), kForm), [this] {
    Set_Focus();
    station_.View().Dragged_Lane = -1;
    station_.View().Selected_Lane_Index = 0;
    if (!Zoom_On) {
      station_.View().Selected_Goal_Handle = 0;
      station_.View().Selected_Lane = -1;
    }
  });
}

void Frm_kanot_2::Test_Pixel(float x, float y) {
  if (!File_Shown()) return;
  // The picture on screen, field or frame, as the detection reads it.
  const uint32_t colour = station_.File().Get_Shown_Pixel(Picture_Fit::To_Video(x, Picture_Scale),
                                                          Picture_Fit::To_Video(y, Picture_Scale));
  emit Pixel_Tested(colour);
}

// ---- Window height ----

void Frm_kanot_2::Set_Marathon_Start_Size() {
  const int menu = menuBar()->sizeHint().height();
  // A picture too tall for the screen is shown smaller rather than cut.
  if (Content_Bottom() + menu > kv::Highest_In_Work_Area(this)) {
    resize(width(), kv::Highest_In_Work_Area(this));
    Skip_Next_Resize = false;
    Form_Resize();
  }
  Resize_Own(QSize(width(), Content_Bottom() + menu));
  kv::Keep_In_Work_Area(this);
  repaint();
}
