#pragma once
// What the computer is: processor, memory, operating system, maker and model,
// monitors and processor load, read from /proc, /sys and Qt. Every reader
// takes the file-system root so tests can point it at a fixture tree.
#include <QString>
#include <cstdint>

namespace kv {

struct CpuFacts {
  QString model_name;    // "Intel(R) Core(TM) i7 ..."; empty when unknown
  int32_t type = 0;      // processor type number: 586 for the x86 family, 0 elsewhere
  int32_t count = 0;     // logical processors
  int32_t mhz = 0;       // clock of processor 0; 0 when unknown
  QString address_bits;  // "64"; empty when unknown
  QString data_bits;     // "64"; empty when unknown
};

struct MemoryFacts {
  uint64_t total = 0;      // bytes
  uint64_t available = 0;  // bytes
};

class SystemInfo {
 public:
  explicit SystemInfo(QString root = QStringLiteral("/"));
  CpuFacts Cpu() const;
  MemoryFacts Memory() const;
  // The distribution's name ("Debian GNU/Linux 12 (bookworm)"); empty when unknown.
  QString OsCaption() const;
  QString Manufacturer() const;
  QString Model() const;
  // Processor load in percent since the previous call (since start-up on the first).
  int32_t CpuUsage();
  // Monitors of the desktop (1 when no screen is known).
  static int32_t MonitorCount();

 private:
  QString Read(const QString& relative) const;
  QString root_;
  uint64_t last_busy_ = 0, last_total_ = 0;
};

}  // namespace kv
