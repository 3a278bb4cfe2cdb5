#pragma once
// Element access shared by the property files of the header record: each
// property is one search and one read or write of a single element.
#include <QCoreApplication>

#include "core/settings_store.h"
#include "core/vb.h"
#include "videoheader/cls_xml_header.h"
#include "videoheader/xml_document.h"

namespace kvhdr {

inline QString ToQ(const char* p) {
  return QString::fromLatin1(p);
}
inline const QString& ToQ(const QString& p) {
  return p;
}

// Runs a get and returns `fallback` when it fails in any way.
template <typename T, typename F>
T Or(T fallback, F&& get) {
  try {
    return get();
  } catch (...) {
    return fallback;
  }
}

// Runs a set and ignores any failure.
template <typename F>
void Ignoring(F&& set) {
  try {
    set();
  } catch (...) {
  }
}

}  // namespace kvhdr

template <typename P>
QString Cls_XML_header::Text(const P& path, std::initializer_list<Binding> ids) const {
  if constexpr (std::is_same_v<P, QString>)
    return kv::NodeText(Find(path));
  else
    return kv::NodeText(Find(path, ids));
}

template <typename P>
void Cls_XML_header::Let_Text(const P& path, const QString& v, std::initializer_list<Binding> ids) {
  pugi::xml_node n;
  if constexpr (std::is_same_v<P, QString>)
    n = Find(path);
  else
    n = Find(path, ids);
  kv::SetNodeText(n, kv::ToHeaderRepertoire(v));
}

template <typename P>
int16_t Cls_XML_header::Int(const P& path, std::initializer_list<Binding> ids) const {
  return vb::CInt(Text(path, ids));
}

template <typename P>
int32_t Cls_XML_header::Long(const P& path, std::initializer_list<Binding> ids) const {
  return vb::CLng(Text(path, ids));
}

template <typename P>
void Cls_XML_header::Let_Number(const P& path, int32_t v, std::initializer_list<Binding> ids) {
  Let_Text(path, QString::number(v), ids);
}

template <typename P>
bool Cls_XML_header::TrueText(const P& path, std::initializer_list<Binding> ids) const {
  return Non_dependant::Text_To_Bool(Text(path, ids));
}

template <typename P>
void Cls_XML_header::Let_TrueText(const P& path, Truth v, std::initializer_list<Binding> ids) {
  Let_Text(path, Non_dependant::Bool_To_Text(v.value), ids);
}
