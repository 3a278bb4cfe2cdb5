#pragma once
// Places: the active heat sorted by time, and the result rows the results
// window, the exports and the printed list take from it.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class View_State;

#include "imaging/lane_result.h"

namespace kvres {

// Index 1 to 16; after the time sort the index is the place.
using Active_Heat = std::array<LaneResult, 17>;

// By time, equal times by click time (the earlier attach first, also across
// the tick's wrap), records equal in both keep their order. Codes sort after
// every finish time (DSQ, DNS, DNF), lanes without a result last.
void Sort_By_Time(Active_Heat& heat);
// Frm_kanot_2::Lane_Active_Heat_Array_Sort: the time sort of
// g_Results.Lane_Active_Heat_Array.
void Lane_Active_Heat_Array_Sort();

struct Result_Row {
  int16_t place = 0;  // 1..16 for a finish time; 0 for a code
  int16_t lane = 0;
  int32_t time = 0;   // as stored: uncorrected ms, or the code
  QString rank_text;  // the place; empty for a code, which is no place
  QString lane_text;
  QString time_text;   // " 01:23,45" corrected by the start correction, or "DSQ"
  QString delta_text;  // "+1:02,50" to the winner, "+0,00" for the winner; empty for a code
};

struct Result_List {
  std::vector<Result_Row> rows;  // every lane with a time or a code, up to 16
  int16_t timed_count = 0;       // rows with a finish time
  QString heat_label;
};

// "DSQ", "DNS" or "DNF" for a result code; empty for anything else.
QString Code_Text(int32_t time);

// Frm_kanot_2::Fill_Results without the window: the rows of the heat in its
// current order up to the first lane without a result. Times are shown less
// `correction`; differences are taken between stored times, in which the
// correction cancels.
Result_List Fill_Results(const Active_Heat& heat, int32_t correction, const QString& heat_id);

// The same rows by lane number, for the lane-ordered list. Places and
// differences stay as the time order gave them: the active heat, which the
// jumps, clicks and printing read places from, is never reordered.
Result_List In_Lane_Order(Result_List list);

// Every lane marker of the view gets the time (or code) of its lane's row, 0
// when its lane is not listed.
void Show_On_Markers(View_State& view, const Result_List& list);

}  // namespace kvres
