#pragma once
// The computer the program runs on, in the texts the event log, the error
// report, the header and the about box show.
#include <QString>
#include <cstdint>

#include "platform/system_info.h"

// Root of the files the system facts are read from ("/" unless a test changes it).
namespace kv {
void SetSystemInfoRoot(const QString& root);
SystemInfo& SystemFacts();
}  // namespace kv

class Class_CPUInfo {
 public:
  Class_CPUInfo();  // takes the copy
  int32_t ProcessorType() const { return facts_.type; }
  int32_t NumberOrfProcessors() const { return facts_.count; }
  int32_t GetCPUSpeed() const;  // MHz, asked again at each call
  // "CPU= <type> <count> core <GHz>GHz"
  QString Text() const;

 private:
  kv::CpuFacts facts_;
};

class Class_Memstatus_2 {
 public:
  Class_Memstatus_2();  // takes the copy
  // "<size> (<free>% Free)"
  QString Mem_Tot_phys() const;
  static QString Format_Size(double bytes);

 private:
  kv::MemoryFacts mem_;
};

namespace Module_OS_Version {
QString GetOsBitness();
QString CPU_Data_Width();
QString Computer_Manufacturer();
QString OS_Caption();  // "Unknown OS" when it cannot be read
QString Manufacturer_Model();
}  // namespace Module_OS_Version

namespace Module_MonitorCount {
int32_t Monitor_Count();
}

namespace Module_registry {
int32_t Get_CPU_Usage();
}

namespace Module_AppCompatFlags {
// The compatibility settings the system keeps for this program: Linux keeps
// none, so the text is always "**REG4 failed".
QString REG4();
}  // namespace Module_AppCompatFlags
