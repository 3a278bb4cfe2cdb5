// Frm_kanot_2: the picture at the slider position with its overlay, the
// overlay check boxes and the focus helpers.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

void Frm_kanot_2::Slider_play_Scroll() {
  if (!File_Shown()) return;
  if (Slider_play->value() == 0) {
    Set_Slider_Quietly(Slider_play, 1);
    Module_eventlog::Log_Event(QStringLiteral("!!! Slider_play.value = 0") +
                               station_.File().File_name());
  }
  kv::Trap(QStringLiteral("Slider_play_Scroll of Form ") + kForm, [&] {
    Slider_play->setSingleStep(Non_dependant::Ctrl_Down() ? 4 : 1);
    if (display_busy_ || g_Capture.Capturing || !File_Shown()) return;
    display_busy_ = true;
    // Cleared on every way out, so a failed display does not block the next.
    struct Busy_Reset {
      bool& flag;
      ~Busy_Reset() { flag = false; }
    } reset{display_busy_};
    // A failed read is reported by the reader; that picture has no time.
    if (!station_.Show(Slider_play->value(), *Picture_large->DC())) return;
    Sample_Quality_Beep();
    Update_frm_label();
    Lbl_frameno->repaint();
    Update_Frame_Time();
    Replay_Overlay::Blit_Graphics(Overlay_For_Picture());
    if (item_display_sample_data->isChecked()) Print_Sample_Data();
    P_Large_refresh();
    if (Zoom_On) DO_RGB_Zoom();
    Display_Colour_Tests();
  });
}

void Frm_kanot_2::P_Large_refresh() {
  Picture_large->Refresh();
}

void Frm_kanot_2::Refresh_picture() {
  kv::Trap(kv::OfForm(QStringLiteral("Refresh_picture"), kForm), [this] {
    if (!File_Shown()) return;
    // An option changed under the magnifier: the overlay is drawn afresh
    // first, or the old goal line and markers would come back with it.
    if (Redraw_Overlay) {
      bool refresh = false;
      Replay_Overlay::Draw_Graphics(refresh, false, station_.View(), Overlay_For_Picture());
      Redraw_Overlay = false;
    }
    // The position as the display shows it (field or frame by the stepping
    // mode), with the magnifier drawn again over the fresh picture.
    Slider_play_Scroll();
  });
}

void Frm_kanot_2::Set_Focus() {
  if (!Non_dependant::IsLoaded(QStringLiteral("frm_kanot_2")) || !Replay_Activated) return;
  SliderPlay_Focus();
}

void Frm_kanot_2::SliderPlay_Focus() {
  if (Slider_play->isVisible()) Slider_play->setFocus();
}

// ---- Overlay options ----

void Frm_kanot_2::New_Graphics() {
  kv::Trap(kv::OfForm(QStringLiteral("New_Graphics"), kForm), [this] {
    bool refresh = true;
    Replay_Overlay::Draw_Graphics(refresh, false, station_.View(), Overlay_For_Picture());
    Redraw_Overlay = false;
    Slider_play_Scroll();
    Set_Focus();
  });
}

void Frm_kanot_2::Chk_Show_lanemarks_Click() {
  station_.View().Show_Lanes = Chk_Show_lanemarks->checkState() != Qt::Unchecked;
  station_.View().Announce_Change();
}

void Frm_kanot_2::Chk_Show_Goalline_Click() {
  station_.View().Show_Goal_Line = Chk_Show_Goalline->checkState() != Qt::Unchecked;
  station_.View().Announce_Change();
}

void Frm_kanot_2::Chk_invert_goalline_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Chk_invert_goalline_Click"), kForm), [this] {
    station_.View().Invert_Goal_Line = Chk_invert_goalline->checkState() != Qt::Unchecked;
    station_.View().Announce_Change();
    SliderPlay_Focus();
  });
}

void Frm_kanot_2::Check_Box_MouseUp() {
  kv::Trap(kv::OfForm(QStringLiteral("Chk_MouseUp"), kForm), [this] {
    if (Zoom_On) {
      Redraw_Overlay = true;
      Refresh_picture();
    } else {
      New_Graphics();
    }
  });
}

void Frm_kanot_2::Flag_Record(const QString& message, int32_t colour) {
  kv::Trap(kv::OfForm(QStringLiteral("Flag_Record"), kForm), [&] {
    Picture_large->Cls();
    P_Large_refresh();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(72);
    Picture_large->Print_At(message, font, kv::ToQColor(kv::ColorRef(colour)), 5, 20);
    P_Large_refresh();
  });
}

void Frm_kanot_2::Initialize_Obj_Line() {
  kv::Trap(kv::OfForm(QStringLiteral("Initialize_Obj_Line"), kForm),
           [this] { station_.Initialize_Goal_Line(); });
}
