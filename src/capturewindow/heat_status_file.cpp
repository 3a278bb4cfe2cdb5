/*
 * Builds a small XML document holding one heat's ID, status and a time stamp, and replaces the
 * status file with it. Create_Heat_XML always starts the document afresh. Update_Heat_status
 * either creates it or rewrites the three texts in place, and then writes it in both cases.
 * Writing needs a root element and raises when there is none. The declaration names iso-8859-1,
 * and the text is converted with ToLatin1 before the atomic write.
 */
#include "capturewindow/heat_status_file.h"

#include "core/atomic_file.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "core/vb.h"
#include "platform/clock.h"
#include "videoheader/xml_document.h"

namespace {

// Line ends go into the document as text nodes of their own, so the breaks between elements are
// part of the text that Text() returns.
constexpr const char* kLineEnd = "\r\n";

// Two-digit year and a 24-hour clock, to the second.
QString Stamp() {
  return kv::SystemClock().Now().toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

// The element with its text, and a line end after it, appended to `parent`.
void Add_Element(pugi::xml_node parent, const char* name, const QString& text) {
  kv::SetNodeText(parent.append_child(name), text);
  parent.append_child(pugi::node_pcdata).set_value(kLineEnd);
}

}  // namespace

Class_Heatstatus_file::Class_Heatstatus_file()
    : m_Heat_File_Path(g_Program.AppData_Folder + QStringLiteral("/Kavelund_Heat_status.xml")) {}

void Class_Heatstatus_file::Create_Heat_XML(const QString& heat_id, const QString& status) {
  // Drops any earlier document, so a second call builds a fresh tree instead of adding a second
  // root beside the first.
  m_Heat_Doc.reset();
  pugi::xml_node declaration = m_Heat_Doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "iso-8859-1";
  m_Heat_Doc.append_child(pugi::node_comment).set_value("XML file containing Kavelund heat info");
  pugi::xml_node root = m_Heat_Doc.append_child("Kavelund_Heat_info");
  root.append_child(pugi::node_pcdata).set_value(kLineEnd);
  Add_Element(root, "created_time", Stamp());
  // heat_data gets its own leading line end, so its children start on a new line, and root gets a
  // line end after it.
  pugi::xml_node heat = root.append_child("heat_data");
  root.append_child(pugi::node_pcdata).set_value(kLineEnd);
  heat.append_child(pugi::node_pcdata).set_value(kLineEnd);
  Add_Element(heat, "heat_id", kv::ToHeaderRepertoire(heat_id));
  Add_Element(heat, "heat_status", kv::ToHeaderRepertoire(status));
}

QString Class_Heatstatus_file::Text() const {
  return kv::XmlText(m_Heat_Doc);
}

void Class_Heatstatus_file::Write_Heat_status_file() {
  // No root means neither Create_Heat_XML nor Update_Heat_status has run yet.
  if (!m_Heat_Doc.document_element())
    vb::Raise(vb::kNoObject, QStringLiteral("No heat status document to write"));
  QString error;
  // On failure AtomicWriteFile fills `error`, and its text goes into the raised message beside the
  // path.
  if (!kv::AtomicWriteFile(m_Heat_File_Path, kv::ToLatin1(Text()), &error))
    vb::Raise(vb::kFileAccess,
              QStringLiteral("%1 could not be written: %2").arg(m_Heat_File_Path, error));
}

void Class_Heatstatus_file::Write_Test() {
  Create_Heat_XML(QStringLiteral("H55"), QStringLiteral("Initialized"));
  Write_Heat_status_file();
}

void Class_Heatstatus_file::Write_Test_2() {
  Create_Heat_XML(QStringLiteral("H55"), QStringLiteral("Started"));
  Write_Heat_status_file();
}

void Class_Heatstatus_file::Update_Heat_status(const QString& heat_id, const QString& status) {
  if (!m_Heat_Doc.document_element()) {
    Create_Heat_XML(heat_id, status);
  } else {
    // Each XPath search matches anywhere in the document. A document from Create_Heat_XML holds
    // exactly one node of each name, so the first match is the one to change.
    kv::SetNodeText(m_Heat_Doc.select_node("//heat_id").node(), kv::ToHeaderRepertoire(heat_id));
    kv::SetNodeText(m_Heat_Doc.select_node("//heat_status").node(), kv::ToHeaderRepertoire(status));
    // created_time is overwritten with the current stamp, so it holds the time of the last write,
    // not of the creation.
    kv::SetNodeText(m_Heat_Doc.select_node("//created_time").node(), Stamp());
  }
  Write_Heat_status_file();
}
