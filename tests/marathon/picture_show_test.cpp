// The start window's picture show: the zoom steps for a stage width, the
// waits of the fade, and a show that runs on its timer while events go on.
#include "marathon/picture_show.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "marathon/startup_pictures.h"

namespace {

using kvmar::Picture_Show;

// For a stage 723 wide the steps run from 9x6 up to 714x477, 79 of them, and for 1000 there are
// 100 ending at 904x604; a stage 9 wide leaves no step narrower than itself, so the list is empty.
TEST(PictureShow, ZoomStopsAtTheLastStepNarrowerThanTheStage) {
  std::vector<QSize> sizes = Picture_Show::Zoom_Sizes(723);
  ASSERT_EQ(sizes.size(), 79u);
  EXPECT_EQ(sizes.front(), QSize(9, 6));
  EXPECT_EQ(sizes.back(), QSize(714, 477));
  sizes = Picture_Show::Zoom_Sizes(1000);
  ASSERT_EQ(sizes.size(), 100u);
  EXPECT_EQ(sizes.back(), QSize(904, 604));
  EXPECT_TRUE(Picture_Show::Zoom_Sizes(9).empty());
}

// The waits of all kBlendSteps fade steps add up to 1770 ms, the same as 59 + 58 + ... + 0, with
// the first step waiting 59 ms and step 60 not at all.
TEST(PictureShow, FadeWaitsShortenToNothing) {
  int total = 0;
  for (int a = 1; a <= Picture_Show::kBlendSteps; ++a) total += Picture_Show::Blend_Wait_Ms(a);
  EXPECT_EQ(Picture_Show::Blend_Wait_Ms(1), 59);
  EXPECT_EQ(Picture_Show::Blend_Wait_Ms(60), 0);
  EXPECT_EQ(total, 1770);
}

// A second 50 ms timer counts its ticks only while the show is unfinished, so the count shows
// whether other events were handled during the show.
TEST(PictureShow, RunsOnItsTimerAndEventsGoOnMeanwhile) {
  Picture_Show show;
  std::vector<QSize> zooms;
  std::vector<int> alphas;
  bool finished = false;
  int ticks_during_show = 0;
  QObject::connect(&show, &Picture_Show::Zoomed, [&](QSize s) { zooms.push_back(s); });
  QObject::connect(&show, &Picture_Show::Blended, [&](int a) { alphas.push_back(a); });
  QObject::connect(&show, &Picture_Show::Finished, [&] { finished = true; });
  QTimer other;
  QObject::connect(&other, &QTimer::timeout, [&] { ticks_during_show += !finished; });
  other.start(50);
  QElapsedTimer clock;
  clock.start();
  show.Start(723);
  // Start only schedules the show, so no signal can have fired before events are processed.
  EXPECT_TRUE(zooms.empty());  // nothing is drawn before the event loop runs
  // The 10 second cap turns a show that never finishes into a failed assertion rather than a hung
  // test.
  while (!finished && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  ASSERT_TRUE(finished);
  // The show lasts at least the 1770 ms of fade waits plus another 500 ms.
  EXPECT_GE(clock.elapsed(), 1770 + 500);
  EXPECT_EQ(zooms.size(), 79u);
  ASSERT_EQ(alphas.size(), 155u);
  EXPECT_EQ(alphas.front(), 1);
  EXPECT_EQ(alphas.back(), 155);
  // More than 20 ticks of a 50 ms timer means over a second of other events ran while the show was
  // going.
  EXPECT_GT(ticks_during_show, 20);
  EXPECT_FALSE(show.Running());
}

// Each of the kStartPictures pictures is 900x600 and has a name.
TEST(PictureShow, FivePicturesOfTheirOwnSize) {
  for (int n = 1; n <= kvmar::kStartPictures; ++n) {
    const QImage picture = kvmar::Startup_Picture(n);
    EXPECT_EQ(picture.size(), QSize(900, 600)) << n;
    EXPECT_FALSE(kvmar::Startup_Picture_Name(n).isEmpty());
  }
  // The last one is black and white.
  const QImage bw = kvmar::Startup_Picture(5);
  // Samples every 37th row down column 450; a grey pixel has equal red, green and blue.
  for (int y = 0; y < bw.height(); y += 37) {
    const QRgb px = bw.pixel(450, y);
    EXPECT_TRUE(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px)) << y;
  }
  // Pictures 2 and 4 must not be the same image.
  EXPECT_NE(kvmar::Startup_Picture(2), kvmar::Startup_Picture(4));
}

}  // namespace
