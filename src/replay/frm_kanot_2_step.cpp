// Frm_kanot_2: the race time of the picture shown and its timing method,
// the frame number and sample-data display, and the colour tests after a
// display.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "coreui/window_utils.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

// ---- Timing method ----

void Frm_kanot_2::Show_Timing_Method(kv::Timing_Method method) {
  // Each item is ticked only when it matches, so at most one of the two shows a tick, and a method
  // that is neither clears both.
  item_timing_framecount->setChecked(method == kv::Timing_Method::Framecount);
  item_timing_frametimestamp->setChecked(method == kv::Timing_Method::Frametimestamp);
}

// This only stores the method in the station settings. The click handlers below redraw afterwards
// through Slider_play_Scroll.
void Frm_kanot_2::Set_Timing_Framecount() {
  station_.Settings().Set_Timing(kv::Timing_Method::Framecount);
}

void Frm_kanot_2::Set_Timing_Frametimestamp() {
  station_.Settings().Set_Timing(kv::Timing_Method::Frametimestamp);
}

// The setting is stored first so that the redisplay computes the picture's race time with the new
// method.
void Frm_kanot_2::item_timing_framecount_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_timing_framecount_Click"), kForm), [this] {
    Set_Timing_Framecount();
    Slider_play_Scroll();
  });
}

void Frm_kanot_2::item_timing_frametimestamp_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_timing_frametimestamp_Click"), kForm), [this] {
    Set_Timing_Frametimestamp();
    Slider_play_Scroll();
  });
}

// 38793000 ms counted from midnight is 10 h 46 min 33 s.
void Frm_kanot_2::itemLocalheatstart_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("itemLocalheatstart_Click"), kForm),
           [this] { station_.Set_Local_Heat_Start(38793000); });  // 10:46:33,000
}

// ---- Race time of the picture shown ----

void Frm_kanot_2::Update_Frame_Time() {
  // The check sits outside the trap, so with no file shown both labels keep their old text.
  if (!File_Shown()) return;
  kv::Trap(kv::OfForm(QStringLiteral("Update_Frame_Time"), kForm), [this] {
    // The race time is recalculated before either label is read, so the elapsed and delta texts
    // come from the same update.
    station_.Update_Race_Time();
    Lbl_elapsed_time->setText(station_.Race_Time().Elapsed_Text());
    Lbl_delta_time->setText(station_.Race_Time().Delta_Label_Text());
  });
}

// The current picture becomes the delta reference, and the labels are redone at once to show it.
void Frm_kanot_2::Lbl_delta_time_Click() {
  if (!File_Shown()) return;
  station_.Take_Delta_Reference();
  Update_Frame_Time();
}

void Frm_kanot_2::Update_frm_label() {
  // The frame number is taken from the slider position.
  Lbl_frameno->setText(Replay_Timing::Frame_Number_Text(Slider_play->value()));
}

// ---- Sample data ----

void Frm_kanot_2::Sample_Quality_Beep() {
  if (!item_display_sample_data->isChecked()) return;
  // The beep comes only while sample data is shown and the quality is under 80: a quality of 75
  // beeps, and 80 stays quiet.
  if (station_.File().QD3_Compression_Quality() >= 80) return;
  Non_dependant::Beep();
}

int Frm_kanot_2::Sample_Data_Font_Size(int picture_width, int picture_height) {
  // Width is tested first. A width of 350 gives 10 at any height, and a width of 800 gives 16 at
  // height 700 but 12 at height 699.
  if (picture_width < 400) return 10;
  return picture_height >= 700 ? 16 : 12;
}

void Frm_kanot_2::Print_Sample_Data() {
  const int w = Picture_large->ScaleWidth(), h = Picture_large->ScaleHeight();
  QFont font(QStringLiteral("Times"));
  font.setPointSize(Sample_Data_Font_Size(w, h));
  const QString text = station_.Sample_Data_Text();
  // Carriage returns are removed before splitting, so CRLF and LF text give the same lines with no
  // stray character.
  const QStringList lines = QString(text).remove(u'\r').split(u'\n');
  Picture_large->DC()->Paint([&](QPainter& p) {
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    int text_w = 0;
    for (const QString& line : lines) text_w = std::max(text_w, fm.horizontalAdvance(line));
    // The blue box is as wide as the widest line and one line height tall per line, at the left
    // edge.
    const int text_h = fm.height() * int(lines.size());
    // The box starts 1% down the picture, for example 7 pixels for a height of 700.
    const int top = vb::CLng(0.01 * h);
    p.fillRect(0, top, text_w, text_h, QColor(0, 0, 255));
    p.setPen(QColor(255, 255, 0));
    int y = top;
    for (const QString& line : lines) {
      // drawText places text by its baseline, so the ascent is added to put each line's top at y.
      p.drawText(0, y + fm.ascent(), line);
      y += fm.height();
    }
  });
}

// ---- Colour tests after a display ----

void Frm_kanot_2::Display_Colour_Tests() {
  if (draw_hsl_) {
    emit Goal_HSL_Draw_Wanted();
    // The pixel under the last pointer position is tested again, so the colour reported matches
    // the new picture even when the pointer has not moved.
    Test_Pixel(m_Mouse_X, m_Mouse_Y);
  }
  if (item_auto_for_frame->isChecked()) emit Auto_Lanes_Test_Wanted(false);
  // Both test requests can go out after one display: false for the frame test and true for
  // check-all.
  if (Detection_Visible() && check_all_) emit Auto_Lanes_Test_Wanted(true);
}

void Frm_kanot_2::Redraw_Field() {
  if (!File_Shown()) return;
  station_.Redraw_Field(*Picture_large->DC());
  P_Large_refresh();
}
