// The print commands on the replay window's own file, picture and results.
#include <QSlider>

#include "imaging/lane_result.h"
#include "replay/replay_picture.h"
#include "results/print_page.h"
#include "results/print_preview.h"
#include "results/print_recording.h"
#include "results/print_replay_source.h"
#include "support/pdf_printers.h"
#include "support/replay_fixture.h"

namespace kvtest {
namespace {

class PrintReplayTest : public ReplayWindow {
 protected:
  void SetUp() override {
    ReplayWindow::SetUp();
    g_Print = {};
    g_Results.Lane_Active_Heat_Array = {};
  }
  // The replay window as the program makes it, with printing connected
  // before its load, showing the heat.
  Frm_kanot_2& Printing_Window() {
    Frm_kanot_2& w = Window();
    kvprint::Set_Preview_Window(&preview);
    QObject::connect(&w, &Frm_kanot_2::Printer_Size_Wanted, &w, [] {
      kvprint::Check_Printer();
      kvprint::Set_Page_Frame();
      kvprint::Handle_Preview();
    });
    source_ = std::make_unique<kvprint::Replay_Print_Source>(w);
    w.Form_Load();
    w.Show_Window();
    QCoreApplication::processEvents();
    w.Handle_Open_File(Heat(QStringLiteral("Heat12_2020.qd3")));
    EXPECT_TRUE(station.File().File_open());
    return w;
  }
  void TearDown() override {
    kvprint::Set_Preview_Window(nullptr);
    g_Print = {};
    kvprint::Page_Picture().Empty();
    g_Results.Lane_Active_Heat_Array = {};
    ReplayWindow::TearDown();
  }
  kvprint::Print_Source& Source() { return *source_; }
  // A computer without printers, whatever this one has: the page is the
  // default one and the preview the target.
  Pdf_Printers no_printers{QString(), 0};
  Form_LCS_preview preview;
  std::unique_ptr<kvprint::Replay_Print_Source> source_;
};

TEST_F(PrintReplayTest, SeriesStepsTheReplayToEachFinishAndWritesItsPlace) {
  Frm_kanot_2& w = Printing_Window();
  // The replay window's load measured the printer and chose the preview.
  ASSERT_EQ(g_Print.Print_Target, &kvprint::Page_Picture());
  EXPECT_NEAR(g_Print.Page_Frame_Right, 11308.8, 0.01);
  const int16_t fields[] = {3, 2};
  for (int place = 1; place <= 16; ++place)
    g_Results.Lane_Active_Heat_Array[size_t(place)] =
        place <= 2 ? LaneResult{int16_t(place), 60000 + place, 0, fields[place - 1]}
                   : LaneResult{int16_t(place), Lane_Result_Code::kNoTime, 0, 0};
  kvprint::Recording_Surface page(g_Print.Print_Target);
  g_Print.Print_Target = &page;

  kvprint::Handle_Print_Series(Source());

  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_TRUE(page.Text(QStringLiteral("Results for Heat: H12")));
  EXPECT_EQ(page.Of_Kind(kvprint::Print_Op::kPicture).size(), 3u + 2u);
  // The replay stays on the last place's finish, its number in the corner.
  EXPECT_EQ(w.Slider_play->value(), 2);
  const QImage shown = w.Picture_large->Picture();
  int white = 0;
  for (int y = int(0.8 * shown.height()); y < int(0.95 * shown.height()); ++y)
    for (int x = int(0.8 * shown.width()); x < int(0.97 * shown.width()); ++x)
      white += qGray(shown.pixel(x, y)) > 200;
  EXPECT_GT(white, 50);
  ASSERT_TRUE(kvprint::Preview_Window());
  EXPECT_TRUE(kvprint::Preview_Window()->isVisible());
}

TEST_F(PrintReplayTest, SinglePictureNamesTheFileAndTheSliderPosition) {
  Frm_kanot_2& w = Printing_Window();
  w.Slider_play->setValue(2);
  w.Slider_play_Scroll();
  kvprint::Recording_Surface page(g_Print.Print_Target);
  g_Print.Print_Target = &page;
  const kvprint::Head_Facts facts = Source().Facts();
  EXPECT_EQ(facts.file_path, station.File().File_name());
  EXPECT_EQ(facts.heat_id, QStringLiteral("H12"));

  kvprint::Handle_Print_Single(Source());
  EXPECT_TRUE(page.Text(QStringLiteral("Video field no: 2")));
  EXPECT_TRUE(page.Text(QStringLiteral("Heat = H12")));
}

TEST_F(PrintReplayTest, WithTheFileClosedNothingIsPrinted) {
  Frm_kanot_2& w = Printing_Window();
  w.Close_File();
  kvprint::Handle_Print_results(Source());
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No file open!"));
}

TEST_F(PrintReplayTest, TheChosenLogoHeadsThePageWhenItReadsAsAPicture) {
  Frm_kanot_2& w = Printing_Window();
  QImage logo(120, 40, QImage::Format_RGB888);
  logo.fill(Qt::red);
  const QString good = dir.filePath(QStringLiteral("logo.png"));
  ASSERT_TRUE(logo.save(good));
  dialogs.files = {good};
  w.item_select_logo_file->trigger();
  EXPECT_EQ(Source().Facts().event_logo_file, good);

  // A file that is not a picture is refused: the chosen logo stays.
  const QString broken = dir.filePath(QStringLiteral("broken.bmp"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("BM not really");
  file.close();
  dialogs.files = {broken};
  w.item_select_logo_file->trigger();
  EXPECT_TRUE(dialogs.Last().contains(broken)) << dialogs.Last().toStdString();
  EXPECT_EQ(Source().Facts().event_logo_file, good);

  // The chosen file no longer a picture: left out of the head as out of the
  // logo box.
  ASSERT_TRUE(QFile::remove(good));
  ASSERT_TRUE(QFile::copy(broken, good));
  EXPECT_TRUE(Source().Facts().event_logo_file.isEmpty());
}

}  // namespace
}  // namespace kvtest
