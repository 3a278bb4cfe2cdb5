/*
 * Tests how Replay_Overlay draws lane markers, the goal line and its handles, the top delimiter
 * and the lap stamp into the g_Obj_Graphics overlay, and how it copies that overlay onto a
 * picture. Each test builds a scene with OverlayScene and wraps the view in a Replay, whose fields
 * become an Overlay_Target on each draw. It then calls Draw_Graphics and reads the result back
 * through OverlayScene::Upright or Pixel. Pixels left at kKey count as transparent: the blit shows
 * the picture through them and copies every other pixel over it.
 */
#include "imaging/overlay.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/event_log.h"
#include "core/station_settings.h"
#include "imaging/dib_section.h"
#include "support/overlay_scene.h"
#include "support/temp_data_folder.h"

using kvtest::kKey;
using kvtest::OverlayScene;
using kvtest::Rgb;

namespace {

// The colours the overlay draws, compared exactly against pixels read back.
constexpr kv::ColorRef kBlue = Rgb(0, 0, 255);
constexpr kv::ColorRef kRed = Rgb(255, 0, 0);
constexpr kv::ColorRef kWhite = Rgb(255, 255, 255);
constexpr kv::ColorRef kLightGrey = Rgb(200, 200, 200);
constexpr kv::ColorRef kStampBack = Rgb(255, 255, 192);
constexpr kv::ColorRef kGreen = Rgb(0, 255, 0);

// Builds the colour from the red, green and blue parts only, so alpha plays no part in the
// comparison.
kv::ColorRef At(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return Rgb(qRed(c), qGreen(c), qBlue(c));
}

// Clips the rectangle to the image first; both edges are inclusive.
int Count(const QImage& image, QRect r, kv::ColorRef colour) {
  int n = 0;
  r = r.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += At(image, x, y) == colour;
  return n;
}

// A picture of noise that never holds the key colour by chance in a way
// that matters: every pixel differs from what the overlay draws.
void Fill_Noise(kv::DeviceContext& dc, uint32_t seed) {
  // The fixed seed gives the same noise on every run. The mask keeps only 24 bits of colour.
  QRandomGenerator rng(seed);
  for (int y = 0; y < dc.Height(); ++y)
    for (int x = 0; x < dc.Width(); ++x) dc.SetPixelV(x, y, rng.generate() & 0xFFFFFF);
}

// The replay window as far as the overlay sees it.
struct Replay {
  // Held by reference, so the view must outlive the Replay.
  View_State& view;
  bool file_open = true;
  bool auto_detect = false;
  int16_t topdelim_y = 0;
  int16_t laps = 0;
  bool magnifier = true;
  int refreshes = 0;
  kv::DeviceContext* picture = nullptr;

  // Copies the current fields on each call, so changing a field takes effect on the next draw.
  Overlay_Target Target() {
    Overlay_Target t;
    t.picture = picture;
    // Captures this, so the Replay must outlive any target taken from it.
    t.refresh = [this] { ++refreshes; };
    t.file_open = file_open;
    t.auto_detect = auto_detect;
    t.topdelim_y = topdelim_y;
    t.lap = laps;
    t.magnifier_on = magnifier;
    return t;
  }
  // The refresh flag Draw_Graphics may set is dropped here; the magnifier test checks it directly.
  void Redraw(bool skip_lines = false) {
    bool refresh = false;
    Replay_Overlay::Draw_Graphics(refresh, skip_lines, view, Target());
  }
};

}  // namespace

// The known configuration: three markers in their three states, the goal line
// with handles in the live preview, the top delimiter and lap 3.
TEST(Overlay, KnownSceneRendersToPngAtTheExpectedPixels) {
  QTemporaryDir dir;
  auto render = [&](int16_t source, const QString& name) {
    OverlayScene scene(400, 300);
    // Source 1 shows the preview line with handles. Source 10 shows the file line without them.
    g_Current_File.Goal_Line_Source = source;
    scene.view.Preview_Goal_Line = {200, 20, 220, 280};
    scene.view.File_Goal_Line = {200, 20, 220, 280};
    scene.Add_Lane(0, 100, 50, 0);
    scene.Add_Lane(1, 100, 110, 65432);
    scene.Add_Lane(2, 100, 170, 100000002);
    Replay replay{scene.view};
    replay.auto_detect = true;
    replay.topdelim_y = 240;
    replay.laps = 3;
    replay.Redraw();
    const QString path = dir.filePath(name);
    // The overlay is saved to PNG and loaded back, so the checks run on what the file holds.
    EXPECT_TRUE(OverlayScene::Upright().save(path));
    return QImage(path);
  };
  const QImage preview = render(1, "preview.png");
  const QImage replay = render(10, "replay.png");
  ASSERT_EQ(preview.size(), QSize(400, 300));

  for (const QImage& png : {preview, replay}) {
    // Markers: grey at (100, 50) in its box, then blue, then red.
    EXPECT_EQ(At(png, 92, 50), kLightGrey);
    EXPECT_EQ(Count(png, QRect(0, 0, 87, 300), kLightGrey), 0);
    EXPECT_EQ(Count(png, QRect(114, 30, 20, 30), kLightGrey), 0);
    EXPECT_EQ(At(png, 92, 110), kWhite);
    EXPECT_GT(Count(png, QRect(85, 95, 30, 30), kBlue), 20);
    EXPECT_GT(Count(png, QRect(85, 155, 30, 30), kRed), 20);
    // The tick band of the first marker on rows 62 to 64 only.
    for (int y : {62, 63, 64}) EXPECT_GT(Count(png, QRect(120, y, 60, 1), kRed), 20) << y;
    for (int y : {61, 65}) EXPECT_EQ(Count(png, QRect(120, y, 60, 1), kRed), 0) << y;
    // The top delimiter from 5 % to 95 % of the width.
    EXPECT_EQ(At(png, 20, 240), kBlue);
    EXPECT_EQ(At(png, 380, 240), kBlue);
    // The delimiter runs from 5 % of 400 = 20 to 95 % = 380. Pixels 19 and 381 stay transparent.
    EXPECT_EQ(At(png, 19, 240), kKey);
    EXPECT_EQ(At(png, 381, 240), kKey);
    // The goal line in white somewhere on its way.
    EXPECT_GT(Count(png, QRect(205, 140, 10, 1), kWhite), 0);
    // "Lap: 3" in green on the stamp's light yellow, at 75 % and 92 %.
    EXPECT_EQ(At(png, 300, 276), kStampBack);
    // The stamp's corner is at 75 % of 400 = 300 across and 92 % of 300 = 276 down; the pixels
    // just left of and just above it stay key.
    EXPECT_EQ(At(png, 299, 276), kKey);
    EXPECT_EQ(At(png, 300, 275), kKey);
    EXPECT_GT(Count(png, QRect(300, 276, 100, 24), kGreen), 20);
  }
  // The stamp is the text it should be.
  const QImage stamp = Replay_Overlay::Render_Lap_Stamp("Lap: 3");
  // The stamp is clipped to the 100 by 24 pixels left at the bottom right, and only that part is
  // compared.
  const QRect shown(300, 276, std::min(stamp.width(), 100), std::min(stamp.height(), 24));
  EXPECT_EQ(preview.copy(shown).convertToFormat(QImage::Format_RGB32),
            stamp.copy(0, 0, shown.width(), shown.height()));
  // Different text gives a different stamp.
  EXPECT_NE(stamp, Replay_Overlay::Render_Lap_Stamp("Lap: 8"));

  // Handles: a 12 x 12 blue outline around each end, only in the preview.
  EXPECT_EQ(At(preview, 194, 14), kBlue);
  EXPECT_EQ(At(preview, 205, 25), kBlue);
  EXPECT_EQ(At(preview, 214, 285), kBlue);
  EXPECT_EQ(At(preview, 193, 14), kKey);
  EXPECT_EQ(Count(replay, QRect(190, 10, 20, 20), kBlue), 0);
  EXPECT_EQ(Count(replay, QRect(210, 270, 20, 20), kBlue), 0);
}

TEST(Overlay, LaterItemsLieOverEarlierOnes) {
  OverlayScene scene(300, 300);
  g_Current_File.Goal_Line_Source = 10;
  scene.view.File_Goal_Line = {100, 0, 100, 299};  // through the marker's centre
  scene.Add_Lane(1, 100, 150, 65432);
  Replay replay{scene.view};
  replay.auto_detect = true;
  replay.topdelim_y = 150;  // through the marker too
  replay.Redraw();
  // Markers are drawn over the goal line, the delimiter over markers, and the stamp over the
  // delimiter.
  EXPECT_EQ(OverlayScene::Pixel(100, 140), kWhite) << "marker fill over the goal line";
  EXPECT_EQ(OverlayScene::Pixel(100, 100), kWhite) << "goal line away from the marker";
  EXPECT_EQ(OverlayScene::Pixel(92, 150), kBlue) << "delimiter over the marker";

  // Row 277 lies inside the stamp, which begins at row 276.
  replay.topdelim_y = 277;
  replay.laps = 3;
  replay.Redraw();
  EXPECT_EQ(OverlayScene::Pixel(230, 277), kStampBack) << "stamp over the delimiter";
}

TEST(Overlay, WhatEachSwitchLeavesOut) {
  struct Case {
    const char* name;
    std::function<void(Replay&)> setup;
    bool skip_lines;
    bool goal_line, handles, markers, delimiter, stamp;
  };
  // The flags list which items should appear. Hiding the goal line also hides its handles.
  // Marathon mode, hidden lanes and no open file each drop only the markers. skip_lines drops the
  // line, handles and markers but keeps the delimiter and stamp.
  const Case cases[] = {
      {"everything", [](Replay&) {}, false, true, true, true, true, true},
      {"goal line hidden", [](Replay& r) { r.view.Show_Goal_Line = false; }, false, false, false,
       true, true, true},
      {"marathon", [](Replay&) { kv::Station().Marathon_Mode = true; }, false, true, true, false,
       true, true},
      {"lanes hidden", [](Replay& r) { r.view.Show_Lanes = false; }, false, true, true, false, true,
       true},
      {"no file", [](Replay& r) { r.file_open = false; }, false, true, true, false, true, true},
      {"skip lines", [](Replay&) {}, true, false, false, false, true, true},
      {"replay goal line", [](Replay&) { g_Current_File.Goal_Line_Source = 10; }, false, true,
       false, true, true, true},
      {"no auto detect", [](Replay& r) { r.auto_detect = false; }, false, true, true, true, false,
       true},
      {"lap 0", [](Replay& r) { r.laps = 0; }, false, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    OverlayScene scene(300, 300);
    g_Current_File.Goal_Line_Source = 1;
    scene.view.Preview_Goal_Line = scene.view.File_Goal_Line = {250, 20, 250, 200};
    scene.Add_Lane(4, 60, 60, 65432);
    Replay replay{scene.view};
    replay.auto_detect = true;
    replay.topdelim_y = 230;
    replay.laps = 2;
    c.setup(replay);
    replay.Redraw(c.skip_lines);
    const QImage img = OverlayScene::Upright();
    // Each item has one probe: pixels on the line at x 250, a corner of the handle around (250,
    // 20), the marker's area, a point on the delimiter, and a point just inside the stamp at (225,
    // 276).
    EXPECT_EQ(Count(img, QRect(249, 100, 2, 1), kWhite) > 0, c.goal_line) << c.name;
    EXPECT_EQ(At(img, 244, 14) == kBlue, c.handles) << c.name;
    EXPECT_EQ(Count(img, QRect(40, 40, 40, 40), kBlue) > 0, c.markers) << c.name;
    EXPECT_EQ(At(img, 100, 230) == kBlue, c.delimiter) << c.name;
    EXPECT_EQ(At(img, 226, 277) == kStampBack, c.stamp) << c.name;
  }
}

TEST(Overlay, InvertedGoalLineIsDark) {
  OverlayScene scene(100, 100);
  scene.view.File_Goal_Line = {50, 0, 50, 99};
  scene.view.Invert_Goal_Line = true;
  Module_Kavelund::Draw_Goal_line(scene.view);
  // An inverted line is drawn in dark grey (25, 25, 25) and leaves no white anywhere.
  EXPECT_GT(Count(OverlayScene::Upright(), QRect(48, 50, 4, 1), Rgb(25, 25, 25)), 0);
  EXPECT_EQ(Count(OverlayScene::Upright(), QRect(0, 0, 100, 100), kWhite), 0);
}

TEST(Overlay, RefreshIsForcedWithTheMagnifierOff) {
  OverlayScene scene(50, 50);
  Replay replay{scene.view};
  bool refresh = false;
  // With the magnifier on, neither the caller's flag nor the refresh callback is touched.
  Replay_Overlay::Draw_Graphics(refresh, false, replay.view, replay.Target());
  EXPECT_FALSE(refresh);
  EXPECT_EQ(replay.refreshes, 0);
  replay.magnifier = false;
  Replay_Overlay::Draw_Graphics(refresh, false, replay.view, replay.Target());
  EXPECT_TRUE(refresh) << "the caller's flag is changed";
  EXPECT_EQ(replay.refreshes, 1);
}

TEST(Overlay, GoalLineOutsideSixteenBitsIsReportedAndTheRestDrawn) {
  kvtest::TempDataFolder data;
  OverlayScene scene(200, 200);
  // 40000 is beyond int16_t's 32767. The failure is logged with the procedure and form name, the
  // line is skipped, and the markers are still drawn.
  scene.view.File_Goal_Line = {50, 0, 40000, 100};
  scene.Add_Lane(1, 100, 100, 65432);
  Replay replay{scene.view};
  replay.Redraw();
  const QString log = QString::fromLatin1(data.Read("Kavelund_eventlog.txt"));
  EXPECT_TRUE(log.contains(" Error 6 ")) << log.toStdString();
  EXPECT_TRUE(log.contains("Draw_Goal_line of Form Frm_kanot"));
  EXPECT_EQ(Count(OverlayScene::Upright(), QRect(0, 0, 80, 80), kWhite), 0) << "no line";
  EXPECT_GT(Count(OverlayScene::Upright(), QRect(85, 85, 30, 30), kBlue), 0) << "markers still";
}

TEST(Overlay, CreateFollowsTheVideoSize) {
  OverlayScene scene(320, 240);
  EXPECT_EQ(g_Obj_Graphics.Width(), 320);
  EXPECT_EQ(g_Obj_Graphics.Height(), 240);
  // A zero width leaves the existing overlay in place.
  g_Current_File.Video_Width = 0;
  Replay_Overlay::Create_obj_Graphics();
  EXPECT_EQ(g_Obj_Graphics.Width(), 320) << "no size, no new overlay";
  g_Current_File.Video_Width = 64;
  g_Current_File.Video_Height = 48;
  Replay_Overlay::Create_obj_Graphics();
  EXPECT_EQ(g_Obj_Graphics.Width(), 64);
  EXPECT_EQ(g_Obj_Graphics.Height(), 48);
}

// Every key pixel shows the picture beneath, every other pixel covers it,
// stretched or not, on either kind of picture.
TEST(Overlay, BlitShowsThePictureThroughKeyPixelsOnly) {
  OverlayScene scene(160, 120);
  g_Current_File.Goal_Line_Source = 1;
  scene.view.Preview_Goal_Line = {80, 5, 90, 115};
  scene.Add_Lane(1, 30, 30, 0);
  scene.Add_Lane(2, 30, 80, 100000001);
  Replay replay{scene.view};
  replay.auto_detect = true;
  replay.topdelim_y = 100;
  replay.laps = 1;
  replay.Redraw();
  // A key-coloured pixel drawn by someone else is transparent too.
  g_Obj_Graphics.hDC()->SetPixelV(5, 5, Rgb(1, 2, 3));
  // Called after a direct pixel write so the next blit uses the changed overlay.
  Module_Kavelund::Overlay_Changed();
  const QImage overlay = OverlayScene::Upright();

  struct Target {
    int width, height;
    bool dib;
  };
  // Same size, stretched 2.5 times and shrunk to 100 by 75, on both a DIB and a QImage-backed
  // context.
  for (const Target& t : {Target{160, 120, true}, Target{160, 120, false}, Target{400, 300, true},
                          Target{400, 300, false}, Target{100, 75, true}}) {
    cDIBSection dib;
    QImage image;
    std::unique_ptr<kv::DeviceContext> own;
    kv::DeviceContext* dc;
    if (t.dib) {
      ASSERT_TRUE(dib.Create(t.width, t.height));
      dc = dib.hDC();
    } else {
      image = QImage(t.width, t.height, QImage::Format_RGB32);
      own = std::make_unique<kv::DeviceContext>(&image, false);
      dc = own.get();
    }
    Fill_Noise(*dc, 7);
    QImage before(t.width, t.height, QImage::Format_RGB32);
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) before.setPixel(x, y, dc->GetPixel(x, y));

    replay.picture = dc;
    Replay_Overlay::Blit_Graphics(replay.Target());
    int covered = 0, shown = 0;
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        // Each target pixel takes the overlay pixel found by scaling: at width 400, x 399 maps to
        // 399 * 160 / 400 = 159.
        const kv::ColorRef o = At(overlay, x * 160 / t.width, y * 120 / t.height);
        // Where the overlay is key, the noise from before must show through, masked to 24 bits
        // like GetPixel.
        const kv::ColorRef want = o == kKey ? kv::ColorRef(before.pixel(x, y) & 0xFFFFFF) : o;
        ASSERT_EQ(dc->GetPixel(x, y), want)
            << t.width << "x" << t.height << (t.dib ? " dib" : " image") << " at " << x << "," << y;
        (o == kKey ? shown : covered)++;
      }
    EXPECT_GT(covered, 500);
    // More pixels show through than are covered, since most of the overlay is empty.
    EXPECT_GT(shown, covered);
  }
}

TEST(Overlay, EachRedrawIsWhatTheNextCopyShows) {
  OverlayScene scene(100, 100);
  cDIBSection picture;
  ASSERT_TRUE(picture.Create(100, 100));
  Replay replay{scene.view};
  // With a picture set, each Redraw also copies the overlay onto it.
  replay.picture = picture.hDC();
  scene.Add_Lane(1, 30, 30, 65432);
  replay.Redraw();
  EXPECT_EQ(picture.hDC()->GetPixel(22, 30), kWhite);

  picture.Fill_with_RGB(0);
  scene.view.Lane_Objects.Item(1).Lane_pos_X(70);
  replay.Redraw();
  // The picture was blanked and the marker moved, so only the new spot shows after the redraw.
  EXPECT_EQ(picture.hDC()->GetPixel(22, 30), 0u) << "the old marker is gone";
  EXPECT_EQ(picture.hDC()->GetPixel(62, 30), kWhite);

  // A copy clipped at the picture's edges.
  picture.Fill_with_RGB(0);
  // Offset (-40, 50) moves the overlay pixel at (62, 30) to (22, 80), and the columns left of 40
  // fall off the picture.
  Replay_Overlay::Blit_Overlay(*picture.hDC(), -40, 50, 100, 100);
  EXPECT_EQ(picture.hDC()->GetPixel(22, 80), kWhite);
}
