// The marathon result file left by a previous run (or by a failing disk):
// take it over, or set it aside byte for byte when it is no result file;
// time and override competitors with texts of any script, and find the
// saved file, loaded again, holding what the document held.
#include <QDir>
#include <QFile>
#include <pugixml.hpp>
#include <string>

#include "core/vb.h"
#include "fuzz_support.h"
#include "marathon/marathon_results.h"

namespace {

using kvmar::Marathon_Result_File;

// The document as its elements, attributes and values: line breaks between
// elements are no values.
void Dump(const pugi::xml_node node, std::string& out) {
  for (pugi::xml_node n : node.children()) {
    const bool text = n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    if (text && (n.previous_sibling() || n.next_sibling()) &&
        std::string(n.value()).find_first_not_of(" \t\r\n") == std::string::npos)
      continue;
    out += std::to_string(n.type()) + '<' + n.name() + '|' + n.value();
    for (pugi::xml_attribute a : n.attributes())
      out += std::string(" ") + a.name() + '=' + a.value();
    out += '>';
    Dump(n, out);
    out += "</>";
  }
}

// What a document text holds, read without losing anything.
std::string Values(const QString& xml) {
  const std::string bytes = xml.toStdString();
  pugi::xml_document doc;
  const unsigned lossless = (pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                             pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata) &
                            ~(pugi::parse_eol | pugi::parse_wconv_attribute);
  if (!doc.load_buffer(bytes.data(), bytes.size(), lossless, pugi::encoding_utf8))
    kvfuzz::Fail("the result document serialises to text that does not parse");
  std::string out;
  Dump(doc, out);
  return out;
}

Marathon_Result_File::Hosts Hosts() {
  return {QStringLiteral("FINISHCAM"), QStringLiteral("BACKOFFICE"), QStringLiteral("NM")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString folder = kvfuzz::Scratch_File(QStringLiteral("results"));
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  kvfuzz::Write(folder + QStringLiteral("/KavelundMarathon_Temp.xml"), data, size);
  const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
  Marathon_Result_File file(folder);
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const Marathon_Result_File::Open_Outcome opened = file.Open(Hosts(), now);
  if (opened.kind == Marathon_Result_File::Open_Outcome::Failed)
    kvfuzz::Fail("no result file could be started in a folder that takes files");
  if (opened.kind == Marathon_Result_File::Open_Outcome::Created) {
    QFile aside(opened.unreadable.set_aside);
    if (!aside.open(QIODevice::ReadOnly) || aside.readAll() != bytes)
      kvfuzz::Fail("a file that is not taken over is not kept as it was");
  }
  // Entries under heat IDs and numbers made of the input's last bytes.
  const QString text = QString::fromUtf8(bytes.right(16));
  Marathon_Result_File::Entry e;
  e.heat_id = text.left(4).isEmpty() ? QStringLiteral("X") : text.left(4);
  e.heat_name = text + QStringLiteral(" \u010C\U0001F6A3\r\n");
  e.start = QStringLiteral("10:00:00");
  e.competitor = text.mid(4).isEmpty() ? QStringLiteral("17") : text.mid(4);
  e.elapsed = QStringLiteral(" 05:03,40");
  e.video_file = QStringLiteral("/heats/") + text + QStringLiteral(".qd3");
  e.video_frame = QStringLiteral("0123");
  e.frame_shown = true;
  try {
    using Set = Marathon_Result_File::Set_Outcome;
    const Set::Kind first = file.Set_Time(e, 10000).kind;
    if (first == Set::Failed) kvfuzz::Fail("a loaded result file does not save an entry");
    Marathon_Result_File::Entry other = e;
    other.competitor += QStringLiteral("\t2");
    if (file.Set_Time(other, 20000).kind == Set::Failed)
      kvfuzz::Fail("a loaded result file does not save an entry");
    e.elapsed = QStringLiteral("-00:05,00");
    e.video_frame = QStringLiteral("0007");
    if (file.Override(e).kind == Marathon_Result_File::Override_Outcome::Failed)
      kvfuzz::Fail("an entry just made cannot be overridden");
  } catch (const vb::Error&) {
    kvfuzz::Fail("an entry into a loaded result file raised an error");
  }
  const std::string held = Values(file.Document().XML());
  Class_Kavelund_result_XML again;
  if (!again.Load_Existing_XML(file.Temp_Path())) kvfuzz::Fail("a saved result file does not load");
  if (Values(again.XML()) != held) kvfuzz::Fail("a value changed through a save");
  return 0;
}
