// The AVI information reader on hand-made files, its refusals of damaged
// ones, and its code, time and name helpers.
#include <list>

#include "riff_files.h"
#include "support/qd3_read_fixture.h"
#include "videofile/avi_name_tables.h"
#include "videofile/cls_avi_info.h"

using riff::Chunk;
using riff::List;

namespace {

// Only the four letters are passed, not the trailing NUL of the literal; "dvsd" becomes
// 0x64737664, with the first letter in the lowest byte (see the FourCCToLong checks below).
int32_t Code(const char (&id)[5]) {
  return clsAVIInfo::FourCCToLong(QString::fromLatin1(id, 4));
}

// The defaults describe a readable two-stream AVI: 3 frames of 40000 µs each (25 fps), 352x288
// 24-bit "dvsd" video, 48 kHz stereo PCM audio and two INFO texts. Each test changes only the
// fields it probes.
struct Parts {
  riff::Main main{
      .us_per_frame = 40000, .frames = 3, .streams = 2, .buffer = 0, .width = 352, .height = 288};
  QByteArray video_format = riff::Bitmap_Header(352, 288, 24, "dvsd");
  QByteArray audio_format = riff::Wave_Format(1, 2, 48000, 192000);
  // The creation date carries two trailing NULs in its 12 bytes; the test below expects QueryInfo
  // to return it without them.
  QByteArray info = Chunk("ICRD", QByteArray("2024-05-01\0\0", 12)) + Chunk("INAM", "Heat 3");
  QByteArray video_type = "vids";
  QByteArray odml;  // the "odml" list's data, none when empty
  bool movie = true;
};

// Lays the parts out as RIFF "AVI ": hdrl (avih, a video strl, an audio strl and an optional odml
// list), then INFO, a JUNK chunk, movi unless Parts::movie is false, and finally idx1.
QByteArray Avi(const Parts& p) {
  const QByteArray hdrl = List(
      "hdrl", Chunk("avih", riff::Main_Header(p.main)) +
                  List("strl", Chunk("strh", riff::Stream_Header(p.video_type, "dvsd")) +
                                   Chunk("strf", p.video_format)) +
                  List("strl", Chunk("strh", riff::Stream_Header("auds", QByteArray(4, '\0'))) +
                                   Chunk("strf", p.audio_format)) +
                  (p.odml.isEmpty() ? QByteArray() : List("odml", p.odml)));
  QByteArray body = hdrl + List("INFO", p.info) + Chunk("JUNK", QByteArray(7, 'j'));
  if (p.movie) body += List("movi", Chunk("00dc", "frame"));
  body += Chunk("idx1", riff::Index_Entry("00dc", 16, 4, 5));
  return riff::Riff("AVI ", body);
}

}  // namespace

class AviInfoTest : public qd3read::ReadTest {
 protected:
  // Every call writes to the same path, so each file replaces the one before; callers pass the
  // returned path to ReadFile.
  QString File(const QByteArray& bytes) {
    Write(Path("info.avi"), bytes);
    return Path("info.avi");
  }
  // The ReadError texts the object raises from now on.
  const QStringList& Errors(clsAVIInfo& info) {
    // told_ is a std::list so that references returned by earlier calls stay valid when more lists
    // are added; a vector could reallocate and leave them dangling.
    told_.emplace_back();
    QStringList* list = &told_.back();
    // The lambda holds only the list's address, so texts are collected for as long as the object
    // lives and the fixture keeps the list.
    QObject::connect(&info, &clsAVIInfo::ReadError, [list](const QString& m) { *list << m; });
    return *list;
  }
  std::list<QStringList> told_;
};

TEST_F(AviInfoTest, NewObjectHoldsNothing) {
  clsAVIInfo info;
  EXPECT_EQ(info.MovieOffset(), 0);
  EXPECT_EQ(info.NumFrames(), 0);
  EXPECT_EQ(info.VideoCodec(), "");
  EXPECT_EQ(info.RIFFsize(), 0);
  EXPECT_FALSE(info.HasVideo());
  std::vector<int32_t> ids{42};
  // On an object that has read nothing, GetInfoList returns 0 and leaves the vector as it was; the
  // 42 stays, so the call does not clear it first.
  EXPECT_EQ(info.GetInfoList(ids), 0);
  EXPECT_EQ(ids, std::vector<int32_t>{42});
}

TEST_F(AviInfoTest, HeadersStreamsAndInfoTextsAreRead) {
  const QByteArray bytes = Avi({});
  clsAVIInfo info;
  const QStringList& errors = Errors(info);
  ASSERT_TRUE(info.ReadFile(File(bytes)));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(info.AVI_valid());
  EXPECT_EQ(info.Width(), 352);
  EXPECT_EQ(info.Height(), 288);
  // 1,000,000 µs / 40000 µs per frame gives 25 fps; 3 frames / 25 = 0.12 s, which truncates to a
  // play length of 0.
  EXPECT_EQ(info.FrameRate(), 25);
  EXPECT_EQ(info.PlayLength(), 0);  // 0.12 s
  EXPECT_EQ(info.NumFrames(), 3);
  EXPECT_EQ(info.NumStreams(), 2);
  EXPECT_EQ(info.BitDepth(), 24);
  EXPECT_EQ(info.VideoCodec(), "dvsd");
  EXPECT_EQ(info.CodecToName(info.VideoCodec()), "Pinacle systems DV");
  EXPECT_TRUE(info.HasAudio());
  EXPECT_EQ(info.AudioFormat(), "Microsoft PCM");
  EXPECT_EQ(info.Channels(), 2);
  EXPECT_EQ(info.SamplesPerSec(), 48000);
  EXPECT_EQ(info.BytePerSec(), 192000);
  EXPECT_EQ(info.MovieOffset(), bytes.indexOf("movi"));
  EXPECT_EQ(info.IndexOffset(), bytes.indexOf("idx1"));
  EXPECT_EQ(info.PadBytes(), 8);
  // The RIFF size excludes the 8 bytes of the "RIFF" id and the size field itself.
  EXPECT_EQ(info.RIFFsize(), bytes.size() - 8);
  EXPECT_EQ(info.AVIINFO_addr(), 33);
  EXPECT_EQ(info.FileSize(), bytes.size());
  EXPECT_EQ(info.filename(), Path("info.avi"));
  ASSERT_NE(info.bmi_address(), nullptr);
  std::vector<int32_t> ids;
  EXPECT_EQ(info.GetInfoList(ids), 2);
  // The ids come back in the order the INFO chunks appear in the file.
  EXPECT_EQ(ids, (std::vector<int32_t>{Code("ICRD"), Code("INAM")}));
  EXPECT_EQ(info.QueryInfo(Code("ICRD")), "2024-05-01");
  EXPECT_EQ(info.QueryInfo(Code("INAM")), "Heat 3");
  EXPECT_EQ(info.QueryInfo(Code("ICMT")), "");
}

TEST_F(AviInfoTest, InterleavedDvTakesItsSizeFromTheBufferSize) {
  Parts dv;
  dv.video_type = "iavs";
  dv.main.buffer = 120000;
  dv.main.streams = 1;
  dv.main.frames = 7800;
  clsAVIInfo info;
  ASSERT_TRUE(info.ReadFile(File(Avi(dv))));
  EXPECT_TRUE(info.iavs());
  EXPECT_EQ(info.Width(), 720);
  EXPECT_EQ(info.Height(), 480);
  EXPECT_EQ(info.FrameRate(), 29);
  EXPECT_EQ(info.VideoCodec(), "dvsd");
  // An interleaved DV stream gets its picture size from the buffer size, so no bitmap header
  // address is kept.
  EXPECT_EQ(info.bmi_address(), nullptr);
  // Streams and length come from the main header, as for any AVI.
  EXPECT_EQ(info.NumStreams(), 1);
  EXPECT_EQ(info.NumFrames(), 7800);
  // The length uses the main header's 40000 µs per frame, not the 29 fps reported for the DV path:
  // 7800 × 0.04 = 312 s.
  EXPECT_EQ(info.PlayLength(), 312);
  // The next file is not taken for interleaved DV because this one was.
  ASSERT_TRUE(info.ReadFile(File(Avi({}))));
  EXPECT_FALSE(info.iavs());
  EXPECT_EQ(info.Width(), 352);
  EXPECT_EQ(info.FrameRate(), 25);
}

TEST_F(AviInfoTest, OpenDmlHeaderCountsTheFramesOfEveryRiffList) {
  // A writer past 1 GB counts in the main header only the first RIFF
  // list's frames (7458 of 7800 at 25 fps).
  const QByteArray dmlh = Chunk("dmlh", riff::Le32(7800) + QByteArray(244, '\0'));
  struct Case {
    const char* what;
    QByteArray type;
    QByteArray odml;
    int32_t frames;
    int32_t seconds;
  } cases[] = {
      {"no OpenDML header", "vids", {}, 7458, 298},
      {"OpenDML header", "vids", dmlh, 7800, 312},
      {"interleaved DV with an OpenDML header", "iavs", dmlh, 7800, 312},
      {"OpenDML header of 0 frames", "vids", Chunk("dmlh", QByteArray(248, '\0')), 7458, 298},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts p;
    p.video_type = c.type;
    p.main.frames = 7458;
    p.main.buffer = 144000;
    p.odml = c.odml;
    clsAVIInfo info;
    ASSERT_TRUE(info.ReadFile(File(Avi(p))));
    EXPECT_EQ(info.NumFrames(), c.frames);
    EXPECT_EQ(info.PlayLength(), c.seconds);
  }
}

TEST_F(AviInfoTest, DamagedFilesAreToldAndNotTaken) {
  struct Case {
    const char* what;
    QByteArray bytes;
    bool result;
    QString error;  // the start of the one ReadError, or none
  };
  Parts no_duration;
  // A frame duration of 0 must not be divided by; the file is still taken, and the rate and length
  // read as 0 (checked after the loop).
  no_duration.main.us_per_frame = 0;
  Parts palette;
  // The 300-entry palette is 300 × 4 = 1200 bytes; the reader refuses it with a single palette
  // error.
  palette.video_format = riff::Bitmap_Header(352, 288, 8, "RLE ", 300) + QByteArray(1200, 'p');
  Parts small_palette;
  // At depth 4, the 64 bytes are 16 four-byte entries, which the reader accepts without error.
  small_palette.video_format = riff::Bitmap_Header(352, 288, 4, "RLE ") + QByteArray(64, 'p');
  Parts no_movie;
  no_movie.movie = false;
  Parts long_info;
  long_info.info = Chunk("ICMT", "short", 5000000);
  QByteArray not_avi = Avi({});
  // Offset 8 is the RIFF form type that follows "RIFF" and the size field; replacing "AVI " with
  // "WAVE" makes the header check fail.
  not_avi.replace(8, 4, "WAVE");
  const Case cases[] = {
      {"no frame duration", Avi(no_duration), true, {}},
      {"a palette of 16", Avi(small_palette), true, {}},
      {"a palette of 300 colours", Avi(palette), false, "The palette of the video format chunk"},
      {"no movie list", Avi(no_movie), false, {}},
      {"INFO text longer than the file", Avi(long_info), false, "The INFO chunk \"ICMT\""},
      {"not an AVI", not_avi, false, "Incorrect AVI header"},
      {"empty", {}, false, "File not found or contains no data!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clsAVIInfo info;
    const QStringList& errors = Errors(info);
    EXPECT_EQ(info.ReadFile(File(c.bytes)), c.result);
    if (c.error.isEmpty()) {
      EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
    } else {
      ASSERT_EQ(errors.size(), 1);
      EXPECT_TRUE(errors[0].startsWith(c.error)) << qPrintable(errors[0]);
    }
    // A refused file leaves the fresh object's offsets and size at 0, with no values half read.
    if (!c.result) {
      EXPECT_EQ(info.MovieOffset(), 0);
      EXPECT_EQ(info.Width(), 0);
    }
  }
  clsAVIInfo info;
  ASSERT_TRUE(info.ReadFile(File(Avi(no_duration))));
  EXPECT_EQ(info.FrameRate(), 0);
  EXPECT_EQ(info.PlayLength(), 0);
  EXPECT_EQ(info.NumFrames(), 3);
}

TEST_F(AviInfoTest, FormatTimeAndFourCharacterCodes) {
  // Times under an hour print as two-digit minutes and seconds; 3725 s prints as 1:02:05, and
  // 90061 s (1 day, 1 h, 1 min, 1 s) gains a leading day field.
  const std::pair<int32_t, const char*> times[] = {
      {3725, "1:02:05"},  {90061, "1:01:01:01"}, {59, "00:59"},
      {86400, "1:00:00"}, {3600, "1:00:00"},     {0, "00:00"},
  };
  for (const auto& [seconds, text] : times)
    EXPECT_EQ(clsAVIInfo::FormatTime(seconds), text) << seconds;
  // Strings that are not exactly four characters long map to 0.
  EXPECT_EQ(clsAVIInfo::FourCCToLong(QStringLiteral("abc")), 0);
  EXPECT_EQ(clsAVIInfo::FourCCToLong(QStringLiteral("abcde")), 0);
  EXPECT_EQ(clsAVIInfo::FourCCToLong(QStringLiteral("dvsd")), 0x64737664);
  EXPECT_EQ(clsAVIInfo::LongToFourCC(clsAVIInfo::FourCCToLong(QStringLiteral("dvsd"))), "dvsd");
  // TrimNull keeps only the text before the first NUL.
  EXPECT_EQ(clsAVIInfo::TrimNull(QString::fromLatin1("ab\0cd", 5)), "ab");
}

TEST_F(AviInfoTest, CodecListIsBuiltOnceAndLookedUpWithoutRegardToCase) {
  clsAVIInfo info;
  EXPECT_EQ(info.NumCodecs(), 236);
  // The second call returns the same count, so the code list is not filled a second time.
  EXPECT_EQ(info.NumCodecs(), 236);
  const std::pair<const char*, const char*> lookups[] = {
      {"CVID", "Radius Cinepak"},
      {"cvid", "Radius Cinepak"},
      {"MJPG", "IBM Motion JPEG including Huffman Tables"},
      {"MSVC", "Microsoft Video 1"},
      {"WHAM", "Microsoft Video 1"},
      {"dvsd", "Pinacle systems DV"},
      {"CDVC", "Canopus DV"},
      {"IV32", "Ligos Indeo 3"},
      {"H269", "Intel ITU H.26x conferencing"},
      {"XVID", "XviD open source MPEG-4"},
      {"Y8  ", "Greyscale video"},
      {"msdv", "Unknown"},
      {"ZZZZ", "Unknown"},
      {"abc", ""},
      {"abcde", ""},
  };
  for (const auto& [code, name] : lookups)
    EXPECT_EQ(info.CodecToName(QString::fromLatin1(code)), name) << code;
  // Four NULs name uncompressed video; a four-letter code missing from the table gives "Unknown",
  // while any other length gives an empty string.
  EXPECT_EQ(info.CodecToName(QString(4, QChar(u'\0'))), "Uncompressed");
}

TEST_F(AviInfoTest, AudioTagAndInfoIdNames) {
  EXPECT_EQ(kv::avi::Wave_Format_Count(), 138);
  const std::pair<uint16_t, const char*> tags[] = {
      {0, "Unknown Microsoft format"},
      {1, "Microsoft PCM"},
      {2, "Microsoft ADPCM"},
      {3, "Microsoft IEEE float"},
      {6, "CCITT A-Law"},
      {7, "CCITT u-Law"},
      {85, "MPEG Layer-3"},
      {353, "Windows Media Audio V2"},
      {0xFFFE, "Microsoft extensible"},
      {0xFFFF, "Development stage codec"},
      {10, "Unknown audio format"},
      {8193, "Unknown audio format"},
  };
  // Tags missing from the table give "Unknown audio format", which differs from tag 0's own name.
  for (const auto& [tag, name] : tags) EXPECT_EQ(kv::avi::Wave_Format_Name(tag), name) << tag;

  // Through a file's stored format.
  Parts extensible;
  extensible.audio_format = riff::Wave_Format(0xFFFE, 2, 48000, 192000);
  clsAVIInfo info;
  ASSERT_TRUE(info.ReadFile(File(Avi(extensible))));
  EXPECT_EQ(info.AudiCodecFromFormat(), "Microsoft extensible");

  EXPECT_EQ(clsAVIInfo::GetInfoName(Code("ICRD")), "Creation date");
  EXPECT_EQ(clsAVIInfo::GetInfoName(Code("INAM")), "Name/Title");
  EXPECT_EQ(clsAVIInfo::GetInfoName(Code("DISP")), "Sound Scheme title");
  // Ids missing from the name table come back as their decimal number; the lowercase "icrd" is not
  // matched to "ICRD".
  EXPECT_EQ(clsAVIInfo::GetInfoName(Code("icrd")), QString::number(Code("icrd")));
}
