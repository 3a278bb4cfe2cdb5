#pragma once
// The open marathon result file, "KavelundMarathon_Temp.xml" in the data
// folder: every competitor timed is stored under its heat and the whole file
// is saved after each entry. Closing it marks it as the last file, moves it
// to "MarathonResults<YYMMDDHHMMSS> .xml" and starts a new, empty one, so
// there is always exactly one open file. A file left by the previous run is
// taken over.
#include <QDateTime>
#include <QString>
#include <cstdint>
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

  explicit Marathon_Result_File(QString data_folder);
  ~Marathon_Result_File();

  // The folder once it is known; before Open only.
  void Folder(const QString& data_folder) { folder_ = data_folder; }
  const QString& Folder() const { return folder_; }

  QString Temp_Path() const;
  Class_Kavelund_result_XML& Document() { return *doc_; }
  int32_t Entries() const { return doc_->Count_Competitor_Nodes(); }

  struct Open_Outcome {
    enum Kind {
      Loaded,     // the previous run's file, with its entries
      Created,    // no file was there: a new one
      Set_Aside,  // the file there did not load: moved to `set_aside`, a new one made
      Failed      // no file could be made (why)
    } kind = Failed;
    int32_t entries = 0;
    QString set_aside;
    QString why;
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
      Failed  // not saved (why); the entry is not kept
    } kind = Failed;
    QString previous_file;
    int32_t previous_frame = 0;
    QString why;
  };
  // "Set time" at the millisecond tick.
  Set_Outcome Set_Time(const Entry& entry, uint32_t tick);
  // The competitor's earlier entry in the heat takes the entry's time,
  // file and frame, and the file is saved. Refused without a frame on
  // screen; Failed ("Override failed!" told) when it could not be saved.
  enum class Override_Outcome { Saved, No_Frame, Failed };
  Override_Outcome Override(const Entry& entry);

  struct Close_Outcome {
    bool closed = false;
    QString closed_path;
    QString why;
  };
  Close_Outcome Close(const Hosts& hosts, const QDateTime& now);

 private:
  bool Initialize(const Hosts& hosts, QString* why);
  // A file name in the data folder not taken yet: stem, then "_2", "_3"...
  QString Unique_Path(const QString& stem, const QString& suffix) const;

  QString folder_;
  std::unique_ptr<Class_Kavelund_result_XML> doc_;
  bool stored_once_ = false;
  uint32_t last_stored_tick_ = 0;
  QString last_heat_;
  QString last_competitor_;
};

// A time as an entry stores it: without the blanks in front (the sign
// column of a positive time).
QString Without_Leading_Blanks(const QString& text);

}  // namespace kvmar
