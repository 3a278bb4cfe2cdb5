/*
 * Tests two kinds of procedure: pulling a heat label out of a file name, and procedures run on the
 * start fixture. For the heat label, a table of cases is checked in one loop. The fixture tests
 * observe the program only through what the fixture provides: the recorded sounds, the fake clock
 * and the preset settings.
 */
#include "core/kavelund_procedures.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include "support/kavelund_start_fixture.h"

namespace {

using namespace Module_Kavelund;

// Each row pairs a name with the heat expected from it. "KV_Heat12_2020-08-18.qd3" gives "12", the
// text between "Heat" and the next underscore. "Heat_1.qd3" gives "" because nothing stands
// between them, and "Heat12.qd3" gives "" because no underscore follows. Folder names never count:
// "/data/Heat7_results/race.qd3" gives "".
TEST(HeatNumber, TextBetweenTheLastHeatAndTheNextUnderscore) {
  struct Case {
    const char* name;
    const char* heat;
  } cases[] = {
      {"KV_Heat12_2020-08-18.qd3", "12"},
      {"Heat_1.qd3", ""},
      {"canoe_heatA_final.qd3", "A"},
      {"Heat12.qd3", ""},
      {"Heat1_Heat2_x.qd3", "2"},
      {"Heat7_final_heat9_x.qd3", "7"},  // "Heat" found: "heat" is not sought
      {"race.qd3", ""},
      {"", ""},
      // Only the file name counts, whatever the folders are called.
      {"/data/Heat7_results/race.qd3", ""},
      {"/data/Heat7_results/Heat12_a.qd3", "12"},
      {"C:\\Heat3_x\\heat4_y.qd3", "4"},
  };
  // Streaming the name after the check makes a failure say which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(Heat_number_from_Filename(QString::fromLatin1(c.name)), QString::fromLatin1(c.heat))
        << c.name;
}

class Procedures : public kvtest::KavelundStart {};

TEST_F(Procedures, PopSoundPlaysTheBuiltInWaveWithOrWithoutWaiting) {
  PlayPOP(true);
  PlayPOP(false);
  // Each recorded play pairs the wave bytes with the wait flag it was called with, so the two
  // calls must show true and then false.
  ASSERT_EQ(sounds.played.size(), 2u);
  const QByteArray wav = sounds.played[0].first;
  EXPECT_TRUE(sounds.played[0].second);
  EXPECT_FALSE(sounds.played[1].second);
  // A complete PCM wave: header sizes agree with the bytes.
  ASSERT_GT(wav.size(), 44);
  EXPECT_EQ(wav.left(4), "RIFF");
  EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
  // Reads the little-endian 32-bit header field that starts at the given byte offset of the wave.
  const auto le32 = [&](int at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(wav.constData() + at));
  };
  // The RIFF size counts every byte after the first 8, and the data size counts those after the
  // 44-byte header; a 1044-byte wave must hold 1036 and 1000.
  EXPECT_EQ(le32(4), static_cast<quint32>(wav.size() - 8));
  EXPECT_EQ(wav.mid(36, 4), "data");
  EXPECT_EQ(le32(40), static_cast<quint32>(wav.size() - 44));
}

TEST_F(Procedures, UptimeCountsFromTheStartOfTheInitialisation) {
  // Starting 4096 ms below the 32-bit wrap, Advance(5000) leaves the tick at 904, so the uptime
  // must be measured across the wrap. Those 5000 ms lie before the initialisation and must not be
  // counted.
  clock.tick = 0xFFFFF000u;  // across the 32-bit wrap
  clock.Advance(5000);       // the process ran before the initialisation
  Preset(QStringLiteral("settings"), QStringLiteral("dummyparam"), QStringLiteral("x"));
  Kavelund_Initialization();
  ASSERT_TRUE(g_Program.Initialized);
  // 3 h plus 65430 ms is 3:01:05.430. The expected text pads the hours to two places with a space
  // and shows hundredths after a comma.
  clock.Advance(3 * 3600000 + 65430);
  EXPECT_EQ(Get_Program_Uptime(), " 3:01:05,43");
}

}  // namespace
