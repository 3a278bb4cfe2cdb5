// The plain objects behind the replay window's tools: the copy on a timer,
// the intro's steps, the frame export, the clock calibration and the event
// logo.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "replay/clock_calibration.h"
#include "replay/event_logo.h"
#include "replay/file_copy_job.h"
#include "replay/frame_export.h"
#include "replay/intro_animation.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

// Runs the event loop until `done` or five seconds have passed.
template <typename F>
bool Wait_Until(F done) {
  // The event loop runs in slices of 20 ms until the condition holds or 5 s pass; the condition is
  // checked once more at the end, so a job that finishes on the last slice still counts.
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

QByteArray Pattern(int bytes) {
  QByteArray data(bytes, Qt::Uninitialized);
  // i*7 alone would repeat every 256 bytes; adding i/251 shifts the pattern, so bytes copied to a
  // wrong offset do not match by chance.
  for (int i = 0; i < bytes; ++i) data[i] = char(i * 7 + i / 251);
  return data;
}

bool Write(const QString& path, const QByteArray& data) {
  QFile file(path);
  // True only when the file opened and every byte was written.
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray Read(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// 100000 bytes copied in slices of 30000 must report 0, 30, 60, 90, 99 and 100 percent, must
// replace the older target, and must leave no other file beside it.
TEST(FileCopyJob, CopiesInSlicesUnderATemporaryName) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/heat.qd3";
  const QString target = dir.path() + "/copy/heat.qd3";
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/copy"));
  const QByteArray data = Pattern(100000);
  ASSERT_TRUE(Write(source, data));
  ASSERT_TRUE(Write(target, "an older copy"));

  File_Copy_Job job;
  job.Slice_Bytes = 30000;
  std::vector<int> percents;
  bool finished = false, copied = false;
  QObject::connect(&job, &File_Copy_Job::Progress, [&](int p) { percents.push_back(p); });
  QObject::connect(&job, &File_Copy_Job::Finished, [&](bool ok, const QString&) {
    finished = true;
    copied = ok;
  });
  QString why;
  ASSERT_TRUE(job.Start(source, target, &why)) << why.toStdString();
  // One slice is copied by hand; the old target is still intact because the data goes to a
  // temporary name, and the remaining slices run from the event loop.
  job.Copy_Slice();
  // Half way, the target still holds what it held.
  EXPECT_EQ(Read(target), QByteArray("an older copy"));
  EXPECT_TRUE(job.Running());
  ASSERT_TRUE(Wait_Until([&] { return finished; }));
  EXPECT_TRUE(copied);
  EXPECT_EQ(Read(target), data);
  EXPECT_EQ(percents, (std::vector<int>{0, 30, 60, 90, 99, 100}));
  // Nothing else is left beside the copy.
  EXPECT_EQ(QDir(dir.path() + "/copy").entryList(QDir::Files), QStringList{"heat.qd3"});
}

// A missing source and a missing target folder are both refused at start with a reason, and no job
// is left running.
TEST(FileCopyJob, RefusesWhatCannotBeginAndKeepsTheTarget) {
  QTemporaryDir dir;
  File_Copy_Job job;
  QString why;
  EXPECT_FALSE(job.Start(dir.path() + "/missing.qd3", dir.path() + "/x.qd3", &why));
  EXPECT_FALSE(why.isEmpty());
  ASSERT_TRUE(Write(dir.path() + "/heat.qd3", Pattern(10)));
  why.clear();
  EXPECT_FALSE(job.Start(dir.path() + "/heat.qd3", dir.path() + "/no/such/folder/x.qd3", &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(job.Running());
}

// The banner is 760 by 280 and has over 1000 pure blue pixels, counting every second pixel, in its
// top 160 rows. The run is then stepped to its end: zoom frames centred in the area, then one
// frame for each subtitle letter.
TEST(IntroAnimation, GrowsFromTheMiddleThenTypesItsSubtitle) {
  const QImage banner = Intro_Animation::Banner();
  EXPECT_EQ(banner.size(), QSize(760, 280));
  // The product name is written in blue on it.
  int blue = 0;
  for (int x = 0; x < banner.width(); x += 2)
    for (int y = 0; y < 160; y += 2)
      if (banner.pixelColor(x, y) == QColor(0, 0, 255)) ++blue;
  EXPECT_GT(blue, 1000);

  Intro_Animation intro;
  std::vector<QRect> frames;
  std::vector<QImage> pictures;
  int finished = 0;
  QObject::connect(&intro, &Intro_Animation::Frame, [&](const QRect& r, const QImage& p) {
    frames.push_back(r);
    pictures.push_back(p);
  });
  QObject::connect(&intro, &Intro_Animation::Finished, [&] { ++finished; });
  intro.Start(QSize(1001, 800));
  while (intro.Running() && frames.size() < 100) intro.Step();
  const int typed = int(Intro_Animation::Subtitle().size());
  ASSERT_EQ(int(frames.size()), Intro_Animation::kZoomSteps + typed);
  // One thirty-fifth of 760 by 280 is 21.7 by 8, and it is truncated to 21 by 8.
  EXPECT_EQ(frames[0].size(), QSize(21, 8));  // 1/35 of the banner
  const QRect last = frames[Intro_Animation::kZoomSteps - 1];
  // 651 by 240 keeps the banner's proportions, since 760 times 240 over 280 is 651.4, and the
  // rectangle is centred in the odd-sized area.
  EXPECT_EQ(last.size(), QSize(651, 240));
  EXPECT_EQ(last.center(), QRect(0, 0, 1001, 800).center());
  // The typing writes over the last step's banner, in place.
  EXPECT_EQ(frames.back(), last);
  // The subtitle frames reuse the last zoom rectangle, but the picture differs because letters
  // have been drawn on it.
  EXPECT_NE(pictures.back(), pictures[Intro_Animation::kZoomSteps - 1]);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(intro.Running());
}

// After Stop, stepping adds no frame, Finished has fired once, and a second Stop does not fire it
// again.
TEST(IntroAnimation, StopsAtOnce) {
  Intro_Animation intro;
  int frames = 0, finished = 0;
  QObject::connect(&intro, &Intro_Animation::Frame, [&] { ++frames; });
  QObject::connect(&intro, &Intro_Animation::Finished, [&] { ++finished; });
  intro.Start(QSize(800, 600));
  intro.Step();
  intro.Stop();
  intro.Step();
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(finished, 1);
  intro.Stop();
  EXPECT_EQ(finished, 1);
}

class FrameExportTest : public ::testing::Test {
 protected:
  // A picture per position, its grey the position's.
  Frame_Export::Show_Position Shows() {
    // Records every position asked for; the skipped position returns a null picture, and every
    // other position returns a 40 by 30 picture whose grey is ten times the position.
    return [this](int32_t position) {
      shown.push_back(position);
      if (position == skipped) return QImage();
      QImage picture(40, 30, QImage::Format_RGB888);
      picture.fill(QColor(position * 10, position * 10, position * 10));
      return picture;
    };
  }
  // Starts the export with heat ID "12" and steps until it stops. When stop_after is given, Stop
  // is called once that many positions have been shown, before the next step.
  void Run(int32_t in, int32_t out, int stop_after = -1) {
    QObject::connect(&job, &Frame_Export::Finished, [this](int n, bool s, const QString& e) {
      written = n;
      stopped = s;
      error = e;
      ++finished;
    });
    job.Start(in, out, dir.path(), QStringLiteral("12"), Shows());
    while (job.Running()) {
      if (int(shown.size()) == stop_after) job.Stop();
      job.Step();
    }
  }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir;
  Frame_Export job;
  std::vector<int32_t> shown;
  int32_t skipped = -1;
  int written = -1, finished = 0;
  bool stopped = false;
  QString error;
};

TEST_F(FrameExportTest, WritesOneJpegPerPicture) {
  // In and out are both inclusive, and file names take the heat ID and a four-digit position.
  Run(5, 7);
  EXPECT_EQ(shown, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(Files(), (QStringList{"Heat12_0005.jpg", "Heat12_0006.jpg", "Heat12_0007.jpg"}));
  EXPECT_EQ(written, 3);
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(error.isEmpty());
  // Each file decodes, by a reader of its own, to the picture shown.
  for (const QString& file : Files()) {
    // djpeg checks each file with a separate decoder: a P6 header of 40 by 30 with a maximum of
    // 255 shows a valid JPEG of the right size.
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), dir.filePath(file)});
    ASSERT_TRUE(djpeg.waitForFinished(10000));
    EXPECT_EQ(djpeg.exitCode(), 0) << file.toStdString();
    EXPECT_TRUE(djpeg.readAllStandardOutput().startsWith("P6\n40 30\n255\n")) << file.toStdString();
  }
  const QImage six(dir.filePath("Heat12_0006.jpg"));
  // Position 6 was filled with grey 60; 3 levels of tolerance allow for JPEG loss.
  EXPECT_NEAR(QColor(six.pixel(20, 15)).red(), 60, 3);
}

TEST_F(FrameExportTest, NothingForAnInPointAfterTheOutPoint) {
  // An in point after the out point asks for no picture and writes no file, yet still finishes
  // once with zero written.
  Run(120, 100);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(written, 0);
}

TEST_F(FrameExportTest, StopsBetweenPicturesAndSkipsAPictureNotShown) {
  // The null picture for position 2 writes no file but is still counted as shown; stopping after
  // three positions reports stopped and two files written.
  skipped = 2;
  Run(1, 40, 3);
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Files(), (QStringList{"Heat12_0001.jpg", "Heat12_0003.jpg"}));
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(finished, 1);
}

TEST_F(FrameExportTest, ABrokenFolderEndsItWithTheReason) {
  // Finished is connected only after Start, so this test relies on the error being reported during
  // Step and not inside Start.
  job.Start(1, 3, dir.path() + "/gone", QStringLiteral("12"), Shows());
  QObject::connect(&job, &Frame_Export::Finished,
                   [this](int n, bool, const QString& e) { written = n, error = e; });
  while (job.Running()) job.Step();
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(error.contains("gone")) << error.toStdString();
  // A slash in the heat ID becomes an underscore, and a position wider than four digits is kept
  // whole.
  EXPECT_EQ(Frame_Export::File_Name("3/4", 12345), "Heat3_4_12345.jpg");
}

// The count text is the raw count divided by 10000: 5000000 shows as "500". After 400 ms no whole
// second has passed, so the rate is empty. After 3000 ms the count has grown by 9000000000, which
// is 3000000000 a second, or 300000 after the division.
TEST(ClockCalibration, CountsPerSecondOverTenThousand) {
  kvtest::FakeClock clock;
  int64_t count = 5000000;
  Clock_Calibration calibration([&count] { return count; });
  // Before Start the count is shown as it stands.
  EXPECT_EQ(calibration.Count_Text(), "500");
  calibration.Start();
  clock.Advance(400);
  count += 1200000000;
  EXPECT_EQ(calibration.Cycles_Per_Second(), "");  // no whole second yet
  clock.Advance(2600);
  count += 7800000000;  // a 3 GHz counter over three seconds
  EXPECT_EQ(calibration.Cycles_Per_Second(), "300000");

  struct Case {
    int64_t raw;
    const char* text;
  } cases[] = {
      {0, "0"}, {1234567890, "123456.789"}, {10000, "1"}, {12345, "1.2345"}, {-25000, "-2.5"}};
  // Scaled_Text divides by 10000 and drops trailing zeros and a bare point, for example 12345
  // becomes 1.2345 and -25000 becomes -2.5.
  for (const Case& c : cases) EXPECT_EQ(Clock_Calibration::Scaled_Text(c.raw), c.text) << c.raw;
}

TEST(EventLogo, LoadedOnlyWhenThePictureReads) {
  QTemporaryDir dir;
  const QString good = dir.path() + "/logo.png";
  QImage picture(60, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(good));
  const QString broken = dir.path() + "/broken.jpg";
  ASSERT_TRUE(Write(broken, "not a picture at all"));

  // A readable picture loads with its own size; a file that does not decode is Unreadable. An
  // empty name, "N/A", a missing file and a folder all give None.
  EXPECT_EQ(Event_Logo::Load(good).Status(), Event_Logo::State::Loaded);
  EXPECT_EQ(Event_Logo::Load(good).Picture().size(), QSize(60, 20));
  EXPECT_EQ(Event_Logo::Load(broken).Status(), Event_Logo::State::Unreadable);
  EXPECT_FALSE(Event_Logo::Load(broken).Loaded());
  for (const QString none : {QString(), QString("N/A"), dir.path() + "/missing.png", dir.path()})
    EXPECT_EQ(Event_Logo::Load(none).Status(), Event_Logo::State::None) << none.toStdString();

  // A picture's size is checked before it is decoded: a tiny file whose
  // header claims 8000 x 7800 pixels costs nothing.
  QByteArray bmp(54, '\0');
  // Writes a 32-bit value least significant byte first, the order the BMP format uses.
  const auto put32 = [&](int at, int32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xff);
  };
  // A 54-byte BMP header: file size and pixel data offset 54, a 40-byte info header, a width of
  // 8000 and a height of 7800, one plane and 24 bits a pixel, with no pixel data after it.
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 8000);
  put32(22, 7800);
  bmp[26] = 1;
  bmp[28] = 24;
  const QString huge = dir.path() + "/huge.bmp";
  ASSERT_TRUE(Write(huge, bmp));
  struct Case {
    QString file;
    Event_Logo::State state;
  } sizes[] = {{huge, Event_Logo::State::Too_Large},
               {dir.path() + "/wide.png", Event_Logo::State::Loaded},
               {dir.path() + "/wider.png", Event_Logo::State::Too_Large}};
  // 4096 pixels wide is still accepted, and 4097 is too large.
  ASSERT_TRUE(QImage(4096, 4, QImage::Format_RGB32).save(sizes[1].file));
  ASSERT_TRUE(QImage(4097, 4, QImage::Format_RGB32).save(sizes[2].file));
  for (const Case& c : sizes) {
    const Event_Logo logo = Event_Logo::Load(c.file);
    EXPECT_EQ(logo.Status(), c.state) << c.file.toStdString();
    EXPECT_EQ(logo.Loaded(), c.state == Event_Logo::State::Loaded);
  }
  EXPECT_TRUE(Event_Logo::Load(huge).Unreadable_Text().startsWith(
      "The event logo is 8000 x 7800 pixels; a logo may have at most 4096 pixels either way."));

  // The whole logo in the box, proportions kept, the box's width or height filled.
  EXPECT_EQ(Event_Logo::Fitted({242, 50}, {121, 50}), QSize(121, 25));
  EXPECT_EQ(Event_Logo::Fitted({50, 100}, {121, 50}), QSize(25, 50));
  EXPECT_EQ(Event_Logo::Fitted({12, 5}, {121, 50}), QSize(120, 50));
  EXPECT_EQ(Event_Logo::Fitted({0, 5}, {121, 50}), QSize());
}
