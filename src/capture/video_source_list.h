#pragma once
// The list the operator picks a capture source from: one row per source and
// distinct format, the row of the saved choice, and the list as text.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class OrvoCap5;

struct VideoSourceRow {
  QString source_number;    // "1" .. "10"
  QString friendly_name;    // as the component gave it
  QString property_number;  // format number, from "0"
  QString property_text;    // "1920*1080/25"
};

// The text of format v_prop of the selected source (empty when it cannot be
// made, after the error report).
QString Get_Prop(OrvoCap5& ocap, int16_t v_prop);

// Hands over a row for every format of sources 1, 2, ... (up to 10; a
// missing number ends the listing) whose text differs from the row before it
// of the same source; an empty text gives no row. A query that fails or a
// format count that is no number raises, after the rows found so far.
void Enumerate_Video_Sources(OrvoCap5& ocap, const std::function<void(const VideoSourceRow&)>& add);

// Indexes of the rows with the saved friendly name and format number (exact
// texts), in list order.
std::vector<int> Saved_Rows(const std::vector<VideoSourceRow>& rows, const QString& friendly_name,
                            const QString& property_number);

// The list as the clipboard gets it: a heading with the time, the program
// and the computer, then one line per row, cells two blanks apart.
QString Source_List_Text(const std::vector<VideoSourceRow>& rows);

}  // namespace kv
