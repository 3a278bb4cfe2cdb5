// Frm_kanot_2: the menu items of the colour detection. The detection itself
// lies beyond the window; these items ask for it by signals.
#include <QAction>
#include <QSlider>

#include "core/error_trap.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_station.h"

using namespace Frm_kanot_2_Parts;

// The click handlers below read the item fields set here, such as item_auto_detect and
// item_auto_for_frame, so this sets them before any click can reach those handlers.
void Frm_kanot_2::Build_Detection_Menus() {
  // Each item gets its object name from kv::Add_Named_Item, with this window as the receiver of
  // its handler.
  auto item = [this](QMenu* m, const QString& caption, const char* name, auto handler) {
    return kv::Add_Named_Item(m, caption, name, this, handler);
  };
  // Returns the same action, so it can wrap the result of item() in a single expression.
  auto checkable = [](QAction* a) {
    a->setCheckable(true);
    return a;
  };
  // After the command menus, which make "Under construction".
  item_auto_detect = checkable(item(menu_under_construction, QStringLiteral("Auto detect"),
                                    "item_auto_detect", [this] { item_auto_detect_Click(); }));

  item_auto_for_frame =
      checkable(item(menu_debug, QStringLiteral("Test Auto for frame"), "item_auto_for_frame",
                     [this] { item_auto_for_frame_Click(); }));
  // Its click does nothing here; a click only flips its checked state.
  item_display_HSL =
      checkable(item(menu_debug, QStringLiteral("Display HSL"), "item_display_HSL", [] {}));
  item_Goal_HSL = item(menu_debug, QStringLiteral("Goal_HSL"), "item_Goal_HSL", [] {});
  item_test_auto_lanes = item(menu_debug, QStringLiteral("Test auto lanes"), "item_test_auto_lanes",
                              [this] { item_test_auto_lanes_Click(); });
  item_setup_auto = item(menu_debug, QStringLiteral("Setup_auto"), "item_setup_auto",
                         [this] { item_setup_auto_Click(); });
  item_Test_Line = item(menu_debug, QStringLiteral("Test_line"), "item_Test_Line",
                        [this] { item_Test_Line_Click(); });
}

// A checkable QAction has already toggled when it triggers, so the state emitted is the new one.
void Frm_kanot_2::item_auto_detect_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_auto_detect_Click"), kForm), [this] {
    emit Detection_Window_Wanted(item_auto_detect->isChecked());
    // The overlay with or without the top delimiter of the detection.
    if (File_Shown()) New_Graphics();
  });
}

// Mirrors a state that comes from outside the menu. An unchanged state returns before the overlay
// is redrawn.
void Frm_kanot_2::Show_Auto_Detect_Check(bool shown) {
  if (item_auto_detect->isChecked() == shown) return;
  item_auto_detect->setChecked(shown);
  if (File_Shown()) New_Graphics();
}

// Turning it on also asks for the lane setup; turning it off only reports the change.
void Frm_kanot_2::item_auto_for_frame_Click() {
  const bool on = item_auto_for_frame->isChecked();
  emit Auto_For_Frame_Changed(on);
  if (on) emit Auto_Lanes_Setup_Wanted();
}

// With no file shown, nothing is asked for.
void Frm_kanot_2::item_test_auto_lanes_Click() {
  if (!File_Shown()) return;
  emit Auto_Lanes_Test_Only_Wanted();
}

void Frm_kanot_2::item_setup_auto_Click() {
  emit Auto_Lanes_Setup_Wanted();
}

void Frm_kanot_2::item_Test_Line_Click() {
  if (!File_Shown()) return;
  emit Goal_Line_Marks_Wanted();
}

// The last picture's position is the slider's maximum, so it follows the range last given to the
// slider.
int32_t Frm_kanot_2::Last_Position() const {
  return Slider_play->maximum();
}
