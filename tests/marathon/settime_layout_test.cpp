// The set-time window's boxes: the elapsed time, at its longest, shown whole.
#include <QFontMetrics>
#include <QLabel>

#include "marathon/frm_kavelund_marathon_settime.h"
#include "marathon_window_fixture.h"
#include "support/screen_size.h"

namespace kvtest {
namespace {

// Each test builds the set-time window on the data folder with a FakeReplay. It then checks that
// the elapsed label fits its widest texts.
class SetTimeLayout : public MarathonWindows {
 protected:
  void TearDown() override {
    window.reset();
    MarathonWindows::TearDown();
  }
  FakeReplay replay;
  std::unique_ptr<Frm_Kavelund_Marathon_settime> window;
};

TEST_F(SetTimeLayout, TheElapsedTimeBoxShowsItsLongestTextWhole) {
  window = std::make_unique<Frm_Kavelund_Marathon_settime>(data.Folder(), replay);
  window->show();
  QCoreApplication::processEvents();
  QLabel& elapsed = *window->Label_elapsed;
  // The longest times of a day: two-digit hours, before and after the start.
  struct Case {
    const char* start;
    int32_t shown_ms;
    const char* text;
  };
  // 86399990 ms after a 00:00:00 start is 23:59:59.99, and 0 ms against a 23:59:59 start is the
  // negative extreme. 44211300 ms is 12:16:51.3. Positive times lead with a space where negative
  // ones show the minus.
  const Case cases[] = {{"00:00:00", 86399990, " 23:59:59,99"},
                        {"23:59:59", 0, "-23:59:59,00"},
                        {"00:00:00", 44211300, " 12:16:51,30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    window->Take_Heat(
        {1, QStringLiteral("X"), QStringLiteral("Men K1"), QString::fromLatin1(c.start)});
    window->Set_Heattime(QStringLiteral("heat time"), c.shown_ms);
    ASSERT_EQ(elapsed.text(), QString::fromLatin1(c.text));
    const QFontMetrics fm(elapsed.font());
    // Both the advance width and the ink bounding box must fit the label's contents rect, and the
    // label must lie inside its parent.
    EXPECT_LE(fm.horizontalAdvance(elapsed.text()), elapsed.contentsRect().width());
    EXPECT_LE(fm.boundingRect(elapsed.text()).width(), elapsed.contentsRect().width());
    EXPECT_TRUE(elapsed.parentWidget()->rect().contains(elapsed.geometry()));
  }
  Save_Screen(QStringLiteral("settime_elapsed"));
}

}  // namespace
}  // namespace kvtest
