// The DV decoder on hand-built DIF blocks (packs placed where a DV frame
// carries them) and on frames from libavcodec's DV encoder.
#include "videofile/dv_timecode.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "older_files.h"

using namespace DV_Timecode_module;

namespace {

struct Block {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kDecodedBytes, 0);
  // VAUX pack p (1..15) of VAUX block b (1..3).
  Block& Vaux(int b, int p, std::array<uint8_t, 5> pc) {
    // Pack p of VAUX block b starts at 243 + 80 (b - 1) + 5 (p - 1), so packs lie 5 bytes apart
    // and blocks 80 apart; Vaux(3, 15) writes bytes 473..477. The Block is returned by reference
    // so several packs can be chained onto one buffer.
    std::copy(pc.begin(), pc.end(), bytes.begin() + 243 + 80 * (b - 1) + 5 * (p - 1));
    return *this;
  }
  // Subcode pack of sync block s (1..6) of subcode block b (1..2).
  Block& Subcode(int b, int s, std::array<uint8_t, 5> pc) {
    // Subcode packs lie one per 8-byte sync block at 86 + 80 (b - 1) + 8 (s - 1); Subcode(2, 6)
    // writes bytes 206..210, and the last three bytes of each sync block stay zero.
    std::copy(pc.begin(), pc.end(), bytes.begin() + 86 + 80 * (b - 1) + 8 * (s - 1));
    return *this;
  }
};

// A time code pack; digits packed as tens and units.
std::array<uint8_t, 5> Time_Code(int h, int m, int s, int f) {
  // Tens go to the high nibble and units to the low one, so 25 becomes 0x25 and 10 becomes 0x10;
  // values above 99 do not fit.
  auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
  // The pack header 0x13 comes first, then frames, seconds, minutes and hours, the reverse of the
  // argument order.
  return {0x13, bcd(f), bcd(s), bcd(m), bcd(h)};
}

}  // namespace

// Each case parses one block and reads one decoder result as text; for example 10 s and frame 5
// give 255 frames (10 × 25 + 5), an hour of 25 is rejected, two year digits of 39 read as 2039 but
// 40 as 1940, and shutter words 300 and 1500 read as 1/50 and 1/10.
TEST(DvTimecode, DecodedTexts) {
  struct Case {
    const char* what;
    // Built once per case, and parsed again on every pass of the loop.
    Block block;
    // Called only after parsing, because every decoder accessor reads the state the last
    // DV_Header_Parse left.
    std::function<QString()> value;
    QString expected;
  } cases[] = {
      {"time code text", Block().Subcode(1, 2, Time_Code(0, 0, 10, 5)), DV_Timecode_Text,
       "00:00:10 frame: 5"},
      {"time code frames", Block().Subcode(1, 2, Time_Code(0, 0, 10, 5)),
       [] { return QString::number(DV_Timecode_Frames()); }, "255"},
      {"hours 25 text", Block().Subcode(2, 6, Time_Code(25, 0, 0, 0)), DV_Timecode_Text,
       "No information"},
      {"hours 25 frames", Block().Subcode(2, 6, Time_Code(25, 0, 0, 0)),
       [] { return QString::number(DV_Timecode_Frames()); }, "0"},
      {"first time code wins",
       Block().Subcode(1, 6, Time_Code(1, 2, 3, 4)).Subcode(2, 1, Time_Code(9, 9, 9, 9)),
       DV_Timecode_Text, "01:02:03 frame: 4"},
      {"no time code pack", Block(), DV_Timecode_Text, "00:00:00 frame: 0"},
      {"year digits 39",
       Block().Vaux(1, 3, {0x62, 0, 0x21, 0x06, 0x39}).Vaux(1, 4, {0x63, 0, 0x09, 0x05, 0x14}),
       DV_Rec_Date_Time, "2039-06-21 14:05:09"},
      {"year digits 40", Block().Vaux(3, 15, {0x62, 0, 0x01, 0x12, 0x40}), DV_Rec_Date_Time,
       "1940-12-01 00:00:00"},
      {"shutter 300", Block().Vaux(2, 1, {0x7F, 0, 0, 0x2C, 0x01}), DV_Shutter_Text, "1/50"},
      {"shutter 1500", Block().Vaux(2, 1, {0x7F, 0, 0, 0xDC, 0x05}), DV_Shutter_Text, "1/10"},
      {"shutter 0", Block().Vaux(2, 1, {0x7F, 0, 0, 0, 0x80}), DV_Shutter_Text, "1/0"},
      {"aperture", Block().Vaux(1, 1, {0x70, 20, 0x43, 0x24, 0}), DV_Aperture_Text, "5.7"},
      {"exposure mode", Block().Vaux(1, 1, {0x70, 20, 0x43, 0x24, 0}), DV_Exposure_Mode_Text,
       "Manual"},
      {"gain", Block().Vaux(1, 1, {0x70, 20, 0x43, 0x24, 0}), DV_Gain_Text, "3"},
      {"white balance", Block().Vaux(1, 1, {0x70, 20, 0x43, 0x24, 0}), DV_White_Balance_Text,
       "Wb mode = Hold ,Wb = Sunlight"},
      {"unknown exposure and balance", Block().Vaux(1, 1, {0x70, 0, 0x70, 0xBF, 0}),
       [] { return DV_Exposure_Mode_Text() + u'|' + DV_White_Balance_Text(); },
       "No information|Wb mode = Invalid ,Wb = No information"},
      {"no camera pack", Block(),
       [] {
         // Without a camera pack the exposure text is empty, while focal length and zoom each say
         // "No info".
         return DV_Exposure_Mode_Text() + u'|' + DV_Focal_Length_Text() + u'|' + DV_Zoom_Text();
       },
       "|No info|No info"},
      {"focal length and zoom", Block().Vaux(2, 7, {0x71, 0, 0, 0x40, 0x35}),
       [] { return DV_Focal_Length_Text() + u'|' + DV_Zoom_Text(); }, "64|3"},
      {"no VAUX source pack", Block(), [] { return QString::number(DV_System_Fields()); }, "0"},
      {"later source pack wins",
       Block().Vaux(1, 1, {0x60, 0, 0, 0x20, 0}).Vaux(3, 2, {0x60, 0, 0, 0x00, 0}),
       [] { return QString::number(DV_System_Fields()); }, "60"},
      {"16:9", Block().Vaux(1, 2, {0x61, 0, 0x01, 0, 0}),
       [] { return QString::number(DV_Wide_Screen()); }, "-1"},
      {"4:3", Block().Vaux(1, 2, {0x61, 0, 0x02, 0, 0}),
       [] { return QString::number(DV_Wide_Screen()); }, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Values of an earlier decoding never leak into the next one.
    DV_Header_Parse(Block()
                        .Subcode(1, 1, Time_Code(7, 7, 7, 7))
                        .Vaux(1, 1, {0x70, 30, 0x12, 0x24, 0})
                        .Vaux(1, 2, {0x71, 0, 0, 9, 0x20})
                        .bytes.data());
    // Each case's block is parsed right after a block full of other packs, so any expectation of
    // zero or "No information" shows that the earlier values were cleared.
    DV_Header_Parse(c.block.bytes.data());
    EXPECT_EQ(c.value(), c.expected);
  }
}

TEST(DvTimecode, NoFrameClearsEverything) {
  DV_Header_Parse(
      Block().Subcode(1, 1, Time_Code(1, 1, 1, 1)).Vaux(1, 1, {0x60, 0, 0, 0x20, 0}).bytes.data());
  // Source-pack byte 3 of 0x20 reads as 50 fields, and 0x00 reads as 60.
  ASSERT_EQ(DV_System_Fields(), 50);
  // A null frame must reset the decoder, not be dereferenced.
  DV_Header_Parse(nullptr);
  EXPECT_EQ(DV_System_Fields(), 0);
  EXPECT_EQ(DV_Timecode_Frames(), 0);
}

TEST(DvTimecode, FieldSystemOfEncodedFrames) {
  for (bool lines525 : {false, true}) {
    // The helper frame has a 100 in the call; 525-line frames are 120000 bytes and 625-line frames
    // 144000.
    const QByteArray frame = olderfiles::Dv_Frame(lines525, 100);
    ASSERT_EQ(frame.size(), lines525 ? 120000 : 144000);
    DV_Header_Parse(reinterpret_cast<const uint8_t*>(frame.constData()));
    // The field rate comes from the source pack the encoder wrote: 60 for 525 lines, 50 for 625.
    EXPECT_EQ(DV_System_Fields(), lines525 ? 60 : 50);
  }
}
