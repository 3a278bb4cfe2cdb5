#pragma once
// One lane's result in a heat, and the two result arrays the judging code
// fills and the lane lookups read. The type lives down here because the lane
// markers and hit tests read it; the results code owns the contents.
#include <array>
#include <cstdint>
#include <vector>

struct LaneResult {
  int16_t lane = 0;
  // A race time in milliseconds, or one of the codes below.
  int32_t time = 0;
  // Tick when the result was attached; orders equal times.
  uint32_t click_time = 0;
  // Slider position of the finish picture: 32-bit, as a field-mode heat
  // passes 32767 fields.
  int32_t goal_field = 0;
};

namespace Lane_Result_Code {
// Times below this are finish times.
inline constexpr int32_t kFinishLimit = 10000000;
inline constexpr int32_t kNoTime = 999999999;
inline constexpr int32_t kDisqualified = 100000001;
inline constexpr int32_t kDidNotStart = 100000002;
inline constexpr int32_t kDidNotFinish = 100000003;
// Times from here on are codes (or no time), never a finish.
inline constexpr int32_t kFirstCode = kDisqualified;
}  // namespace Lane_Result_Code

// The results of the heat shown; the judging code owns them. The group
// takes the place of the "g_" prefix of each member's name.
struct Results_Globals {
  // The 16 results of heat 1 by lane 0 to 15; empty until a file's results
  // are loaded.
  std::vector<LaneResult> Lane_All_Heats_Array;
  // The same results sorted by time, then click time, indexed by place 1 to
  // 16 (element 0 is unused).
  std::array<LaneResult, 17> Lane_Active_Heat_Array{};
};
inline Results_Globals g_Results;
