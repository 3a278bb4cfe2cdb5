#pragma once
// The lane markers, goal line, top delimiter and live-preview options as
// the settings file holds them, and the hit tests and result lookups the
// mouse and keyboard handlers use.
#include <QString>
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
// Lanes in use for the live preview and new heats ([Canoe] Lane_num); 0
// until the settings or the live preview give a count.
inline int16_t g_Lane_Num = 0;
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
// A pick on a picture (replay picture or live preview), from mouse-down to
// mouse-up: the lane marker being dragged (-1 none), the down point in
// picture pixels, and where the picked marker and the goal line were then.
inline int16_t g_Dragged_Lane = -1;
inline int32_t g_Down_X = 0;
inline int32_t g_Down_Y = 0;
inline float g_Lane_X_At_Down = 0;
inline float g_Lane_Y_At_Down = 0;
inline Goal_Line_Coords g_Goal_Line_At_Down;

// The inner height of a window made as high as the screen; measured by the
// replay window or the live preview, whichever is activated first. 0 before.
inline int16_t g_Max_Picture_Height = 0;

namespace Module_Kavelund {

// Load_Lanes, Load_Goalline, then Load_Top_Delimiter.
void Load_Lane_Settings();
// Rebuilds the 16 markers from [Canoe] Lanes and reads [Canoe] Lane_num.
void Load_Lanes();
// Reads the goal line ("Goalline_spri", or "Goalline_mara" in marathon mode).
void Load_Goalline();
// Reads [settings] topdelim.
void Load_Top_Delimiter();
// Reads the five live-preview options. However the reading ends, the
// loading flag is cleared; a failure is reported and logged.
void Load_options();

// The settings texts of the live preview, as the readers above take them.
// [Canoe] Lanes: X then Y of every marker, each "0000", no separator.
QString Lanes_Text();
// A goal line: x1, y1, x2, y2, each "000", joined by ",".
QString Goal_Line_Text(const Goal_Line_Coords& line);
// [Canoe] "Goalline_spri", or "Goalline_mara" in marathon mode.
QString Goal_Line_Key();
// [Canoe] Lane_num: the count after one blank (" 5").
QString Lane_Num_Text(int16_t count);
// [settings] topdelim: the point in whole picture pixels, "x,y".
QString Top_Delimiter_Text(float x, float y);

// Writers, each followed by its event-log line. A failed write shows the
// settings store's message; the next key is still written.
// ShowLanes, FlipLanes, ShowGoalline, Rotate; nothing while the options load.
void Save_Options();
// The goal line of the current mode.
void Save_GoalLine();
// Every marker (not only those drawn); nothing without markers.
void Save_Lanes();
void Save_Lane_Num(int16_t count);
// Writes Lane_Zero and returns it as read back (true only for "True").
bool Save_Lane_Zero(bool zero);
// Writes topdelim and reads it back into g_Top_Delimiter.
void Save_Top_Delimiter(float x, float y);

// Sets g_Selected_Lane (-1 when no marker is hit) and, on a hit,
// g_Selected_Lane_Index. Only the first `drawn` markers are tested (those on
// show): a marker the operator cannot see is never picked. The earliest
// marker in the collection wins.
void Check_within_lanes(float x, float y, int drawn);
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
