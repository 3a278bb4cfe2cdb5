// The header record as a whole: text form, parse, element search and dump.
#include "videoheader/cls_xml_header.h"

#include <QFileInfo>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/atomic_file.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "platform/dialog_provider.h"
#include "videoheader/cls_xml_header_access.h"
#include "videoheader/header_guard.h"

namespace {

// Compiled paths, kept per thread. Record ids reach the paths only as the
// bound string variables $h, $l and $n, so the text of a path never holds
// anything but our own literals and numbers.
struct QueryCache {
  // Declares $h, $l and $n as string variables in the set every query is compiled against, so any
  // path may refer to them.
  QueryCache() {
    for (const char* name : {"h", "l", "n"}) vars.add(name, pugi::xpath_type_string);
  }
  pugi::xpath_variable_set vars;
  // Queries are keyed by their path text and held by unique_ptr, so a reference returned by
  // Compiled stays valid when the map grows, until the cache is cleared.
  std::unordered_map<std::string, std::unique_ptr<pugi::xpath_query>> queries;
};

QueryCache& Cache() {
  // Each thread has its own variable set, so Find's bind-then-evaluate on one thread is never
  // disturbed by bindings made on another thread.
  thread_local QueryCache cache;
  return cache;
}

const pugi::xpath_query& Compiled(const std::string& path) {
  QueryCache& c = Cache();
  auto it = c.queries.find(path);
  if (it != c.queries.end()) return *it->second;
  // Paths with record numbers in element names are few, but bound the cache.
  if (c.queries.size() > 2048) c.queries.clear();
  std::unique_ptr<pugi::xpath_query> q;
  try {
    // A malformed path throws while compiling; the exception becomes a kInvalidCall error that
    // carries the path text.
    q = std::make_unique<pugi::xpath_query>(path.c_str(), &c.vars);
  } catch (const pugi::xpath_exception& e) {
    vb::Raise(vb::kInvalidCall, QString::fromUtf8(e.what()), QString::fromStdString(path));
  }
  // The lookup above missed, so emplace inserts the new query and returns the stored one.
  return *c.queries.emplace(path, std::move(q)).first->second;
}

}  // namespace

Cls_XML_header::Cls_XML_header() = default;

Cls_XML_header::~Cls_XML_header() {
  mTrace::Trace_Items({QStringLiteral("Cls_XML_header_Terminate")});
}

pugi::xml_node Cls_XML_header::Find(const char* path, std::initializer_list<Binding> ids) const {
  QueryCache& c = Cache();
  // Each id is bound as decimal text, e.g. {"h", 3} sets $h to "3"; variables left out keep
  // whatever this thread last bound to them.
  for (const Binding& b : ids) c.vars.set(b.first, std::to_string(b.second).c_str());
  const pugi::xpath_node hit = Compiled(path).evaluate_node(m_Doc);
  // No match raises kNoObject naming the path, so callers never receive an empty node.
  if (!hit.node()) vb::Raise(vb::kNoObject, {}, QString::fromLatin1(path));
  return hit.node();
}

// Binds nothing: the path's numbers are already in its text, and each distinct text is a separate
// cache entry.
pugi::xml_node Cls_XML_header::Find(const QString& path) const {
  const std::string p = path.toStdString();
  const pugi::xpath_node hit = Compiled(p).evaluate_node(m_Doc);
  if (!hit.node()) vb::Raise(vb::kNoObject, {}, path);
  return hit.node();
}

QString Cls_XML_header::SerializeTree() const {
  return kv::XmlText(m_Doc);
}

void Cls_XML_header::DOM_serialize() {
  // Cleared first, so a serialisation that fails inside Trap leaves it empty rather than holding
  // the previous tree's text.
  m_Serialised.clear();
  kv::Trap(kv::OfClass(QStringLiteral("DOM_serialize"), QStringLiteral("Cls_XML_header")),
           [&] { m_Serialised = SerializeTree(); });
}

QString Cls_XML_header::XML_string() {
  QString out;
  kvhdr::Guarded(QStringLiteral("XML_string"), [&] {
    DOM_serialize();
    out = m_Serialised;
  });
  return out;
}

int32_t Cls_XML_header::Len_XML() {
  return static_cast<int32_t>(XML_string().size());
}

void Cls_XML_header::XML_string(const QString& text) {
  kvhdr::Guarded(QStringLiteral("XML_string"), [&] {
    // The raw text is kept before parsing, so is_Kavelund and is_Golf test it even when the parse
    // fails.
    m_Kept = text;
    m_Has_XML = false;
    const kv::XmlParseError err = kv::LoadXml(m_Doc, text);
    // Serialises whatever the parse left behind, so XML_len reflects the new tree whether or not
    // parsing succeeded.
    DOM_serialize();
    if (err.errorCode == 0) {
      m_Has_XML = true;
    } else if (!g_Program.Compiled) {
      kv::MsgBox(QStringLiteral("XML parse failed! reason = ") + err.reason +
                 QStringLiteral(" line = ") + QString::number(err.linepos) +
                 QStringLiteral(" srctext = ") + err.srcText);
    }
  });
}

int16_t Cls_XML_header::XML_len() const {
  return vb::CInt(static_cast<double>(m_Serialised.size()));
}

QByteArray Cls_XML_header::XML_bytes() {
  return kv::ToLatin1(XML_string());
}

void Cls_XML_header::XML_bytes(const QByteArray& bytes) {
  XML_string(kv::FromLatin1(bytes));
}

bool Cls_XML_header::is_Kavelund() const {
  return m_Kept.contains(QLatin1String("Kavelund")) || m_Kept.contains(QLatin1String("kavelund"));
}

bool Cls_XML_header::is_Golf() const {
  return m_Kept.contains(QLatin1String("<golf>"));
}

// No section of its own exists; it answers as the regatta test does.
bool Cls_XML_header::is_Equestrian() const {
  return is_Kavelund();
}

QString Cls_XML_header::Bool_to_XML_string(Truth v) {
  // Only -1 is true, so Bool_to_XML_string(1) returns "f".
  return v.IsTrue() ? QStringLiteral("t") : QStringLiteral("f");
}

bool Cls_XML_header::XML_string_to_Bool(const QString& t) {
  // Only exact "t" or "Y" count as true; "T" or "True" read as false.
  return t == QLatin1String("t") || t == QLatin1String("Y");
}

void Cls_XML_header::Dump_XML_to_File(const QString& file_name) {
  const QString path =
      file_name.isEmpty() ? g_Program.AppData_Folder + QStringLiteral("/xmldump.xml") : file_name;
  // Any existing file is removed before the atomic write.
  Module_dependant::Kill_File(path);
  QString error;
  // A failed write raises kPathNotFound with the path and the error text, so the message box below
  // appears only after a successful save.
  if (!kv::AtomicWriteFile(path, kv::ToLatin1(SerializeTree()), &error))
    vb::Raise(vb::kPathNotFound, {}, path + QStringLiteral(": ") + error);
  kv::MsgBox(QStringLiteral("XML header dumped to: ") + path, kv::vbOKOnly);
}
