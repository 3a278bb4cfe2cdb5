// The self-test without its window: runs over a folder of heats, the file
// report, Abort, the loops that must stay interruptible, the capture test.
#include "capture/self_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "support/capture_fakes.h"
#include "support/fakes.h"
#include "support/heat_builder.h"
#include "support/temp_data_folder.h"

namespace kvtest {
namespace {

// Bytes per record. 20 records make at least 2,200,000 bytes, above 2 MB, while the 4-record heat
// stays below the one-megabyte threshold.
constexpr int32_t kRoom = 110000;

class SelfTest : public ::testing::Test {
 protected:
  // Plays the replay window's part for each Play_Wanted. Every answer comes 2 ms later from a
  // timer, so the self-test hears it from the event loop rather than inside its own signal.
  void SetUp() override {
    // The replay window's part: the file plays a moment, then the play ends.
    QObject::connect(&test, &kv::Self_Test::Play_Wanted, &test, [this](const QString& path) {
      // A file is refused if it is listed in `unplayable`, or any file while the camera runs. The
      // last argument marks the refusal as holding for every file only in the camera case.
      if (unplayable.contains(QFileInfo(path).fileName()) || camera_running) {
        QTimer::singleShot(2, &test, [this, path] {
          test.Play_Refused(path,
                            camera_running ? QStringLiteral("the camera runs")
                                           : QStringLiteral("it could not be opened"),
                            camera_running);
        });
        return;
      }
      played << QFileInfo(path).fileName();
      QTimer::singleShot(2, &test, [this, path] {
        // on_play runs before Play_Ended, so a test can call Abort while a file is still playing.
        if (on_play) on_play();
        test.Play_Ended(path);
      });
    });
    QObject::connect(&test, &kv::Self_Test::Log_Line, &test,
                     [this](const QString& line) { log << line; });
    // Log_Cleared empties `log`, which therefore holds only the current run's lines.
    QObject::connect(&test, &kv::Self_Test::Log_Cleared, &test, [this] { log.clear(); });
  }

  // A heat of `frames` records of kRoom JPEG bytes: 20 of them pass 2 MB.
  QString Heat(const QString& name, int frames) {
    kvheat::Heat heat;
    heat.frames = frames;
    heat.room = kRoom;
    const QString path = dir.filePath(name);
    EXPECT_TRUE(kvheat::Write(path, heat));
    return path;
  }
  // A file of the given size that is not a written heat: used as garbage or as a file too small to
  // play.
  void Bytes(const QString& name, qint64 size) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
  }
  // Three recordings of 2 MB, one of 500 KB and a text file.
  void Regatta_Folder() {
    Heat(QStringLiteral("Heat1.qd3"), 20);
    // The upper-case extension still counts as a recording.
    Heat(QStringLiteral("Heat2.QD3"), 20);
    Heat(QStringLiteral("Heat3.qd3"), 20);
    Heat(QStringLiteral("Heat4_short.qd3"), 4);
    // Large, but not a .qd3 file, so it is never counted or played.
    Bytes(QStringLiteral("notes.txt"), 3000000);
  }
  kv::Self_Test::Run_Options Options(const QString& skip = QStringLiteral("0"), bool loop = false,
                                     bool report = false) {
    return {dir.path(), skip, loop, report};
  }
  // True once Running() turns false within 30 s, while timers keep firing.
  bool Idle() {
    return WaitUntil([this] { return !test.Running(); }, 30000);
  }

  TempDataFolder data;
  FakeDialogs dialogs;
  QTemporaryDir dir;
  // The 1 makes each of the self-test's waits take 1 ms; the capture test's `slow` uses 20.
  kv::Self_Test test{nullptr, 1};
  QStringList played;
  // The replay window does not play these files, or none while the camera runs.
  QStringList unplayable;
  bool camera_running = false;
  QStringList log;
  std::function<void()> on_play;
};

TEST_F(SelfTest, RunOncePlaysTheRecordingsAboveOneMegabyteInFolderOrder) {
  Regatta_Folder();
  // Exactly one megabyte is not above it, so this file is counted among the five .qd3 files but
  // never played.
  Bytes(QStringLiteral("Exactly.qd3"), 1048576);
  int counter_updates = 0;
  QObject::connect(&test, &kv::Self_Test::Counters_Changed, [&] { ++counter_updates; });
  ASSERT_TRUE(test.Start_Run(Options()));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(played, QStringList({"Heat1.qd3", "Heat2.QD3", "Heat3.qd3"}));
  EXPECT_EQ(test.QD3_Files(), 5);
  EXPECT_EQ(test.Played_Run(), 3);
  EXPECT_EQ(test.Played_Total(), 3);
  // Four counter updates: once at the start and once per played file, with three played.
  EXPECT_EQ(counter_updates, 4) << "once at the start, once per played file";
  ASSERT_EQ(log.size(), 3);
  EXPECT_TRUE(log[0].endsWith(QStringLiteral(" Played: ") + dir.filePath("Heat1.qd3")));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  // A second run counts this run afresh and the total on.
  ASSERT_TRUE(test.Start_Run(Options()));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(test.Played_Run(), 3);
  EXPECT_EQ(test.Played_Total(), 6);
}

TEST_F(SelfTest, AFileThatDoesNotPlayIsLoggedAsNotPlayedAndNeverCounted) {
  Regatta_Folder();
  unplayable = {QStringLiteral("Heat2.QD3")};
  ASSERT_TRUE(test.Start_Run(Options()));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(played, QStringList({"Heat1.qd3", "Heat3.qd3"}));
  EXPECT_EQ(test.Played_Run(), 2);
  ASSERT_EQ(log.size(), 3);
  // A refused file is logged with the reason given in brackets and is not counted. The run goes on
  // to Heat3 with no dialog.
  EXPECT_TRUE(log[1].endsWith(QStringLiteral(" Not played: ") + dir.filePath("Heat2.QD3") +
                              QStringLiteral(" (it could not be opened)")))
      << log[1].toStdString();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();

  // A loop over files none of which plays ends after its first pass.
  unplayable = {QStringLiteral("Heat1.qd3"), QStringLiteral("Heat2.QD3"),
                QStringLiteral("Heat3.qd3")};
  ASSERT_TRUE(test.Start_Run(Options(QStringLiteral("0"), true)));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(test.Played_Run(), 0);
  EXPECT_EQ(dialogs.Last(),
            QStringLiteral("No recording in ") + dir.path() + QStringLiteral(" could be played"));
}

// A refusal that holds for every file stops even Play_Forever at the first file. That leaves one
// log line and one dialog giving the reason.
TEST_F(SelfTest, ARefusalThatHoldsForEveryFileEndsTheRunAndSaysWhy) {
  Regatta_Folder();
  camera_running = true;
  ASSERT_TRUE(test.Play_Forever(Options()));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(played.isEmpty());
  EXPECT_EQ(test.Played_Run(), 0);
  EXPECT_EQ(test.Played_Total(), 0);
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].endsWith(QStringLiteral(" Not played: ") + dir.filePath("Heat1.qd3") +
                              QStringLiteral(" (the camera runs)")));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("The self-test stopped: the camera runs."));
}

TEST_F(SelfTest, TheSkipCountHoldsForTheFirstPassOfALoopOnly) {
  Regatta_Folder();
  on_play = [this] {
    // Abort during the fourth play lets that file finish. "Loop aborted" comes when the next file
    // would start.
    if (played.size() == 4) test.Abort();
  };
  ASSERT_TRUE(test.Start_Run(Options(QStringLiteral("2"), true)));
  ASSERT_TRUE(Idle());
  // Pass 1 plays the third only; pass 2 all three until Abort, heard at the next file.
  EXPECT_EQ(played, QStringList({"Heat3.qd3", "Heat1.qd3", "Heat2.QD3", "Heat3.qd3"}));
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Loop aborted"));
  EXPECT_EQ(test.Played_Run(), 6);
}

TEST_F(SelfTest, AbortLetsTheFilePlayOutAndEndsAtTheNextFileOrQuietlyAfterTheLast) {
  Regatta_Folder();
  bool red = false;
  // Abort_Shown(true) turns the abort indicator on; a new run sends false.
  QObject::connect(&test, &kv::Self_Test::Abort_Shown, [&](bool aborted) { red = aborted; });
  on_play = [this] {
    if (played.size() == 1) test.Abort();
  };
  ASSERT_TRUE(test.Start_Run(Options()));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(red);
  EXPECT_EQ(played, QStringList({"Heat1.qd3"}));
  EXPECT_EQ(test.Played_Run(), 1) << "the played file still counts";
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Loop aborted"));

  // Abort during the last file of a "Run once" pass: the run just ends.
  ASSERT_TRUE(QFile::remove(dir.filePath("Heat4_short.qd3")));
  ASSERT_TRUE(QFile::remove(dir.filePath("notes.txt")));
  dialogs.messages.clear();
  played.clear();
  on_play = [this] {
    if (played.size() == 3) test.Abort();
  };
  ASSERT_TRUE(test.Start_Run(Options()));
  EXPECT_FALSE(red) << "a new run starts green";
  ASSERT_TRUE(Idle());
  EXPECT_EQ(played.size(), 3);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
}

TEST_F(SelfTest, TheFileReportMarksAHeatWhoseFrameCountIsOff) {
  const QString whole = Heat(QStringLiteral("Heat1.qd3"), 20);
  const QString killed = Heat(QStringLiteral("Heat2.qd3"), 20);
  // The program was killed while a segment ran: records behind the header's count.
  QFile f(killed);
  ASSERT_TRUE(f.open(QIODevice::Append));
  // Two records beyond the header's frame count of 20 give "20/22***" and NS_e= True in the
  // report.
  for (int i = 0; i < 2; ++i) f.write(kvheat::Record_Bytes(kRoom, 900000 + 40 * i, QByteArray()));
  f.close();
  // Garbage.qd3 sorts first and cannot be opened, so it takes the first report line.
  Bytes(QStringLiteral("Garbage.qd3"), 2000000);
  ASSERT_TRUE(test.Start_Run(Options(QStringLiteral("0"), false, true)));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(played.isEmpty()) << "the report plays nothing";
  ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
  EXPECT_EQ(log[0], dir.filePath("Garbage.qd3") + QStringLiteral(" could not be opened"));
  EXPECT_TRUE(log[1].startsWith(whole + QStringLiteral(" SS_e= False NS_e= False ")));
  EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 20/20"))) << log[1].toStdString();
  EXPECT_TRUE(log[2].startsWith(killed + QStringLiteral(" SS_e= False NS_e= True ")));
  EXPECT_TRUE(log[2].endsWith(QStringLiteral(" 20/22***"))) << log[2].toStdString();
  // Nothing plays in report mode, yet Played_Run is 3, one for each .qd3 file reported.
  EXPECT_EQ(test.Played_Run(), 3);
}

TEST_F(SelfTest, AMissingFolderOrASkipThatIsNoNumberIsReportedAndNothingRuns) {
  Regatta_Folder();
  struct Case {
    QString folder;
    QString skip;
    QString said;
  };
  // "N/A" and an empty folder both count as no test folder. A folder that is gone is reported as
  // missing. A skip of "abc" is quoted back, and an empty skip asks for a whole number.
  for (const Case& c :
       {Case{QStringLiteral("N/A"), QStringLiteral("0"), QStringLiteral("No test folder")},
        Case{QString(), QStringLiteral("0"), QStringLiteral("No test folder")},
        Case{dir.filePath("gone"), QStringLiteral("0"), QStringLiteral("does not exist")},
        Case{dir.path(), QStringLiteral("abc"), QStringLiteral("\"abc\"")},
        Case{dir.path(), QString(), QStringLiteral("whole number")}}) {
    SCOPED_TRACE(c.skip.toStdString());
    dialogs.messages.clear();
    // A rejected start returns false and leaves the test not running.
    EXPECT_FALSE(test.Start_Run({c.folder, c.skip, false, false}));
    EXPECT_FALSE(test.Running());
    EXPECT_TRUE(dialogs.Last().contains(c.said)) << dialogs.Last().toStdString();
  }
  EXPECT_TRUE(played.isEmpty());
}

TEST_F(SelfTest, ALoopOverNothingToPlayStopsAndAbortReachesALoopThatPlays) {
  // Too small to play, while the large file is not .qd3, so a loop has nothing to play and stops
  // with a dialog.
  Bytes(QStringLiteral("small.qd3"), 1000);
  Bytes(QStringLiteral("notes.txt"), 3000000);
  ASSERT_TRUE(test.Start_Run(Options(QStringLiteral("0"), true)));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No QD3 recording")));
  EXPECT_TRUE(test.Play_Forever(Options()));
  ASSERT_TRUE(Idle()) << "Play forever over nothing ends too";

  // A loop that plays runs on until Abort, which the timers let through.
  Heat(QStringLiteral("Heat1.qd3"), 20);
  dialogs.messages.clear();
  ASSERT_TRUE(test.Start_Run(Options(QStringLiteral("0"), true)));
  // A loop that plays runs until at least five plays are seen; the Abort that follows is still
  // heard between the timer-driven plays.
  ASSERT_TRUE(WaitUntil([this] { return played.size() >= 5; }));
  test.Abort();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Loop aborted"));
}

TEST_F(SelfTest, PlayForeverBeginsRunAfterRunUntilAbortOrStop) {
  Heat(QStringLiteral("Heat1.qd3"), 20);
  Heat(QStringLiteral("Heat2.qd3"), 20);
  ASSERT_TRUE(test.Play_Forever(Options()));
  ASSERT_TRUE(WaitUntil([this] { return played.size() >= 5; }));
  EXPECT_TRUE(test.Running());
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  // Stop ends at once: Running() is false right away, and no play follows in the next 50 ms.
  test.Stop();
  EXPECT_FALSE(test.Running());
  const qsizetype so_far = played.size();
  WaitUntil([] { return false; }, 50);
  EXPECT_EQ(played.size(), so_far);

  // Abort while the first file of a run plays: "Loop aborted" at the
  // second, and no further run.
  played.clear();
  on_play = [this] {
    // The third play is Heat1 opening the second run. Abort lets it finish, and "Loop aborted"
    // comes at Heat2 with no further run.
    if (played.size() == 3) test.Abort();
  };
  ASSERT_TRUE(test.Play_Forever(Options()));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(played, QStringList({"Heat1.qd3", "Heat2.qd3", "Heat1.qd3"}));
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Loop aborted"));
}

TEST_F(SelfTest, TheCaptureTestStepsThroughOneHeatWithItsWaits) {
  kv::Self_Test slow(nullptr, 20);
  std::vector<std::pair<kv::Capture_Test_Step, qint64>> steps;
  QElapsedTimer timer;
  timer.start();
  QObject::connect(&slow, &kv::Self_Test::Capture_Step_Wanted,
                   [&](kv::Capture_Test_Step step) { steps.emplace_back(step, timer.elapsed()); });
  ASSERT_TRUE(slow.Start_Capture_Test());
  // A second capture test is refused while the first still runs.
  EXPECT_FALSE(slow.Start_Capture_Test()) << "one test at a time";
  ASSERT_TRUE(WaitUntil([&] { return !slow.Capture_Test_Running(); }));
  using S = kv::Capture_Test_Step;
  ASSERT_EQ(steps.size(), 6u);
  const S order[] = {S::Heat_ID,       S::New_File,    S::Start,
                     S::Capture_Start, S::Capture_End, S::Finish};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(steps[i].first, order[i]) << i;
  // 1, 1, 1, 2 and 1 "seconds" of 20 ms between them. A step is read a
  // little after its wait began, so the two-second wait is checked against
  // more than one second rather than to the millisecond.
  EXPECT_GT(steps[4].second - steps[3].second, 30);
  // The waits add up to six units of 20 ms, that is 120 ms from Heat_ID to Finish, less 5 ms of
  // slack.
  EXPECT_GE(steps[5].second - steps[0].second, 120 - 5);
}

}  // namespace
}  // namespace kvtest
