#pragma once
// What the replay display needs of the colour detection (the auto-detect
// window Form_Auto_detect and the detection members of the replay window)
// and of the desktop. The detection layer registers its members here when
// it is built; until then each slot keeps the stand-in named beside it.
#include <cstdint>
#include <functional>

struct Step_Hooks {
  // Form_Auto_detect's "Draw HSL on video" (Check_draw_HSL) checked. Stand-in: false.
  std::function<bool()> draw_hsl_checked;
  // Form_Auto_detect's "Check all frames" (Check_all) checked. Stand-in: false.
  std::function<bool()> check_all_checked;
  // Form_Auto_detect::Test_pixel_for_Trigger (colour, show). Stand-in: false.
  std::function<bool(uint32_t, bool)> test_pixel_for_trigger;
  // Frm_kanot_2::Draw_Goal_HSL. Stand-in: nothing.
  std::function<void()> draw_goal_hsl;
  // Frm_kanot_2::Test_Auto_Lanes (all). Stand-in: nothing.
  std::function<void(bool)> test_auto_lanes;
  // The system beep. Stand-in: the desktop's beep.
  std::function<void()> beep;
};

Step_Hooks& Step_Neighbours();
void Reset_Step_Neighbours();
