#pragma once
// The marathon registration as the heat registration window works on it:
// the registration file with its state, the page of 30 heats on screen, the
// heat the operator chose, and the rules of editing, looking up and starting
// heats. The window only shows this object and passes the operator's input.
//
// The chosen heat is a heat number, never a row: paging changes what the
// rows show, not which heat a box start stamps.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <set>

#include "marathon/marathon_file.h"

namespace kvmar {

class Heat_Registration {
 public:
  static constexpr int kRows = 30;
  static constexpr int kPageStep = 10;
  // Row 1 shows heats 1, 11, 21 or 31: the last page is heats 31 to 60.
  static constexpr int kLastFirstHeat = Marathon_File::kHeats - kRows + 1;
  // A second box press this soon after the first is the contact bouncing.
  static constexpr int kBoxBounceMs = 1000;

  // path: "marathon.xml" in the marathon folder.
  explicit Heat_Registration(QString path);

  const QString& Path() const { return path_; }
  // The file named when the folders became known; before Open only.
  void Path(const QString& path) { path_ = path; }
  const Marathon_File& File() const { return file_; }
  // A registration file is loaded (found at opening, created, or copied in);
  // until then nothing is written and nothing is saved.
  bool Has_File() const { return found_; }

  // ---- Opening, creating, saving ----
  enum class Open_State { Found, Missing, Unreadable };
  struct Open_Outcome {
    Open_State state = Open_State::Missing;
    bool folder_created = false;
    QString why;  // what is wrong with an unreadable file
  };
  // The folder is made when missing; the file is loaded when it is there
  // and is a registration file. An unreadable file is left as it is.
  Open_Outcome Open();
  // Loads the file again (after a copy); false (nothing changes) when it is
  // not a registration file.
  bool Reload(QString* why);
  // A new, empty file with the race name replaces the file, the earlier one
  // kept as a backup. No heat is chosen afterwards.
  bool Create(const QString& race_name, const QDateTime& now, QString* why);
  enum class Save_Result {
    Saved,
    Unchanged,  // the file holds the document already: nothing written
    No_File,
    Failed,       // not saved (why)
    Failed_Again  // not saved, and the change is the one whose failure was told
  };
  // Writes the document whatever it holds.
  Save_Result Save(QString* why);
  // Writes the document when it holds changes the file has not. Failures
  // that follow one another for the same value (a race name typed on) are
  // told once.
  Save_Result Save_Changes(QString* why);
  bool Unsaved() const { return changes_ != saved_changes_; }

  // ---- Values ----
  // Writes the heat's value into the document (not yet to disk); false
  // without a file.
  bool Write(int heat, Heat_Field field, const QString& text);
  QString Value(int heat, Heat_Field field) const { return file_.Value(heat, field); }
  bool Write_Event_Name(const QString& text);
  // Another heat, of any page, with the same non-empty heat ID; 0 for none.
  int Duplicate_Of(int heat) const;

  // ---- The page on screen ----
  int First_Heat() const { return first_heat_; }
  // Heat of row 1..30; row of a heat on screen, 0 when it is not shown.
  int Heat_Of_Row(int row) const { return first_heat_ + row - 1; }
  int Row_Of_Heat(int heat) const;
  // Ten heats on or back; false when the page stays.
  bool Page_Down();
  bool Page_Up();
  // The page that shows the heat: unchanged when it is shown already.
  void Show_Heat(int heat);

  // ---- The chosen heat ----
  // 0 when no heat is chosen.
  int Selected_Heat() const { return selected_; }
  bool Marked(int heat) const { return marked_.count(heat) > 0; }
  // Marks the heat and chooses it; `keep_others` keeps the other marks.
  void Select(int heat, bool keep_others);
  void Deselect_All();

  // ---- Looking up and starting ----
  // The heat whose highest competitor number is the first, from heat 1 on,
  // not below the competitor (numbers compare as numbers, other texts as
  // texts); heats without a highest number are passed over. 0 when no heat
  // fits.
  int Find_Heat_from_Competitor(const QString& competitor) const;

  struct Box_Press {
    enum Kind {
      Bounce,   // too soon after the last press: ignored
      No_File,  // nothing to stamp into
      No_Heat,  // no heat chosen
      Confirm,  // the heat has a start: stamp only after the operator agrees
      Stamp     // stamp the heat now
    } kind = Bounce;
    int heat = 0;
    QString time;      // the start to stamp, "hh:mm:ss"
    QString previous;  // the heat's start now
  };
  // The box's start button pressed at `tick` and at the time of day `time`.
  Box_Press Press_Start_Button(uint32_t tick, const QString& time);

 private:
  QString path_;
  Marathon_File file_;
  bool found_ = false;
  int first_heat_ = 1;
  int selected_ = 0;
  std::set<int> marked_;
  bool pressed_once_ = false;
  uint32_t last_press_ = 0;
  // Changes made to the document and how many of them the file holds; the
  // value last changed, and the one whose failed save was told (-1: none).
  uint64_t changes_ = 0;
  uint64_t saved_changes_ = 0;
  int last_changed_ = -1;
  int told_ = -1;
  void Changed(int what);
  void Saved_Now();
};

}  // namespace kvmar
