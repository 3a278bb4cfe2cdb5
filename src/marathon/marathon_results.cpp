#include "marathon/marathon_results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <pugixml.hpp>

#include "core/atomic_file.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/vb.h"
#include "marathon/start_time.h"
#include "platform/clock.h"

namespace kvmar {
namespace {

QString Comment_Text() {
  return QStringLiteral(
             "XML file containing Kavelund result data for marathon race. Produced by : ") +
         g_Program.Product_Name + u' ' + g_Program.Version + QStringLiteral(" Compiled at : ") +
         kCompileDate;
}

// A folder that grants write permission to nobody keeps its files where
// they are, for root too, as the saves hold it for a read-only file.
QString Move_File(const QString& from, const QString& to) {
  if (const QString read_only = kv::ReadOnlyFolderOf(to); !read_only.isEmpty()) return read_only;
  QFile file(from);
  if (!file.rename(to)) return file.errorString();
  if (QFileInfo::exists(from) || !QFileInfo::exists(to))
    return QStringLiteral("the file is not where it was moved to");
  return {};
}

void Log(const QString& text) {
  Module_eventlog::Log_Event(QStringLiteral(" Marathon result file ") + text);
}

// The document's <lastfile> says it was closed.
bool Closed(const Class_Kavelund_result_XML& doc) {
  pugi::xml_document parsed;
  const QByteArray text = doc.XML().toUtf8();
  if (!parsed.load_buffer(text.constData(), static_cast<size_t>(text.size()))) return false;
  return QString::fromUtf8(parsed.select_node("/race/raceinfo/lastfile").node().text().get())
             .trimmed() == QStringLiteral("true");
}

// The open files of a name of their own, "KavelundMarathon_Temp_<stamp>.xml"
// or "..._<stamp>_<n>.xml", the newest written first.
QFileInfoList Own_Name_Files(const QString& folder) {
  static const QRegularExpression own(
      QStringLiteral("^KavelundMarathon_Temp_\\d{12}(_\\d+)?\\.xml$"));
  QFileInfoList files;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList({QStringLiteral("KavelundMarathon_Temp_*.xml")}, QDir::Files))
    if (own.match(f.fileName()).hasMatch()) files.append(f);
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime at = a.lastModified(), bt = b.lastModified();
    return at != bt ? at > bt : a.fileName() > b.fileName();
  });
  return files;
}

}  // namespace

QString Entries_Text(int32_t n, const QString& word) {
  return QString::number(n) + u' ' + (word.isEmpty() ? QString() : word + u' ') +
         (n == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
}

QString Without_Leading_Blanks(const QString& label) {
  qsizetype i = 0;
  while (i < label.size() && label[i] == u' ') ++i;
  return label.mid(i);
}

Marathon_Result_File::Marathon_Result_File(QString data_folder)
    : folder_(std::move(data_folder)),
      mover_(Move_File),
      doc_(std::make_unique<Class_Kavelund_result_XML>()) {}

Marathon_Result_File::~Marathon_Result_File() = default;

QString Marathon_Result_File::Temp_Path() const {
  return folder_ + QStringLiteral("/KavelundMarathon_Temp.xml");
}

QString Marathon_Result_File::Unique_Path(const QString& stem, const QString& suffix) const {
  QString path = folder_ + u'/' + stem + suffix;
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = folder_ + u'/' + stem + u'_' + QString::number(n) + suffix;
  return path;
}

void Marathon_Result_File::Initialize(const Hosts& hosts) {
  // A fresh object: one that failed to load a file refuses to write over it.
  doc_ = std::make_unique<Class_Kavelund_result_XML>();
  Class_Kavelund_result_XML& d = *doc_;
  d.Initialize_DOM();
  d.Capture_Host(hosts.capture_host);
  d.Backoffice_Host(hosts.backoffice_host);
  d.EventName(hosts.event);
  d.RaceType(QStringLiteral("marathon"));
  d.Set_Comment(Comment_Text());
  path_.clear();
}

void Marathon_Result_File::Set_Aside(Unreadable* met) {
  const QString temp = Temp_Path();
  if (!unreadable_.isEmpty() && QFileInfo::exists(temp)) {
    met->why = unreadable_;
    // Kept for whoever can mend it; the timing goes on in a new file.
    const QString aside = Unique_Path(QStringLiteral("KavelundMarathon_Temp_unreadable_") + stamp_,
                                      QStringLiteral(".xml"));
    if (const QString not_moved = mover_(temp, aside); not_moved.isEmpty()) {
      Log(QStringLiteral("set aside: %1; it was moved to %2").arg(unreadable_, aside));
      met->set_aside = aside;
      unreadable_.clear();
      left_logged_ = false;
    } else {
      met->not_moved = QStringLiteral("it could not be moved to %1: %2").arg(aside, not_moved);
      if (!left_logged_)
        Log(QStringLiteral("left as it is: %1; %2").arg(unreadable_, met->not_moved));
      left_logged_ = true;
    }
  }
}

bool Marathon_Result_File::Write_New_File(Unreadable* met, QString* why, bool set_aside) {
  if (set_aside) Set_Aside(met);
  const QString temp = Temp_Path();
  // Never written over: the file there that does not load, nor one come since.
  const QString path =
      QFileInfo::exists(temp)
          ? Unique_Path(QStringLiteral("KavelundMarathon_Temp_") + stamp_, QStringLiteral(".xml"))
          : temp;
  doc_->XML_Filename(path);
  if (!doc_->Serialize()) {
    doc_->XML_Filename({});
    if (no_file_why_.isEmpty())
      Log(QStringLiteral("not written: %1; the times set are kept in memory until one can be")
              .arg(doc_->Last_Error()));
    no_file_why_ = *why = doc_->Last_Error();
    return false;
  }
  path_ = path;
  no_file_why_.clear();
  if (path == temp)
    unreadable_.clear();  // the file there is this one now
  else
    Log(QStringLiteral("started under a name of its own: %1").arg(path));
  return true;
}

Marathon_Result_File::Open_Outcome Marathon_Result_File::Open(const Hosts& hosts,
                                                              const QDateTime& now) {
  Open_Outcome out;
  stamp_ = now.toString(QStringLiteral("yyMMddHHmmss"));
  unreadable_.clear();
  left_logged_ = false;
  no_file_why_.clear();
  const QString temp = Temp_Path();
  if (QFileInfo::exists(temp)) {
    if (doc_->Load_Existing_XML(temp)) {
      doc_->XML_Filename(temp);
      path_ = temp;
      out.kind = Open_Outcome::Loaded;
      out.path = temp;
      out.entries = Entries();
    } else {
      unreadable_ = doc_->Last_Error();
      Set_Aside(&out.unreadable);
    }
  }
  // While that file was in the way, the times went into a file of a name of
  // its own: the newest that loads and is not closed goes on.
  for (const QFileInfo& f : Own_Name_Files(folder_)) {
    auto left = std::make_unique<Class_Kavelund_result_XML>();
    const QString path = f.filePath();
    if (!left->Load_Existing_XML(path)) {
      Log(QStringLiteral("of a name of its own skipped, left as it is: %1")
              .arg(left->Last_Error()));
      continue;
    }
    if (Closed(*left)) continue;
    if (out.kind == Open_Outcome::Loaded) {
      out.left_open.append(path);
      Log(QStringLiteral("left open by an earlier run, not taken over: %1 (%2)")
              .arg(path, Entries_Text(left->Count_Competitor_Nodes())));
      continue;
    }
    left->XML_Filename(path);
    doc_ = std::move(left);
    path_ = path;
    out.kind = Open_Outcome::Loaded;
    out.path = path;
    out.entries = Entries();
    Log(QStringLiteral("taken over: %1, left open by an earlier run (%2)")
            .arg(path, Entries_Text(out.entries)));
  }
  if (out.kind == Open_Outcome::Loaded) return out;
  Initialize(hosts);
  if (Write_New_File(&out.unreadable, &out.why, false)) {
    out.kind = Open_Outcome::Created;
    out.path = path_;
  }
  return out;
}

Marathon_Result_File::Set_Outcome Marathon_Result_File::Set_Time(const Entry& e, uint32_t tick) {
  Set_Outcome out;
  if (stored_once_ && kv::TickDiff(tick, last_stored_tick_) < kRepeatMs &&
      e.competitor == last_competitor_ && e.heat_id == last_heat_) {
    out.kind = Set_Outcome::Repeat;
    return out;
  }
  if (e.competitor.isEmpty()) {
    out.kind = Set_Outcome::No_Competitor;
    return out;
  }
  if (e.heat_id.isEmpty()) {
    out.kind = Set_Outcome::No_Heat;
    return out;
  }
  if (!Seconds_Of_Day(e.start)) {
    out.kind = Set_Outcome::No_Start;
    return out;
  }
  if (!e.frame_shown || e.elapsed.trimmed().isEmpty()) {
    out.kind = Set_Outcome::No_Frame;
    return out;
  }
  // An earlier entry is a duplicate whatever its video reference holds
  // (none, or an empty one).
  if (doc_->Has_Competitor(e.heat_id, e.competitor)) {
    try {
      doc_->Read_Competitor_node(e.heat_id, e.competitor, out.previous_file, out.previous_frame);
    } catch (const vb::Error&) {
      out.previous_file.clear();
      out.previous_frame = 0;
    }
    out.kind = Set_Outcome::Duplicate;
    return out;
  }
  const QString elapsed = Without_Leading_Blanks(e.elapsed);
  // What the document was, should the open file refuse the entry.
  std::unique_ptr<Class_Kavelund_result_XML> before = doc_->Copy();
  doc_->Create_Heat_node(e.heat_id, e.heat_name, Without_Leading_Blanks(e.start));
  doc_->Create_Result_Node(e.heat_id);
  doc_->Create_Competitor_Node(e.heat_id, e.competitor, elapsed, {}, {}, e.video_file,
                               e.video_frame);
  switch (Ready_File(&out.unreadable, &out.why, &out.replaced)) {
    case Ready::None:
      // Held until a file can be written, and in the event log meanwhile.
      out.kind = Set_Outcome::Kept;
      Log(QStringLiteral("not written; time kept in memory: heat %1, competitor %2, %3, %4 "
                         "frame %5")
              .arg(e.heat_id, e.competitor, elapsed, e.video_file, e.video_frame));
      break;
    case Ready::Started:
      out.kind = Set_Outcome::Added;
      out.new_file = path_;
      break;
    case Ready::Loads:
      if (!doc_->Serialize()) {
        // The entry goes with its save; the times set before it stay in the
        // open file, which still holds them.
        out.kind = Set_Outcome::Failed;
        out.why = doc_->Last_Error();
        doc_ = std::move(before);
        Log_Not_Saved(QStringLiteral("time not saved"), e, out.why);
        return out;
      }
      out.kind = Set_Outcome::Added;
      break;
  }
  stored_once_ = true;
  last_stored_tick_ = tick;
  last_heat_ = e.heat_id;
  last_competitor_ = e.competitor;
  return out;
}

Marathon_Result_File::Override_Outcome Marathon_Result_File::Override(const Entry& e) {
  Override_Outcome out;
  // As for a new entry: a time needs a frame of a recording on screen.
  if (!e.frame_shown || e.elapsed.trimmed().isEmpty()) {
    out.kind = Override_Outcome::No_Frame;
    return out;
  }
  const Ready ready = Ready_File(&out.unreadable, &out.why, &out.replaced);
  if (ready == Ready::Started) out.new_file = path_;
  if (ready != Ready::None &&
      doc_->Override_Competitor_Node(e.heat_id, e.competitor, Without_Leading_Blanks(e.elapsed), {},
                                     {}, e.video_file, e.video_frame)) {
    out.kind = Override_Outcome::Saved;
    return out;
  }
  if (ready != Ready::None) out.why = doc_->Last_Error();
  Log_Not_Saved(QStringLiteral("override not saved"), e, out.why);
  return out;
}

Marathon_Result_File::Ready Marathon_Result_File::Ready_File(Unreadable* met, QString* why,
                                                             QString* replaced) {
  if (!path_.isEmpty()) {
    Class_Kavelund_result_XML on_disk;
    if (on_disk.Load_Existing_XML(path_)) return Ready::Loads;
    // Damaged since it was written: set aside as at the start (the file of
    // the usual name) or left where it is (one of a name of its own), with
    // what the start met of the usual name's file.
    *replaced = path_;
    Log(QStringLiteral("not written over: %1; the times set go into a new file")
            .arg(on_disk.Last_Error()));
    if (path_ == Temp_Path()) {
      unreadable_ = on_disk.Last_Error();
      *why = QStringLiteral("%1 no longer loads").arg(path_);
    } else {
      *why = on_disk.Last_Error();
    }
    path_.clear();
  }
  QString not_written;
  if (Write_New_File(met, &not_written)) return Ready::Started;
  // No file holds the times now; none is written over until one can be.
  if (!why->isEmpty()) *why += QStringLiteral("; no new file could be written either: ");
  *why += not_written;
  return Ready::None;
}

void Marathon_Result_File::Log_Not_Saved(const QString& what, const Entry& e, const QString& why) {
  Log(QStringLiteral("%1: heat %2, competitor %3, %4, %5 frame %6: %7")
          .arg(what, e.heat_id, e.competitor, Without_Leading_Blanks(e.elapsed), e.video_file,
               e.video_frame, why));
}

Marathon_Result_File::Close_Outcome Marathon_Result_File::Close(const Hosts& hosts,
                                                                const QDateTime& now) {
  Close_Outcome out;
  const auto not_closed = [&out](const QString& more = {}) {
    Log(QStringLiteral("not closed: ") + out.why + more);
    return out;
  };
  if (path_.isEmpty() && Entries() == 0) {
    out.nothing_to_close = true;
    out.why = no_file_why_;
    return out;
  }
  // Times no file holds are written first; that file is the one closed.
  out.from_memory = path_.isEmpty();
  doc_->lastFile(QStringLiteral("true"));
  const Ready ready = Ready_File(&out.unreadable, &out.why, &out.replaced);
  if (ready == Ready::None || (ready == Ready::Loads && !doc_->Serialize())) {
    if (ready == Ready::Loads) out.why = doc_->Last_Error();
    doc_->lastFile(QStringLiteral("false"));
    return not_closed(path_.isEmpty()
                          ? QStringLiteral("; %1 kept in memory").arg(Entries_Text(Entries()))
                          : QString());
  }
  out.closed_path =
      Unique_Path(QStringLiteral("MarathonResults") + now.toString(QStringLiteral("yyMMddHHmmss")),
                  QStringLiteral(" .xml"));
  if (const QString not_moved = mover_(path_, out.closed_path); !not_moved.isEmpty()) {
    out.why =
        QStringLiteral("%1 could not be moved to %2: %3").arg(path_, out.closed_path, not_moved);
    // The file stays open for more entries.
    doc_->lastFile(QStringLiteral("false"));
    doc_->Serialize();
    out.closed_path.clear();
    return not_closed();
  }
  out.closed = true;
  // Where the times went, when that was not simply the open file.
  QString where;
  if (out.from_memory) where += QStringLiteral("; they were kept in memory only until then");
  if (!out.replaced.isEmpty())
    where +=
        QStringLiteral("; they were not written over %1, which no longer loads").arg(out.replaced);
  if (!out.unreadable.set_aside.isEmpty())
    where += QStringLiteral("; the file that did not load was moved to %1")
                 .arg(out.unreadable.set_aside);
  else if (!out.unreadable.not_moved.isEmpty())
    where += QStringLiteral("; the file that did not load was left as it is: %1")
                 .arg(out.unreadable.not_moved);
  Log(QStringLiteral("closed: %1 was moved to %2 (%3)%4")
          .arg(path_, out.closed_path, Entries_Text(Entries()), where));
  out.why.clear();
  stored_once_ = false;
  stamp_ = now.toString(QStringLiteral("yyMMddHHmmss"));
  Initialize(hosts);
  Unreadable met;
  QString why;
  if (!Write_New_File(&met, &why))
    out.why = QStringLiteral("No new result file could be started: ") + why;
  return out;
}

}  // namespace kvmar
