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
#include "core/window_utils.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "replay/replay_state.h"
#include "videofile/video_file_handler.h"

namespace {

const QString kForm = QStringLiteral("Frm_kanot_2");

bool File_Shown() {
  return g_Replay_File && g_Replay_File->File_open();
}

}  // namespace

void Frm_kanot_2::Slider_play_Scroll() {
  if (!File_Shown()) return;
  cls_VideoFile_handler& file = *g_Replay_File;
  if (Slider_play->value() == 0) {
    const QSignalBlocker block(Slider_play);
    Slider_play->setValue(1);
    Module_eventlog::Log_Event(QStringLiteral("!!! Slider_play.value = 0") + file.File_name());
  }
  kv::Trap(QStringLiteral("Slider_play_Scroll of Form ") + kForm, [&] {
    Slider_play->setSingleStep(Non_dependant::Ctrl_Down() ? 4 : 1);
    if (display_busy_ || g_Capture.Capturing || !file.File_open()) return;
    display_busy_ = true;
    // Cleared on every way out, so a failed display does not block the next.
    struct Busy_Reset {
      bool& flag;
      ~Busy_Reset() { flag = false; }
    } reset{display_busy_};
    const int32_t position = Slider_play->value();
    Step_Picture.Draw(file, Field_Mode, position, *Picture_large->DC(), g_Current_File.Video_Width,
                      g_Current_File.Video_Height);
    if (g_Current_File.RGB_Read_Error) {
      // Reported by the reader; the picture shown has no time to attach.
      Race_Time.Invalidate();
      return;
    }
    Sample_Quality_Beep();
    Update_frm_label();
    Lbl_frameno->repaint();
    Update_Frame_Time();
    Replay_Overlay::Blit_Graphics();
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
      Replay_Overlay::Draw_Graphics(refresh, false);
      Redraw_Overlay = false;
    }
    // The position as the display shows it (field or frame by the stepping
    // mode), with the magnifier drawn again over the fresh picture.
    Slider_play_Scroll();
  });
}

void Frm_kanot_2::Set_Focus() {
  if (!Non_dependant::IsLoaded(QStringLiteral("frm_kanot_2")) || !g_View.Replay_Activated) return;
  SliderPlay_Focus();
}

void Frm_kanot_2::SliderPlay_Focus() {
  if (Slider_play->isVisible()) Slider_play->setFocus();
}

// ---- Overlay options ----

void Frm_kanot_2::New_Graphics() {
  kv::Trap(kv::OfForm(QStringLiteral("New_Graphics"), kForm), [this] {
    bool refresh = true;
    Replay_Overlay::Draw_Graphics(refresh, false);
    Redraw_Overlay = false;
    Slider_play_Scroll();
    Set_Focus();
  });
}

void Frm_kanot_2::Chk_Show_lanemarks_Click() {
  g_View.Show_Lanes = Chk_Show_lanemarks->checkState() != Qt::Unchecked;
}

void Frm_kanot_2::Chk_Show_Goalline_Click() {
  g_View.Show_Goal_Line = Chk_Show_Goalline->checkState() != Qt::Unchecked;
}

void Frm_kanot_2::Chk_invert_goalline_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Chk_invert_goalline_Click"), kForm), [this] {
    g_View.Invert_Goal_Line = Chk_invert_goalline->checkState() != Qt::Unchecked;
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
  kv::Trap(kv::OfForm(QStringLiteral("Initialize_Obj_Line"), kForm), [this] {
    if (!File_Shown()) return;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g_Replay_File->Get_Goalline(x1, y1, x2, y2);
    Goal_Line.Start_Point(x1, y1);
    Goal_Line.End_Point(x2, y2);
  });
}
