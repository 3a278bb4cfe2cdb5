/*
 * Keeps the marathon registration document as a pugixml tree; it can build a new one, load one
 * from bytes, and write it back in the encoding its declaration names. Loading parses the bytes
 * once as Latin-1 to read the declaration. It parses them again when the declaration names UTF-8
 * or Windows-1252, and the loaded tree replaces doc_ only after Check passes. Bytes falls back to
 * UTF-8 when a name, comment or declaration value does not fit the declared encoding. Heat values
 * are found by an XPath query with the heat number bound as $id, and the setters turn disallowed
 * control characters into "?".
 */
#include "marathon/marathon_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <string>

#include "core/atomic_file.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "videoheader/xml_document.h"

namespace kvmar {
namespace {

constexpr char kRoot[] = "Kavelund_marathon_file";
// Appended after each child as a text node, so the written file keeps one element per line.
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
  // Reached only for a value outside the four enumerators.
  return "heat_num";
}

// The order in which Create appends a heat's children and Check tests them.
constexpr Heat_Field kFields[] = {Heat_Field::Num, Heat_Field::Name, Heat_Field::High_Competitor,
                                  Heat_Field::Start};

void Line_Break(pugi::xml_node parent) {
  parent.append_child(pugi::node_pcdata).set_value(kLineBreak);
}

pugi::xml_node Select(const pugi::xml_document& doc, const std::string& xpath, int heat) {
  pugi::xpath_variable_set vars;
  // The number is bound as a string and compared with the id attribute's text, so heat 7 matches
  // id="7" but not id="07".
  vars.add("id", pugi::xpath_type_string)->set(std::to_string(heat).c_str());
  const pugi::xpath_query query(xpath.c_str(), &vars);
  // The first match in document order, or a null node when there is none.
  return query.evaluate_node(doc).node();
}

pugi::xml_node Heat_Node(const pugi::xml_document& doc, int heat, Heat_Field field) {
  return Select(doc, std::string("//heat[@id=$id]/") + Field_Name(field), heat);
}

// The encodings a registration file is read and written in.
enum class Codec { Utf8, Latin1, Cp1252, Ascii };

// The encoding a declaration names; UTF-8 when it names none.
std::optional<Codec> Codec_Named(const QString& declared) {
  const QString name = declared.trimmed().toLower();
  // A missing declaration or encoding attribute gives an empty name here, which counts as UTF-8.
  if (name.isEmpty() || name == u"utf-8" || name == u"utf8") return Codec::Utf8;
  static const QStringList latin1 = {
      QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
      QStringLiteral("iso_8859-1"), QStringLiteral("iso_8859-1:1987"),
      QStringLiteral("latin1"),     QStringLiteral("latin-1"),
      QStringLiteral("l1"),         QStringLiteral("cp819"),
      QStringLiteral("ibm819"),     QStringLiteral("iso-ir-100"),
      QStringLiteral("csisolatin1")};
  if (latin1.contains(name)) return Codec::Latin1;
  if (name == u"windows-1252" || name == u"cp1252" || name == u"x-cp1252") return Codec::Cp1252;
  if (name == u"us-ascii" || name == u"ascii" || name == u"ansi_x3.4-1968") return Codec::Ascii;
  return std::nullopt;
}

pugi::xml_node Declaration(const pugi::xml_document& doc) {
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_declaration) return n;
  return {};
}

QString Declared(const pugi::xml_document& doc) {
  return QString::fromUtf8(Declaration(doc).attribute("encoding").value());
}

// The declaration names UTF-8, in which the document is then written.
void Declare_Utf8(pugi::xml_document& doc) {
  // Changes only an existing encoding attribute; a document without a declaration gets none.
  Declaration(doc).attribute("encoding").set_value("utf-8");
}

QString Decode(const QByteArray& bytes, Codec codec) {
  switch (codec) {
    case Codec::Utf8:
      return QString::fromUtf8(bytes);
    case Codec::Cp1252:
      return kv::FromCp1252(bytes);
    case Codec::Latin1:
    case Codec::Ascii:  // bytes above 127 are kept as they were
      return kv::FromLatin1(bytes);
  }
  return {};
}

bool Holds(Codec codec, char32_t u) {
  switch (codec) {
    case Codec::Utf8:
      return true;
    case Codec::Latin1:
      return u <= 0xFF;
    case Codec::Ascii:
      return u < 0x80;
    case Codec::Cp1252:
      // Cp1252Byte gives '?' for a character it cannot map, so only a real '?' may map to '?';
      // code points above 0xFFFF never fit.
      return u <= 0xFFFF && (u == u'?' || kv::Cp1252Byte(QChar(static_cast<char16_t>(u))) != '?');
  }
  return false;
}

bool Holds_All(Codec codec, const char* utf8) {
  for (char32_t u : QString::fromUtf8(utf8).toUcs4())
    if (!Holds(codec, u)) return false;
  return true;
}

// Names, comments and the like cannot hold a character reference: the
// encoding must hold every character of them.
bool Names_Fit(Codec codec, pugi::xml_node node) {
  // Text nodes need no check, since Encode writes their unholdable characters as references; for
  // comments, CDATA, PIs and doctypes the value must fit as well as the name.
  switch (node.type()) {
    case pugi::node_comment:
    case pugi::node_cdata:
    case pugi::node_pi:
    case pugi::node_doctype:
      if (!Holds_All(codec, node.value())) return false;
      break;
    case pugi::node_pcdata:
      return true;
    default:
      break;
  }
  if (!Holds_All(codec, node.name())) return false;
  for (pugi::xml_attribute a : node.attributes()) {
    if (!Holds_All(codec, a.name())) return false;
    // Only the declaration's attribute values must fit; other attribute values take character
    // references in Encode.
    if (node.type() == pugi::node_declaration && !Holds_All(codec, a.value())) return false;
  }
  for (pugi::xml_node child : node.children())
    if (!Names_Fit(codec, child)) return false;
  return true;
}

// The text in the encoding; a character it cannot hold, which stands in a
// value, is written as a character reference.
QByteArray Encode(const QString& text, Codec codec) {
  if (codec == Codec::Utf8) return text.toUtf8();
  QByteArray out;
  // Most characters take one byte; a reference takes more, and the array grows as needed.
  out.reserve(text.size());
  for (char32_t u : text.toUcs4()) {
    if (!Holds(codec, u)) {
      // For example, U+20AC under Latin-1 becomes "&#x20AC;".
      out += "&#x" + QByteArray::number(static_cast<uint>(u), 16).toUpper() + ';';
    } else if (codec == Codec::Cp1252) {
      out += kv::Cp1252Byte(QChar(static_cast<char16_t>(u)));
    } else {
      // For Latin-1 and ASCII, each held code point is its own byte.
      out += static_cast<char>(u);
    }
  }
  return out;
}

// A value as the document holds it: control characters XML 1.0 does not
// allow become "?".
QString Value_Text(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') c = u'?';
  return out;
}

}  // namespace

void Marathon_File::Create(const QString& race_name, const QDateTime& created) {
  // Discards whatever the document held before.
  doc_.reset();
  pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  // New files are declared ISO-8859-1, so Bytes writes Latin-1 and turns other characters into
  // references.
  decl.append_attribute("encoding").set_value("iso-8859-1");
  pugi::xml_node root = doc_.append_child(kRoot);
  const QString comment =
      QStringLiteral("XML file containing Kavelund marathon file, created at: ") +
      Non_dependant::General_Date_Text(created);
  // toStdString yields UTF-8, the form in which pugixml holds the text.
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
  // The event_name element exists by now, so this call finds its node.
  Set_Event_Name(race_name);
}

bool Marathon_File::Check(const pugi::xml_document& doc, QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (std::string(doc.document_element().name()) != kRoot)
    return fail(QStringLiteral("it is not a marathon registration file"));
  // Checks 60 heats times 4 fields and reports only the first that is missing, e.g. "heat 3 or its
  // heat_start is missing".
  for (int n = 1; n <= kHeats; ++n)
    for (Heat_Field field : kFields)
      if (!Heat_Node(doc, n, field))
        return fail(QStringLiteral("heat %1 or its %2 is missing")
                        .arg(n)
                        .arg(QString::fromLatin1(Field_Name(field))));
  return true;
}

bool Marathon_File::Load_Bytes(const QByteArray& bytes, QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  auto not_parsed = [&](const kv::XmlParseError& err) {
    return fail(QStringLiteral("%1 (line position %2)").arg(err.reason).arg(err.linepos));
  };
  // A UTF-8 BOM means UTF-8 whatever the declaration names; it is stripped before parsing.
  static const QByteArray kBom("\xEF\xBB\xBF");
  const bool bom = bytes.startsWith(kBom);
  const QByteArray body = bom ? bytes.mid(kBom.size()) : bytes;
  // Read byte for byte first, for the declaration: it names the encoding.
  pugi::xml_document loaded;
  // Latin-1 maps each byte to one character, so decoding never fails here; for Latin-1 and ASCII
  // this parse is the final one.
  const kv::XmlParseError err = kv::LoadXml(loaded, kv::FromLatin1(body));
  if (err.errorCode != 0) return not_parsed(err);
  const QString declared = Declared(loaded);
  std::optional<Codec> codec = bom ? Codec::Utf8 : Codec_Named(declared);
  bool utf8_instead = false;
  if (!codec) {
    // An encoding this program does not know: taken as UTF-8 when the
    // bytes are that, and then saved as such, under a declaration that
    // says so; never guessed otherwise.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(body));
    if (utf8.hasError())
      return fail(QStringLiteral("it declares the encoding \"%1\", which this program does not "
                                 "read (UTF-8, ISO-8859-1, Windows-1252 and US-ASCII it does)")
                      .arg(declared));
    codec = Codec::Utf8;
    utf8_instead = true;
  }
  if (*codec != Codec::Latin1 && *codec != Codec::Ascii) {
    // For UTF-8 and Windows-1252 the bytes are parsed again, correctly decoded; the first parse
    // served only to read the declaration.
    const kv::XmlParseError again = kv::LoadXml(loaded, Decode(body, *codec));
    if (again.errorCode != 0) return not_parsed(again);
  }
  // On failure doc_ is left as it was, and Check has already filled *why.
  if (!Check(loaded, why)) return false;
  if (utf8_instead) Declare_Utf8(loaded);
  // Copies the checked tree into doc_.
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
  // An encoding name it does not know is written as UTF-8.
  const Codec codec = Codec_Named(Declared(doc_)).value_or(Codec::Utf8);
  if (codec == Codec::Utf8 || Names_Fit(codec, doc_)) return Encode(kv::XmlText(doc_), codec);
  // A name or comment the declared encoding cannot hold: the file is
  // written in UTF-8 and its declaration says so.
  pugi::xml_document copy;
  // Works on a copy, because the method is const and doc_ keeps its declaration.
  copy.reset(doc_);
  Declare_Utf8(copy);
  return kv::XmlText(copy).toUtf8();
}

bool Marathon_File::Save(const QString& path, QString* why) const {
  // An empty or incomplete document fails Check, so it never reaches the disk.
  if (!Check(doc_, why)) return false;
  return kv::AtomicWriteKeepingBackup(path, Bytes(), why);
}

pugi::xml_node Marathon_File::Node(int heat, Heat_Field field) const {
  // Outside 1..kHeats a null node is returned, which gives Value an empty text and makes Set_Value
  // return false.
  if (heat < 1 || heat > kHeats) return {};
  return Heat_Node(doc_, heat, field);
}

QString Marathon_File::Value(int heat, Heat_Field field) const {
  return kv::NodeText(Node(heat, field));
}

bool Marathon_File::Set_Value(int heat, Heat_Field field, const QString& text) {
  const pugi::xml_node node = Node(heat, field);
  if (!node) return false;
  kv::SetNodeText(node, Value_Text(text));
  return true;
}

QString Marathon_File::Event_Name() const {
  // The first event_name anywhere in the document; a missing one gives the empty text.
  return kv::NodeText(doc_.select_node("//event_name").node());
}

bool Marathon_File::Set_Event_Name(const QString& text) {
  const pugi::xml_node node = doc_.select_node("//event_name").node();
  if (!node) return false;
  kv::SetNodeText(node, Value_Text(text));
  return true;
}

}  // namespace kvmar
