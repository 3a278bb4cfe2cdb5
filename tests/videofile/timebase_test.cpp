// The frame time base: milliseconds per frame, measured rate, seconds and
// the per-frame values of the record held.
#include <cmath>
#include <optional>

#include "core/vb.h"
#include "support/qd3_read_fixture.h"
#include "support/stamp_scenarios.h"
#include "videofile/frame_timebase.h"
#include "videofile/record_grid.h"

using namespace qd3read;

class TimebaseTest : public ReadTest {
 protected:
  // A fresh object with a default header and a file name of this suffix.
  static void Prepare(cls_VideoFile_handler& v, const QString& name) {
    v.File_name(name);
    v.XML_Header().rgb(true);
    v.XML_Header().Create_Header();
  }
};

TEST(FrameTimebase, HeaderRateAndInterlaceFlagGiveThePeriods) {
  struct Case {
    const char* fps;
    bool interlaced;
    double frame_mill;
    bool by_field;
    double picture_mill;
  };
  const Case cases[] = {
      {"25", true, 40, true, 20},
      {"25", false, 40, false, 40},
      {"30", false, 100 / 3.0, false, 100 / 3.0},
      {"30", true, 100 / 3.0, true, 50 / 3.0},
      {"50", false, 20, false, 20},
      {"60", false, 50 / 3.0, false, 50 / 3.0},
      // A camera measured at 41 to 45 is interlaced, and so stepped by field.
      {"43", true, 1000 / 43.0, true, 500 / 43.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fps) + (c.interlaced ? "i" : "p"));
    // Records that bear the rate out leave it, also where the capture lost
    // a frame between two of them.
    const int32_t p = int32_t(std::lround(c.frame_mill));
    const int32_t two = int32_t(std::lround(2 * c.frame_mill));
    const Frame_Timebase tb =
        Frame_Timebase::Derive(QString::fromLatin1(c.fps), c.interlaced, {p, two, p, p});
    EXPECT_DOUBLE_EQ(tb.Frame_Mill(), c.frame_mill);
    EXPECT_EQ(tb.By_Field(), c.by_field);
    EXPECT_DOUBLE_EQ(tb.Picture_Mill(), c.picture_mill);
    EXPECT_EQ(tb.Pictures(300), c.by_field ? 600 : 300);
    EXPECT_EQ(tb.Origin(), Frame_Timebase::Source::Header);
    EXPECT_TRUE(tb.Note().isEmpty());
  }
  // The capture's own rule for the flag it writes.
  for (auto [fps, interlaced] :
       {std::pair{25, true}, {30, true}, {45, true}, {46, false}, {50, false}})
    EXPECT_EQ(Frame_Timebase::Capture_Interlaced(int16_t(fps)), interlaced) << fps;
}

// A header's rate against the capture deltas of the first records, and the
// time base they make.
struct Rate_Case {
  const char* fps;
  std::vector<int32_t> deltas;
  double frame_mill;
  Frame_Timebase::Source source;
};

std::vector<int32_t> Repeated(const std::vector<int32_t>& v, int times) {
  std::vector<int32_t> r;
  for (int i = 0; i < times; ++i) r.insert(r.end(), v.begin(), v.end());
  return r;
}

// A header rate measured while the machine was busy (frames lost before they
// were counted) is not the camera's: the records' own stamps decide.
TEST(FrameTimebase, RecordsThatDisagreeWithTheHeaderRateWin) {
  using S = Frame_Timebase::Source;
  const Rate_Case cases[] = {
      {"23", {40, 41, 39, 40, 80, 40, 40}, 40, S::Records},
      {"24", std::vector<int32_t>(16, 40), 40, S::Records},
      {"60", {40, 40, 41, 39}, 40, S::Records},
      {"29", Repeated({33, 34, 33}, 10), 100 / 3.0, S::Records},
      // Too few records to tell a rate a little off from the camera's.
      {"24", {40, 40, 40, 40}, 1000 / 24.0, S::Header},
      // Lost frames between records: still whole periods of the header's rate.
      {"25", {40, 80, 40, 120, 41, 39}, 40, S::Header},
      {"30", {33, 34, 33, 67}, 100 / 3.0, S::Header},
      // Records that give no camera's period, or too few, leave the header.
      {"25", {1200, 1300, 1250}, 40, S::Header},
      {"25", {20}, 40, S::Header},
      {"50", {}, 20, S::Header},
  };
  for (const Rate_Case& c : cases) {
    SCOPED_TRACE(std::string(c.fps) + " against " + std::to_string(c.deltas.size()) + " deltas");
    const Frame_Timebase tb = Frame_Timebase::Derive(QString::fromLatin1(c.fps), true, c.deltas);
    EXPECT_NEAR(tb.Frame_Mill(), c.frame_mill, 1e-9);
    EXPECT_EQ(tb.Origin(), c.source);
    EXPECT_EQ(tb.Note().startsWith(QStringLiteral("Frame rate \"%1\" in the header disagrees "
                                                  "with the records")
                                       .arg(QString::fromLatin1(c.fps))),
              c.source == S::Records)
        << tb.Note().toStdString();
  }
}

// Stamps put on the grid of their run: a stamp is late by however long the
// capture was held up, never early, so the grid lies along the lower
// envelope of the stamps and a frame's own lateness does not move it.
TEST(FrameTimebase, GridOffsetPlacesAFrameOnTheLowerEnvelopeOfItsRun) {
  using Stamps = std::vector<std::optional<int32_t>>;
  const auto run = [](std::vector<int> lateness, int period = 20) {
    Stamps s;
    for (size_t i = 0; i < lateness.size(); ++i) s.push_back(1000 + int(i) * period + lateness[i]);
    return s;
  };
  struct Case {
    const char* what;
    Stamps stamps;
    size_t index;
    double offset;  // to its own stamp, within 0.3 ms
  };
  const Case cases[] = {
      {"exact", run({0, 0, 0, 0, 0}), 2, 0},
      {"late by 3", run({0, 0, 3, 0, 0}), 2, -3},
      {"late by 14, past half a period", run({0, 0, 0, 14, 0, 0, 0}), 3, -14},
      // Stamps that drop by 12 from a frame on (a frame that came sooner
      // than any before): the ones before were late by 12.
      {"before a drop", run({0, 0, 0, -12, -12, -12, -12}), 1, -12},
      {"after a drop", run({0, 0, 0, -12, -12, -12, -12}), 5, 0},
      {"all late alike", run({5, 5, 5, 5}), 1, 0},
      {"alone", Stamps{1000}, 0, 0},
      {"a lost frame between", Stamps{1000, 1020, 1060, 1081, 1100}, 3, -1},
      // Two frames in the same ms are two pictures, one period apart.
      {"stamped together, first", run({0, 0, 0, 25, 5, 0, 0}), 3, -25},
      {"stamped together, second", run({0, 0, 0, 25, 5, 0, 0}), 4, -5},
      // A pause between segments and a record that does not read end a run.
      {"after a pause", Stamps{1000, 1020, 1040, 9013, 9033, 9053}, 3, 0},
      {"next to a damaged record", Stamps{1000, 1023, std::nullopt, 1060, 1080}, 1, -3},
      {"across the tick wrap", Stamps{INT32_MAX - 19, INT32_MIN, INT32_MIN + 23, INT32_MIN + 40}, 2,
       -3},
  };
  const Frame_Timebase tb = Frame_Timebase::Derive(QStringLiteral("50"), false);
  for (const Case& c : cases)
    EXPECT_NEAR(tb.Grid_Offset(c.stamps, c.index), c.offset, 0.3) << c.what;
  EXPECT_EQ(tb.Grid_Offset({std::nullopt, 1000}, 0), 0);
}

// A clean 25 fps run with one frame held up 52 ms and delivered with the
// next: the two take the places they were taken at, not one place together.
TEST(FrameTimebase, AFrameDeliveredWithTheNextKeepsItsOwnPlace) {
  std::vector<std::optional<int32_t>> stamps;
  for (int t = 0; t <= 280; t += 40) stamps.push_back(t);
  for (int t : {372, 372, 400, 440, 480, 520}) stamps.push_back(t);
  const Frame_Timebase tb = Frame_Timebase::Derive(QStringLiteral("25"), true);
  const std::vector<double> offsets = tb.Grid_Offsets(stamps);
  std::vector<double> times;
  for (size_t i = 0; i < stamps.size(); ++i) times.push_back(*stamps[i] + offsets[i]);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 40.0 * i, 0.3) << i;
}

// Heats recorded on a busy capture PC with arrival stamps: most frames a
// ms or two late, many a few ms, some held up for tens of ms and delivered
// with those behind them, now and then one lost. Every frame still lies
// after the one before by whole periods, as many in all as the camera
// took, and none later than its stamp.
TEST(FrameTimebase, BusyHeatsStepForwardByWholePeriods) {
  for (const char* fps : {"25", "30", "50", "60"}) {
    const Frame_Timebase tb = Frame_Timebase::Derive(QString::fromLatin1(fps), false);
    const double period = tb.Frame_Mill();
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(fps) + " fps, heat " + std::to_string(seed));
      const kvtest::Stamped_Heat heat = kvtest::Stamp(kvtest::Busy_Plan(period, 3000, seed));
      const std::vector<double> offsets = tb.Grid_Offsets(heat.stamps);
      // The last few may have been held up with nothing after them to
      // tell by how much: they lie no later than their stamps, that is all.
      const size_t told = offsets.size() - 16;
      int64_t periods = 0, taken = 0;
      for (size_t i = 0; i < offsets.size(); ++i) {
        ASSERT_LE(offsets[i], 0) << i;
        if (i == 0) continue;
        const double step = *heat.stamps[i] + offsets[i] - (*heat.stamps[i - 1] + offsets[i - 1]);
        const double k = std::round(step / period);
        ASSERT_GE(k, 1) << i;
        ASSERT_NEAR(step, k * period, 0.5) << i;
        if (i >= told) continue;
        periods += int64_t(k);
        taken += heat.periods[i];
      }
      EXPECT_EQ(periods, taken);
    }
  }
}

// Spans of a long heat read from different places give the records they
// share the same places, so a heat read a block at a time steps as one.
TEST(FrameTimebase, SpansReadFromDifferentPlacesAgree) {
  const Frame_Timebase tb = Frame_Timebase::Derive(QStringLiteral("60"), false);
  const kvtest::Stamped_Heat heat = kvtest::Stamp(kvtest::Busy_Plan(tb.Frame_Mill(), 4000, 7));
  const std::vector<double> whole = tb.Grid_Offsets(heat.stamps);
  for (int64_t from : {0, 700, 1500, 2222}) {
    const auto begin = heat.stamps.begin() + from;
    const std::vector<std::optional<int32_t>> span(begin, begin + 1600);
    const std::vector<double> part = tb.Grid_Offsets(span, from);
    // Away from the span's ends.
    for (int64_t i = Frame_Timebase::kGrid_Reach; i < 1600 - Frame_Timebase::kGrid_Reach; ++i)
      ASSERT_NEAR(part[size_t(i)], whole[size_t(from + i)], 1e-6) << from << " + " << i;
  }
}

// A long heat recorded on a busy PC, read a block of records at a time:
// stepped end to end, or jumped about in, every frame gets the place the
// whole heat gives it, so consecutive frames always step forward, also
// where two blocks meet.
TEST_F(TimebaseTest, AHeatReadInBlocksStepsAsOne) {
  const int frames = 6 * kvvf::Record_Grid::kBlock + 100;
  const kvtest::Stamped_Heat busy = kvtest::Stamp(kvtest::Busy_Plan(40, frames + 40, 3));
  kvheat::Heat h = Read_Heat();
  h.width = 16;
  h.height = 16;
  h.paint = kvheat::Flat(0x404040);
  for (int i = 0; i < frames; ++i) h.mills.push_back(*busy.stamps[size_t(i)]);
  const QString path = Write_Heat(QStringLiteral("busy.qd3"), h);
  const std::vector<std::optional<int32_t>> stamps(busy.stamps.begin(),
                                                   busy.stamps.begin() + frames);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  const std::vector<double> whole = v.Timebase().Grid_Offsets(stamps);
  const auto offset_of = [&](int32_t n) {
    v.Read_RGB_sample(n, false);
    const std::optional<double> o = v.QD3_Grid_Offset();
    EXPECT_TRUE(o.has_value()) << n;
    return o.value_or(999);
  };
  // Jumps first, from the end back, so no block is known before.
  constexpr int32_t kBlock = kvvf::Record_Grid::kBlock;
  for (int32_t n : {frames, 1, 3 * kBlock + 1, 3 * kBlock, frames / 2})
    EXPECT_NEAR(offset_of(n), whole[size_t(n - 1)], 1e-6) << n;
  double previous = 0;
  for (int32_t n = 1; n <= frames; ++n) {
    const double offset = offset_of(n);
    ASSERT_NEAR(offset, whole[size_t(n - 1)], 1e-6) << n;
    const double time = *stamps[size_t(n - 1)] + offset;
    if (n > 1) ASSERT_GE(time - previous, 40 - 0.2) << n;
    previous = time;
  }
}

TEST(FrameTimebase, WithoutAUsableHeaderRateTheRecordsTell) {
  using S = Frame_Timebase::Source;
  const Rate_Case cases[] = {
      {"0", {20, 20, 20, 20}, 20, S::Records},
      {"1000", {17, 17, 16, 17, 17, 16}, 50 / 3.0, S::Records},  // 16.7 ms: 60 fps
      {"000", {33, 33, 34, 33, 33, 34}, 100 / 3.0, S::Records},
      // One stall and one frame without a delta leave the median alone.
      {"n/a", {40, 41, 39, 1200, 0, 40, 40}, 40, S::Records},
      {"", {40, 40}, 40, S::Records},
      {"5", {33, 34, 33}, 100 / 3.0, S::Records},
      // A period that is no whole rate stays as measured.
      {"0", {47, 47, 47}, 47, S::Records},
      // Nothing to go by: the common 25 frames a second.
      {"0", {}, 40, S::Assumed},
      {"0", {40}, 40, S::Assumed},
  };
  for (const Rate_Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.fps + '"');
    const Frame_Timebase tb = Frame_Timebase::Derive(QString::fromLatin1(c.fps), false, c.deltas);
    EXPECT_NEAR(tb.Frame_Mill(), c.frame_mill, 1e-9);
    EXPECT_EQ(tb.Origin(), c.source);
    EXPECT_TRUE(tb.Note().startsWith(QStringLiteral("Frame rate \"%1\" in the header is not usable")
                                         .arg(QString::fromLatin1(c.fps))))
        << tb.Note().toStdString();
  }
}

TEST_F(TimebaseTest, HeatWithoutAUsableRateOpensWithTheRecordsPeriodAndLogsIt) {
  struct Case {
    const char* name;
    const char* replace;  // the header's rate element becomes this
  };
  for (const Case& c : {Case{"zero", "<RGB_fps>0</RGB_fps>"},
                        Case{"absurd", "<RGB_fps>1000</RGB_fps>"}, Case{"missing", ""}}) {
    SCOPED_TRACE(c.name);
    kvheat::Heat s = Read_Heat();
    s.fps = 50;
    s.frames = 8;
    s.header = [&c](cls_VideoFile_handler& v) {
      QString xml = v.XML_Header().XML_string();
      xml.replace(QStringLiteral("<RGB_fps>50</RGB_fps>"), QString::fromLatin1(c.replace));
      v.XML_Header().XML_string(xml);
    };
    const QString path = Write_Heat(QString::fromLatin1(c.name) + QStringLiteral(".qd3"), s);
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
    const Frame_Timebase tb = v.Timebase();
    EXPECT_DOUBLE_EQ(tb.Frame_Mill(), 20);
    EXPECT_EQ(tb.Origin(), Frame_Timebase::Source::Records);
    EXPECT_EQ(v.Num_fields(), 8);
    EXPECT_EQ(v.mill_per_Frame(), 20);
    EXPECT_TRUE(Event_Log().contains(tb.Note() + QStringLiteral(": ") + path));
  }
  // A usable rate logs nothing; nor does a new heat without records yet (its
  // rate is written when the first segment ends), whose start reads it.
  kvheat::Heat fresh = Read_Heat();
  fresh.fps = 50;
  fresh.frames = 0;
  fresh.header = [](cls_VideoFile_handler& v) {
    QString xml = v.XML_Header().XML_string();
    xml.replace(QStringLiteral("<RGB_fps>50</RGB_fps>"), QStringLiteral("<RGB_fps>0</RGB_fps>"));
    v.XML_Header().XML_string(xml);
  };
  for (const QString& quiet :
       {Write_Heat(QStringLiteral("good.qd3")), Write_Heat(QStringLiteral("fresh.qd3"), fresh)}) {
    cls_VideoFile_handler v;
    v.File_name(quiet);
    v.Open_RGB_File();
    EXPECT_TRUE(v.File_open()) << quiet.toStdString();
    EXPECT_FALSE(Event_Log().contains(quiet)) << quiet.toStdString();
  }
}

TEST_F(TimebaseTest, PlayPaceIsOneWholeFrameOfTheTimeBase) {
  struct Case {
    const char* name;
    const char* fps;
    int16_t ms;
  } cases[] = {{"a.qd3", "25", 40},  {"a.qd3", "30", 33},   {"a.qd3", "50", 20},
               {"a.qd3", "60", 17},  {"a.qd3", "fast", 40}, {"a.qd2", "31", 32},
               {"a.sdv", "000", 40}, {"a.qd4", "25", 20},   {"a.dv", "50", 0},
               {"a.QD3", "25", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ' ' + c.fps);
    cls_VideoFile_handler v;
    Prepare(v, QString::fromLatin1(c.name));
    v.XML_Header().RGB_fps(QString::fromLatin1(c.fps));
    // Without a heat read, the kinds that keep a rate in their header pace
    // by it; the others have no time base yet.
    EXPECT_EQ(v.mill_per_Frame(), c.ms);
  }
}

TEST_F(TimebaseTest, OpenedHeatKeepsItsTimeBaseWhateverTheHeaderSaysLater) {
  kvheat::Heat s = Read_Heat();
  s.fps = 50;
  s.frames = 50;
  const QString path = Write_Heat(QStringLiteral("heat.QD3"), s);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  v.XML_Header().RGB_fps(QStringLiteral("25"));
  EXPECT_EQ(v.mill_per_Frame(), 20);  // also for a suffix in capitals
  EXPECT_EQ(v.Seconds(), 1);          // 50 frames of 20 ms
  v.Close_File();
  EXPECT_EQ(v.mill_per_Frame(), 0);
}

TEST_F(TimebaseTest, MeasuredRateAndSeconds) {
  cls_VideoFile_handler v;
  Prepare(v, QStringLiteral("a.qd3"));
  v.XML_Header().RGB_fps(QStringLiteral("50"));
  EXPECT_EQ(v.Measured_fps(), 50);
  v.Measured_fps(25);
  EXPECT_EQ(v.XML_Header().RGB_fps(), "25");
  v.XML_Header().RGB_fps(QStringLiteral("n/a"));
  EXPECT_THROW(v.Measured_fps(), vb::Error);
  for (auto [frames, seconds] : {std::pair{62, 2}, {63, 3}, {37, 1}, {38, 2}, {0, 0}}) {
    v.XML_Header().Frames_no(frames);
    EXPECT_EQ(v.Seconds(), seconds) << frames;
  }
}

TEST_F(TimebaseTest, PerFrameValuesOfTheRecordHeld) {
  const QByteArray recs = Record(4000, 1234, Frame_Jpeg(1, 48, 64),
                                 [](QD3SampleRecord& r) { r.Capture_Delta = 40000; }) +
                          Record(4000, 110, Frame_Jpeg(2, 48, 64), [](QD3SampleRecord& r) {
                            r.Capture_Delta = -40000;
                            r.Quality = 70;
                          });
  const QString path = Hand_Made(
      QStringLiteral("t.qd3"),
      [](Cls_XML_header& h) {
        h.Frames_no(2);
        h.L_RGB_Sample_Size(4056);
      },
      recs);
  cls_VideoFile_handler v;
  EXPECT_EQ(v.QD3_Capture_mill(), 0);
  v.File_name(path);
  v.Open_RGB_File();
  v.Read_RGB_sample(1, false);
  // A stalled capture's delta reads as the largest 16-bit value, not an error.
  EXPECT_EQ(v.QD3_Capture_Delta(), 32767);
  EXPECT_EQ(v.Rounded_Capture_Time(), 1230);
  EXPECT_EQ(v.QD3_JPEG_Size(), Frame_Jpeg(1, 48, 64).size());
  v.Read_RGB_sample(2, false);
  EXPECT_EQ(v.QD3_Capture_Delta(), -32768);
  EXPECT_EQ(v.QD3_Compression_Quality(), 70);
  EXPECT_EQ(v.Rounded_Capture_Time(), 110);
}

TEST_F(TimebaseTest, OlderTimeMembers) {
  cls_VideoFile_handler v;
  EXPECT_EQ(v.impact_pos(), 0);
  EXPECT_EQ(v.Frame_Rate(), 0);
  EXPECT_EQ(v.Frame_time(), 0);
  EXPECT_FLOAT_EQ(v.Player_Time(), 0);
  EXPECT_FALSE(v.has_Base_Time());
  v.Set_Base_time(true);
  EXPECT_FALSE(v.has_Base_Time());
  EXPECT_EQ(v.Current_net(), 1);
}
