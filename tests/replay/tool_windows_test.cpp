// The replay window's three small tool windows: the frame export over the
// replay picture, the clock calibration and the file properties.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include "core/settings_store.h"
#include "replay/form_calibrate.h"
#include "replay/form_properties.h"
#include "replay/frm_export.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"

using namespace kvtest;

namespace {

// Sends only a left-button release at (3, 3), with no press before it; the point labels below take
// their value from this release alone.
void Click(QWidget* w) {
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

// The export form is a fixture member, so it is built before each test body and outlives every
// window call made during the test.
class FrameExportWindow : public ReplayWindow {
 protected:
  // The export window over the shown replay window, as the program joins them.
  Frm_export& Export_Over(Frm_kanot_2& w) {
    // The lambdas capture the window by reference, so the form must not call them once that window
    // is gone.
    form.Current_Position = [&w] { return int32_t(w.Slider_play->value()); };
    // Each exported picture is a deep copy of the large picture, taken after the window has moved
    // to the position, so the next step's redraw cannot change a picture already handed over.
    form.Show_Position = [&w](int32_t position) {
      w.Show_Position(position);
      return w.Picture_large->Picture().copy();
    };
    // The heat number "12" becomes the "Heat12_" prefix of every exported file name.
    form.Heat = [] { return QStringLiteral("12"); };
    return form;
  }
  Frm_export form;
};

}  // namespace

TEST_F(FrameExportWindow, WritesThePicturesBetweenTheChosenPointsIntoTheChosenFolder) {
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("Heat12_x.qd3"));
  Frm_export& f = Export_Over(w);
  EXPECT_EQ(f.objectName(), "Frm_frame_export");
  int beeps = 0;
  Non_dependant::Set_Beep([&beeps] { ++beeps; });

  w.Show_Position(2);
  // The in-point is the slider position at the moment of the click, here 2.
  Click(f.Lbl_inpoint);
  EXPECT_EQ(f.Lbl_inpoint->text(), "2");
  // Without an out-point: a beep and nothing else.
  f.Cmd_export->click();
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(dialogs.file_dirs.isEmpty());

  w.Show_Position(4);
  Click(f.Lbl_outpoint);
  EXPECT_EQ(f.Lbl_outpoint->text(), "4");
  const QString folder = dir.path() + "/pictures";
  ASSERT_TRUE(QDir().mkpath(folder));
  // The queued answer to the folder dialog; with the out-point now set, the export starts and runs
  // while events are processed.
  dialogs.files = {folder};
  f.Cmd_export->click();
  EXPECT_EQ(f.Cmd_export->text(), "Stop");
  // Waits at most ten seconds, handling events in 20 ms slices, so a stalled export fails the
  // checks instead of hanging the test.
  const QDeadlineTimer deadline(10000);
  while (f.Exporting() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The points 2 to 4 are inclusive, giving three files whose positions are padded to four digits.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files),
            (QStringList{"Heat12_0002.jpg", "Heat12_0003.jpg", "Heat12_0004.jpg"}));
  for (const QString& file : QDir(folder).entryList(QDir::Files))
    EXPECT_EQ(QImage(folder + u'/' + file).size(), w.Picture_large->Picture().size());
  EXPECT_EQ(dialogs.Last(), "3 pictures written to " + folder);
  EXPECT_EQ(f.Cmd_export->text(), "Export");
  EXPECT_EQ(w.Slider_play->value(), 4);

  // Again into the same folder: replaced only on Yes; Stop ends it early.
  dialogs.files = {folder};
  // Answering No to the replace question starts nothing, but the folder dialog was still opened at
  // the folder chosen before.
  dialogs.answers = {kv::vbNo};
  f.Cmd_export->click();
  EXPECT_FALSE(f.Exporting());
  EXPECT_EQ(dialogs.file_dirs.last(), folder) << "the folder chosen last is offered";
  dialogs.files = {folder};
  dialogs.answers = {kv::vbYes};
  f.Cmd_export->click();
  ASSERT_TRUE(f.Exporting());
  // A second click while exporting stops the run and reports it.
  f.Cmd_export->click();
  EXPECT_FALSE(f.Exporting());
  EXPECT_TRUE(dialogs.Last().contains("stopped")) << dialogs.Last().toStdString();
  // Clears the beep hook so later tests do not call a lambda bound to this test's gone counter.
  Non_dependant::Set_Beep(nullptr);
}

TEST_F(FrameExportWindow, PlaceIsStoredUnderItsOwnKey) {
  form.move(150, 90);
  form.close();
  int16_t left = 0, top = 0, width = 0, height = 0;
  // The stored place is fifteen times the pixel position, so moving to (150, 90) stores left 2250
  // and top 1350.
  Module_dependant::Get_Form_Pos("Frm_export", left, top, width, height, false);
  EXPECT_EQ(QPoint(left / 15, top / 15), form.pos());
  // A new form takes the stored place when it is built.
  Frm_export again;
  EXPECT_EQ(again.pos(), form.pos());
}

TEST(CalibrateWindow, ShowsTheCountPerSecondEverySecond) {
  FakeClock clock;
  int64_t count = 40000;
  Form_calibrate form([&count] { return count; });
  EXPECT_EQ(form.windowTitle(), "Calibrate");
  // Nothing is shown before there is a count.
  EXPECT_EQ(form.Lbl_CycleCount->text(), "");
  EXPECT_EQ(form.Lbl_cycles_per_second->text(), "");
  // "Get" before "Start": the count now, and the timer stays off.
  form.Cmd_get->click();
  // The count is shown divided by ten thousand: 40000 shows as "4".
  EXPECT_EQ(form.Lbl_CycleCount->text(), "4");
  EXPECT_FALSE(form.Timer1->isActive());

  form.Cmd_start->click();
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
  clock.Advance(3000);
  count += 9000000000;
  // Called directly rather than waited for: 9,000,000,000 counts over 3000 ms make 3,000,000,000
  // per second, shown as "300000".
  form.Timer1_Timer();
  EXPECT_EQ(form.Lbl_cycles_per_second->text(), "300000");
  form.Cmd_end->click();
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST(CalibrateWindow, TheRealCounterRuns) {
  Form_calibrate form;
  form.Cmd_get->click();
  const double first = form.Lbl_CycleCount->text().toDouble();
  // Two milliseconds are enough for the real counter to have moved on.
  QThread::msleep(2);
  form.Cmd_get->click();
  EXPECT_GT(form.Lbl_CycleCount->text().toDouble(), first);
}

TEST(PropertiesWindow, ShowsTheFileAndAsksForItsPrint) {
  Form_properties form;
  form.Show_File("/data/Heat1_x.qd3", "Frames: 3\r\nSize: 1 MB");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Label_FileName->text(), "/data/Heat1_x.qd3");
  // The edit shows the lines with plain line feeds, while Print_Wanted receives the text exactly
  // as passed in, with its carriage returns.
  EXPECT_EQ(form.Text_properties->toPlainText(), "Frames: 3\nSize: 1 MB");
  QString printed_path, printed_text;
  QObject::connect(&form, &Form_properties::Print_Wanted,
                   [&](const QString& p, const QString& t) { printed_path = p, printed_text = t; });
  form.Command_Print->click();
  EXPECT_EQ(printed_path, "/data/Heat1_x.qd3");
  EXPECT_EQ(printed_text, "Frames: 3\r\nSize: 1 MB");
  form.Command_OK->click();
  EXPECT_FALSE(form.isVisible());
}
