// The heat start: the stamp, the file, [active_heats], and the refusals.
#include <QFile>
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "capturewindow/active_heats_value.h"
#include "capturewindow/start_pc_link.h"
#include "capturewindow/station_remote.h"
#include "capturewindow/tcp_link.h"
#include "core/error_handler.h"
#include "core/time_utils.h"
#include "fake_start_pc_link.h"
#include "imaging/dib_section.h"
#include "replay/replay_station.h"
#include "station_fixture.h"
#include "support/file_bytes.h"
#include "support/settings_lock.h"
#include "support/slow_disk.h"
#include "support/start_pc_client.h"
#include "videofile/binary_file.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"
#include "videoheader/cls_xml_header.h"

namespace kvtest {
namespace {

struct File_Start {
  int32_t local = 0, mill = 0, events = 0, room = 0;
  QString threshold;
};

// Hands the heat file, open, to `read`; a file that does not open is not read.
template <typename Read>
void Read_Heat_File(const QString& path, Read&& read) {
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  if (!file.File_open()) return;
  read(file);
  file.Close_File();
}

File_Start Read_Start(const QString& path) {
  File_Start s;
  Read_Heat_File(path, [&](cls_VideoFile_handler& file) {
    s.local = file.Start_local_Mill_Time(1);
    s.mill = file.Start_PC_Mill_time(1);
    s.events = file.Start_HDMI_events(1);
    s.room = file.RGB_Compressed_buffer_Size();
    s.threshold = file.RGB_Comp_Threshold();
  });
  return s;
}

// A heat file's start and the records around its tick.
struct Start_Records {
  uint32_t tick = 0;
  int32_t events = 0;        // the header's start count
  int32_t before = 0;        // the count of the last record at or before the tick
  int32_t after = 0;         // of the first record after it
  int32_t after_record = 0;  // its number; 0: none
};

Start_Records Read_Start_Records(const QString& path) {
  Start_Records s;
  Read_Heat_File(path, [&](cls_VideoFile_handler& file) {
    s.tick = uint32_t(file.Start_PC_Mill_time(1));
    s.events = file.Start_HDMI_events(1);
    for (int32_t r = 1; r <= file.num_Frames(); ++r) {
      file.Read_RGB_sample(r, false);
      const int32_t events = file.Capture_HDMI_events();
      if (kv::TickDiff(uint32_t(file.QD3_Capture_mill()), s.tick) <= 0) {
        s.before = events;
      } else if (s.after_record == 0) {
        s.after = events;
        s.after_record = r;
      }
    }
  });
  return s;
}

// The start in the header the disk holds now, read past whatever the
// writer still has queued for the file.
int32_t Start_On_Disk(const QString& path) {
  const QByteArray bytes = File_Bytes(path);
  const kv::qd3::FileHeaderView view =
      kv::qd3::Parse_File_Header(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  if (view.document.isEmpty()) return 0;
  Cls_XML_header header;
  header.XML_bytes(view.document);
  return header.Start_PC_mill(1);
}

// A start PC that looks, each time it is told a heat started, at what the
// disk holds then: the start in the heat file and the heat's start in
// [active_heats]. Told is kept.
class Disk_Checking_Link : public FakeLink {
 public:
  explicit Disk_Checking_Link(const QString& heat_file) : path_(heat_file) {}
  struct Seen {
    bool file_start = false;
    bool active_heat = false;
  };
  std::vector<Seen> seen;
  void Send_Heat_Started(const QString& id) override {
    FakeLink::Send_Heat_Started(id);
    seen.push_back({Start_On_Disk(path_) != 0,
                    File_Bytes(g_Program.Ini_File_Path)
                        .contains(QFile::encodeName(path_ + QStringLiteral(",started,")))});
  }

 private:
  QString path_;
};

TEST(ActiveHeatsValue, HeatIdsWithCommasNeverShiftTheFields) {
  struct Case {
    QString path, id;
  } cases[] = {{"/r/RegattaHeat12 2024_05_01 13_26_15.qd3", "12"},
               {"/r/x.qd3", "A,B"},
               {"/r/x.qd3", "100%,2C"},
               {"/r/a,b/x.qd3", ""}};
  for (const Case& c : cases) {
    const QString text = kv::Format_Active_Heat({c.path, 48375000, c.id, 61440});
    EXPECT_EQ(text.count(u','), 4 + c.path.count(u',')) << text.toStdString();
    const auto back = kv::Parse_Active_Heat(text);
    ASSERT_TRUE(back) << text.toStdString();
    EXPECT_EQ(back->path, c.path);
    EXPECT_EQ(back->start_local, 48375000);
    EXPECT_EQ(back->heat_id, c.id);
    EXPECT_EQ(back->jpeg_room, 61440);
  }
  EXPECT_EQ(kv::Format_Active_Heat({"/r/x.qd3", 5, "12", 7}),
            QStringLiteral("/r/x.qd3,started,5,12,7"));
  // An earlier version wrote the ID as typed.
  const auto old = kv::Parse_Active_Heat(QStringLiteral("/r/x.qd3,started,5,A,B,7"));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->heat_id, QStringLiteral("A,B"));
  for (const QString other :
       {"", "/r/x.qd3 finished", "/r/x.qd3,started,5,7", "/r/x.qd3,started,x,1,7"})
    EXPECT_FALSE(kv::Parse_Active_Heat(other)) << other.toStdString();
}

TEST(TickExtender, CountsOnAcrossTheWrap) {
  kv::Tick_Extender ticks;
  EXPECT_EQ(ticks.Extend(0xFFFFFF00u), 0xFFFFFF00ll);
  EXPECT_EQ(ticks.Extend(0x10u), 0x100000010ll);
  // A frame stamped just before the tick taken last reads as earlier.
  EXPECT_EQ(ticks.Extend(0xFFFFFFF0u), 0xFFFFFFF0ll);
  EXPECT_EQ(ticks.Extend(0x20u), 0x100000020ll);
}

class HeatStartTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    Measured_Camera();
    New_File(0, QStringLiteral("12"));
    path = station->Panel(0).file_caption;
    ASSERT_FALSE(path.isEmpty()) << dialogs.Last().toStdString();
    dialogs.messages.clear();
  }
  QString path;
};

TEST_F(HeatStartTest, StartWritesTheStampIntoTheFileAndActiveHeats) {
  Frames(3);
  cls_Capture_HDMI& c = *station->Capture();
  const int32_t tick = c.last_Capture_mill();
  const int32_t events = c.HDMI_events();
  clock.now = clock.now.addSecs(5);  // 13:26:20 plus the frames' milliseconds
  const int32_t local = Non_dependant::Local_Mill_Time();
  Start_Kept(0);

  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  const File_Start s = Read_Start(path);
  EXPECT_EQ(s.mill, tick);
  EXPECT_EQ(s.local, local);
  EXPECT_EQ(s.events, events);
  EXPECT_EQ(s.threshold, QString::number(c.JPG_Compression_Threshold()));
  EXPECT_GT(c.JPG_Compression_Threshold(), 0);
  EXPECT_EQ(s.room, c.JPG_Compression_Threshold());
  EXPECT_EQ(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0")),
            path + QStringLiteral(",started,") + QString::number(local) + QStringLiteral(",12,") +
                QString::number(s.room));
  const kv::Heat_Panel& p = station->Panel(0);
  EXPECT_TRUE(p.started);
  EXPECT_TRUE(p.start_written);
  EXPECT_EQ(p.name_colour, kv::Heat_Name_Colour::kRed);
  EXPECT_EQ(p.start_time_text, Non_dependant::Display_Time_Of_Day(local));
  EXPECT_EQ(g_Capture.Started_Heats_Count, 1);
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_FALSE(sounds.played[0].second) << "the pop never blocks frame handling";
}

TEST_F(HeatStartTest, TheStartIsTheLastFrameBeforeTheSignalNotItsHandling) {
  Frames(2);
  const kv::Start_Stamp stamp = station->Take_Start_Stamp();
  Frames(5);
  station->Handle_Start_Event(0, true, stamp);
  Writer_Reported();
  EXPECT_EQ(Read_Start(path).mill, static_cast<int32_t>(stamp.tick32));
  EXPECT_NE(static_cast<int32_t>(stamp.tick32), station->Capture()->last_Capture_mill());
}

TEST_F(HeatStartTest, SecondStartIsRefusedAndTheCameraKeepsRunning) {
  Start_Kept(0);
  const File_Start first = Read_Start(path);
  Frames(4);
  station->Start_Heat(0);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Heat A already started! (m1)"));
  EXPECT_EQ(Read_Start(path).mill, first.mill);
  EXPECT_TRUE(station->Capture()->Is_Running());
  EXPECT_TRUE(g_Capture.Capturing);
  EXPECT_EQ(g_Capture.Started_Heats_Count, 1);
  const int32_t before = station->Capture()->HDMI_events();
  Frames(2);
  EXPECT_EQ(station->Capture()->HDMI_events(), before + 2);
}

TEST_F(HeatStartTest, AFileHoldingAStartKeepsItAndTheCameraRuns) {
  {
    cls_VideoFile_handler other;
    other.File_name(path);
    other.Open_RGB_File();
    other.Start_PC_mill(1, 4242);
    other.Start_local_mill(1, 36000000);
    other.Write_QD3_header();
    other.Close_File();
  }
  station->Start_Heat(0);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Heat already started! (m2)"));
  EXPECT_EQ(Read_Start(path).mill, 4242);
  EXPECT_TRUE(station->Capture()->Is_Running());
  EXPECT_FALSE(station->Panel(0).start_written);
  EXPECT_EQ(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0")),
            QStringLiteral("N/A"));
}

TEST_F(HeatStartTest, StartsThatCannotReachAFileCountForNothing) {
  station->Start_Heat(1);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("File not initiated!"));
  EXPECT_FALSE(station->Panel(1).started);

  ASSERT_TRUE(QFile::remove(path));
  station->Start_Heat(0);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Error! Can't find file!"));
  EXPECT_FALSE(station->Panel(0).started);
  EXPECT_EQ(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0")),
            QStringLiteral("N/A"));
  EXPECT_EQ(g_Capture.Started_Heats_Count, 0);
}

// Handled after the run's first frames came (from a queue): no picture came
// by the signal, so its count is 0, whatever the frames handled meanwhile.
TEST_F(HeatStartTest, AStartBeforeAnyFrameTakesTheCurrentTickAndSaysSo) {
  station->Capture()->Stop_Capture();
  ASSERT_TRUE(station->Capture()->Capture_Run());  // a new run: no frame yet
  const uint32_t signal = clock.tick;
  const kv::Start_Stamp stamp = station->Take_Start_Stamp();
  EXPECT_TRUE(stamp.substituted);
  EXPECT_EQ(stamp.tick32, signal);
  clock.Advance(100);
  Frames(3);
  station->Handle_Start_Event(0, false, stamp);
  Writer_Reported();
  Frames(1);
  EXPECT_EQ(Read_Start(path).mill, static_cast<int32_t>(signal));
  EXPECT_EQ(station->Panel(0).start_count.Events(), 0);
  EXPECT_TRUE(station->Panel(0).start_count.Settled());
  EXPECT_TRUE(data.Read(QStringLiteral("Kavelund_eventlog.txt"))
                  .contains("obj_Capture_HDMI.last_Capture_mill = 0, substituted!!"));
}

// A signal's arrival counts the start back to it, never forward: an arrival
// tick after the moment it is read is taken as that moment.
TEST_F(HeatStartTest, AnArrivalCountsTheStartBackNeverForward) {
  Frames(2);
  struct Case {
    const char* what;
    int32_t arrival;   // from the tick read
    int32_t expected;  // the signal's moment, from the tick read
  } cases[] = {{"arrived 30 ms before", -30, -30},
               {"arrived as read", 0, 0},
               {"stamped 30 ms after", 30, 0}};
  for (const Case& c : cases) {
    const int32_t local = Non_dependant::Local_Mill_Time();
    const kv::Start_Stamp stamp = station->Take_Start_Stamp(clock.tick + uint32_t(c.arrival));
    EXPECT_EQ(stamp.signal32, clock.tick + uint32_t(c.expected)) << c.what;
    EXPECT_EQ(stamp.local, local + c.expected) << c.what;
  }
}

// A busy capture PC: the camera takes a picture every 20 ms, each reaches
// the frame path up to 70 ms late (in order), and the frame handler takes
// the arrived ones only now and then. Starts come at random ticks, across
// the wrap of the 32-bit tick: each is the last picture the camera took at
// or before its tick, its stamp whether that picture has been handled, is
// on its way through the frame path or has not even arrived; its frame count
// is that of the last picture that came by its tick, once the pictures
// after it have come.
class LateFramesStartTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    // The saved source: 1280 x 720 at 50 frames a second.
    Use_Hand_Fed_Camera(&fed, 200000);
    clock.tick = 0xFFFFF000u;
    Start_Camera();
  }
  // Until the frame handler has taken every frame that arrived.
  void Catch_Up(int arrived) {
    cls_Capture_HDMI& c = *station->Capture();
    ASSERT_TRUE(WaitUntil([&] { return c.HDMI_events() >= arrived; }, 60000));
  }
  HandFedCamera* fed = nullptr;
};

TEST_F(LateFramesStartTest, EachStartIsTheLastPictureTakenAtOrBeforeItsTick) {
  const cls_Capture_HDMI& c = *station->Capture();
  constexpr int kPeriod = 20;
  constexpr int kFrames = 260;
  constexpr int kOnTime = 10;  // they lay the camera's clock on the tick clock
  std::mt19937 random(20240501);
  auto one_in = [&](int n) { return std::uniform_int_distribution<int>(1, n)(random) == 1; };
  struct Case {
    const char* what;
    int lose_every;  // frame n never arrives when n + 1 is a multiple; 0: none
  } cases[] = {{"every frame arrives", 0}, {"every 23rd frame is lost on the way", 23}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    station->Stop_Capture();
    ASSERT_TRUE(station->Start_Camera());  // a new run: frames count from 0 again
    auto lost = [&](int n) { return k.lose_every > 0 && (n + 1) % k.lose_every == 0; };
    const uint32_t first = clock.tick;  // frame 0 is taken now
    std::vector<uint32_t> arrival(kFrames);
    for (int n = 0; n < kFrames; ++n) {
      const int late = n < kOnTime ? 0 : std::uniform_int_distribution<int>(0, 70)(random);
      arrival[n] = first + uint32_t(n * kPeriod + late);
      if (n > 0 && kv::TickDiff(arrival[n], arrival[n - 1]) < 0) arrival[n] = arrival[n - 1];
    }
    int next = 0, arrived = 0, starts = 0, behind = 0, most_on_the_way = 0;
    std::vector<std::pair<kv::Start_Count, int32_t>> counts;  // and the pictures that came by then
    for (uint32_t t = first; next < kFrames; ++t) {
      clock.tick = t;
      for (; next < kFrames && arrival[next] == t; ++next) {
        if (lost(next)) continue;
        // Eight frames fit on the way; the handler catches up before they fill it.
        if (arrived - c.HDMI_events() >= 6) Catch_Up(arrived);
        ASSERT_TRUE(fed->Arrive(next));
        ++arrived;
      }
      if (one_in(8)) Catch_Up(arrived);
      const int32_t since = kv::TickDiff(t, first);
      if (since < kOnTime * kPeriod || !one_in(5)) continue;
      const int32_t taken = since / kPeriod;  // the last picture the camera took
      int32_t received = 0;                   // of the pictures up to it that come
      for (int n = 0; n <= taken && n < kFrames; ++n) received += lost(n) ? 0 : 1;
      const kv::Start_Stamp stamp = station->Take_Start_Stamp();
      const int on_the_way = received - c.HDMI_events();
      ++starts;
      if (on_the_way > 0) ++behind;
      most_on_the_way = std::max(most_on_the_way, on_the_way);
      SCOPED_TRACE(testing::Message() << "start " << since << " ms after frame 0, " << on_the_way
                                      << " pictures on their way");
      ASSERT_FALSE(stamp.substituted);
      EXPECT_EQ(stamp.tick32, first + uint32_t(taken * kPeriod));
      EXPECT_EQ(uint32_t(stamp.tick), stamp.tick32);
      EXPECT_EQ(stamp.signal32, t);
      // The count is the newest stamped picture's: never one of a picture
      // that has not come.
      EXPECT_GE(stamp.events, c.HDMI_events());
      EXPECT_LE(stamp.events, received);
      counts.push_back(
          {kv::Start_Count(stamp.signal32, stamp.events, stamp.events_basis), received});
    }
    Catch_Up(arrived);
    // The pictures that came settle each count: the last one at or before
    // its signal, whether it had been stamped, was on its way or was lost.
    for (auto& [count, received] : counts) {
      int32_t events = 0;
      for (int n = 0; n < kFrames; ++n)
        if (!lost(n)) count.Taken(first + uint32_t(n * kPeriod), ++events);
      EXPECT_EQ(count.Events(), received);
    }
    EXPECT_GT(starts, 150);
    EXPECT_GT(behind, starts / 2);
    EXPECT_GE(most_on_the_way, 5);
  }
}

// Pictures that never come around a start (lost on the way, a camera that
// paused) or come after it was read, through the frame path into a heat
// file: the header's start count is that of the last picture recorded at or
// before the start's tick, and the first picture after it has a frame-count
// race time above 0 (one picture when the segment records across). The segment records across the
// start (the count goes into the open file), opens after it (the segment
// writes it), or ends while the camera is paused (the header holds the
// count of the last picture that came).
TEST_F(LateFramesStartTest, TheStartCountIsThatOfTheLastPictureRecordedBeforeIt) {
  // The losses come after the frames the run's rate is measured over, which
  // the next new file takes.
  constexpr int kPeriod = 20, kFrames = 220;
  constexpr int kAt = 160;  // the start's signal comes 5 ms after frame 160 was taken
  cls_Capture_HDMI& c = *station->Capture();
  // Frames kAt + from .. kAt + to.
  auto range = [](int from, int to) {
    std::set<int> frames;
    for (int n = kAt + from; n <= kAt + to; ++n) frames.insert(n);
    return frames;
  };
  enum class Segment { Across, After, Ends_In_Pause };
  struct Case {
    const char* what;
    std::set<int> lost;  // frames that never come
    std::set<int> late;  // frames that come 50 ms late, after the start was read
    Segment segment;
  } cases[] = {
      {"every picture in time", {}, {}, Segment::Across},
      {"pictures on their way", {}, range(-1, 0), Segment::Across},
      {"pictures lost right before the start", range(-3, 0), {}, Segment::Across},
      {"pictures lost right after the start", range(1, 4), {}, Segment::Across},
      {"on their way, then lost", range(-1, 1), {}, Segment::Across},
      {"a 200 ms gap up to the start", range(-9, 0), {}, Segment::Across},
      {"on their way, the segment after the start", {}, range(-1, 0), Segment::After},
      {"a camera paused for 300 ms", range(-9, 5), {}, Segment::Across},
      {"the segment ends while the camera is paused", range(-9, 15), {}, Segment::Ends_In_Pause},
  };
  // A rate for the first new file.
  uint32_t first = clock.tick;
  for (int n = 0; n < kFrames; ++n) {
    clock.tick = first + uint32_t(n * kPeriod);
    ASSERT_TRUE(fed->Arrive(n));
    Catch_Up(n + 1);
  }
  // The replay station reads the race time by the frame count, as it is.
  kv::Station_Settings& settings = kv::Station();
  struct Kept {
    kv::Station_Settings& s;
    kv::Timing_Method timing = s.Timing;
    QString delay = s.Video_Delay;
    int32_t correction = s.Timing_Correction;
    ~Kept() {
      s.Timing = timing;
      s.Video_Delay = delay;
      s.Timing_Correction = correction;
    }
  } kept{settings};
  settings.Timing = kv::Timing_Method::Framecount;
  settings.Video_Delay = QStringLiteral("0");
  settings.Timing_Correction = 0;
  int heat = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    New_File(0, QString::number(++heat));
    const QString path = station->Panel(0).file_caption;
    ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
    station->Stop_Capture();
    ASSERT_TRUE(station->Start_Camera());  // a new run: its frames count from 1
    first = clock.tick;
    const uint32_t signal = first + uint32_t(kAt * kPeriod + 5);
    std::vector<uint32_t> arrival(kFrames);
    int32_t expected = 0, arrived = 0;
    for (int n = 0; n < kFrames; ++n) {
      arrival[n] = first + uint32_t(n * kPeriod + (k.late.count(n) ? 50 : 0));
      // In order: a frame behind a late one comes with it.
      if (n > 0 && kv::TickDiff(arrival[n], arrival[n - 1]) < 0) arrival[n] = arrival[n - 1];
      if (!k.lost.count(n) && n <= kAt) ++expected;
    }
    for (uint32_t t = first; t <= first + kFrames * kPeriod; ++t) {
      clock.tick = t;
      for (int n = 0; n < kFrames; ++n) {
        if (arrival[n] != t || k.lost.count(n)) continue;
        ASSERT_TRUE(fed->Arrive(n));
        Catch_Up(++arrived);
      }
      const int32_t since = kv::TickDiff(t, first);
      if (since == 10 * kPeriod + 1 && k.segment != Segment::After) {
        // A false start with the capture held on: the records run on.
        Start_Kept(0);
        station->Handle_Capture_Start(0);
        ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
        EXPECT_TRUE(station->Abort_Heat(0).isEmpty());
      }
      if (t == signal) {
        // The frame work has stamped every picture that arrived.
        ASSERT_TRUE(WaitWithoutEvents([&] {
          const auto p = c.Picture_At(t);
          return arrived == 0 || (p && p->events >= arrived);
        }));
        Start_Kept(0);
        ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
      }
      if (t == signal + 100 && k.segment == Segment::After) station->Handle_Capture_Start(0);
      if (t == signal + 100 && k.segment == Segment::Ends_In_Pause) {
        station->Handle_Capture_End(0);
        kv::Write_Behind::Instance().Wait_All();
        cls_VideoFile_handler file;
        file.File_name(path);
        file.Open_RGB_File();
        EXPECT_EQ(file.Start_HDMI_events(1), expected) << "written while the camera is paused";
        file.Close_File();
        station->Handle_Capture_Start(0);
      }
    }
    station->Handle_Capture_End(0);
    kv::Write_Behind::Instance().Wait_All();

    const Start_Records records = Read_Start_Records(path);
    const int32_t start_events = records.events;
    const int32_t after = records.after, after_record = records.after_record;
    EXPECT_EQ(records.tick, first + uint32_t(kAt * kPeriod));
    EXPECT_EQ(start_events, expected);
    ASSERT_GT(after_record, 0);
    if (k.segment == Segment::After) {
      EXPECT_EQ(records.before, 0);
      EXPECT_GT(after, start_events);
    } else {
      EXPECT_EQ(records.before, start_events);
      EXPECT_EQ(after, start_events + 1);
    }

    Replay_Station replay(settings);
    cDIBSection box;
    box.Create(settings.Crop_X, settings.Crop_Y);
    ASSERT_EQ(replay.Open(path, box.hDC()), Replay_Station::Open_Result::Opened);
    ASSERT_FALSE(replay.Field_Mode());
    ASSERT_TRUE(replay.Show(after_record, *box.hDC()));
    replay.Update_Race_Time();
    EXPECT_EQ(replay.Current_Time(), (after - start_events) * kPeriod)
        << "the first picture recorded after the start";
    EXPECT_GT(replay.Current_Time(), 0);
    replay.Close();
    Free_Panel(0);
  }
}

// The start PC aborts a false start and starts again while the operator's
// own abort question is open: its start waits behind the abort until the
// question closes, 2 s later, while the camera runs on and loses the 10
// pictures right after the start's signal. The start is handled when every
// picture it could be counted from has long been handled: the header's
// count is still that of the last record at or before the start's tick, and
// the first record after it is one picture later, never before the start.
class QueuedStartTest : public StationTest, public testing::WithParamInterface<int> {
 protected:
  static constexpr int k50Fps = 200000;  // frame intervals, in 100 ns
  void SetUp() override {
    StationTest::SetUp();
    // The saved source is format 2, at the rate under test.
    kv::SetCaptureFactory([this] {
      auto cam = std::make_unique<HandFedCamera>(
          QStringLiteral("Kavelund synthetic camera"),
          std::vector<kv::VideoFormat>{{1280, 720, k50Fps, QStringLiteral("BGR")},
                                       {1280, 720, k50Fps, QStringLiteral("BGR")},
                                       {1280, 720, GetParam(), QStringLiteral("BGR")}});
      fed = cam.get();
      return std::unique_ptr<kv::CaptureComponent>(std::move(cam));
    });
    clock.tick = 0xFFFFF000u;
    Start_Camera();
  }
  // A new run of the camera at this frame interval: its frames count from 1.
  void New_Run(int interval) {
    station->Stop_Capture();
    ASSERT_TRUE(fed->SetFormat(interval == GetParam() ? 2 : 0));
    ASSERT_TRUE(station->Start_Camera());
    period = interval / 10000.0;
    first = clock.tick;
    arrived = 0;
  }
  // Frame n of the run arrives on time and is handled.
  bool Arrive(int n) {
    clock.tick = first + uint32_t(std::llround(n * period));
    if (!fed->Arrive(n)) return false;
    const int32_t target = ++arrived;
    return WaitUntil([&] { return station->Capture()->HDMI_events() >= target; }, 60000);
  }

  HandFedCamera* fed = nullptr;
  double period = 0;
  uint32_t first = 0;
  int32_t arrived = 0;
};

TEST_P(QueuedStartTest, AStartBehindTheAbortQuestionCountsThePicturesThatCame) {
  constexpr int kAt = 60;    // the start's signal comes 5 ms after this picture
  constexpr int kLost = 10;  // the pictures after it that never come
  // The rate for the new file, known after 131 frames; the station
  // measures 24 to 52 frames a second, so a 60 fps heat's file is made
  // while the camera runs at 50.
  New_Run(std::max(GetParam(), k50Fps));
  for (int n = 0; n < 140; ++n) ASSERT_TRUE(Arrive(n));
  New_File(0, QStringLiteral("7"));
  const QString path = station->Panel(0).file_caption;
  ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
  kv::Station_Remote remote(*station);
  kv::Tcp_Link link(remote);
  link.Set_Port(0);
  ASSERT_TRUE(link.Set_Activated(true));
  Start_Pc pc;
  ASSERT_TRUE(pc.Connect(link.Listening_Port()));
  ASSERT_TRUE(WaitUntil([&] { return link.Connected(); }));

  New_Run(GetParam());
  int n = 0;
  for (; n <= 20; ++n) ASSERT_TRUE(Arrive(n));
  // A false start; the capture is held on across it.
  Start_Kept(0);
  station->Handle_Capture_Start(0);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  const uint32_t false_start = station->Panel(0).start_tick32;
  for (; n <= kAt; ++n) ASSERT_TRUE(Arrive(n));

  const uint32_t signal = first + uint32_t(std::llround(kAt * period)) + 5;
  const int waited = static_cast<int>(2000 / period);
  dialogs.answers.push_back(kv::vbCancel);
  dialogs.while_open = [&](const ShownMessage&) {
    clock.tick = signal;
    pc.Send("Kavelund Abort%Kavelund Start%");
    // Read and queued: the text before them is logged, they wait.
    ASSERT_TRUE(WaitUntil([&] {
      const Class_rolling_text* lines = link.Lines_From_Start();
      return lines && lines->Num_Used_Lines() > 0 &&
             lines->Text_line(lines->Num_Used_Lines()).contains(QStringLiteral("Start"));
    }));
    for (; n <= kAt + waited; ++n)
      if (n > kAt + kLost) ASSERT_TRUE(Arrive(n));
    EXPECT_EQ(station->Panel(0).start_tick32, false_start) << "the start waits";
  };
  station->Esc_Pressed();
  dialogs.while_open = nullptr;
  ASSERT_TRUE(dialogs.Shown(QStringLiteral("are you sure?")));
  ASSERT_TRUE(WaitUntil([&] {
    const kv::Heat_Panel& p = station->Panel(0);
    return p.started && p.start_tick32 != false_start;
  }));
  for (const int end = n + 10; n < end; ++n) ASSERT_TRUE(Arrive(n));
  station->Handle_Capture_End(0);
  kv::Write_Behind::Instance().Wait_All();

  const Start_Records s = Read_Start_Records(path);
  EXPECT_LE(kv::TickDiff(s.tick, signal), 0);
  EXPECT_GT(kv::TickDiff(s.tick, signal), -period);
  EXPECT_EQ(s.events, kAt + 1);
  EXPECT_EQ(s.before, s.events);
  ASSERT_GT(s.after_record, 0);
  EXPECT_EQ(s.after, s.events + 1) << "the first picture after the start: one period in";
}

INSTANTIATE_TEST_SUITE_P(Rates, QueuedStartTest, testing::Values(400000, 166667),
                         [](const testing::TestParamInfo<int>& rate) {
                           return rate.param == 400000 ? "At25fps" : "At60fps";
                         });

// The disk refuses the start's header: the start is refused and told as it
// was when the start was written at once (which heat, and why), never shown
// written, recorded or told started; the next start is taken.
TEST_F(HeatStartTest, AStartItsFileDoesNotTakeIsRefusedAndTold) {
  FakeLink link;
  station->Set_Link(&link);
  struct Case {
    const char* what;
    bool remote;
  } cases[] = {{"the start PC's", true}, {"the Start button's", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDX_error_form::Clear_Text_Array();
    link.sent.clear();
    {
      SlowDisk disk;
      disk.Fail_At(0);
      if (c.remote)
        EXPECT_EQ(
            station->Start_Without_Box(0, kv::Start_Source::Remote, station->Take_Start_Stamp())
                .kind,
            kv::Heat_Answer::Done);
      else
        station->Start_Heat(0);
      Writer_Reported();
    }
    const kv::Heat_Panel& p = station->Panel(0);
    EXPECT_FALSE(p.started);
    EXPECT_FALSE(p.start_written);
    EXPECT_NE(p.name_colour, kv::Heat_Name_Colour::kRed);
    EXPECT_EQ(Read_Start(path).mill, 0);
    EXPECT_EQ(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0")),
              QStringLiteral("N/A"));
    EXPECT_EQ(g_Capture.Started_Heats_Count, 0);
    const QString report = QDX_error_form::Report_Lines().join(u'\n');
    EXPECT_TRUE(report.contains(QStringLiteral("Input/output error"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Handle_Start_Event"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("The start of Heat A (12) did not reach its file")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Append_Compressed_RGB_Frame")));
    EXPECT_FALSE(report.contains(QStringLiteral("brought in line")));
    EXPECT_EQ(link.sent,
              c.remote
                  ? QStringList{QStringLiteral("refusal The start failed, see the error report!")}
                  : QStringList{});
  }
  link.sent.clear();
  Start_Kept(0);
  EXPECT_TRUE(station->Panel(0).started);
  EXPECT_NE(Read_Start(path).mill, 0);
  EXPECT_EQ(link.sent, QStringList{QStringLiteral("started 12")});
  station->Set_Link(nullptr);
}

// "Started!" and the start shown written come once the start is kept where
// a restart finds it: in the heat file and in [active_heats] on the disk.
// A start while the heat records (a false start taken back with the capture
// held on) goes through the segment's own file object; one without a
// segment through a file object of its own.
TEST_F(HeatStartTest, AStartIsToldOnceItsFileAndActiveHeatsHoldItOnTheDisk) {
  Disk_Checking_Link link(path);
  station->Set_Link(&link);
  for (const bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "while the heat records" : "without a segment");
    link.sent.clear();
    link.seen.clear();
    if (recording) {
      Start_Kept(0);
      station->Handle_Capture_Start(0);
      ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
      ASSERT_TRUE(station->Abort_Heat(0).isEmpty());
      Writer_Reported();
      Frames(3);
      link.sent.clear();
      link.seen.clear();
    }
    {
      SlowDisk disk;
      disk.Hold();
      Let_Go_Later watchdog(disk, 30);
      station->Start_Heat(0);
      if (recording) Frames(3);
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      EXPECT_TRUE(link.sent.isEmpty()) << link.sent.join(u',').toStdString();
      EXPECT_FALSE(station->Panel(0).start_written);
      disk.Let_Go();
      Writer_Reported();
    }
    EXPECT_EQ(link.sent, QStringList{QStringLiteral("started 12")});
    ASSERT_EQ(link.seen.size(), 1u);
    EXPECT_TRUE(link.seen[0].file_start) << "told before the file held the start";
    EXPECT_TRUE(link.seen[0].active_heat) << "told before [active_heats] held it";
    EXPECT_TRUE(station->Panel(0).start_written);
    if (recording) station->Handle_Capture_End(0);
    ASSERT_TRUE(station->Abort_Heat(0).isEmpty());
    Writer_Reported();
  }
  station->Set_Link(nullptr);
}

// The settings file waits (another program holds it, its disk stalls): the
// click goes on, reads give the start at once, and the start is shown and
// told once [active_heats] is on the disk.
TEST_F(HeatStartTest, ASettingsFileThatWaitsHoldsUpNoClick) {
  Disk_Checking_Link link(path);
  station->Set_Link(&link);
  {
    Settings_Lock lock(g_Program.Ini_File_Path, 10);
    station->Start_Heat(0);
    // The start in its file; [active_heats] waits for the lock, and reads
    // have it.
    ASSERT_TRUE(WaitUntil([&] {
      return Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0"))
          .startsWith(path + QStringLiteral(",started,"));
    }));
    EXPECT_NE(Start_On_Disk(path), 0);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    station->save_Event(QStringLiteral("Other"));
    EXPECT_EQ(station->Event_Name(), QStringLiteral("Other"));
    EXPECT_TRUE(lock.Held()) << "a click waited for the settings file";
    EXPECT_TRUE(link.sent.isEmpty()) << link.sent.join(u',').toStdString();
    EXPECT_FALSE(station->Panel(0).start_written);
    EXPECT_EQ(station->Panel(0).start_time_text, QStringLiteral("Waiting for disk"));
    lock.Let_Go();
    Writer_Reported();
  }
  EXPECT_EQ(link.sent, QStringList{QStringLiteral("started 12")});
  ASSERT_EQ(link.seen.size(), 1u);
  EXPECT_TRUE(link.seen[0].active_heat);
  EXPECT_TRUE(station->Panel(0).start_written);
  EXPECT_TRUE(File_Bytes(g_Program.Ini_File_Path).contains("event_name=Other"));
  station->Set_Link(nullptr);
}

// What comes while a start waits for the disk: a Finish or an Abort acts
// after it, in order; a second Start is answered as the first is, once
// that answer is known; Exit answers it before the program ends. Every
// start ends in one answer, whether the disk takes it or refuses it.
TEST_F(HeatStartTest, WhatComesWhileAStartWaitsIsAnsweredInOrder) {
  FakeLink link;
  station->Set_Link(&link);
  const QString refusal = QStringLiteral("refusal The start failed, see the error report!");
  struct Case {
    const char* what;
    bool disk_refuses;
    std::function<void()> meanwhile;
    QStringList told;
    bool finished;
  } cases[] = {
      {"a Finish", false, [&] { station->Finish_Heat(0, false, false); }, {"started 12"}, true},
      {"an Abort",
       false,
       [&] { EXPECT_TRUE(station->Abort_Heat(0).isEmpty()); },
       {"started 12", "aborted 12"},
       false},
      {"a second Start",
       false,
       [&] {
         EXPECT_EQ(
             station->Start_Without_Box(0, kv::Start_Source::Remote, station->Take_Start_Stamp())
                 .kind,
             kv::Heat_Answer::Done);
       },
       {"started 12", "started 12"},
       false},
      {"a second Start, the disk refusing",
       true,
       [&] {
         station->Start_Without_Box(0, kv::Start_Source::Remote, station->Take_Start_Stamp());
       },
       {refusal, refusal},
       false},
      {"an Abort, the disk refusing",
       true,
       [&] { station->Abort_Heat(0); },
       {refusal, "refusal Heat not started!"},
       false},
      {"a Finish, the disk refusing",
       true,
       [&] { station->Finish_Heat(0, false, false); },
       {refusal},
       true},
  };
  int heat = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (heat++ > 0) {
      Free_Panel(0);
      New_File(0, QStringLiteral("12"));
      ASSERT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
    }
    link.sent.clear();
    {
      SlowDisk disk;
      disk.Hold();
      if (c.disk_refuses) disk.Fail_At(0);
      Let_Go_Later watchdog(disk, 30);
      EXPECT_EQ(
          station->Start_Without_Box(0, kv::Start_Source::Remote, station->Take_Start_Stamp()).kind,
          kv::Heat_Answer::Done);
      EXPECT_EQ(station->Panel(0).start_time_text, QStringLiteral("Waiting for disk"));
      c.meanwhile();
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      EXPECT_TRUE(link.sent.isEmpty()) << link.sent.join(u',').toStdString();
      disk.Let_Go();
      Writer_Reported();
    }
    EXPECT_EQ(link.sent, c.told);
    EXPECT_EQ(station->Panel(0).file_caption.endsWith(QStringLiteral(" finished")), c.finished);
  }
  // Exit while a start waits: told before the program ends.
  Free_Panel(0);
  New_File(0, QStringLiteral("12"));
  link.sent.clear();
  {
    SlowDisk disk;
    disk.Hold();
    Let_Go_Later watchdog(disk, 30);
    station->Start_Without_Box(0, kv::Start_Source::Remote, station->Take_Start_Stamp());
    disk.Let_Go();
    station->Close_Capture_File();
    EXPECT_EQ(link.sent, QStringList{QStringLiteral("started 12")});
  }
  station->Set_Link(nullptr);
}

// Another heat's pictures fill the writer's queue on a stalled disk: a
// start is taken all the same, and it is on the disk, recorded and told
// before any of those pictures.
TEST_F(HeatStartTest, AStartIsTakenWhileAnotherHeatsPicturesFillTheQueue) {
  FakeLink link;
  station->Set_Link(&link);
  kv::BinaryFile pictures;
  pictures.Queue_Writes(true);
  pictures.Open(capture_dir.path() + QStringLiteral("/other.qd3"),
                kv::BinaryFile::Mode::kOpenOrCreate);
  {
    SlowDisk disk;
    disk.Hold();
    Let_Go_Later watchdog(disk, 30);
    const std::vector<uint8_t> chunk(size_t(8) << 20, 7);
    const auto size = static_cast<int64_t>(chunk.size());
    for (int64_t at = 0; pictures.Has_Room(size); at += size)
      pictures.Write_At(at, chunk.data(), size);
    ASSERT_TRUE(WaitWithoutEvents([&] { return disk.Entered() == 1; }));
    station->Start_Heat(0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
    // The picture the writer is at, then the start's header and its sync.
    disk.Let_Through(3);
    Writer_Reported();
    EXPECT_TRUE(station->Panel(0).started);
    EXPECT_EQ(link.sent, QStringList{QStringLiteral("started 12")});
    const std::vector<SlowDisk::Call> calls = disk.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].size, chunk.size());
    EXPECT_EQ(calls[1].offset, 0);
    EXPECT_EQ(calls[1].size, size_t(kv::qd3::kHeaderSize));
    EXPECT_TRUE(calls[2].sync);
    pictures.Close();
  }
  EXPECT_NE(Read_Start(path).mill, 0);
  station->Set_Link(nullptr);
}

TEST_F(HeatStartTest, WithTheStartPcConnectedARefusalGoesToItInsteadOfABox) {
  FakeLink link;
  station->Set_Link(&link);
  Start_Kept(0);
  station->Start_Heat(0);
  EXPECT_EQ(link.sent, QStringList({"started 12", "refused Heat A"}));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  station->Set_Active_Heat_Start(0);
  EXPECT_EQ(link.sent.last(), QStringLiteral("active"));
  station->Set_Link(nullptr);
}

TEST_F(StationTest, InMarathonModeNewFileStartsTheHeatAtOnceWithoutThePop) {
  kv::Station().Marathon_Mode = true;
  Measured_Camera();
  New_File(2, QStringLiteral("M1"));
  Writer_Reported();
  kv::Station().Marathon_Mode = false;
  const kv::Heat_Panel& p = station->Panel(2);
  EXPECT_TRUE(p.started);
  EXPECT_EQ(p.heat_time_text, QStringLiteral("Marathon"));
  EXPECT_EQ(p.start_time_text, QStringLiteral("Marathon"));
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_GT(Read_Start(p.file_caption).mill, 0);
}

}  // namespace
}  // namespace kvtest
