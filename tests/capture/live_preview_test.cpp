// The live preview fed from the capture object on the synthetic camera:
// opening and hiding it from the capture window's items, painting every
// second frame, editing over the picture, saving and the close question.
#include "capture/live_preview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

#include "capture/frm_fullscreen.h"
#include "capture/preview_picture.h"
#include "capture_object_fixture.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "imaging/lane_settings.h"
#include "support/overlay_scene.h"
#include "support/temp_data_folder.h"

namespace {

// Each case runs the capture object from CaptureObjectTest on the synthetic camera, with every
// HDMIreceived frame handed to Paint_Preview.
class LivePreview : public kvtest::CaptureObjectTest {
 protected:
  void SetUp() override {
    // Overlay globals from other cases are cleared before this case sets its own.
    kvtest::Reset_Overlay_Globals();
    // As the program starts: no lane count yet (the goal line is the
    // preview's own default until the settings give one).
    live.View().Lane_Num = 0;
    g_Current_File.Video_Width = 440;
    g_Current_File.Video_Height = 1080;
    // Zero here lets the first case check that opening the preview sets a height.
    g_Current_File.Max_Picture_Height = 0;
    g_Program.Program_Ending = false;
    Make(1);  // 1920 x 1080 at 50 frames per second
    Start();
    // The lambda has live as its context object, so Qt drops the connection once live is
    // destroyed.
    QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, &live,
                     [this] { live.Paint_Preview(*capture); });
  }
  void TearDown() override {
    // Queued first, so a close that asks about unsaved moves gets Cancel instead of finding no
    // answer.
    dialogs.answers.push_back(kv::vbCancel);  // a close question left open
    if (Frm_fullscreen* w = live.Window()) w->close();
    // Closing schedules the window's deletion. Delivering DeferredDelete events here deletes it
    // before the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kvtest::Reset_Overlay_Globals();
    g_Current_File.Max_Picture_Height = 0;
  }

  Frm_fullscreen& Opened() {
    // Toggles only when unchecked, so a second call leaves an open preview open.
    if (!live.Video_Preview_Checked()) live.Toggle_Video_Preview();
    EXPECT_TRUE(live.Preview_Visible());
    return *live.Window();
  }
  QString Setting(const char* section, const char* key) {
    QString path = g_Program.Ini_File_Path;
    return Non_dependant::Read_Ini_String(section, key, path, "missing");
  }
  QString Log() const { return QString::fromLatin1(data.Read("Kavelund_eventlog.txt")); }

  // A pointer event on the picture at picture pixel (x, y).
  static void Pointer(Frm_fullscreen& w, QEvent::Type type, float x, float y,
                      Qt::MouseButton button, Qt::MouseButtons held) {
    // Picture pixels times Display_Scale give the shown pixel the event is sent at.
    Pointer_Shown(w, type, QPointF(x * w.Display_Scale(), y * w.Display_Scale()), button, held);
  }
  // A pointer event at a point of the shown picture (inside its border).
  static void Pointer_Shown(Frm_fullscreen& w, QEvent::Type type, QPointF shown,
                            Qt::MouseButton button, Qt::MouseButtons held) {
    Preview_Picture* p = w.Picture_preview;
    // The top-left of contentsRect skips the widget's frame, so (0, 0) is the picture's corner.
    const QPointF at = QPointF(p->contentsRect().topLeft()) + shown;
    // The global position is mapToGlobal of the same point, so both positions agree.
    QMouseEvent e(type, at, p->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers at once, so the effect of each pointer step can be checked on the next
    // line.
    QApplication::sendEvent(p, &e);
  }
  static void Drag(Frm_fullscreen& w, float x0, float y0, float x1, float y1) {
    Pointer(w, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
    // A move carries no button of its own, only the held left button, as a real move does.
    Pointer(w, QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::LeftButton);
    Pointer(w, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton);
  }
  // The shown pixel over picture pixel (x, y), as the overlay's scaled
  // lines are drawn: to the nearest shown pixel.
  static QColor Shown_At(Frm_fullscreen& w, int x, int y) {
    return w.Picture_preview->Shown().pixelColor(int(std::lround(x * w.Display_Scale())),
                                                 int(std::lround(y * w.Display_Scale())));
  }

  kvtest::TempDataFolder data;
  Live_Preview live;
};

// Each channel may differ by up to the tolerance, 40 by default.
bool Near(const QColor& c, int r, int g, int b, int tolerance = 40) {
  return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
         std::abs(c.blue() - b) <= tolerance;
}

}  // namespace

TEST_F(LivePreview, VideoPreviewShowsEverySecondFrameWithTheOverlay) {
  Frm_fullscreen& w = Opened();
  EXPECT_TRUE(w.windowTitle().startsWith("Kavelund Sprint mode Live Preview 440*1080"));
  EXPECT_TRUE(w.item_full_preview->isChecked());
  EXPECT_EQ(g_Current_File.Goal_Line_Source, 1);
  EXPECT_GT(g_Current_File.Max_Picture_Height, 0);
  // The offscreen screen is lower than the picture: shown scaled, and said so.
  ASSERT_LT(w.Display_Scale(), 1.0f);
  EXPECT_TRUE(w.windowTitle().contains(" , displayed as: "));
  EXPECT_EQ(w.Picture_preview->ScaleHeight(), vb::CLng(1080 * double(w.Display_Scale())));

  // The top delimiter is shown and placed at row 300, which the blue check below reads.
  w.Check_top_delim->setChecked(true);
  live.View().Top_Delimiter = {0, 300};
  // shown[0] is taken before any new frame. Each step adds one captured frame and one more image.
  std::vector<QImage> shown{w.Picture_preview->Shown()};
  for (int i = 0; i < 4; ++i) {
    Step(1);
    shown.push_back(w.Picture_preview->Shown());
  }
  // The alternating equal and unequal pairs show that frames 2 and 4 were painted and frames 1 and
  // 3 were skipped.
  EXPECT_EQ(shown[1], shown[0]) << "the first frame is not painted";
  EXPECT_NE(shown[2], shown[1]);
  EXPECT_EQ(shown[3], shown[2]);
  EXPECT_NE(shown[4], shown[3]);

  // Water of the synthetic scene, the white goal line from the settings'
  // start (100, 100)-(505, 100) is off this narrow picture, so put it upright.
  EXPECT_TRUE(Near(Shown_At(w, 400, 1000), kv::SyntheticScene::kWater[2],
                   kv::SyntheticScene::kWater[1], kv::SyntheticScene::kWater[0]))
      << Shown_At(w, 400, 1000).name().toStdString();
  live.View().Preview_Goal_Line = {220, 100, 220, 1000};
  // Two frames, so one of them is painted with the moved goal line.
  Step(2);
  EXPECT_TRUE(Near(Shown_At(w, 220, 500), 255, 255, 255, 60));
  EXPECT_TRUE(Near(Shown_At(w, 220, 300), 0, 0, 255, 80)) << "top delimiter in blue";
  // Painting kept up: the camera dropped no frame.
  EXPECT_EQ(camera->DroppedFrames(), 0u);
}

TEST_F(LivePreview, PaintingLetsNoEventRunAndOnlyAsksForARepaint) {
  Frm_fullscreen& w = Opened();
  Step(1);
  bool ran = false;
  // A zero-time timer runs only when events are processed. If painting ran the event loop, it
  // would fire during the two paints.
  QTimer::singleShot(0, &live, [&] { ran = true; });
  live.Paint_Preview(*capture);
  live.Paint_Preview(*capture);
  EXPECT_FALSE(ran) << "no event loop inside the frame path";
  EXPECT_TRUE(w.isVisible());
  QCoreApplication::processEvents();
  // processEvents shows the timer was queued and only waited for the loop.
  EXPECT_TRUE(ran);
}

TEST_F(LivePreview, FirstLoadWritesLaneCountAndFirstLane) {
  Frm_fullscreen& w = Opened();
  // With Lane_Num 0 at start, the first load sets a count of 2, shows it in the spin box and the
  // label, and writes it to Kavelund_HDMI.ini.
  EXPECT_EQ(w.UpDown_Lanes->value(), 2);
  EXPECT_EQ(w.Lbl_num_lanes->text(), "2");
  EXPECT_EQ(Setting("Canoe", "Lane_Zero"), "False");
  Non_dependant::Wait_Settings_Written();
  EXPECT_TRUE(QString::fromLatin1(data.Read("Kavelund_HDMI.ini")).contains("Lane_num= 2"));
  // Option 1 is checked and bold. Clicking option 0 moves both the check and the bold, and numbers
  // the markers from 0.
  EXPECT_TRUE(w.Option_first_lane[1]->isChecked());
  EXPECT_TRUE(w.Option_first_lane[1]->font().bold());

  w.Option_first_lane[0]->click();
  EXPECT_EQ(Setting("Canoe", "Lane_Zero"), "True");
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(live.View().Lane_Objects.Item(i).Lane_number(), i - 1);
  EXPECT_TRUE(w.Option_first_lane[0]->font().bold());

  // Changing the spin box sets the lane count and the label at once.
  w.UpDown_Lanes->setValue(6);
  EXPECT_EQ(live.View().Lane_Num, 6);
  EXPECT_EQ(w.Lbl_num_lanes->text(), "6");
}

TEST_F(LivePreview, DraggedMarkerIsSavedAndComesBackAtTheNextLoad) {
  // Each marker is eight digits, four for x and four for y, so "00500200" puts marker 2 at (50,
  // 200).
  Non_dependant::Write_Ini_String("Canoe", "Lanes",
                                  "00500100"
                                  "00500200"
                                  "00500300",
                                  g_Program.Ini_File_Path);
  Frm_fullscreen& w = Opened();
  ASSERT_EQ(live.View().Lane_Objects.Item(2).X(), 50);
  Drag(w, 50, 200, 150, 400);
  const Cls_lane& moved = live.View().Lane_Objects.Item(2);
  // Within 2 px, since the drag went through display pixels at a scale below 1.
  EXPECT_NEAR(moved.X(), 150, 2);  // display pixels back to picture pixels
  EXPECT_NEAR(moved.Y(), 400, 2);
  EXPECT_TRUE(w.Moved());

  w.Cmd_save_options->click();
  EXPECT_FALSE(w.Moved());
  const QString lanes = Setting("Canoe", "Lanes");
  // 16 markers of 8 digits give 128 characters, and characters 8 to 15 are marker 2.
  EXPECT_EQ(lanes.size(), 128);
  EXPECT_EQ(lanes.mid(8, 8), QString::number(moved.X()).rightJustified(4, u'0') +
                                 QString::number(moved.Y()).rightJustified(4, u'0'));
  // The goal line was not moved and is saved as loaded.
  EXPECT_EQ(Setting("Canoe", "Goalline_spri"), "100,100,505,100");
  EXPECT_EQ(Setting("Canoe", "ShowLanes"), "True");
  EXPECT_TRUE(Log().contains("Save_Lanes: " + lanes));
  EXPECT_TRUE(Log().contains("Save_Goalline: 100,100,505,100"));
  EXPECT_TRUE(Log().contains("Save_Options : ShowLanes True FlipLanes False ShowGoalline True"));

  // Closed without a question (nothing moved since), then opened anew.
  const auto x = moved.X(), y = moved.Y();
  w.Command_close->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialogs.messages.empty());
  // Once deleted, the preview holds no window, Video preview is unchecked and the goal-line source
  // goes back to 0.
  EXPECT_EQ(live.Window(), nullptr);
  EXPECT_FALSE(live.Video_Preview_Checked()) << "closing the preview unchecks Video preview";
  EXPECT_EQ(g_Current_File.Goal_Line_Source, 0);
  // Clearing the markers makes the reopened preview take its positions from the saved settings
  // alone.
  live.View().Lane_Objects.Clear();
  Opened();
  EXPECT_EQ(live.View().Lane_Objects.Item(2).X(), x);
  EXPECT_EQ(live.View().Lane_Objects.Item(2).Y(), y);
}

// Opened from the capture window before any heat was replayed (the replay
// window's load leaves the picture shown at 400 x 800): the preview takes the
// capture's 440 x 1080 crop, keeps its proportions, and a marker dragged onto
// a feature of the camera picture is saved at that feature's picture pixels.
TEST_F(LivePreview, BeforeAnyReplayItTakesTheCropAndSavesMarkersInPicturePixels) {
  g_Current_File.Video_Width = 400;
  g_Current_File.Video_Height = 800;
  Frm_fullscreen& w = Opened();
  EXPECT_TRUE(w.windowTitle().startsWith("Kavelund Sprint mode Live Preview 440*1080"))
      << w.windowTitle().toStdString();
  EXPECT_EQ(w.Picture_Size(), QSize(440, 1080));
  const Preview_Picture* p = w.Picture_preview;
  // The shown box keeps the 440 : 1080 proportions to within 0.01.
  EXPECT_NEAR(double(p->ScaleWidth()) / p->ScaleHeight(), 440.0 / 1080.0, 0.01);

  // Where the shown picture has camera pixel (x, y): the camera's picture is
  // stretched over the whole box, whatever the window thinks its size is.
  auto shown = [p](double x, double y) {
    return QPointF(x * p->ScaleWidth() / 440.0, y * p->ScaleHeight() / 1080.0);
  };
  const Cls_lane& marker = live.View().Lane_Objects.Item(2);
  // The press lands on marker 2, and the drag ends on the shown point of camera pixel (60, 700).
  Pointer_Shown(w, QEvent::MouseButtonPress, shown(marker.X(), marker.Y()), Qt::LeftButton,
                Qt::LeftButton);
  Pointer_Shown(w, QEvent::MouseMove, shown(60, 700), Qt::NoButton, Qt::LeftButton);
  Pointer_Shown(w, QEvent::MouseButtonRelease, shown(60, 700), Qt::LeftButton, Qt::NoButton);
  w.Cmd_save_options->click();
  const QString lanes = Setting("Canoe", "Lanes");
  ASSERT_EQ(lanes.size(), 128);
  // The marker is saved within 3 picture pixels of (60, 700), so the drag was converted with the
  // crop's size, not the 400 × 800 picture size.
  EXPECT_NEAR(lanes.mid(8, 4).toInt(), 60, 3);
  EXPECT_NEAR(lanes.mid(12, 4).toInt(), 700, 3) << "the feature's picture row";
}

TEST_F(LivePreview, UnsavedMovesAskBeforeClosingAlsoAfterAnotherWindowWasActive) {
  Frm_fullscreen& w = Opened();
  // A lane count of 3 draws marker 2, so it can be picked.
  live.View().Lane_Num = 3;
  Drag(w, live.View().Lane_Objects.Item(2).X(), live.View().Lane_Objects.Item(2).Y(), 100, 120);
  ASSERT_TRUE(w.Moved());
  // Another window in between: activation does not count as a save.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::setActiveWindow(&w);
  // Form_Activate runs as the window comes back, and the Moved flag must survive it.
  w.Form_Activate();

  dialogs.answers.push_back(kv::vbCancel);
  // Cancel answers the save question, so no settings are written.
  w.item_close->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Lanes or goal line has been moved. Save your changes?");
  EXPECT_EQ(dialogs.messages[0].title, "Kavelund Settings");
  EXPECT_EQ(Setting("Canoe", "Lanes"), "missing") << "Cancel saves nothing";
  EXPECT_EQ(live.View().Lane_Objects.Item(2).X(), 100)
      << "the moves stay in use for new heat files";

  Frm_fullscreen& again = Opened();
  // The marker already sits at (100, 120) and the drag ends there again. OK to the close question
  // saves it as "01000120".
  Drag(again, live.View().Lane_Objects.Item(2).X(), live.View().Lane_Objects.Item(2).Y(), 100, 120);
  dialogs.answers.push_back(kv::vbOK);
  again.close();
  EXPECT_EQ(Setting("Canoe", "Lanes").mid(8, 8), "01000120");
}

TEST_F(LivePreview, HideOnNewFileUnlessAllowedWhileCapturing) {
  std::vector<bool> checks;
  // Records every Video_Preview_Changed signal, so opening and hiding must each send exactly one.
  QObject::connect(&live, &Live_Preview::Video_Preview_Changed,
                   [&](bool checked) { checks.push_back(checked); });
  Opened();
  live.Hide_Video_preview();
  EXPECT_FALSE(live.Preview_Visible());
  EXPECT_FALSE(live.Video_Preview_Checked());
  EXPECT_EQ(checks, (std::vector<bool>{true, false}));
  EXPECT_EQ(g_Current_File.Goal_Line_Source, 1) << "hiding leaves the goal-line source";

  // Allowing preview while capturing shows the CPU warning, and only when the option becomes
  // checked.
  live.Toggle_Allow_Preview();
  EXPECT_TRUE(live.Allow_Preview_Checked());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(
      "Please be aware that video preview is CPU intensive,\nand when capturing"));
  Opened();
  live.Hide_Video_preview();
  // With preview allowed, Hide_Video_preview leaves the window shown and it keeps being painted.
  EXPECT_TRUE(live.Preview_Visible());
  Step(2);  // still painted
  live.Toggle_Allow_Preview();
  EXPECT_EQ(dialogs.messages.size(), 1u) << "unchecking says nothing";

  live.Toggle_Video_Preview();
  EXPECT_FALSE(live.Preview_Visible());
  // Toggling Video preview off hides the window but keeps the Frm_fullscreen object.
  EXPECT_NE(live.Window(), nullptr) << "hidden, still loaded";
}

TEST_F(LivePreview, ResetsAskFirst) {
  Frm_fullscreen& w = Opened();
  // Answers are taken in order, so the first reset is cancelled and the second goes ahead.
  dialogs.answers = {kv::vbCancel, kv::vbOK};
  const Goal_Line_Coords before = live.View().Preview_Goal_Line;
  w.item_reset_goal_line->trigger();
  EXPECT_EQ(live.View().Preview_Goal_Line, before);
  w.item_reset_goal_line->trigger();
  // The reset goal line stands upright at half the 440 width, from a tenth to nine tenths of the
  // 1080 height.
  EXPECT_EQ(live.View().Preview_Goal_Line, (Goal_Line_Coords{220, 108, 220, 972}))
      << "picture size";
  EXPECT_EQ(dialogs.messages[0].text, "This will reset Goal line position, are you sure?");
  // The question offers OK and Cancel, with the second button, Cancel, as the default.
  EXPECT_EQ(dialogs.messages[0].style, kv::vbOKCancel | kv::vbDefaultButton2);
  EXPECT_EQ(dialogs.messages[0].title, "Kavelund Exit");

  dialogs.answers = {kv::vbOK};
  w.item_reset_positions->trigger();
  EXPECT_EQ(dialogs.messages.back().text, "This will reset all lane positions, are you sure?");
  // Marker 16 goes to the default layout's last position, (110, 1034).
  EXPECT_EQ(live.View().Lane_Objects.Item(16).X(), 110);
  EXPECT_EQ(live.View().Lane_Objects.Item(16).Y(), 1034);
  dialogs.answers = {kv::vbCancel};  // the close question at tear-down
}

TEST_F(LivePreview, MarathonModeHidesTheLaneOptions) {
  kv::Station().Marathon_Mode = true;
  Frm_fullscreen& w = Opened();
  EXPECT_TRUE(w.windowTitle().startsWith("Kavelund Marathon mode Live Preview 440*1080"));
  // In marathon mode the lane options are hidden and the goal-line options move up to y 40.
  EXPECT_FALSE(w.Frm_Lane_Options->isVisible());
  EXPECT_EQ(w.Frame_Goalline_options->y(), 40);
  Non_dependant::Wait_Settings_Written();
  EXPECT_TRUE(QString::fromLatin1(data.Read("Kavelund_HDMI.ini")).contains("Lane_num= 2"));
  // Written with leading zeros, "050,060,070,080" must read back as (50, 60, 70, 80) after
  // reopening.
  Non_dependant::Write_Ini_String("Canoe", "Goalline_mara", "050,060,070,080",
                                  g_Program.Ini_File_Path);
  w.close();
  // The close and the deferred delete make the next Opened load the marathon goal line from the
  // settings.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Opened();
  EXPECT_EQ(live.View().Preview_Goal_Line, (Goal_Line_Coords{50, 60, 70, 80}));
  kv::Station().Marathon_Mode = false;
}
