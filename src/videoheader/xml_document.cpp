/*
 * Parses, serialises and edits pugixml documents for the video header. LoadXml converts the
 * QString to UTF-8 once and has pugixml read those bytes as UTF-8. It then rejects any document
 * that does not have exactly one root element. On either kind of error, FillPosition turns a byte
 * offset into the failing line and a column, and the document is reset to empty. XmlText, NodeText
 * and SetNodeText work on a loaded document, and Validate_XML_string is LoadXml followed by a
 * message box.
 */
#include "videoheader/xml_document.h"

#include <string>

#include "platform/dialog_provider.h"

namespace kv {

namespace {

// Clearing parse_eol is what keeps CR LF as two characters. parse_ws_pcdata keeps whitespace-only
// text nodes, so XmlText can write them back unchanged.
constexpr unsigned kParseFlags = (pugi::parse_default | pugi::parse_declaration |
                                  pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata) &
                                 ~pugi::parse_eol;

// pugixml output sink that appends every chunk it is given to one std::string.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

// Turns a byte offset into its line and a 1-based column. For buffer "ab\ncd" and offset 4, the
// line starts at 3, so srcText is "cd" and linepos is 2.
void FillPosition(const std::string& buffer, ptrdiff_t offset, XmlParseError& err) {
  // A negative offset clamps to 0, and one past the end clamps to the buffer size.
  const size_t at = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), buffer.size());
  const size_t nl = at == 0 ? std::string::npos : buffer.rfind('\n', at - 1);
  const size_t start = nl == std::string::npos ? 0 : nl + 1;
  size_t end = buffer.find('\n', at);
  if (end == std::string::npos) end = buffer.size();
  // Drops the CR of a CR LF line end so srcText holds only the line's own text.
  if (end > start && buffer[end - 1] == '\r') --end;
  err.srcText = QString::fromUtf8(buffer.data() + start, static_cast<qsizetype>(end - start));
  // The column counts UTF-16 units, not bytes. A two-byte UTF-8 "é" before the offset therefore
  // adds 1, not 2.
  err.linepos =
      static_cast<int32_t>(
          QString::fromUtf8(buffer.data() + start, static_cast<qsizetype>(at - start)).size()) +
      1;
}

}  // namespace

XmlParseError LoadXml(pugi::xml_document& doc, const QString& text) {
  XmlParseError err;
  const std::string buffer = text.toStdString();
  // The text is already decoded; its declaration's encoding name must not
  // make the parser decode it a second time.
  const pugi::xml_parse_result res =
      doc.load_buffer(buffer.data(), buffer.size(), kParseFlags, pugi::encoding_utf8);
  if (!res) {
    // status_ok is 0, so any failure gives a nonzero code and success leaves the default 0.
    err.errorCode = static_cast<int>(res.status);
    err.reason = QString::fromUtf8(res.description());
    FillPosition(buffer, res.offset, err);
    doc.reset();
    return err;
  }
  // pugixml accepts several root elements; a well-formed document has one.
  int roots = 0;
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_element) ++roots;
  if (roots != 1) {
    err.errorCode = roots == 0 ? static_cast<int>(pugi::status_no_document_element)
                               : static_cast<int>(pugi::status_unrecognized_tag);
    err.reason = roots == 0 ? QStringLiteral("No document element found")
                            : QStringLiteral("Only one top level element is allowed");
    // The root count has no parser offset, so the position is the end of the text and srcText
    // names its last line.
    FillPosition(buffer, static_cast<ptrdiff_t>(buffer.size()), err);
    doc.reset();
  }
  return err;
}

QString XmlText(const pugi::xml_document& doc) {
  StringWriter w;
  for (pugi::xml_node n : doc.children()) {
    // format_raw adds no indentation or newlines, so only the CR LF appended below separates
    // top-level nodes such as the declaration and the root.
    n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    w.out += "\r\n";
  }
  return QString::fromStdString(w.out);
}

QString NodeText(const pugi::xml_node& node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
    return QString::fromUtf8(node.value());
  // Leaf elements, the common case, hold one text node.
  pugi::xml_node first = node.first_child();
  // Fast path for an element holding a single text or CDATA child.
  if (first && !first.next_sibling() &&
      (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
    return QString::fromUtf8(first.value());
  std::string all;
  // Pre-order walk below the node that never leaves it. For <a>x<b>y</b>z</a> it visits x, b, y, z
  // and returns "xyz".
  for (pugi::xml_node n = first; n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) all += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != node && !n.next_sibling()) n = n.parent();
    if (!n || n == node) break;
    n = n.next_sibling();
  }
  return QString::fromStdString(all);
}

void SetNodeText(pugi::xml_node node, const QString& text) {
  while (node.first_child()) node.remove_child(node.first_child());
  // Empty text leaves the node with no children at all, not with an empty text node.
  if (!text.isEmpty()) node.append_child(pugi::node_pcdata).set_value(text.toStdString().c_str());
}

QString ToHeaderRepertoire(const QString& text) {
  // First pass: text that needs no replacement is returned as it is, without a copy.
  bool clean = true;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u > 0xFF || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')) {
      clean = false;
      break;
    }
  }
  if (clean) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // A surrogate pair is one character and becomes one "?".
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    const bool bad = u > 0xFF || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r');
    out += bad ? QChar(u'?') : QChar(u);
  }
  return out;
}

}  // namespace kv

namespace Module_Validate_XML {

bool Validate_XML_string(const QString& text) {
  pugi::xml_document doc;
  const kv::XmlParseError err = kv::LoadXml(doc, text);
  // The message shows linepos, the column, under the label "line".
  if (err.errorCode == 0) return true;
  kv::MsgBox(QStringLiteral("Sub Validate_XML_string failed! reason = ") + err.reason +
             QStringLiteral(" line = ") + QString::number(err.linepos) +
             QStringLiteral(" srctext = ") + err.srcText);
  return false;
}

}  // namespace Module_Validate_XML
