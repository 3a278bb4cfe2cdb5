// The two message logs: a ring of the newest lines and its text box.
#include "capturewindow/rolling_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "core/vb.h"

namespace {

// Tests a ring that keeps only the newest lines up to the count given to Set_Lines. Lines reads
// the ring back through its 1-based Text_line. The cases check the order of kept lines, that an
// index outside the lines held throws, and that Display_Lines fills a plain text box scrolled to
// its end.
QStringList Lines(const Class_rolling_text& ring) {
  QStringList out;
  // Index 1 is the oldest line held and Num_Used_Lines the newest.
  for (int16_t k = 1; k <= ring.Num_Used_Lines(); ++k) out << ring.Text_line(k);
  return out;
}

TEST(RollingText, KeepsTheNewestLinesOldestFirst) {
  struct Case {
    int added;
    QStringList expected;
  } cases[] = {
      {0, {}},
      {3, {"1", "2", "3"}},
      {10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {11, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
      {12, {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
      {25, {"16", "17", "18", "19", "20", "21", "22", "23", "24", "25"}},
  };
  // With room for 10, adding 12 drops "1" and "2" and leaves 3 to 12, and adding 25 leaves 16 to
  // 25.
  for (const Case& c : cases) {
    Class_rolling_text ring;
    ring.Set_Lines(10);
    for (int i = 1; i <= c.added; ++i) ring.Add_Line(QString::number(i));
    EXPECT_EQ(Lines(ring), c.expected) << c.added << " lines added";
  }
}

TEST(RollingText, AskingForALineItDoesNotHoldIsAnError) {
  Class_rolling_text ring;
  ring.Set_Lines(10);
  ring.Add_Line("only");
  // 0 and -1 are below the first index and 2 is past the single line held.
  for (int16_t k : {0, 2, -1}) EXPECT_THROW(ring.Text_line(k), vb::Error) << k;
}

TEST(RollingText, TheBoxShowsTheLinesAsPlainTextWithTheNewestLast) {
  QPlainTextEdit box;
  box.resize(200, 60);
  Class_rolling_text ring;
  ring.Set_Lines(10);
  ring.Add_Line("<b>Kavelund Start</b>");
  Display_Lines(ring, &box);
  // The markup stays literal in plain text, and each line ends with a newline.
  EXPECT_EQ(box.toPlainText(), "<b>Kavelund Start</b>\n");

  for (int i = 2; i <= 12; ++i) ring.Add_Line(QStringLiteral("line %1").arg(i));
  Display_Lines(ring, &box);
  EXPECT_TRUE(box.toPlainText().startsWith("line 3\n"));
  EXPECT_TRUE(box.toPlainText().endsWith("line 12\n"));
  // Scrolled to the end: the newest line is in view.
  box.show();
  QCoreApplication::processEvents();
  // At 60 pixels high the ten lines overflow the box, so the scroll bar has a range and the next
  // check is not 0 equal to 0.
  ASSERT_GT(box.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
}

}  // namespace
