#pragma once
// "marathon.xml", the marathon registration file: the race name and sixty
// heats, each with the heat ID the operator chose, its name, its highest
// competitor number and its start time.
//
//   <?xml version="1.0" encoding="iso-8859-1"?>
//   <Kavelund_marathon_file><!--...created at: ...-->CR LF
//   <event_name>..</event_name>CR LF <event_date/>CR LF <event_day/>CR LF
//   <heat id="1"><heat_num/>CR LF<heat_name/>CR LF<heat_highcompetitor/>CR LF
//   <heat_start/>CR LF</heat><heat id="2">...</heat>...<heat id="60">...</heat>
//   </Kavelund_marathon_file>
//
// The whole document is kept and written back whole, so whatever else a file
// holds survives every save. Heat numbers reach the queries only as bound
// variables.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <pugixml.hpp>

namespace kvmar {

enum class Heat_Field { Num, Name, High_Competitor, Start };

class Marathon_File {
 public:
  static constexpr int kHeats = 60;

  Marathon_File() = default;
  Marathon_File(const Marathon_File&) = delete;
  Marathon_File& operator=(const Marathon_File&) = delete;

  // The document becomes a new, empty registration with the race name.
  void Create(const QString& race_name, const QDateTime& created);
  // The file's content replaces the document only when it is a registration
  // file (see Check); otherwise the document stays as it was and *why says
  // what is wrong with the file.
  bool Load(const QString& path, QString* why);
  // The same from the file's bytes.
  bool Load_Bytes(const QByteArray& bytes, QString* why);
  // A registration file: root "Kavelund_marathon_file" holding heats 1 to 60,
  // each with its four values.
  static bool Check(const pugi::xml_document& doc, QString* why);
  // Writes the document whole and atomically, the earlier file kept as
  // "marathon.xml.bak". False (the file unchanged) for an empty document.
  bool Save(const QString& path, QString* why) const;
  // The file's bytes: the declaration, the root, each followed by CR LF, in
  // the encoding the declaration names (ISO-8859-1 for a new file; UTF-8,
  // Windows-1252 and US-ASCII as a front office may send them). A value's
  // character the encoding cannot hold is written as a character reference,
  // so every value loads again as it was saved.
  QByteArray Bytes() const;
  bool Empty() const { return !doc_.document_element(); }

  // The value of heat 1..60; the empty text when the heat has none.
  QString Value(int heat, Heat_Field field) const;
  // False when the document has no such heat.
  bool Set_Value(int heat, Heat_Field field, const QString& text);
  QString Event_Name() const;
  bool Set_Event_Name(const QString& text);

 private:
  pugi::xml_node Node(int heat, Heat_Field field) const;

  pugi::xml_document doc_;
};

}  // namespace kvmar
