// The information text of files of every kind, writing an AVI text chunk
// back, and the synchronisation members.
#include <QLocale>

#include "imaging/dib_section.h"
#include "older_files.h"
#include "riff_files.h"
#include "support/qd3_read_fixture.h"
#include "videofile/cls_avi_info.h"

using namespace olderfiles;

namespace {

// A number as the information text writes it.
QString Decimal(const char* text) {
  // Swaps '.' for the system locale's decimal point, so "0.3" matches text written under a locale
  // that uses a comma.
  return QString::fromLatin1(text).replace(u'.', QLocale::system().decimalPoint());
}

}  // namespace

class OlderMembersTest : public qd3read::ReadTest {
 protected:
  // Writes `frames` flat grey 625-line DV frames (luma 100) back to back as a raw DV file and
  // returns its path.
  QString Dv(const QString& name, int frames) {
    QByteArray bytes;
    for (int n = 1; n <= frames; ++n) bytes += Dv_Frame(false, 100);
    Write(Path(name), bytes);
    return Path(name);
  }
};

TEST_F(OlderMembersTest, InformationTextOfEachKind) {
  {
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(Dv("clip.dv", 2)));
    // Two 144000-byte frames are 288000 bytes, which the text rounds to 0.3. At 40 ms a frame they
    // last 0.08 s, shown as 0.1.
    EXPECT_EQ(v.Property_String(), "File name : " + Path("clip.dv") +
                                       "\r\nFile size= " + Decimal("0.3") +
                                       " mByte\r\nNum frames = 2\r\nDimensions w*h = 720 * 576\r\n"
                                       "NTSC: False\r\nClip length = " +
                                       Decimal("0.1") + " sec\r\n");
  }
  // With one stream the frame count reads "2"; with two streams it reads "2*2", frames times
  // streams.
  for (const int streams : {1, 2}) {
    SCOPED_TRACE(streams);
    const QString path = Path(QStringLiteral("s%1.qd1").arg(streams));
    Write(path, Qdx_File(Qdx_Document(static_cast<int16_t>(streams), 2), streams, 2));
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(path));
    const QString text = v.Property_String();
    EXPECT_TRUE(text.contains(streams == 1
                                  ? QStringLiteral("\r\nNum frames = 2\r\nNum streams = 1\r\n")
                                  : QStringLiteral("\r\nNum frames = 2*2\r\nNum streams = 2\r\n")))
        << qPrintable(text);
    // The comments come from the handler itself, so the check pins only their order and
    // separators.
    EXPECT_TRUE(text.contains("\r\nFps = 25\r\nComment1= " + v.comment(1) + "\r\nComment2= " +
                              v.comment(2) + "\r\nComment3= " + v.comment(3) + "\r\n"))
        << qPrintable(text);
    EXPECT_TRUE(text.contains("\r\nWide-screen = False\r\n")) << qPrintable(text);
    // Only a second stream adds an offset line. Note the two spaces before its 0.
    const QString second = streams == 2 ? QStringLiteral("Stream 2 offset =  0\r\n") : QString();
    EXPECT_TRUE(text.endsWith("Selection start/end = 0/0\r\nSpecial application =  " + v.SpecApp() +
                              "\r\n" + second))
        << qPrintable(text);
  }
  {
    cls_VideoFile_handler v;
    // The QD3 heat is named and then opened through Open_RGB_File. Its text starts with File_size
    // and has no file name line.
    v.File_name(Write_Heat("heat.qd3"));
    v.Open_RGB_File();
    const QString text = v.Property_String();
    EXPECT_TRUE(text.startsWith("File_size: ")) << qPrintable(text);
    EXPECT_FALSE(text.contains("File name : "));
    EXPECT_TRUE(text.contains("\r\nProgressive : True\r\nFrames : 5\r\nDimensions : 48*64\r\n"))
        << qPrintable(text);
    EXPECT_TRUE(text.contains("\r\nComment : Selection start/end = ")) << qPrintable(text);
  }
  {
    Write(Path("p.qd4"), Qd4_File({}));
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(Path("p.qd4")));
    // The default plan's rows are ((720*3+3)&~3) = 2160 bytes, and 2160*576 = 1244160. The frame
    // num shows 77, the value Qd4_File writes at header offset 30, not the plan's 3 frames.
    EXPECT_TRUE(v.Property_String().endsWith(
        "\r\nVideo frame dimension: 720*576\r\nVideo frame size: 1244160\r\nVideo frame num: 77"))
        << qPrintable(v.Property_String());
  }
  {
    // An AVI file is never opened with its frame duration and count.
    Write(Path("a.avi"), riff::Dv_Avi({Marked_Frame(1, 1)}).bytes);
    cls_VideoFile_handler v;
    v.File_name(Path("a.avi"));
    // The frame count and fourcc the text shows are checked after AVI_Info reads the file here.
    v.Open_File_Clean();
    ASSERT_TRUE(v.AVI_Info().ReadFile(Path("a.avi")));
    const QString text = v.Property_String();
    EXPECT_TRUE(text.contains("\r\nNum frames = 1\r\n")) << qPrintable(text);
    EXPECT_TRUE(text.endsWith("\r\nFourcc = dvsd\r\nHas XML chunk = False\r\n"))
        << qPrintable(text);
  }
}

TEST_F(OlderMembersTest, TextBufferGoesBackIntoItsOwnChunk) {
  const riff::DvAvi avi =
      riff::Dv_Avi({Marked_Frame(1, 1), Marked_Frame(2, 1)}, {"first text!!", "second"});
  const QString path = Path("t.avi");
  Write(path, avi.bytes);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_File_Clean();
  // Without a text stream nothing is written.
  v.Rewrite_Text_Buffer(1);
  EXPECT_EQ(Read(path), avi.bytes);

  // Info, chunks and indexes are read and frame 1 is loaded, so its text is in the buffer.
  // Rewriting it must restore the bytes patched below.
  ASSERT_TRUE(v.AVI_Info().ReadFile(path));
  v.Parse_Chunks();
  ASSERT_TRUE(v.Get_AVI_indexes(path));
  v.Read_Frame(1);
  // The 8 skips the chunk's four-byte id and four-byte size, reaching its data.
  const qsizetype text1 = avi.text_chunks[0] + 8;
  Patch(path, text1, "XXXXX");
  v.Rewrite_Text_Buffer(1);
  EXPECT_EQ(Read(path), avi.bytes);

  dialogs_.messages.clear();
  // Rewriting into frame 2's chunk, which holds the shorter "second", is refused with a message,
  // and the file stays as it was.
  v.Rewrite_Text_Buffer(2);
  EXPECT_EQ(dialogs_.Last(), "Text buffer overflow at rewrite!");
  EXPECT_EQ(Read(path), avi.bytes);

  // The read-only flag alone blocks the write, so the patched bytes stay on disk.
  v.Read_only(true);
  Patch(path, text1, "XXXXX");
  v.Rewrite_Text_Buffer(1);
  EXPECT_EQ(dialogs_.Last(), "AVI file is read only");
  EXPECT_EQ(Read(path).mid(text1, 5), "XXXXX");
}

TEST_F(OlderMembersTest, TimesAndPercentagesBecomeFieldsAndFrames) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Dv("s.dv", 10)));
  // 20 ms per field; half-way values go to the even field.
  const std::pair<float, int16_t> times[] = {{0, 1}, {30, 2}, {50, 4}, {70, 4}, {180, 10}};
  // Each field is ms / 20 + 1 rounded half to even: 30 gives 2.5 → 2, 50 gives 3.5 → 4, 70 gives
  // 4.5 → 4, 180 gives 10. xCurrent follows each result.
  for (const auto& [ms, field] : times) {
    EXPECT_EQ(v.Synch_time(ms), field) << ms;
    EXPECT_EQ(v.xCurrent(), field) << ms;
  }
  // Ten frames are 20 fields. 50% is field 10, and 33% is 6.6, rounded to 7.
  EXPECT_EQ(v.Synch_percentage(50).toInt(), 10);
  EXPECT_EQ(v.xCurrent(), 10);
  EXPECT_EQ(v.Synch_percentage(33).toInt(), 7);

  const std::pair<int16_t, int16_t> models[] = {{-5, 1}, {0, 1}, {3, 3}, {12, 10}};
  v.Video_Offset(-2);
  // Results equal the model number clamped to frames 1..10, so the +2 passed in cancels the -2
  // offset: -5 gives 1, 12 gives 10.
  for (const auto& [model, frame] : models) EXPECT_EQ(v.Synch_model(model + 2), frame) << model;

  cDIBSection box;
  box.Create(72, 58);
  v.Draw_Frame(4, *box.hDC());
  // Frame 4 starts after three 40 ms frames, so 120 ms, formatted as 0.12 seconds.
  EXPECT_EQ(v.Effective_time(), 120);
  EXPECT_EQ(v.Formatted_Time(), Decimal("0.12"));

  // Without a file there is no field duration to divide by.
  cls_VideoFile_handler none;
  const QString reports = Last_Report();
  // A handler with no file returns 0 and reports the failure under the Synch_time name.
  EXPECT_EQ(none.Synch_time(100), 0);
  EXPECT_TRUE(Last_Report().contains("Synch_time of Class Module cls_AVI_handler"))
      << qPrintable(Last_Report());
}
