/*
 * Reads the front office's folder from the settings and reports its drive's state, then reads and
 * checks the incoming registration file before it replaces the local one. Read_Incoming and
 * Copy_In work as a pair: the bytes that passed the check are the bytes written, so the file is
 * not read a second time. Also sets the results CSV aside under a time-stamped name beside it.
 */
#include "marathon/front_office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/atomic_file.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "marathon/marathon_file.h"

namespace kvmar {

QString Front_Office::Load_Folder() {
  folder_ = Non_dependant::Read_Setting(QStringLiteral("Canoe"), QStringLiteral("fo_data_folder"),
                                        QDir::homePath());
  return folder_;
}

void Front_Office::Choose_Folder(const QString& folder) {
  if (folder.isEmpty()) return;
  folder_ = folder;
  Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("fo_data_folder"), folder);
}

QString Front_Office::Drive_State() const {
  const QFileInfo info(folder_);
  // An empty, missing or unreadable folder is "Not ready!" without asking for the drive's kind; a
  // reachable folder whose kind is not known reads "Ready".
  if (folder_.isEmpty() || !info.isDir() || !info.isReadable()) return QStringLiteral("Not ready!");
  return kvres::Drive_Kind(folder_, mounts_).value_or(QStringLiteral("Ready"));
}

bool Front_Office::Ready(const QString& state) {
  // A contains test rather than equality, so "Not ready!" and any longer text holding "Not ready"
  // both count as not ready.
  return !state.isEmpty() && !state.contains(QStringLiteral("Not ready"));
}

Front_Office::Incoming Front_Office::Read_Incoming(const QString& state) const {
  Incoming in;
  // Kind stays Not_Ready and nothing is read while the drive is not ready.
  if (!Ready(state)) return in;
  QFile file(Source_Path());
  if (!file.exists()) {
    in.kind = Incoming::Not_Found;
    return in;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    // A file that exists but cannot be opened is reported as not a registration file, with the
    // open error as the reason.
    in.kind = Incoming::Not_Registration;
    in.why = file.errorString();
    return in;
  }
  in.bytes = file.readAll();
  in.modified = Non_dependant::General_Date_Text(QFileInfo(file).lastModified());
  // A throwaway document, used only to check that the bytes load; the bytes themselves stay in
  // `in` for Copy_In.
  Marathon_File check;
  in.kind = check.Load_Bytes(in.bytes, &in.why) ? Incoming::Ok : Incoming::Not_Registration;
  return in;
}

bool Front_Office::Copy_In(const Incoming& incoming, const QString& local_path, QString* why) {
  // Refuses anything but a checked file, so a missing or failed read never overwrites the local
  // registration.
  if (incoming.kind != Incoming::Ok) {
    if (why) *why = QStringLiteral("the front office's file was not checked");
    return false;
  }
  return kv::AtomicWriteKeepingBackup(local_path, incoming.bytes, why);
}

Csv_Rename Rename_Results_CSV(const QString& csv_path, const QDateTime& now) {
  Csv_Rename out;
  out.from = csv_path;
  if (!QFileInfo::exists(csv_path)) return out;
  out.found = true;
  const QFileInfo info(csv_path);
  QString name = info.fileName();
  // Cuts at the first ".csv" in the name, dropping it and anything after it before the time stamp
  // is added.
  const qsizetype dot = name.indexOf(QStringLiteral(".csv"));
  if (dot >= 0) name.truncate(dot);
  // Only the new file name is made safe: the folder stays as it is.
  name += now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".csv");
  Non_dependant::File_Safe_Text(name);
  out.to = info.absolutePath() + u'/' + name;
  // An existing target is never overwritten; the rename is not tried and the reason is filled in.
  if (QFileInfo::exists(out.to)) {
    out.why = QStringLiteral("%1 exists already").arg(out.to);
    return out;
  }
  QFile file(csv_path);
  out.renamed = file.rename(out.to);
  if (!out.renamed) out.why = file.errorString();
  return out;
}

}  // namespace kvmar
