// The page every printout shares: frame, logo, event block, file box and
// footer at their twips, the preview, the printer job and its failures.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "core/text_utils.h"
#include "results/places.h"
#include "results/print_fixture.h"

namespace kvtest {
namespace {

using kvprint::Print_Op;

class PrintPageTest : public PrintTest {};

// With no printer the page is 11904 by 16834 twips, and the frame runs from 5% to 95% of the width
// (595.2 to 11308.8), from 2% of the height (336.68) down to 95% (15992.3).
TEST_F(PrintPageTest, WithoutPrinterTheDefaultPageFrameAndAnEmptyFooter) {
  Pdf_Printers none(Pdf(), 0);
  Load(none);
  EXPECT_EQ(g_Print.Printer_Count, 0);
  EXPECT_EQ(g_Print.Printer_Page_Width, 11904);
  EXPECT_EQ(g_Print.Printer_Page_Height, 16834);
  EXPECT_NEAR(g_Print.Page_Frame_Left, 595.2, 0.01);
  EXPECT_NEAR(g_Print.Page_Frame_Top, 336.68, 0.01);
  EXPECT_NEAR(g_Print.Page_Frame_Right, 11308.8, 0.01);
  EXPECT_NEAR(g_Print.Page_Frame_Bottom, 15992.3, 0.01);
  // The footer stays empty even though Load supplied version text, because there is no printer to
  // name.
  EXPECT_TRUE(g_Print.Print_Footer.isEmpty());

  Fake_Source source;
  // Without a printer the results page is still drawn onto the recording surface.
  kvprint::Handle_Print_results(source);
  // The frame's corners rounded to whole twips, at line width 2.
  const auto boxes = Page().Of_Kind(Print_Op::kBox);
  ASSERT_EQ(boxes.size(), 1u);
  // The box uses the frame rounded to whole twips: 595.2 becomes 595, 336.68 becomes 337, 11308.8
  // becomes 11309, and 15992.3 becomes 15992.
  EXPECT_EQ(boxes[0]->where, QRectF(QPointF(595, 337), QPointF(11309, 15992)));
  EXPECT_EQ(boxes[0]->line_width, 2);
  // The footer sits 200 twips above the frame bottom: 15992.3 - 200 rounds to 15792.
  EXPECT_EQ(g_Print.Footer_Y_position, 15792);
}

TEST_F(PrintPageTest, ResultsInPreviewPutHeadFooterAndRowsAtTheirPlaces) {
  Pdf_Printers pdf(Pdf());
  Load(pdf);
  Fake_Source source;
  source.rows = {{"1", "4", " 01:23,45", "+0,00"},
                 {"2", "1", " 01:24,00", "+0,55"},
                 {"3", "2", " 01:30,10", "+6,65"},
                 {"4", "6", " 01:31,00", "+7,55"},
                 {"5", "3", "DSQ", ""}};
  kvprint::Handle_Print_results(source);

  // The PDF printer's A4 page, in twips.
  const double H = g_Print.Printer_Page_Height;
  // The PDF printer gives an A4 page of about 16838 twips, so the tolerance absorbs the printer's
  // own rounding.
  ASSERT_NEAR(H, 16838, 5);
  const double left = g_Print.Page_Frame_Left, right = g_Print.Page_Frame_Right;
  const auto pictures = Page().Of_Kind(Print_Op::kPicture);
  ASSERT_EQ(pictures.size(), 3u);
  // The product logo at its own size, 100 twips inside the frame's right.
  const double logo_x = std::nearbyint(right - 3000 - 100);
  EXPECT_EQ(pictures[0]->where, QRectF(logo_x, 0.03 * H, 3000, 1635));
  // The event block left of it, as wide as the room beside the logo.
  EXPECT_DOUBLE_EQ(pictures[1]->where.left(), left + 100);
  EXPECT_DOUBLE_EQ(pictures[1]->where.top(), 0.03 * H);
  // The event block starts 100 twips inside the left frame and stops 200 twips short of the logo.
  EXPECT_DOUBLE_EQ(pictures[1]->where.width(), std::nearbyint(logo_x - (left + 300)));
  // The head ends 100 twips below the frame top plus the event block's height.
  EXPECT_EQ(g_Print.Head_Bottom,
            int(std::nearbyint(pictures[1]->where.height() + g_Print.Page_Frame_Top + 100)));
  // The file box ends 100 twips inside the frame, at 0.14 of the page.
  EXPECT_NEAR(pictures[2]->where.right(), right - 100, 0.01);
  // The box is drawn at 14% of the page height, but Info_Bottom adds its height to 12%.
  EXPECT_DOUBLE_EQ(pictures[2]->where.top(), 0.14 * H);
  EXPECT_EQ(g_Print.Info_Bottom, int(std::nearbyint(pictures[2]->where.height() + 0.12 * H)));
  // The body starts below whichever of the head and the file box reaches lower.
  EXPECT_EQ(g_Print.Body_Top, std::max(g_Print.Head_Bottom, g_Print.Info_Bottom));

  const Print_Op* footer = Page().Text(QStringLiteral("Printed by "));
  ASSERT_TRUE(footer);
  // The footer joins the product name, a date in the locale's short format, the version text given
  // to Make_Print_Footer, the computer name and the printer name.
  EXPECT_EQ(footer->text, QStringLiteral("Printed by Kavelund_HDMI, Full version at: ") +
                              QLocale().toString(QDate(2020, 8, 18), QLocale::ShortFormat) +
                              QStringLiteral(" /6.1.59.EXE cd: 2020-08-18 15:38 /Computer: ") +
                              Non_dependant::Get_Computer_Name() +
                              QStringLiteral(" /Printer: PDF_Test"));
  EXPECT_DOUBLE_EQ(footer->where.left(), left + 100);
  // The footer is 8 point text, 100 twips inside the left frame and 200 above the bottom frame.
  EXPECT_DOUBLE_EQ(footer->where.top(), g_Print.Page_Frame_Bottom - 200);
  EXPECT_EQ(footer->font.size, 8);

  const Print_Op* title = Page().Text(QStringLiteral("Results for Heat: "));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, QStringLiteral("Results for Heat: 12"));
  // The 16 point heat title sits at the frame's left edge, at Body_Top.
  EXPECT_EQ(title->where.topLeft(), QPointF(left, g_Print.Body_Top));
  EXPECT_EQ(title->font.size, 16);
  const Print_Op* heading = Page().Text(QStringLiteral("Place Lane"));
  ASSERT_TRUE(heading);
  EXPECT_TRUE(heading->font.underline);
  EXPECT_EQ(heading->font.name, QStringLiteral("Courier New"));
  // A coded row prints in bold, not underlined, at the frame's left edge; only the column heading
  // is underlined.
  const Print_Op* dsq = Page().Text(QStringLiteral("   5     3   Disqualified"));
  ASSERT_TRUE(dsq);
  EXPECT_TRUE(dsq->font.bold);
  EXPECT_FALSE(dsq->font.underline);
  EXPECT_EQ(dsq->where.left(), left);
  EXPECT_TRUE(Page().Text(QStringLiteral("   1     4   01:23,45  +0,00")));
  // Rows follow line after line below the heading.
  EXPECT_GT(dsq->where.top(), heading->where.top());
  // The space after the results is 300 twips below the last row's bottom, rounded.
  EXPECT_EQ(g_Print.Y_Pos_After_Results, int(std::nearbyint(dsq->where.bottom() + 300)));

  // The preview shows the page; the page picture is blank for the next job.
  Form_LCS_preview* preview = kvprint::Preview_Window();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("Printer preview"));
  ASSERT_EQ(preview->Pages().size(), 1u);
  // The page picture's current image is compared with the first page the preview shows.
  EXPECT_EQ(kvprint::Page_Picture().Image(), kvprint::Page_Picture().Pages().front());
  // The job title is built from the event name with å replaced by a.
  EXPECT_EQ(g_Print.Print_Job_Title, QStringLiteral("Varregatta Heat: 12 Results"));
}

TEST_F(PrintPageTest, ResultsOnThePrinterWriteAPdfHoldingTheRows) {
  Pdf_Printers pdf(Pdf());
  Load(pdf, false);
  Fake_Source source;
  source.rows = {{"1", "4", " 01:23,45", "+0,00"}, {"2", "3", "DSQ", ""}};
  (*kvprint::Preview_Window()).show();
  kvprint::Handle_Print_results(source);

  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
  ASSERT_TRUE(QFile::exists(Pdf()));
  // Relies on the poppler text tools being installed; -layout keeps each printed row on its own
  // line.
  const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(), "-"});
  EXPECT_TRUE(text.contains(QStringLiteral("Results for Heat: 12"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Place Lane")));
  // The text tool spaces the columns its own way.
  const QString words = text.simplified();
  // simplified() collapses runs of whitespace, so only the column order is checked.
  EXPECT_TRUE(words.contains(QStringLiteral("1 4 01:23,45 +0,00"))) << text.toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("2 3 Disqualified")));
  EXPECT_TRUE(text.contains(QStringLiteral("Printed by Kavelund_HDMI")));
  const QString info = Run(QStringLiteral("pdfinfo"), {Pdf()});
  // pdfinfo shows the job title as the PDF's title.
  EXPECT_TRUE(info.contains(QStringLiteral("Varregatta Heat: 12 Results"))) << info.toStdString();
  // The printer's job leaves the preview hidden and the title as it was.
  EXPECT_FALSE((*kvprint::Preview_Window()).isVisible());
  EXPECT_EQ(g_Print.Application_Title, QStringLiteral("Kavelund"));
}

// The station's event name is set to NOEVENT, so a title without it shows that the source file's
// event name is used.
TEST_F(PrintPageTest, APdfNamesTheFilesEventAndPrintsACodedLaneWithoutAPlace) {
  Pdf_Printers pdf(Pdf());
  Load(pdf, false);
  kv::Station().Event_Name = QStringLiteral("NOEVENT");
  Fake_Source source;
  source.facts.event_name = QStringLiteral("Kanot-SM Åre");
  kvres::Active_Heat heat{};
  for (int16_t lane = 0; lane < 16; ++lane)
    heat[size_t(lane) + 1] = {lane, Lane_Result_Code::kNoTime, 0, 0};
  // Slot 5 is lane 4; lane 4 wins in 83450 and lane 1 comes second at 84000, 550 behind, shown as
  // "+0,55".
  heat[5] = {4, 83450, 1, 0};
  heat[2] = {1, 84000, 2, 0};
  heat[4] = {3, Lane_Result_Code::kDidNotStart, 3, 0};
  kvres::Sort_By_Time(heat);
  source.rows = kvprint::Rows_Of(kvres::Fill_Results(heat, 0, QStringLiteral("12")));
  kvprint::Handle_Print_results(source);

  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
  const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(), "-"});
  QStringList dns;
  for (const QString& line : text.split(u'\n'))
    if (line.contains(QStringLiteral("Did not start"))) dns << line.simplified();
  // Exactly one DNS line, and it holds only the lane and the code words, with no place.
  EXPECT_EQ(dns, QStringList{QStringLiteral("3 Did not start")}) << text.toStdString();
  EXPECT_TRUE(text.simplified().contains(QStringLiteral("2 1 01:24,00 +0,55")));
  const QString info = Run(QStringLiteral("pdfinfo"), {Pdf()});
  EXPECT_TRUE(info.contains(QStringLiteral("Kanot-SM Are Heat: 12 Results"))) << info.toStdString();
  EXPECT_FALSE(info.contains(QStringLiteral("NOEVENT")));
}

// The file box grows to fit its longest line and keeps its right edge anchored.
TEST_F(PrintPageTest, TheFileBoxIsAsWideAsItsWidestLine) {
  Pdf_Printers pdf(Pdf());
  Load(pdf);
  Fake_Source source;
  source.facts.file_path = QStringLiteral("/a.qd3");
  source.facts.date_modified = QStringLiteral("15 December 2026 04:12:33");
  kvprint::Handle_Print_results(source);
  const auto pictures = Page().Of_Kind(Print_Op::kPicture);
  ASSERT_EQ(pictures.size(), 3u);
  // Measures the longest line plus "xx" and 50 twips of margin; 95% leaves room for the two
  // surfaces measuring differently.
  const double widest =
      Page()
          .Measure(QStringLiteral("File last modified at: 15 December 2026 04:12:33xx"), {})
          .width() +
      50;
  EXPECT_GE(pictures[2]->where.width(), 0.95 * widest);
  EXPECT_NEAR(pictures[2]->where.right(), g_Print.Page_Frame_Right - 100, 0.01);
}

// A heat ID at its length limit, with spaces or as one long word: every word
// of the printed sheet (the result list's, the single picture's) stays inside
// the page frame and off the file box, and the whole ID is there.
TEST_F(PrintPageTest, AHeatIdAtTheLengthLimitStaysOnThePage) {
  Pdf_Printers pdf(Pdf());
  Load(pdf, false);
  // Thirty characters repeated eight times is 240, cut to 220; the cut ends on "200", so trimmed()
  // has nothing to remove.
  const QString spaced =
      QStringLiteral("K1 Men 200m Final A Lane draw ").repeated(8).left(220).trimmed();
  const QString one_word = QString(220, u'W');
  struct Job {
    const char* what;
    // A plain function pointer lets the results command and the single-picture command share one
    // loop.
    void (*print)(kvprint::Print_Source&);
  };
  const Job jobs[] = {{"results", kvprint::Handle_Print_results},
                      {"single", kvprint::Handle_Print_Single}};
  for (const QString& id : {spaced, one_word}) {
    for (const Job& job : jobs) {
      SCOPED_TRACE(std::string(job.what) + " " + id.left(20).toStdString());
      // Removing the old PDF first means the existence check proves this job wrote the file.
      QFile::remove(Pdf());
      Fake_Source source;
      source.facts.heat_id = id;
      source.rows = {{"1", "4", " 01:23,45", "+0,00"}};
      job.print(source);
      ASSERT_TRUE(QFile::exists(Pdf())) << dialogs_.Last().toStdString();
      // Twips to the PDF's points.
      const QRectF frame(QPointF(g_Print.Page_Frame_Left, g_Print.Page_Frame_Top) / 20,
                         QPointF(g_Print.Page_Frame_Right, g_Print.Page_Frame_Bottom) / 20);
      const QRectF file_box(g_Print.Info_Box.topLeft() / 20, g_Print.Info_Box.size() / 20);
      ASSERT_FALSE(file_box.isEmpty());
      // -bbox lists every word with its box in points.
      const QString boxes = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf(), "-"});
      static const QRegularExpression word(
          QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                         "yMax=\"([\\d.]+)\">([^<]*)</word>"));
      QString all;
      int words = 0;
      for (auto m = word.globalMatch(boxes); m.hasNext(); ++words) {
        const auto w = m.next();
        const QRectF at(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                        QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()));
        // The text tool's boxes reach a little past the glyphs.
        EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(at))
            << w.captured(5).toStdString() << " at " << at.left() << ".." << at.right();
        // The file box is shrunk by one point, so a word that only touches its edge does not
        // count.
        EXPECT_FALSE(file_box.adjusted(1, 1, -1, -1).intersects(at))
            << w.captured(5).toStdString() << " at " << at.left() << "," << at.top();
        all += w.captured(5);
      }
      ASSERT_GT(words, 0) << boxes.toStdString();
      // Spaces are removed from the ID because the collected words are joined without separators.
      EXPECT_TRUE(all.contains(QString(id).remove(u' '))) << all.toStdString();
    }
  }
}

TEST_F(PrintPageTest, ThePreviewPrintsItsPagesAndClosesByItsButtons) {
  Pdf_Printers pdf(Pdf());
  Load(pdf);
  Fake_Source source;
  kvprint::Handle_Print_results(source);
  Form_LCS_preview* preview = kvprint::Preview_Window();
  ASSERT_TRUE(preview && preview->isVisible());
  auto* print = preview->findChild<QPushButton*>(QStringLiteral("Cmd_print"));
  auto* close = preview->findChild<QPushButton*>(QStringLiteral("Cmd_close"));
  ASSERT_TRUE(print && close);
  for (QPushButton* b : {print, close}) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(preview->rect().contains(b->geometry())) << b->text().toStdString();
  }
  // The print button's tooltip names the default printer.
  EXPECT_EQ(print->toolTip(), QStringLiteral("PDF_Test"));

  print->click();
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
  const QString info = Run(QStringLiteral("pdfinfo"), {Pdf()});
  // Printing from the preview writes exactly one page.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Varregatta Heat: 12 Results"))) << info.toStdString();
  EXPECT_EQ(g_Print.Application_Title, QStringLiteral("Kavelund"));

  close->click();
  EXPECT_FALSE(preview->isVisible());

  // Without a printer the preview cannot print.
  Pdf_Printers none(Pdf(), 0);
  kvprint::Handle_Print_results(source);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_FALSE(print->isEnabled());
}

TEST_F(PrintPageTest, APrinterThatFailsEndsTheJobCleanly) {
  // A path inside a folder that does not exist makes the printer job fail.
  Pdf_Printers pdf(dir_.filePath(QStringLiteral("no such folder/page.pdf")));
  Load(pdf, false);
  Fake_Source source;
  kvprint::Handle_Print_results(source);

  // The failure produces a single "Printer error" message, titled with the job title, and leaves
  // the job stopped and the application title unchanged.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Printer error"));
  EXPECT_EQ(dialogs_.messages[0].title, QStringLiteral("Varregatta Heat: 12 Results"));
  EXPECT_EQ(g_Print.Application_Title, QStringLiteral("Kavelund"));
  EXPECT_FALSE(kvprint::Printer().Job_Running());

  // The next job, to a printer that works, starts on a fresh page.
  pdf.path = Pdf();
  kvprint::Handle_Print_results(source);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  const QString text = Run(QStringLiteral("pdftotext"), {Pdf(), "-"});
  // The title appears once, so nothing from the failed job carried over onto the new page.
  EXPECT_EQ(text.count(QStringLiteral("Results for Heat: 12")), 1) << text.toStdString();
}

TEST_F(PrintPageTest, EveryCommandWithoutAFileSaysSoAndPrintsNothing) {
  Pdf_Printers pdf(Pdf());
  Load(pdf);
  // All three print commands are run through the same check.
  const std::vector<void (*)(kvprint::Print_Source&)> commands = {
      kvprint::Handle_Print_results, kvprint::Handle_Print_Single, kvprint::Handle_Print_Series};
  for (auto command : commands) {
    Fake_Source source;
    source.open = false;
    dialogs_.messages.clear();
    command(source);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("No file open!"));
    EXPECT_EQ(dialogs_.messages[0].style, kv::vbOKOnly);
    // Nothing was drawn and no preview opened for any command.
    EXPECT_TRUE(Page().ops.empty());
    EXPECT_FALSE(kvprint::Preview_Window() && kvprint::Preview_Window()->isVisible());
  }
}

TEST_F(PrintPageTest, EventLogoWiderThanTheRoomIsShrunkANarrowOneKeepsItsSize) {
  Pdf_Printers none(Pdf(), 0);
  Load(none);
  // The room is the event block's width from the earlier test: the rounded logo position minus the
  // left frame and 300.
  const double room = std::nearbyint(std::nearbyint(g_Print.Page_Frame_Right - 3100) -
                                     (g_Print.Page_Frame_Left + 300));
  struct Case {
    QSize pixels;
    QSizeF printed;
  };
  const Case cases[] = {
      {{1000, 100}, {room, 100 * 15 * room / 15000}},  // 15000 twips into the room
      {{200, 80}, {3000, 1200}},
  };
  for (const Case& c : cases) {
    QImage logo(c.pixels, QImage::Format_RGB888);
    logo.fill(Qt::red);
    const QString file = dir_.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(file));
    Fake_Source source;
    source.facts.event_logo_file = file;
    // Clears earlier operations so only this job's three pictures are counted.
    Page().ops.clear();
    kvprint::Handle_Print_results(source);
    const auto pictures = Page().Of_Kind(Print_Op::kPicture);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NEAR(pictures[1]->where.width(), c.printed.width(), 0.01);
    EXPECT_NEAR(pictures[1]->where.height(), c.printed.height(), 0.01);
    // The head's bottom takes the logo's height before shrinking.
    EXPECT_EQ(g_Print.Head_Bottom,
              int(std::nearbyint(c.pixels.height() * 15 + g_Print.Page_Frame_Top + 100)));
  }
}

TEST_F(PrintPageTest, PrinterOptionNamesTheDefaultPrinterOrForcesThePreview) {
  {
    Pdf_Printers none(Pdf(), 0);
    Load(none, false);
    const kvprint::Printer_Option option = kvprint::Printer_Choice();
    EXPECT_EQ(option.caption, QStringLiteral("No printer"));
    EXPECT_FALSE(option.enabled);
    // With no printer the option is disabled and the preview is forced on, even though Load asked
    // for printing.
    EXPECT_TRUE(g_Print.Print_Preview);
  }
  Pdf_Printers pdf(Pdf());
  Load(pdf, false);
  const kvprint::Printer_Option option = kvprint::Printer_Choice();
  EXPECT_EQ(option.caption, QStringLiteral("PDF_Test"));
  EXPECT_TRUE(option.enabled);
  EXPECT_FALSE(g_Print.Print_Preview);
}

// The printer test draws the frame and the footer but no result list, and it always goes to the
// preview.
TEST_F(PrintPageTest, PrinterTestDrawsTheHeadAlone) {
  Pdf_Printers pdf(Pdf());
  Load(pdf);
  Fake_Source source;
  kvprint::Printer_Test(source);
  EXPECT_EQ(Page().Of_Kind(Print_Op::kBox).size(), 1u);
  EXPECT_TRUE(Page().Text(QStringLiteral("Printed by ")));
  EXPECT_FALSE(Page().Text(QStringLiteral("Results for Heat")));
  ASSERT_TRUE(kvprint::Preview_Window());
  EXPECT_TRUE(kvprint::Preview_Window()->isVisible());
}

TEST(PrintFileBox, FileNameLongerThanSixtyCharactersGoesOnInASecondLine) {
  const QString prefix = QStringLiteral("File name: ");
  for (int length : {59, 60, 61}) {
    kvprint::Head_Facts facts;
    // The path is sized so that "File name: " (11 characters) plus the path is 59, 60 or 61
    // characters long.
    facts.file_path = QString(length - prefix.size(), u'a');
    // At 61 characters the last character is made distinct so its move to the second line can be
    // seen.
    if (length == 61) facts.file_path.back() = u'z';
    facts.date_created = QStringLiteral("c");
    facts.date_modified = QStringLiteral("m");
    const QStringList lines = kvprint::File_Box_Lines(facts);
    // The first line holds at most 60 characters; only the 61-character case puts its "z" on a
    // second line.
    QStringList expected{prefix + facts.file_path.left(60 - prefix.size())};
    if (length == 61) expected << QStringLiteral("z");
    expected << QStringLiteral("File created at: c") << QStringLiteral("File last modified at: m");
    EXPECT_EQ(lines, expected) << length;
  }
}

TEST(PrintPreviewSize, PageSizeShrunkToTheWorkArea) {
  struct Case {
    QRect work;
    int pages;
    QSize window;
  };
  const Case cases[] = {
      // A work area higher than the page: the page's size (twips / 15).
      {{0, 0, 1920, 1200}, 1, {794, 1122}},
      // Lower: both sides by work-area bottom / page height.
      {{0, 0, 1920, 1040}, 1, {735, 1040}},
      // Two pages side by side on a narrow screen stay within its width.
      {{0, 0, 1280, 1040}, 2, {1280, 905}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Form_LCS_preview::Window_Size(11904, 16834, c.pages, c.work), c.window)
        << c.work.width() << "x" << c.work.height() << " pages " << c.pages;
}

}  // namespace
}  // namespace kvtest
