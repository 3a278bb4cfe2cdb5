// A heat file that leaves its path while a segment records into it (deleted,
// replaced by another file, its folder removed or renamed): the operator is
// told within a watch period, naming the file; nothing more is written to
// it or to whatever is at its path; Finish or Abort frees the panel with one
// message. And a started heat that cannot be written to [active_heats] is
// told every time, however often the settings file failed before.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/active_heats_value.h"
#include "core/error_handler.h"
#include "station_fixture.h"
#include "support/file_bytes.h"
#include "support/heat_facts.h"
#include "videofile/write_behind.h"

namespace kvtest {
namespace {

class LostHeatFile : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    Measured_Camera();
  }
  // A started heat recording in a folder of its own; its file's path.
  QString Recording_Heat(const QString& folder, const QString& id) {
    EXPECT_TRUE(QDir().mkpath(folder));
    Ini(QStringLiteral("Canoe"), QStringLiteral("save_folder1"), folder);
    station->Load_capture_folder();
    New_File(0, id);
    station->Start_Heat(0);
    station->Handle_Capture_Start(0, kv::Capture_Holder::Switch);
    EXPECT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(3);
    dialogs.messages.clear();
    QDX_error_form::Clear_Text_Array();
    return station->Panel(0).file_caption;
  }
  static QString Errors() { return QDX_error_form::Report_Lines().join(QString()); }
};

enum class Noticed { Watch_Timer, Check, Segment_End };
enum class Release { Finish, Abort, Start_PC_Abort };

TEST_F(LostHeatFile, TheOperatorIsToldNothingMoreIsWrittenAndThePanelIsFreed) {
  struct Case {
    const char* what;
    std::function<void(const QString& folder, const QString& path)> take_away;
    Noticed noticed;
    Release release;
  } cases[] = {
      {"file deleted, the watch's own timer",
       [](const QString&, const QString& path) { QFile::remove(path); }, Noticed::Watch_Timer,
       Release::Finish},
      {"file deleted and another put at its path",
       [](const QString&, const QString& path) {
         QFile::remove(path);
         QFile other(path);
         ASSERT_TRUE(other.open(QIODevice::WriteOnly));
         other.write("other");
       },
       Noticed::Check, Release::Abort},
      {"folder removed",
       [](const QString& folder, const QString&) { QDir(folder).removeRecursively(); },
       Noticed::Check, Release::Start_PC_Abort},
      {"folder renamed",
       [](const QString& folder, const QString&) {
         ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("_moved")));
       },
       Noticed::Check, Release::Finish},
      {"file deleted, the switch off before the watch looked",
       [](const QString&, const QString& path) { QFile::remove(path); }, Noticed::Segment_End,
       Release::Abort},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = capture_dir.path() + QStringLiteral("/heats%1").arg(++n);
    const QString path = Recording_Heat(folder, QStringLiteral("H%1").arg(n));
    const int32_t written = station->Frames_Written();
    c.take_away(folder, path);
    switch (c.noticed) {
      case Noticed::Watch_Timer:
        ASSERT_TRUE(WaitUntil([&] { return !station->Segment_Running(); }, 60000));
        break;
      case Noticed::Check:
        station->Check_Segment_File();
        break;
      case Noticed::Segment_End:
        station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
        break;
    }
    EXPECT_FALSE(station->Segment_Running());
    // Told from the event loop, at once.
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty(); }, 60000));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const ShownMessage told = dialogs.messages[0];
    EXPECT_TRUE(told.text.contains(path)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("not kept"))) << told.text.toStdString();
    EXPECT_EQ(told.style & 0x70, kv::vbCritical);
    EXPECT_EQ(station->Panel(0).size_text, Capture_Station::Gone_Text());
    EXPECT_EQ(station->Panel(0).file_caption, path);

    // Frames go on arriving and the switch goes off: nothing is recorded,
    // nothing more is told.
    Frames(3);
    EXPECT_EQ(station->Frames_Written(), written);
    station->Handle_Capture_End(0, kv::Capture_Holder::Switch);
    kv::Write_Behind::Instance().Wait_All();
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.Last().toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();

    QString notice;
    QObject context;
    QObject::connect(station.get(), &Capture_Station::Notice, &context,
                     [&](const QString& text) { notice = text; });
    switch (c.release) {
      case Release::Finish:
        station->Finish_Heat(0, false, false);
        break;
      case Release::Abort:
        station->Handle_Abort(0);
        break;
      case Release::Start_PC_Abort:
        EXPECT_TRUE(station->Abort_Heat(0).isEmpty());
        break;
    }
    // One message: a box for the operator's click, a notice for the start PC.
    const QString freed = c.release == Release::Start_PC_Abort ? notice : dialogs.Last();
    EXPECT_EQ(dialogs.messages.size(), c.release == Release::Start_PC_Abort ? 1u : 2u);
    EXPECT_TRUE(freed.contains(path)) << freed.toStdString();
    EXPECT_TRUE(freed.contains(QStringLiteral("The panel is free"))) << freed.toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
    const kv::Heat_Panel& p = station->Panel(0);
    EXPECT_TRUE(p.file_caption.isEmpty());
    EXPECT_FALSE(p.file_initiated);
    EXPECT_FALSE(p.started);
    EXPECT_FALSE(
        kv::Parse_Active_Heat(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0"))));

    // What is at the path now is left as it is; a file renamed away with its
    // folder counts the records it got.
    if (QFileInfo::exists(path)) EXPECT_EQ(File_Bytes(path), QByteArray("other"));
    const QString moved = folder + QStringLiteral("_moved/") + QFileInfo(path).fileName();
    if (QFileInfo::exists(moved)) {
      const File_Facts f = Read_File(moved);
      EXPECT_EQ(f.header_frames, written);
      EXPECT_EQ(f.calculated_frames, written);
    }
    dialogs.messages.clear();
  }
}

// The settings file cannot be written: a start's [active_heats] record is
// told each time, a finished heat's once.
TEST_F(LostHeatFile, AStartThatCannotReachActiveHeatsIsToldEachTime) {
  const QByteArray ini = g_Program.Ini_File_Path.toLocal8Bit();
  ASSERT_EQ(chmod(ini.constData(), 0444), 0);
  dialogs.messages.clear();
  const QString started = kv::Format_Active_Heat(
      {capture_dir.path() + QStringLiteral("/a.qd3"), 36000000, QStringLiteral("7"), 4096});
  for (int i = 0; i < 2; ++i) kv::Write_Active_Heat(1, QStringLiteral("x.qd3 finished"));
  Non_dependant::Wait_Settings_Written();
  EXPECT_EQ(dialogs.messages.size(), 1u);
  for (int i = 0; i < 2; ++i) kv::Write_Active_Heat(1, started);
  Non_dependant::Wait_Settings_Written();
  EXPECT_EQ(dialogs.messages.size(), 3u);
  for (const ShownMessage& m : dialogs.messages)
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Writing to INI file failed!")));
  ASSERT_EQ(chmod(ini.constData(), 0644), 0);
}

}  // namespace
}  // namespace kvtest
