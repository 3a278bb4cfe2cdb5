// Recording a heat: capture segments append records from the synthetic
// camera, the file's header counts them, a heat opens in the replay station
// with its crossings at the right race times, abort and finish.
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "capturewindow/active_heats_value.h"
#include "capturewindow/start_pc_link.h"
#include "core/error_handler.h"
#include "core/event_log.h"
#include "core/time_utils.h"
#include "imaging/dib_section.h"
#include "platform/synthetic_camera.h"
#include "replay/replay_station.h"
#include "station_fixture.h"
#include "support/filling_disk.h"
#include "support/heat_facts.h"
#include "support/slow_disk.h"
#include "videofile/binary_file.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

namespace kvtest {
namespace {

class RecordingTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    Measured_Camera();
  }
  // A started heat on the panel, its file's path returned.
  QString Started_Heat(int panel, const QString& id) {
    New_File(panel, id);
    Start_Kept(panel);
    EXPECT_TRUE(station->Panel(panel).started) << dialogs.Last().toStdString();
    return station->Panel(panel).file_caption;
  }
  int32_t Events() const { return station->Capture()->HDMI_events(); }
};

TEST_F(RecordingTest, TwoSegmentsAppendTheirFramesAndTheHeaderCountsThem) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  const int32_t first = Events() + 1;
  Frames(9);
  EXPECT_EQ(station->Frames_Written(), 9);
  station->Handle_Capture_End(0);
  EXPECT_FALSE(station->Segment_Running());
  EXPECT_FALSE(station->Capture_File().File_open());
  Frames(4);  // between segments: nothing written
  station->Handle_Capture_Start(0);
  const int32_t second = Events() + 1;
  Frames(6);
  station->Handle_Capture_End(0);

  const File_Facts f = Read_File(path);
  ASSERT_TRUE(f.open);
  EXPECT_EQ(f.header_frames, 15);
  EXPECT_EQ(f.calculated_frames, f.header_frames);
  EXPECT_EQ(f.segments, 2);
  EXPECT_EQ(f.events, Event_Runs({{first, 9}, {second, 6}}));
  EXPECT_EQ(station->Panel(0).size_text.left(2), QStringLiteral("2/"));
  EXPECT_EQ(g_Capture.Captured_Segments_Count >= 2, true);
}

// A busy capture PC: the camera's frames reach the frame path late by a
// random number of ms (in order, now and then in the same ms as the one
// before), while the camera takes them at its steady pace. The records
// carry when each picture was taken: their stamps step by the camera's
// period, none later than its frame's arrival.
TEST_F(RecordingTest, StampsWrittenAreTheCamerasEvenWhenFramesArriveLate) {
  const QString path = Started_Heat(0, QStringLiteral("7"));
  // The test clock jumped for the new file, which the mapping takes for a
  // new start of the camera; a few prompt frames set it again.
  Frames(5);
  station->Handle_Capture_Start(0);
  ASSERT_TRUE(station->Segment_Running());
  std::vector<uint32_t> arrivals;
  QObject::connect(station->Capture(), &cls_Capture_HDMI::HDMIreceived,
                   [&] { arrivals.push_back(clock.tick); });
  camera->SetJitter(60);
  constexpr int kFrames = 60;
  Frames(kFrames);
  camera->SetJitter(0);
  station->Handle_Capture_End(0);
  ASSERT_EQ(arrivals.size(), size_t(kFrames));
  std::set<int32_t> arrival_steps;
  for (size_t i = 1; i < arrivals.size(); ++i)
    arrival_steps.insert(kv::TickDiff(arrivals[i], arrivals[i - 1]));
  EXPECT_GT(arrival_steps.size(), 10u);  // the arrivals were irregular

  const int32_t period = int32_t(camera->CurrentFormat()->frame_interval / 10000);
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_EQ(file.num_Frames(), kFrames);
  int32_t previous = 0;
  for (int32_t r = 1; r <= kFrames; ++r) {
    file.Read_RGB_sample(r, false);
    const int32_t mill = file.QD3_Capture_mill();
    EXPECT_LE(kv::TickDiff(uint32_t(mill), arrivals[size_t(r - 1)]), 0) << r;
    if (r > 1) {
      EXPECT_EQ(mill - previous, period) << r;
      EXPECT_EQ(file.QD3_Capture_Delta(), period) << r;
    }
    previous = mill;
  }
  file.Close_File();
}

TEST_F(RecordingTest, ASegmentDoesNotStartWithoutAHeatItsFileOrRoomOnTheDisk) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString message;
  } cases[] = {
      {"no file", [] {}, "No file initiated!"},
      {"not started", [&] { New_File(0, QStringLiteral("1")); }, "Heat not started!"},
      {"file gone",
       [&] {
         QFile::remove(Started_Heat(0, QStringLiteral("2")));
         dialogs.messages.clear();
       },
       "Error! Can't find file!"},
      {"disk full",
       [&] {
         Started_Heat(0, QStringLiteral("3"));
         dialogs.messages.clear();
       },
       "The disk is full! No capture segment was started."},
      {"new file on a panel that held a heat reloaded after an abnormal end",
       [&] {
         station->Reload_Heat(
             0, kv::Active_Heat_Value{capture_dir.path() + QStringLiteral("/gone.qd3"), 36000000,
                                      QStringLiteral("R1"), 0});
         New_File(0, QStringLiteral("4"));
         Frames(2);
         EXPECT_EQ(station->Panel(0).heat_time_text, Non_dependant::Display_Mill_Time(0, false));
       },
       "Heat not started!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Free_Panel(0);
    c.arrange();
    dialogs.messages.clear();
    std::unique_ptr<FillingDisk> disk;
    if (QString::fromLatin1(c.what) == QLatin1String("disk full"))
      disk = std::make_unique<FillingDisk>(200000);
    station->Handle_Capture_Start(0);
    EXPECT_FALSE(station->Segment_Running());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.Last().startsWith(c.message)) << dialogs.Last().toStdString();
    // Releasing the button ends nothing.
    station->Handle_Capture_End(0);
    EXPECT_FALSE(station->Capture_File().File_open());
  }
}

TEST_F(RecordingTest, TheSegmentRunsWhileAnyHolderHoldsItAndEndsOnItsOwnFile) {
  const QString a = Started_Heat(0, QStringLiteral("A1"));
  const QString b = Started_Heat(1, QStringLiteral("B1"));
  station->Set_Active_heat(0);
  station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
  station->Handle_Capture_Start(0, kv::Capture_Holder::Button);  // joins, opens nothing
  Frames(3);
  station->Handle_Capture_End(0, kv::Capture_Holder::Button);
  EXPECT_TRUE(station->Segment_Running());
  Frames(2);
  // Another panel is active when the switch goes off: the segment's own
  // file is closed and counted.
  station->Set_Active_heat(1);
  station->Handle_Capture_End(1, kv::Capture_Holder::Switch);
  EXPECT_FALSE(station->Segment_Running());
  EXPECT_EQ(Read_File(a).header_frames, 5);
  EXPECT_EQ(Read_File(b).header_frames, 0);
  EXPECT_EQ(station->Panel(0).size_text.left(2), QStringLiteral("1/"));
}

TEST_F(RecordingTest, ADiskThatFillsStopsTheSegmentAndKeepsEveryRecordReadable) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  FillingDisk disk(int64_t(1) << 40);
  station->Handle_Capture_Start(0);
  ASSERT_TRUE(station->Segment_Running());
  Frames(3);
  kv::Write_Behind::Instance().Wait_All();
  const int64_t record = (QFileInfo(path).size() - 32016) / 3;
  disk.room = record * 2 + record / 2;
  Frames(5);
  // The writer tells the station; the segment stops there.
  ASSERT_TRUE(WaitUntil([&] { return !station->Segment_Running(); }));
  EXPECT_FALSE(station->Capture_File().File_open());
  const File_Facts f = Read_File(path);
  EXPECT_EQ(f.header_frames, 5);
  EXPECT_EQ(f.calculated_frames, 5);
  EXPECT_EQ(station->Frames_Written(), 5);
}

// Shows a report as the error window does: the capture window loses the
// hold, with pictures still coming while it opens.
class Hold_Ending_Presenter : public QDX_error_form::Report_Presenter {
 public:
  explicit Hold_Ending_Presenter(std::function<void()> shown) : shown_(std::move(shown)) {
    QDX_error_form::Set_Report_Presenter(this);
  }
  ~Hold_Ending_Presenter() override { QDX_error_form::Set_Report_Presenter(nullptr); }
  void Present() override { shown_(); }

 private:
  std::function<void()> shown_;
};

// The disk fills in a heat's segment, room is made, and it fills again in
// the next, and the next: each segment that stops is told, with the header
// true and the pictures it lost so far. A capture held on after the stop
// records nothing, and when it lets go the segment's whole loss is told;
// one that lets go while the stop is told (the button, as the report
// window takes the pointer) has it told then.
TEST_F(RecordingTest, ADiskThatFillsAgainInTheNextSegmentIsToldAgainWithThePicturesLost) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  FillingDisk disk(int64_t(1) << 40);
  auto reports = [&] {
    return data.Read(kv::kEventLogName)
        .count((QStringLiteral(" Error 61 Disk full: ") + path).toLatin1());
  };
  struct Case {
    kv::Capture_Holder holder;
    bool lets_go_while_told;  // after two more pictures
    int not_recorded;         // the eighth, and those while held
  };
  const Case cases[] = {
      {kv::Capture_Holder::Button, false, 1 + 4},
      {kv::Capture_Holder::Switch, false, 1 + 4},
      {kv::Capture_Holder::Button, true, 1 + 2},
  };
  int64_t record = 0;
  int segment = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++segment);
    const qsizetype logged = data.Read(kv::kEventLogName).size();
    station->Handle_Capture_Start(0, c.holder);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(3);
    kv::Write_Behind::Instance().Wait_All();
    if (record == 0) record = (QFileInfo(path).size() - 32016) / 3;
    std::optional<Hold_Ending_Presenter> box;
    if (c.lets_go_while_told)
      box.emplace([&] {
        // The heat file's report; the event log shares the full disk here.
        if (!QDX_error_form::Report_Lines().join(u' ').contains(path)) return;
        Frames(2);
        station->Handle_Capture_End(0, c.holder);
      });
    // Room for four records and a half: the last of the next five fails.
    disk.room = 4 * record + record / 2;
    Frames(5);
    ASSERT_TRUE(WaitUntil([&] { return !station->Segment_Running(); }));
    box.reset();
    const QString report = QDX_error_form::Report_Lines().join(u'\n');
    EXPECT_TRUE(report.contains(QStringLiteral(" of this capture segment ")) &&
                report.contains(QStringLiteral(" not recorded, 7 are in ") + path))
        << report.toStdString();
    // Room again (the event log waits for it), and held on: nothing more
    // reaches the file.
    disk.room = int64_t(1) << 40;
    Module_eventlog::Log_Event(QStringLiteral(" room again"));
    Frames(4);
    station->Handle_Capture_End(0, c.holder);
    kv::Write_Behind::Instance().Wait_All();
    EXPECT_EQ(reports(), segment);
    const QString lost = QStringLiteral(
                             " %1 pictures of the capture segment not recorded, 7 "
                             "recorded in ")
                             .arg(c.not_recorded) +
                         path;
    const QByteArray log = data.Read(kv::kEventLogName).mid(logged);
    EXPECT_EQ(log.count(lost.toLatin1()), 1) << log.toStdString();
    const File_Facts f = Read_File(path);
    EXPECT_EQ(f.header_frames, 7 * segment);
    EXPECT_EQ(f.events.size(), size_t(7 * segment));
  }
}

// The disk fills while a segment that ended is still on its way to it and
// the next one records behind it: both stop, the operator is told once,
// and the log counts the records the disk holds.
TEST_F(RecordingTest, ADiskThatFillsBehindAnEndedSegmentIsToldOnceWithTheRecordsItHolds) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  Frames(2);
  station->Handle_Capture_End(0);
  kv::Write_Behind::Instance().Wait_All();
  const int64_t record = (QFileInfo(path).size() - 32016) / 2;
  {
    SlowDisk disk;
    disk.Hold();
    Let_Go_Later watchdog(disk, 30);
    // The third record of the second segment finds the disk full.
    disk.Fail_At(32016 + 4 * record, ENOSPC);
    station->Handle_Capture_Start(0);
    Frames(5);
    station->Handle_Capture_End(0);
    station->Handle_Capture_Start(0);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(3);
    disk.Let_Go();
    ASSERT_TRUE(WaitUntil([&] { return !station->Segment_Running(); }));
  }
  kv::Write_Behind::Instance().Wait_All();
  const QString written = QStringLiteral(" 3 frames could not be written, 2 written to ") + path;
  ASSERT_TRUE(WaitUntil([&] { return data.Read(kv::kEventLogName).contains(written.toLatin1()); }))
      << data.Read(kv::kEventLogName).toStdString();
  // Every report is an " Error" line of the event log.
  const QByteArray log = data.Read(kv::kEventLogName);
  EXPECT_EQ(log.count((QStringLiteral(" Error 61 Disk full: ") + path).toLatin1()), 1)
      << log.toStdString();
  const File_Facts f = Read_File(path);
  EXPECT_EQ(f.header_frames, 4);
  EXPECT_EQ(f.events.size(), 4u);
  EXPECT_EQ(QFileInfo(path).size(), 32016 + 4 * record);
}

TEST_F(RecordingTest, ARecordingLeftOpenShowsEveryWholeRecordThatReachedTheDisk) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  Frames(4);
  station->Handle_Capture_End(0);
  station->Handle_Capture_Start(0);
  Frames(7);
  // The program dies here: what the disk holds is all there is, the header
  // still counting the first segment only, a record cut short at the end.
  kv::Write_Behind::Instance().Wait_All();
  const QString copy = capture_dir.path() + QStringLiteral("/killed.qd3");
  ASSERT_TRUE(QFile::copy(path, copy));
  {
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(100, 'x'));
  }
  const File_Facts f = Read_File(copy);
  ASSERT_TRUE(f.open);
  EXPECT_EQ(f.events.size(), 11u);
  station->End_Running_Segment();
}

// The segment end's header rewrite and data sync wait on the writer's
// thread: frames keep being handled, the next segment starts and records,
// and the file ends whole once the disk moves again.
TEST_F(RecordingTest, ADiskThatStallsAtTheSegmentEndHoldsUpNoFrame) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  SlowDisk disk;
  disk.Hold_Syncs_Only(true);
  disk.Hold();
  station->Handle_Capture_Start(0);
  const int32_t first = Events() + 1;
  Frames(5);
  station->Handle_Capture_End(0);
  EXPECT_FALSE(station->Segment_Running());
  // Between the segments the heat clock runs on every second frame.
  const QString clock_before = station->Panel(0).heat_time_text;
  Frames(4);
  EXPECT_NE(station->Panel(0).heat_time_text, clock_before);
  station->Handle_Capture_Start(0);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  const int32_t second = Events() + 1;
  Frames(6);
  EXPECT_EQ(station->Frames_Written(), 6);
  station->Handle_Capture_End(0);
  // Nothing was synced yet: all of this went on while the disk stalled.
  for (const SlowDisk::Call& c : disk.Calls()) EXPECT_FALSE(c.sync);
  disk.Let_Go();

  const File_Facts f = Read_File(path);
  EXPECT_EQ(f.header_frames, 11);
  EXPECT_EQ(f.segments, 2);
  EXPECT_EQ(f.events, Event_Runs({{first, 5}, {second, 6}}));
  // The size label follows once the writer is through.
  ASSERT_TRUE(WaitUntil([&] {
    return station->Panel(0).size_text == Capture_Station::Size_Text(2, QFileInfo(path).size());
  }));
}

// A disk that takes nothing at all (frozen, a stalled USB disk) across the
// capture switch going off and on, Finish of another panel between the
// segments and Abort of a third while the heat records: every call returns
// while the disk still holds everything, so the frames are never held up,
// and every picture reaches the file once the disk moves again.
TEST_F(RecordingTest, ADiskThatTakesNothingAcrossSegmentsFinishAndAbortLosesNoPicture) {
  const QString a = Started_Heat(0, QStringLiteral("A1"));
  const QString b = Started_Heat(1, QStringLiteral("B1"));
  const QString c = Started_Heat(2, QStringLiteral("C1"));
  station->Set_Active_heat(0);
  SlowDisk disk;
  disk.Hold();
  Let_Go_Later watchdog(disk, 10);
  station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
  const int32_t first = Events() + 1;
  Frames(5);
  station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
  Frames(2);
  station->Finish_Heat(1, false, false);
  EXPECT_TRUE(station->Panel(1).finish_accepted);
  station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  const int32_t second = Events() + 1;
  Frames(6);
  EXPECT_TRUE(station->Abort_Heat(2).isEmpty());
  Frames(3);
  station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
  EXPECT_EQ(disk.Finished(), 0) << "the UI thread waited for the held disk";
  disk.Let_Go();

  const File_Facts f = Read_File(a);
  EXPECT_EQ(f.header_frames, 14);
  EXPECT_EQ(f.segments, 2);
  EXPECT_EQ(f.events, Event_Runs({{first, 5}, {second, 9}}));
  EXPECT_EQ(Read_File(c).start_mill, 0);
  EXPECT_NE(Read_File(b).start_mill, 0);
  EXPECT_EQ(station->Panel(1).file_caption, b + QStringLiteral(" finished"));
}

// A heat the program was killed while recording: the header counts what an
// earlier segment ended with (or nothing, in its first segment), the file
// holds more records and perhaps half of one. Reloading it, or starting
// its next segment, counts the records the file holds.
TEST_F(RecordingTest, AHeatLeftByAKillCountsTheRecordsItsFileHolds) {
  struct Case {
    const char* what;
    int ended;   // frames of segments that ended before the kill
    int killed;  // frames of the segment the kill interrupted
    bool half;   // half a record written when it came
    bool reload;
  } cases[] = {
      {"killed in its first segment", 0, 7, true, true},
      {"killed in a later segment", 4, 3, false, true},
      {"its next segment started without a reload", 4, 3, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Started_Heat(0, QStringLiteral("K%1").arg(++n));
    if (c.ended > 0) {
      station->Handle_Capture_Start(0);
      Frames(c.ended);
      station->Handle_Capture_End(0);
    }
    station->Handle_Capture_Start(0);
    Frames(c.killed);
    const QString left = capture_dir.path() + QStringLiteral("/left%1.qd3").arg(n);
    const kv::Active_Heat_Value value{left, 36000000, QStringLiteral("R"), 0};
    if (!c.reload) {
      // Taken back before its file is there: nothing is brought in line yet.
      station->Reload_Heat(1, value);
      dialogs.messages.clear();
    }
    // What the disk holds when the program dies.
    kv::Write_Behind::Instance().Wait_All();
    ASSERT_TRUE(QFile::copy(path, left));
    const int64_t record = station->Capture_File().RGB_UDT().Record_Size();
    if (c.half) {
      QFile f(left);
      ASSERT_TRUE(f.open(QIODevice::Append));
      f.write(QByteArray(record / 2, 'x'));
    }
    station->End_Running_Segment();

    if (c.reload) {
      station->Reload_Heat(1, value);
      const File_Facts f = Read_File(left);
      EXPECT_EQ(f.header_frames, c.ended + c.killed);
      EXPECT_EQ(f.calculated_frames, c.ended + c.killed);
      EXPECT_EQ(f.segments, c.ended > 0 ? 2 : 1);
      EXPECT_EQ(QFileInfo(left).size(), 32016 + (c.ended + c.killed) * record);
      EXPECT_EQ(station->Panel(1).size_text,
                Capture_Station::Size_Text(f.segments, QFileInfo(left).size()));
      cls_VideoFile_handler h;
      h.File_name(left);
      h.Open_RGB_File();
      EXPECT_EQ(h.XML_Header().RGB_fps(), QStringLiteral("50"));
      EXPECT_EQ(h.Header_RGB_Sample_size(), record);
      h.Close_File();
    }
    station->Handle_Capture_Start(1);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(4);
    station->Handle_Capture_End(1);
    const File_Facts f = Read_File(left);
    EXPECT_EQ(f.header_frames, c.ended + c.killed + 4);
    EXPECT_EQ(f.calculated_frames, f.header_frames);
    EXPECT_EQ(f.segments, c.ended > 0 ? 3 : 2);
    for (int panel : {0, 1}) Free_Panel(panel);
  }
}

// The program that reloads a heat after a stop never started one, so its
// JPEG size limit is not locked: its records still carry the quality their
// JPEGs were made with.
TEST_F(RecordingTest, AHeatReloadedByTheNextRunRecordsTheQualityOfItsJpegs) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  Frames(3);
  station->Handle_Capture_End(0);
  // The program stops; the next one offers the started heat back.
  station.reset();
  station = std::make_unique<Capture_Station>(heat_view);
  station->Set_Neighbours(&neighbours);
  station->Load_capture_folder();
  station->Load_Event_name();
  Measured_Camera();
  ASSERT_TRUE(station->Started_Heats_Left());
  station->Reload_Started_Heats();
  ASSERT_EQ(station->Panel(0).file_caption, path);
  station->Handle_Capture_Start(0);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  Frames(4);
  station->Handle_Capture_End(0);
  const File_Facts f = Read_File(path);
  EXPECT_EQ(f.header_frames, 7);
  EXPECT_EQ(f.qualities, std::vector<int32_t>(7, 80));
}

TEST_F(RecordingTest, AbortTakesTheStartOutOfItsOwnFileAndAllowsARestart) {
  const QString a = Started_Heat(0, QStringLiteral("A1"));
  const QString b = Started_Heat(1, QStringLiteral("B1"));
  // Heat B records while heat A is aborted: B's file keeps its start.
  station->Set_Active_heat(1);
  station->Handle_Capture_Start(1);
  Frames(3);
  dialogs.answers = {kv::vbCancel};
  station->Handle_Abort(0);
  EXPECT_TRUE(station->Panel(0).started);
  EXPECT_NE(Read_File(a).start_mill, 0);
  dialogs.answers = {kv::vbOK};
  station->Handle_Abort(0);
  EXPECT_FALSE(station->Panel(0).started);
  EXPECT_EQ(station->Panel(0).heat_time_text, QStringLiteral("Aborted"));
  EXPECT_EQ(station->Panel(0).name_colour, kv::Heat_Name_Colour::kCyan);
  EXPECT_EQ(Read_File(a).start_local, 0);
  EXPECT_EQ(Read_File(a).start_mill, 0);
  EXPECT_FALSE(kv::Parse_Active_Heat(Read_Ini("active_heats", "Heat0")));
  EXPECT_TRUE(station->Segment_Running());
  // Aborting B while it records goes through the segment's own file object.
  EXPECT_TRUE(station->Abort_Heat(1).isEmpty());
  Frames(2);
  station->Handle_Capture_End(1);
  const File_Facts fb = Read_File(b);
  EXPECT_EQ(fb.start_mill, 0);
  EXPECT_EQ(fb.header_frames, 5);
  EXPECT_EQ(station->Abort_Heat(1), QStringLiteral("Heat not started!"));

  dialogs.messages.clear();
  Start_Kept(0);
  EXPECT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_NE(Read_File(a).start_mill, 0);
}

TEST_F(RecordingTest, FinishFreesThePanelAndRemembersFilesOverOneMebibyte) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  Frames(2);
  station->Finish_Heat(0, false, false);  // refused while recording
  EXPECT_FALSE(station->Panel(0).finish_accepted);
  station->Handle_Capture_End(0);

  for (int64_t size : {int64_t(1048576), int64_t(1048577)}) {
    SCOPED_TRACE(size);
    g_Capture.Last_Captured_File = QStringLiteral("N/A");
    Ini("Canoe", "last_captured_file", "N/A");
    QFile(path).resize(size);
    station->Finish_Heat(0, false, false);  // a second Finish keeps the caption
    Writer_Reported();
    const QString stored = size > 1048576 ? path : QStringLiteral("N/A");
    EXPECT_EQ(g_Capture.Last_Captured_File, stored);
    EXPECT_EQ(Read_Ini("Canoe", "last_captured_file"), stored);
    EXPECT_EQ(station->Panel(0).file_caption, path + QStringLiteral(" finished"));
    EXPECT_EQ(station->Panel(0).name_colour, kv::Heat_Name_Colour::kGreen);
    EXPECT_FALSE(station->Panel(0).file_initiated);
    EXPECT_EQ(Read_Ini("active_heats", "Heat0"), path + QStringLiteral(" finished"));
  }
  // The capture window shown again (after "Restart program", say) sizes the
  // finished heat's file, not a file named like its caption.
  QDX_error_form::Clear_Text_Array();
  station->Arrange_Frames();
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(QString()).isEmpty())
      << QDX_error_form::Report_Lines().join(u'\n').toStdString();
  EXPECT_EQ(station->Panel(0).size_text.section(u'/', 1),
            Capture_Station::Size_Text(0, QFileInfo(path).size()).section(u'/', 1));

  // Ctrl opens the file itself, Alt empties the panel.
  QString wanted;
  QObject::connect(station.get(), &Capture_Station::Replay_File_Wanted,
                   [&](const QString& p) { wanted = p; });
  station->Finish_Heat(0, true, true);
  EXPECT_EQ(wanted, path);
  EXPECT_TRUE(station->Panel(0).file_caption.isEmpty());
  EXPECT_TRUE(station->Panel(0).heat_id.isEmpty());
  // Finish on a panel without a file writes an empty value.
  station->Finish_Heat(2, false, false);
  Writer_Reported();
  EXPECT_FALSE(Read_Ini("active_heats", "Heat2").contains(QStringLiteral("qd3")));
}

// A heat finished while its last segment still waits for the disk: it is
// remembered for "View last Finished heat" by the size its queued records
// give it, stays in [active_heats], and its panel takes no new file, until
// it is on the disk.
TEST_F(RecordingTest, AHeatFinishedBeforeItIsOnTheDiskLeavesActiveHeatsOnceItIs) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  const QString started = Read_Ini("active_heats", "Heat0");
  {
    SlowDisk disk;
    disk.Hold();
    Let_Go_Later watchdog(disk, 30);
    station->Handle_Capture_Start(0);
    // Twice the frames that fill 1 MiB at most: records the file never
    // counts fail here rather than loop for ever.
    const int64_t record = station->Capture_File().RGB_UDT().Record_Size();
    ASSERT_GT(record, 0);
    for (int64_t frames = 0; kv::BinaryFile::Length_When_Written(path) <= 1048576; frames += 10) {
      ASSERT_LT(frames, 2 * 1048576 / record + 10) << "the file does not grow";
      Frames(10);
    }
    station->Handle_Capture_End(0);
    ASSERT_LE(QFileInfo(path).size(), 1048576) << "the disk holds less";
    g_Capture.Last_Captured_File = QStringLiteral("N/A");
    station->Finish_Heat(0, false, false);
    EXPECT_EQ(g_Capture.Last_Captured_File, path);
    EXPECT_EQ(station->Panel(0).file_caption, path + QStringLiteral(" finished"));
    EXPECT_TRUE(station->Finish_Pending(0));
    EXPECT_EQ(Read_Ini("active_heats", "Heat0"), started);
    dialogs.messages.clear();
    New_File(0, QStringLiteral("13"));
    EXPECT_FALSE(station->Panel(0).file_initiated);
    EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("still being written to the disk")))
        << dialogs.Last().toStdString();
    EXPECT_EQ(disk.Finished(), 0) << "the UI thread waited for the held disk";
  }
  Writer_Reported();
  EXPECT_EQ(Read_Ini("active_heats", "Heat0"), path + QStringLiteral(" finished"));
  New_File(0, QStringLiteral("13"));
  EXPECT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
}

TEST_F(RecordingTest, OnlyThisSegmentsReducedQualityFramesAreAddedToTheHeader) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  const int16_t before = station->Capture()->Reduced_Quality_Num();
  for (int segment = 0; segment < 2; ++segment) {
    station->Handle_Capture_Start(0);
    Frames(3);
    station->Handle_Capture_End(0);
  }
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  EXPECT_EQ(file.XML_Header().JPG_Reduced_Qual_num(),
            station->Capture()->Reduced_Quality_Num() - before);
  file.Close_File();
}

TEST_F(RecordingTest, TheReplayRoleEndsTheSegmentAndRecordsNothing) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  Frames(3);
  neighbours.replay_visible = true;
  Frames(2);
  EXPECT_FALSE(station->Segment_Running());
  EXPECT_EQ(Read_File(path).header_frames, 3);
}

TEST_F(RecordingTest, ShutDownEndsTheSegmentWithItsCountersInTheHeader) {
  const QString path = Started_Heat(0, QStringLiteral("12"));
  station->Handle_Capture_Start(0);
  Frames(4);
  // What the shut-down asks of the station (the window's unload does the same).
  station->Close_Capture_File();
  EXPECT_FALSE(station->Segment_Running());
  const File_Facts f = Read_File(path);
  EXPECT_EQ(f.header_frames, 4);
  EXPECT_EQ(f.segments, 1);
}

TEST_F(RecordingTest, TheHeatClocksRunOnEverySecondFrame) {
  Started_Heat(0, QStringLiteral("12"));
  Started_Heat(1, QStringLiteral("13"));
  station->Abort_Heat(1);
  // Each frame moves the clock on by a frame period; the label follows on
  // every second one.
  int refreshed = 0;
  QString shown = station->Panel(0).heat_time_text;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    refreshed += station->Panel(0).heat_time_text != shown;
    shown = station->Panel(0).heat_time_text;
  }
  EXPECT_EQ(refreshed, 3);
  // An aborted heat's clock stands still.
  EXPECT_EQ(station->Panel(1).heat_time_text, QStringLiteral("Aborted"));
}

// A heat recorded from the synthetic camera, whose boats cross the goal
// column at known frames, opened in the replay station: each crossing's race
// time is the truth within half a picture period.
struct Rate_Case {
  const char* what;
  QString videoproperty;
  int frame_ms;
  kv::Timing_Method method;
};

class CrossingTimes : public StationTest, public ::testing::WithParamInterface<Rate_Case> {};

TEST_P(CrossingTimes, EachCrossingShowsItsRaceTime) {
  const Rate_Case& rc = GetParam();
  Ini(QStringLiteral("capturesettings"), QStringLiteral("videoproperty"), rc.videoproperty);
  // A crop whose frame-number code lies where the scene reads it.
  kv::Station().Crop_X = 224;
  kv::Station().Crop_Y = 408;
  Measured_Camera();
  New_File(0, QStringLiteral("7"));
  ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
  // A new run: the camera's frames count from 0 again, before the crossings.
  station->Stop_Capture();
  ASSERT_TRUE(station->Start_Camera());
  constexpr int kBeforeStart = 20;
  Frames(kBeforeStart);
  station->Start_Heat(0);  // at the arrival of camera frame 19
  station->Handle_Capture_Start(0);
  Frames(100);
  station->Handle_Capture_End(0);
  const QString path = station->Panel(0).file_caption;

  kv::Station().Set_Timing(rc.method);
  ASSERT_TRUE(kv::Station().Set_Video_Delay(QStringLiteral("0")));
  kv::Station().Timing_Correction = 0;
  Replay_Station replay(kv::Station());
  cDIBSection box;
  box.Create(kv::Station().Crop_X, kv::Station().Crop_Y);
  ASSERT_EQ(replay.Open(path, box.hDC()), Replay_Station::Open_Result::Opened);
  const bool fields = replay.Field_Mode();
  EXPECT_EQ(fields, rc.frame_ms == 40);
  const int picture_ms = fields ? rc.frame_ms / 2 : rc.frame_ms;
  const int32_t positions = fields ? 2 * replay.File().num_Frames() : replay.File().num_Frames();
  int found = 0;
  for (int32_t pos = 1; pos <= positions; ++pos) {
    ASSERT_TRUE(replay.Show(pos, *box.hDC()));
    const cDIBSection* frame = replay.File().Frame_Picture();
    ASSERT_NE(frame, nullptr);
    const int64_t n =
        kv::SyntheticScene::ReadFrameNumber(frame->DIBSectionBitsPtr(), frame->Width(),
                                            frame->Height(), frame->BytesPerScanLine(), true);
    ASSERT_GE(n, kBeforeStart - 1) << "position " << pos;
    bool crossing = false;
    for (int boat = 0; boat < kv::SyntheticScene::kLanes; ++boat)
      crossing |= n == kv::SyntheticScene::CrossingFrame(boat);
    // The first picture of the crossing frame.
    if (!crossing || (fields && pos % 2 == 0)) continue;
    replay.Update_Race_Time();
    const int32_t truth = static_cast<int32_t>(n - (kBeforeStart - 1)) * rc.frame_ms;
    EXPECT_LE(std::abs(replay.Current_Time() - truth), picture_ms / 2)
        << "frame " << n << ": " << replay.Current_Time() << " ms, truth " << truth;
    ++found;
  }
  EXPECT_EQ(found, kv::SyntheticScene::kLanes);
  replay.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CrossingTimes,
    ::testing::Values(Rate_Case{"interlaced25_count", "0", 40, kv::Timing_Method::Framecount},
                      Rate_Case{"interlaced25_stamps", "0", 40, kv::Timing_Method::Frametimestamp},
                      Rate_Case{"progressive50_count", "1", 20, kv::Timing_Method::Framecount},
                      Rate_Case{"progressive50_stamps", "1", 20,
                                kv::Timing_Method::Frametimestamp}),
    [](const ::testing::TestParamInfo<Rate_Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kvtest
