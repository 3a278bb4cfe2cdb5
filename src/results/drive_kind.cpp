#include "results/drive_kind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kvres {
namespace {

struct Mount {
  QString device;  // "major:minor"
  QString point;
  QString type;
  QString source;
};

// The mount table writes a blank, tab, line feed and backslash as "\ooo".
QString Unescape(const QString& field) {
  QString out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    bool octal = false;
    if (field[i] == u'\\' && i + 3 < field.size()) {
      const int v = field.mid(i + 1, 3).toInt(&octal, 8);
      if (octal) {
        out += QChar(v);
        i += 3;
      }
    }
    if (!octal) out += field[i];
  }
  return out;
}

// The mount that holds the path: the longest mount point above it, the
// latest of equal ones (a later mount covers an earlier).
std::optional<Mount> Mount_Of(const QString& path, const QString& mountinfo) {
  QFile file(mountinfo);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  std::optional<Mount> best;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QStringList f = QString::fromUtf8(raw).split(u' ', Qt::SkipEmptyParts);
    const qsizetype dash = f.indexOf(QStringLiteral("-"), 6);
    if (f.size() < 5 || dash < 0 || dash + 2 >= f.size()) continue;
    const Mount m{f[2], Unescape(f[4]), f[dash + 1], Unescape(f[dash + 2])};
    const bool above =
        m.point == QLatin1String("/") || path == m.point || path.startsWith(m.point + u'/');
    if (above && (!best || m.point.size() >= best->point.size())) best = m;
  }
  return best;
}

bool Network_Type(const QString& type) {
  static const QStringList kinds{
      QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
      QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
      QStringLiteral("afs"),   QStringLiteral("ceph"),      QStringLiteral("glusterfs"),
      QStringLiteral("davfs"), QStringLiteral("fuse.sshfs")};
  return kinds.contains(type);
}

// The disk's name in /sys/block ("sdb" for partition sdb1), empty when the
// mount has no block device behind it.
QString Disk_Of(const Mount& m, const QString& sys) {
  QString device;
  if (!m.device.startsWith(QLatin1String("0:")))
    device = QFileInfo(sys + QStringLiteral("/dev/block/") + m.device).canonicalFilePath();
  else if (m.source.startsWith(QLatin1String("/dev/")))
    // File systems such as btrfs show an anonymous device number.
    device = QFileInfo(sys + QStringLiteral("/class/block/") + QFileInfo(m.source).fileName())
                 .canonicalFilePath();
  if (device.isEmpty()) return {};
  if (QFileInfo::exists(device + QStringLiteral("/partition")))
    device = QFileInfo(device).absolutePath();
  return QFileInfo(device).fileName();
}

}  // namespace

std::optional<QString> Drive_Kind(const QString& folder, const Mount_Table_Paths& paths) {
  const QString path = QFileInfo(folder).canonicalFilePath();
  if (path.isEmpty() || !QFileInfo(path).isDir()) return std::nullopt;
  const std::optional<Mount> m = Mount_Of(path, paths.mountinfo);
  if (!m) return std::nullopt;
  if (Network_Type(m->type)) return m->source;
  if (m->type == QLatin1String("iso9660") || m->type == QLatin1String("udf")) return std::nullopt;
  const QString disk = Disk_Of(*m, paths.sys);
  if (disk.isEmpty() || disk.startsWith(QLatin1String("zram")) ||
      disk.startsWith(QLatin1String("ram")))
    return std::nullopt;
  QFile flag(paths.sys + QStringLiteral("/block/") + disk + QStringLiteral("/removable"));
  if (!flag.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray removable = flag.readAll().trimmed();
  if (removable == "1") return QStringLiteral("Removable");
  if (removable == "0") return QStringLiteral("Local");
  return std::nullopt;
}

}  // namespace kvres
