// Heat files on a disk that fills up: creating leaves nothing that refuses a
// retry, and appending reports once per segment, with the pictures lost,
// while every whole record stays readable.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/event_log.h"
#include "core/trace.h"
#include "platform/trace_sink.h"
#include "qd3_test_support.h"
#include "support/filling_disk.h"

using namespace qd3test;

namespace {

// Counts error reports by location: the common error handler traces one
// line for each report it gets.
class ReportCounter : public kv::TraceSink {
 public:
  ReportCounter() {
    kv::SetTracer(this);
    mTrace::Reset_For_Tests();
  }
  ~ReportCounter() override {
    kv::SetTracer(nullptr);
    mTrace::Reset_For_Tests();
  }
  bool FindViewer() override { return true; }
  void Send(const QByteArray& line) override { lines_ << QString::fromLatin1(line); }
  int Count(const QString& location) const {
    int n = 0;
    for (const QString& l : lines_)
      if (l.contains(QLatin1String("*QDX_error_handler1,")) && l.contains(location)) ++n;
    return n;
  }

 private:
  QStringList lines_;
};

constexpr int kRoom = 1000, kSample = kRoom + 56;

bool AppendDirect(cls_VideoFile_handler& v, int frame) {
  const QByteArray jpeg(500, static_cast<char>(frame));
  return v.Append_Compressed_RGB_Frame(36000000 + frame, 1000 + 20 * frame, 20, 80,
                                       static_cast<int32_t>(jpeg.size()),
                                       reinterpret_cast<const uint8_t*>(jpeg.constData()), frame);
}

class FullDisk : public HeatFileTest {
 protected:
  QString Log() const {
    return QString::fromLatin1(data_.Read(QString::fromLatin1(kv::kEventLogName)));
  }
  ReportCounter reports_;
};

}  // namespace

TEST_F(FullDisk, CreatingReportsOnceAndLeavesNothingThatRefusesARetry) {
  // No room at all, and room for part of the header only.
  for (const int64_t room : {int64_t{0}, int64_t{12288}}) {
    SCOPED_TRACE(room);
    const int before = reports_.Count("Create_QD3_header of Class Module cls_VideoFile_handler");
    cls_VideoFile_handler v;
    {
      kvtest::FillingDisk disk(room);
      v.File_name(Path("heat.qd3"));
      ASSERT_TRUE(v.Create_File());  // an empty file needs no room
      v.Cropped_X(440);
      v.Cropped_Y(1080);
      EXPECT_FALSE(v.Create_QD3_header());
    }
    EXPECT_EQ(reports_.Count("Create_QD3_header of Class Module cls_VideoFile_handler"),
              before + 1);
    EXPECT_TRUE(LastReport().contains("61, Disk full")) << LastReport().toStdString();
    EXPECT_TRUE(LastReport().contains("was removed"));
    EXPECT_EQ(v.File_num(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("heat.qd3")));

    // With room again the same heat is created.
    ASSERT_TRUE(NewHeat(v, "heat.qd3"));
    EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016);
    EXPECT_EQ(StoredHeader(Path("heat.qd3"))->RGB_X(), 440);
    ASSERT_TRUE(QFile::remove(Path("heat.qd3")));
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FullDisk, FileTheObjectDidNotMakeIsKept) {
  WriteAll(Path("heat.qd3"), QByteArray(100, 'x'));
  cls_VideoFile_handler v;
  v.File_name(Path("heat.qd3"));
  kvtest::FillingDisk disk(0);
  EXPECT_FALSE(v.Create_QD3_header());
  EXPECT_TRUE(LastReport().contains("Disk full"));
  EXPECT_FALSE(LastReport().contains("removed"));
  EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 100);
}

TEST_F(FullDisk, AppendingReportsOncePerSegmentWithThePicturesLostAndKeepsEveryWholeRecord) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(kRoom);
  OpenForAppend(v);
  const QString where = QStringLiteral("Append_Compressed_RGB_Frame of Class Module");
  {
    // Three records fit; the disk takes more than half of the fourth, which
    // a reader would count as a frame if it stayed.
    kvtest::FillingDisk disk(3 * kSample + 800);
    for (int f = 1; f <= 20; ++f) EXPECT_EQ(AppendDirect(v, f), f <= 3) << f;
    EXPECT_EQ(reports_.Count(where), 1);
    EXPECT_TRUE(LastReport().contains("Disk full")) << LastReport().toStdString();
    EXPECT_TRUE(
        LastReport().contains("1 picture of this capture segment was not recorded, 3 are "
                              "in " +
                              Path("heat.qd3")))
        << LastReport().toStdString();
    EXPECT_EQ(v.Failed_Frames_num(), 17);
    v.Close_File();
    EXPECT_EQ(v.File_num(), 0);
    EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016 + 3 * kSample);

    // The next segment of the same heat is told again: the operator holding
    // the capture learns that it stopped.
    OpenForAppend(v);
    EXPECT_FALSE(AppendDirect(v, 21));
    EXPECT_FALSE(AppendDirect(v, 22));
    v.Close_File();
    EXPECT_EQ(reports_.Count(where), 2);
    EXPECT_TRUE(LastReport().contains("1 picture of this capture segment was not recorded, 0 are"))
        << LastReport().toStdString();
    EXPECT_EQ(v.Failed_Frames_num(), 19);

    disk.room = int64_t{1} << 30;
    Module_eventlog::Log_Event(QStringLiteral(" room again"));
  }
  EXPECT_TRUE(dialogs_.messages.empty());
  const QString log = Log();
  EXPECT_TRUE(log.contains(" 17 frames could not be written, 3 written to " + Path("heat.qd3")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(" 2 frames could not be written, 0 written to " + Path("heat.qd3")));

  cls_VideoFile_handler r;
  r.File_name(Path("heat.qd3"));
  r.Open_RGB_File();
  ASSERT_TRUE(r.File_open());
  EXPECT_EQ(r.QD3_Num_fields(), 3);
  EXPECT_FALSE(r.RGB_Numsamples_error());
  r.Read_RGB_sample(3, false);
  EXPECT_FALSE(g_Current_File.RGB_Read_Error);
  EXPECT_EQ(r.QD3_Capture_local(), 36000000 + 3);
  r.Close_File();

  // A new heat is reported again.
  ASSERT_TRUE(NewHeat(v, "next.qd3"));
  EXPECT_EQ(v.Failed_Frames_num(), 0);
  OpenForAppend(v);
  {
    kvtest::FillingDisk disk(0);
    EXPECT_FALSE(AppendDirect(v, 1));
    v.Close_File();
  }
  EXPECT_EQ(reports_.Count(where), 3);
}
