// The progress window: caption, percent range and layout on resize.
#include "coreui/progress_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>

namespace {

TEST(ProgressForm, PercentOutsideRangeIsIgnored) {
  Frm_progress form;
  // Values outside 0..100 leave the bar at the last good value, 40; both ends of the range are
  // accepted.
  form.Set_Percent(40);
  for (int16_t bad : {int16_t(101), int16_t(-1), int16_t(32767)}) {
    form.Set_Percent(bad);
    EXPECT_EQ(form.ProgressBar1->value(), 40) << bad;
  }
  form.Set_Percent(0);
  EXPECT_EQ(form.ProgressBar1->value(), 0);
  form.Set_Percent(100);
  EXPECT_EQ(form.ProgressBar1->value(), 100);
}

TEST(ProgressForm, CaptionSetWhileHiddenShowsWhenVisible) {
  Frm_progress form;
  // The window has no frame, and a caption set before show() appears once the window is visible.
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  form.Set_Caption(QStringLiteral("Writing frames to file"));
  EXPECT_FALSE(form.isVisible());
  form.show();
  EXPECT_EQ(form.Text_caption->text(), QStringLiteral("Writing frames to file"));
}

// At 600 wide the bar is about 420 wide and sits at x about 60, one third of the 180 left over.
// The caption spans the width less 40/15 and starts at x = 1.
TEST(ProgressForm, WiderWindowKeepsBarAtOneThirdOfFreeWidth) {
  Frm_progress form;
  form.show();
  for (int width : {269, 600}) {
    form.resize(width, form.height());
    const QRect bar = form.ProgressBar1->geometry();
    EXPECT_NEAR(bar.width(), 0.7 * width, 1.0) << width;
    EXPECT_NEAR(bar.x(), (width - 0.7 * width) / 3.0, 1.0) << width;
    EXPECT_NEAR(form.Text_caption->width(), width - 40 / 15.0, 1.0) << width;
    EXPECT_EQ(form.Text_caption->x(), 1);
  }
}

}  // namespace
