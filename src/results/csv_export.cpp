/*
 * Builds and writes the CSV result export. Export_CSV_file checks the folder and the rows, then
 * asks Export_Path for the target. It reads the head of any file already there with Csv_Heat_Of,
 * so that May_Replace can decide whether to overwrite it. It then builds the bytes in memory with
 * Csv_Bytes and hands them to AtomicWriteFile. Free text goes out through Csv_Text and comes back
 * through Csv_First_Record and Unguarded, so the heat label and date compared are the texts
 * without quotes or the apostrophe guard.
 */
#include "results/csv_export.h"

#include <QFile>
#include <QStringList>
#include <exception>

#include "core/atomic_file.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/vb.h"
#include "results/error_reason.h"
#include "results/results_state.h"

namespace kvres {
namespace {

// Removes only leading blanks, so "  62.40" becomes "62.40"; blanks inside or at the end stay.
QString Without_Leading_Blanks(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  return text.mid(i);
}

// Head line: event name, heat label, creation date with a four-digit year, heat start and last
// capture as hh:mm:ss, and this computer's name. Csv_Heat_Of later reads fields 1 and 2 back to
// tell which heat the file holds.
QByteArray Csv_Bytes(const Result_List& list, const Export_Heat_Info& heat) {
  QStringList lines;
  lines << QStringList{Csv_Text(kv::Station().Event_Name),
                       Csv_Text(list.heat_label),
                       Csv_Text(Full_Year_Date(heat.creation_date)),
                       Time_Of_Day_Text(heat.start_local_mill),
                       Time_Of_Day_Text(vb::CLng(heat.last_capture_time)),
                       Csv_Text(heat.backoffice_host)}
               .join(kCsvSeparator);
  // Places, lanes, times and differences are the program's own numbers.
  for (const Result_Row& row : list.rows) {
    QStringList fields{Csv_Field(row.rank_text), Csv_Field(row.lane_text),
                       Csv_Field(Without_Leading_Blanks(row.time_text))};
    // The winner's row has no delta, so its line has three fields and every other line four.
    const QString delta = Export_Delta(row);
    if (!delta.isEmpty()) fields << Csv_Field(delta);
    lines << fields.join(kCsvSeparator);
  }
  lines << QStringLiteral("end");
  // Every line, the last one too, ends in CR LF, and the whole text is converted to Windows-1252
  // in one piece.
  return kv::ToCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// A spreadsheet takes a field beginning so for the start of a formula.
bool Reads_As_Formula(const QString& text) {
  static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
  return !text.isEmpty() && kFormulaStart.contains(text[0]);
}

// The first record of a CSV text, its fields unquoted (a quoted field may
// hold line breaks).
QStringList Csv_First_Record(const QString& text) {
  // Starts with one empty field, so a text without a separator still yields one field. Inside
  // quotes a doubled quote gives one quote, so "a""b";c yields a"b and c. A line break ends the
  // record only outside quotes.
  QStringList fields{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != u'"')
        fields.last() += c;
      else if (i + 1 < text.size() && text[i + 1] == u'"')
        fields.last() += text[++i];
      else
        quoted = false;
    } else if (c == u'"') {
      quoted = true;
    } else if (c == kCsvSeparator) {
      fields << QString();
    } else if (c == u'\r' || c == u'\n') {
      break;
    } else {
      fields.last() += c;
    }
  }
  return fields;
}

// A text field as it was before Csv_Text guarded it.
QString Unguarded(const QString& field) {
  // Drops the apostrophe only where Csv_Text would have put one: "'=x" gives "=x", while "'abc" is
  // kept whole.
  return field.startsWith(u'\'') && Reads_As_Formula(field.mid(1)) ? field.mid(1) : field;
}

// The heat an earlier CSV export holds, from its head line.
std::optional<Exported_Heat> Csv_Heat_Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Only the first 64 KiB are read. A head without exactly six fields, or a file that will not
  // open, gives nullopt, which May_Replace treats as not this heat's export.
  const QStringList head = Csv_First_Record(kv::FromCp1252(file.read(64 * 1024)));
  if (head.size() != 6) return std::nullopt;
  return Exported_Heat{Unguarded(head[1]), Unguarded(head[2])};
}

}  // namespace

QString Csv_Field(const QString& text) {
  static const QString kNeedsQuotes = QStringLiteral(";\"\r\n");
  bool quote = false;
  for (QChar c : text) quote = quote || kNeedsQuotes.contains(c);
  if (!quote) return text;
  return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString Csv_Text(const QString& text) {
  // Guarded first, then quoted: =A;B becomes "'=A;B" in quotes, because it holds the separator.
  return Csv_Field(Reads_As_Formula(text) ? u'\'' + text : text);
}

Export_Outcome Export_CSV_file(const Result_List& list, const Export_Heat_Info& heat,
                               const QString& alternative_name) {
  if (!Module_dependant::FolderExists(g_Results_State.Export_Folder))
    return Not_Exported(kCantFindExportFolder);
  if (list.rows.empty()) return Not_Exported(kNothingToExport);
  const Export_Target target =
      Export_Path(list.heat_label, alternative_name, QStringLiteral(".csv"));
  if (!target.refusal.isEmpty()) return Not_Exported(target.refusal);
  // Compared with the label and the four-digit date exactly as the head line writes them, so
  // exporting the same heat again replaces the file without asking.
  if (!May_Replace(target.path, Csv_Heat_Of(target.path),
                   {list.heat_label, Full_Year_Date(heat.creation_date)}))
    return Kept_Other_Heat();
  // Set before Csv_Bytes, which reads the event name from the station for the head line.
  if (heat.file_open) kv::Station().Event_Name = heat.event_name;
  QByteArray bytes;
  // A failure while building the text leaves the target untouched, because nothing is written
  // until the bytes are complete.
  try {
    bytes = Csv_Bytes(list, heat);
  } catch (const std::exception& e) {
    return Not_Exported(kExportFailed + Error_Reason(e));
  }
  QString error;
  // The file is replaced in one step by AtomicWriteFile; its error text follows the fixed message.
  if (!kv::AtomicWriteFile(target.path, bytes, &error)) return Not_Exported(kExportError + error);
  return Exported(target.path);
}

}  // namespace kvres
