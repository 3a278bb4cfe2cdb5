// New file: the file name, the header, the panel, the refusals and the debounce.
#include <QFile>
#include <QFileInfo>

#include "capturewindow/heat_file_name.h"
#include "core/error_handler.h"
#include "station_fixture.h"
#include "support/heat_facts.h"
#include "support/slow_disk.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

TEST(HeatFileName, CleansOnlyTheFileName) {
  struct Case {
    QString folder, event, id, now, expected;
  } cases[] = {
      {"D:/Race", "Regatta", "12", "2024-05-01 13:26:15",
       "D:/Race/RegattaHeat12 2024_05_01 13_26_15.qd3"},
      // The folder keeps its own "-" and ","; the name loses every one.
      {"/data/2024-05,sprint/", "A-B", "1:2,3-4", "2024-05-01 13:26:15",
       "/data/2024-05,sprint/A_BHeat1_2_3_4 2024_05_01 13_26_15.qd3"},
      // An event name given anywhere stays inside the name and the folder.
      {"/data", "../Sprint/Final*?", "7", "2024-05-01 13:26:15",
       "/data/.._Sprint_Final__Heat7 2024_05_01 13_26_15.qd3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::Heat_File_Name(c.folder, c.event, c.id, c.now), c.expected) << c.id.toStdString();
  for (const QString bad : {"../x", "a/b", "a\\b", "..", "a\tb"})
    EXPECT_FALSE(kv::Unsafe_Name_Part(bad).isEmpty()) << bad.toStdString();
  for (const QString good : {"12", "A-1, final", "Semi.2", ""})
    EXPECT_TRUE(kv::Unsafe_Name_Part(good).isEmpty()) << good.toStdString();
}

TEST_F(StationTest, NewFileCreatesTheHeatWithItsWholeHeader) {
  Measured_Camera();
  heat_view.Lane_Num = 6;
  heat_view.Preview_Goal_Line = {10, 20, 30, 190};
  clock.now = QDateTime(QDate(2024, 5, 1), QTime(13, 26, 12, 500));  // New_File waits 2.5 s
  QDX_error_form::Clear_Text_Array();
  New_File(0, QStringLiteral("12"));
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(QString()).trimmed().isEmpty())
      << QDX_error_form::Report_Lines().join(u'\n').toStdString();

  const QString path =
      capture_dir.path() + QStringLiteral("/RegattaHeat12 2024_05_01 13_26_15.qd3");
  ASSERT_TRUE(QFileInfo::exists(path)) << dialogs.Last().toStdString();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  const kv::Heat_Panel& p = station->Panel(0);
  EXPECT_TRUE(p.file_initiated);
  EXPECT_EQ(p.file_caption, path);
  EXPECT_EQ(p.name_colour, kv::Heat_Name_Colour::kBlack);
  EXPECT_EQ(p.size_text, QStringLiteral("0/0MB"));
  EXPECT_EQ(p.heat_time_text, QStringLiteral(" 00:00,00"));
  EXPECT_EQ(p.start_time_text, QStringLiteral(" 00:00,00"));
  EXPECT_FALSE(p.started);
  EXPECT_EQ(g_Capture.Last_Captured_File, path);
  EXPECT_EQ(g_Capture.Init_Files_Count, 1);

  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  EXPECT_EQ(file.Event_name(), QStringLiteral("Regatta"));
  EXPECT_EQ(file.Heat_ID(1), QStringLiteral("12"));
  EXPECT_EQ(file.Width(), 120);
  EXPECT_EQ(file.Height(), 200);
  // A 50 frames a second camera is progressive.
  EXPECT_FALSE(file.RGB_interlaced());
  EXPECT_EQ(file.Start_PC_Mill_time(1), 0);
  EXPECT_EQ(file.Start_local_Mill_Time(1), 0);
  EXPECT_EQ(file.Capture_Info(), QStringLiteral("Kavelund synthetic camera 1280*720/50"));
  EXPECT_EQ(file.Lane_count(), 6);
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  file.Get_Goalline(x1, y1, x2, y2);
  EXPECT_EQ(QList<int>({x1, y1, x2, y2}), QList<int>({10, 20, 30, 190}));
  EXPECT_TRUE(file.Lanes_locked());
  EXPECT_EQ(file.Capture_property(), QStringLiteral("Kavelund synthetic camera / 1280*720/50"));
  file.Close_File();
}

TEST_F(StationTest, BeforeTheRateIsMeasuredTheRunningRateMarksTheHeat) {
  Start_Camera();
  Frames(100);  // running rate known, measured rate not yet
  ASSERT_EQ(station->Capture()->Measured_fps(), 0);
  New_File(1, QStringLiteral("7"));
  cls_VideoFile_handler file;
  file.File_name(station->Panel(1).file_caption);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open()) << dialogs.Last().toStdString();
  EXPECT_FALSE(file.RGB_interlaced());
  file.Close_File();
}

TEST_F(StationTest, RefusalsShowTheirTextsAndChangeNothing) {
  Start_Camera();
  station->Set_Heat_ID(0, QStringLiteral("1"));
  station->New_File(0);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Waiting to measure camera fps\r\n(See display in the "
                                           "running arm window!)"));
  Frames(131);

  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString id;
    QString message;
  } cases[] = {
      {"no folder", [&] { Ini("Canoe", "save_folder1", capture_dir.path() + "/gone"); }, "1",
       "Can't find Capture Folder!"},
      {"no heat ID", [] {}, "", "No Heat ID given!"},
      {"separator in the ID", [] {}, "../1", "The Heat ID may not hold \"/\" or \"\\\"!"},
      {"segment held by the capture switch",
       [&] {
         New_File(1, QStringLiteral("9"));
         station->Start_Heat(1);
         station->Handle_Capture_Start(1, kv::Capture_Holder::Switch);
         ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
       },
       "1", "A capture segment is running! New file is possible when it has ended."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ini("Canoe", "save_folder1", capture_dir.path());
    station->Load_capture_folder();
    c.arrange();
    station->Load_capture_folder();
    dialogs.messages.clear();
    New_File(0, c.id);
    EXPECT_EQ(dialogs.Last(), c.message);
    EXPECT_TRUE(station->Panel(0).file_caption.isEmpty());
  }
  station->End_Running_Segment();
  Ini("Canoe", "save_folder1", capture_dir.path());
  station->Load_capture_folder();
  New_File(0, QStringLiteral("1"));
  ASSERT_FALSE(station->Panel(0).file_caption.isEmpty());
  dialogs.messages.clear();
  New_File(0, QStringLiteral("2"));
  EXPECT_EQ(
      dialogs.Last(),
      QStringLiteral("File already initated. Click Finish If you want to initiate a new file!"));
  // Panel 1's heat, made for the running segment, and panel 0's.
  EXPECT_EQ(QDir(capture_dir.path()).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(g_Capture.Init_Files_Count, 2);
}

// The box over the window would end the Capture button's hold: a segment
// held by the button alone ends, the box says so, and New file takes the
// next press at once.
TEST_F(StationTest, NewFileEndsASegmentTheCaptureButtonAloneHolds) {
  Measured_Camera();
  New_File(1, QStringLiteral("9"));
  Start_Kept(1);
  station->Handle_Capture_Start(1);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  Frames(2);
  New_File(0, QStringLiteral("1"));
  EXPECT_EQ(dialogs.Last(),
            QStringLiteral("The capture segment has ended. New file can be pressed again."));
  EXPECT_FALSE(station->Segment_Running());
  EXPECT_TRUE(station->Panel(0).file_caption.isEmpty());
  station->New_File(0);
  EXPECT_TRUE(station->Panel(0).file_initiated) << dialogs.Last().toStdString();
}

// New file with the capture disk stalled: the file is made on the writer's
// thread, so the click goes on, another heat records meanwhile, and a start
// of the new heat waits for its file with its own moment.
TEST_F(StationTest, NewFileWaitsForTheCaptureDiskOnTheWritersThreadOnly) {
  Measured_Camera();
  New_File(0, QStringLiteral("A1"));
  station->Start_Heat(0);
  Writer_Reported();
  ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
  const QString heat_a = station->Panel(0).file_caption;
  kv::Start_Stamp stamp;
  {
    SlowDisk disk;
    disk.Hold();
    Let_Go_Later watchdog(disk, 30);
    clock.Advance(2500);
    station->Set_Heat_ID(2, QStringLiteral("C1"));
    station->New_File(2);
    EXPECT_TRUE(station->Create_Pending(2));
    ASSERT_TRUE(WaitWithoutEvents([&] { return disk.Entered() >= 1; })) << "the header waits";
    EXPECT_EQ(station->Panel(2).size_text, QStringLiteral("Waiting for disk"));
    Frames(2);
    stamp = station->Take_Start_Stamp();
    station->Handle_Start_Event(2, false, stamp);
    EXPECT_EQ(station->Panel(2).start_time_text, QStringLiteral("Waiting for disk"));
    station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(5);
    station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
    EXPECT_TRUE(station->Create_Pending(2));
    disk.Let_Go();
    Writer_Reported();
  }
  const kv::Heat_Panel& c = station->Panel(2);
  EXPECT_TRUE(c.started) << dialogs.Last().toStdString();
  EXPECT_EQ(c.size_text, QStringLiteral("0/0MB"));
  const File_Facts made = Read_File(c.file_caption);
  ASSERT_TRUE(made.open);
  EXPECT_EQ(uint32_t(made.start_mill), stamp.tick32) << "the start's own moment";
  EXPECT_EQ(Read_File(heat_a).header_frames, 5);
}

TEST_F(StationTest, NewFileClicksWithin2000MsAreIgnoredOnAnyPanel) {
  Measured_Camera();
  New_File(0, QStringLiteral("1"));
  ASSERT_TRUE(station->Panel(0).file_initiated);
  clock.Advance(1999);
  station->Set_Heat_ID(1, QStringLiteral("2"));
  station->New_File(1);
  EXPECT_FALSE(station->Panel(1).file_initiated);
  // The ignored click does not restart the wait; a refused one does.
  clock.Advance(1);
  station->Set_Heat_ID(1, QString());
  station->New_File(1);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No Heat ID given!"));
  station->Set_Heat_ID(1, QStringLiteral("2"));
  clock.Advance(1999);
  station->New_File(1);
  EXPECT_FALSE(station->Panel(1).file_initiated);
  clock.Advance(1);
  station->New_File(1);
  EXPECT_TRUE(station->Panel(1).file_initiated);
}

TEST_F(StationTest, AFailedCreateLeavesNoPathBehindAndNeverOverwrites) {
  Measured_Camera();
  clock.Advance(2500);
  const QString path =
      kv::Heat_File_Name(capture_dir.path(), QStringLiteral("Regatta"), QStringLiteral("5"),
                         clock.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  {
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("results of another heat");
  }
  station->Set_Heat_ID(2, QStringLiteral("5"));
  station->New_File(2);
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("File error! Check capture folder!")));
  EXPECT_TRUE(station->Panel(2).file_caption.isEmpty());
  EXPECT_FALSE(station->Panel(2).file_initiated);
  EXPECT_EQ(g_Capture.Last_Captured_File, QStringLiteral("N/A"));
  QFile other(path);
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("results of another heat"));
}

TEST(HeatFileName, ALongNameNamesTheTextToShortenAndItsRoomInCharacters) {
  // A name takes at most 255 bytes of UTF-8; "Heat", the time and ".qd3"
  // take 28 of them and "Regatta" 7. The heat ID alone has 222: the XML
  // export's backup is saved through "KV_Result_Heat<ID>.xml.bak.tmp" and
  // seven letters.
  const QTemporaryDir folder;
  const QString now = QStringLiteral("2024-05-01 13:26:15");
  const QString id_message = QStringLiteral(
      "The heat ID is too long for a file name: at most %1 characters with this "
      "event name.");
  const QString event_message = QStringLiteral(
      "The event name is too long for a file name: at most %1 characters with "
      "this heat ID.");
  struct Case {
    QString event, id, message;
  } cases[] = {
      {"Regatta", QString(220, u'7'), ""},
      {"Regatta", QString(221, u'7'), id_message.arg(220)},
      {"Regatta", QString(110, u'\u00e9'), ""},  // two bytes each
      {"Regatta", QString(111, u'\u00e9'), id_message.arg(110)},
      {"Regatta", QString(73, u'\u20ac') + u'7', ""},  // three bytes each
      {"Regatta", QString(74, u'\u20ac'), id_message.arg(73)},
      // Characters made "_" in the name take the one byte they took.
      {"A:B-C,D:E", QString(218, u','), ""},
      {"A:B-C,D:E", QString(219, u','), id_message.arg(218)},
      {"", QString(222, u'7'), ""},
      {"", QString(223, u'7'), "The heat ID is too long for a file name: at most 222 characters."},
      {"E", QString(223, u'7'), "The heat ID is too long for a file name: at most 222 characters."},
      {"Events", QString(222, u'7'), id_message.arg(221)},
      // An event name that leaves no room for the ID is the one to shorten.
      {QString(227, u'E'), "12", event_message.arg(225)},
      {QString(113, u'\u00e5') + u'E', "1", event_message.arg(113)},
      {QString(300, u'E'), QString(300, u'7'),
       "The event name and the heat ID are too long for a file name: at most 227 characters "
       "together."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.size());
    SCOPED_TRACE(c.id.toStdString());
    EXPECT_EQ(kv::Heat_File_Name_Too_Long(folder.path(), c.event, c.id, now), c.message);
  }
}

TEST_F(StationTest, AHeatIdJustAtTheLengthLimitMakesItsFileAndOneMoreIsRefused) {
  Measured_Camera();
  // "RegattaHeat", the ID, the time and ".qd3": 255 bytes with the longest IDs.
  struct Case {
    QString id;
    bool made;
  } cases[] = {
      {QString(221, u'7'), false},
      {QString(220, u'7'), true},
      {QString(111, u'\u00e9'), false},
      {QString(110, u'\u00e9'), true},
      {QString(73, u'\u20ac') + QStringLiteral("12"), false},
      {QString(73, u'\u20ac') + u'1', true},
  };
  int panel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    dialogs.messages.clear();
    New_File(panel, c.id);
    const kv::Heat_Panel& p = station->Panel(panel);
    if (c.made) {
      EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
      ASSERT_TRUE(p.file_initiated);
      EXPECT_EQ(QFileInfo(p.file_caption).fileName().toUtf8().size(), 255);
      EXPECT_TRUE(QFileInfo::exists(p.file_caption));
      ++panel;
    } else {
      EXPECT_TRUE(dialogs.Last().startsWith(
          QStringLiteral("The heat ID is too long for a file name: at most ")))
          << dialogs.Last().toStdString();
      EXPECT_FALSE(p.file_initiated);
      EXPECT_TRUE(p.file_caption.isEmpty());
    }
    EXPECT_EQ(QDir(capture_dir.path()).entryList(QDir::Files).size(), panel);
  }
}

}  // namespace
}  // namespace kvtest
