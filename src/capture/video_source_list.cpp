/*
 * Builds the capture source list from the capture component. Each source is selected by number,
 * then its friendly name and format count are queried, and each format's text is read through
 * Get_Prop and passed to the caller's callback as a row. Saved_Rows finds the saved choice among
 * those rows, and Source_List_Text turns them into the clipboard text. A failed component query
 * raises through vb::Raise with the query name and the component's last error text.
 */
#include "capture/video_source_list.h"

#include "capture/saved_source.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/capture_adapter.h"

namespace kv {
namespace {

QString Query(OrvoCap5& ocap, const QString& name) {
  QString answer;
  if (!ocap.Query_Value(name, &answer))
    vb::Raise(vb::kInvalidCall, name + QStringLiteral(": ") + ocap.Last_Error_Text());
  return answer;
}

}  // namespace

QString Get_Prop(OrvoCap5& ocap, int16_t v_prop) {
  // The query name carries the format number in two digits: 3 gives "getAMT03" and 12 gives
  // "getAMT12".
  const QString name = QStringLiteral("getAMT%1").arg(v_prop, 2, 10, QLatin1Char('0'));
  std::optional<VideoFormat> format;
  if (!ocap.Query_Media_Type(name, &format))
    vb::Raise(vb::kInvalidCall, name + QStringLiteral(": ") + ocap.Last_Error_Text());
  return Module_HDMI_Support::Process_AMT(format);
}

void Enumerate_Video_Sources(OrvoCap5& ocap,
                             const std::function<void(const VideoSourceRow&)>& add) {
  for (int n = 1; n <= kMaxVideoSources; ++n) {
    // A source number that cannot be selected ends the whole listing, so sources after a gap are
    // never reached.
    if (!ocap.Select_Source(QStringLiteral("video:") + QString::number(n))) return;
    const QString friendly = Query(ocap, QStringLiteral("sourceFriendlyName"));
    const int16_t formats = vb::CInt(Query(ocap, QStringLiteral("numprops")));
    // This is reset for each source. An empty text is skipped without replacing it, so the texts
    // "A", "", "A" give only one row.
    QString last;
    for (int16_t p = 0; p < formats; ++p) {
      const QString text = Get_Prop(ocap, p);
      if (text.isEmpty() || text == last) continue;
      last = text;
      add({QString::number(n), friendly, QString::number(p), text});
    }
  }
}

std::vector<int> Saved_Rows(const std::vector<VideoSourceRow>& rows, const QString& friendly_name,
                            const QString& property_number) {
  std::vector<int> found;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].friendly_name == friendly_name && rows[i].property_number == property_number)
      found.push_back(static_cast<int>(i));
  return found;
}

QString Source_List_Text(const std::vector<VideoSourceRow>& rows) {
  const QString crlf = QStringLiteral("\r\n");
  QString text = QStringLiteral("Video source enumeration at ") + Non_dependant::Now_Text() + crlf;
  text += QStringLiteral("Program version ") + g_Program.Product_Name + u' ' + g_Program.Version +
          QStringLiteral(" Computer name ") + g_Program.Computer_Name + crlf;
  for (const VideoSourceRow& row : rows)
    text += row.source_number + QStringLiteral("  ") + row.friendly_name + QStringLiteral("  ") +
            row.property_number + QStringLiteral("  ") + row.property_text + crlf;
  return text;
}

}  // namespace kv
