// The replay window's column of framed controls: its captions and fonts, the
// designed places, the marathon shape closed up without gaps, and both
// shapes on the screens officials bring.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "core/station_settings.h"
#include "replay/control_column.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"
#include "support/screen_size.h"

using namespace kvtest;

namespace {

using C = Control_Column;

TEST(ControlColumn, MarathonClosesUpTheColumnInTwips) {
  C column;
  column.Marathon();
  struct Case {
    C::Control control;
    int top;
    int height;
  };
  const Case cases[] = {
      {C::Chk_Show_Goalline, 240, 255}, {C::Chk_invert_goalline, 515, 255},
      {C::Frm_options, 1800, 810},      {C::Label_elapsed_time, 772, 240},
      {C::lbl_elapsed_time, 1032, 372}, {C::Label_video_field, 1414, 252},
      {C::Lbl_frameno, 1676, 372},      {C::Frm_time, 2650, 2088},
      {C::Frm_play, 4778, 535},         {C::Command_resume_capture, 5393, 492},
      {C::Label_heatID, 360, 372},      {C::Slider_play, 240, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.control));
    EXPECT_EQ(column[c.control].top, c.top);
    EXPECT_EQ(column[c.control].height, c.height);
  }
  EXPECT_NEAR(column.Height_Px(), 5885.0 / 15 + 20, 1e-9);

  // One-way and settled: a second run moves nothing.
  C twice = column;
  twice.Marathon();
  for (int i = 0; i < C::kControls; ++i)
    EXPECT_EQ(twice[C::Control(i)], column[C::Control(i)]) << i;
  EXPECT_EQ(twice.Height_Px(), column.Height_Px());
}

TEST(ControlColumn, TheLoadedSliderIsTallerAndTheMarathonFrameHoldsIt) {
  // The same column whichever of the two comes first.
  for (const bool marathon_first : {false, true}) {
    SCOPED_TRACE(marathon_first ? "marathon shape first" : "slider first");
    C column;
    if (marathon_first) column.Marathon();
    column.Fit_Slider();
    EXPECT_EQ(column[C::Slider_play], (C::Twips_Rect{20, 240, 1755, 300}));
    if (!marathon_first) column.Marathon();
    EXPECT_EQ(column[C::Frm_play].height, 240 + 300 + 40);
    EXPECT_EQ(column[C::Command_resume_capture].top, 4778 + 580 + 80);
    EXPECT_NEAR(column.Height_Px(), (4778.0 + 580 + 80 + 492) / 15 + 20, 1e-9);
  }
}

class ReplayColumn : public ReplayWindow {
 protected:
  // The shown window with a heat open, in the marathon layout when asked:
  // the layout its load gives, sized as the marathon start window's Go!
  // sizes it.
  Frm_kanot_2& Heat_Shown(bool marathon) {
    kv::Station().Marathon_Mode = marathon;
    Frm_kanot_2& w = Shown_Window();
    if (marathon) w.Set_Marathon_Start_Size();
    Heat_Plan plan;
    plan.marathon = marathon;
    plan.start_local = 36930250;
    plan.heat_id = QStringLiteral("K1 500m A");
    w.Handle_Open_File(Heat("Heat3_x.qd3", plan));
    w.Show_Position(2);
    QCoreApplication::processEvents();
    return w;
  }

  // The visible controls directly in `frame`, top to bottom.
  static QList<QWidget*> Visible_In(QWidget* frame) {
    QList<QWidget*> shown;
    for (QWidget* c : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!c->isHidden()) shown << c;
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return shown;
  }

  // What breaks the rule that each visible control stands below the one
  // before it, `gap` twips apart (give or take the rounding to pixels).
  static QStringList Gaps(const QList<QWidget*>& controls, int gap) {
    QStringList out;
    for (int i = 1; i < controls.size(); ++i) {
      const QRect before = controls[i - 1]->geometry(), now = controls[i]->geometry();
      const int space = now.top() - (before.bottom() + 1);
      if (std::abs(space - gap / 15.0) > 1)
        out << QStringLiteral("%1 stands %2 px below %3")
                   .arg(controls[i]->objectName())
                   .arg(space)
                   .arg(controls[i - 1]->objectName());
    }
    return out;
  }
};

TEST_F(ReplayColumn, TheSprintColumnHasItsFramesCaptionsAndDesignedPlaces) {
  Frm_kanot_2& w = Heat_Shown(false);
  const std::pair<QString, QString> frames[] = {{w.frm_File_data->title(), "File data"},
                                                {w.Frm_options->title(), "Options"},
                                                {w.Frm_time->title(), "Time"},
                                                {w.Frm_play->title(), "Video Scroll"}};
  for (const auto& [shown, wanted] : frames) EXPECT_EQ(shown, wanted);
  const std::pair<QLabel*, QString> captions[] = {{w.Lbl_heatID, "Heat ID"},
                                                  {w.lbl_starttime, "Start time"},
                                                  {w.Label_elapsed_time, "Elapsed time"},
                                                  {w.Label_Delta_time, "Delta time"},
                                                  {w.Label_video_field, "Video field"}};
  for (const auto& [label, wanted] : captions) {
    EXPECT_EQ(label->text(), wanted);
    EXPECT_TRUE(label->isVisible()) << wanted.toStdString();
    EXPECT_EQ(label->parentWidget(), w.Frm_time) << wanted.toStdString();
  }
  EXPECT_EQ(w.Command_resume_capture->text(), "Video Capture");
  EXPECT_EQ(w.Cmd_play->text(), "Play");
  // The values under their captions.
  EXPECT_EQ(w.Label_heatID->text(), "K1 500m A");
  EXPECT_EQ(w.Label_start_time->text(), "10:15:30");
  EXPECT_FALSE(w.Lbl_elapsed_time->text().isEmpty());
  EXPECT_GT(w.Lbl_elapsed_time->y(), w.Label_elapsed_time->y());
  EXPECT_GT(w.Lbl_delta_time->y(), w.Label_Delta_time->y());
  const QFont elapsed = w.Lbl_elapsed_time->font();
  EXPECT_EQ(elapsed.family(), "Arial");
  EXPECT_EQ(elapsed.pointSizeF(), 14.25);
  EXPECT_TRUE(elapsed.bold());

  // The designed places, twips at 15 to the pixel.
  const std::pair<QWidget*, QRect> places[] = {
      {w.frm_File_data, {8, 21, 121, 102}},    {w.Frm_options, {8, 120, 121, 121}},
      {w.Frm_time, {8, 240, 121, 236}},        {w.Frm_play, {8, 480, 121, 73}},
      {w.Lbl_elapsed_time, {2, 112, 115, 25}}, {w.Command_resume_capture, {8, 560, 113, 33}},
      {w.Label_video_field, {32, 184, 79, 17}}};
  for (const auto& [control, place] : places)
    EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
  EXPECT_EQ(w.Frame_Controls->height(), 609);
  // The logo box stands below the column, not over its frames.
  EXPECT_GE(w.Picture_logo->y(), w.Frame_Controls->geometry().bottom() + 1);
}

// To the second it has begun, as every time of day is cut, before 10:00
// as after it.
TEST_F(ReplayColumn, StartTimeShowsItsSecondBeforeAndAfterTen) {
  const std::pair<int32_t, const char*> starts[] = {{3 * 3600000 + 11 * 60000 + 16996, "3:11:16"},
                                                    {9 * 3600000 + 59 * 60000 + 59996, "9:59:59"},
                                                    {36930250, "10:15:30"}};
  Frm_kanot_2& w = Heat_Shown(false);
  for (const auto& [start, shown] : starts) {
    Heat_Plan plan;
    plan.start_local = start;
    w.Handle_Open_File(Heat(QStringLiteral("Heat_%1.qd3").arg(start), plan));
    EXPECT_EQ(w.Label_start_time->text(), shown) << start;
  }
}

// A heat ID too long for its label is shown from its start, where the round
// stands, and cut at its end: drawn as a label of the same place and font
// draws that start, left-aligned. One that fits stays right-aligned.
TEST_F(ReplayColumn, AHeatIdTooLongForItsLabelShowsItsStart) {
  Frm_kanot_2& w = Heat_Shown(false);
  QLabel* shown = w.Label_heatID;
  for (const QString id : {"Semi 2 K2W500", "Final A K4 M1000", "K1"}) {
    SCOPED_TRACE(id.toStdString());
    Heat_Plan plan;
    plan.heat_id = id;
    w.Handle_Open_File(Heat(QStringLiteral("Heat_%1.qd3").arg(id.size()), plan));
    ASSERT_EQ(shown->text(), id);
    const QFontMetrics metrics(shown->font());
    const int room = shown->contentsRect().width();
    const bool fits = metrics.horizontalAdvance(id) <= room;
    EXPECT_EQ(fits, id == "K1") << "the label is " << room << " pixels wide";
    QLabel drawn(fits ? id : metrics.elidedText(id, Qt::ElideRight, room));
    drawn.setFont(shown->font());
    drawn.setPalette(shown->palette());
    drawn.setAlignment((fits ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    drawn.resize(shown->size());
    EXPECT_TRUE(drawn.text().startsWith(id.left(3))) << drawn.text().toStdString();
    // The text alone, on white.
    const auto ink = [](QLabel* label) {
      QImage picture(label->size(), QImage::Format_RGB32);
      picture.fill(Qt::white);
      label->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
      return picture;
    };
    EXPECT_EQ(ink(shown), ink(&drawn));
  }
}

TEST_F(ReplayColumn, TheMarathonColumnIsRenamedAndClosedUpWithoutGaps) {
  Frm_kanot_2& w = Heat_Shown(true);
  EXPECT_EQ(w.Frm_options->title(), "Goalline options");
  EXPECT_EQ(w.Frm_time->title(), "Video file");
  EXPECT_EQ(w.Lbl_heatID->text(), "File ID");
  EXPECT_EQ(w.Label_elapsed_time->text(), "Clock time");
  EXPECT_EQ(w.Lbl_elapsed_time->font().pointSizeF(), 12);
  EXPECT_TRUE(w.Lbl_elapsed_time->font().bold());
  for (QWidget* gone : std::initializer_list<QWidget*>{
           w.Chk_Show_lanemarks, w.Chk_Flip_Lanemarks, w.Chk_reverse_lanes, w.lbl_starttime,
           w.Label_start_time, w.Label_Delta_time, w.Lbl_delta_time, w.Cmd_play})
    EXPECT_TRUE(gone->isHidden()) << gone->objectName().toStdString();

  // Inside each frame: first control, then the next ones the steps' spacing apart.
  const QList<QWidget*> options = Visible_In(w.Frm_options);
  ASSERT_EQ(options.size(), 2);
  EXPECT_EQ(options[0], w.Chk_Show_Goalline);
  EXPECT_EQ(options[0]->y(), 16);
  EXPECT_EQ(Gaps(options, 20).join(u'\n').toStdString(), "");
  const QList<QWidget*> time = Visible_In(w.Frm_time);
  EXPECT_EQ(time, (QList<QWidget*>{w.Lbl_heatID, w.Label_heatID, w.Label_elapsed_time,
                                   w.Lbl_elapsed_time, w.Label_video_field, w.Lbl_frameno}));
  EXPECT_EQ(Gaps({w.Label_heatID, w.Label_elapsed_time}, 40).join(u'\n').toStdString(), "");
  EXPECT_EQ(Gaps({w.Label_elapsed_time, w.Lbl_elapsed_time}, 20).join(u'\n').toStdString(), "");
  EXPECT_EQ(
      Gaps({w.Lbl_elapsed_time, w.Label_video_field, w.Lbl_frameno}, 10).join(u'\n').toStdString(),
      "");
  // Each frame ends just below its last control, the next frame just below it.
  for (QGroupBox* frame : {w.Frm_options, w.Frm_time, w.Frm_play}) {
    const QWidget* last = Visible_In(frame).last();
    EXPECT_NEAR(frame->height(), last->geometry().bottom() + 1 + 40 / 15.0, 1)
        << frame->objectName().toStdString();
  }
  EXPECT_EQ(Gaps({w.Frm_options, w.Frm_time, w.Frm_play}, 40).join(u'\n').toStdString(), "");
  EXPECT_EQ(Gaps({w.Frm_play, w.Command_resume_capture}, 80).join(u'\n').toStdString(), "");
  EXPECT_NEAR(w.Frame_Controls->height(), w.Command_resume_capture->geometry().bottom() + 1 + 20,
              1);
  EXPECT_LT(w.Frame_Controls->height(), 430);
  // The window is no taller than what it shows.
  EXPECT_EQ(w.Inner_Height(), w.Content_Bottom());
}

TEST_F(ReplayColumn, TheMarathonLoadFitsTheLoadedSliderIntoItsFrame) {
  // Loaded in marathon mode, shaped by the load alone.
  kv::Station().Marathon_Mode = true;
  Frm_kanot_2& w = Shown_Window();
  EXPECT_EQ(w.Frm_play->title(), "Video Scroll");
  EXPECT_EQ(w.Slider_play->height(), 20);
  EXPECT_TRUE(w.Frm_play->rect().contains(w.Slider_play->geometry()))
      << "slider bottom " << w.Slider_play->geometry().bottom() << ", frame height "
      << w.Frm_play->height();
  EXPECT_EQ(Gaps({w.Frm_play, w.Command_resume_capture}, 80).join(u'\n').toStdString(), "");
  // Below the column, not over its button.
  EXPECT_GE(w.Picture_logo->y(), w.Frame_Controls->geometry().bottom() + 1);
}

// Both layouts with a heat open on the screens officials bring: every
// control in reach and readable, the window with room for its title bar.
struct Screen_Case {
  const char* name;
  int width;
  int height;
  bool marathon;
};
void PrintTo(const Screen_Case& c, std::ostream* out) {
  *out << c.name;
}

class ReplayLayoutOnScreen : public ReplayColumn,
                             public ::testing::WithParamInterface<Screen_Case> {};

TEST_P(ReplayLayoutOnScreen, FitsTheScreen) {
  const Screen_Case& c = GetParam();
  if (!On_Screen(c.width, c.height)) return;
  Frm_kanot_2& w = Heat_Shown(c.marathon);
  EXPECT_EQ(Controls_Out_Of_Reach(&w).join(u'\n').toStdString(), "");
  const QRect work = w.screen()->availableGeometry();
  EXPECT_LE(w.height() + kv::Decoration_Height(&w), work.height());
  EXPECT_TRUE(w.Command_resume_capture->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Screens, ReplayLayoutOnScreen,
                         ::testing::Values(Screen_Case{"Sprint1366x768", 1366, 768, false},
                                           Screen_Case{"Marathon1366x768", 1366, 768, true},
                                           Screen_Case{"Sprint1920x1080", 1920, 1080, false},
                                           Screen_Case{"Marathon1920x1080", 1920, 1080, true}),
                         [](const ::testing::TestParamInfo<Screen_Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
