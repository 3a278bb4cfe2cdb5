// A heat recorded without waiting on the disk: records, the header that
// counts them and the sync reach the file in that order on the writer's
// thread; the caller goes on while the disk stalls; a reader waits for what
// is queued; a failure keeps every whole record and the header counts them;
// and a program killed in the middle of a stalled write leaves every whole
// record readable.
#include "videofile/write_behind.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/trace.h"
#include "platform/trace_sink.h"
#include "qd3_test_support.h"
#include "support/capture_fakes.h"
#include "support/filling_disk.h"
#include "support/heat_facts.h"
#include "support/slow_disk.h"

using namespace qd3test;
using kvtest::Event_Runs;
using kvtest::File_Facts;
using kvtest::Read_File;

namespace {

constexpr int kRoom = 1000, kSample = kRoom + 56;

QByteArray Read_File_Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// This test program again, running one test, with more environment. Started
// by fork and exec rather than QProcess, whose child runs in the parent's
// memory until it execs: a thread sanitizer takes what the child does there
// for the parent's and reports races in the parent that are none.
class Child_Test {
 public:
  Child_Test(const char* test, const std::vector<std::pair<const char*, QString>>& more,
             const QString& output) {
    output_ = output;
    const std::string exe =
        QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().toStdString();
    std::vector<std::string> args = {exe, std::string("--gtest_filter=") + test};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    for (const auto& [name, value] : more)
      env.push_back(std::string(name) + '=' + value.toLocal8Bit().toStdString());
    // A child that is killed leaves its temporary folders: they go with
    // this object.
    env.push_back("TMPDIR=" + temp_.path().toStdString());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int out =
        ::open(output.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (out >= 0) ::close(out);
  }
  ~Child_Test() { Kill(); }
  Child_Test(const Child_Test&) = delete;
  Child_Test& operator=(const Child_Test&) = delete;

  bool Running() {
    if (pid_ <= 0 || ended_) return false;
    ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return !ended_;
  }
  // Killed as a power cut would end it: true when it was still running.
  bool Kill() {
    if (!Running()) return false;
    ::kill(pid_, SIGKILL);
    ended_ = ::waitpid(pid_, &status_, 0) == pid_;
    return ended_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
  }
  std::string Output() const { return Read_File_Bytes(output_).toStdString(); }

 private:
  QTemporaryDir temp_;
  QString output_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

bool Append(cls_VideoFile_handler& v, int frame) {
  const QByteArray jpeg(500, static_cast<char>(frame));
  return v.Append_Compressed_RGB_Frame(36000000 + 20 * frame, 1000 + 20 * frame, 20, 80,
                                       static_cast<int32_t>(jpeg.size()),
                                       reinterpret_cast<const uint8_t*>(jpeg.constData()), frame);
}

class WriteBehind : public HeatFileTest {
 protected:
  // A new heat, then a segment whose writes are queued.
  void Queued_Segment(cls_VideoFile_handler& v, const char* name) {
    ASSERT_TRUE(NewHeat(v, name, 48, 64));
    v.Set_JPG_Maxsize(kRoom);
    v.Queue_Writes(true);
    OpenForAppend(v);
    ASSERT_TRUE(v.File_open());
    kv::Write_Behind::Instance().Wait_All();
  }
  void TearDown() override { kv::Write_Behind::Instance().Wait_All(); }
};

}  // namespace

TEST_F(WriteBehind, RecordsReachTheDiskBeforeTheHeaderThatCountsThemThenTheSync) {
  cls_VideoFile_handler v;
  Queued_Segment(v, "heat.qd3");
  kvtest::SlowDisk disk;
  for (int f = 1; f <= 5; ++f) EXPECT_TRUE(Append(v, f));
  v.Close_File();
  kv::Write_Behind::Instance().Wait_All();

  const std::vector<kvtest::SlowDisk::Call> calls = disk.Calls();
  ASSERT_EQ(calls.size(), 7u);
  for (int f = 0; f < 5; ++f) {
    EXPECT_FALSE(calls[size_t(f)].sync);
    EXPECT_EQ(calls[size_t(f)].offset, 32016 + f * kSample);
  }
  EXPECT_EQ(calls[5].offset, 0);  // the header, after its records
  EXPECT_EQ(calls[5].size, 32016u);
  EXPECT_TRUE(calls[6].sync);
  const File_Facts b = Read_File(Path("heat.qd3"));
  EXPECT_EQ(b.header_frames, 5);
  EXPECT_EQ(b.events, Event_Runs({{1, 5}}));
}

TEST_F(WriteBehind, TheCallerGoesOnWhileTheDiskStallsAndAReaderWaitsForWhatIsQueued) {
  cls_VideoFile_handler v;
  Queued_Segment(v, "heat.qd3");
  kvtest::SlowDisk disk;
  disk.Hold();
  for (int f = 1; f <= 12; ++f) EXPECT_TRUE(Append(v, f)) << f;
  v.Close_File();
  // All handed over and the file let go of, while the disk took nothing.
  EXPECT_EQ(disk.Finished(), 0);
  EXPECT_GT(kv::Write_Behind::Instance().Queued_Bytes(), 11 * kSample);

  // A reader opening the heat now sees it whole once the disk moves again.
  std::thread later([&] {
    while (disk.Entered() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    disk.Let_Go();
  });
  const File_Facts b = Read_File(Path("heat.qd3"));
  later.join();
  EXPECT_EQ(b.header_frames, 12);
  EXPECT_EQ(b.events, Event_Runs({{1, 12}}));
}

// The next segment of a heat opens it while the disk still holds the last
// one: it reads the file as the queue will leave it (header, records,
// length) and appends behind, and nothing waits on the disk.
TEST_F(WriteBehind, AHeatOpenedAgainWithItsWritesQueuedJoinsTheQueueWithoutWaiting) {
  cls_VideoFile_handler v;
  Queued_Segment(v, "heat.qd3");
  const QString path = Path("heat.qd3");
  kvtest::SlowDisk disk;
  disk.Hold();
  kvtest::Let_Go_Later watchdog(disk, 5);
  for (int f = 1; f <= 5; ++f) EXPECT_TRUE(Append(v, f));
  v.Measured_fps(50);  // as a segment's end gives it
  v.Close_File();
  EXPECT_EQ(kv::BinaryFile::Length_When_Written(path), 32016 + 5 * kSample);
  EXPECT_EQ(QFileInfo(path).size(), 32016);

  v.Queue_Writes(true);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  EXPECT_EQ(v.Num_Header_RGB_frames(), 5);
  EXPECT_EQ(v.num_Frames(), 5);
  EXPECT_EQ(v.Read_RGB_Sample_size(), kSample);
  const QString changed = v.Align_Header_With_Records();
  EXPECT_TRUE(changed.isEmpty()) << changed.toStdString();
  v.Position_at_End();
  for (int f = 6; f <= 8; ++f) EXPECT_TRUE(Append(v, f));
  v.Close_File();
  EXPECT_EQ(disk.Finished(), 0) << "something waited for the held disk";
  disk.Let_Go();

  const File_Facts b = Read_File(path);
  EXPECT_EQ(b.header_frames, 8);
  EXPECT_EQ(b.segments, 2);
  EXPECT_EQ(b.events, Event_Runs({{1, 8}}));
}

// A write of the last segment fails after the next one opened the heat,
// whether or not the next one queued records yet: it placed them after the
// failed write, so it fails with it rather than writing behind a hole, and
// once the failure is taken recording goes on after the whole records.
TEST_F(WriteBehind, WritesPlacedBehindAFailedOneUnderAnotherHandleFailWithIt) {
  for (const int queued : {2, 0}) {
    SCOPED_TRACE(testing::Message() << queued << " records queued by the next segment");
    cls_VideoFile_handler v;
    bool told_second = false;
    const QString name = QStringLiteral("heat%1.qd3").arg(queued);
    Queued_Segment(v, name.toLatin1().constData());
    const QString path = Path(name);
    kvtest::SlowDisk disk;
    disk.Hold();
    kvtest::Let_Go_Later watchdog(disk, 10);
    disk.Fail_At(32016 + 3 * kSample);
    for (int f = 1; f <= 5; ++f) EXPECT_TRUE(Append(v, f));
    v.Close_File();
    v.Queue_Writes(true, [&](const kv::Write_Failure&) { told_second = true; });
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
    v.Position_at_End();
    for (int f = 6; f < 6 + queued; ++f) EXPECT_TRUE(Append(v, f));
    disk.Let_Go();
    kv::Write_Behind::Instance().Wait_All();

    EXPECT_TRUE(told_second);
    EXPECT_EQ(QFileInfo(path).size(), 32016 + 3 * kSample) << "nothing after the hole";
    disk.Fail_At(-1);
    EXPECT_TRUE(v.Take_Write_Failure());
    EXPECT_TRUE(Append(v, 8));
    v.Close_File();
    kv::Write_Behind::Instance().Wait_All();
    EXPECT_EQ(QFileInfo(path).size(), 32016 + 4 * kSample);
    EXPECT_EQ(Read_File(path).events, (std::vector<int32_t>{1, 2, 3, 8}));
  }
}

// What waits for one file and carries no pictures goes before another
// file's records still queued (a heat's report does not wait behind the
// pictures of the heat recording); what waits for the file itself, or for
// everything, keeps its place.
TEST_F(WriteBehind, WhatWaitsForOneFileGoesBeforeAnotherFilesRecords) {
  using Note = std::function<void()>;
  auto report = [](const Note& note) {
    return [note](std::optional<kv::Write_Failure>) { note(); };
  };
  struct Case {
    const char* what;
    std::function<void(kv::BinaryFile& recording, kv::BinaryFile& other, const Note&)> queue;
    int records_before;  // of the recording file, when it ran
  };
  const QString other_path = Path("other");
  const Case cases[] = {
      {"a report of another file",
       [&](kv::BinaryFile&, kv::BinaryFile& other, const Note& note) {
         other.When_Written(report(note));
       },
       1},
      {"a callback for another file",
       [&](kv::BinaryFile&, kv::BinaryFile&, const Note& note) {
         kv::BinaryFile::When_Written(other_path, note);
       },
       1},
      {"a report of the recording file",
       [&](kv::BinaryFile& recording, kv::BinaryFile&, const Note& note) {
         recording.When_Written(report(note));
       },
       5},
      {"a callback for everything",
       [](kv::BinaryFile&, kv::BinaryFile&, const Note& note) {
         kv::Write_Behind::Instance().Then(note);
       },
       5},
  };
  kv::Write_Behind& writer = kv::Write_Behind::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::BinaryFile recording, other;
    recording.Queue_Writes(true);
    other.Queue_Writes(true);
    recording.Open(Path("recording"), kv::BinaryFile::Mode::kOpenOrCreate);
    other.Open(other_path, kv::BinaryFile::Mode::kOpenOrCreate);
    other.Write_At(0, "x", 1);
    writer.Wait_All();
    kvtest::SlowDisk disk;
    disk.Hold();
    kvtest::Let_Go_Later watchdog(disk, 10);
    const std::vector<uint8_t> record(100, 1);
    for (int r = 0; r < 5; ++r) recording.Write_At(r * 100, record.data(), 100);
    ASSERT_TRUE(kvtest::WaitUntil([&] { return disk.Entered() == 1; }));
    std::atomic<int> before{-1};
    c.queue(recording, other, [&] { before = disk.Finished(); });
    disk.Let_Go();
    writer.Wait_All();
    EXPECT_EQ(before.load(), c.records_before);
    recording.Close();
    other.Close();
    writer.Wait_All();
  }
}

// A heat file closed while its records still wait for the disk keeps its
// descriptor until they are written: a file opened meanwhile (a settings
// save, a log, another heat) gets another, and no record lands in it.
TEST_F(WriteBehind, AFileClosedWithItsRecordsQueuedKeepsItsDescriptorUntilTheyAreWritten) {
  kv::BinaryFile heat;
  heat.Queue_Writes(true);
  heat.Open(Path("heat"), kv::BinaryFile::Mode::kOpenOrCreate);
  kvtest::SlowDisk disk;
  disk.Hold();
  kvtest::Let_Go_Later watchdog(disk, 10);
  const std::vector<uint8_t> record(100, 'r');
  for (int r = 0; r < 3; ++r) heat.Write_At(r * 100, record.data(), 100);
  heat.Close();
  QFile other(Path("other"));
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));
  ASSERT_EQ(other.write("other's own bytes"), 17);
  ASSERT_TRUE(other.flush());
  disk.Let_Go();
  kv::Write_Behind::Instance().Wait_All();
  other.close();
  EXPECT_EQ(Read_File_Bytes(Path("other")).toStdString(), "other's own bytes");
  EXPECT_EQ(Read_File_Bytes(Path("heat")).toStdString(), std::string(300, 'r'));
}

// No bytes written past a file's end change nothing, also not the length
// the queue says the file will have.
TEST_F(WriteBehind, NoBytesWrittenPastTheEndLeaveTheLength) {
  const QString path = Path("bytes");
  kv::BinaryFile file;
  file.Queue_Writes(true);
  file.Open(path, kv::BinaryFile::Mode::kOpenOrCreate);
  file.Write_At(0, "abcd", 4);
  kvtest::SlowDisk disk;
  disk.Hold();
  kvtest::Let_Go_Later watchdog(disk, 10);
  file.Write_At(1000, "", 0);
  EXPECT_EQ(file.Length(), 4);
  EXPECT_EQ(kv::BinaryFile::Length_When_Written(path), 4);
  // The same straight through the writer.
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  kv::Write_Behind& writer = kv::Write_Behind::Instance();
  const std::shared_ptr<kv::Queued_File> queued = writer.Adopt(fd, path, {});
  EXPECT_TRUE(writer.Write(queued, 2000, "", 0));
  EXPECT_EQ(writer.Length_Through(fd), 4);
  writer.Close(queued);
  file.Close();
  disk.Let_Go();
  writer.Wait_All();
  EXPECT_EQ(QFileInfo(path).size(), 4);
}

// A recording reads its file on the caller's thread (the next segment, a
// start written into the header): the read notes no access time, which
// would wait for a disk that takes no writes (frozen, stalled).
TEST_F(WriteBehind, ReadingAFileWhoseWritesAreQueuedWritesNothing) {
  cls_VideoFile_handler v;
  Queued_Segment(v, "heat.qd3");
  v.Close_File();
  kv::Write_Behind::Instance().Wait_All();
  const QByteArray name = Path("heat.qd3").toLocal8Bit();
  const timespec old[2] = {{1000, 0}, {UTIME_OMIT, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), old, 0), 0);
  v.Queue_Writes(true);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  v.Close_File();
  kv::Write_Behind::Instance().Wait_All();
  struct stat st {};
  ASSERT_EQ(::stat(name.constData(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000);
}

// A test's disk taken away while the writer is inside one of its calls: it
// goes only once the writer has returned from it; later calls reach the
// real disk.
TEST_F(WriteBehind, ADiskTakenAwayWaitsForTheCallTheWriterIsIn) {
  struct Slow_Disk final : kv::Disk {
    Slow_Disk(std::atomic<int>& entered, std::atomic<int>& returned)
        : entered_(entered), returned_(returned) {
      kv::SetDisk(this);
    }
    ~Slow_Disk() override { kv::SetDisk(nullptr); }
    ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
      ++entered_;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
      ++returned_;
      return n;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
      return ::write(fd, data, size);
    }
    std::atomic<int>& entered_;
    std::atomic<int>& returned_;
  };
  cls_VideoFile_handler v;
  Queued_Segment(v, "heat.qd3");
  std::atomic<int> entered{0}, returned{0};
  {
    Slow_Disk disk(entered, returned);
    for (int f = 1; f <= 3; ++f) EXPECT_TRUE(Append(v, f));
    ASSERT_TRUE(kvtest::WaitUntil([&] { return entered.load() > 0; }));
  }
  EXPECT_EQ(returned.load(), entered.load());
  v.Close_File();
  kv::Write_Behind::Instance().Wait_All();
  EXPECT_EQ(Read_File(Path("heat.qd3")).header_frames, 3);
}

TEST_F(WriteBehind, AFailedWriteKeepsEveryWholeRecordAndTheHeaderCountsThem) {
  cls_VideoFile_handler v;
  Queued_Segment(v, "heat.qd3");
  bool told = false;
  {
    kvtest::FillingDisk disk(2 * kSample + kSample / 2);
    // The queue takes them all; the disk takes two and a half.
    for (int f = 1; f <= 6; ++f) EXPECT_TRUE(Append(v, f)) << f;
    kv::Write_Behind::Instance().Wait_All();
    told = v.Write_Failed();
    EXPECT_TRUE(v.Take_Write_Failure());
    EXPECT_FALSE(v.Take_Write_Failure()) << "taken once";
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(LastReport().contains("Disk full")) << LastReport().toStdString();
  // Counted once the writer is through: what was queued behind the failed
  // record is lost with it.
  EXPECT_TRUE(LastReport().contains("4 pictures of this capture segment were not recorded, 2 are"))
      << LastReport().toStdString();
  EXPECT_EQ(v.RGB_frames_appended(), 2);
  EXPECT_EQ(v.Failed_Frames_num(), 4);
  EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016 + 2 * kSample);
  // With room again the next record follows the whole ones.
  EXPECT_TRUE(Append(v, 7));
  v.Close_File();
  const File_Facts b = Read_File(Path("heat.qd3"));
  EXPECT_EQ(b.header_frames, 3);
  EXPECT_EQ(b.events, (std::vector<int32_t>{1, 2, 7}));
}

TEST_F(WriteBehind, AFullQueueRefusesFramesInsteadOfTakingAllTheMemoryAndSaysSo) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "big.qd3", 48, 64));
  constexpr int32_t kBig = 8 << 20;
  v.Set_JPG_Maxsize(kBig);
  v.Queue_Writes(true);
  OpenForAppend(v);
  kv::Write_Behind::Instance().Wait_All();
  kvtest::SlowDisk disk;
  disk.Hold();
  const std::vector<uint8_t> jpeg(1000, 7);
  int written = 0;
  for (int f = 1; f <= 40; ++f)
    written += v.Append_Compressed_RGB_Frame(0, 20 * f, 20, 80, 1000, jpeg.data(), f);
  EXPECT_EQ(written, kv::Write_Behind::kMost_Queued / (kBig + 56));
  EXPECT_EQ(v.Refused_Frames_num(), 40 - written);
  // The operator is told once, as of a full disk.
  EXPECT_TRUE(LastReport().contains("does not keep up")) << LastReport().toStdString();
  QDX_error_form::Clear_Text_Array();
  EXPECT_FALSE(v.Append_Compressed_RGB_Frame(0, 20 * 41, 20, 80, 1000, jpeg.data(), 41));
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(QString()).isEmpty())
      << LastReport().toStdString();
  disk.Let_Go();
  v.Close_File();
  EXPECT_EQ(Read_File(Path("big.qd3")).header_frames, written);
}

// The child: records through a disk that stalls for ever half way through
// record 6, says it is there and waits to be killed.
TEST_F(WriteBehind, ChildRecordsUntilKilled) {
  const QString path = qEnvironmentVariable("KV_KILLED_HEAT");
  const QString ready = qEnvironmentVariable("KV_KILLED_READY");
  if (path.isEmpty()) GTEST_SKIP() << "run by AKilledRecording...";
  cls_VideoFile_handler v;
  kvheat::Heat heat;
  heat.width = 48;
  heat.height = 64;
  ASSERT_TRUE(kvheat::Create(v, path, heat));
  v.Set_JPG_Maxsize(kRoom);
  v.Queue_Writes(true);
  OpenForAppend(v);
  kv::Write_Behind::Instance().Wait_All();
  kvtest::SlowDisk disk;
  disk.Stall_For_Ever_At(32016 + 5 * kSample);
  for (int f = 1; f <= 10; ++f) Append(v, f);
  v.Close_File();
  ASSERT_TRUE(kvtest::WaitUntil([&] { return disk.Finished() >= 5; }, 30000));
  WriteAll(ready, "ready");
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

TEST_F(WriteBehind, AKilledRecordingLeavesEveryWholeRecordReadable) {
  const QString path = Path("killed.qd3");
  const QString ready = Path("ready");
  Child_Test child("WriteBehind.ChildRecordsUntilKilled",
                   {{"KV_KILLED_HEAT", path}, {"KV_KILLED_READY", ready}}, Path("child.txt"));
  ASSERT_TRUE(
      kvtest::WaitUntil([&] { return QFileInfo::exists(ready) || !child.Running(); }, 60000));
  ASSERT_TRUE(child.Running()) << child.Output();
  EXPECT_TRUE(child.Kill()) << child.Output();

  // Five whole records and half of the sixth; the header still counts none.
  EXPECT_EQ(QFileInfo(path).size(), 32016 + 5 * kSample + kSample / 2);
  File_Facts b = Read_File(path);
  ASSERT_TRUE(b.open);
  EXPECT_EQ(b.header_frames, 0);
  EXPECT_EQ(b.events, Event_Runs({{1, 5}}));

  // Brought in line, as the recovery does: the half record goes, the header
  // counts the five.
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  EXPECT_FALSE(v.Align_Header_With_Records().isEmpty());
  v.Close_File();
  EXPECT_EQ(QFileInfo(path).size(), 32016 + 5 * kSample);
  b = Read_File(path);
  EXPECT_EQ(b.header_frames, 5);
  EXPECT_EQ(b.events, Event_Runs({{1, 5}}));
}
