#pragma once
// The sixteen lane results of the open heat. Their lasting home is heat 1 of
// the file's header; in memory the mirror (g_Results.Lane_All_Heats_Array, by lane)
// equals the file, and the active heat (g_Results.Lane_Active_Heat_Array) holds them
// sorted into places. Every change takes one road: a changed copy of the
// mirror is stored into the header and the header rewritten; only then does
// the mirror take it, and the rebuild reads everything back from the file.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/lane_result.h"
#include "results/header_write.h"
#include "results/places.h"

class cls_VideoFile_handler;

namespace kvres {

inline constexpr int16_t kLanes = 16;

// What a rebuild leaves for the results window and the lane markers.
struct Rebuild_Outcome {
  // False when the file's results could not be read: nothing was changed.
  bool loaded = false;
  QString message;
  Result_List list;
};

// What attaching a result to a lane needs from the replay window.
struct Attach_Request {
  int16_t lane = 0;  // 0..15
  // 0 attaches the picture's race time; a result code sets that code;
  // Lane_Result_Code::kNoTime clears the lane.
  int32_t code = 0;
  bool plus = false;  // one hundredth added to the attached time
  int32_t race_time = 0;
  bool race_time_valid = true;
  uint32_t click_tick = 0;
  int32_t goal_field = 0;  // slider position of the picture
};

// A change that was stored (or tried) and the rebuild that followed it.
struct Change_Outcome {
  Write_Outcome write;
  bool rebuilt = false;  // false when refused before anything changed
  Rebuild_Outcome rebuild;
};

class Heat_Results {
 public:
  // `markers`: the view whose lane markers show the results (none: only the
  // file and the mirror change).
  explicit Heat_Results(cls_VideoFile_handler& file, View_State* markers = nullptr)
      : file_(file), markers_(markers) {}

  // Frm_kanot_2::Load_All_Heats_Array_from_File: the lane records of `heat`
  // into the mirror, 0 read as no result. All sixteen are taken, or (when one
  // cannot be read) none, with the reason in *error. Without an open file
  // every lane is without result.
  bool Load_All_Heats_Array_from_File(int16_t heat, QString* error = nullptr);
  // Frm_kanot_2::Copy_Active_Heat: the mirror into the active heat in lane
  // order.
  static void Copy_Active_Heat();
  // Module_Kavelund::Update_File_from_Array: the mirror into the header, and
  // the header rewritten.
  Write_Outcome Update_File_from_Array();
  // Frm_kanot_2::Complete_Result_Array: load, copy, correction, time sort,
  // rows; the lane markers take the lanes' times.
  Rebuild_Outcome Complete_Result_Array();
  // Module_Kavelund::Clear_All_Results: every lane of the file emptied, then
  // rebuilt (a read-only file is refused with its own message first).
  Change_Outcome Clear_All_Results();

  // True when the lane already holds a time or a code: attaching to it asks
  // "Override existing result?" first.
  static bool Has_Result(int16_t lane);
  // Why the request may not be attached (a file that may not be written, no
  // such lane, a picture without a valid time or before the start); nullopt
  // when it may. Nothing is changed either way.
  std::optional<Write_Outcome> Refuse_Attach(const Attach_Request& request);
  // Frm_kanot_2::Attach_Time after the override question: the lane's new
  // result stored in the file, then rebuilt.
  Change_Outcome Attach_Time(const Attach_Request& request);

  // Heat 1's ID as the heat label shows it: empty without an open file and
  // for a header without one.
  QString Heat_Label();

  // Frm_results::Update_File_With_Time_Correction: heat 1's correction into
  // the header, and the header rewritten.
  Write_Outcome Update_File_With_Time_Correction(int32_t correction);

 private:
  Write_Outcome Store(const std::vector<LaneResult>& lanes, const QString& read_only_text);
  Change_Outcome Store_And_Rebuild(const std::vector<LaneResult>& lanes,
                                   const QString& read_only_text);

  cls_VideoFile_handler& file_;
  View_State* markers_;
};

// The mirror with all sixteen lanes, numbered, whatever it held before.
std::vector<LaneResult> Full_Mirror();

inline const QString kClearReadOnly = QStringLiteral("Can´t alter this file, it is Read only!");

}  // namespace kvres

namespace Module_Kavelund {
// Every lane marker of the view drawn as without result until the next fill.
void Clear_Lane_Objects(View_State& view);
// The mirror emptied in memory (time, click time and goal field 0), and the
// markers given cleared; the active heat keeps its records until the next
// rebuild.
void Clear_Lane_Results(View_State* markers);
// Printer job titles: å, ä, ö, Å, Ä, Ö without their marks.
QString Replace_National_Letters(const QString& text);
}  // namespace Module_Kavelund
