// The capture diagnostics windows under the offscreen platform: the JPEG
// statistics window, the file timing histogram with its printed page, the
// performance window and the self-test window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "capture/diagnostics_controls.h"
#include "capture/form_autotest.h"
#include "capture/form_hdmi_performance.h"
#include "capture/form_kavelund_hdmi_debug.h"
#include "capture/form_qd3_timing.h"
#include "capture/timing_histogram_picture.h"
#include "capture/window_snapshot.h"
#include "core/error_handler.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "coreui/picture_box.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"
#include "support/heat_builder.h"
#include "support/pdf_printers.h"
#include "support/temp_data_folder.h"

namespace kvtest {
namespace {

// Returns a null image when the clipboard holds no image, so tests can check isNull for "nothing
// there".
QImage Clipboard_Image() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
}

// Sends a synthetic mouse event to the widget's centre. A release carries no pressed buttons, as a
// real one would, and handlers that act on release see it that way.
void Press(QWidget* w, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent event(type, at, w->mapToGlobal(at), button,
                    type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

class DiagnosticsWindows : public ::testing::Test {
 protected:
  // The product name and version feed the window titles and print lines checked below. The
  // clipboard and the error text array are cleared so that each test starts from nothing.
  void SetUp() override {
    g_Program.Product_Name = QStringLiteral("Kavelund_HDMI, Full version");
    g_Program.Version = QStringLiteral("6.1.59");
    QApplication::clipboard()->clear();
    QDX_error_form::Clear_Text_Array();
  }
  // Joins all error lines reported so far. An empty result means no error was reported.
  QString Report() const { return QDX_error_form::Report_Lines().join(u'\n').trimmed(); }

  TempDataFolder data;
  FakeClock clock;
  // The fake dialogs collect message texts and serve queued folder answers instead of showing real
  // dialogs.
  FakeDialogs dialogs;
  QTemporaryDir dir;
};

TEST_F(DiagnosticsWindows, TheStatisticsWindowShowsFiguresOnlyOnceAFrameWasCompressed) {
  Form_Kavelund_HDMI_debug w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kavelund HDMI debug"));
  // The version label is filled on first show, not at construction.
  EXPECT_EQ(w.Label_version->text(), QString()) << "loaded when first shown";
  w.show();
  EXPECT_EQ(
      w.Label_version->text(),
      QStringLiteral("JPG performance Kavelund_HDMI, Full version 6.1.59 2020-08-18 15:38:49"));
  // Empty statistics (nothing compressed) leave the labels blank.
  w.Show_Statistics({});
  EXPECT_EQ(w.Label_num_direct_comp->text(), QString());
  kv::Jpeg_Statistics s;
  s.largest = 52000;
  s.smallest = 41000;
  s.average = 47311;
  s.compressed = 150;
  s.fps = 25;
  w.Show_Statistics(s);
  EXPECT_EQ(w.Label_max_dircomp_size->text(), QStringLiteral("52000"));
  EXPECT_EQ(w.Label_min_dircomp_size->text(), QStringLiteral("41000"));
  EXPECT_EQ(w.Label_Average_JPG_size->text(), QStringLiteral("47311"));
  EXPECT_EQ(w.Label_num_direct_comp->text(), QStringLiteral("150"));
  EXPECT_EQ(w.Label_fps->text(), QStringLiteral("25"));
  EXPECT_EQ(w.Label_fps->palette().color(QPalette::WindowText), QColor(255, 0, 255));
  w.Command_form_to_Clipboard->click();
  // The clipboard picture is the whole window, frame included.
  EXPECT_EQ(Clipboard_Image().size(), w.frameGeometry().size());
}

// 750 frames give 749 intervals. Every tenth is 41 ms, the rest 40 ms, so the 40 ms bin is the
// peak.
kv::File_Timing_Report Report_Of_25_Fps() {
  kv::File_Timing_Report r;
  r.file_name = QStringLiteral("/data/regatta/Heat12 2020-08-18.qd3");
  r.file_info = kv::File_Timing_Report::File_Info_Text(750, QStringLiteral("440*1080"));
  r.cpu_info = QStringLiteral("FINISH-PC CPU= 6 8 core 3.6GHz");
  r.bitness = kv::File_Timing_Report::Bitness_Text(QStringLiteral("64"), QStringLiteral("64"));
  r.capture_info = QStringLiteral("Kavelund synthetic camera / 1920*1080/25");
  r.timing_diff = kv::File_Timing_Report::Timing_Diff_Text(3, -2, 1);
  for (int i = 0; i < 749; ++i) r.histogram.Add(i % 10 == 0 ? 41 : 40);
  return r;
}

// The page rendered by an independent reader, at 20 pixels an inch.
QImage Rendered_Page(const QString& pdf, const QString& dir) {
  // The PDF is rasterised by the external pdftoppm tool at 20 dpi into one page.png. A missing
  // tool, a failure, or no finish within 30 s gives a null image.
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), pdf, dir + QStringLiteral("/page")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QImage(dir + QStringLiteral("/page.png"));
}

// Rasterising blends colours at edges, so a pixel counts as a match when each channel is within 40
// of the target.
bool Near(QRgb a, const QColor& b) {
  return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 &&
         std::abs(qBlue(a) - b.blue()) < 40;
}

// Printing puts the window picture on the clipboard and takes it away after a successful print. An
// A4 page is 8.27 inches wide, about 165 pixels at 20 dpi. The histogram's green ground must
// appear only in the top-left region where the window is printed.
TEST_F(DiagnosticsWindows, TheHistogramReportPrintsTheWindowTopLeftAndEmptiesTheClipboard) {
  Form_QD3_Timing w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("QD3 File timing histogram"));
  EXPECT_EQ(w.Label_timing_diff->text(), QStringLiteral("Timing diff."));
  w.Show_Report(Report_Of_25_Fps());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Label_File_info->text(), QStringLiteral("750 frames, 440*1080 pixels"));
  EXPECT_EQ(w.Label_bitness->text(), QStringLiteral("CPU: 64 OS:64"));
  EXPECT_EQ(w.Label_timing_diff->text(),
            QStringLiteral("Timing differences (High/low/last) = 3/-2/1"));
  EXPECT_EQ(w.Label_printdata->text(),
            QStringLiteral("Report at: 2020-08-18 15:38:49 by Kavelund_HDMI, Full version "
                           "6.1.59(") +
                kCompileDate + u')');
  EXPECT_EQ(w.Histogram_Picture().pixel(159, 1), qRgb(0, 0, 255)) << "the 40 ms bar, full height";

  const QString pdf = dir.filePath(QStringLiteral("histogram.pdf"));
  Pdf_Printers printers(pdf);
  w.Command_Print->click();
  EXPECT_TRUE(Report().isEmpty()) << Report().toStdString();
  EXPECT_TRUE(Clipboard_Image().isNull()) << "the picture put there is taken away again";
  const QImage page = Rendered_Page(pdf, dir.path());
  ASSERT_FALSE(page.isNull());
  // A4 at 20 dpi; the window (704 x 490 screen pixels) covers the top left.
  EXPECT_NEAR(page.width(), 165, 2);
  int ground_top_left = 0;
  int ground_elsewhere = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (Near(page.pixel(x, y), kv::kHistogramGround))
        ++(x < 160 && y < 115 ? ground_top_left : ground_elsewhere);
  EXPECT_GT(ground_top_left, 100) << "the histogram's green ground";
  EXPECT_EQ(ground_elsewhere, 0);
  EXPECT_EQ(page.pixel(page.width() / 2, page.height() - 10), qRgb(255, 255, 255));
}

// Pdf_Printers with a count of 0 offers no printer. The failure goes to the error report, naming
// the handler and form, and the picture stays on the clipboard for pasting.
TEST_F(DiagnosticsWindows, PrintingWithoutAPrinterIsReportedAndKeepsThePictureOnTheClipboard) {
  Form_QD3_Timing w;
  w.Show_Report(Report_Of_25_Fps());
  Pdf_Printers none(dir.filePath(QStringLiteral("x.pdf")), 0);
  w.Command_Print->click();
  EXPECT_TRUE(Report().contains(QStringLiteral("Command_Print_Form_Click of Form Form_QD3_Timing")))
      << Report().toStdString();
  EXPECT_FALSE(Clipboard_Image().isNull());
  EXPECT_TRUE(w.isVisible()) << "the window stays as it was";
}

// Clipboard_Picture clears only its own picture. Once someone else has put text there, Still_Held
// is false and Clear_If_Held leaves that text alone.
TEST_F(DiagnosticsWindows, TheClipboardIsEmptiedOnlyWhileItHoldsThePicturePutThere) {
  kv::Clipboard_Picture picture;
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(picture.Put(image));
  EXPECT_TRUE(picture.Still_Held());
  QApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
  EXPECT_FALSE(picture.Still_Held());
  picture.Clear_If_Held();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied meanwhile"));
}

// Without a hide, a second report is drawn over the first, so the 300 ms bar in the last bin
// survives. Hiding resets the labels and the picture, so the next report starts on bare ground.
TEST_F(DiagnosticsWindows, HideFormStartsTheNextReportOnACleanPicture) {
  Form_QD3_Timing w;
  kv::File_Timing_Report slow;
  slow.histogram.Add(300);
  w.Show_Report(slow);
  kv::File_Timing_Report fast;
  fast.histogram.Add(20);
  w.Show_Report(fast);
  EXPECT_EQ(w.Histogram_Picture().pixel(399, 1), qRgb(0, 0, 255)) << "drawn over the first";
  w.Command_HIde_Form->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.Label_CPU_info->text(), QStringLiteral("CPU info"));
  w.Show_Report(fast);
  EXPECT_EQ(w.Histogram_Picture().pixel(399, 1), kv::kHistogramGround.rgb());
  EXPECT_EQ(w.Histogram_Picture().pixel(79, 1), qRgb(0, 0, 255));
}

TEST_F(DiagnosticsWindows, ThePerformanceWindowCountsFramesAgainstA25FpsSource) {
  // Compiled true hides the debug menu. The window blocks its own close through the
  // kv_close_blocked property.
  g_Program.Compiled = true;
  g_Program.Computer_Name = QStringLiteral("FINISH-PC");
  g_Program.CPU_Info = QStringLiteral("CPU= 6 8 core 3.6GHz");
  g_Program.Total_Memory = QStringLiteral("16 GB (60% Free)");
  Form_HDMI_performance w;
  w.Reset_Counters();
  w.show();
  EXPECT_EQ(
      w.windowTitle(),
      QStringLiteral("HDMI performance Kavelund_HDMI, Full version 6.1.59 2020-08-18 15:38:49"));
  EXPECT_EQ(w.Lbl_PC_info->text(),
            QStringLiteral("FINISH-PC CPU= 6 8 core 3.6GHz  16 GB (60% Free)"));
  EXPECT_FALSE(w.menu_debug->menuAction()->isVisible());
  EXPECT_TRUE(w.property("kv_close_blocked").toBool());
  // 247 frames in the ten seconds after the restart.
  for (int i = 0; i < 246; ++i) {
    clock.Advance(40);
    w.HDMI_event(static_cast<int32_t>(clock.tick), 40);
  }
  clock.Advance(10000 - 246 * 40);
  w.HDMI_event(static_cast<int32_t>(clock.tick), 40);
  EXPECT_EQ(w.Label_Frames_received->text(), QStringLiteral("247"));
  EXPECT_EQ(w.Label_frames_Calculated->text(), QStringLiteral("250"));
  EXPECT_EQ(w.Label_frames_lost->text(), QStringLiteral("-3"));
  // The plot's last column is the last interval, 40 pixels high.
  const QImage& plot = w.Plot_Picture();
  // The last column is the last 40 ms interval: blue from the bottom row up to 39 rows, with the
  // yellow 40 ms line lying over its top.
  EXPECT_EQ(plot.pixel(plot.width() - 1, plot.height() - 1), qRgb(0, 0, 255));
  EXPECT_EQ(plot.pixel(plot.width() - 1, plot.height() - 39), qRgb(0, 0, 255));
  EXPECT_EQ(plot.pixel(plot.width() - 1, plot.height() - 40), qRgb(255, 255, 0)) << "40 ms line";
  EXPECT_NE(plot.pixel(plot.width() - 1, plot.height() - 42), qRgb(0, 0, 255));
  // A click on the lost count restarts the counters.
  Press(w.Label_frames_lost, Qt::LeftButton, QEvent::MouseButtonRelease);
  EXPECT_EQ(w.Label_Frames_received->text(), QStringLiteral("0"));
  EXPECT_EQ(w.Label_frames_lost->text(), QStringLiteral("0"));

  int hides = 0;
  QObject::connect(&w, &Form_HDMI_performance::Hide_Wanted, [&] { ++hides; });
  // The hide button only emits Hide_Wanted; hiding is left to whoever listens.
  w.Command_Hide_Me->click();
  EXPECT_EQ(hides, 1);
}

TEST_F(DiagnosticsWindows, ThePerformanceWindowSaysWhenItCannotPrintAndPrintsWhenItCan) {
  Form_HDMI_performance w;
  w.show();
  {
    // The no-printer case is scoped so that its Pdf_Printers is gone before the real one below is
    // made.
    Pdf_Printers none(dir.filePath(QStringLiteral("x.pdf")), 0);
    w.Command_Print_Form->click();
    EXPECT_EQ(dialogs.Last(),
              QStringLiteral("Sorry can't print this time....\r\nWindows reports Printer error!"));
    EXPECT_FALSE(Clipboard_Image().isNull()) << "the picture stays for pasting";
  }
  const QString pdf = dir.filePath(QStringLiteral("performance.pdf"));
  Pdf_Printers printers(pdf);
  dialogs.messages.clear();
  // A successful print from the menu shows no message, writes a non-empty PDF and empties the
  // clipboard again. The copy item then puts the frame-sized picture back.
  w.item_print_form->trigger();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_TRUE(QFileInfo(pdf).size() > 0);
  EXPECT_TRUE(Clipboard_Image().isNull());
  w.item_copy_to_clipboard->trigger();
  EXPECT_EQ(Clipboard_Image().size(), w.frameGeometry().size());
}

TEST_F(DiagnosticsWindows, RandomDeltaRunsTheDebugTimerWhileChecked) {
  // A non-compiled run shows the debug menu. Random delta toggles a 40 ms timer whose ticks draw
  // the plot without counting frames. Compiled is set back because g_Program is shared by the
  // other tests.
  g_Program.Compiled = false;
  Form_HDMI_performance w;
  w.show();
  EXPECT_TRUE(w.menu_debug->menuAction()->isVisible());
  w.item_random_delta->trigger();
  EXPECT_TRUE(w.Timer_delta->isActive());
  EXPECT_EQ(w.Timer_delta->interval(), 40);
  w.Timer_delta_Timer();
  EXPECT_EQ(w.Label_Frames_received->text(), QStringLiteral("0")) << "no frame is counted";
  w.item_random_delta->trigger();
  EXPECT_FALSE(w.Timer_delta->isActive());
  g_Program.Compiled = true;
}

class AutotestWindow : public DiagnosticsWindows {
 protected:
  // Every Play_Wanted is answered 1 ms later with Play_Ended for the same path, so a self-test run
  // finishes without a real player.
  void SetUp() override {
    DiagnosticsWindows::SetUp();
    QObject::connect(&test, &kv::Self_Test::Play_Wanted, &test, [this](const QString& path) {
      QTimer::singleShot(1, &test, [this, path] { test.Play_Ended(path); });
    });
  }
  kv::Self_Test test{nullptr, 1};
  Form_Autotest window{test};
};

// Three 20-frame heats are written to the autoplay folder saved in the settings. With one file
// skipped, the labels read 3/3 and the log holds two " Played: " lines. The circle turns green
// when the run ends.
TEST_F(AutotestWindow, StartPlayingShowsTheCountsAndARightClickCopiesTheLog) {
  for (const char* name : {"Heat1.qd3", "Heat2.qd3", "Heat3.qd3"}) {
    kvheat::Heat heat;
    heat.frames = 20;
    heat.room = 110000;
    ASSERT_TRUE(kvheat::Write(dir.filePath(QString::fromLatin1(name)), heat));
  }
  Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("autoplay_folder"),
                               dir.path());
  window.Show_Window();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(window.Label_read_folder->text(), dir.path());
  EXPECT_TRUE(window.Option_loop[0]->isChecked());
  window.Text_Skip_files->setText(QStringLiteral("1"));
  window.Command_Play_all->click();
  ASSERT_TRUE(WaitUntil([this] { return !test.Running(); }));
  EXPECT_EQ(window.Label_Files_played->text(), QStringLiteral("3/3"));
  EXPECT_EQ(window.Label_total_files_played->text(), QStringLiteral("3"));
  EXPECT_EQ(window.Shape_circle_abort->Colour(), kvdiag::kGreen);
  const QString log = window.Text_result->toPlainText();
  EXPECT_EQ(log.count(QStringLiteral(" Played: ")), 2) << log.toStdString();

  // A right click on the log copies all of it to the clipboard and says so.
  Press(window.Text_result->viewport(), Qt::RightButton);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Text copied to Clipboard!"));
  EXPECT_EQ(QApplication::clipboard()->text(), log);

  // Abort without a run: the circle turns red; the next run turns it green.
  window.Command_abort->click();
  EXPECT_EQ(window.Shape_circle_abort->Colour(), kvdiag::kRed);
}

// The first folder choice starts with no folder, since "N/A" names none. The second, cancelled
// through the empty file queue, starts in the parent of the chosen folder, with a trailing slash.
// Cancel blanks the label but keeps the saved setting.
TEST_F(AutotestWindow, TheFolderLabelChoosesAFolderAndCancelEmptiesItButKeepsTheSetting) {
  window.Show_Window();
  EXPECT_EQ(window.Label_read_folder->text(), QStringLiteral("N/A"));
  dialogs.files.push_back(dir.path());
  Press(window.Label_read_folder, Qt::LeftButton, QEvent::MouseButtonRelease);
  EXPECT_TRUE(dialogs.file_dirs.value(0).isEmpty()) << "N/A names no folder to start in";
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_EQ(window.Label_read_folder->text(), dir.path());
  Press(window.Label_read_folder, Qt::LeftButton, QEvent::MouseButtonRelease);  // Cancel
  EXPECT_EQ(dialogs.file_dirs.value(1), QFileInfo(dir.path()).path() + u'/');
  EXPECT_EQ(window.Label_read_folder->text(), QString());
  EXPECT_EQ(Non_dependant::Read_Setting(QStringLiteral("Canoe"), QStringLiteral("autoplay_folder"),
                                        QString()),
            dir.path());
  // Start playing on the empty label is told, not run.
  window.Command_Play_all->click();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No test folder is chosen.")));
  EXPECT_FALSE(test.Running());
  // A skip count of "x" also keeps Play forever from starting.
  window.Text_Skip_files->setText(QStringLiteral("x"));
  window.Command_play_forever->click();
  EXPECT_FALSE(test.Running());
}

}  // namespace
}  // namespace kvtest
