#include "marathon/marathon_results.h"

#include <QFile>
#include <QFileInfo>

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

}  // namespace

QString Without_Leading_Blanks(const QString& label) {
  qsizetype i = 0;
  while (i < label.size() && label[i] == u' ') ++i;
  return label.mid(i);
}

Marathon_Result_File::Marathon_Result_File(QString data_folder)
    : folder_(std::move(data_folder)), doc_(std::make_unique<Class_Kavelund_result_XML>()) {}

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

bool Marathon_Result_File::Initialize(const Hosts& hosts, QString* why) {
  // A fresh object: one that failed to load a file refuses to write over it.
  doc_ = std::make_unique<Class_Kavelund_result_XML>();
  Class_Kavelund_result_XML& d = *doc_;
  d.Initialize_DOM();
  d.XML_Filename(Temp_Path());
  d.Capture_Host(hosts.capture_host);
  d.Backoffice_Host(hosts.backoffice_host);
  d.EventName(hosts.event);
  d.RaceType(QStringLiteral("marathon"));
  d.Set_Comment(Comment_Text());
  if (d.Serialize()) return true;
  if (why) *why = d.Last_Error();
  return false;
}

Marathon_Result_File::Open_Outcome Marathon_Result_File::Open(const Hosts& hosts,
                                                              const QDateTime& now) {
  Open_Outcome out;
  const QString temp = Temp_Path();
  if (QFileInfo::exists(temp)) {
    if (doc_->Load_Existing_XML(temp)) {
      doc_->XML_Filename(temp);
      out.kind = Open_Outcome::Loaded;
      out.entries = Entries();
      return out;
    }
    out.why = doc_->Last_Error();
    // Kept for whoever can mend it; the timing goes on in a new file.
    out.set_aside = Unique_Path(QStringLiteral("KavelundMarathon_Temp_unreadable_") +
                                    now.toString(QStringLiteral("yyMMddHHmmss")),
                                QStringLiteral(".xml"));
    if (!QFile::rename(temp, out.set_aside)) {
      out.why = QStringLiteral("%1 does not load (%2) and could not be moved to %3")
                    .arg(temp, out.why, out.set_aside);
      out.set_aside.clear();
      return out;
    }
    out.kind = Open_Outcome::Set_Aside;
  } else {
    out.kind = Open_Outcome::Created;
  }
  if (!Initialize(hosts, &out.why)) out.kind = Open_Outcome::Failed;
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
  doc_->Create_Heat_node(e.heat_id, e.heat_name, Without_Leading_Blanks(e.start));
  doc_->Create_Result_Node(e.heat_id);
  doc_->Create_Competitor_Node(e.heat_id, e.competitor, Without_Leading_Blanks(e.elapsed), {}, {},
                               e.video_file, e.video_frame);
  if (!doc_->Serialize()) {
    out.kind = Set_Outcome::Failed;
    out.why = doc_->Last_Error();
    // The entry goes with its save: the document takes back what the file holds.
    auto on_disk = std::make_unique<Class_Kavelund_result_XML>();
    if (on_disk->Load_Existing_XML(Temp_Path())) {
      on_disk->XML_Filename(Temp_Path());
      doc_ = std::move(on_disk);
    }
    return out;
  }
  stored_once_ = true;
  last_stored_tick_ = tick;
  last_heat_ = e.heat_id;
  last_competitor_ = e.competitor;
  out.kind = Set_Outcome::Added;
  return out;
}

Marathon_Result_File::Override_Outcome Marathon_Result_File::Override(const Entry& e) {
  // As for a new entry: a time needs a frame of a recording on screen.
  if (!e.frame_shown || e.elapsed.trimmed().isEmpty()) return Override_Outcome::No_Frame;
  return doc_->Override_Competitor_Node(e.heat_id, e.competitor, Without_Leading_Blanks(e.elapsed),
                                        {}, {}, e.video_file, e.video_frame)
             ? Override_Outcome::Saved
             : Override_Outcome::Failed;
}

Marathon_Result_File::Close_Outcome Marathon_Result_File::Close(const Hosts& hosts,
                                                                const QDateTime& now) {
  Close_Outcome out;
  doc_->lastFile(QStringLiteral("true"));
  if (!doc_->Serialize()) {
    out.why = doc_->Last_Error();
    doc_->lastFile(QStringLiteral("false"));
    return out;
  }
  out.closed_path =
      Unique_Path(QStringLiteral("MarathonResults") + now.toString(QStringLiteral("yyMMddHHmmss")),
                  QStringLiteral(" .xml"));
  const QString temp = Temp_Path();
  QFile file(temp);
  if (!file.rename(out.closed_path) || QFileInfo::exists(temp) ||
      !QFileInfo::exists(out.closed_path)) {
    out.why = QStringLiteral("%1 could not be moved to %2: %3")
                  .arg(temp, out.closed_path, file.errorString());
    // The file stays open for more entries.
    doc_->lastFile(QStringLiteral("false"));
    doc_->Serialize();
    out.closed_path.clear();
    return out;
  }
  out.closed = true;
  stored_once_ = false;
  if (!Initialize(hosts, &out.why))
    out.why = QStringLiteral("No new result file could be started: ") + out.why;
  return out;
}

}  // namespace kvmar
