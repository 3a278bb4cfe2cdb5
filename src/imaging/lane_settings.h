#pragma once
// The lane markers, goal line, top delimiter and live-preview options as
// the settings file holds them, and the hit tests and result lookups the
// mouse and keyboard handlers use.
#include <cstdint>
#include <functional>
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

inline Lane_Collection g_Lane_Objects;
// Lanes in use for the live preview and new heats ([Canoe] Lane_num).
inline int16_t g_Lane_Num = 5;
// The goal line from the settings, edited in the live preview.
inline Goal_Line_Coords g_Preview_Goal_Line;
// The goal line of the open video file (the replay window sets it).
inline Goal_Line_Coords g_File_Goal_Line;
inline Top_Delimiter_Values g_Top_Delimiter;

// Live-preview options.
inline bool g_Preview_Show_Lanes = true;
inline bool g_Preview_Flip_Lanes = false;
inline bool g_Preview_Show_Goal_Line = true;
inline bool g_Preview_Rotate = true;
inline bool g_Preview_Lane_Zero = false;
// True while the options load: the preview's check boxes then neither react
// nor save.
inline bool g_Options_Loading = false;

// Results of the hit tests.
inline int16_t g_Selected_Lane = -1;
inline int16_t g_Selected_Lane_Index = 0;
inline int16_t g_Selected_Goal_Handle = 0;

namespace Module_Kavelund {

// Load_Lanes, Load_Goalline, then Load_Top_Delimiter.
void Load_Lane_Settings();
// Rebuilds the 16 markers from [Canoe] Lanes and reads [Canoe] Lane_num.
void Load_Lanes();
// Reads the goal line ("Goalline_spri", or "Goalline_mara" in marathon mode).
void Load_Goalline();
// Reads [settings] topdelim.
void Load_Top_Delimiter();
// Reads the five live-preview options.
void Load_options();

// Sets g_Selected_Lane (-1 when no marker is hit) and, on a hit,
// g_Selected_Lane_Index. The earliest marker in the collection wins.
void Check_within_lanes(float x, float y);
// Sets g_Selected_Goal_Handle: 1 or 2 for the end whose handle box holds the
// point (end 1 first), else 0.
void Check_Within_Selection_Boxes(float x, float y);

// Rebuilds g_Lane_Objects from a video file's header: `count` markers
// numbered from `start_lane`, marker i (1 to count) centred at lane_x(i),
// lane_y(i). Everything is read first: when a read raises, the error goes to
// the caller and the collection is left as it was.
void Load_Lanes_From_Header(int16_t count, int16_t start_lane,
                            const std::function<int32_t(int16_t)>& lane_x,
                            const std::function<int32_t(int16_t)>& lane_y);
// The file's goal line as the overlay takes it: only when x1 and y1 are both
// above 0, else all four 0.
void Take_File_Goal_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Place of the lane in the sorted results; 0 without results, for a lane
// with no time or a result code, or for a lane not found.
int16_t Lane_To_Place(int16_t lane);
// Goal field of the lane at that place; 0 for place 0 or outside 1..16.
int32_t Go_to_Goal_field(int place);

}  // namespace Module_Kavelund
