// The byte layout of heat files, checked byte by byte.
#include "videofile/qd3_format.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "videofile/jpeg_room.h"

namespace qd3 = kv::qd3;

// Checks the byte layout of heat files in kv::qd3 and QD3SampleRecord without a handler. It covers
// the 32016-byte file header, the record fields, parsing that rejects damaged bytes, the JPEG room
// helpers, and how Parse_Taking takes over a buffer. The file header holds the mark QDX3, the
// header size, the document length, a 32000-byte room from offset 12 and the end mark QDXX at
// 32012. A record has 56 bytes of fields and marks around its JPEG area, all numbers little
// endian.
TEST(Qd3Format, FileHeaderHoldsDocumentUpToItsRoom) {
  struct Case {
    int length;
    bool stored;
  };
  // A length of 0, or one above the 32000-byte room, stores no document, though offset 8 still
  // holds the length given.
  for (const Case c : {Case{0, false}, Case{5, true}, Case{32000, true}, Case{32001, false}}) {
    SCOPED_TRACE(c.length);
    const QByteArray doc(c.length, 'x');
    const auto h = qd3::Build_File_Header(doc);
    ASSERT_EQ(h.size(), 32016u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.data()), 4), "QDX3");
    EXPECT_EQ(qd3::GetI32(h.data() + 4), 32016);
    EXPECT_EQ(qd3::GetI32(h.data() + 8), c.length);
    const int stored = c.stored ? c.length : 0;
    for (int i = 12; i < 32012; ++i) {
      ASSERT_EQ(h[static_cast<size_t>(i)], i - 12 < stored ? 'x' : 0) << "offset " << i;
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.data()) + 32012, 4), "QDXX");

    const auto view = qd3::Parse_File_Header(h.data(), static_cast<qsizetype>(h.size()));
    EXPECT_TRUE(view.marks_ok);
    EXPECT_EQ(view.document.size(), stored);
  }
  const auto h = qd3::Build_File_Header("abc");
  // 32015 bytes, one short of the header, fail the marks.
  EXPECT_FALSE(qd3::Parse_File_Header(h.data(), 32015).marks_ok);  // truncated
}

TEST(Qd3Format, RecordIsSerialisedFieldByFieldLittleEndian) {
  QD3SampleRecord r;
  r.Size_Area(100);
  // 100 area bytes plus 56 of fields and marks.
  ASSERT_EQ(r.Record_Size(), 156);
  r.Capture_Mill = 0x01020304;
  r.Capture_Delta = -2;
  r.Capture_Local = 86399999;
  r.Quality = 80;
  r.JPEG_Size = 3;
  r.HDMI_Events = 0x7FFFFFFF;
  r.Area()[0] = 0xFF;
  r.Area()[1] = 0xD8;
  r.Area()[2] = 0xFF;
  const uint8_t* p = r.Serialise();
  const QByteArray b(reinterpret_cast<const char*>(p), r.Record_Size());

  // In order come mark RGBS at 0, Capture_Mill at 6, Capture_Delta at 10 (-2 as FE FF FF FF),
  // Capture_Local at 14, Quality at 22, JPEG_Size at 30 and HDMI_Events at 34. After them come
  // mark RGBE at 38, one dimension at 42, the area size at 44, the area from 52 and RGBF right
  // after the area; offsets 4, 18 and 26 stay zero.
  EXPECT_EQ(b.mid(0, 4), "RGBS");
  EXPECT_EQ(b.mid(4, 2), QByteArray(2, '\0'));
  EXPECT_EQ(b.mid(6, 4), QByteArray("\x04\x03\x02\x01", 4));
  EXPECT_EQ(b.mid(10, 4), QByteArray("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(qd3::GetI32(p + 14), 86399999);
  EXPECT_EQ(b.mid(18, 4), QByteArray(4, '\0'));
  EXPECT_EQ(qd3::GetI32(p + 22), 80);
  EXPECT_EQ(b.mid(26, 4), QByteArray(4, '\0'));
  EXPECT_EQ(qd3::GetI32(p + 30), 3);
  EXPECT_EQ(qd3::GetI32(p + 34), 0x7FFFFFFF);
  EXPECT_EQ(b.mid(38, 4), "RGBE");
  EXPECT_EQ(qd3::GetI16(p + 42), 1);
  EXPECT_EQ(qd3::GetI32(p + 44), 100);
  EXPECT_EQ(qd3::GetI32(p + 48), 1);
  EXPECT_EQ(b.mid(52, 3), QByteArray("\xFF\xD8\xFF", 3));
  EXPECT_EQ(b.mid(52 + 100, 4), "RGBF");

  QD3SampleRecord back;
  ASSERT_TRUE(back.Parse(p, r.Record_Size()));
  EXPECT_EQ(back.Capture_Mill, r.Capture_Mill);
  EXPECT_EQ(back.Capture_Delta, -2);
  EXPECT_EQ(back.Capture_Local, 86399999);
  EXPECT_EQ(back.HDMI_Events, 0x7FFFFFFF);
  EXPECT_EQ(back.Area_Size(), 100);
  EXPECT_EQ(back.Area()[1], 0xD8);
}

TEST(Qd3Format, ForeignOrDamagedRecordsAreNotRead) {
  QD3SampleRecord r;
  r.Size_Area(64);
  r.JPEG_Size = 10;
  const uint8_t* p = r.Serialise();
  const QByteArray good(reinterpret_cast<const char*>(p), r.Record_Size());
  struct Case {
    const char* what;
    int offset;
    QByteArray bytes;
    qsizetype size;
  };
  // Two dimensions, an area size of 65 or a JPEG size of 65 each exceed the 64-byte area, and a
  // buffer one byte short of the record fails too.
  const Case cases[] = {
      {"start mark", 0, "XGBS", good.size()},
      {"fields mark", 38, "RGBX", good.size()},
      {"two dimensions", 42, QByteArray("\x02\x00", 2), good.size()},
      {"room past the data", 44, QByteArray("\x41\x00\x00\x00", 4), good.size()},
      {"JPEG larger than the room", 30, QByteArray("\x41\x00\x00\x00", 4), good.size()},
      {"truncated", 0, "RGBS", good.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bad = good;
    bad.replace(c.offset, c.bytes.size(), c.bytes);
    QD3SampleRecord back;
    EXPECT_FALSE(back.Parse(reinterpret_cast<const uint8_t*>(bad.constData()), c.size));
  }
}

TEST(Qd3JpegRoom, CapacityPicksAndQualitySteps) {
  // Inputs from 21000 to 24500 land on 26000 to 30000, and 0 lands on 5000.
  EXPECT_EQ(qd3::Rounded_Capacity(23456), 28000);
  EXPECT_EQ(qd3::Rounded_Capacity(21000), 26000);
  EXPECT_EQ(qd3::Rounded_Capacity(24500), 30000);
  EXPECT_EQ(qd3::Rounded_Capacity(0), 5000);

  EXPECT_EQ(qd3::Capacity_Picks(5), (std::array<int32_t, 3>{4, 2, 2}));
  EXPECT_EQ(qd3::Capacity_Picks(2), (std::array<int32_t, 3>{1, 1, 2}));
  EXPECT_EQ(qd3::Capacity_Picks(1), (std::array<int32_t, 3>{1, 1, 1}));

  const int16_t expected[] = {80, 68, 58, 49, 42, 36, 31, 26, 22, 19,
                              16, 14, 12, 10, 8,  7,  6,  5,  4,  3};
  // From 80, each step gives the next value of the list, down to 3.
  int16_t q = 80;
  for (int16_t e : expected) {
    EXPECT_EQ(q, e);
    q = qd3::Next_Lower_Quality(q);
  }
  // At 3 and below the quality no longer falls.
  for (int16_t last : {3, 2, 1}) EXPECT_EQ(qd3::Next_Lower_Quality(last), last);
}

TEST(Qd3Format, ARecordTakesOverAnImageOfItsOwnSizeAndCopiesOthers) {
  QD3SampleRecord r;
  r.Size_Area(100);
  r.JPEG_Size = 3;
  r.Capture_Mill = 77;
  r.Area()[0] = 0xAB;
  const uint8_t* p = r.Serialise();
  const std::vector<uint8_t> image(p, p + r.Record_Size());
  struct Case {
    size_t extra;  // bytes past the record (a sample size above it)
    bool taken;
  };
  // With no extra bytes the buffer is exactly one record and is taken over; 7 extra bytes force a
  // copy.
  for (const Case& c : {Case{0, true}, Case{7, false}}) {
    SCOPED_TRACE(c.extra);
    std::vector<uint8_t> bytes = image;
    bytes.resize(image.size() + c.extra, 0xEE);
    QD3SampleRecord back;
    // An area of 10 makes the record's own image 10 + 56 = 66 bytes, which the given vector holds
    // after a takeover.
    back.Size_Area(10);
    ASSERT_TRUE(back.Parse_Taking(bytes));
    EXPECT_EQ(back.Capture_Mill, 77);
    EXPECT_EQ(back.Area_Size(), 100);
    EXPECT_EQ(back.Record_Size(), 156);
    EXPECT_EQ(back.Area()[0], 0xAB);
    // Taken over: the bytes given hold the record's former image (66 bytes).
    EXPECT_EQ(bytes.size(), c.taken ? size_t(66) : image.size() + c.extra);
  }
  std::vector<uint8_t> foreign = image;
  foreign[0] = 'X';
  QD3SampleRecord back;
  EXPECT_FALSE(back.Parse_Taking(foreign));
  // A rejected buffer keeps its size.
  EXPECT_EQ(foreign.size(), image.size());
}
