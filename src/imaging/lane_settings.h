#pragma once
// The lane markers, goal line, top delimiter and live-preview options as
// the settings file holds them, and the hit tests and result lookups the
// mouse and keyboard handlers use.
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/cls_lane.h"
#include "imaging/view_options.h"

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

// Sets g_View.Selected_Lane (-1 when no marker is hit) and, on a hit,
// g_View.Selected_Lane_Index. The earliest marker in the collection wins.
void Check_within_lanes(float x, float y);
// Sets g_View.Selected_Goal_Handle: 1 or 2 for the end whose handle box holds the
// point (end 1 first), else 0.
void Check_Within_Selection_Boxes(float x, float y);

// Rebuilds g_View.Lane_Objects from a video file's header: `count` markers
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
