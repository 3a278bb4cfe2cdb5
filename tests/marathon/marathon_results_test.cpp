// The open marathon result file: taking over the previous run's file, an
// unreadable one set aside, entries with their guards and duplicates, and
// closing under a time-stamped name.
#include "marathon/marathon_results.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <pugixml.hpp>

#include "core/event_log.h"
#include "core/globals.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/temp_data_folder.h"

namespace {

using kvmar::Marathon_Result_File;
using Set = Marathon_Result_File::Set_Outcome;

class MarathonResults : public ::testing::Test {
 protected:
  QString Folder() const { return dir_.path(); }
  QString Temp() const { return Folder() + QStringLiteral("/KavelundMarathon_Temp.xml"); }
  QByteArray Temp_Bytes() const { return kvtest::File_Bytes(Temp()); }
  static Marathon_Result_File::Hosts Hosts() {
    return {QStringLiteral("FINISHCAM"), QStringLiteral("BACKOFFICE"), QStringLiteral("NM 2024")};
  }
  // Competitor 17 of heat X (start 10:00:00) on frame 0123 at 10:05:03.40.
  static Marathon_Result_File::Entry Entry(const char* competitor = "17") {
    Marathon_Result_File::Entry e;
    e.heat_id = QStringLiteral("X");
    e.heat_name = QStringLiteral("Men K1");
    e.start = QStringLiteral("10:00:00");
    e.competitor = QString::fromLatin1(competitor);
    e.elapsed = QStringLiteral(" 05:03,40");
    e.video_file = QStringLiteral("/data/marathon1.qd3");
    e.video_frame = QStringLiteral("0123");
    e.frame_shown = true;
    return e;
  }
  QStringList Closed_Files() const {
    return QDir(Folder()).entryList({QStringLiteral("MarathonResults*")}, QDir::Files, QDir::Name);
  }
  QString Event_Log() const {
    return QString::fromLatin1(data_.Read(QString::fromLatin1(kv::kEventLogName)));
  }
  // The result folder grants write permission to nobody: read-only for root too.
  void Folder_Read_Only(bool read_only) {
    const auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(Folder(), read_only ? rx : rx | QFileDevice::WriteOwner);
  }

  kvtest::TempDataFolder data_;  // the event log's
  kvtest::FakeClock clock_;
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir dir_;
};

TEST_F(MarathonResults, ANewFileIsSavedAtOnceWithTheRaceInformation) {
  Marathon_Result_File file(Folder());
  const auto out = file.Open(Hosts(), clock_.now);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Created);
  const QByteArray bytes = Temp_Bytes();
  EXPECT_TRUE(bytes.contains("<lastfile>false</lastfile><event>NM 2024</event>"));
  EXPECT_TRUE(
      bytes.contains("<racetype>marathon</racetype><capturehost>FINISHCAM</capturehost>"
                     "<backofficehost>BACKOFFICE</backofficehost>"));
  EXPECT_TRUE(
      bytes.contains("</race>\r\n<!--XML file containing Kavelund result data for "
                     "marathon race. Produced by : "));
  EXPECT_TRUE(bytes.contains((QStringLiteral(" Compiled at : ") + kCompileDate + "-->").toUtf8()));
}

TEST_F(MarathonResults, AnEntryStoresElapsedTimeFileAndFrameUnderItsHeat) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  EXPECT_EQ(file.Set_Time(Entry(), 5000).kind, Set::Added);
  EXPECT_EQ(file.Entries(), 1);
  const QByteArray bytes = Temp_Bytes();
  EXPECT_TRUE(bytes.contains("<heat id=\"X\" name=\"Men K1\" start_time=\"10:00:00\"/>"));
  EXPECT_TRUE(
      bytes.contains("<result id=\"X\">\r\n<competitor nbr=\"17\"><elapsed_time>05:03,40"
                     "</elapsed_time><video_file>/data/marathon1.qd3</video_file>"
                     "<video_frame>0123</video_frame></competitor></result>"));
}

TEST_F(MarathonResults, SetTimeRefusesWhatItCannotStore) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  auto no = [](auto change) {
    Marathon_Result_File::Entry e = Entry();
    change(e);
    return e;
  };
  const struct {
    const char* what;
    Marathon_Result_File::Entry entry;
    Set::Kind kind;
  } cases[] = {
      {"no competitor", no([](auto& e) { e.competitor.clear(); }), Set::No_Competitor},
      {"no heat", no([](auto& e) { e.heat_id.clear(); }), Set::No_Heat},
      {"no start", no([](auto& e) { e.start.clear(); }), Set::No_Start},
      {"start no time", no([](auto& e) { e.start = QStringLiteral("text"); }), Set::No_Start},
      {"no frame", no([](auto& e) { e.frame_shown = false; }), Set::No_Frame},
  };
  uint32_t tick = 10000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(file.Set_Time(c.entry, tick += 10).kind, c.kind);
  }
  EXPECT_EQ(file.Entries(), 0);
}

TEST_F(MarathonResults, OnlyTheSameCompetitorAtOnceIsTakenForADoubleClick) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  ASSERT_EQ(file.Set_Time(Entry("17"), 10000).kind, Set::Added);
  // A bunch finish: others on the same frame a moment later.
  EXPECT_EQ(file.Set_Time(Entry("18"), 10100).kind, Set::Added);
  EXPECT_EQ(file.Set_Time(Entry("19"), 10200).kind, Set::Added);
  EXPECT_EQ(file.Set_Time(Entry("19"), 12199).kind, Set::Repeat);
  const Set again = file.Set_Time(Entry("19"), 12200);
  EXPECT_EQ(again.kind, Set::Duplicate);
  EXPECT_EQ(again.previous_file, QStringLiteral("/data/marathon1.qd3"));
  EXPECT_EQ(again.previous_frame, 123);
  // The same number under another heat is a new entry.
  Marathon_Result_File::Entry other = Entry("19");
  other.heat_id = QStringLiteral("Y");
  EXPECT_EQ(file.Set_Time(other, 12300).kind, Set::Added);
  EXPECT_EQ(file.Entries(), 4);
}

TEST_F(MarathonResults, QuotesInIdsAndNumbersAreValuesNotQueries) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  Marathon_Result_File::Entry e = Entry("O'Neil");
  e.heat_id = QStringLiteral("Men's K1");
  ASSERT_EQ(file.Set_Time(e, 1000).kind, Set::Added);
  EXPECT_EQ(file.Set_Time(e, 5000).kind, Set::Duplicate);
  Marathon_Result_File::Entry crafted = Entry("x' or '1'='1");
  crafted.heat_id = e.heat_id;
  EXPECT_EQ(file.Set_Time(crafted, 9000).kind, Set::Added);
}

TEST_F(MarathonResults, AnEarlierEntryWithoutVideoIsADuplicateToo) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  Marathon_Result_File::Entry e = Entry();
  e.video_file.clear();
  e.video_frame.clear();
  ASSERT_EQ(file.Set_Time(e, 1000).kind, Set::Added);
  const Set again = file.Set_Time(Entry(), 5000);
  EXPECT_EQ(again.kind, Set::Duplicate);
  EXPECT_TRUE(again.previous_file.isEmpty());
}

TEST_F(MarathonResults, AnEarlierEntryWithAnEmptyVideoReferenceIsADuplicateToo) {
  // As an override without a frame on screen used to leave it.
  QFile::copy(
      QStringLiteral(KV_TEST_SOURCE_DIR "/marathon/fixtures/KavelundMarathon_Temp_empty_video.xml"),
      Temp());
  Marathon_Result_File file(Folder());
  ASSERT_EQ(file.Open(Hosts(), clock_.now).kind, Marathon_Result_File::Open_Outcome::Loaded);
  const Set again = file.Set_Time(Entry("17"), 5000);
  EXPECT_EQ(again.kind, Set::Duplicate);
  EXPECT_TRUE(again.previous_file.isEmpty());
  EXPECT_EQ(file.Entries(), 1);
}

TEST_F(MarathonResults, OverrideWritesTheTimeAsStoredAndSaves) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  ASSERT_EQ(file.Set_Time(Entry(), 1000).kind, Set::Added);
  Marathon_Result_File::Entry now = Entry();
  now.elapsed = QStringLiteral("-00:05,00");
  now.video_frame = QStringLiteral("0007");
  using Override = Marathon_Result_File::Override_Outcome;
  // Like a new entry, an override needs a frame on screen: nothing of the
  // earlier entry is emptied without one.
  Marathon_Result_File::Entry no_frame = now;
  no_frame.frame_shown = false;
  no_frame.video_file.clear();
  EXPECT_EQ(file.Override(no_frame).kind, Override::No_Frame);
  EXPECT_TRUE(Temp_Bytes().contains("<video_file>/data/marathon1.qd3</video_file>"));
  EXPECT_EQ(file.Override(now).kind, Override::Saved);
  EXPECT_TRUE(
      Temp_Bytes().contains("<elapsed_time>-00:05,00</elapsed_time><video_file>"
                            "/data/marathon1.qd3</video_file><video_frame>0007"));
  const Override nobody = file.Override(Entry("99"));
  EXPECT_EQ(nobody.kind, Override::Failed);
  EXPECT_EQ(nobody.why, QStringLiteral("No such competitor with its video reference"));
  EXPECT_TRUE(nobody.new_file.isEmpty());
  EXPECT_TRUE(Event_Log().contains(QStringLiteral(
      "override not saved: heat X, competitor 99, 05:03,40, /data/marathon1.qd3 frame 0123: No "
      "such competitor")))
      << Event_Log().toStdString();
}

// The open file is damaged and made immutable behind the program's back:
// it can be neither written nor moved, and no longer holds the times set.
class DamagedResultFile : public MarathonResults {
 protected:
  void SetUp() override {
    file_.Move_With([this](const QString& from, const QString& to) {
      return from == Temp() ? QStringLiteral("Operation not permitted")
                            : (QFile::rename(from, to) ? QString() : QStringLiteral("failed"));
    });
    ASSERT_EQ(file_.Open(Hosts(), clock_.now).kind, Marathon_Result_File::Open_Outcome::Created);
    ASSERT_EQ(file_.Set_Time(Entry("21"), 1000).kind, Set::Added);
    kvtest::Write_File(Temp(), kDamaged);
    ASSERT_TRUE(QFile::setPermissions(Temp(), QFileDevice::ReadOwner));
  }
  void TearDown() override {
    QFile::setPermissions(Temp(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Folder_Read_Only(false);
  }
  QStringList Competitors(const QString& path) const {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(QFile::encodeName(path).constData())) << path.toStdString();
    QStringList out;
    for (const pugi::xpath_node& c : doc.select_nodes("//competitor"))
      out << QString::fromUtf8(c.node().attribute("nbr").value()) + u' ' +
                 QString::fromUtf8(c.node().child_value("elapsed_time"));
    return out;
  }
  static constexpr char kDamaged[] = "<race><raceinfo>";
  Marathon_Result_File file_{Folder()};
};

TEST_F(DamagedResultFile, TheTimesGoIntoAFileOfTheirOwnAndCloseWithEveryTime) {
  const Set set = file_.Set_Time(Entry("22"), 5000);
  ASSERT_EQ(set.kind, Set::Added) << set.why.toStdString();
  const QString own = Folder() + QStringLiteral("/KavelundMarathon_Temp_200818153849.xml");
  EXPECT_EQ(set.new_file, own);
  EXPECT_EQ(set.replaced, Temp());
  EXPECT_EQ(set.why, Temp() + QStringLiteral(" no longer loads"));
  EXPECT_TRUE(set.unreadable.why.contains(QStringLiteral("could not be loaded")));
  EXPECT_TRUE(set.unreadable.not_moved.contains(QStringLiteral("Operation not permitted")));
  EXPECT_EQ(file_.Entries(), 2);
  EXPECT_EQ(Competitors(own), QStringList({"21 05:03,40", "22 05:03,40"}));

  // The same competitor again is a duplicate, and its override is saved.
  EXPECT_EQ(file_.Set_Time(Entry("22"), 9000).kind, Set::Duplicate);
  Marathon_Result_File::Entry later = Entry("22");
  later.elapsed = QStringLiteral(" 05:04,00");
  EXPECT_EQ(file_.Override(later).kind, Marathon_Result_File::Override_Outcome::Saved);

  const auto closed = file_.Close(Hosts(), QDateTime(QDate(2020, 8, 18), QTime(16, 0, 0)));
  ASSERT_TRUE(closed.closed) << closed.why.toStdString();
  EXPECT_EQ(Competitors(closed.closed_path), QStringList({"21 05:03,40", "22 05:04,00"}));
  EXPECT_EQ(kvtest::File_Bytes(Temp()), QByteArray(kDamaged));
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("started under a name of its own: ") + own))
      << Event_Log().toStdString();
  // Why the file was left, and where the times went.
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("not written over: ") + Temp() +
                                   QStringLiteral(" could not be loaded: ")))
      << Event_Log().toStdString();
}

// The file of a name of its own is damaged too while the one of the usual
// name is still in the way: the operator is told why that open file was
// left, not only why the other one was.
TEST_F(DamagedResultFile, AnOpenFileOfItsOwnThatNoLongerLoadsIsNamedWithWhy) {
  ASSERT_EQ(file_.Set_Time(Entry("22"), 5000).kind, Set::Added);
  const QString own = Folder() + QStringLiteral("/KavelundMarathon_Temp_200818153849.xml");
  kvtest::Write_File(own, kDamaged);
  ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::ReadOwner));

  const Set set = file_.Set_Time(Entry("23"), 9000);
  QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_EQ(set.kind, Set::Added) << set.why.toStdString();
  EXPECT_EQ(set.replaced, own);
  EXPECT_EQ(set.new_file, Folder() + QStringLiteral("/KavelundMarathon_Temp_200818153849_2.xml"));
  EXPECT_TRUE(set.why.startsWith(own + QStringLiteral(" could not be loaded")))
      << set.why.toStdString();
  // What is told of the file of the usual name is about that file.
  EXPECT_TRUE(set.unreadable.why.startsWith(Temp())) << set.unreadable.why.toStdString();
  EXPECT_EQ(Competitors(set.new_file), QStringList({"21 05:03,40", "22 05:03,40", "23 05:03,40"}));
}

// Nor can a new file be written: the times set, this one too, are kept in
// memory (and logged) as where no file could be written at the start, and
// the first save that can write a file writes them all. An override is no
// time set: it is refused while no file can be written.
TEST_F(DamagedResultFile, ATimeNoFileTookIsKeptAndWrittenAtTheNextSaveThatCan) {
  Folder_Read_Only(true);
  const Set set = file_.Set_Time(Entry("22"), 5000);
  EXPECT_EQ(set.kind, Set::Kept);
  EXPECT_TRUE(set.why.contains(QStringLiteral("no new file could be written either")))
      << set.why.toStdString();
  EXPECT_EQ(file_.Entries(), 2);
  EXPECT_TRUE(file_.File_Path().isEmpty());
  EXPECT_EQ(file_.Set_Time(Entry("22"), 9000).kind, Set::Duplicate);
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("the times set are kept in memory")) &&
              Event_Log().contains(QStringLiteral(
                  "time kept in memory: heat X, competitor 22, 05:03,40, /data/marathon1.qd3 "
                  "frame 0123")))
      << Event_Log().toStdString();

  const auto override = file_.Override(Entry("21"));
  EXPECT_EQ(override.kind, Marathon_Result_File::Override_Outcome::Failed);
  EXPECT_TRUE(override.why.contains(QStringLiteral("read-only"))) << override.why.toStdString();
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("override not saved: heat X, competitor 21, ")))
      << Event_Log().toStdString();

  Folder_Read_Only(false);
  const auto closed = file_.Close(Hosts(), clock_.now);
  ASSERT_TRUE(closed.closed) << closed.why.toStdString();
  EXPECT_TRUE(closed.from_memory);
  EXPECT_EQ(Competitors(closed.closed_path), QStringList({"21 05:03,40", "22 05:03,40"}));
  EXPECT_EQ(kvtest::File_Bytes(Temp()), QByteArray(kDamaged));
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("(2 entries); they were kept in memory only")))
      << Event_Log().toStdString();
}

// A time is saved; the file is damaged behind the program's back and its
// folder made read-only, so the next time can go nowhere. That time and the
// one before stay in memory; once the folder can be written again, Close
// sets the damaged file aside as it is, closes a file with both times, and
// the event log says where they went.
TEST_F(MarathonResults, AFileDamagedWhileNoneCanBeWrittenIsSetAsideAndTheKeptTimesClosed) {
  Marathon_Result_File file(Folder());
  ASSERT_EQ(file.Open(Hosts(), clock_.now).kind, Marathon_Result_File::Open_Outcome::Created);
  ASSERT_EQ(file.Set_Time(Entry("17"), 1000).kind, Set::Added);
  const QByteArray damaged = "<race><raceinfo>cut off";
  kvtest::Write_File(Temp(), damaged);
  Folder_Read_Only(true);
  const Set set = file.Set_Time(Entry("8"), 5000);
  EXPECT_EQ(set.kind, Set::Kept) << set.why.toStdString();
  EXPECT_TRUE(set.why.contains(QStringLiteral("read-only"))) << set.why.toStdString();
  EXPECT_TRUE(file.File_Path().isEmpty());
  EXPECT_EQ(Temp_Bytes(), damaged);

  Folder_Read_Only(false);
  const QDateTime later(QDate(2020, 8, 18), QTime(16, 0, 0));
  const auto closed = file.Close(Hosts(), later);
  ASSERT_TRUE(closed.closed) << closed.why.toStdString();
  const QString aside =
      Folder() + QStringLiteral("/KavelundMarathon_Temp_unreadable_200818153849.xml");
  EXPECT_EQ(closed.unreadable.set_aside, aside);
  EXPECT_EQ(kvtest::File_Bytes(aside), damaged);
  const QByteArray bytes = kvtest::File_Bytes(closed.closed_path);
  EXPECT_TRUE(bytes.contains("nbr=\"17\"") && bytes.contains("nbr=\"8\"") &&
              bytes.contains("<lastfile>true</lastfile>"))
      << bytes.toStdString();
  EXPECT_TRUE(Event_Log().contains(
      QStringLiteral("closed: %1 was moved to %2 (2 entries); they were kept in memory only until "
                     "then; the file that did not load was moved to %3")
          .arg(Temp(), closed.closed_path, aside)))
      << Event_Log().toStdString();
  // The next file starts empty, and nothing of the damaged one is written over.
  EXPECT_TRUE(Temp_Bytes().contains("<lastfile>false</lastfile>"));
  EXPECT_EQ(file.Entries(), 0);
  EXPECT_EQ(kvtest::File_Bytes(aside), damaged);
}

// The open file is damaged while its folder can be written: whichever save
// comes next never writes over it. It is set aside as it is, and that save
// goes into a new file with every time set.
TEST_F(MarathonResults, AnOpenFileDamagedSinceItWasWrittenIsSetAsideByTheNextSave) {
  const QByteArray damaged = "<race><raceinfo>cut off";
  const QString aside =
      Folder() + QStringLiteral("/KavelundMarathon_Temp_unreadable_200818153849.xml");
  struct Saved {
    QString path, replaced, set_aside;
  };
  const struct {
    const char* what;
    std::function<Saved(Marathon_Result_File&)> save;
    const char* elapsed_of_17;
  } cases[] = {
      {"set time",
       [](Marathon_Result_File& f) {
         const Set out = f.Set_Time(Entry("18"), 9000);
         EXPECT_EQ(out.kind, Set::Added);
         return Saved{out.new_file, out.replaced, out.unreadable.set_aside};
       },
       "05:03,40"},
      {"override",
       [](Marathon_Result_File& f) {
         Marathon_Result_File::Entry e = Entry("17");
         e.elapsed = QStringLiteral(" 05:04,00");
         const auto out = f.Override(e);
         EXPECT_EQ(out.kind, Marathon_Result_File::Override_Outcome::Saved);
         return Saved{out.new_file, out.replaced, out.unreadable.set_aside};
       },
       "05:04,00"},
      {"close",
       [this](Marathon_Result_File& f) {
         const auto out = f.Close(Hosts(), clock_.now);
         EXPECT_TRUE(out.closed) << out.why.toStdString();
         return Saved{out.closed_path, out.replaced, out.unreadable.set_aside};
       },
       "05:03,40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    Marathon_Result_File file(Folder());
    file.Open(Hosts(), clock_.now);
    ASSERT_EQ(file.Set_Time(Entry("17"), 1000).kind, Set::Added);
    kvtest::Write_File(Temp(), damaged);
    const Saved saved = c.save(file);
    EXPECT_EQ(saved.replaced, Temp());
    EXPECT_EQ(saved.set_aside, aside);
    EXPECT_EQ(kvtest::File_Bytes(aside), damaged);
    EXPECT_FALSE(kvtest::File_Bytes(Temp() + QStringLiteral(".bak")).contains("cut off"));
    const QByteArray bytes = kvtest::File_Bytes(saved.path);
    EXPECT_TRUE(bytes.contains(QByteArray("<elapsed_time>") + c.elapsed_of_17))
        << bytes.toStdString();
    EXPECT_TRUE(Event_Log().contains(QStringLiteral("not written over: ") + Temp()))
        << Event_Log().toStdString();
  }
}

TEST_F(MarathonResults, ThePreviousRunsFileIsTakenOverAndAnUnreadableOneSetAside) {
  {
    Marathon_Result_File first(Folder());
    first.Open(Hosts(), clock_.now);
    first.Set_Time(Entry("17"), 1000);
    first.Set_Time(Entry("18"), 1100);
  }
  Marathon_Result_File second(Folder());
  auto out = second.Open(Hosts(), clock_.now);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Loaded);
  EXPECT_EQ(out.entries, 2);
  EXPECT_EQ(second.Set_Time(Entry("17"), 90000).kind, Set::Duplicate);

  kvtest::Write_File(Temp(), "<race><raceinfo>");
  Marathon_Result_File third(Folder());
  out = third.Open(Hosts(), clock_.now);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Created);
  EXPECT_TRUE(out.unreadable.why.contains(QStringLiteral("could not be loaded")));
  const QString aside =
      Folder() + QStringLiteral("/KavelundMarathon_Temp_unreadable_200818153849.xml");
  EXPECT_EQ(out.unreadable.set_aside, aside);
  EXPECT_EQ(kvtest::File_Bytes(aside), QByteArray("<race><raceinfo>"));
  // The event log names both files.
  EXPECT_TRUE(Event_Log().contains(Temp() + QStringLiteral(" could not be loaded")) &&
              Event_Log().contains(QStringLiteral("moved to ") + aside))
      << Event_Log().toStdString();
  EXPECT_EQ(third.Entries(), 0);
  EXPECT_EQ(third.Set_Time(Entry("17"), 90000).kind, Set::Added);
  EXPECT_TRUE(Temp_Bytes().contains("nbr=\"17\""));
}

// The parts a result file needs, where its layout puts them: a file without
// one of them there is set aside; one with them there is taken over, and its
// entries and its closing go to those places.
TEST_F(MarathonResults, AFileIsTakenOverOnlyWithItsPartsWhereTheLayoutPutsThem) {
  const QByteArray without_heats = kvtest::File_Bytes(QStringLiteral(
      KV_TEST_SOURCE_DIR "/marathon/fixtures/KavelundMarathon_Temp_without_heats.xml"));
  ASSERT_FALSE(without_heats.isEmpty());
  const struct {
    const char* what;
    QByteArray bytes;
    const char* missing;  // nullptr: taken over
  } cases[] = {
      {"good", "<race><raceinfo><lastfile>false</lastfile></raceinfo><heats/><results/></race>",
       nullptr},
      {"no heats", without_heats, "<heats> in <race>"},
      {"no results", "<race><raceinfo><lastfile>false</lastfile></raceinfo><heats/></race>",
       "<results> in <race>"},
      {"no lastfile", "<race><raceinfo/><heats/><results/></race>", "<lastfile> in <raceinfo>"},
      {"heats inside results",
       "<race><raceinfo><lastfile>false</lastfile></raceinfo><results><heats/></results></race>",
       "<heats> in <race>"},
      {"results inside heats",
       "<race><raceinfo><lastfile>false</lastfile></raceinfo><heats><results/></heats></race>",
       "<results> in <race>"},
      {"lastfile outside raceinfo",
       "<race><raceinfo/><lastfile>false</lastfile><heats/><results/></race>",
       "<lastfile> in <raceinfo>"},
      {"stray parts beside the placed ones",
       "<race><lastfile>x</lastfile><raceinfo><lastfile>false</lastfile></raceinfo>"
       "<results><heats/></results><heats/><results/></race>",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    kvtest::Write_File(Temp(), c.bytes);
    Marathon_Result_File file(Folder());
    const auto out = file.Open(Hosts(), clock_.now);
    if (c.missing) {
      EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Created);
      EXPECT_TRUE(out.unreadable.why.contains(QString::fromLatin1(c.missing)))
          << out.unreadable.why.toStdString();
      EXPECT_EQ(kvtest::File_Bytes(out.unreadable.set_aside), c.bytes);
    } else {
      EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Loaded);
    }
    // The timing goes on, and the file closes in the shape of a result file.
    EXPECT_EQ(file.Set_Time(Entry("17"), 1000).kind, Set::Added);
    const auto closed = file.Close(Hosts(), clock_.now);
    ASSERT_TRUE(closed.closed) << closed.why.toStdString();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QFile::encodeName(closed.closed_path).constData()));
    EXPECT_TRUE(doc.select_node("/race/heats/heat[@id='X']"));
    EXPECT_TRUE(doc.select_node("/race/results/result[@id='X']/competitor[@nbr='17']"));
    EXPECT_STREQ(doc.select_node("/race/raceinfo/lastfile").node().text().get(), "true");
    EXPECT_EQ(doc.select_nodes("//competitor").size(), 1u);
    EXPECT_EQ(doc.select_nodes("//heat").size(), 1u);
  }
}

// The file there does not load and cannot be moved away, in a folder that
// cannot be written either: times are kept in memory, and nothing is
// written over that file.
TEST_F(MarathonResults, WithNoFileWritableTheTimesAreKeptUntilOneIs) {
  const QByteArray damaged = "<race><raceinfo/><heats/><results/></race>";
  kvtest::Write_File(Temp(), damaged);
  Folder_Read_Only(true);
  Marathon_Result_File file(Folder());
  const auto out = file.Open(Hosts(), clock_.now);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Failed);
  EXPECT_TRUE(out.unreadable.not_moved.contains(QStringLiteral("read-only")))
      << out.unreadable.not_moved.toStdString();
  EXPECT_TRUE(out.why.contains(QStringLiteral("read-only"))) << out.why.toStdString();
  EXPECT_TRUE(file.File_Path().isEmpty());
  // Nothing to close yet.
  auto closed = file.Close(Hosts(), clock_.now);
  EXPECT_FALSE(closed.closed);
  EXPECT_TRUE(closed.nothing_to_close);

  Set first = file.Set_Time(Entry("17"), 1000);
  EXPECT_EQ(first.kind, Set::Kept);
  EXPECT_TRUE(first.why.contains(QStringLiteral("read-only")));
  EXPECT_EQ(file.Entries(), 1);
  EXPECT_EQ(file.Set_Time(Entry("17"), 5000).kind, Set::Duplicate);
  closed = file.Close(Hosts(), clock_.now);
  EXPECT_FALSE(closed.closed);
  EXPECT_FALSE(closed.nothing_to_close);
  EXPECT_EQ(file.Entries(), 1);
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("time kept in memory: heat X, competitor 17")))
      << Event_Log().toStdString();
  EXPECT_EQ(kvtest::File_Bytes(Temp()), damaged);
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"KavelundMarathon_Temp.xml"});

  // Once the folder can be written, the next time goes in with the kept one,
  // into the file of the usual name, and the damaged file is set aside.
  Folder_Read_Only(false);
  const Set second = file.Set_Time(Entry("18"), 9000);
  EXPECT_EQ(second.kind, Set::Added);
  EXPECT_EQ(second.new_file, Temp());
  EXPECT_EQ(kvtest::File_Bytes(second.unreadable.set_aside), damaged);
  EXPECT_TRUE(Temp_Bytes().contains("nbr=\"17\"") && Temp_Bytes().contains("nbr=\"18\""));
  EXPECT_TRUE(file.Close(Hosts(), clock_.now).closed);
}

// The file there cannot be moved, as an immutable one, but the folder takes
// new files: the times go into a file of a name of its own.
TEST_F(MarathonResults, AFileThatCannotBeMovedStaysAndTheTimesGoIntoAFileOfTheirOwn) {
  const QByteArray damaged = "<race><raceinfo/><heats/><results/></race>";
  kvtest::Write_File(Temp(), damaged);
  Marathon_Result_File file(Folder());
  file.Move_With([](const QString& from, const QString& to) {
    return from.endsWith(QStringLiteral("/KavelundMarathon_Temp.xml"))
               ? QStringLiteral("Operation not permitted")
               : (QFile::rename(from, to) ? QString() : QStringLiteral("failed"));
  });
  const auto out = file.Open(Hosts(), clock_.now);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Created);
  EXPECT_TRUE(out.unreadable.not_moved.contains(QStringLiteral("Operation not permitted")));
  const QString own = Folder() + QStringLiteral("/KavelundMarathon_Temp_200818153849.xml");
  EXPECT_EQ(out.path, own);
  EXPECT_EQ(file.Set_Time(Entry("17"), 1000).kind, Set::Added);
  EXPECT_TRUE(kvtest::File_Bytes(own).contains("nbr=\"17\""));
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("left as it is: ") + Temp()) &&
              Event_Log().contains(own))
      << Event_Log().toStdString();

  const QDateTime later(QDate(2020, 8, 18), QTime(16, 0, 0));
  const auto closed = file.Close(Hosts(), later);
  ASSERT_TRUE(closed.closed) << closed.why.toStdString();
  EXPECT_TRUE(kvtest::File_Bytes(closed.closed_path).contains("nbr=\"17\""));
  EXPECT_FALSE(QFile::exists(own));
  EXPECT_EQ(file.File_Path(), Folder() + QStringLiteral("/KavelundMarathon_Temp_200818160000.xml"));
  EXPECT_EQ(kvtest::File_Bytes(Temp()), damaged);
}

// A damaged file of the usual name that cannot be moved, as an immutable
// one: the day's times went into a file of a name of their own. The next
// start takes that file over, so a competitor timed in it is a duplicate and
// the closed file holds every time.
TEST_F(MarathonResults, TheNextStartTakesOverTheFileOfANameOfItsOwnWithTheDaysTimes) {
  const QByteArray damaged = "<race><raceinfo/><heats/><results/></race>";
  kvtest::Write_File(Temp(), damaged);
  const auto immutable = [](const QString& from, const QString& to) {
    return from.endsWith(QStringLiteral("/KavelundMarathon_Temp.xml"))
               ? QStringLiteral("Operation not permitted")
               : (QFile::rename(from, to) ? QString() : QStringLiteral("failed"));
  };
  const QString own = Folder() + QStringLiteral("/KavelundMarathon_Temp_200818153849.xml");
  {
    Marathon_Result_File first(Folder());
    first.Move_With(immutable);
    ASSERT_EQ(first.Open(Hosts(), clock_.now).path, own);
    ASSERT_EQ(first.Set_Time(Entry("17"), 1000).kind, Set::Added);
  }
  // "Restart program", or the next start of the program.
  const QDateTime later(QDate(2020, 8, 18), QTime(16, 0, 0));
  Marathon_Result_File second(Folder());
  second.Move_With(immutable);
  const auto out = second.Open(Hosts(), later);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Loaded);
  EXPECT_EQ(out.path, own);
  EXPECT_EQ(second.File_Path(), own);
  EXPECT_EQ(out.entries, 1);
  EXPECT_TRUE(out.unreadable.not_moved.contains(QStringLiteral("Operation not permitted")));
  EXPECT_TRUE(Event_Log().contains(QStringLiteral("taken over: ") + own))
      << Event_Log().toStdString();
  EXPECT_EQ(second.Set_Time(Entry("17"), 90000).kind, Set::Duplicate);
  EXPECT_EQ(second.Set_Time(Entry("18"), 91000).kind, Set::Added);
  // No other file was started.
  EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.xml")}, QDir::Files),
            QStringList({"KavelundMarathon_Temp.xml", "KavelundMarathon_Temp_200818153849.xml"}));

  const auto closed = second.Close(Hosts(), later);
  ASSERT_TRUE(closed.closed) << closed.why.toStdString();
  const QByteArray bytes = kvtest::File_Bytes(closed.closed_path);
  EXPECT_TRUE(bytes.contains("nbr=\"17\"") && bytes.contains("nbr=\"18\"")) << bytes.toStdString();
  EXPECT_TRUE(Event_Log().contains(
      QStringLiteral("closed: %1 was moved to %2 (2 entries)").arg(own, closed.closed_path)))
      << Event_Log().toStdString();
  EXPECT_EQ(kvtest::File_Bytes(Temp()), damaged);
}

// Of the files of a name of their own, the newest that loads and is not
// closed is taken over; the other open ones are named and left as they are,
// as are those beside a file of the usual name that loads.
TEST_F(MarathonResults, TheNewestOpenFileOfItsOwnIsTakenOverAndTheOthersNamed) {
  const auto result = [](const char* lastfile, int competitors) {
    QByteArray entries;
    for (int i = 0; i < competitors; ++i)
      entries += "<competitor nbr=\"" + QByteArray::number(20 + i) + "\"/>";
    return "<race><raceinfo><lastfile>" + QByteArray(lastfile) +
           "</lastfile></raceinfo><heats><heat id=\"X\"/></heats><results><result id=\"X\">" +
           entries + "</result></results></race>";
  };
  const QDateTime base(QDate(2020, 8, 18), QTime(12, 0, 0));
  const struct {
    const char* name;
    QByteArray bytes;
    int age_s;  // written this long before base
  } files[] = {
      {"KavelundMarathon_Temp_200818090000.xml", result("false", 2), 300},    // open, older
      {"KavelundMarathon_Temp_200818100000_2.xml", result("false", 3), 200},  // the newest open
      {"KavelundMarathon_Temp_200818110000.xml", result("true", 4), 100},     // closed
      {"KavelundMarathon_Temp_200818113000.xml", "<race><raceinfo>", 50},     // does not load
      {"KavelundMarathon_Temp_unreadable_200818115000.xml", result("false", 5), 10},  // set aside
      {"KavelundMarathon_Temp_backup.xml", result("false", 6), 5},  // no name the program gives
  };
  for (const auto& f : files) {
    const QString path = Folder() + u'/' + QString::fromLatin1(f.name);
    kvtest::Write_File(path, f.bytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(base.addSecs(-f.age_s), QFileDevice::FileModificationTime));
  }
  const QString newest = Folder() + QStringLiteral("/KavelundMarathon_Temp_200818100000_2.xml");
  const QString older = Folder() + QStringLiteral("/KavelundMarathon_Temp_200818090000.xml");
  {
    Marathon_Result_File file(Folder());
    const auto out = file.Open(Hosts(), clock_.now);
    EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Loaded);
    EXPECT_EQ(out.path, newest);
    EXPECT_EQ(out.entries, 3);
    EXPECT_EQ(out.left_open, QStringList{older});
    EXPECT_TRUE(Event_Log().contains(QStringLiteral("not taken over: ") + older))
        << Event_Log().toStdString();
    // The one that does not load is named, with why.
    EXPECT_TRUE(
        Event_Log().contains(QStringLiteral("of a name of its own skipped, left as it is: ") +
                             Folder() + QStringLiteral("/KavelundMarathon_Temp_200818113000.xml")))
        << Event_Log().toStdString();
    EXPECT_FALSE(QFile::exists(Temp()));
  }
  for (const auto& f : files)
    EXPECT_EQ(kvtest::File_Bytes(Folder() + u'/' + QString::fromLatin1(f.name)), f.bytes) << f.name;

  // Beside a file of the usual name that loads, both are left and named.
  kvtest::Write_File(Temp(), result("false", 1));
  Marathon_Result_File file(Folder());
  const auto out = file.Open(Hosts(), clock_.now);
  EXPECT_EQ(out.kind, Marathon_Result_File::Open_Outcome::Loaded);
  EXPECT_EQ(out.path, Temp());
  EXPECT_EQ(out.entries, 1);
  EXPECT_EQ(out.left_open, QStringList({newest, older}));
}

// A Close that fails goes to the event log with why, whichever step failed:
// the file could not be written as closed, could not be moved, or no file
// could take the times kept in memory.
TEST_F(MarathonResults, AFailedCloseIsLoggedWithWhy) {
  using Step = std::function<void(Marathon_Result_File&)>;
  const Step none = [](Marathon_Result_File&) {};
  const struct {
    const char* what;
    Step before_open, after_time;
    const char* why;
  } cases[] = {
      {"the open file read-only", none,
       [this](Marathon_Result_File&) {
         ASSERT_TRUE(QFile::setPermissions(Temp(), QFileDevice::ReadOwner));
       },
       "read-only"},
      {"the open file immovable", none,
       [](Marathon_Result_File& f) {
         f.Move_With([](const QString&, const QString&) {
           return QStringLiteral("Operation not permitted");
         });
       },
       "Operation not permitted"},
      {"no file for the times kept", [this](Marathon_Result_File&) { Folder_Read_Only(true); },
       none, "read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Marathon_Result_File file(Folder());
    c.before_open(file);
    file.Open(Hosts(), clock_.now);
    ASSERT_NE(file.Set_Time(Entry("17"), 1000).kind, Set::Failed);
    c.after_time(file);
    const auto closed = file.Close(Hosts(), clock_.now);
    Folder_Read_Only(false);
    QFile::setPermissions(Temp(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(closed.closed);
    EXPECT_FALSE(closed.nothing_to_close);
    EXPECT_TRUE(closed.why.contains(QLatin1String(c.why))) << closed.why.toStdString();
    EXPECT_TRUE(Event_Log().contains(QStringLiteral("not closed: ") + closed.why))
        << Event_Log().toStdString();
    EXPECT_TRUE(Closed_Files().isEmpty());
    QFile::remove(Temp());
  }
}

TEST_F(MarathonResults, CloseMovesTheFileToAUniqueNameAndStartsANewOne) {
  Marathon_Result_File file(Folder());
  file.Open(Hosts(), clock_.now);
  file.Set_Time(Entry("17"), 1000);
  const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
  auto out = file.Close(Hosts(), at);
  ASSERT_TRUE(out.closed) << out.why.toStdString();
  EXPECT_EQ(out.closed_path, Folder() + QStringLiteral("/MarathonResults240305140709 .xml"));
  EXPECT_TRUE(Event_Log().contains(
      QStringLiteral("closed: %1 was moved to %2 (1 entry)").arg(Temp(), out.closed_path)))
      << Event_Log().toStdString();
  EXPECT_TRUE(kvtest::File_Bytes(out.closed_path).contains("<lastfile>true</lastfile>"));
  EXPECT_TRUE(kvtest::File_Bytes(out.closed_path).contains("nbr=\"17\""));
  EXPECT_EQ(file.Entries(), 0);
  EXPECT_TRUE(Temp_Bytes().contains("<lastfile>false</lastfile>"));
  // The same competitor may be timed again in the new file at once.
  EXPECT_EQ(file.Set_Time(Entry("17"), 1500).kind, Set::Added);

  out = file.Close(Hosts(), at);
  ASSERT_TRUE(out.closed);
  EXPECT_EQ(out.closed_path, Folder() + QStringLiteral("/MarathonResults240305140709_2 .xml"));
  EXPECT_EQ(Closed_Files().size(), 2);
  EXPECT_TRUE(QFile::exists(Temp()));
}

}  // namespace
