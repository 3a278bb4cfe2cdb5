// QD4 files: opening, the header's text fields and the frames.
#include "imaging/dib_section.h"
#include "older_files.h"
#include "support/qd3_read_fixture.h"

using namespace olderfiles;

class Qd4FileTest : public qd3read::ReadTest {
 protected:
  // Every call writes the file built from plan (the defaults when plan is empty) to the same a.qd4
  // path, replacing the file before it, so each case starts from an unchanged file.
  QString Qd4(const Qd4_Plan& plan = {}) {
    Write(Path("a.qd4"), Qd4_File(plan));
    return Path("a.qd4");
  }
};

TEST_F(Qd4FileTest, OpensWithItsHeadersSizesAndTexts) {
  const QString path = Qd4();
  // The 188-byte header is followed by three frames. Each frame is 720*3*576 = 1244160 pixel bytes
  // plus 60 more, which makes 1244220 bytes, the same sum the frame offset further down uses.
  ASSERT_EQ(Read(path).size(), 188 + 3 * 1244220);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  // Opening must raise no dialog. If one appears, the last message is printed with the failure.
  EXPECT_TRUE(dialogs_.messages.empty()) << qPrintable(dialogs_.Last());
  EXPECT_EQ(v.num_Frames(), 3);
  EXPECT_EQ(v.Width(), 720);
  EXPECT_EQ(v.Height(), 576);
  EXPECT_EQ(v.Player_name(), "Anna");
  EXPECT_EQ(v.Must_Print(), "print me");
  // The plain and the QD4-specific getters both return the must-print text.
  EXPECT_EQ(v.QD4_Must_Print(), "print me");
  EXPECT_EQ(v.Selection_box(), "box");
}

TEST_F(Qd4FileTest, ClearingTheMustPrintTextTouchesOnlyItsField) {
  const QString path = Qd4();
  const QByteArray before = Read(path);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  v.Clear_QD4_Must_Print();
  QByteArray expected = before;
  // Clearing turns the 50-byte must-print field at offset 68 into zeros, and every other byte of
  // the file must stay as it was.
  expected.replace(68, 50, QByteArray(50, '\0'));
  EXPECT_EQ(Read(path), expected);
}

TEST_F(Qd4FileTest, TextFieldsTakeWhatFitsAndRefuseTheRest) {
  const QByteArray fifty(50, 'm');
  // Each case writes one header field and gives its place: the player name is at 38 (30 bytes),
  // must-print at 68 (50 bytes) and the selection box at 118 (20 bytes). Text that exactly fills a
  // field is stored without a terminator. Text one character longer is refused with one dialog,
  // and the field keeps its old text padded with zeros.
  struct Case {
    const char* what;
    std::function<void(cls_VideoFile_handler&)> write;
    qsizetype offset, size;
    QByteArray field;  // the field afterwards
    bool refused;
  } cases[] = {
      {"must-print of 50", [&](auto& v) { v.Write_QD4_MustPrint(QString::fromLatin1(fifty)); }, 68,
       50, fifty, false},
      {"must-print of 51", [](auto& v) { v.Write_QD4_MustPrint(QString(51, u'm')); }, 68, 50,
       QByteArray("print me").leftJustified(50, '\0'), true},
      {"player of 30", [](auto& v) { v.Player_name(QString(30, u'p')); }, 38, 30,
       QByteArray(30, 'p'), false},
      {"player of 31", [](auto& v) { v.Player_name(QString(31, u'p')); }, 38, 30,
       QByteArray("Anna").leftJustified(30, '\0'), true},
      {"selection of 3", [](auto& v) { v.Selection_box(QStringLiteral("sel")); }, 118, 20,
       QByteArray("sel").leftJustified(20, '\0'), false},
      {"selection of 21", [](auto& v) { v.Selection_box(QString(21, u's')); }, 118, 20,
       QByteArray("box").leftJustified(20, '\0'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Qd4();
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(path));
    // Clearing the messages left by opening means only the write's refusal gets counted.
    dialogs_.messages.clear();
    c.write(v);
    const QByteArray after = Read(path);
    EXPECT_EQ(after.mid(c.offset, c.size), c.field);
    EXPECT_EQ(dialogs_.messages.size(), c.refused ? 1u : 0u);
  }
}

TEST_F(Qd4FileTest, EmptyMustPrintKeepsTheFieldAndRewritesTheHeader) {
  const QString path = Qd4();
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  // A change made behind the object's back is undone by the rewrite.
  Patch(path, 150, "UNUSED");
  // An empty must-print keeps the field's text but still writes the header out from the object's
  // copy. That rewrite turns the patched bytes at 150 back into "unused".
  v.Write_QD4_MustPrint(QString());
  const QByteArray after = Read(path);
  EXPECT_EQ(after.mid(150, 6), "unused");
  EXPECT_EQ(after.mid(68, 8), "print me");
}

TEST_F(Qd4FileTest, FramesAreDrawnAndCommented) {
  // Small frames keep the arithmetic short: each frame is 64*3*32 + 60 = 6204 bytes.
  const QString path = Qd4({.width = 64, .height = 32, .frames = 3});
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  cDIBSection box;
  box.Create(128, 64);
  v.Draw_QD4_Frame(2, *box.hDC());
  EXPECT_EQ(qd3read::Grey(box.hDC(), 70, 30), 20);
  // Drawing a frame also loads the comment that is read here.
  EXPECT_EQ(v.QD4_Frame_Comment(), "frame 2");
  v.QD4_Frame_Comment(QStringLiteral("finish"));
  // Frame 2 starts after the header and one frame: 188 + 6204 = 6392. Its 30-byte comment field
  // begins 6 bytes into the frame.
  const qsizetype frame2 = 188 + (64 * 3 * 32 + 60);
  EXPECT_EQ(Read(path).mid(frame2 + 6, 30), QByteArray("finish").leftJustified(30, '\0'));
  // A 31-character comment does not fit in 30 bytes, so it is refused and "finish" stays.
  v.QD4_Frame_Comment(QString(31, u'c'));
  EXPECT_EQ(Read(path).mid(frame2 + 6, 6), "finish");
  // Frame numbers below 1 draw the first frame.
  v.Draw_QD4_Frame(0, *box.hDC());
  EXPECT_EQ(qd3read::Grey(box.hDC(), 70, 30), 10);
}
