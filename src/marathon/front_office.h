#pragma once
// The front office's folder: where the front office leaves its
// "marathon.xml" for the finish PC (a share or a removable drive). The
// folder is kept in the settings ([Canoe] fo_data_folder); the state of its
// drive is shown beside it; its file is checked before it replaces the
// registration file of this PC, which is kept as a backup.
//
// Also the results CSV file set aside under a time-stamped name.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "results/drive_kind.h"

namespace kvmar {

class Front_Office {
 public:
  explicit Front_Office(kvres::Mount_Table_Paths mounts = {}) : mounts_(std::move(mounts)) {}

  // The folder from the settings; the home folder when none is stored.
  QString Load_Folder();
  // A folder the operator chose: kept in the settings and shown.
  void Choose_Folder(const QString& folder);
  const QString& Folder() const { return folder_; }
  QString Source_Path() const { return folder_ + QStringLiteral("/marathon.xml"); }

  // The state of the folder's drive: "Removable", "Local", the share's name,
  // "Ready" for a drive of another kind, "Not ready!" for a folder that
  // cannot be reached.
  QString Drive_State() const;
  // The state allows a copy: not empty and not "Not ready".
  static bool Ready(const QString& state);

  struct Incoming {
    enum Kind { Not_Ready, Not_Found, Not_Registration, Ok } kind = Not_Ready;
    QByteArray bytes;
    QString modified;  // the file's last change, as a date and time text
    QString why;
  };
  // Reads and checks the front office's file; nothing is changed.
  Incoming Read_Incoming(const QString& state) const;
  // The checked file replaces the local one, the earlier kept as
  // "marathon.xml.bak".
  static bool Copy_In(const Incoming& incoming, const QString& local_path, QString* why);

 private:
  kvres::Mount_Table_Paths mounts_;
  QString folder_;
};

struct Csv_Rename {
  bool found = false;  // there was a results file to rename
  bool renamed = false;
  QString from;
  QString to;
  QString why;
};
// "marathon_results.csv" becomes "marathon_results<date time>.csv" beside it,
// the date and time written with "_" for ":", "-" and ",".
Csv_Rename Rename_Results_CSV(const QString& csv_path, const QDateTime& now);

}  // namespace kvmar
