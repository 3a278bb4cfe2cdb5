/*
 * Orders the active heat into places and turns it into result rows. Sort_By_Time ranks indices 1
 * to 16 in place. Fill_Results walks them in that order, taking places from the index and
 * differences from the first row's time. In_Lane_Order and Show_On_Markers only work on the rows
 * it made.
 */
#include "results/places.h"

#include <algorithm>
#include <utility>

#include "core/time_utils.h"
#include "imaging/lane_settings.h"
#include "platform/clock.h"

namespace kvres {
namespace {

bool Ranks_Before(const LaneResult& a, const LaneResult& b) {
  if (a.time != b.time) return a.time < b.time;
  // TickDiff compares the click ticks through their difference, so an attach made just after the
  // tick counter wraps still ranks after one made before the wrap.
  return kv::TickDiff(a.click_time, b.click_time) < 0;
}

// Differences of stored values may pass the 32-bit range; the time text
// shows them modulo a day anyway.
QString Mill_Text(int64_t ms, bool compact) {
  return Non_dependant::Display_Mill_Time(static_cast<int32_t>(ms % 86400000), compact);
}

}  // namespace

// The loops start at index 2 and never swap below index 1, so index 0 is never moved.
void Sort_By_Time(Active_Heat& heat) {
  // An insertion sort: stable, and bounded whatever the click times hold.
  for (size_t i = 2; i < heat.size(); ++i)
    for (size_t j = i; j > 1 && Ranks_Before(heat[j], heat[j - 1]); --j)
      std::swap(heat[j], heat[j - 1]);
}

void Lane_Active_Heat_Array_Sort() {
  Sort_By_Time(g_Results.Lane_Active_Heat_Array);
}

QString Code_Text(int32_t time) {
  switch (time) {
    case Lane_Result_Code::kDisqualified:
      return QStringLiteral("DSQ");
    case Lane_Result_Code::kDidNotStart:
      return QStringLiteral("DNS");
    case Lane_Result_Code::kDidNotFinish:
      return QStringLiteral("DNF");
    default:
      return {};
  }
}

Result_List Fill_Results(const Active_Heat& heat, int32_t correction, const QString& heat_id) {
  Result_List list;
  list.heat_label = heat_id;
  // After the sort, heat[1] holds the lowest time. For example, times 61000 and 62500 give the
  // second row a difference of 1500 ms.
  const int32_t first = heat[1].time;
  for (size_t i = 1; i < heat.size(); ++i) {
    const LaneResult& r = heat[i];
    // Lanes without a result sort last, so the first one ends the list.
    if (r.time >= Lane_Result_Code::kNoTime) break;
    Result_Row row;
    row.lane = r.lane;
    row.time = r.time;
    row.lane_text = QString::number(r.lane);
    if (r.time < Lane_Result_Code::kFinishLimit) {
      // The place is the index, so equal times still get successive places, with the earlier click
      // first.
      row.place = static_cast<int16_t>(i);
      row.rank_text = QString::number(i);
      row.time_text = Mill_Text(int64_t(r.time) - correction, false);
      row.delta_text = u'+' + Mill_Text(int64_t(r.time) - first, true);
      ++list.timed_count;
    } else {
      row.time_text = Code_Text(r.time);
    }
    list.rows.push_back(row);
  }
  return list;
}

Result_List In_Lane_Order(Result_List list) {
  std::stable_sort(list.rows.begin(), list.rows.end(),
                   [](const Result_Row& a, const Result_Row& b) { return a.lane < b.lane; });
  return list;
}

void Show_On_Markers(View_State& view, const Result_List& list) {
  for (Cls_lane& marker : view.Lane_Objects) {
    // Each marker is reset first, so a marker whose lane has no row shows 0.
    marker.time(0);
    for (const Result_Row& row : list.rows)
      if (row.lane == marker.Lane_number()) marker.time(row.time);
  }
}

}  // namespace kvres
