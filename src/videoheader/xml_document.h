#pragma once
// The XML document operations the header record and the XML check rely on,
// over pugixml: parse with the error's reason, line position and source line;
// serialise the whole document; read and replace an element's text.
//
// Parsing keeps the declaration, comments and white-space-only text (the
// header's CR LF nodes are part of its format) and leaves CR LF as it stands.
// No DTD is processed and no external entity is ever fetched.
#include <QString>
#include <cstdint>
#include <pugixml.hpp>

namespace kv {

struct XmlParseError {
  int errorCode = 0;  // 0 when the text parsed
  QString reason;
  int32_t linepos = 0;  // position within the failing line, from 1
  QString srcText;      // the failing line, without its line end
};

// Replaces the whole document by the parsed text; on failure the document is
// left empty. The empty text empties the document (and reports an error, as
// there is no root element).
XmlParseError LoadXml(pugi::xml_document& doc, const QString& text);

// The whole document as text: each top-level node followed by CR LF; the
// empty text for an empty document.
QString XmlText(const pugi::xml_document& doc);

// The concatenated character data below the node.
QString NodeText(const pugi::xml_node& node);
// Replaces the node's whole content by one text (no content for the empty text).
void SetNodeText(pugi::xml_node node, const QString& text);

// The text as the header can hold it: characters outside ISO-8859-1, and
// control characters XML 1.0 does not allow, become "?".
QString ToHeaderRepertoire(const QString& text);

}  // namespace kv

namespace Module_Validate_XML {
// Parses the text; when it does not parse, shows a message with the parser's
// reason, position and source line. True when it parsed.
bool Validate_XML_string(const QString& text);
}  // namespace Module_Validate_XML
