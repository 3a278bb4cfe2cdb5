/*
 * Keeps heat 1's lane results in three places that must agree: the file header, the by-lane mirror
 * and the time-sorted active heat. Every change builds a changed copy of the full mirror and
 * stores it through Change_Header. The mirror takes that copy only after the rewrite succeeds.
 * Store_And_Rebuild then reloads from the file, so the active heat, the correction and the markers
 * follow the disk. Refusals come before any state changes.
 */
#include "results/lane_results.h"

#include <exception>
#include <utility>

#include "imaging/lane_settings.h"
#include "results/error_reason.h"
#include "results/results_state.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace kvres {

// The mirror with all sixteen lanes, whatever it held before the first load.
std::vector<LaneResult> Full_Mirror() {
  // Existing entries keep their lane numbers; only entries added by the resize are numbered. For
  // example, an empty mirror becomes lanes 0 to 15, and a mirror of 20 entries is cut to 16.
  std::vector<LaneResult> lanes = g_Results.Lane_All_Heats_Array;
  const size_t had = lanes.size();
  lanes.resize(kLanes);
  for (size_t i = had; i < lanes.size(); ++i) lanes[i].lane = static_cast<int16_t>(i);
  return lanes;
}

namespace {

constexpr int16_t kHeat = 1;

// A refusal before anything changed.
Write_Outcome Refused(const QString& message) {
  return {Write_Status::kRefused, message};
}

}  // namespace

bool Heat_Results::Load_All_Heats_Array_from_File(int16_t heat, QString* error) {
  // Filled in a local vector and moved into the mirror only after all sixteen lanes are read, so
  // an exception leaves the mirror as it was.
  std::vector<LaneResult> lanes(kLanes);
  try {
    for (int16_t lane = 0; lane < kLanes; ++lane) {
      LaneResult& r = lanes[size_t(lane)];
      r.lane = lane;
      r.time = file_.File_open() ? file_.Heat_time(heat, lane) : 0;
      // A stored 0 means no result and becomes kNoTime, where Fill_Results stops listing.
      if (r.time == 0) r.time = Lane_Result_Code::kNoTime;
      if (!file_.File_open()) continue;
      r.click_time = static_cast<uint32_t>(file_.Heat_Clicktime(heat, lane));
      r.goal_field = file_.Heat_Goalfield(heat, lane);
    }
  } catch (const std::exception& e) {
    if (error) *error = Error_Reason(e);
    return false;
  }
  g_Results.Lane_All_Heats_Array = std::move(lanes);
  return true;
}

void Heat_Results::Copy_Active_Heat() {
  const std::vector<LaneResult> lanes = Full_Mirror();
  for (int16_t lane = 0; lane < kLanes; ++lane) {
    LaneResult r = lanes[size_t(lane)];
    r.lane = lane;
    // Mirror lane i goes to active index i + 1; index 0 is not touched.
    g_Results.Lane_Active_Heat_Array[size_t(lane) + 1] = r;
  }
}

Write_Outcome Heat_Results::Store(const std::vector<LaneResult>& lanes,
                                  const QString& read_only_text) {
  const Write_Outcome out = Change_Header(file_, read_only_text, [&](Cls_XML_header& h) {
    for (int16_t lane = 0; lane < kLanes; ++lane) {
      const LaneResult& r = lanes[size_t(lane)];
      h.Heat_result(kHeat, lane, r.time);
      h.Heat_Click_time(kHeat, lane, static_cast<int32_t>(r.click_time));
      h.Heat_Goal_Field(kHeat, lane, r.goal_field);
    }
  });
  // Only a written header changes the mirror, so a refusal or a failed write leaves it unchanged.
  if (out.Written()) g_Results.Lane_All_Heats_Array = lanes;
  return out;
}

Write_Outcome Heat_Results::Update_File_from_Array() {
  return Store(Full_Mirror(), kFileReadOnly);
}

Change_Outcome Heat_Results::Store_And_Rebuild(const std::vector<LaneResult>& lanes,
                                               const QString& read_only_text) {
  Change_Outcome out;
  out.write = Store(lanes, read_only_text);
  // A refusal changed nothing; after a failed write the file's header is
  // back in memory and the rebuild shows what the file holds.
  if (out.write.status != Write_Status::kWritten && out.write.status != Write_Status::kNotWritten)
    return out;
  out.rebuilt = true;
  out.rebuild = Complete_Result_Array();
  return out;
}

Rebuild_Outcome Heat_Results::Complete_Result_Array() {
  Rebuild_Outcome out;
  int32_t correction = 0;
  QString error;
  try {
    if (file_.File_open()) correction = file_.Heat_Start_Correction(kHeat);
  } catch (const std::exception& e) {
    error = Error_Reason(e);
  }
  // When reading the correction fails, the short-circuit skips the load, so the mirror, active
  // heat and correction all stay as they were.
  if (!error.isEmpty() || !Load_All_Heats_Array_from_File(kHeat, &error)) {
    out.message = QStringLiteral("The results in this file could not be read: ") + error;
    return out;
  }
  out.loaded = true;
  // The order matters: the copy needs the new mirror, the sort needs the copy, and the rows and
  // markers need the sorted heat and the correction.
  Copy_Active_Heat();
  g_Results_State.Heat_Start_Correction = correction;
  Lane_Active_Heat_Array_Sort();
  out.list = Fill_Results(g_Results.Lane_Active_Heat_Array, correction, Heat_Label());
  if (markers_) Show_On_Markers(*markers_, out.list);
  return out;
}

QString Heat_Results::Heat_Label() {
  try {
    if (file_.File_open()) return file_.Heat_ID(kHeat);
  } catch (const std::exception&) {
    // A header without a heat ID shows an empty heat label.
  }
  return {};
}

Change_Outcome Heat_Results::Clear_All_Results() {
  if (!file_.File_open()) {
    // Without a file only memory is cleared. The rebuild then reads every lane as kNoTime, because
    // the load gives no result for a closed file.
    Module_Kavelund::Clear_Lane_Results(markers_);
    Change_Outcome out;
    out.write = {Write_Status::kNoFile, {}};
    out.rebuilt = true;
    out.rebuild = Complete_Result_Array();
    return out;
  }
  // A refusal returns before the markers or the mirror are touched.
  if (auto refused = Refuse_Unwritable(file_, kClearReadOnly)) return {*refused, false, {}};
  Module_Kavelund::Clear_Lane_Results(markers_);
  // The mirror is zeroed first, so Full_Mirror hands Store the emptied lanes. If the write fails,
  // the rebuild reloads the mirror from the header read back.
  return Store_And_Rebuild(Full_Mirror(), kClearReadOnly);
}

bool Heat_Results::Has_Result(int16_t lane) {
  if (lane < 0 || lane >= static_cast<int16_t>(g_Results.Lane_All_Heats_Array.size())) return false;
  const int32_t t = g_Results.Lane_All_Heats_Array[size_t(lane)].time;
  // Both 0 (a cleared lane) and kNoTime (no result as loaded) count as empty.
  return t != 0 && t != Lane_Result_Code::kNoTime;
}

std::optional<Write_Outcome> Heat_Results::Refuse_Attach(const Attach_Request& request) {
  if (auto refused = Refuse_Unwritable(file_, kFileReadOnly)) return refused;
  if (request.lane < 0 || request.lane >= kLanes)
    return Refused(QStringLiteral("There is no lane %1!").arg(request.lane));
  // A result code needs no picture time, so the time checks are skipped for it.
  if (request.code >= Lane_Result_Code::kFirstCode) return std::nullopt;
  if (!request.race_time_valid)
    return Refused(
        QStringLiteral("The race time of this picture is not valid; nothing was attached!"));
  if (request.race_time < 0)
    return Refused(QStringLiteral("This picture is before the start; no time was attached!"));
  // Widened to 64 bits so adding the hundredth cannot overflow; for example, a race time of 5000
  // with plus is checked as 5010.
  if (int64_t(request.race_time) + (request.plus ? 10 : 0) >= Lane_Result_Code::kFinishLimit)
    return Refused(QStringLiteral(
        "The race time of this picture is too long to be a finish time; nothing was attached!"));
  return std::nullopt;
}

Change_Outcome Heat_Results::Attach_Time(const Attach_Request& request) {
  if (auto refused = Refuse_Attach(request)) return {*refused, false, {}};
  std::vector<LaneResult> lanes = Full_Mirror();
  LaneResult& r = lanes[size_t(request.lane)];
  r.lane = request.lane;
  r.click_time = request.click_tick;
  if (request.code < Lane_Result_Code::kFirstCode) {
    r.time = request.race_time + (request.plus ? 10 : 0);
    r.goal_field = request.goal_field;
  } else {
    r.time = request.code;
    // A code carries no picture position, so the goal field is zeroed.
    r.goal_field = 0;
  }
  return Store_And_Rebuild(lanes, kFileReadOnly);
}

Write_Outcome Heat_Results::Update_File_With_Time_Correction(int32_t correction) {
  const Write_Outcome out = Change_Header(
      file_, kFileReadOnly, [&](Cls_XML_header& h) { h.Heat_Correction_mill(kHeat, correction); });
  // Without a file nothing is written or read back, so g_Results_State keeps its value. A failed
  // read-back below also keeps the value held before.
  if (out.Written()) {
    g_Results_State.Heat_Start_Correction = correction;
  } else if (out.status != Write_Status::kNoFile) {
    // Refused or not written: the correction shown is the file's again.
    try {
      g_Results_State.Heat_Start_Correction = file_.Heat_Start_Correction(kHeat);
    } catch (const std::exception&) {
    }
  }
  return out;
}

}  // namespace kvres

namespace Module_Kavelund {

void Clear_Lane_Objects(View_State& view) {
  for (Cls_lane& marker : view.Lane_Objects) marker.time(0);
}

void Clear_Lane_Results(View_State* markers) {
  if (markers) Clear_Lane_Objects(*markers);
  std::vector<LaneResult> lanes = kvres::Full_Mirror();
  for (LaneResult& r : lanes) {
    // These are zero, not kNoTime; loading reads 0 back as no result, so both forms mean an empty
    // lane.
    r.time = 0;
    r.click_time = 0;
    r.goal_field = 0;
  }
  g_Results.Lane_All_Heats_Array = std::move(lanes);
}

QString Replace_National_Letters(const QString& text) {
  QString out = text;
  const std::pair<char16_t, char16_t> plain[] = {{u'å', u'a'}, {u'ä', u'a'}, {u'ö', u'o'},
                                                 {u'Å', u'A'}, {u'Ä', u'A'}, {u'Ö', u'O'}};
  // Each of the six letters is replaced wherever it occurs; any other character is kept.
  for (const auto& [from, to] : plain) out.replace(QChar(from), QChar(to));
  return out;
}

}  // namespace Module_Kavelund
