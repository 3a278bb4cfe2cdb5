#include "marathon/marathon_file.h"

#include <QFile>
#include <string>

#include "core/atomic_file.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "videoheader/xml_document.h"

namespace kvmar {
namespace {

constexpr char kRoot[] = "Kavelund_marathon_file";
constexpr char kLineBreak[] = "\r\n";

const char* Field_Name(Heat_Field field) {
  switch (field) {
    case Heat_Field::Num:
      return "heat_num";
    case Heat_Field::Name:
      return "heat_name";
    case Heat_Field::High_Competitor:
      return "heat_highcompetitor";
    case Heat_Field::Start:
      return "heat_start";
  }
  return "heat_num";
}

constexpr Heat_Field kFields[] = {Heat_Field::Num, Heat_Field::Name, Heat_Field::High_Competitor,
                                  Heat_Field::Start};

void Line_Break(pugi::xml_node parent) {
  parent.append_child(pugi::node_pcdata).set_value(kLineBreak);
}

pugi::xml_node Select(const pugi::xml_document& doc, const std::string& xpath, int heat) {
  pugi::xpath_variable_set vars;
  vars.add("id", pugi::xpath_type_string)->set(std::to_string(heat).c_str());
  const pugi::xpath_query query(xpath.c_str(), &vars);
  return query.evaluate_node(doc).node();
}

pugi::xml_node Heat_Node(const pugi::xml_document& doc, int heat, Heat_Field field) {
  return Select(doc, std::string("//heat[@id=$id]/") + Field_Name(field), heat);
}

// The declaration names the code page; a file without one is UTF-8.
QString Decode(const QByteArray& bytes) {
  const QByteArray head = bytes.left(bytes.indexOf("?>") + 2).toLower();
  if (head.startsWith("<?xml") &&
      (head.contains("iso-8859-1") || head.contains("latin1") || head.contains("latin-1")))
    return kv::FromLatin1(bytes);
  return QString::fromUtf8(bytes);
}

}  // namespace

void Marathon_File::Create(const QString& race_name, const QDateTime& created) {
  doc_.reset();
  pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("iso-8859-1");
  pugi::xml_node root = doc_.append_child(kRoot);
  const QString comment =
      QStringLiteral("XML file containing Kavelund marathon file, created at: ") +
      Non_dependant::General_Date_Text(created);
  root.append_child(pugi::node_comment).set_value(comment.toStdString().c_str());
  Line_Break(root);
  for (const char* name : {"event_name", "event_date", "event_day"}) {
    root.append_child(name);
    Line_Break(root);
  }
  for (int n = 1; n <= kHeats; ++n) {
    pugi::xml_node heat = root.append_child("heat");
    heat.append_attribute("id").set_value(std::to_string(n).c_str());
    for (Heat_Field field : kFields) {
      heat.append_child(Field_Name(field));
      Line_Break(heat);
    }
  }
  Set_Event_Name(race_name);
}

bool Marathon_File::Check(const pugi::xml_document& doc, QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (std::string(doc.document_element().name()) != kRoot)
    return fail(QStringLiteral("it is not a marathon registration file"));
  for (int n = 1; n <= kHeats; ++n)
    for (Heat_Field field : kFields)
      if (!Heat_Node(doc, n, field))
        return fail(QStringLiteral("heat %1 or its %2 is missing")
                        .arg(n)
                        .arg(QString::fromLatin1(Field_Name(field))));
  return true;
}

bool Marathon_File::Load_Bytes(const QByteArray& bytes, QString* why) {
  pugi::xml_document loaded;
  const kv::XmlParseError err = kv::LoadXml(loaded, Decode(bytes));
  if (err.errorCode != 0) {
    if (why) *why = QStringLiteral("%1 (line position %2)").arg(err.reason).arg(err.linepos);
    return false;
  }
  if (!Check(loaded, why)) return false;
  doc_.reset(loaded);
  return true;
}

bool Marathon_File::Load(const QString& path, QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (why) *why = file.errorString();
    return false;
  }
  return Load_Bytes(file.readAll(), why);
}

QByteArray Marathon_File::Bytes() const {
  return kv::ToLatin1(kv::XmlText(doc_));
}

bool Marathon_File::Save(const QString& path, QString* why) const {
  if (!Check(doc_, why)) return false;
  return kv::AtomicWriteKeepingBackup(path, Bytes(), why);
}

pugi::xml_node Marathon_File::Node(int heat, Heat_Field field) const {
  if (heat < 1 || heat > kHeats) return {};
  return Heat_Node(doc_, heat, field);
}

QString Marathon_File::Value(int heat, Heat_Field field) const {
  return kv::NodeText(Node(heat, field));
}

bool Marathon_File::Set_Value(int heat, Heat_Field field, const QString& text) {
  const pugi::xml_node node = Node(heat, field);
  if (!node) return false;
  kv::SetNodeText(node, kv::ToHeaderRepertoire(text));
  return true;
}

QString Marathon_File::Event_Name() const {
  return kv::NodeText(doc_.select_node("//event_name").node());
}

bool Marathon_File::Set_Event_Name(const QString& text) {
  const pugi::xml_node node = doc_.select_node("//event_name").node();
  if (!node) return false;
  kv::SetNodeText(node, kv::ToHeaderRepertoire(text));
  return true;
}

}  // namespace kvmar
