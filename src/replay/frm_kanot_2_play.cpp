// Frm_kanot_2: the Play button and what the window shows while the play
// loop beside the station runs. The window passes play and the keys that
// stop it on; the loop does the rest.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include "core/globals.h"
#include "imaging/overlay.h"
#include "platform/key_state.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"

using namespace Frm_kanot_2_Parts;

namespace {

// The key a key event gives the play loop: the lowest virtual-key number of
// the key and the modifiers held with it (Shift 16, Ctrl 17, Alt 18), so a key
// pressed with Ctrl held counts as Ctrl, as the first key held would.
int Play_Key_Of(const QKeyEvent& event) {
  int vk = kv::VirtualKeyOf(event.key(), event.modifiers());
  const Qt::KeyboardModifiers mods = event.modifiers();
  for (const auto& [mod, code] :
       {std::pair{Qt::ShiftModifier, 16}, std::pair{Qt::ControlModifier, 17},
        std::pair{Qt::AltModifier, 18}})
    if ((mods & mod) && (vk <= 0 || code < vk)) vk = code;
  return vk;
}

int Mouse_Key_Of(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    case Qt::XButton1:
      return 5;
    case Qt::XButton2:
      return 6;
    default:
      return 0;
  }
}

// Keys and mouse buttons going down in any window of the program while play
// runs. A key held since before play (auto-repeat) is no new key.
class Play_Keys final : public QObject {
 public:
  explicit Play_Keys(Frm_kanot_2& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) emit window_.Play_Key_Down(Play_Key_Of(*key));
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
        emit window_.Play_Key_Down(Mouse_Key_Of(static_cast<QMouseEvent*>(event)->button()));
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Frm_kanot_2& window_;
};

}  // namespace

void Frm_kanot_2::Build_Play_Controls() {
  Cmd_play = Named(new QPushButton(QStringLiteral("Play"), Frm_play), "Cmd_play");
  Cmd_play->setFont(Frame_Controls->font());
  connect(Cmd_play, &QPushButton::clicked, this, [this] { Cmd_play_Click(); });
  play_keys_ = new Play_Keys(*this);
}

void Frm_kanot_2::Cmd_play_Click() {
  if (!File_Shown() || g_Capture.Capturing) return;
  emit Play_Wanted(Play_From_Current);
}

kv::DeviceContext& Frm_kanot_2::Play_Picture() {
  return *Picture_large->DC();
}

int32_t Frm_kanot_2::Play_Position() const {
  return Slider_play->value();
}

bool Frm_kanot_2::Play_Check_Timing() const {
  return item_check_timing->isChecked();
}

void Frm_kanot_2::Play_Started() {
  Cmd_play->setEnabled(false);
  Lbl_elapsed_time->setText(QStringLiteral("         "));
  qApp->installEventFilter(play_keys_);
}

void Frm_kanot_2::Play_Shown(int32_t position) {
  Set_Slider_Quietly(Slider_play, position);
  Update_frm_label();
  Lbl_elapsed_time->setText(station_.Race_Time().Elapsed_Text());
  Lbl_delta_time->setText(station_.Race_Time().Delta_Label_Text());
  Replay_Overlay::Blit_Graphics(Overlay_For_Picture());
  P_Large_refresh();
}

void Frm_kanot_2::Play_Ended(bool show_position) {
  qApp->removeEventFilter(play_keys_);
  Cmd_play->setEnabled(true);
  if (!show_position) return;
  Slider_play_Scroll();
  Set_Focus();
}
