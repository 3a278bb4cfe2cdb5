// The results window: place clicks, the lane-ordered list, load and unload,
// and the start-correction panel against the file on disk.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "imaging/lane_settings.h"
#include "platform/disk.h"
#include "results/judging_fixture.h"
#include "results/start_correction.h"

namespace {

using kvtest::Judging;

// Builds the event at local point (2,2) and delivers it with sendEvent, so the widget's handler
// has run before this returns. A release reports no buttons held because the button has just been
// lifted; a press reports the pressed button as held.
void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button) {
  const QPointF at(2, 2);
  QMouseEvent e(type, at, target->mapToGlobal(at), button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}

// Every write passes to the real disk and is counted: one header rewrite
// is one positioned write.
class CountingDisk : public kv::Disk {
 public:
  // Takes the system disk before installing itself, so forwarded writes reach the real file
  // instead of coming back here. The destructor calls SetDisk(nullptr), so an instance counts only
  // the writes made while it is in scope.
  CountingDisk() : real_(kv::SystemDisk()) { kv::SetDisk(this); }
  ~CountingDisk() override { kv::SetDisk(nullptr); }
  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    ++writes;
    return real_.Pwrite(fd, data, size, offset);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    ++writes;
    return real_.Write(fd, data, size);
  }
  // Positioned and plain writes add to the same count, so a test can expect exactly 1 for one
  // header rewrite however it is issued.
  int writes = 0;

 private:
  kv::Disk& real_;
};

class ResultsWindow : public Judging {
 protected:
  // Lane 3 wins at position 2, lane 1 second at position 4, lane 2 DSQ.
  Frm_kanot_2& Judged() {
    // Key returns the finish time it recorded. The test keeps that time in times so a row can
    // later be compared with the time minus a correction.
    Frm_kanot_2& w = Open();
    times[3] = Key(w, 2, Qt::Key_3);
    times[1] = Key(w, 4, Qt::Key_1);
    // The disqualification applies to the selected lane, so lane 2 has to be selected before the
    // action fires.
    station.View().Selected_Lane = 2;
    w.item_set_disq->trigger();
    return w;
  }
  Start_Correction_Panel& Panel() { return *results->Frm_time_select; }
  // Reads the four boxes in array order. The expectations below show this is hours, minutes,
  // seconds, hundredths.
  static QStringList Texts(const std::array<QLabel*, 4>& boxes) {
    QStringList out;
    for (QLabel* b : boxes) out << b->text();
    return out;
  }
  std::map<int, int32_t> times;
};

TEST_F(ResultsWindow, APlaceClickJumpsToItsFinishAndOnlyPlacesWithAPictureShowTheFrameCursor) {
  Frm_kanot_2& w = Judged();
  // Showing position 6 before each click means a slider still at 6 proves the click moved nothing.
  w.Show_Position(6);
  Mouse(results->Lbl_result_rank[1], QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(w.Slider_play->value(), 4) << "any button: place 2, lane 1";
  for (int row : {2, 3, 15}) {
    w.Show_Position(6);
    Mouse(results->Lbl_result_rank[size_t(row)], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(w.Slider_play->value(), 6) << "row " << row << " holds no finish";
  }
  for (int row : {0, 1, 2, 3}) {
    // A move with no button pressed is enough for the rank label to set its hover cursor. Only
    // rows 0 and 1 hold finishes with a frame, at positions 2 and 4, so only they get the bitmap
    // cursor.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(results->Lbl_result_rank[size_t(row)], &move);
    EXPECT_EQ(results->Lbl_result_rank[size_t(row)]->cursor().shape() == Qt::BitmapCursor, row < 2)
        << row;
  }
}

// Rows read place|lane|time|difference, which are the field indices the later section() calls use.
// Sorted by lane, lane 1 is first and keeps place 2, and the DSQ lane 2 has no place.
TEST_F(ResultsWindow, TheLaneOrderedListKeepsPlacesAndARowJumpsToTheLaneItShows) {
  Frm_kanot_2& w = Judged();
  results->item_sort_lanes->trigger();
  EXPECT_TRUE(Row(0).startsWith(QStringLiteral("2|1|")));
  EXPECT_EQ(Row(1), QStringLiteral("|2|DSQ|"));
  EXPECT_TRUE(Row(2).startsWith(QStringLiteral("1|3|")));
  EXPECT_EQ(Module_Kavelund::Lane_To_Place(3), 1) << "the places themselves stay";
  w.Show_Position(6);
  // A row index refers to the row as now shown. Row 0 is lane 1 in lane order, so the slider goes
  // to lane 1's finish at 4, not to lane 3's at 2.
  results->Lbl_result_rank_MouseDown(0);
  EXPECT_EQ(w.Slider_play->value(), 4) << "lane 1's finish";
  results->item_load_results->trigger();
  EXPECT_TRUE(Row(0).startsWith(QStringLiteral("1|3|"))) << "a rebuild is in time order again";
}

TEST_F(ResultsWindow, LoadPlacesItBesideTheReplayAndUnloadStoresOnlyItsPlace) {
  Frm_kanot_2& w = Open();
  EXPECT_EQ(results->windowTitle(), QStringLiteral("Kavelund Results"));
  EXPECT_FALSE(results->menu_debug->menuAction()->isVisible()) << "a release run";
  // At the replay window's right edge as far as the work area leaves room
  // for it, level with the replay window's top.
  const QRect work = kv::Work_Area(results.get());
  // The window goes to the replay window's right edge unless that would push it past the work
  // area. In that case it is pulled back so its frame ends at the work area's right edge.
  EXPECT_EQ(results->x(), std::min(w.frameGeometry().right() + 1,
                                   work.right() + 1 - results->frameGeometry().width()));
  EXPECT_EQ(results->geometry().top(), w.geometry().top());
  EXPECT_TRUE(work.contains(results->frameGeometry()));
  // With keys.down non-empty during Form_Load, the second window shows its debug menu. Clearing
  // keys.down afterwards keeps later checks in the release state.
  keys.down = {17};
  Frm_results loaded_with_ctrl(*judge);
  loaded_with_ctrl.Form_Load(&w);
  EXPECT_TRUE(loaded_with_ctrl.menu_debug->menuAction()->isVisible()) << "Ctrl held at load";
  loaded_with_ctrl.hide();
  keys.down.clear();
  // The stored entry is the moved position times 15 (30→450, 45→675), followed by 0,0 where no
  // size is kept.
  results->move(30, 45);
  results->close();
  QString ini = g_Program.Ini_File_Path;
  EXPECT_EQ(Non_dependant::Read_Ini_String(QStringLiteral("windowpos"),
                                           QStringLiteral("Frm_results"), ini, QString()),
            QStringLiteral("450,675,0,0"));
}

// Pressing and releasing box 2 selects seconds, giving a 1000 ms step. The disk counter is
// installed only after that, so it sees just the arrow's write. A later start makes every finish
// time 1000 ms shorter, while differences between boats stay the same.
TEST_F(ResultsWindow, ASecondsClickAddsOneSecondWritesTheHeaderOnceAndLowersEveryTime) {
  Judged();
  const QString delta1 = Row(1).section(u'|', 3);
  // The unit is chosen with a real press and release, not by calling the click handler, so this
  // goes through the label's event path.
  Mouse(Panel().Lbl_hms_correction[2], QEvent::MouseButtonPress, Qt::LeftButton);
  Mouse(Panel().Lbl_hms_correction[2], QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_EQ(Panel().Correction_Step(), 1000);
  CountingDisk disk;
  // The step is applied at the press, and the header is written at MouseUp. That is why a single
  // click gives exactly one write.
  Panel().Cmd_time_MouseDown(0);
  Panel().Cmd_time_MouseUp();
  EXPECT_EQ(disk.writes, 1);
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 1000);
  EXPECT_EQ(Correction_On_Disk(), 1000);
  EXPECT_EQ(Row(0).section(u'|', 2, 2), Non_dependant::Display_Mill_Time(times[3] - 1000, false));
  EXPECT_EQ(Row(1).section(u'|', 2, 2), Non_dependant::Display_Mill_Time(times[1] - 1000, false));
  EXPECT_EQ(Row(1).section(u'|', 3), delta1) << "differences unchanged";
  EXPECT_EQ(Texts(Panel().Lbl_hms_correction), QStringList({"00", "00", "01", "00"}));
}

TEST_F(ResultsWindow, ANegativeCorrectionShowsMinusInRedAndTheCorrectedStart) {
  Open();
  // 36930250 ms is 10 h 15 min 30.25 s. With -1500 ms the corrected start is 30.25 − 1.50 = 28.75
  // s, and the correction boxes show the magnitude 01.50 while the sign is shown apart.
  results->Display_Original_Start_Time(36930250);  // 10:15:30.25
  g_Results_State.Heat_Start_Correction = -1500;
  Panel().Display_Compensate_Mill();
  // isVisibleTo checks visibility relative to the panel, so the result does not depend on whether
  // the window itself is on screen.
  EXPECT_TRUE(Panel().Lbl_Minus->isVisibleTo(&Panel()));
  EXPECT_EQ(Texts(Panel().Lbl_hms_correction), QStringList({"00", "00", "01", "50"}));
  EXPECT_TRUE(Panel().Lbl_hms_correction[0]->styleSheet().contains(QStringLiteral("#ff0000")));
  EXPECT_EQ(Texts(Panel().Lbl_hms), QStringList({"10", "15", "30", "25"}));
  EXPECT_EQ(Texts(Panel().Lbl_hms_corrected), QStringList({"10", "15", "28", "75"}));

  g_Results_State.Heat_Start_Correction = 0;
  Panel().Display_Compensate_Mill();
  EXPECT_FALSE(Panel().Lbl_Minus->isVisibleTo(&Panel()));
  EXPECT_EQ(Texts(Panel().Lbl_hms_correction), QStringList({"00", "00", "00", "00"}));
  EXPECT_TRUE(Panel().Lbl_hms_correction[0]->styleSheet().contains(QStringLiteral("#0000ff")));
}

TEST_F(ResultsWindow, AHeldArrowRepeatsFasterAndEndsWithOneWriteAtReleaseOrDeactivation) {
  Open();
  // Box 3 selects hundredths, so each step is 10 ms.
  Panel().Lbl_hms_correction_Click(3);  // hundredths
  CountingDisk disk;
  Mouse(Panel().Cmd_time[0], QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 10) << "the first step at the press";
  // The press takes its first step at once and starts the repeat timer with the first delay. The
  // first repeat then shortens the interval to 150.
  EXPECT_EQ(Panel().Timer_repeat->interval(), kvres::kFirstRepeatDelay);
  QElapsedTimer waited;
  waited.start();
  // The loop waits for the first repeat and is capped at 3000 ms, so a timer that never fires
  // fails the checks instead of hanging the test.
  while (g_Results_State.Heat_Start_Correction == 10 && waited.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 20);
  EXPECT_EQ(Panel().Timer_repeat->interval(), 150);
  EXPECT_EQ(disk.writes, 0) << "nothing is written while held";
  Mouse(Panel().Cmd_time[0], QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_FALSE(Panel().Timer_repeat->isActive());
  EXPECT_EQ(disk.writes, 1);
  EXPECT_EQ(Correction_On_Disk(), 20);

  // The down arrow takes 20 back to 10 at the press. Deactivating the window then ends the hold
  // just as a release would: the timer stops and exactly one more write is made.
  Mouse(Panel().Cmd_time[1], QEvent::MouseButtonPress, Qt::LeftButton);
  QEvent deactivated(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(results.get(), &deactivated);
  EXPECT_FALSE(Panel().Arrow_Held());
  EXPECT_FALSE(Panel().Timer_repeat->isActive());
  EXPECT_EQ(disk.writes, 2);
  EXPECT_EQ(Correction_On_Disk(), 10);
}

TEST_F(ResultsWindow, ARightClickOnACorrectionBoxResetsAndWrites) {
  Judged();
  // Box 1 selects minutes, so one up click gives 60000 ms. This gives the reset something non-zero
  // to clear.
  Panel().Lbl_hms_correction_Click(1);
  Panel().Cmd_time_MouseDown(0);
  Panel().Cmd_time_MouseUp();
  ASSERT_EQ(Correction_On_Disk(), 60000);
  // A right press on any correction box sets the correction to zero, writes it to the file, and
  // deselects the unit, so Correction_Step becomes 0.
  Mouse(Panel().Lbl_hms_correction[3], QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 0);
  EXPECT_EQ(Correction_On_Disk(), 0);
  EXPECT_EQ(Panel().Correction_Step(), 0);
  EXPECT_EQ(Row(0).section(u'|', 2, 2), Non_dependant::Display_Mill_Time(times[3], false));
}

TEST_F(ResultsWindow, ACorrectionTheFileRefusesIsTakenBackWithAMessage) {
  Judged();
  // With the heat file read-only, the write fails. The correction is then taken back to zero, and
  // the boxes and rows show the uncorrected values.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  Panel().Lbl_hms_correction_Click(0);
  Panel().Cmd_time_MouseDown(0);
  Panel().Cmd_time_MouseUp();
  EXPECT_EQ(dialogs.Last(), kvres::kFileReadOnly);
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 0);
  EXPECT_EQ(Texts(Panel().Lbl_hms_correction), QStringList({"00", "00", "00", "00"}));
  EXPECT_EQ(Row(0).section(u'|', 2, 2), Non_dependant::Display_Mill_Time(times[3], false));
}

TEST_F(ResultsWindow, ClosingTheFileEmptiesTheRowsAndTheHeatData) {
  Frm_kanot_2& w = Judged();
  // Both clear signals are connected here, so item_close_Click reaches Clear_Results and
  // Clear_Heat_Data on this window.
  QObject::connect(&w, &Frm_kanot_2::Clear_Results_Wanted, results.get(),
                   &Frm_results::Clear_Results);
  QObject::connect(&w, &Frm_kanot_2::Clear_Heat_Data_Wanted, results.get(),
                   &Frm_results::Clear_Heat_Data);
  EXPECT_EQ(results->Lbl_heat->text(), QStringLiteral("H12"));
  w.item_close_Click();
  // All four fields of the row are empty after close.
  EXPECT_EQ(Row(0), QStringLiteral("|||"));
  EXPECT_TRUE(results->Lbl_heat->text().isEmpty());
  EXPECT_EQ(Texts(Panel().Lbl_hms), QStringList({"00", "00", "00", "00"}));
  // Without a file the panel takes no unit and no step.
  Panel().Lbl_hms_correction_Click(2);
  Panel().Cmd_time_MouseDown(0);
  EXPECT_EQ(Panel().Correction_Step(), 0);
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 0);
}

TEST_F(ResultsWindow, AnotherHeatOpenedByCtrlOShowsItsOwnIdAndStartOrNoneAtAll) {
  kvtest::Heat_Plan first;
  first.heat_id = QStringLiteral("K1 500m A");
  first.start_local = 36930250;  // 10:15:30.25
  Frm_kanot_2& w = Open(first);
  QObject::connect(&w, &Frm_kanot_2::Clear_Results_Wanted, results.get(),
                   &Frm_results::Clear_Results);
  QObject::connect(&w, &Frm_kanot_2::Clear_Heat_Data_Wanted, results.get(),
                   &Frm_results::Clear_Heat_Data);
  EXPECT_EQ(results->Lbl_heat->text(), QStringLiteral("K1 500m A"));
  // The whole ID in sight, inside the label's border.
  EXPECT_LT(QFontMetrics(results->Lbl_heat->font()).horizontalAdvance(results->Lbl_heat->text()),
            results->Lbl_heat->contentsRect().width());
  EXPECT_EQ(Texts(Panel().Lbl_hms), QStringList({"10", "15", "30", "25"}));

  // Ctrl+O, and the dialog cancelled: the heat closed, nothing of it stays.
  w.item_open->trigger();
  EXPECT_FALSE(station.File().File_open());
  EXPECT_TRUE(results->Lbl_heat->text().isEmpty()) << results->Lbl_heat->text().toStdString();
  EXPECT_EQ(Texts(Panel().Lbl_hms), QStringList({"00", "00", "00", "00"}));

  kvtest::Heat_Plan second;
  second.heat_id = QStringLiteral("C2 200m B");
  // 40000000 ms is 40000 s: 11 h (39600 s) plus 400 s, which is 6 min 40 s.
  second.start_local = 40000000;  // 11:06:40.00
  dialogs.files.push_back(Heat(QStringLiteral("Regatta HeatC2_2021.qd3"), second));
  w.item_open->trigger();
  ASSERT_TRUE(station.File().File_open());
  EXPECT_EQ(results->Lbl_heat->text(), QStringLiteral("C2 200m B"));
  EXPECT_EQ(Texts(Panel().Lbl_hms), QStringList({"11", "06", "40", "00"}));
}

}  // namespace
