// Frm_kanot_2: judging from the replay picture: the lane keys, the mouse
// buttons on the picture and its lane markers, the result popup, jumps to
// a place's finish picture, and the play commands.
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <algorithm>

#include "core/atomic_file.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "imaging/lane_result.h"
#include "imaging/lane_settings.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

namespace {
// Checked with Key_Down while a lane marker is clicked. Holding this key attaches a time to that
// lane as well.
constexpr int16_t kVkF = 70;
}  // namespace

// Play is built by hand rather than through item() so that it goes before item_video_capture with
// Ctrl+P. item_video_capture must already be in menu_form for this.
void Frm_kanot_2::Build_Judging_Menus() {
  auto item = [this](QMenu* m, const QString& caption, const char* name, auto handler) {
    return kv::Add_Named_Item(m, caption, name, this, handler);
  };
  // Form > "Play" goes above "Video Capture".
  item_play = Named(new QAction(QStringLiteral("Play"), menu_form), "item_play");
  item_play->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(item_play, &QAction::triggered, this, [this] { Cmd_play_Click(); });
  menu_form->insertAction(item_video_capture, item_play);

  item_play_deinterlaced =
      item(menu_debug, QStringLiteral("Play deinterlaced"), "item_play_deinterlaced",
           [this] { item_play_deinterlaced_Click(); });
  // True and False both go through item_rot_Click with the matching flag.
  menu_set_rotated = Named(menu_debug->addMenu(QStringLiteral("Set rotated")), "menu_set_rotated");
  item_rot_true = item(menu_set_rotated, QStringLiteral("True"), "item_rot_true",
                       [this] { item_rot_Click(true); });
  item_rot_false = item(menu_set_rotated, QStringLiteral("False"), "item_rot_false",
                        [this] { item_rot_Click(false); });
  item_rotated =
      item(menu_debug, QStringLiteral("Rotated"), "item_rotated", [this] { item_rotated_Click(); });
  // Its checked state becomes Rotated_Layout in item_rotated_Click.
  item_rotated->setCheckable(true);
  // Its click does nothing here.
  item_clear_ranks = item(menu_debug, QStringLiteral("Clear ranks"), "item_clear_ranks", [] {});

  // The popup of a lane marker; its items act on the marker clicked last.
  item_set_time = item(menu_result, QStringLiteral("Set time"), "item_set_time",
                       [this] { item_set_time_Click(); });
  item_set_disq = item(menu_result, QStringLiteral("Disqualified"), "item_set_disq",
                       [this] { item_set_disq_Click(); });
  item_set_did_not_finish =
      item(menu_result, QStringLiteral("Did not finish"), "item_set_did_not_finish",
           [this] { item_set_did_not_finish_Click(); });
  item_set_did_not_start =
      item(menu_result, QStringLiteral("Did not start"), "item_set_did_not_start",
           [this] { item_set_did_not_start_Click(); });
  item_set_time_plus = item(menu_result, QStringLiteral("Set time + 1/100"), "item_set_time_plus",
                            [this] { item_set_time_plus_Click(); });
  item_clear_lane = item(menu_result, QStringLiteral("Clear this lane"), "item_clear_lane",
                         [this] { item_clear_lane_Click(); });
}

// ---- Lane keys ----

bool Frm_kanot_2::Slider_play_KeyDown(int vk) {
  // A negative number means the key is no lane key. The false result tells the caller the key was
  // not taken.
  const int16_t n = Replay_Rules::Key_Number(vk);
  if (n < 0) return false;
  // With Alt, the picture of the place lane n finished in is shown. With no modifier, a time is
  // attached to lane n. With Ctrl only, place n is shown. Alt with Ctrl acts as Alt.
  kv::Trap(kv::OfForm(QStringLiteral("Slider_play_KeyDown"), kForm), [&] {
    // The keyboard's state now, Alt before Ctrl.
    if (Non_dependant::Alt_Down())
      Show_Place(Module_Kavelund::Lane_To_Place(n));
    else if (!Non_dependant::Ctrl_Down())
      Attach_Time(n, 0, false);
    else
      Show_Place(n);
  });
  // A lane key counts as taken even when the trap caught a failure.
  return true;
}

// Only asks for the attachment; code 0 with plus false is a plain time. A lane of -1, meaning no
// marker selected, asks for nothing.
void Frm_kanot_2::Attach_Time(int16_t lane, int32_t code, bool plus) {
  if (!File_Shown() || lane < 0) return;
  emit Attach_Time_Wanted(lane, code, plus);
}

// The count is of lanes timed after this attachment, so a count of 1 means the first finisher.
void Frm_kanot_2::After_Attach(int16_t timed_count) {
  New_Graphics();
  // The delta display counts from the first finisher.
  if (timed_count == 1) Lbl_delta_time_Click();
  SliderPlay_Focus();
  Slider_play_Scroll();
}

// ---- Places ----

void Frm_kanot_2::Show_Position(int32_t position) {
  // The position is kept inside the slider's range: with a range of 1 to 900, 0 shows 1 and 1200
  // shows 900. It is set quietly, then drawn by the explicit scroll.
  if (!File_Shown()) return;
  // A place without a finish picture gives 0: the first picture is shown.
  Set_Slider_Quietly(Slider_play,
                     std::clamp(position, Slider_play->minimum(), Slider_play->maximum()));
  Slider_play_Scroll();
}

// The number is printed only for a place of 1 or more that has a finish picture, so a place
// without one shows the first picture bare. Set_Focus acts only when the window is loaded and
// replay is active; SliderPlay_Focus afterwards acts whenever the slider is visible.
void Frm_kanot_2::Show_Place(int16_t place) {
  if (!File_Shown()) return;
  const int32_t field = Module_Kavelund::Go_to_Goal_field(place);
  Show_Position(field);
  Set_Focus();
  if (place >= 1 && field > 0) Print_Place_string(QString::number(place));
  SliderPlay_Focus();
}

void Frm_kanot_2::Print_Place_string(const QString& text) {
  kv::Trap(kv::OfForm(QStringLiteral("Print_Place_string"), QStringLiteral("frm_kanot_2")), [&] {
    // The place number is drawn in the picture's scale units, then the picture is refreshed.
    const QSize size(Picture_large->ScaleWidth(), Picture_large->ScaleHeight());
    Picture_large->DC()->Paint([&](QPainter& p) { Draw_Place_Number(p, size, text); });
    P_Large_refresh();
  });
}

// ---- Mouse buttons on the picture ----

void Frm_kanot_2::Picture_large_MouseDown(int button, int /*shift*/, float x, float y) {
  kv::Trap(
      kv::OfForm(QStringLiteral("Picture_large_MouseDown"), QStringLiteral("frm_kanot_2")), [&] {
        if (!File_Shown()) return;
        // With the magnifier on, the left button only moves its centre.
        if (button == 1 && Zoom_On) {
          m_Zoom_X = x;
          m_Zoom_Y = y;
          DO_RGB_Zoom();
          return;
        }
        Set_Focus();
        // Converts window coordinates to video coordinates by dividing by the scale, and x also by
        // the stretch; a stretch of 0 counts as 1. For example, x 600 at scale 1.5 and stretch 2
        // gives 200.
        const float stretch = X_Stretch > 0 ? X_Stretch : 1;
        const float px = x / Picture_Scale / stretch;
        const float py = y / Picture_Scale;
        // With F1 held, the click sets the top delimiter and picks no lane.
        if (Non_dependant::F1_Down()) {
          Set_Top_Delimiter(py);
          return;
        }
        // Only the markers on show can be picked.
        Module_Kavelund::Check_within_lanes(station_.View(), px, py, station_.View().Lane_Count);
        // Check_within_lanes leaves the hit lane here; a negative value means no marker was hit.
        const int16_t lane = station_.View().Selected_Lane;
        cls_VideoFile_handler& file = station_.File();
        if (!file.Lanes_locked()) {
          // Lanes of another program's file are picked for dragging only.
          if (button == 1 && lane >= 0) station_.View().Dragged_Lane = lane;
          return;
        }
        if (lane < 0) return;
        // The time is attached before the button acts, so a left click then shows the place of the
        // lane just timed.
        if (Non_dependant::Key_Down(kVkF)) Attach_Time(lane, 0, false);
        if (button == 1) {
          const int16_t place = Module_Kavelund::Lane_To_Place(lane);
          if (place >= 1) Show_Place(place);
        } else if (button == 2) {
          // The popup opens at the click point, and its items act on Selected_Lane as this click
          // left it.
          menu_result->popup(Picture_large->mapToGlobal(QPoint(int(x), int(y))));
        }
      });
}

// Stores y as text in the header field and writes the header. If the write fails, the old text is
// put back so memory matches the file. On success the delimiter is read again from the header and
// the overlay is redrawn.
void Frm_kanot_2::Set_Top_Delimiter(float video_y) {
  cls_VideoFile_handler& file = station_.File();
  // The delimiter lives in the file's header: a file that may not be
  // written keeps the one it has.
  if (file.Read_only() || kv::IsReadOnlyFile(file.File_name())) {
    kv::MsgBox(QStringLiteral("File is read-only!"), kv::vbOKOnly);
    return;
  }
  const QString text = QString::number(double(video_y));
  const QString before = file.Hdr_spare1();
  file.Hdr_spare1(text);
  if (!file.Write_XML_Header()) {
    file.Hdr_spare1(before);
    kv::MsgBox(QStringLiteral("Could not write to the file! The top delimiter is not set."),
               kv::vbOKOnly);
    return;
  }
  kv::MsgBox(QStringLiteral("Top delimiter set at Y= ") + text, kv::vbOKOnly);
  Non_dependant::Beep();
  file.Read_Top_Delimiter();
  New_Graphics();
}

// ---- The result popup ----

void Frm_kanot_2::item_set_time_Click() {
  // Each popup item sends Selected_Lane to Attach_Time with its own code; plus marks the time +
  // 1/100 item.
  Attach_Time(station_.View().Selected_Lane, 0, false);
}
void Frm_kanot_2::item_set_disq_Click() {
  Attach_Time(station_.View().Selected_Lane, Lane_Result_Code::kDisqualified, false);
}
void Frm_kanot_2::item_set_did_not_finish_Click() {
  Attach_Time(station_.View().Selected_Lane, Lane_Result_Code::kDidNotFinish, false);
}
void Frm_kanot_2::item_set_did_not_start_Click() {
  Attach_Time(station_.View().Selected_Lane, Lane_Result_Code::kDidNotStart, false);
}
void Frm_kanot_2::item_set_time_plus_Click() {
  Attach_Time(station_.View().Selected_Lane, 0, true);
}
void Frm_kanot_2::item_clear_lane_Click() {
  // The markers change with the rebuild, once the clear is confirmed.
  Attach_Time(station_.View().Selected_Lane, Lane_Result_Code::kNoTime, false);
}

// ---- Play commands ----

void Frm_kanot_2::item_play_deinterlaced_Click() {
  // Steps through every position from minimum to maximum, drawing each in turn. This call returns
  // only after the last picture is shown.
  kv::Trap(kv::OfForm(QStringLiteral("item_play_deinterlaced_Click"), kForm), [this] {
    for (int p = Slider_play->minimum(); p <= Slider_play->maximum(); ++p) {
      Set_Slider_Quietly(Slider_play, p);
      Slider_play_Scroll();
    }
  });
}

void Frm_kanot_2::item_rot_Click(bool rotated) {
  kv::Trap(kv::OfForm(rotated ? QStringLiteral("item_rot_true_Click")
                              : QStringLiteral("item_rot_false_Click"),
                      kForm),
           [&] {
             // The file takes -1 for rotated and 0 for not rotated; with no file shown, nothing
             // changes.
             if (File_Shown()) station_.File().rotated(rotated ? -1 : 0);
           });
}

void Frm_kanot_2::item_rotated_Click() {
  Rotated_Layout = item_rotated->isChecked();
  // Arrange_Layout ignores the flag and only arranges the frames again.
  Arrange_Layout(Rotated_Layout);
}
