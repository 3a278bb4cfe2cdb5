// Opening and closing heats in the replay window: the first picture with
// its overlay, the labels, and every refusal with its message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>

#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"
#include "videofile/qd3_format.h"

using namespace kvtest;

namespace {

// Compares only the red, green and blue channels, each within the tolerance, so alpha never
// matters; the default of 24 allows for scaling blur, and Marked_Near widens it to 60.
bool Near(QColor a, QColor b, int tolerance = 24) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of the row within +-3 of x is bright white.
bool White_Near(const QImage& picture, int x, int y) {
  // Seven pixels from x-3 to x+3 are tried, so a goal line that rounding of the picture scale
  // moves a pixel or two still counts; every channel must exceed 200.
  for (int dx = -3; dx <= 3; ++dx) {
    const QColor c = picture.pixelColor(x + dx, y);
    if (c.red() > 200 && c.green() > 200 && c.blue() > 200) return true;
  }
  return false;
}

// Whether any pixel of the box around (x, y) is far from the frame colour.
bool Marked_Near(const QImage& picture, int x, int y, QColor frame) {
  // Scans a 17 by 17 box centred on the point, so a lane mark a few pixels away from its scaled
  // place is still found; the wide tolerance of 60 keeps ordinary shading of the frame colour from
  // counting as a mark.
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx)
      if (!Near(picture.pixelColor(x + dx, y + dy), frame, 60)) return true;
  return false;
}

class ReplayOpen : public ReplayWindow {
 protected:
  // The labels that tell of the file shown, by name, that hold a text.
  static std::vector<std::string> Filled_File_Labels(const Frm_kanot_2& w) {
    // Gathers the object names of the seven file labels that hold text, then adds the heat label's
    // tooltip as an eighth entry, so a fully shown file gives eight entries and a closed one gives
    // none.
    std::vector<std::string> filled;
    for (const QLabel* label :
         {w.Lbl_frameno, w.Lbl_elapsed_time, w.Lbl_delta_time, w.Lbl_Frame_size, w.Lbl_filesize,
          w.Label_heatID, w.Label_start_time})
      if (!label->text().isEmpty()) filled.push_back(label->objectName().toStdString());
    // The tooltip is counted apart from the label text because it holds the file's path rather
    // than the heat name.
    if (!w.Label_heatID->toolTip().isEmpty()) filled.push_back("Label_heatID tooltip");
    return filled;
  }
};

}  // namespace

// Opens a default heat in a shown window, then checks that no dialog appeared, the labels and
// slider start values, the goal line and lanes read from the file, and finally the pixels of the
// fitted picture and of the grabbed widget.
TEST_F(ReplayOpen, FirstPictureShowsWithGoalLineAndLanes) {
  const Heat_Plan plan;
  const QString path = Heat("heat12.qd3", plan);
  Frm_kanot_2& w = Shown_Window();
  // Showing the window must already give a positive picture height limit, since the scale checks
  // below depend on it.
  ASSERT_GT(g_Current_File.Max_Picture_Height, 0);
  int announced = 0;
  // Connected before the open so that each View_State change made while the file is read is
  // counted.
  QObject::connect(&station.View(), &View_State::Changed, [&announced] { ++announced; });
  w.Handle_Open_File(path);

  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_GT(announced, 0) << "the file's lanes and goal line are announced";
  EXPECT_EQ(station.Current_File(), path);
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay heat12.qd3");
  // Width times height of the default heat's frames, as Frame_Size_Text writes them when not
  // rotated.
  EXPECT_EQ(w.Lbl_Frame_size->text(), "440*1080");
  EXPECT_EQ(w.Label_heatID->text(), "H12");
  EXPECT_EQ(w.Label_heatID->toolTip(), path);
  EXPECT_EQ(w.Label_video_field->text(), "Video field");
  EXPECT_TRUE(station.Field_Mode());
  EXPECT_EQ(w.Slider_play->minimum(), 1);
  EXPECT_EQ(w.Slider_play->value(), 1);
  // The frame number is zero-padded to four digits and starts at the slider's minimum of 1.
  EXPECT_EQ(w.Lbl_frameno->text(), "0001");
  EXPECT_TRUE(w.Lbl_filesize->text().startsWith("1/"));
  EXPECT_EQ(g_Current_File.Goal_Line_Source, 10);
  // The goal line's coordinates are in file pixels; its x of 200 is what the white check below
  // scales.
  EXPECT_EQ(station.View().File_Goal_Line, (Goal_Line_Coords{200, 60, 200, 1000}));
  EXPECT_EQ(station.View().Lane_Count, 3);
  ASSERT_EQ(station.View().Lane_Objects.Count(), 3);
  // The third lane, index 2, lies at y 500, the row scaled into mid below.
  EXPECT_EQ(station.View().Lane_Objects.Item(2).Y(), 500);

  // The picture is fitted to the window's height and carries the overlay.
  const double scale = w.Picture_Scale;
  // 1080 rows do not fit the window's height, and Picture_Scale_For never enlarges, so the scale
  // must be below 1.
  EXPECT_LT(scale, 1.0);
  const QImage& picture = w.Picture_large->Picture();
  EXPECT_NEAR(picture.height(), 1080 * scale, 6);
  // Both points are scaled file coordinates; for example, a scale of 0.75 puts the goal line at x
  // 150 and the third lane at y 375.
  const int gx = int(200 * scale), mid = int(500 * scale);
  EXPECT_TRUE(White_Near(picture, gx, mid));
  // Forty pixels left of the goal line, near the top, nothing is drawn, so the pixel keeps the
  // plan's frame colour.
  EXPECT_TRUE(Near(picture.pixelColor(gx - 40, int(150 * scale)), plan.colour));
  // Each planned lane position, scaled like the goal line, must have some pixel that differs from
  // the frame colour within the box around it.
  for (const auto& [x, y] : plan.lanes)
    EXPECT_TRUE(Marked_Near(picture, int(x * scale), int(y * scale), plan.colour)) << y;

  // What the screen shows is the same picture.
  const QImage shown = w.Picture_large->grab().toImage();
  // The grab is saved to the path in KV_REPLAY_PNG, or to first_picture.png in the test folder
  // when that variable is not set.
  shown.save(qEnvironmentVariable("KV_REPLAY_PNG", dir.path() + "/first_picture.png"));
  // The widget's frame shifts the picture, so the check adds the contents rectangle's top-left
  // corner to the picture coordinates.
  const QPoint inner = w.Picture_large->contentsRect().topLeft();
  EXPECT_TRUE(White_Near(shown, inner.x() + gx, inner.y() + mid));
}

// The file name holds a space, and the same path is passed as the whole command line once in
// quotes and once bare; both must open it.
TEST_F(ReplayOpen, CommandLineFileOpensAtStartWithOrWithoutQuotes) {
  const QString path = Heat("heat 7.qd3");
  for (const QString& line : {"\"" + path + "\"", path}) {
    SCOPED_TRACE(line.toStdString());
    Frm_kanot_2& w = Shown_Window(line);
    EXPECT_EQ(station.Current_File(), path);
    EXPECT_TRUE(station.File().File_open());
    EXPECT_EQ(w.Lbl_Frame_size->text(), "440*1080");
    EXPECT_TRUE(White_Near(w.Picture_large->Picture(), int(200 * w.Picture_Scale),
                           int(500 * w.Picture_Scale)));
    // Resetting the fixture between the two forms gives the second form a new window and station.
    TearDown();
    SetUp();
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReplayOpen, RefusedFilesLeaveNoFileShown) {
  // A missing file, a foreign document, a heat without frames.
  const QString missing = dir.path() + "/gone.qd3";
  // A file of the same layout whose document another program wrote.
  const QString foreign = Heat("foreign.qd3");
  {
    // Makes a file whose header marks still parse but whose document names another program: the
    // header is read and parsed, every "kavelund" in any case is replaced by "Regatta", and a
    // rebuilt header is written back over the first bytes.
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.read(kv::qd3::kHeaderSize);
    auto view = kv::qd3::Parse_File_Header(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                           bytes.size());
    // The marks must parse before the edit, so the refusal below comes from the document's text
    // and not from a broken header.
    ASSERT_TRUE(view.marks_ok);
    QString document = QString::fromLatin1(view.document);
    document.replace(QRegularExpression("kavelund", QRegularExpression::CaseInsensitiveOption),
                     "Regatta");
    const auto header = kv::qd3::Build_File_Header(document.toLatin1());
    f.seek(0);
    f.write(reinterpret_cast<const char*>(header.data()), header.size());
  }
  Heat_Plan empty;
  empty.frames = 0;
  // A heat planned with no frames is written as a header with nothing after it.
  const QString header_only = Heat("empty.qd3", empty);
  // A copy cut inside its first record: the header still counts 3 frames.
  const QString cut = Heat("cut.qd3");
  // Cutting the file to the header plus 1000 bytes leaves less than one record, so no whole frame
  // remains.
  ASSERT_TRUE(QFile::resize(cut, kv::qd3::kHeaderSize + 1000));

  struct Case {
    QString path;
    QString message;
    bool closes;  // the heat shown before is closed
  };
  // A file that is not there opens nothing and leaves the heat shown.
  for (const Case& c : {Case{missing, "File does not exist!\r\n" + missing, false},
                        Case{foreign, "Not a valid kaveLund file!", true},
                        Case{header_only, header_only + "\r\nNo video frames in this file!", true},
                        Case{cut, cut + "\r\nNo video frames in this file!", true}}) {
    SCOPED_TRACE(c.path.toStdString());
    Frm_kanot_2& w = Shown_Window();
    const QString before = Heat("before.qd3");
    w.Handle_Open_File(before);
    ASSERT_TRUE(station.File().File_open());
    const QString title = w.windowTitle();
    // Messages from the setup are cleared, so the refused open must show exactly one message.
    dialogs.messages.clear();
    w.Handle_Open_File(c.path);
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.Last().toStdString();
    EXPECT_EQ(dialogs.Last(), c.message);
    EXPECT_EQ(station.File().File_open(), !c.closes);
    if (c.closes) {
      // After a close the title keeps its fixed text and trailing space with no file name.
      EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay ");
      // The slider keeps no range of the heat before: End leaves it where
      // it stands.
      EXPECT_EQ(w.Slider_play->maximum(), w.Slider_play->minimum());
      // End would move the slider to its maximum; because maximum equals minimum, the value must
      // stay at the minimum.
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
      QApplication::sendEvent(w.Slider_play, &end);
      EXPECT_EQ(w.Slider_play->value(), w.Slider_play->minimum());
    } else {
      EXPECT_EQ(station.File().File_name(), before);
      EXPECT_EQ(w.windowTitle(), title);
    }
    // The before.qd3 file is removed before the fixture is reset, since the next case writes it
    // again.
    QFile::remove(dir.path() + "/before.qd3");
    TearDown();
    SetUp();
  }
}

// A progressive heat of six frames cut four and a half records in: only the four whole records may
// be stepped, so the slider's maximum is 4.
TEST_F(ReplayOpen, ACutProgressiveHeatStepsOnlyThroughItsWholeRecords) {
  Heat_Plan plan;
  plan.frames = 6;
  plan.fps = 50;
  plan.interlaced = false;
  const QString path = Heat("cut50.qd3", plan);
  // Record size is the data after the header divided among the six frames; this holds because each
  // frame's record has the same length.
  const qint64 record = (QFileInfo(path).size() - kv::qd3::kHeaderSize) / 6;
  ASSERT_TRUE(QFile::resize(path, kv::qd3::kHeaderSize + 4 * record + record / 2));
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(path);
  ASSERT_TRUE(station.File().File_open());
  EXPECT_EQ(w.Label_video_field->text(), "Video frame");
  EXPECT_EQ(w.Slider_play->maximum(), 4);
}

// The quoted command line is unquoted before the check, so the message shows the bare path.
TEST_F(ReplayOpen, MissingCommandLineFileIsReported) {
  const QString missing = dir.path() + "/not here.qd3";
  Shown_Window("\"" + missing + "\"");
  EXPECT_EQ(dialogs.Last(), "File does not exist!\r\n" + missing);
  EXPECT_FALSE(station.File().File_open());
}

// A rotated heat reports its size turned, with an R suffix: the video and overlay graphics take
// the turned 1080 by 440, while the file's frame width stays the stored 440.
TEST_F(ReplayOpen, TurnedHeatShowsExchangedSize) {
  Heat_Plan plan;
  plan.rotated = true;
  // The goal line runs across the turned picture, and the single lane lies inside it.
  plan.goal = {100, 200, 900, 200};
  plan.lanes = {{300, 100}};
  const QString path = Heat("turned.qd3", plan);
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(path);
  EXPECT_EQ(w.Lbl_Frame_size->text(), "1080*440R");
  EXPECT_EQ(g_Current_File.Video_Width, 1080);
  EXPECT_EQ(g_Current_File.Video_Height, 440);
  EXPECT_EQ(g_Current_File.File_Frame_Width, 440);
  EXPECT_TRUE(station.File_Rotated());
  EXPECT_EQ(g_Obj_Graphics.Width(), 1080);
  EXPECT_EQ(g_Obj_Graphics.Height(), 440);
}

TEST_F(ReplayOpen, FastHeatStepsFramesAndHeaderFlagsSetTheBoxes) {
  Heat_Plan plan;
  plan.fps = 50;
  plan.frames = 4;
  const QString path = Heat("fast.qd3", plan);
  {
    // Rewrites the header flags of the written heat. The file is opened before the three flags are
    // set, and the XML header is written before closing, so the new values reach the file.
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    v.Show_goalline(Truth(false));
    v.Lanes_flipped(Truth(true));
    v.Lanes_Visible(Truth(false));
    v.Write_XML_Header();
    v.Close_File();
  }
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(path);
  // At 50 frames a second the slider steps the heat's 4 frames, unlike the default heat of the
  // first test, which steps fields; the three header flags set the three check boxes and the
  // view's show flags.
  EXPECT_FALSE(station.Field_Mode());
  EXPECT_EQ(w.Label_video_field->text(), "Video frame");
  EXPECT_EQ(w.Slider_play->maximum(), 4);
  EXPECT_FALSE(w.Chk_Show_Goalline->isChecked());
  EXPECT_FALSE(station.View().Show_Goal_Line);
  EXPECT_TRUE(w.Chk_Flip_Lanemarks->isChecked());
  EXPECT_FALSE(w.Chk_Show_lanemarks->isChecked());
  EXPECT_FALSE(station.View().Show_Lanes);
  // No goal line drawn now.
  EXPECT_FALSE(White_Near(w.Picture_large->Picture(), int(200 * w.Picture_Scale),
                          int(500 * w.Picture_Scale)));
}

TEST_F(ReplayOpen, CloseAndCancelEmptyTheWindow) {
  const QString path = Heat("heat.qd3");
  Frm_kanot_2& w = Shown_Window();
  int cleared = 0;
  // Counts each request to clear the results, so the close further on can be seen to ask again.
  QObject::connect(&w, &Frm_kanot_2::Clear_Results_Wanted, &w, [&cleared] { ++cleared; });
  // With no folder stored yet the dialog starts at home, not in "N/A".
  dialogs.files.push_back(QString());
  w.item_open_Click();
  ASSERT_FALSE(dialogs.file_dirs.isEmpty());
  EXPECT_EQ(dialogs.file_dirs.back(), QString());
  w.Handle_Open_File(path);
  ASSERT_TRUE(station.File().File_open());
  // Eight entries mean seven labels filled plus the heat label's tooltip.
  ASSERT_EQ(Filled_File_Labels(w).size(), 8u);

  // Cancelling the dialog still closes what was shown, labels and all.
  dialogs.files.push_back(QString());
  w.item_open_Click();
  EXPECT_FALSE(station.File().File_open());
  EXPECT_TRUE(station.Current_File().isEmpty());
  EXPECT_EQ(Filled_File_Labels(w), std::vector<std::string>{});

  // The dialog's choice opens and becomes the last folder.
  dialogs.files.push_back(path);
  w.item_open_Click();
  EXPECT_TRUE(station.File().File_open());
  QString ini = g_Program.Ini_File_Path;
  // The chosen file's folder is stored as last_dir in the Canoe section of the program's ini file.
  EXPECT_EQ(Non_dependant::Read_Ini_String("Canoe", "last_dir", ini, ""), dir.path());

  // The slider is moved off its start, so the reset made by the close can be seen.
  w.Slider_play->setValue(3);
  const int before = cleared;
  w.item_close_Click();
  EXPECT_FALSE(station.File().File_open());
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay ");
  EXPECT_EQ(w.Slider_play->value(), w.Slider_play->minimum());
  EXPECT_EQ(w.Slider_play->maximum(), w.Slider_play->minimum());
  EXPECT_GT(cleared, before);
  EXPECT_EQ(Filled_File_Labels(w), std::vector<std::string>{});
  // Nothing open: the picture is empty again and a second close is harmless.
  EXPECT_FALSE(White_Near(w.Picture_large->Picture(), int(200 * w.Picture_Scale),
                          int(500 * w.Picture_Scale)));
  // A close with nothing open must show no message.
  w.item_close_Click();
  EXPECT_TRUE(dialogs.messages.empty());

  // A heat without frames keeps the size labels of its refused open; the
  // menu's close takes them away.
  Heat_Plan empty;
  empty.frames = 0;
  // The refused open of a header-only heat still fills some labels; only the menu close empties
  // them.
  w.Handle_Open_File(Heat("empty.qd3", empty));
  EXPECT_FALSE(Filled_File_Labels(w).empty());
  w.item_close_Click();
  EXPECT_EQ(Filled_File_Labels(w), std::vector<std::string>{});
}

// Five frames of the default heat give ten fields, so value 7 is in range and shows as 0007;
// opening the same path again resets the slider to 1 and keeps the file open.
TEST_F(ReplayOpen, ReopeningTheShownFileStartsAgain) {
  Heat_Plan plan;
  plan.frames = 5;
  const QString path = Heat("heat.qd3", plan);
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(path);
  w.Slider_play->setValue(7);
  EXPECT_EQ(w.Lbl_frameno->text(), "0007");
  w.Handle_Open_File(path);
  EXPECT_EQ(w.Slider_play->value(), 1);
  EXPECT_TRUE(station.File().File_open());
}

TEST_F(ReplayOpen, LastHeatMessages) {
  Frm_kanot_2& w = Shown_Window();
  // With no capture info stored, the menu item shows a message and opens nothing.
  w.item_open_last_Click();
  EXPECT_EQ(dialogs.Last(), "Sorry, no last capture info stored!");

  // A last file that does not exist gives a different message from having no capture info at all.
  g_Capture.Last_Captured_File = dir.path() + "/none.qd3";
  w.Open_last_File();
  EXPECT_EQ(dialogs.Last(), "No last file known!");

  // 1048575 bytes count as empty; one more byte opens the file.
  const QString path = Heat("last.qd3");
  g_Capture.Last_Captured_File = path;
  // The heat is smaller than the limit, so each resize pads it: 1048575 bytes, one short of
  // 1048576, is refused as empty, and one more byte lets it open.
  QFile f(path);
  const qint64 real = f.size();
  ASSERT_LT(real, 1048575);
  ASSERT_TRUE(f.resize(1048575));
  w.Open_last_File();
  EXPECT_EQ(dialogs.Last(), "Empty file!");
  EXPECT_FALSE(station.File().File_open());
  ASSERT_TRUE(f.resize(1048576));
  // Messages are cleared before the last open so that the open's result is not mixed with the
  // earlier refusals.
  dialogs.messages.clear();
  w.Open_last_File();
  EXPECT_EQ(station.Current_File(), path);
}

// A marathon file keeps the lane count from the settings rather than taking lanes from the file,
// and no request to fill the results is made while it opens.
TEST_F(ReplayOpen, MarathonFileKeepsTheSettingsLanes) {
  Heat_Plan plan;
  plan.marathon = true;
  const QString path = Heat("marathon.qd3", plan);
  Frm_kanot_2& w = Shown_Window();
  const int settings_lanes = station.View().Lane_Objects.Count();
  bool filled = false;
  QObject::connect(&w, &Frm_kanot_2::Fill_Results_Wanted, &w, [&filled] { filled = true; });
  w.Handle_Open_File(path);
  EXPECT_TRUE(g_Current_File.Marathon_File);
  EXPECT_EQ(station.View().Lane_Objects.Count(), settings_lanes);
  EXPECT_FALSE(filled);
}
