/*
 * Holds the registration document, its load and save state, the page of heats on screen, the
 * marked and chosen heats, and the box start button's press state. Open, Reload and Create set
 * found_, and every write and save checks it first. Writes count changes, and saves compare that
 * count with the one last saved. Paging moves first_heat_ in steps of ten, clamped so a full page
 * of 30 always shows.
 */
#include "marathon/heat_registration.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "marathon/start_time.h"
#include "platform/clock.h"

namespace kvmar {
namespace {

// Only plain ASCII digits count, since isDigit also accepts other scripts' digits; a value too
// large for qulonglong fails the conversion and gives nullopt as well.
std::optional<qulonglong> Whole_Number(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  bool ok = false;
  const qulonglong v = t.toULongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The competitor belongs in a heat whose highest number is this high or higher.
bool Not_Below(const QString& highest, const QString& competitor) {
  // Numbers compare as numbers: "100" is not below "99". When either side is not a whole number
  // the texts compare case-sensitively, where "100" would sort before "99".
  const std::optional<qulonglong> h = Whole_Number(highest), c = Whole_Number(competitor);
  if (h && c) return *h >= *c;
  return QString::compare(highest, competitor, Qt::CaseSensitive) >= 0;
}

}  // namespace

Heat_Registration::Heat_Registration(QString path) : path_(std::move(path)) {}

Heat_Registration::Open_Outcome Heat_Registration::Open() {
  Open_Outcome out;
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QFileInfo(folder).isDir()) out.folder_created = QDir().mkpath(folder);
  // Cleared before looking, so a missing or unreadable file leaves the object with no file to
  // write or save.
  found_ = false;
  if (!QFileInfo::exists(path_)) {
    out.state = Open_State::Missing;
    return out;
  }
  if (!file_.Load(path_, &out.why)) {
    out.state = Open_State::Unreadable;
    return out;
  }
  found_ = true;
  Saved_Now();
  out.state = Open_State::Found;
  return out;
}

bool Heat_Registration::Reload(QString* why) {
  if (!file_.Load(path_, why)) return false;
  found_ = true;
  Saved_Now();
  return true;
}

bool Heat_Registration::Create(const QString& race_name, const QDateTime& now, QString* why) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  Marathon_File fresh;
  fresh.Create(race_name, now);
  if (!fresh.Save(path_, why)) return false;
  // What is on disk is what the window shows from now on.
  if (!file_.Load(path_, why)) return false;
  found_ = true;
  Saved_Now();
  Deselect_All();
  return true;
}

void Heat_Registration::Changed(int what) {
  ++changes_;
  last_changed_ = what;
}

// Also clears told_, so a failure after a successful save is reported again.
void Heat_Registration::Saved_Now() {
  saved_changes_ = changes_;
  told_ = -1;
}

Heat_Registration::Save_Result Heat_Registration::Save(QString* why) {
  if (!found_) return Save_Result::No_File;
  if (!file_.Save(path_, why)) return Save_Result::Failed;
  Saved_Now();
  return Save_Result::Saved;
}

Heat_Registration::Save_Result Heat_Registration::Save_Changes(QString* why) {
  if (!found_) return Save_Result::No_File;
  if (!Unsaved()) return Save_Result::Unchanged;
  if (file_.Save(path_, why)) {
    Saved_Now();
    return Save_Result::Saved;
  }
  // The same value failing again is not told twice: after a failed save of the event name (key 0),
  // each further keystroke changes key 0 again and gives Failed_Again. A change to another heat or
  // field gets Failed and is told.
  if (told_ == last_changed_) return Save_Result::Failed_Again;
  told_ = last_changed_;
  return Save_Result::Failed;
}

bool Heat_Registration::Write(int heat, Heat_Field field, const QString& text) {
  if (!found_) return false;
  const bool same = file_.Value(heat, field) == text;
  if (!file_.Set_Value(heat, field, text)) return false;
  // Keys the change by heat and field (heat 3, field code 1 gives 13; the event name is 0). A
  // write of the same text leaves the document saved.
  if (!same) Changed(heat * 4 + static_cast<int>(field));
  return true;
}

bool Heat_Registration::Write_Event_Name(const QString& text) {
  if (!found_) return false;
  const bool same = file_.Event_Name() == text;
  if (!file_.Set_Event_Name(text)) return false;
  if (!same) Changed(0);
  return true;
}

int Heat_Registration::Duplicate_Of(int heat) const {
  const QString id = Value(heat, Heat_Field::Num);
  if (id.isEmpty()) return 0;
  // Returns the lowest-numbered other heat with that ID.
  for (int n = 1; n <= Marathon_File::kHeats; ++n)
    if (n != heat && Value(n, Heat_Field::Num) == id) return n;
  return 0;
}

int Heat_Registration::Row_Of_Heat(int heat) const {
  // With first heat 11, heat 40 is row 30 and heat 41 would be row 31, so 0.
  const int row = heat - first_heat_ + 1;
  return row >= 1 && row <= kRows ? row : 0;
}

bool Heat_Registration::Page_Down() {
  // From first heat 31 the next would be 41, clamped to 31, so the page stays and false is
  // returned.
  const int next = std::min(first_heat_ + kPageStep, kLastFirstHeat);
  if (next == first_heat_) return false;
  first_heat_ = next;
  return true;
}

bool Heat_Registration::Page_Up() {
  const int next = std::max(first_heat_ - kPageStep, 1);
  if (next == first_heat_) return false;
  first_heat_ = next;
  return true;
}

void Heat_Registration::Show_Heat(int heat) {
  if (heat < 1 || heat > Marathon_File::kHeats || Row_Of_Heat(heat) != 0) return;
  // Whole pages of ten, the last page ending at the last heat.
  first_heat_ = std::min((heat - 1) / kPageStep * kPageStep + 1, kLastFirstHeat);
}

void Heat_Registration::Select(int heat, bool keep_others) {
  if (heat < 1 || heat > Marathon_File::kHeats) return;
  if (!keep_others) marked_.clear();
  marked_.insert(heat);
  selected_ = heat;
}

void Heat_Registration::Deselect_All() {
  marked_.clear();
  selected_ = 0;
}

int Heat_Registration::Find_Heat_from_Competitor(const QString& competitor) const {
  if (!found_ || competitor.trimmed().isEmpty()) return 0;
  for (int n = 1; n <= Marathon_File::kHeats; ++n) {
    const QString highest = Value(n, Heat_Field::High_Competitor);
    if (highest.trimmed().isEmpty()) continue;
    // The first heat in number order that fits wins, so the heats' highest numbers are expected to
    // rise from heat 1 on.
    if (Not_Below(highest, competitor)) return n;
  }
  return 0;
}

Heat_Registration::Box_Press Heat_Registration::Press_Start_Button(uint32_t tick,
                                                                   const QString& time) {
  Box_Press press;
  // A bounced press leaves last_press_ as it was, so the bounce time runs from the last press that
  // was taken, and kind stays Bounce.
  if (pressed_once_ && kv::TickDiff(tick, last_press_) < kBoxBounceMs) return press;
  pressed_once_ = true;
  last_press_ = tick;
  press.heat = selected_;
  press.time = Format_Start_Time(time);
  if (!found_) {
    press.kind = Box_Press::No_File;
  } else if (selected_ == 0) {
    press.kind = Box_Press::No_Heat;
  } else {
    press.previous = Value(selected_, Heat_Field::Start);
    // A blank start is stamped at once; any start already there needs the operator's confirmation.
    press.kind = press.previous.trimmed().isEmpty() ? Box_Press::Stamp : Box_Press::Confirm;
  }
  return press;
}

}  // namespace kvmar
