/*
 * Holds one race result as a pugixml document and keeps it in step with its file. Initialize_DOM
 * builds a fresh skeleton, and Load_Existing_XML adopts a file only after checking its layout.
 * Every lookup goes through Select, with the heat ID and number bound as XPath variables. The
 * setters and Create_* methods change m_Doc in place and leave saving to Serialize, while Override
 * and Delete go through Commit, which changes and saves a copy and adopts it only once the write
 * succeeded. Fail records each reason in m_Last_Error, and m_Unloadable, filled by failed loads,
 * makes Save refuse those paths.
 */
#include "results/result_xml.h"

#include <QFile>
#include <QFileInfo>
#include <string>

#include "core/atomic_file.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"
#include "videoheader/xml_document.h"

namespace {

// Added as its own text node between elements, because a load drops the whitespace between
// siblings and only these nodes put the breaks back.
constexpr const char* kLineBreak = "\r\n";

// QString::toStdString yields UTF-8, the encoding every save declares and writes.
std::string Utf8(const QString& text) {
  return text.toStdString();
}

// The first node the query finds, with the heat ID and competitor number
// bound as $heat and $nbr.
pugi::xml_node Select(const pugi::xml_document& doc, const char* xpath, const QString& heat = {},
                      const QString& nbr = {}) {
  // Both variables are bound on every call, even when the query names neither, so the same helper
  // serves all the queries below; an unused variable costs nothing.
  pugi::xpath_variable_set vars;
  vars.add("heat", pugi::xpath_type_string)->set(Utf8(heat).c_str());
  vars.add("nbr", pugi::xpath_type_string)->set(Utf8(nbr).c_str());
  const pugi::xpath_query query(xpath, &vars);
  // Gives the first match in document order, or an empty node that tests false when nothing
  // matches; callers use that falsity for "absent".
  return query.evaluate_node(doc).node();
}

// The parts of a result file where its layout puts them: a part elsewhere
// is no part of the file's race.
constexpr const char* kHeats = "/race/heats";
// Each path is anchored at /race, so a heats or results element nested anywhere else is never
// found.
constexpr const char* kResults = "/race/results";
constexpr const char* kHeat = "/race/heats/heat[@id=$heat]";
constexpr const char* kResult = "/race/results/result[@id=$heat]";
constexpr const char* kCompetitor = "/race/results/result[@id=$heat]/competitor[@nbr=$nbr]";
// Matches competitors in every result at once, so counting covers all heats; "item" entries are
// not matched.
constexpr const char* kCompetitors = "/race/results/result/competitor";

// Raceinfo("lastfile") gives "/race/raceinfo/lastfile".
std::string Raceinfo(const char* element) {
  return std::string("/race/raceinfo/") + element;
}

pugi::xml_node Competitor(const pugi::xml_document& doc, const QString& heat, const QString& nbr) {
  return Select(doc, kCompetitor, heat, nbr);
}

// Values keep their line ends, and an element holding only blanks (an
// "event" of one blank) keeps them; the line breaks between elements go.
constexpr unsigned kLoadFlags = (pugi::parse_default | pugi::parse_declaration |
                                 pugi::parse_comments | pugi::parse_ws_pcdata_single) &
                                ~pugi::parse_eol;

// The elements every entry and the closing need, where the layout puts
// them; a file without one of them there is no result file to carry on with.
QString Missing_Part(const pugi::xml_document& doc) {
  // The checks run in this order and the first miss is reported: a file without heats says "it has
  // no <heats> in <race>" even if results is missing too.
  const struct {
    std::string xpath;
    const char* what;
  } parts[] = {
      {kHeats, "<heats> in <race>"},
      {kResults, "<results> in <race>"},
      {Raceinfo("lastfile"), "<lastfile> in <raceinfo>"},
  };
  for (const auto& part : parts)
    if (!Select(doc, part.xpath.c_str()))
      return QStringLiteral("it has no %1").arg(QString::fromLatin1(part.what));
  // An empty text means every part is present; Load_Existing_XML treats empty as success.
  return {};
}

// Turns a null node into vb::kNoObject naming the element, so no caller goes on writing to a node
// that is not in the document.
pugi::xml_node Required(pugi::xml_node node, const char* what) {
  if (!node) vb::Raise(vb::kNoObject, {}, QString::fromLatin1(what));
  return node;
}

void Line_Break(pugi::xml_node parent) {
  parent.append_child(pugi::node_pcdata).set_value(kLineBreak);
}

pugi::xml_node Text_Child(pugi::xml_node parent, const char* name, const QString& text) {
  pugi::xml_node child = parent.append_child(name);
  kv::SetNodeText(child, text);
  return child;
}

}  // namespace

void Class_Kavelund_result_XML::Initialize_DOM() {
  // Clears any loaded content first, so the skeleton never mixes with an earlier document.
  m_Doc.reset();
  pugi::xml_node decl = m_Doc.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("utf-8");
  pugi::xml_node race = m_Doc.append_child("race");
  pugi::xml_node info = race.append_child("raceinfo");
  const QString now = Non_dependant::Now_Text();
  // Breaks go before, between and after the four timestamps, which all share the same now text;
  // lastfile and event sit on one line, and so do the three hosts and race type.
  Line_Break(info);
  for (const char* name :
       {"initiated_at", "videofile_initiated_at", "heat_started_at", "last_capture_at"}) {
    Text_Child(info, name, now);
    Line_Break(info);
  }
  Line_Break(info);
  Text_Child(info, "lastfile", QStringLiteral("false"));
  // A single blank rather than an empty text, so a reload with parse_ws_pcdata_single keeps the
  // value instead of dropping it.
  Text_Child(info, "event", QStringLiteral(" "));
  Line_Break(info);
  for (const char* name : {"racetype", "capturehost", "backofficehost"})
    Text_Child(info, name, QStringLiteral(" "));
  Line_Break(info);
  race.append_child("heats");
  Line_Break(race);
  // Results gets no trailing break; each entry adds its own break before itself.
  race.append_child("results");
}

bool Class_Kavelund_result_XML::Fail(const QString& why) {
  // Returns false so callers and Commit lambdas can write "return Fail(...)".
  m_Last_Error = why;
  return false;
}

bool Class_Kavelund_result_XML::Load_Existing_XML(const QString& path) {
  // Reset before anything, so every failing path below leaves an empty document.
  m_Doc.reset();
  QFile file(path);
  // Checked apart from open so a missing file returns here without entering m_Unloadable: a file
  // that does not yet exist may still be created by a later save.
  if (!file.exists()) return Fail(QStringLiteral("%1 does not exist").arg(path));
  QString why;
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
  } else {
    const QByteArray bytes = file.readAll();
    const pugi::xml_parse_result parsed =
        m_Doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kLoadFlags);
    // A parse error reports pugixml's description and the byte offset where it stopped.
    if (!parsed)
      why = QStringLiteral("%1 at byte %2")
                .arg(QString::fromUtf8(parsed.description()))
                .arg(parsed.offset);
    else if (std::string(m_Doc.document_element().name()) != "race")
      why = QStringLiteral("it holds no race results");
    else
      why = Missing_Part(m_Doc);
  }
  if (why.isEmpty()) {
    // Saved in UTF-8 whatever the file was: the declaration says so from now on.
    if (pugi::xml_node decl = m_Doc.first_child(); decl.type() == pugi::node_declaration) {
      // Only an existing encoding attribute is changed; a declaration without one is left as it
      // is.
      if (pugi::xml_attribute enc = decl.attribute("encoding")) enc.set_value("utf-8");
    }
    return true;
  }
  m_Doc.reset();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // The absolute path is stored once, so different spellings of the same file meet in Save's
  // check.
  if (!m_Unloadable.contains(absolute)) m_Unloadable.append(absolute);
  return Fail(QStringLiteral("%1 could not be loaded: %2").arg(path, why));
}

bool Class_Kavelund_result_XML::Save(const pugi::xml_document& doc) {
  // Nothing is written in these refusal cases, so the file keeps what it held.
  if (m_File_Name.isEmpty()) return Fail(QStringLiteral("No file name to save the results to"));
  // An empty document has a document element with an empty name, so a save before Initialize_DOM
  // or after a failed load stops here.
  if (std::string(doc.document_element().name()) != "race")
    return Fail(
        QStringLiteral("The result document is empty; %1 was not written").arg(m_File_Name));
  const QString target = QFileInfo(m_File_Name).absoluteFilePath();
  if (m_Unloadable.contains(target))
    return Fail(QStringLiteral("%1 could not be loaded, so it is not written over").arg(target));
  if (kv::IsReadOnlyFile(target)) return Fail(QStringLiteral("%1 is read-only").arg(target));
  QString error;
  // The text written is the same XmlText that XML() returns, encoded as UTF-8 to match the
  // declaration.
  if (!kv::AtomicWriteKeepingBackup(target, kv::XmlText(doc).toUtf8(), &error)) return Fail(error);
  // A success clears any earlier reason, so Last_Error is empty after every successful save.
  m_Last_Error.clear();
  return true;
}

std::unique_ptr<Class_Kavelund_result_XML> Class_Kavelund_result_XML::Copy() const {
  auto copy = std::make_unique<Class_Kavelund_result_XML>();
  // reset with a document argument gives the copy its own nodes; later changes to either object do
  // not reach the other.
  copy->m_Doc.reset(m_Doc);
  copy->m_File_Name = m_File_Name;
  // The copy inherits the unloadable list, so it too refuses to write over those files.
  copy->m_Unloadable = m_Unloadable;
  copy->m_Last_Error = m_Last_Error;
  return copy;
}

bool Class_Kavelund_result_XML::Serialize() {
  return Save(m_Doc);
}

bool Class_Kavelund_result_XML::Commit(const std::function<bool(pugi::xml_document&)>& change) {
  pugi::xml_document copy;
  copy.reset(m_Doc);
  // When the change fails or the save fails, m_Doc is never touched; the reason comes from Fail,
  // set inside the change or by Save.
  if (!change(copy) || !Save(copy)) return false;
  m_Doc.reset(copy);
  return true;
}

QString Class_Kavelund_result_XML::XML() const {
  return kv::XmlText(m_Doc);
}

void Class_Kavelund_result_XML::Set_Element_Text(const char* element, const QString& v) {
  // Only the first matching child of /race/raceinfo is written; an element of that name elsewhere
  // is ignored.
  kv::SetNodeText(Required(Select(m_Doc, Raceinfo(element).c_str()), element), v);
}

void Class_Kavelund_result_XML::Capture_Host(const QString& v) {
  Set_Element_Text("capturehost", v);
}
void Class_Kavelund_result_XML::Video_Initiated(const QString& v) {
  Set_Element_Text("videofile_initiated_at", v);
}
void Class_Kavelund_result_XML::Heat_Started(const QString& v) {
  Set_Element_Text("heat_started_at", v);
}
void Class_Kavelund_result_XML::Last_Capture(const QString& v) {
  Set_Element_Text("last_capture_at", v);
}
void Class_Kavelund_result_XML::Backoffice_Host(const QString& v) {
  Set_Element_Text("backofficehost", v);
}
void Class_Kavelund_result_XML::RaceType(const QString& v) {
  Set_Element_Text("racetype", v);
}
void Class_Kavelund_result_XML::lastFile(const QString& v) {
  Set_Element_Text("lastfile", v);
}
void Class_Kavelund_result_XML::EventName(const QString& v) {
  Set_Element_Text("event", v);
}

void Class_Kavelund_result_XML::Create_Heat_node(const QString& heat_id, const QString& heat_name,
                                                 const QString& start_time) {
  // An existing heat with this ID is left exactly as it is, so a second call cannot rename it or
  // move its start time.
  if (Select(m_Doc, kHeat, heat_id)) return;
  pugi::xml_node heats = Required(Select(m_Doc, kHeats), "heats");
  pugi::xml_node heat = heats.append_child("heat");
  heat.append_attribute("id").set_value(Utf8(heat_id).c_str());
  heat.append_attribute("name").set_value(Utf8(heat_name).c_str());
  heat.append_attribute("start_time").set_value(Utf8(start_time).c_str());
  // A break follows each heat, so the heats list one per line.
  Line_Break(heats);
}

void Class_Kavelund_result_XML::Create_Result_Node(const QString& heat_id) {
  // Duplicate result IDs are never created; a repeat call is a no-op.
  if (Select(m_Doc, kResult, heat_id)) return;
  pugi::xml_node results = Required(Select(m_Doc, kResults), "results");
  results.append_child("result").append_attribute("id").set_value(Utf8(heat_id).c_str());
}

void Class_Kavelund_result_XML::Append_Entry(const QString& heat_id, const char* element,
                                             const QString& nbr, Children always,
                                             Children when_given) {
  // Raises when the heat has no result, so callers create the result node first.
  pugi::xml_node result = Required(Select(m_Doc, kResult, heat_id), "result");
  // The break goes before the entry, so the first entry starts on a new line after the result's
  // opening tag.
  Line_Break(result);
  pugi::xml_node entry = result.append_child(element);
  entry.append_attribute("nbr").set_value(Utf8(nbr).c_str());
  // Children in always are written even when empty; those in when_given are written only with
  // text, each list in the order given.
  for (const auto& [name, text] : always) Text_Child(entry, name, text);
  for (const auto& [name, text] : when_given)
    if (!text.isEmpty()) Text_Child(entry, name, text);
}

void Class_Kavelund_result_XML::Create_Competitor_Node(const QString& heat_id, const QString& nbr,
                                                       const QString& elapsed, const QString& delta,
                                                       const QString& place,
                                                       const QString& video_file,
                                                       const QString& video_frame) {
  // A second call with the same number appends a second competitor; lookups by number then see
  // only the first.
  Append_Entry(heat_id, "competitor", nbr, {{"elapsed_time", elapsed}},
               {{"delta_time", delta},
                {"place", place},
                {"video_file", video_file},
                {"video_frame", video_frame}});
}

void Class_Kavelund_result_XML::xCreate_lane_Node(const QString& heat_id, int16_t lane,
                                                  int16_t place, const QString& elapsed,
                                                  const QString& delta) {
  // QString::number never yields an empty text, so place is always written; delta appears only
  // when given.
  Append_Entry(heat_id, "item", QString::number(lane), {{"elapsed_time", elapsed}},
               {{"delta_time", delta}, {"place", QString::number(place)}});
}

void Class_Kavelund_result_XML::xCreate_Participant_Node(
    const QString& heat_id, int16_t participant, const QString& elapsed,
    const QString& /*delta_unused*/, const QString& video_file, int16_t video_frame) {
  // The frame is always written, even 0; the delta argument is not used.
  Append_Entry(heat_id, "item", QString::number(participant), {{"elapsed_time", elapsed}},
               {{"video_file", video_file}, {"video_frame", QString::number(video_frame)}});
}

int32_t Class_Kavelund_result_XML::Count_Competitor_Nodes() const {
  return static_cast<int32_t>(m_Doc.select_nodes(kCompetitors).size());
}

bool Class_Kavelund_result_XML::Has_Competitor(const QString& heat_id, const QString& nbr) const {
  return static_cast<bool>(Competitor(m_Doc, heat_id, nbr));
}

void Class_Kavelund_result_XML::Read_Competitor_node(const QString& heat_id, const QString& nbr,
                                                     QString& video_file,
                                                     int32_t& video_frame) const {
  // The outputs are cleared first, so a missing competitor leaves "" and 0.
  video_file.clear();
  video_frame = 0;
  const pugi::xml_node c = Competitor(m_Doc, heat_id, nbr);
  if (!c) return;
  // The file text is kept in a local until the frame converts, so a raise on the frame leaves
  // video_file empty rather than half-filled.
  const QString file = kv::NodeText(Required(c.child("video_file"), "video_file"));
  video_frame = vb::CLng(kv::NodeText(Required(c.child("video_frame"), "video_frame")));
  video_file = file;
}

bool Class_Kavelund_result_XML::Override_Competitor_Node(
    const QString& heat_id, const QString& nbr, const QString& elapsed, const QString& /*delta*/,
    const QString& /*place*/, const QString& video_file, const QString& video_frame) {
  const bool done = Commit([&](pugi::xml_document& doc) {
    const pugi::xml_node c = Competitor(doc, heat_id, nbr);
    // On a null competitor child() also gives null nodes, so this one test covers both a missing
    // competitor and one without its video reference.
    const pugi::xml_node e = c.child("elapsed_time"), f = c.child("video_file"),
                         n = c.child("video_frame");
    // Fail records the reason, and the false it returns makes Commit skip the save.
    if (!e || !f || !n) return Fail(QStringLiteral("No such competitor with its video reference"));
    // Delta and place are accepted but left unchanged.
    kv::SetNodeText(e, elapsed);
    kv::SetNodeText(f, video_file);
    kv::SetNodeText(n, video_frame);
    return true;
  });
  return done;
}

bool Class_Kavelund_result_XML::Delete_Competitor_Node(const QString& heat_id, const QString& nbr) {
  const bool done = Commit([&](pugi::xml_document& doc) {
    const pugi::xml_node c = Competitor(doc, heat_id, nbr);
    if (!c) return Fail(QStringLiteral("No such competitor"));
    // remove_child's own result is passed on, so a removal that fails also skips the save.
    return c.parent().remove_child(c);
  });
  // The box appears on every failure, whether the competitor was missing or the save was refused.
  if (!done) kv::MsgBox(QStringLiteral("Delete failed!"));
  return done;
}

void Class_Kavelund_result_XML::Set_Comment(const QString& text) {
  // Appended to the document itself, after the root element; nothing is saved until Serialize.
  m_Doc.append_child(pugi::node_comment).set_value(Utf8(text).c_str());
}
