#pragma once
// "Kavelund_Heat_status.xml" in the data folder: one heat's ID, status and
// the time they were written, for a program beside the station to read. The
// whole file is replaced at each write, atomically: a reader finds the old
// file or the new one, never a part.
#include <QString>
#include <pugixml.hpp>

class Class_Heatstatus_file {
 public:
  // Class_Initialize: the file lies in the data folder.
  Class_Heatstatus_file();

  // A new document for the heat, stamped with the current time.
  void Create_Heat_XML(const QString& heat_id, const QString& status);
  // Saves the document over the file; raises (file error) when it cannot.
  void Write_Heat_status_file();
  // Heat "H55", "Initialized" / "Started" (the capture window's Debug items).
  void Write_Test();
  void Write_Test_2();
  // The document's heat ID, status and time replaced, then saved; without an
  // earlier document one is made.
  void Update_Heat_status(const QString& heat_id, const QString& status);

  const QString& Path() const { return m_Heat_File_Path; }
  // The document as the file holds it.
  QString Text() const;

 private:
  pugi::xml_document m_Heat_Doc;
  QString m_Heat_File_Path;
};
