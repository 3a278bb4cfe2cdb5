#include "results/print_result_list.h"

#include "core/vb.h"
#include "results/lane_results.h"
#include "results/print_page.h"

namespace kvprint {

std::vector<Print_Row> Rows_Of(const kvres::Result_List& list) {
  std::vector<Print_Row> rows;
  for (const kvres::Result_Row& r : list.rows) {
    Print_Row row;
    row.place = r.rank_text;
    row.lane = r.lane_text;
    row.time = r.time_text;
    row.delta = r.delta_text;
    rows.push_back(row);
  }
  return rows;
}

QString Row_Text(const Print_Row& row) {
  QString text = QStringLiteral(" ") + row.place.rightJustified(3) + row.lane.rightJustified(6) +
                 QStringLiteral("  ");
  if (row.time == QStringLiteral("DSQ")) return text + QStringLiteral(" Disqualified");
  if (row.time == QStringLiteral("DNF")) return text + QStringLiteral(" Did not finish");
  if (row.time == QStringLiteral("DNS")) return text + QStringLiteral(" Did not start");
  return text + row.time + QStringLiteral("  ") + row.delta;
}

QString Results_Job_Title(const QString& event_name, const QString& heat_id, bool series) {
  return Module_Kavelund::Replace_National_Letters(
      event_name + QStringLiteral(" Heat: ") + heat_id + QStringLiteral(" ") +
      (series ? QStringLiteral("Series") : QStringLiteral("Results")));
}

int Print_Within_Frame(Print_Surface& target, const QString& text, double left) {
  // Right of the frame's inside, or of the file box where a line would pass
  // through it.
  const auto right_at = [&](double top, double height) {
    const QRectF& box = g_Print.Info_Box;
    const bool beside_box =
        !box.isEmpty() && top < box.bottom() && top + height > box.top() && box.left() > left;
    return beside_box ? box.left() - 100 : double(g_Print.Page_Frame_Right) - 100;
  };
  QString rest = text;
  int lines = 0;
  do {
    const double height = target.TextHeight(rest.isEmpty() ? QStringLiteral(" ") : rest);
    const double room = right_at(target.CurrentY, height) - left;
    qsizetype end = rest.size();
    if (target.TextWidth(rest) > room) {
      // The longest head that fits, broken after a space where there is one;
      // a word wider than the room alone is cut inside. At least one letter
      // a line, so it always ends.
      qsizetype fits = 1;
      while (fits < rest.size() && target.TextWidth(rest.left(fits + 1)) <= room) ++fits;
      const qsizetype space = rest.lastIndexOf(u' ', fits);
      end = (space > 0 && fits < rest.size()) ? space + 1 : fits;
    }
    target.CurrentX = left;
    target.Print(rest.left(end).trimmed());
    rest = rest.mid(end).trimmed();
    ++lines;
  } while (!rest.isEmpty());
  return lines;
}

void Print_Result_Table(Print_Surface& target, const QString& heat_id,
                        const std::vector<Print_Row>& rows) {
  target.CurrentX = g_Print.Page_Frame_Left;
  target.CurrentY = g_Print.Body_Top;
  target.Font.size = 16;
  // A long heat ID goes on in further lines rather than off the page.
  Print_Within_Frame(target, QStringLiteral("Results for Heat: ") + heat_id,
                     g_Print.Page_Frame_Left);

  target.Font.size = 10;
  target.CurrentX = g_Print.Page_Frame_Left;
  target.Print(QStringLiteral("\r\n"));

  target.Font = Print_Font{QStringLiteral("Courier New"), 15, false, true};
  target.CurrentX = g_Print.Page_Frame_Left;
  target.Font.bold = true;
  target.Print(QStringLiteral("Place Lane       Time   Diff."));
  target.Font.underline = false;
  for (const Print_Row& row : rows) {
    target.CurrentX = g_Print.Page_Frame_Left;
    target.Print(Row_Text(row));
  }
  target.CurrentY += 300;
  g_Print.Y_Pos_After_Results = vb::CInt(target.CurrentY);
}

}  // namespace kvprint
