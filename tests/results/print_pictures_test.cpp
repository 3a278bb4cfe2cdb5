// The printed pictures: the series grid, the series below the list, the
// single picture and the place number on the replay picture.
#include "results/print_pictures.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

#include "results/print_fixture.h"

namespace kvtest {
namespace {

using kvprint::Print_Op;

TEST(SeriesGrid, FirstKWhoseGridHoldsTheFinishers) {
  struct Case {
    int32_t height;
    double proportion;
    int finishers;
    kvprint::Series_Grid grid;
  };
  const Case cases[] = {
      // k = 3: cells a third of the width, two columns of them.
      {21000, 2.75, 3, {3571, 9820, 2, 2}},
      {12000, 2.75, 2, {3571, 9820, 2, 1}},
      // Two cells at k = 3 are too few for three: k = 4.
      {12000, 2.75, 3, {2678, 7364, 3, 1}},
      // No finisher: any grid holds none.
      {5000, 2.75, 0, {3571, 9820, 2, 0}},
      // Sixteen that even k = 10 cannot hold: its values stand.
      {6000, 2.75, 16, {1071, 2945, 9, 1}},
      {6000, 0.5, 16, {2143, 1072, 4, 5}},
  };
  for (const Case& c : cases) {
    const kvprint::Series_Grid g =
        kvprint::Fit_Series_Grid(10714, c.height, c.proportion, c.finishers);
    EXPECT_EQ(g.cell_width, c.grid.cell_width) << c.height << " " << c.finishers;
    EXPECT_EQ(g.cell_height, c.grid.cell_height) << c.height << " " << c.finishers;
    EXPECT_EQ(g.columns, c.grid.columns) << c.height << " " << c.finishers;
    EXPECT_EQ(g.rows, c.grid.rows) << c.height << " " << c.finishers;
  }
}

class PrintPicturesTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    Load(none_);
  }
  std::vector<const Print_Op*> Cells() {
    std::vector<const Print_Op*> cells;
    for (const Print_Op* op : Page().Of_Kind(Print_Op::kPicture))
      if (op->picture_size == source_.picture.size()) cells.push_back(op);
    return cells;
  }
  Pdf_Printers none_{QString(), 0};
  Fake_Source source_;
};

TEST_F(PrintPicturesTest, SeriesPrintsEveryFinisherBelowTheList) {
  Set_Places({61000, 62000, 63500, Lane_Result_Code::kDisqualified});
  source_.rows = {{"1", "0", " 01:01,00", "+0,00"},
                  {"2", "1", " 01:02,00", "+1,00"},
                  {"3", "2", " 01:03,50", "+2,50"},
                  {"4", "3", "DSQ", ""}};
  kvprint::Handle_Print_Series(source_);

  EXPECT_EQ(source_.shown, (std::vector<int16_t>{1, 2, 3}));
  const int32_t y0 = g_Print.Y_Pos_After_Results;
  const kvprint::Series_Grid grid =
      kvprint::Fit_Series_Grid(10714, g_Print.Footer_Y_position - y0 + 500, 2.75, 3);
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 3u);
  const double step_x = grid.cell_width * 1.05, step_y = grid.cell_height * 1.05;
  for (int i = 0; i < 3; ++i) {
    const int column = i % grid.columns, row = i / grid.columns;
    EXPECT_EQ(cells[size_t(i)]->where,
              QRectF(std::nearbyint(step_x * column + g_Print.Page_Frame_Left),
                     std::nearbyint(step_y * row + y0), grid.cell_width, grid.cell_height))
        << "place " << i + 1;
  }
  EXPECT_EQ(g_Print.Print_Job_Title, QStringLiteral("Varregatta Heat: 12 Series"));
  EXPECT_TRUE(Page().Of_Kind(Print_Op::kNewPage).empty());
}

TEST_F(PrintPicturesTest, FinishersTheGridCannotHoldGoOnToASecondPage) {
  Sixteen_Finishers(source_);
  kvprint::Handle_Print_Series(source_);

  ASSERT_EQ(source_.shown.size(), 16u);
  EXPECT_EQ(source_.shown.back(), 16);
  ASSERT_EQ(Page().Of_Kind(Print_Op::kNewPage).size(), 1u);
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 16u);
  int first_on_two = -1;
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i]->page == 2 && first_on_two < 0) first_on_two = int(i);
  ASSERT_GT(first_on_two, 0);
  // The second page has its own frame and head, and its grid starts at the
  // body top, left; every cell stays above the footer's reach.
  int frames_on_two = 0;
  for (const Print_Op* box : Page().Of_Kind(Print_Op::kBox)) frames_on_two += box->page == 2;
  EXPECT_EQ(frames_on_two, 1);
  EXPECT_EQ(cells[size_t(first_on_two)]->where.topLeft(),
            QPointF(std::nearbyint(g_Print.Page_Frame_Left), g_Print.Body_Top));
  for (const Print_Op* cell : cells)
    EXPECT_LE(cell->where.bottom(), g_Print.Footer_Y_position + 500);
  // Both pages are shown in the preview.
  ASSERT_TRUE(kvprint::Preview_Window());
  EXPECT_EQ(kvprint::Preview_Window()->Pages().size(), 2u);
}

TEST_F(PrintTest, ASeriesOfTwoPagesReachesThePrinterAsOneJob) {
  Pdf_Printers pdf(Pdf());
  Load(pdf, false);
  Fake_Source source;
  Sixteen_Finishers(source);
  kvprint::Handle_Print_Series(source);
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
  EXPECT_TRUE(Run(QStringLiteral("pdfinfo"), {Pdf()}).contains(QRegularExpression("Pages: +2")));
  const QString text = Run(QStringLiteral("pdftotext"), {Pdf(), "-"});
  EXPECT_EQ(text.count(QStringLiteral("Printed by ")), 2);
  EXPECT_EQ(text.count(QStringLiteral("Results for Heat: 12")), 1);
}

// Print in the preview sends the sheets printing directly sends: the same
// texts as texts, the same pictures, the same pages.
TEST_F(PrintTest, PrintFromThePreviewSendsThePagesThatPrintingDirectlySends) {
  Pdf_Printers pdf(Pdf());
  Fake_Source source;
  Sixteen_Finishers(source);
  struct Sheets {
    QString info, text, images;
  };
  // Page, kind, width and height of each picture of the list.
  const auto Pictures = [](const QString& list) {
    QStringList rows;
    for (const QString& line : list.split(u'\n', Qt::SkipEmptyParts).mid(2))
      rows << line.simplified().section(u' ', 0, 4);
    return rows.join(u'|');
  };
  const auto sheets = [&] {
    const QString info = Run(QStringLiteral("pdfinfo"), {Pdf()});
    return Sheets{info.mid(info.indexOf(QStringLiteral("Pages:"))).section(u'\n', 0, 0),
                  Run(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")}).simplified(),
                  Pictures(Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf()}))};
  };
  Load(pdf, false);
  kvprint::Handle_Print_Series(source);
  ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
  const Sheets direct = sheets();
  ASSERT_TRUE(QFile::remove(Pdf()));

  Load(pdf, true);
  kvprint::Handle_Print_Series(source);
  Form_LCS_preview* preview = kvprint::Preview_Window();
  ASSERT_TRUE(preview && preview->isVisible());
  ASSERT_EQ(preview->Pages().size(), 2u);
  preview->Cmd_print->click();
  ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
  const Sheets printed = sheets();

  EXPECT_EQ(printed.info.toStdString(), direct.info.toStdString());
  EXPECT_TRUE(direct.text.contains(QStringLiteral("Results for Heat: 12")));
  EXPECT_EQ(printed.text.toStdString(), direct.text.toStdString());
  // The same pictures at the same sizes, in the same order.
  EXPECT_EQ(printed.images.count(u'|'), direct.images.count(u'|'));
  EXPECT_EQ(printed.images.toStdString(), direct.images.toStdString());
}

// Timers and repaints go on between the pictures of a series.
TEST_F(PrintPicturesTest, SeriesLetsTheWindowBreatheBetweenPictures) {
  struct Timed_Source : Fake_Source {
    QImage Finish_Picture(int16_t place) override {
      if (place == 1) QTimer::singleShot(0, &alive, [this] { timer_ran = true; });
      if (place == 2) ran_before_second = timer_ran;
      return Fake_Source::Finish_Picture(place);
    }
    bool timer_ran = false;
    bool ran_before_second = false;
    // A timer left over never reaches the source once it is gone.
    QObject alive;
  } source;
  Set_Places({61000, 62000});
  source.rows = {{"1", "0", " 01:01,00", "+0,00"}, {"2", "1", " 01:02,00", "+1,00"}};
  kvprint::Handle_Print_Series(source);
  ASSERT_EQ(source.shown.size(), 2u);
  EXPECT_TRUE(source.ran_before_second);
}

TEST_F(PrintPicturesTest, SinglePictureBetweenTheBodyTopAndTheFooter) {
  kvprint::Handle_Print_Single(source_);

  const Print_Op* heat = Page().Text(QStringLiteral("Heat = "));
  ASSERT_TRUE(heat);
  EXPECT_EQ(heat->text, QStringLiteral("Heat = 12"));
  EXPECT_EQ(heat->where.topLeft(), QPointF(g_Print.Page_Frame_Left + 100, g_Print.Body_Top));
  EXPECT_EQ(heat->font.size, 16);
  const Print_Op* field = Page().Text(QStringLiteral("Video field no: "));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text, QStringLiteral("Video field no: 1234"));

  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 1u);
  const double line = std::nearbyint(Page().Measure("Heat", heat->font).height());
  const double top = std::nearbyint(g_Print.Body_Top + 2 * line);
  EXPECT_EQ(cells[0]->where.topLeft(), QPointF(g_Print.Page_Frame_Left + 100, top));
  EXPECT_EQ(cells[0]->where.bottom(), g_Print.Footer_Y_position);
  EXPECT_EQ(cells[0]->where.width(), std::nearbyint(cells[0]->where.height() / 2.75));
  EXPECT_EQ(g_Print.Print_Job_Title, QStringLiteral("Varregatta Heat 12 Single"));
}

TEST_F(PrintPicturesTest, AWideSinglePictureIsHeldToTheFrameWidth) {
  source_.picture = Fake_Source::Portrait(0.25);
  kvprint::Handle_Print_Single(source_);
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 1u);
  const double widest =
      std::nearbyint(g_Print.Page_Frame_Right - 100 - (g_Print.Page_Frame_Left + 100));
  EXPECT_EQ(cells[0]->where.width(), widest);
  EXPECT_EQ(cells[0]->where.height(), std::nearbyint(widest * 0.25));
  EXPECT_LE(cells[0]->where.bottom(), g_Print.Footer_Y_position);
}

TEST(PlaceNumber, WhiteInTheLowerRightCornerAndWhole) {
  struct Case {
    QSize size;
    const char* text;
    int least_height;  // of the digits, in pixels
  };
  const Case cases[] = {
      {{400, 1000}, "3", 80},  // room for the full 120 pixels
      {{400, 600}, "3", 40},   // the corner is lower than 120 pixels
      {{311, 764}, "16", 20},  // a portrait heat as the replay shows it: narrow too
      {{200, 300}, "12", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.size.height());
    QImage picture(c.size, QImage::Format_RGB888);
    picture.fill(Qt::black);
    kvprint::Print_Place_string(picture, QString::fromLatin1(c.text));
    const int w = c.size.width(), h = c.size.height();
    const QRect corner(
        QPoint(int(std::nearbyint(0.80 * w)), int(std::nearbyint(0.80 * h))),
        QPoint(int(std::nearbyint(0.97 * w)) - 1, int(std::nearbyint(0.95 * h)) - 1));
    QRect white;
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qGray(picture.pixel(x, y)) > 128) {
          if (!corner.contains(x, y)) ++outside;
          white |= QRect(x, y, 1, 1);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(white.height(), c.least_height);
    // A number cut by the corner would reach its edges.
    EXPECT_LT(white.bottom(), corner.bottom() - 1);
    EXPECT_GT(white.left(), corner.left());
    EXPECT_LT(white.right(), corner.right());
  }
}

}  // namespace
}  // namespace kvtest
