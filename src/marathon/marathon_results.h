#pragma once
// The open marathon result file, "KavelundMarathon_Temp.xml" in the data
// folder: every competitor timed is stored under its heat and the whole file
// is saved after each entry. Closing it marks it as the last file, moves it
// to "MarathonResults<YYMMDDHHMMSS> .xml" and starts a new, empty one, so
// there is always exactly one open file. A file left by the previous run is
// taken over.
//
// A file there that does not load is moved away, never written over. When it
// cannot be moved, the new file takes a name of its own
// ("KavelundMarathon_Temp_<yyMMddHHmmss>.xml"); the next start takes over the
// newest such file that loads and is not closed. An open file that no longer
// loads when it is to be saved is treated the same way. When no file can be
// written at all, the times set are kept in memory, and written with the next
// save that can write one; the event log names every file concerned.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "results/result_xml.h"

namespace kvmar {

class Marathon_Result_File {
 public:
  // A click this soon after storing the same competitor is a double click.
  static constexpr int kRepeatMs = 2000;

  // What a new file records of the heat recording and of this computer.
  struct Hosts {
    QString capture_host;
    QString backoffice_host;
    QString event;
  };

  // Moves a file: empty, or why it was not moved. A test puts in one that
  // fails as an immutable file does.
  using Mover = std::function<QString(const QString& from, const QString& to)>;

  explicit Marathon_Result_File(QString data_folder);
  ~Marathon_Result_File();

  // The folder once it is known; before Open only.
  void Folder(const QString& data_folder) { folder_ = data_folder; }
  const QString& Folder() const { return folder_; }

  QString Temp_Path() const;
  // The open file: Temp_Path, or a name of its own while a file that does
  // not load holds that one; empty while no file could be written.
  const QString& File_Path() const { return path_; }
  Class_Kavelund_result_XML& Document() { return *doc_; }
  // Entries of the document, those kept in memory included.
  int32_t Entries() const { return doc_->Count_Competitor_Nodes(); }
  void Move_With(Mover mover) { mover_ = std::move(mover); }

  // What starting a file met: the file at Temp_Path that does not load
  // (why), where it was moved or why it could not be.
  struct Unreadable {
    QString why;
    QString set_aside;
    QString not_moved;
  };
  struct Open_Outcome {
    enum Kind {
      Loaded,   // the previous run's file (`path`), with its entries
      Created,  // a new file at `path`
      Failed    // no file could be written (why): times set are kept in memory
    } kind = Failed;
    int32_t entries = 0;
    QString path;
    Unreadable unreadable;
    QString why;
    // Other open files of a name of their own, older than the one taken over
    // or beside the file of the usual name: left as they are.
    QStringList left_open;
  };
  Open_Outcome Open(const Hosts& hosts, const QDateTime& now);

  // One passing competitor, as the window shows it when "Set time" is pressed.
  struct Entry {
    QString heat_id;
    QString heat_name;
    QString start;  // the heat's start time text
    QString competitor;
    QString elapsed;  // the elapsed time of the frame shown
    QString video_file;
    QString video_frame;       // "0123"
    bool frame_shown = false;  // a frame of a recording is on screen
  };
  struct Set_Outcome {
    enum Kind {
      Repeat,         // the same competitor again at once: ignored
      No_Competitor,  // "No competitor entered!"
      No_Heat,        // no heat chosen (or it has no ID)
      No_Start,       // the heat has no start time
      No_Frame,       // no frame of a recording on screen
      Duplicate,      // the competitor has an entry in this heat already
      Added,
      Kept,   // no file could be written (why): kept in memory with the others
      Failed  // the open file, which still loads, refused it (why, and in the
              // event log); the entry is taken back
    } kind = Failed;
    QString previous_file;
    int32_t previous_frame = 0;
    // Added: the file the entry started, with the times set before it, when
    // there was none or the open file no longer loads (`replaced`, why it
    // was not written over); what that start met.
    QString new_file;
    QString replaced;
    Unreadable unreadable;
    QString why;
  };
  // "Set time" at the millisecond tick. When the open file no longer loads,
  // it no longer holds the times set: they go, with this one, into a new
  // file as at the start, or stay in memory where none can be written. A
  // time the open file refused is never held as set, so the same competitor
  // can be set again at once.
  Set_Outcome Set_Time(const Entry& entry, uint32_t tick);
  // The competitor's earlier entry in the heat takes the entry's time,
  // file and frame, and the file is saved (into a new file as for Set_Time
  // when the open one no longer loads). Refused without a frame on screen;
  // Failed (why, and in the event log) when it could not be saved.
  struct Override_Outcome {
    enum Kind { Saved, No_Frame, Failed } kind = Failed;
    QString new_file;  // Saved: into a new file, since `replaced` no longer loads
    QString replaced;
    Unreadable unreadable;
    QString why;
  };
  Override_Outcome Override(const Entry& entry);

  // Without an open file there is nothing to close (why) unless times are
  // kept: they are written first, and that file is closed. An open file that
  // no longer loads is not written over: the times go into a new file, which
  // is closed.
  struct Close_Outcome {
    bool closed = false;
    bool nothing_to_close = false;
    QString closed_path;
    QString why;
    // Where the times came from when not simply the open file: they were
    // kept in memory only, or the open file (`replaced`) no longer loaded;
    // what was met of the file of the usual name.
    bool from_memory = false;
    QString replaced;
    Unreadable unreadable;
  };
  Close_Outcome Close(const Hosts& hosts, const QDateTime& now);

 private:
  // A new document, in memory until Write_New_File.
  void Initialize(const Hosts& hosts);
  // Moves away the file at Temp_Path that does not load (what it met).
  void Set_Aside(Unreadable* met);
  // Writes the document to a new open file: Temp_Path, after moving away the
  // file there that does not load (unless set_aside is false: tried already),
  // or a name of its own while that file stays. False (why) when nothing
  // could be written.
  bool Write_New_File(Unreadable* met, QString* why, bool set_aside = true);
  // Whether the document may be saved into the open file. One that no longer
  // loads (damaged since it was written) is never written over: `replaced`
  // names it, it is set aside or left as at the start, and the document goes
  // into a new file as Write_New_File starts one. Without an open file the
  // document goes into a new one too.
  enum class Ready {
    Loads,    // the open file still loads: save into it
    Started,  // the document was written into a new file (path_)
    None      // no file could be written (why): the document is kept in memory
  };
  Ready Ready_File(Unreadable* met, QString* why, QString* replaced);
  // The event log's line for a time not saved.
  static void Log_Not_Saved(const QString& what, const Entry& entry, const QString& why);
  // A file name in the data folder not taken yet: stem, then "_2", "_3"...
  QString Unique_Path(const QString& stem, const QString& suffix) const;

  QString folder_;
  Mover mover_;
  std::unique_ptr<Class_Kavelund_result_XML> doc_;
  QString path_;
  QString stamp_;             // yyMMddHHmmss of the opening or last closing, for new names
  QString unreadable_;        // why the file left at Temp_Path does not load; empty: none
  bool left_logged_ = false;  // the event log told that file stays
  QString no_file_why_;       // why the last new file could not be written
  bool stored_once_ = false;
  uint32_t last_stored_tick_ = 0;
  QString last_heat_;
  QString last_competitor_;
};

// "1 entry", "2 entries"; with a word before it: "1 competitor entry".
QString Entries_Text(int32_t n, const QString& word = {});

// A time as an entry stores it: without the blanks in front (the sign
// column of a positive time).
QString Without_Leading_Blanks(const QString& text);

}  // namespace kvmar
