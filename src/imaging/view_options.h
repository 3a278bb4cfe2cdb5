#pragma once
// How pictures are shown: the lane markers, the goal lines, the overlay
// options of the replay window and the live preview, the hit-test results of
// the pointer handlers, and the replay window's measured height. Owned by the
// windows that show pictures; the drawing code reads it. Each member of
// g_View is the system's global of the same name less its "g_" prefix.
#include <cstdint>
#include <vector>

#include "imaging/cls_lane.h"

// The lane markers on show, positions counted from 1.
class Lane_Collection {
 public:
  int Count() const { return int(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Raises 9 (subscript out of range) outside 1..Count().
  Cls_lane& Item(int position);
  void Add(const Cls_lane& lane) { items_.push_back(lane); }
  void Remove(int position);
  void Clear() { items_.clear(); }
  std::vector<Cls_lane>::iterator begin() { return items_.begin(); }
  std::vector<Cls_lane>::iterator end() { return items_.end(); }

 private:
  std::vector<Cls_lane> items_;
};

struct Goal_Line_Coords {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  bool operator==(const Goal_Line_Coords&) const = default;
};

struct Top_Delimiter_Values {
  int16_t first = 0;   // stored, not used
  int16_t second = 0;  // top row of automatic detection
};

struct View_Globals {
  Lane_Collection Lane_Objects;
  // Lanes in use for the live preview and new heats ([Canoe] Lane_num).
  int16_t Lane_Num = 5;
  // How many markers are drawn, counted from the first of Lane_Objects;
  // callers keep it within the collection.
  int16_t Lane_Count = 0;
  // The goal line from the settings, edited in the live preview.
  Goal_Line_Coords Preview_Goal_Line;
  // The goal line of the open video file (the replay window sets it).
  Goal_Line_Coords File_Goal_Line;
  Top_Delimiter_Values Top_Delimiter;

  // Overlay pixels of exactly this colour are transparent: RGB 128, 128, 128.
  int32_t Overlay_Key_Color = 128 + 256 * 128 + 65536 * 128;
  // Display options the replay window keeps (check boxes, file header flags).
  bool Show_Goal_Line = true;
  bool Invert_Goal_Line = false;
  bool Show_Lanes = true;

  // Live-preview options.
  bool Preview_Show_Lanes = true;
  bool Preview_Flip_Lanes = false;
  bool Preview_Show_Goal_Line = true;
  bool Preview_Rotate = true;
  bool Preview_Lane_Zero = false;
  // True while the options load: the preview's check boxes then neither react
  // nor save.
  bool Options_Loading = false;

  // Results of the hit tests.
  int16_t Selected_Lane = -1;
  int16_t Selected_Lane_Index = 0;
  int16_t Selected_Goal_Handle = 0;
  // Lane marker being dragged; -1 = none.
  int16_t Dragged_Lane = -1;

  // The replay window's inner height at screen height; 0 before its first
  // activation (nothing is sized to the video until then).
  int16_t Max_Picture_Height = 0;
  bool Replay_Activated = false;
};
inline View_Globals g_View;
