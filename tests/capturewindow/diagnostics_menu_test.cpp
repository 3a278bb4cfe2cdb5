// The capture window's Diagnostics, Specials and Debug items on the station
// fixture's stepped synthetic camera.
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "capture/capture_performance.h"
#include "capture_window_fixture.h"
#include "capturewindow/auto_capture_loop.h"
#include "capturewindow/heat_status_file.h"
#include "core/error_handler.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

// The fixture reads a file whole as Latin-1, giving an empty string when it cannot be opened, so a
// test can compare it with literal text.
class DiagnosticsMenu : public CaptureWindowTest {
 protected:
  QString Read_File(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
};

// The item needs a source that has delivered more than 30 frames. Until then it shows the message,
// stays unchecked and emits nothing.
TEST_F(DiagnosticsMenu, HdmiPerformanceWaitsForFrame31ThenShowsTheSourceAndGoesOnTheSecondClick) {
  std::vector<kv::Performance_Source> shown;
  int unloads = 0;
  int hides = 0;
  QObject::connect(window, &Form_capture_multi_file::HDMI_Performance_Wanted,
                   [&](const kv::Performance_Source& s) { shown.push_back(s); });
  QObject::connect(window, &Form_capture_multi_file::HDMI_Performance_Unload_Wanted,
                   [&] { ++unloads; });
  QObject::connect(window, &Form_capture_multi_file::HDMI_Performance_Hide_Wanted,
                   [&] { ++hides; });
  window->item_HDMI_performance->trigger();  // no camera yet
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No active HDMI source!"));
  Show();
  Frames(30);
  window->item_HDMI_performance->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No active HDMI source!"));
  EXPECT_FALSE(window->item_HDMI_performance->isChecked());
  EXPECT_TRUE(shown.empty());

  // The 31st frame makes the source count as active, so this trigger checks the item and emits one
  // description.
  Frames(1);
  dialogs.messages.clear();
  window->item_HDMI_performance->trigger();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_TRUE(window->item_HDMI_performance->isChecked());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].properties, QStringLiteral("Kavelund synthetic camera / ") +
                                     station->Capture()->Current_PropertyString());
  EXPECT_EQ(shown[0].dimensions, QStringLiteral("1280*720, 50 fps"));
  EXPECT_EQ(shown[0].min_max, QStringLiteral("min max fps: 25/50"));

  // A second click unchecks the item and asks for an unload. A third shows it again, and the
  // window's hide unchecks it and emits the hide.
  window->item_HDMI_performance->trigger();
  EXPECT_FALSE(window->item_HDMI_performance->isChecked());
  EXPECT_EQ(unloads, 1);
  window->item_HDMI_performance->trigger();
  window->Hide_HDMI_performance();
  EXPECT_FALSE(window->item_HDMI_performance->isChecked());
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(shown.size(), 2u);
}

// Before Show there is no source, so the rates are unknown. Afterwards the rates come slowest
// first, in an OK-only box.
TEST_F(DiagnosticsMenu, MinMaxFpsShowsTheSourceRatesSlowestFirstAndSaysWhenThereAreNone) {
  window->item_minmaxfps->trigger();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("min/max fps unknown")));
  Show();
  window->item_minmaxfps->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("min/max fps = 25,50"));
  EXPECT_EQ(dialogs.messages.back().style, kv::vbOKOnly);
  // Fill_MinMax gives the same two rates in the "min max fps: a/b" form the performance
  // description uses.
  EXPECT_EQ(window->Fill_MinMax(), QStringLiteral("min max fps: 25/50"));
}

TEST_F(DiagnosticsMenu, TestThenUpdateHeatstatusLeaveTheStartedHeatWithTheSecondTime) {
  // The fake clock sets the times written into the file: 2026-02-03 14:05:00 comes out below as
  // "26-02-03 14:05:00".
  clock.now = QDateTime(QDate(2026, 2, 3), QTime(14, 4, 0));
  window->findChild<QAction*>(QStringLiteral("item_test_heatstatus"))->trigger();
  const QString path = g_Program.AppData_Folder + QStringLiteral("/Kavelund_Heat_status.xml");
  EXPECT_TRUE(Read_File(path).contains(QStringLiteral("<heat_status>Initialized</heat_status>")));
  clock.now = QDateTime(QDate(2026, 2, 3), QTime(14, 5, 0));
  window->findChild<QAction*>(QStringLiteral("item_update_heatstatus"))->trigger();
  // The update rewrites the whole file with CRLF lines, the fixture's started heat H55 and the
  // second clock time. The test status is gone.
  EXPECT_EQ(Read_File(path), QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                                            "<!--XML file containing Kavelund heat info-->\r\n"
                                            "<Kavelund_Heat_info>\r\n"
                                            "<created_time>26-02-03 14:05:00</created_time>\r\n"
                                            "<heat_data>\r\n"
                                            "<heat_id>H55</heat_id>\r\n"
                                            "<heat_status>Started</heat_status>\r\n"
                                            "</heat_data>\r\n"
                                            "</Kavelund_Heat_info>\r\n"));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
}

TEST_F(DiagnosticsMenu, TheHeatStatusFileIsReplacedWholeAndAFailedWriteIsReported) {
  Class_Heatstatus_file status;
  clock.now = QDateTime(QDate(2026, 2, 3), QTime(14, 5, 0));
  // Updating with no file yet creates one.
  status.Update_Heat_status(QStringLiteral("12"), QStringLiteral("Started"));  // no document yet
  EXPECT_TRUE(Read_File(status.Path()).contains(QStringLiteral("<heat_id>12</heat_id>")));
  // The test write replaces the whole document: one heat_data is left and heat 12 is gone.
  status.Write_Test();
  const QString once = Read_File(status.Path());
  EXPECT_EQ(once.count(QStringLiteral("<heat_data>")), 1);
  EXPECT_FALSE(once.contains(QStringLiteral(">12<")));
  // A folder in the file's place: the write fails and the old content is
  // nowhere half-written.
  QFile::remove(status.Path());
  ASSERT_TRUE(QDir().mkpath(status.Path()));
  // The failure reaches the error report under the menu handler's name, and the folder is left as
  // it was.
  window->findChild<QAction*>(QStringLiteral("item_test_heatstatus"))->trigger();
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u' ').contains(
      QStringLiteral("item_test_heatstatus_Click of Form Form_capture_multi_file")));
  EXPECT_TRUE(QFileInfo(status.Path()).isDir());
}

TEST_F(DiagnosticsMenu, TheCaptureLoopMakesRecordsAndFinishesOneHeatFromTheCamera) {
  Show();
  Measured_Camera();
  kv::Auto_Capture_Loop& loop = window->Capture_Loop();
  loop.Set_Second(30);
  // The random draw always returns its lower bound, so each capture and wait lasts the 3 seconds
  // logged below.
  loop.Set_Random([](int low, int) { return low; });
  const int32_t segments = g_Capture.Captured_Segments_Count;
  // The answer "1,1" asks for one file of one segment.
  dialogs.inputs.push_back(QStringLiteral("1,1"));
  window->item_auto_capture->trigger();
  EXPECT_EQ(dialogs.prompts.value(0), QStringLiteral("Enter files/segments"));
  ASSERT_TRUE(loop.Running());
  EXPECT_TRUE(window->Text_autocapture->isVisible());
  // Frames keep coming while the loop waits.
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The camera is stepped one frame at each poll, so frames keep coming while the loop
        // waits, for up to 60000 ms.
        camera->Step(1);
        return !loop.Running();
      },
      60000));
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Auto Capture loop finished"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Auto Capture loop finished"));
  EXPECT_EQ(g_Capture.Captured_Segments_Count, segments + 1);
  const QStringList lines = window->Text_autocapture->toPlainText().split(u'\n');
  // Seven lines: loop start, created, started, capture start, capture end, wait and loop finished.
  ASSERT_EQ(lines.size(), 7) << window->Text_autocapture->toPlainText().toStdString();
  EXPECT_TRUE(
      lines[0].endsWith(QStringLiteral("***Starting Auto Capture Loop. Files = 1 segments = 1")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral(" Created Heat ")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("Autoloop1")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral(" Started Heat ")));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" Start capture, seconds = 3")));
  EXPECT_TRUE(lines[4].contains(QStringLiteral(" After Handle_Capture_End 1/")));
  EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" Wait, seconds = 3")));
  EXPECT_TRUE(lines[6].endsWith(QStringLiteral("++++Auto Capture loop finished")));
  // A right click on the log puts it away.
  QWidget* log = window->Text_autocapture->viewport();
  // Only a right-button release is sent, and it hides the log.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), log->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(log, &release);
  EXPECT_FALSE(window->Text_autocapture->isVisible());
  // The heat was made, started, recorded and finished on panel A.
  const QString path = station->Panel(0).file_caption.section(QStringLiteral(" finished"), 0, 0);
  ASSERT_TRUE(path.contains(QStringLiteral("Autoloop1"))) << path.toStdString();
  EXPECT_FALSE(station->Panel(0).file_initiated);
  cls_VideoFile_handler file;
  ASSERT_TRUE(file.Open_File(path));
  EXPECT_GT(file.Num_Header_RGB_frames(), 0);
  EXPECT_NE(file.Start_PC_Mill_time(1), 0);
  file.Close_File();
}

TEST_F(DiagnosticsMenu, ALoopAnswerThatIsNoLoopIsToldAndCancelDoesNothing) {
  // No number, one number, a non-number, a negative count and three numbers are each refused as
  // "is no loop".
  for (const char* answer : {"abc", "2", "1,x", "-1,2", "1,2,3"}) {
    dialogs.messages.clear();
    dialogs.inputs.push_back(QString::fromLatin1(answer));
    window->item_auto_capture->trigger();
    EXPECT_FALSE(window->Capture_Loop().Running()) << answer;
    EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("is no loop"))) << answer;
  }
  dialogs.messages.clear();
  // No answer stands for Cancel: the item shows nothing and leaves the log hidden.
  dialogs.inputs.push_back(std::nullopt);
  window->item_auto_capture->trigger();
  EXPECT_FALSE(window->Capture_Loop().Running());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(window->Text_autocapture->isVisible());
}

TEST_F(DiagnosticsMenu, TheSmallItemsAnswerWithTheirFigures) {
  auto item = [this](const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
  };
  int debug_shown = 0;
  int debug_hidden = 0;
  int autotests = 0;
  QObject::connect(window, &Form_capture_multi_file::Debug_Form_Wanted,
                   [&](bool visible) { ++(visible ? debug_shown : debug_hidden); });
  QObject::connect(window, &Form_capture_multi_file::Autotest_Wanted, [&] { ++autotests; });

  // Direct compress needs an active source. Without one it shows the message and stays unchecked;
  // after 140 frames it toggles the capture's flag.
  item("item_direct_compress")->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No active HDMI source!"));
  EXPECT_FALSE(item("item_direct_compress")->isChecked());
  Show();
  Frames(140);
  item("item_direct_compress")->trigger();
  EXPECT_TRUE(item("item_direct_compress")->isChecked());
  EXPECT_TRUE(station->Capture()->Direct_Compress());
  item("item_direct_compress")->trigger();
  EXPECT_FALSE(station->Capture()->Direct_Compress());

  item("item_direct_compress_results")->trigger();
  EXPECT_EQ(dialogs.Last(),
            QStringLiteral("Number Direct Compress = %1\r\nMax Direct compress size = %2")
                .arg(station->Capture()->Direct_Compressed_Num())
                .arg(station->Capture()->Max_Seen_Compressed_Size()));
  item("item_measured_fps")->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("50"));
  const size_t before = dialogs.messages.size();
  // This item shows no message and cannot be checked.
  item("item_direct_write_compressed")->trigger();
  EXPECT_EQ(dialogs.messages.size(), before);
  EXPECT_FALSE(item("item_direct_write_compressed")->isCheckable());

  item("item_my_size")->trigger();
  const QStringList size = dialogs.Last().split(QStringLiteral("\r\n"));
  ASSERT_EQ(size.size(), 3);
  EXPECT_TRUE(size[0].startsWith(QStringLiteral("My size is: ")));
  // The second line gives twips per pixel as 15 on both axes.
  EXPECT_EQ(size[1], QStringLiteral("Screen.TwipsPerPixelX = 15 Screen.TwipsPerPixelY = 15"));
  EXPECT_TRUE(size[2].startsWith(QStringLiteral("Screen.Width = ")));

  window->item_CPU_Usage->trigger();
  // After it is triggered, the CPU item itself is no longer visible, and the usage is shown as a
  // percentage.
  EXPECT_FALSE(window->item_CPU_Usage->isVisible());
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("CPU Usage = ")));
  EXPECT_TRUE(dialogs.Last().endsWith(u'%'));

  const size_t sounds_before = sounds.played.size();
  item("item_playpop")->trigger();
  ASSERT_EQ(sounds.played.size(), sounds_before + 1);
  EXPECT_FALSE(sounds.played.back().second) << "played without waiting";

  // Two triggers ask for the debug form once shown and once hidden.
  item("item_debug_form")->trigger();
  item("item_debug_form")->trigger();
  EXPECT_EQ(debug_shown, 1);
  EXPECT_EQ(debug_hidden, 1);
  item("item_autotest")->trigger();
  EXPECT_EQ(autotests, 1);
}

TEST_F(DiagnosticsMenu, NoItemSaysItIsNotAvailable) {
  Show();
  // Twenty canceled answers are queued, so any item that prompts is canceled rather than waiting
  // for input.
  dialogs.inputs.assign(20, std::nullopt);
  const QStringList skipped = {"item_exit", "item_start_winsock", "item_tcp"};
  for (QAction* a : window->Menu_bar->findChildren<QAction*>()) {
    // Submenus, separators and the three listed items are skipped; every other leaf item in the
    // menu bar is triggered once.
    if (a->menu() || a->isSeparator() || skipped.contains(a->objectName())) continue;
    a->trigger();
    for (const ShownMessage& m : dialogs.messages)
      EXPECT_FALSE(m.text.contains(QStringLiteral("not available")))
          << a->objectName().toStdString();
    dialogs.messages.clear();
  }
}

}  // namespace
}  // namespace kvtest
