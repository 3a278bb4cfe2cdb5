// Pictures that waited for a busy UI thread go into the capture segment they
// were taken in: a switch the UI thread gets to late starts the segment when
// it is handled, after the pictures taken before it, and a release handled
// late still records every picture taken before it.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <vector>

#include "capturewindow/control_box_handler.h"
#include "capturewindow/control_box_remote.h"
#include "capturewindow/station_remote.h"
#include "core/error_handler.h"
#include "platform/sim_control_box.h"
#include "station_fixture.h"
#include "support/heat_facts.h"
#include "support/slow_disk.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

namespace {

using kvtest::HandFedCamera;

constexpr int kPeriod = 20;  // ms: 50 frames a second

struct Record {
  uint32_t mill = 0;
  int32_t events = 0;
};

std::vector<Record> Records_Of(const QString& path) {
  kv::Write_Behind::Instance().Wait_All();
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  std::vector<Record> records;
  for (int32_t n = 1; file.File_open() && n <= file.num_Frames(); ++n) {
    file.Read_RGB_sample(n, false);
    records.push_back(
        {static_cast<uint32_t>(file.RGB_Read_UDT().Capture_Mill), file.RGB_Read_UDT().HDMI_Events});
  }
  file.Close_File();
  return records;
}

class WaitingFramesSegmentTest : public kvtest::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    // The saved source: 1280 x 720 at 50 frames a second.
    kvtest::Use_Hand_Fed_Camera(&fed, kPeriod * 10000);
    Start_Camera();
    first = clock.tick;
  }
  // Frame n arrives at its tick; held: the UI thread takes nothing (it waits
  // once the work is done), else it takes the frame at once.
  void Arrive(int n, bool held) {
    cls_Capture_HDMI& c = *station->Capture();
    clock.tick = first + uint32_t(n * kPeriod);
    ASSERT_TRUE(fed->Arrive(n)) << "frame " << n << " found no buffer";
    if (held)
      ASSERT_TRUE(kvtest::WaitWithoutEvents(
          [&] { return c.HDMI_events() + c.Waiting().frames >= n + 1; }, 60000));
    else
      ASSERT_TRUE(kvtest::WaitUntil([&] { return c.HDMI_events() >= n + 1; }, 60000));
  }
  HandFedCamera* fed = nullptr;
  uint32_t first = 0;
};

// New file on a stalled disk, or any other wait: the capture switch goes on
// and off while the UI thread is busy, 24 pictures apart each time.
TEST_F(WaitingFramesSegmentTest, PicturesThatWaitedGoIntoTheSegmentTheyWereTakenIn) {
  // The rate the new file's header takes.
  int n = 0;
  for (; n < 140; ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  New_File(0, QStringLiteral("7"));
  ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
  Start_Kept(0);
  ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
  const QString path = station->Panel(0).file_caption;
  constexpr int kHeld = 3 * kv::FrameDelivery::kPoolSize;
  // Taken before the switch is handled: not the segment's.
  const int before = n;
  for (; n < before + kHeld; ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, true));
  station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  EXPECT_EQ(station->Capture()->HDMI_events(), before + kHeld) << "taken before the segment";
  // Taken while the segment runs, then the release is handled late.
  const int from = n;
  for (; n < from + kHeld; ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, true));
  station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
  EXPECT_FALSE(station->Segment_Running());
  // After the release: not the segment's.
  for (int k = 0; k < 4; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));

  const std::vector<Record> records = Records_Of(path);
  ASSERT_EQ(records.size(), size_t{kHeld});
  for (int i = 0; i < kHeld; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[size_t(i)].mill, first + uint32_t((from + i) * kPeriod));
    EXPECT_EQ(records[size_t(i)].events, from + i + 1);
  }
  EXPECT_EQ(station->Capture()->Capture_Component().Component().DroppedFrames(), 0u);
}

// The capture switch read by the box while the UI thread is busy: the
// segment records from the box's reading, whether the pictures since still
// wait for the UI thread or some were handled before it got to the switch
// (those are counted and told once, without a box).
TEST_F(WaitingFramesSegmentTest, ASwitchHandledLateRecordsFromItsOwnMoment) {
  int n = 0;
  for (; n < 140; ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  const struct {
    const char* what;
    int handled;  // of the pictures after `n`, handled before the switch is
    int held;     // then waiting for the UI thread
    int moment;   // the switch, 5 ms after this picture (from `n`); -1: now
    int told;     // pictures told as not recorded
  } cases[] = {
      {"every picture since the switch waits", 0, 16, 7, 0},
      {"three were handled before the switch", 6, 10, 2, 3},
      {"a switch without a moment: from when it is handled", 0, 16, -1, 0},
  };
  int heat = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    New_File(0, QString::number(++heat));
    ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
    Start_Kept(0);
    const QString path = station->Panel(0).file_caption;
    const int from = n;
    for (int k = 0; k < c.handled; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
    for (int k = 0; k < c.held; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, true));
    std::optional<uint32_t> moment;
    if (c.moment >= 0) moment = first + uint32_t((from + c.moment) * kPeriod + 5);
    QStringList notices;
    const QMetaObject::Connection told = QObject::connect(
        station.get(), &Capture_Station::Notice, [&](const QString& text) { notices << text; });
    station->Handle_Capture_Start(0, kv::Capture_Holder::Switch, moment);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    for (int k = 0; k < 4; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
    station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
    QObject::disconnect(told);

    // Those handled before the switch was are not recorded.
    const int first_recorded =
        c.moment >= 0 ? from + std::max(c.moment + 1, c.handled) : from + c.handled + c.held;
    const std::vector<Record> records = Records_Of(path);
    ASSERT_EQ(records.size(), size_t(n - first_recorded));
    EXPECT_EQ(records.front().mill, first + uint32_t(first_recorded * kPeriod));
    EXPECT_EQ(records.front().events, first_recorded + 1);
    if (c.told == 0) {
      EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    } else {
      ASSERT_EQ(notices.size(), 1);
      EXPECT_TRUE(notices[0].startsWith(
          QStringLiteral("%1 pictures taken after the capture began").arg(c.told)))
          << notices[0].toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
    Free_Panel(0);
    // Past the wait between two New file clicks.
    for (int k = 0; k < 120; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  }
}

// The capture switch turned on through the simulated box's socket while the
// UI thread is held: the socket's own thread reads the line and stamps it
// there, so the segment records from the switch's moment, every picture
// since with its own stamp, and the switch off ends it.
TEST_F(WaitingFramesSegmentTest, ASwitchTurnedOnThroughTheBoxSocketWhileHeldRecordsFromIt) {
  kv::SimControlBox box;
  kv::Station_Remote box_station(*station);
  kv::Control_Box_Handler handler(box, box_station);
  QTemporaryDir runtime;
  kv::Control_Box_Remote remote(box);
  ASSERT_TRUE(remote.Listen(runtime.filePath(QStringLiteral("box"))));
  QLocalSocket client;
  client.connectToServer(remote.Server_Path());
  ASSERT_TRUE(kvtest::WaitUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
  handler.Set_Form_Load_Time(clock.tick);
  box.Open();
  box.Plug();
  auto send = [&](const char* line) {
    const int read = remote.Lines_Read();
    client.write(line);
    client.flush();
    // Read while this thread takes no events, as a held UI thread.
    EXPECT_TRUE(kvtest::WaitWithoutEvents([&] { return remote.Lines_Read() > read; }, 60000))
        << "not read while the UI thread was held: " << line;
  };
  // Past the box's hold-off, with the rate the new file's header takes.
  int n = 0;
  for (; n < 300; ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  New_File(0, QStringLiteral("7"));
  ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
  Start_Kept(0);
  ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
  const QString path = station->Panel(0).file_caption;
  station->Set_Active_heat(0);
  QStringList notices;
  QObject::connect(station.get(), &Capture_Station::Notice,
                   [&](const QString& text) { notices << text; });

  constexpr int kHeld = 3 * kv::FrameDelivery::kPoolSize;
  constexpr int kSwitched = 7;  // the switch comes 5 ms after this held picture
  const int from = n;
  for (int k = 0; k < kHeld; ++k, ++n) {
    ASSERT_NO_FATAL_FAILURE(Arrive(n, true));
    if (k != kSwitched) continue;
    clock.tick = first + uint32_t(n * kPeriod + 5);
    send("input 5 on\n");
  }
  // The UI thread gets to it.
  ASSERT_TRUE(kvtest::WaitUntil([&] { return station->Segment_Running(); }))
      << dialogs.Last().toStdString();
  for (int k = 0; k < 4; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  send("input 5 off\n");
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !station->Segment_Running(); }));

  const int first_recorded = from + kSwitched + 1;
  const std::vector<Record> records = Records_Of(path);
  ASSERT_EQ(records.size(), size_t(n - first_recorded));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].mill, first + uint32_t((first_recorded + int(i)) * kPeriod));
    EXPECT_EQ(records[i].events, first_recorded + int(i) + 1);
  }
  EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
  EXPECT_TRUE(kvtest::WaitUntil([&] { return client.bytesAvailable() == 6; }));
  EXPECT_EQ(client.readAll(), "ok\nok\n");
  EXPECT_EQ(station->Capture()->Capture_Component().Component().DroppedFrames(), 0u);
}

// A segment that had ended fails on the disk while the UI thread is busy,
// and the heat's next segment opens before the writer's report of it is
// handled (a switch handled late, taking the pictures that waited), with a
// handle of its own that did not fail. The report brings the header in line
// in the file's queue: the UI thread does not wait for the disk there, and
// the header never counts a segment that still records.
TEST_F(WaitingFramesSegmentTest, AnEndedSegmentThatFailsBehindTheNextIsBroughtInLineInItsQueue) {
  int n = 0;
  for (; n < 140; ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  const struct {
    const char* what;
    bool next_ended;  // when the report is handled
  } cases[] = {{"the next segment records", false}, {"the next segment has ended", true}};
  int heat = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    New_File(0, QString::number(++heat));
    Start_Kept(0);
    ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
    const QString path = station->Panel(0).file_caption;
    station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
    const int first_segment = n;
    for (int k = 0; k < 2; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
    station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
    kv::Write_Behind::Instance().Wait_All();
    const int64_t record = (QFileInfo(path).size() - kv::qd3::kHeaderSize) / 2;
    const int second_segment = n;
    int third_segment = 0, third_frames = 4;
    {
      kvtest::SlowDisk disk;
      kvtest::Let_Go_Later watchdog(disk, 10);
      disk.Hold();
      // The second segment's third record does not reach the disk.
      disk.Fail_At(kv::qd3::kHeaderSize + 4 * record, EIO);
      station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
      for (int k = 0; k < 5; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
      station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
      // The UI thread busy from here: pictures wait for it, then the
      // writer's report of the failure.
      third_segment = n;
      const uint32_t switched = first + uint32_t(n * kPeriod) - 5;
      for (int k = 0; k < 4; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, true));
      disk.Let_Go();
      kv::Write_Behind::Instance().Wait_All();
      disk.Fail_At(-1);  // the disk takes records again
      disk.Hold();
      const int written = disk.Finished();
      station->Handle_Capture_Start(0, kv::Capture_Holder::Switch, switched);
      ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
      if (c.next_ended) station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
      ASSERT_TRUE(kvtest::WaitUntil([&] {
        return QDX_error_form::Report_Lines().join(u' ').contains(QStringLiteral("that had ended"));
      }));
      EXPECT_EQ(disk.Finished(), written) << "the UI thread waited for the held disk";
      disk.Let_Go();
      if (!c.next_ended) {
        // Killed here, the file counts the segments that ended; the next
        // start finds the rest as a segment of its own.
        kv::Write_Behind::Instance().Wait_All();
        const kvtest::File_Facts now = kvtest::Read_File(path);
        EXPECT_EQ(now.header_frames, 4);
        EXPECT_EQ(now.segments, 2);
        for (int k = 0; k < 2; ++k, ++n, ++third_frames) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
        station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
      }
    }
    kv::Write_Behind::Instance().Wait_All();
    const kvtest::File_Facts f = kvtest::Read_File(path);
    EXPECT_EQ(f.header_frames, 4 + third_frames);
    EXPECT_EQ(f.segments, 3);
    EXPECT_EQ(f.events, kvtest::Event_Runs({{first_segment + 1, 2},
                                            {second_segment + 1, 2},
                                            {third_segment + 1, third_frames}}));
    // The size label follows once the writer is through.
    EXPECT_TRUE(kvtest::WaitUntil([&] {
      return station->Panel(0).size_text == Capture_Station::Size_Text(3, QFileInfo(path).size());
    })) << station->Panel(0).size_text.toStdString();
    Free_Panel(0);
    QDX_error_form::Clear_Text_Array();
    // Past the wait between two New file clicks.
    for (int k = 0; k < 120; ++k, ++n) ASSERT_NO_FATAL_FAILURE(Arrive(n, false));
  }
}

}  // namespace
