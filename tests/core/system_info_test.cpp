/*
 * Tests the system information readers against three sources: a fixture file tree set as their
 * root, an empty folder that yields the fallback texts, and the live machine. SetUp points the
 * readers at the fixture, and TearDown points them back at "/" so later tests read the real
 * system.
 */
#include "core/system_info.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kFixture = QStringLiteral(KV_TEST_SOURCE_DIR "/core/fixtures/sysroot");

class SystemInformation : public ::testing::Test {
 protected:
  void SetUp() override { kv::SetSystemInfoRoot(kFixture); }
  void TearDown() override { kv::SetSystemInfoRoot(QStringLiteral("/")); }
};

TEST_F(SystemInformation, TextsFromFixtureTree) {
  Class_CPUInfo cpu;
  EXPECT_EQ(cpu.NumberOrfProcessors(), 2);
  // The fixture's processor 0 runs at 3192 MHz, which the text rounds to "3.2GHz" after the core
  // count.
  EXPECT_EQ(cpu.GetCPUSpeed(), 3192);  // processor 0 only
  EXPECT_TRUE(cpu.Text().startsWith(QStringLiteral("CPU= ")));
  EXPECT_TRUE(cpu.Text().endsWith(QStringLiteral(" 2 core 3.2GHz"))) << cpu.Text().toStdString();
  EXPECT_EQ(Module_OS_Version::OS_Caption(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(Module_OS_Version::Manufacturer_Model(), QStringLiteral("Dell Inc.,OptiPlex 7060"));
  EXPECT_EQ(Module_OS_Version::Computer_Manufacturer(), QStringLiteral("Dell Inc."));
  EXPECT_EQ(Module_OS_Version::GetOsBitness(), QStringLiteral("64"));
  // The fixture gives 8 GB of physical memory with a quarter of it free.
  EXPECT_EQ(Class_Memstatus_2().Mem_Tot_phys(), QStringLiteral("8 GB (25% Free)"));
  // 200 busy units out of 1000 give a usage of 20 percent.
  EXPECT_EQ(Module_registry::Get_CPU_Usage(), 20);  // 200 busy of 1000
  EXPECT_EQ(Module_AppCompatFlags::REG4(), QStringLiteral("**REG4 failed"));
}

TEST_F(SystemInformation, MissingFilesGiveTheFallbackTexts) {
  // The empty folder is removed when the test ends, and TearDown restores the root.
  QTemporaryDir empty;
  kv::SetSystemInfoRoot(empty.path());
  EXPECT_EQ(Module_OS_Version::OS_Caption(), QStringLiteral("Unknown OS"));
  EXPECT_EQ(Module_OS_Version::Manufacturer_Model(), QString());
  EXPECT_EQ(Module_OS_Version::GetOsBitness(), QString());
  EXPECT_EQ(Class_CPUInfo().GetCPUSpeed(), 0);
  EXPECT_EQ(Module_registry::Get_CPU_Usage(), 0);
}

// Below 1024 the size is shown in bytes. 8520000000 bytes divided by 1024³ is 7.9348, shown as
// "7.93 GB". A size of 1024⁴ bytes gives an empty text. The expected dot becomes the system
// locale's decimal point.
TEST(MemoryText, SizeSteps) {
  struct Case {
    double bytes;
    const char* text;
  } cases[] = {{1023, "1023 bytes"},           {1536, "1.5 KB"},
               {1024.0 * 1024 * 1024, "1 GB"}, {8520000000.0, "7.93 GB"},
               {3.5 * 1024 * 1024, "3.5 MB"},  {1024.0 * 1024 * 1024 * 1024, ""}};
  for (const auto& c : cases) {
    QString want = QString::fromLatin1(c.text);
    want.replace(u'.', QLocale::system().decimalPoint());
    EXPECT_EQ(Class_Memstatus_2::Format_Size(c.bytes), want) << c.bytes;
  }
}

// Checks only that the real machine gives plausible answers: a processor, a memory text that does
// not begin with an empty size, and at least one monitor.
TEST(SystemInformationLive, ThisMachineAnswers) {
  EXPECT_GT(Class_CPUInfo().NumberOrfProcessors(), 0);
  EXPECT_FALSE(Class_Memstatus_2().Mem_Tot_phys().startsWith(QStringLiteral(" (")));
  EXPECT_GE(Module_MonitorCount::Monitor_Count(), 1);
}

}  // namespace
