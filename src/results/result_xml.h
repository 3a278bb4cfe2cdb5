#pragma once
// The result XML document: one race with an information block, its heats
// and, per heat, the competitors with their times. The XML export writes it
// in one go; the marathon set-time window adds heats and competitors one by
// one and saves after every entry.
//
// Heat IDs and competitor numbers reach the queries only as bound variables:
// any text, an apostrophe included, is a plain value. Every save is atomic
// and keeps the previous file as "<file>.bak". A file that exists but does
// not load is reported and never written over by the object that tried it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>

class Class_Kavelund_result_XML {
 public:
  // Class_Initialize: an empty document (no declaration, no root) and no
  // file name.
  Class_Kavelund_result_XML() = default;
  Class_Kavelund_result_XML(const Class_Kavelund_result_XML&) = delete;
  Class_Kavelund_result_XML& operator=(const Class_Kavelund_result_XML&) = delete;
  // A copy of the document with its file name, to go back to when a change
  // made to this one cannot be saved.
  std::unique_ptr<Class_Kavelund_result_XML> Copy() const;

  // The document becomes the skeleton: declaration, "race" with "raceinfo"
  // (four date-times of now, "false", four single blanks), "heats", a line
  // break, "results". The file name is not touched.
  void Initialize_DOM();
  // The document becomes the file's content; line breaks between elements
  // are not kept, and the declaration names UTF-8, which the saves write.
  // False when the file is missing, does not load or lacks "heats" or
  // "results" in "race", or "lastfile" in "raceinfo" (the document is then
  // empty; Last_Error tells why). Entries and texts go to those places only.
  bool Load_Existing_XML(const QString& path);
  void XML_Filename(const QString& path) { m_File_Name = path; }
  QString XML_Filename() const { return m_File_Name; }
  // Saves the document to the file name. False (with Last_Error) when it was
  // not saved, a read-only file or folder included; the file then holds what
  // it held.
  bool Serialize();
  // The document as text, as Serialize writes it.
  QString XML() const;
  QString Last_Error() const { return m_Last_Error; }

  // Texts of the elements of "raceinfo". Raise 91 when the element is
  // missing there.
  void Capture_Host(const QString& v);
  void Video_Initiated(const QString& v);
  void Heat_Started(const QString& v);
  void Last_Capture(const QString& v);
  void Backoffice_Host(const QString& v);
  void RaceType(const QString& v);
  void lastFile(const QString& v);
  void EventName(const QString& v);

  // Adds a heat unless one with that ID exists (which keeps its name and
  // start time). Raises 91 without "heats".
  void Create_Heat_node(const QString& heat_id, const QString& heat_name,
                        const QString& start_time);
  // Adds a result unless one with that ID exists. Raises 91 without "results".
  void Create_Result_Node(const QString& heat_id);
  // Adds a competitor to the heat's result: "elapsed_time" always, the other
  // children only when their text is not empty. Raises 91 when the heat has
  // no result.
  void Create_Competitor_Node(const QString& heat_id, const QString& nbr, const QString& elapsed,
                              const QString& delta, const QString& place, const QString& video_file,
                              const QString& video_frame);
  // Competitors in the whole document, all heats together.
  int32_t Count_Competitor_Nodes() const;
  // The heat's result holds a competitor of that number.
  bool Has_Competitor(const QString& heat_id, const QString& nbr) const;
  // The video reference of the first such competitor; the empty text and 0
  // when there is none. Raises 91 when its video children are missing and
  // 13 when the frame is not a number.
  void Read_Competitor_node(const QString& heat_id, const QString& nbr, QString& video_file,
                            int32_t& video_frame) const;
  // Replaces the elapsed time and video reference of the first such
  // competitor and saves, all or nothing: false (Last_Error tells why) when
  // it could not, and the document and the file then stay as they were.
  bool Override_Competitor_Node(const QString& heat_id, const QString& nbr, const QString& elapsed,
                                const QString& delta, const QString& place,
                                const QString& video_file, const QString& video_frame);
  // Removes the first such competitor and saves, all or nothing; "Delete
  // failed!" when it could not.
  bool Delete_Competitor_Node(const QString& heat_id, const QString& nbr);
  // Older entry forms: an "item" in place of a "competitor".
  void xCreate_lane_Node(const QString& heat_id, int16_t lane, int16_t place,
                         const QString& elapsed, const QString& delta);
  void xCreate_Participant_Node(const QString& heat_id, int16_t participant, const QString& elapsed,
                                const QString& delta_unused, const QString& video_file,
                                int16_t video_frame);
  // A comment after the root element.
  void Set_Comment(const QString& text);

 private:
  using Children = std::initializer_list<std::pair<const char*, QString>>;
  void Set_Element_Text(const char* element, const QString& v);
  void Append_Entry(const QString& heat_id, const char* element, const QString& nbr,
                    Children always, Children when_given);
  // Applies the change to a copy of the document, saves the copy and only
  // then takes it: the document always equals the file.
  bool Commit(const std::function<bool(pugi::xml_document&)>& change);
  bool Save(const pugi::xml_document& doc);
  bool Fail(const QString& why);

  pugi::xml_document m_Doc;
  QString m_File_Name;
  QStringList m_Unloadable;  // absolute paths of files that did not load
  QString m_Last_Error;
};
