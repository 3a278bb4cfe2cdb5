// The file properties page and the printer test, printed to a PDF file that
// stands in for the default printer and read back by pdftotext.
#include "results/print_properties.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>

#include "coreui/progress_form.h"
#include "print_fixture.h"

namespace kvtest {
namespace {

class PrintPropertiesTest : public PrintTest {
 protected:
  // The page's lines as laid out (an empty printed line stays one), trimmed.
  QStringList Pdf_Lines() const {
    QStringList lines =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(), QStringLiteral("-")})
            .split(u'\n');
    for (QString& line : lines) line = line.trimmed();
    return lines;
  }
  QString Pdf_Text() const { return Pdf_Lines().join(u'\n'); }
};

TEST_F(PrintPropertiesTest, HeaderLineEmptyLinePathAndProperties) {
  Pdf_Printers printers(Pdf());
  Load(printers, false);
  Frm_progress progress;
  const QString path = QStringLiteral("/data/regatta/Heat12_2020.qd3");
  EXPECT_TRUE(kvprint::Print_Properties(
      path, QStringLiteral("Frames: 3\r\nFrame size: 440*1080\r\nQuality: 90"), progress));
  EXPECT_EQ(progress.Text_caption->text(), QStringLiteral("Printing...."));
  EXPECT_EQ(progress.ProgressBar1->value(), 100);
  EXPECT_TRUE(progress.isVisible());

  const QString today = QLocale().toString(clock_.Now().date(), QLocale::ShortFormat);
  // The header line, at least one empty line, then the path and the
  // properties line by line.
  const QStringList lines = Pdf_Lines();
  const qsizetype at = lines.indexOf(path);
  ASSERT_EQ(at, 2) << Pdf_Text().toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("Kavelund File Properties printout at: ") + today);
  EXPECT_EQ(lines[1], QString());
  EXPECT_EQ(lines.mid(at + 1, 3),
            (QStringList{QStringLiteral("Frames: 3"), QStringLiteral("Frame size: 440*1080"),
                         QStringLiteral("Quality: 90")}));
  EXPECT_EQ(g_Print.Application_Title, g_Program.App_Title);
  // The progress window goes a moment after the page.
  const QDeadlineTimer deadline(3000);
  while (progress.isVisible() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(progress.isVisible());
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
}

TEST_F(PrintPropertiesTest, PrinterTestAndNoPrinter) {
  {
    Pdf_Printers printers(Pdf());
    EXPECT_TRUE(kvprint::Print_Test_Lines());
    const QString text = Pdf_Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Testing A,B,C\nTesting 1,2,3")))
        << text.toStdString();
    EXPECT_EQ(g_Print.Application_Title, g_Program.App_Title);
  }
  Pdf_Printers none(Pdf(), 0);
  Frm_progress progress;
  dialogs_.messages.clear();
  EXPECT_FALSE(kvprint::Print_Properties(QStringLiteral("/x.qd3"), QStringLiteral("-"), progress));
  // Said once, with the bar gone from over the message.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("Printer error"));
  EXPECT_FALSE(progress.isVisible());
  EXPECT_FALSE(kvprint::Print_Test_Lines());
  EXPECT_EQ(dialogs_.messages.back().title,
            QStringLiteral("Print_test a very long document name shall be tested here "));
  EXPECT_EQ(g_Print.Application_Title, g_Program.App_Title);
}

}  // namespace
}  // namespace kvtest
