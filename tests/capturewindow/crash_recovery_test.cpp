// A program killed at any moment of a start, an abort, a finish or the
// capture switch going off, on a disk that takes its writes one at a time:
// the next run gives a heat's start back iff it was confirmed, never one a
// confirmed abort took back; every header counts its file's whole records;
// and every heat offered back records.
#include <QFileInfo>

#include "capturewindow/active_heats_value.h"
#include "fake_start_pc_link.h"
#include "station_fixture.h"
#include "support/heat_facts.h"
#include "support/slow_disk.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

namespace kvtest {
namespace {

enum class Action { Start, Abort, Abort_While_Starting, Finish, Switch_Off };

constexpr int kAll = -1;
// The frames of the segment that ends at a Finish or a switch off.
constexpr int kFrames = 5;

struct Moment {
  const char* what;
  Action action;
  int through;     // disk writes and syncs done when the program is killed
  bool told_back;  // what the writer reported reached the UI thread
  bool offered;    // the next run offers the heat back
};

class CrashTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    Next_Run();
  }
  void TearDown() override {
    if (station) station->Set_Link(nullptr);
    StationTest::TearDown();
  }
  // A program started again on the same data and capture folders.
  void Next_Run() {
    if (station) station->Set_Link(nullptr);
    station.reset();
    station = std::make_unique<Capture_Station>(heat_view);
    station->Set_Neighbours(&neighbours);
    station->Load_capture_folder();
    station->Load_Event_name();
    station->Set_Link(&link);
    Measured_Camera();
  }
  // What the window's first showing does after an abnormal end (OK to the
  // question).
  bool Recover() {
    station->Align_Aborted_Heats();
    if (!station->Started_Heats_Left()) return false;
    station->Reload_Started_Heats();
    return true;
  }
  void Record(int frames, kv::Capture_Holder holder = kv::Capture_Holder::Button) {
    station->Handle_Capture_Start(0, holder);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(frames);
    station->Handle_Capture_End(0, holder);
  }
  FakeLink link;
};

TEST_F(CrashTest, TheNextRunGivesBackWhatWasConfirmedAndTrueHeaders) {
  const Moment moments[] = {
      {"start: its header not yet written", Action::Start, 0, false, false},
      {"start: its header written, not synced", Action::Start, 1, false, false},
      {"start: on the disk, not yet told", Action::Start, 2, false, false},
      {"start: told", Action::Start, kAll, true, true},
      {"abort: recorded and told, the file not yet changed", Action::Abort, 0, false, false},
      {"abort: its header written, not synced", Action::Abort, 1, false, false},
      {"abort: on the disk", Action::Abort, kAll, true, false},
      {"abort of a start still on its way: neither told", Action::Abort_While_Starting, 0, false,
       false},
      {"abort of a start still on its way: both told", Action::Abort_While_Starting, kAll, true,
       false},
      {"finish: the last segment's records queued", Action::Finish, 0, false, true},
      {"finish: some of them written", Action::Finish, 3, false, true},
      {"finish: records and header written, not synced", Action::Finish, kFrames + 1, false, true},
      {"finish: on the disk, not yet told", Action::Finish, kAll, false, true},
      {"finish: told", Action::Finish, kAll, true, false},
      {"switch off: the segment's records queued", Action::Switch_Off, 0, false, true},
      {"switch off: records written, the header not", Action::Switch_Off, kFrames, false, true},
      {"switch off: on the disk", Action::Switch_Off, kAll, true, true},
  };
  int n = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    const QString id = QStringLiteral("C%1").arg(++n);
    New_File(0, id);
    const QString path = station->Panel(0).file_caption;
    ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
    if (m.action != Action::Start && m.action != Action::Abort_While_Starting) {
      // A started heat with one segment on the disk.
      Start_Kept(0);
      ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
      Record(4);
      kv::Write_Behind::Instance().Wait_All();
    }
    int64_t record = 0;
    {
      SlowDisk disk;
      disk.Hold();
      Let_Go_Later watchdog(disk, 30);
      switch (m.action) {
        case Action::Start:
          station->Start_Heat(0);
          break;
        case Action::Abort:
          EXPECT_TRUE(station->Abort_Heat(0).isEmpty());
          break;
        case Action::Abort_While_Starting:
          station->Start_Heat(0);
          EXPECT_TRUE(station->Abort_Heat(0).isEmpty()) << "taken, done once the start is kept";
          break;
        case Action::Finish:
          Record(kFrames);
          station->Finish_Heat(0, false, false);
          break;
        case Action::Switch_Off:
          Record(kFrames, kv::Capture_Holder::Switch);
          break;
      }
      record = station->Capture_File().RGB_UDT().Record_Size();
      if (m.through == kAll) {
        disk.Let_Go();
        kv::Write_Behind::Instance().Wait_All();
      } else {
        disk.Let_Through(m.through);
        ASSERT_TRUE(WaitWithoutEvents([&] { return disk.Finished() >= m.through; }));
      }
      if (m.told_back) Writer_Reported();
      // The kill: what the disk holds now is all the next run finds.
      disk.Die();
      station->Set_Link(nullptr);
      station.reset();
    }
    const bool start_told = link.sent.contains(QStringLiteral("started ") + id);
    const bool abort_told = link.sent.contains(QStringLiteral("aborted ") + id);
    // The settings file has its own writer, which goes on past the kill of
    // the heat files' disk: what it holds is what the next run finds.
    const QString recorded = Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0"));
    const bool finished = recorded.endsWith(kv::Heat_Panel::Finished_Suffix());
    const bool abort_kept = recorded == path;
    EXPECT_TRUE(abort_kept || !abort_told) << "an abort told is kept";

    Next_Run();
    const bool offered = Recover();
    EXPECT_EQ(offered, m.offered);
    const bool given_start = offered && station->Panel(0).start_local != 0;
    EXPECT_EQ(given_start, start_told && !abort_kept && !finished)
        << "the start comes back iff it was confirmed and not taken back";
    File_Facts f = Read_File(path);
    ASSERT_TRUE(f.open);
    if (given_start) EXPECT_NE(f.start_mill, 0) << "the start given back is the file's";
    if (abort_told) {
      EXPECT_EQ(f.start_mill, 0) << "no start after a confirmed abort";
      EXPECT_EQ(f.start_local, 0);
    }
    const int64_t records = QFileInfo(path).size() - kv::qd3::kHeaderSize;
    if (records > 0) {
      ASSERT_GT(record, 0);
      EXPECT_EQ(records % record, 0);
    }
    EXPECT_EQ(f.header_frames, records > 0 ? records / record : 0)
        << "the header counts the whole records";
    EXPECT_EQ(f.calculated_frames, f.header_frames);

    if (offered) {
      // A heat offered back records, started again where its start never
      // reached the file.
      if (!given_start) Start_Kept(0);
      ASSERT_TRUE(station->Panel(0).started || station->Panel(0).start_local != 0);
      Record(3);
      kv::Write_Behind::Instance().Wait_All();
      const File_Facts after = Read_File(path);
      EXPECT_EQ(after.header_frames, f.header_frames + 3);
      EXPECT_EQ(after.events.size(), f.events.size() + 3) << "no frame refused";
    }
    station->Forget_Started_Heats();
    station->Finish_Heat(0, false, true);
    Writer_Reported();
    link.sent.clear();
  }
}

// An earlier version's kill left a heat started in [active_heats] whose
// file never got the start: it comes back not started, and once started
// it records with its file's record room.
TEST_F(CrashTest, AHeatLeftStartedWhoseFileHoldsNoStartComesBackNotStartedAndRecords) {
  New_File(0, QStringLiteral("L1"));
  const QString path = station->Panel(0).file_caption;
  ASSERT_FALSE(path.isEmpty()) << dialogs.Last().toStdString();
  Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0"),
      kv::Format_Active_Heat({path, 48375000, QStringLiteral("L1"), 61440}));
  Next_Run();
  ASSERT_TRUE(Recover());
  const kv::Heat_Panel& p = station->Panel(0);
  EXPECT_EQ(p.file_caption, path);
  EXPECT_EQ(p.start_local, 0);
  EXPECT_FALSE(p.started);
  EXPECT_FALSE(station->Started_Heats_Left()) << "no longer offered back";
  dialogs.messages.clear();
  station->Handle_Capture_Start(0);
  EXPECT_FALSE(station->Segment_Running());
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Heat not started!"));

  dialogs.messages.clear();
  Start_Kept(0);
  EXPECT_TRUE(p.started);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  Record(4);
  const File_Facts f = Read_File(path);
  EXPECT_NE(f.start_mill, 0);
  EXPECT_EQ(f.header_frames, 4);
  EXPECT_EQ(f.events.size(), 4u) << "no frame refused";
}

}  // namespace
}  // namespace kvtest
