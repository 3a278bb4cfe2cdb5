/*
 * Reads facts about the machine from Linux text files under a chosen root, and from Qt. Read joins
 * the relative path to the root and returns the whole file, or an empty string when the file
 * cannot be opened. Each parser therefore treats a missing file as empty input and returns its
 * defaults. Only CpuUsage keeps state between calls.
 */
#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace kv {

SystemInfo::SystemInfo(QString root) : root_(std::move(root)) {}

QString SystemInfo::Read(const QString& relative) const {
  QFile f(QDir(root_).filePath(relative));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

namespace {
QString Field(const QString& line) {
  const int colon = line.indexOf(u':');
  // "cpu MHz : 2400.000" gives "2400.000". A line without a colon gives an empty field.
  return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}
}  // namespace

CpuFacts SystemInfo::Cpu() const {
  CpuFacts cpu;
  bool first = true;
  bool lm = false;
  const QStringList lines = Read(QStringLiteral("proc/cpuinfo")).split(u'\n');
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("processor"))) {
      ++cpu.count;
      // Model, clock and flags come only from the first processor's block, which ends at the
      // second "processor" line.
      if (cpu.count > 1) first = false;
    } else if (first && line.startsWith(QLatin1String("model name"))) {
      cpu.model_name = Field(line);
    } else if (first && line.startsWith(QLatin1String("cpu MHz"))) {
      // Rounds to the nearest MHz, so 2399.6 becomes 2400.
      cpu.mhz = static_cast<int32_t>(Field(line).toDouble() + 0.5);
    } else if (first && line.startsWith(QLatin1String("flags"))) {
      if (Field(line).split(u' ').contains(QStringLiteral("lm"))) lm = true;
    }
  }
  if (cpu.mhz == 0) {
    const QString khz =
        Read(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    // The fallback file holds kHz, so 3600000 gives 3600.
    if (!khz.trimmed().isEmpty()) cpu.mhz = static_cast<int32_t>(khz.trimmed().toLongLong() / 1000);
  }
  const QString arch = QSysInfo::currentCpuArchitecture();
  const bool sixty_four = lm || arch.contains(QLatin1String("64"));
  // With no processor lines, the bit widths stay empty and the type stays 0.
  if (cpu.count > 0) {
    cpu.address_bits = sixty_four ? QStringLiteral("64") : QStringLiteral("32");
    cpu.data_bits = cpu.address_bits;
    // The processor type number: 586 for the x86 family, 0 elsewhere.
    cpu.type =
        arch.startsWith(QLatin1String("x86")) || arch.startsWith(QLatin1String("i386")) ? 586 : 0;
  }
  return cpu;
}

MemoryFacts SystemInfo::Memory() const {
  MemoryFacts m;
  for (const QString& line : Read(QStringLiteral("proc/meminfo")).split(u'\n')) {
    // "MemTotal:   16303528 kB" splits into name, number and unit, and the number is in KiB.
    const QStringList parts = line.simplified().split(u' ');
    if (parts.size() < 2) continue;
    const uint64_t kib = parts[1].toULongLong();
    if (parts[0] == QLatin1String("MemTotal:")) m.total = kib * 1024;
    if (parts[0] == QLatin1String("MemAvailable:")) m.available = kib * 1024;
  }
  return m;
}

QString SystemInfo::OsCaption() const {
  for (const QString& line : Read(QStringLiteral("etc/os-release")).split(u'\n')) {
    if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
      // 12 is the length of "PRETTY_NAME=".
      QString v = line.mid(12).trimmed();
      if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.mid(1, v.size() - 2);
      return v;
    }
  }
  return {};
}

QString SystemInfo::Manufacturer() const {
  return Read(QStringLiteral("sys/class/dmi/id/sys_vendor")).trimmed();
}
QString SystemInfo::Model() const {
  return Read(QStringLiteral("sys/class/dmi/id/product_name")).trimmed();
}

int32_t SystemInfo::CpuUsage() {
  const QString stat = Read(QStringLiteral("proc/stat"));
  const QString first = stat.section(u'\n', 0, 0);
  if (!first.startsWith(QLatin1String("cpu "))) return 0;
  const QStringList v = first.simplified().split(u' ');
  uint64_t total = 0;
  for (int i = 1; i < v.size(); ++i) total += v[i].toULongLong();
  // Fields 4 and 5 after "cpu" are idle and iowait, and both count as not busy.
  const uint64_t idle = v.value(4).toULongLong() + v.value(5).toULongLong();
  const uint64_t busy = total - idle;
  // The first call compares against zero. Later, a step of 200 ticks with 51 busy gives (5100 +
  // 100) / 200 = 26 percent.
  const uint64_t d_total = total - last_total_, d_busy = busy - last_busy_;
  last_total_ = total;
  last_busy_ = busy;
  if (d_total == 0) return 0;
  return static_cast<int32_t>((d_busy * 100 + d_total / 2) / d_total);
}

int32_t SystemInfo::MonitorCount() {
  if (!QGuiApplication::instance()) return 1;
  const int n = static_cast<int>(QGuiApplication::screens().size());
  return n > 0 ? n : 1;
}

}  // namespace kv
