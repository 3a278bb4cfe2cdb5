#pragma once
// The lane markers, goal line, top delimiter and live-preview options as
// the settings file holds them, and the hit tests and result lookups the
// mouse and keyboard handlers use.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/cls_lane.h"
#include "imaging/view_state.h"

namespace Module_Kavelund {

struct Point_Position {
  int32_t x = 0;
  int32_t y = 0;
};

// Load_Lanes, Load_Goalline, then Load_Top_Delimiter.
void Load_Lane_Settings(View_State& view);
// Rebuilds the 16 markers from [Canoe] Lanes and reads [Canoe] Lane_num;
// without lanes in the settings, the default layout over the capture's crop.
void Load_Lanes(View_State& view);
// Where marker `index` (0 to 15) of the default layout sits on a picture of
// this size (at least one marker box each way): a column at a quarter of the
// width, the sixteen markers spread evenly down the height, every one wholly
// inside the picture.
Point_Position Default_Lane_Position(int index, int32_t width, int32_t height);
// Reads the goal line ("Goalline_spri", or "Goalline_mara" in marathon mode).
void Load_Goalline(View_State& view);
// Reads [settings] topdelim.
void Load_Top_Delimiter(View_State& view);
// Reads the five live-preview options. However the reading ends, the
// loading flag is cleared; a failure is reported and logged.
void Load_options(View_State& view);

// The settings texts of the live preview, as the readers above take them.
// [Canoe] Lanes: X then Y of every marker, each "0000", no separator.
QString Lanes_Text(const View_State& view);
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
void Save_Options(const View_State& view);
// The goal line of the current mode.
void Save_GoalLine(const View_State& view);
// Every marker (not only those drawn); nothing without markers.
void Save_Lanes(const View_State& view);
void Save_Lane_Num(int16_t count);
// Writes Lane_Zero and returns it as read back (true only for "True").
bool Save_Lane_Zero(bool zero);
// Writes topdelim and reads it back into the view's Top_Delimiter.
void Save_Top_Delimiter(View_State& view, float x, float y);

// Sets the view's Selected_Lane (-1 when no marker is hit) and, on a hit,
// its Selected_Lane_Index. Only the first `drawn` markers are tested (those on
// show): a marker the operator cannot see is never picked. The earliest
// marker in the collection wins.
void Check_within_lanes(View_State& view, float x, float y, int drawn);
// Sets the view's Selected_Goal_Handle: 1 or 2 for the end whose handle box holds the
// point (end 1 first), else 0.
void Check_Within_Selection_Boxes(View_State& view, float x, float y);

// Rebuilds the view's Lane_Objects from a video file's header: `count` markers
// numbered from `start_lane`, marker i (1 to count) centred at lane_x(i),
// lane_y(i). Everything is read first: when a read raises, the error goes to
// the caller and the collection is left as it was.
void Load_Lanes_From_Header(View_State& view, int16_t count, int16_t start_lane,
                            const std::function<int32_t(int16_t)>& lane_x,
                            const std::function<int32_t(int16_t)>& lane_y);
// The file's goal line as the overlay takes it: only when x1 and y1 are both
// above 0, else all four 0.
void Take_File_Goal_Line(View_State& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Place of the lane in the sorted results; 0 without results, for a lane
// with no time or a result code, or for a lane not found.
int16_t Lane_To_Place(int16_t lane);
// Goal field of the lane at that place; 0 for place 0 or outside 1..16.
int32_t Go_to_Goal_field(int place);

}  // namespace Module_Kavelund
