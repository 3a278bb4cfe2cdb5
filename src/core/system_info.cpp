/*
 * Gives the program's text views of the machine's facts from one SystemInfo for the whole process.
 * That object is made on first use, or remade at a new root by SetSystemInfoRoot. Class_CPUInfo
 * and Class_Memstatus_2 copy their facts when constructed. The namespace functions ask SystemFacts
 * afresh at each call.
 */
#include "core/system_info.h"

#include <QLocale>
#include <cmath>
#include <memory>

#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"

namespace kv {
namespace {
// Empty until SetSystemInfoRoot or the first SystemFacts call creates it.
std::unique_ptr<SystemInfo> g_facts;
}
void SetSystemInfoRoot(const QString& root) {
  // Replaces any earlier object, so later SystemFacts calls read from the new root.
  g_facts = std::make_unique<SystemInfo>(root);
}
SystemInfo& SystemFacts() {
  if (!g_facts) g_facts = std::make_unique<SystemInfo>();
  return *g_facts;
}
}  // namespace kv

namespace {
// Shortest decimal form after rounding half to even to `decimals` places,
// with the user's decimal separator and no grouping.
QString Shortest(double v, int decimals) {
  return Non_dependant::Decimal_Text(v, decimals);
}
}  // namespace

Class_CPUInfo::Class_CPUInfo() : facts_(kv::SystemFacts().Cpu()) {}

// Reads the speed from SystemFacts at each call rather than from facts_, so it can differ from the
// type and count copied at construction.
int32_t Class_CPUInfo::GetCPUSpeed() const {
  return kv::SystemFacts().Cpu().mhz;
}

QString Class_CPUInfo::Text() const {
  // 2400 MHz gives "2.4GHz" and 3000 MHz gives "3GHz", because Shortest drops trailing zeros.
  return QStringLiteral("CPU= ") + QString::number(ProcessorType()) + u' ' +
         QString::number(NumberOrfProcessors()) + QStringLiteral(" core ") +
         Shortest(GetCPUSpeed() / 1000.0, 1) + QStringLiteral("GHz");
}

Class_Memstatus_2::Class_Memstatus_2() : mem_(kv::SystemFacts().Memory()) {}

// Each step divides by 1024: 1536 gives "1.5 KB". 1024 to the fourth power bytes and above give an
// empty text.
QString Class_Memstatus_2::Format_Size(double bytes) {
  constexpr double k = 1024.0;
  if (bytes < k) return QString::number(static_cast<qlonglong>(bytes)) + QStringLiteral(" bytes");
  if (bytes < k * k) return Shortest(bytes / k, 1) + QStringLiteral(" KB");
  if (bytes < k * k * k) return Shortest(bytes / (k * k), 2) + QStringLiteral(" MB");
  if (bytes < k * k * k * k) return Shortest(bytes / (k * k * k), 2) + QStringLiteral(" GB");
  return {};
}

QString Class_Memstatus_2::Mem_Tot_phys() const {
  const double total = static_cast<double>(mem_.total);
  // A total of 0 gives 0% rather than a division by zero. With 4 GiB available of 16 GiB, the text
  // is 25.
  const double free_pct =
      total > 0 ? vb::RoundHalfEven(static_cast<double>(mem_.available) / total * 100.0) : 0;
  return Format_Size(total) + QStringLiteral(" (") + QString::number(free_pct, 'f', 0) +
         QStringLiteral("% Free)");
}

namespace Module_OS_Version {
QString GetOsBitness() {
  return kv::SystemFacts().Cpu().address_bits;
}
QString CPU_Data_Width() {
  return kv::SystemFacts().Cpu().data_bits;
}
QString Computer_Manufacturer() {
  return kv::SystemFacts().Manufacturer();
}
QString OS_Caption() {
  const QString caption = kv::SystemFacts().OsCaption();
  return caption.isEmpty() ? QStringLiteral("Unknown OS") : caption;
}
QString Manufacturer_Model() {
  auto& facts = kv::SystemFacts();
  const QString maker = facts.Manufacturer(), model = facts.Model();
  // When only one part is known the comma stays, as in ",model".
  if (maker.isEmpty() && model.isEmpty()) return {};
  return maker + u',' + model;
}
}  // namespace Module_OS_Version

namespace Module_MonitorCount {
int32_t Monitor_Count() {
  return kv::SystemInfo::MonitorCount();
}
}  // namespace Module_MonitorCount

namespace Module_registry {
int32_t Get_CPU_Usage() {
  return kv::SystemFacts().CpuUsage();
}
}  // namespace Module_registry

namespace Module_AppCompatFlags {
QString REG4() {
  // Traces the call, then returns the fixed failure text.
  Module_dependant::Trace_Text(QStringLiteral(" ******************REG4"));
  return QStringLiteral("**REG4 failed");
}
}  // namespace Module_AppCompatFlags
