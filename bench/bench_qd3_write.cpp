// The capture station's per-frame road into a heat file: encode the cropped
// picture to JPEG and append it as one record, directly (the JPEG handed
// over) or buffered (the frame taken from the RAM buffer). Compared with the
// bare TurboJPEG encode of the same picture, timed alternately in one loop,
// either road should add under 5 % ("ratio").
//
//   bench_qd3_write [--out PATH] [--frames N] [--width W] [--height H]
//                   [--fps F] [--benchmark_...]
//
// First writes a heat of N frames of a W x H picture to PATH (kept for other
// tools to check) and prints its frames per second and MB/s, then runs the
// benchmarks for 440 x 1080 and 1920 x 1080. The heat is the one a camera of
// F frames a second would give (50 by default: progressive; 45 and below:
// interlaced, as a capture marks it), its header holding that rate.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_paired.h"
#include "core/globals.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "support/heat_builder.h"
#include "videofile/frame_buffer.h"
#include "videofile/jpeg_room.h"
#include "videofile/video_file_handler.h"

namespace {

struct Options {
  QString out;
  int frames = 500;
  int width = 440;
  int height = 1080;
  int fps = 50;
};

QString Temp_Heat(const char* name) {
  return QDir::tempPath() + u'/' + QLatin1String(name);
}

// One heat file being written the capture window's way; Start begins it
// afresh.
class Heat {
 public:
  Heat(const QString& path, const kvheat::Heat& heat, int32_t room)
      : path_(path), heat_(heat), room_(room) {
    Start();
  }
  void Start() {
    writer_.reset();
    writer_ = std::make_unique<kvheat::Writer>(path_, heat_, room_);
    if (!writer_->Ok()) std::fprintf(stderr, "cannot write %s\n", qPrintable(path_));
  }
  bool Append(int frame, const uint8_t* jpeg, int32_t size) {
    return writer_->Append(frame, jpeg, size);
  }
  int32_t Record_Size() const { return writer_->Record_Size(); }
  void Finish() { writer_->Finish(); }
  cls_VideoFile_handler& Handler() { return writer_->File(); }

 private:
  QString path_;
  kvheat::Heat heat_;
  int32_t room_;
  std::unique_ptr<kvheat::Writer> writer_;
};

// The room the capture would lock at heat start for this picture.
int32_t Room_For(cDIBSection& dib, mIntelJPEGLibrary& codec, std::vector<uint8_t>& buffer) {
  int32_t size = static_cast<int32_t>(buffer.size());
  codec.Save_JPG_To_Memory(dib, buffer.data(), size, 80);
  return kv::qd3::Rounded_Capacity(size + size / 4);
}

void Write_Heat(const Options& o) {
  const kvheat::Heat plan =
      kvheat::Benchmark_Heat(o.frames, o.width, o.height, static_cast<int16_t>(o.fps));
  cDIBSection dib;
  dib.Create(o.width, o.height);
  plan.paint(dib, 1);
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> jpeg(cls_VideoFile_handler::kJpegBufferSize);
  Heat heat(o.out, plan, Room_For(dib, codec, jpeg));
  int written = 0;
  double encode_s = 0, append_s = 0;
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  for (int f = 1; f <= o.frames; ++f) {
    if (f % 25 == 0) plan.paint(dib, f);  // a new picture now and then, not timed
    const auto t0 = Clock::now();
    int32_t size = static_cast<int32_t>(jpeg.size());
    codec.Save_JPG_To_Memory(dib, jpeg.data(), size, 80);
    const auto t1 = Clock::now();
    written += heat.Append(f, jpeg.data(), size) ? 1 : 0;
    const auto t2 = Clock::now();
    encode_s += seconds(t0, t1);
    append_s += seconds(t1, t2);
  }
  const auto c0 = Clock::now();
  heat.Finish();
  const double finish_s = seconds(c0, Clock::now());  // header rewrite and data sync
  const double s = encode_s + append_s + finish_s;
  const double mb = double(written) * heat.Record_Size() / 1e6;
  std::printf("heat %s: %d of %d frames, %dx%d at %d fps %s, record %d bytes\n", qPrintable(o.out),
              written, o.frames, o.width, o.height, o.fps,
              kvheat::Interlaced(plan) ? "interlaced" : "progressive", heat.Record_Size());
  std::printf(
      "  %.1f frames/s, %.1f MB/s; per frame: encode %.3f ms, append %.3f ms (+%.1f %%);"
      " segment end %.1f ms\n",
      written / s, mb / s, 1000 * encode_s / o.frames, 1000 * append_s / o.frames,
      100 * append_s / encode_s, 1000 * finish_s);
}

// Bare TurboJPEG: the same picture, the same settings, no file.
class Bare_Encoder {
 public:
  Bare_Encoder(const cDIBSection& dib)
      : dib_(dib), tj_(tjInitCompress()), out_(tjBufSize(dib.Width(), dib.Height(), TJSAMP_420)) {}
  ~Bare_Encoder() { tjDestroy(tj_); }
  Bare_Encoder(const Bare_Encoder&) = delete;
  Bare_Encoder& operator=(const Bare_Encoder&) = delete;
  void operator()() {
    unsigned char* p = out_.data();
    unsigned long size = out_.size();
    tjCompress2(tj_, dib_.DIBSectionBitsPtr(), dib_.Width(), dib_.BytesPerScanLine(), dib_.Height(),
                TJPF_BGR, &p, &size, TJSAMP_420, 80, TJFLAG_NOREALLOC | TJFLAG_BOTTOMUP);
    benchmark::DoNotOptimize(size);
  }

 private:
  const cDIBSection& dib_;
  tjhandle tj_;
  std::vector<uint8_t> out_;
};

// Starts the scratch heat afresh every `every` frames, outside the timing.
// Seldom: a heat is one growing file, and the writes just after a file was
// made and the last one removed measured slower than those that follow.
void Keep_Small(Heat& heat, int frame, int every) {
  if (frame % every == 0) heat.Start();
}

void Finish_Run(benchmark::State& state, Heat& heat) {
  heat.Finish();
  QFile::remove(Temp_Heat("bench_qd3_write_run.qd3"));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(heat.Record_Size()));
}

// The direct road (the capture window's): the adapter encodes into the
// capture's buffer and the JPEG is appended as one record; against the bare
// encode, alternately. The capture keeps a buffer of the codec's worst case,
// which the codec writes into as the bare encode does.
void BM_Direct_Append(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  cDIBSection dib;
  dib.Create(w, h);
  kvheat::Finish_Scene()(dib, 1);
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> jpeg(static_cast<size_t>(mIntelJPEGLibrary::Worst_Case_Size(w, h)));
  Heat heat(Temp_Heat("bench_qd3_write_run.qd3"), kvheat::Benchmark_Heat(0, w, h),
            Room_For(dib, codec, jpeg));
  Bare_Encoder bare(dib);
  int frame = 0;
  bench::Paired(
      state,
      [&] {
        int32_t size = static_cast<int32_t>(jpeg.size());
        codec.Save_JPG_To_Memory(dib, jpeg.data(), size, 80);
        heat.Append(++frame, jpeg.data(), size);
      },
      [&] { bare(); }, [&] { Keep_Small(heat, frame + 1, 2000); });
  Finish_Run(state, heat);
}
BENCHMARK(BM_Direct_Append)
    ->Args({440, 1080})
    ->Args({1920, 1080})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// The capture engine's RAM buffer as the buffered road reads it: every
// frame number gives the same picture.
class One_Picture_Buffer : public kv::RgbFrameBuffer {
 public:
  explicit One_Picture_Buffer(const cDIBSection& dib) {
    frame_.Video_Adress = dib.DIBSectionBitsPtr();
  }
  int32_t Count() const override { return 1 << 30; }
  const kv::BufferedFrame* Item(int32_t n) const override { return n >= 1 ? &frame_ : nullptr; }

 private:
  kv::BufferedFrame frame_;
};

// The buffered road: a frame of the RAM buffer encoded under the record's
// room and appended; against the bare encode of the same pixels, alternately.
void BM_Buffered_Append(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  cDIBSection dib;
  dib.Create(w, h);
  kvheat::Finish_Scene()(dib, 1);
  One_Picture_Buffer frames(dib);
  g_Frame_Buffers = &frames;
  Heat heat(Temp_Heat("bench_qd3_write_run.qd3"), kvheat::Benchmark_Heat(0, w, h), 0);
  heat.Handler().Initial_Quality(80);
  heat.Handler().Calculate_Compressed_Size(frames);  // the room, kept for the files after
  Bare_Encoder bare(dib);
  int frame = 0;
  bench::Paired(
      state, [&] { heat.Handler().Append_RGB_Frame(++frame); }, [&] { bare(); },
      [&] { Keep_Small(heat, frame + 1, 2000); });
  if (heat.Handler().Refused_Frames_num() > 0) state.SkipWithError("frames were refused");
  g_Frame_Buffers = nullptr;
  Finish_Run(state, heat);
}
BENCHMARK(BM_Buffered_Append)
    ->Args({440, 1080})
    ->Args({1920, 1080})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// The append alone: one copy into the record and one write.
void BM_AppendOnly(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  cDIBSection dib;
  dib.Create(w, h);
  kvheat::Finish_Scene()(dib, 1);
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> jpeg(cls_VideoFile_handler::kJpegBufferSize);
  Heat heat(Temp_Heat("bench_qd3_write_run.qd3"), kvheat::Benchmark_Heat(0, w, h),
            Room_For(dib, codec, jpeg));
  int32_t size = static_cast<int32_t>(jpeg.size());
  codec.Save_JPG_To_Memory(dib, jpeg.data(), size, 80);
  int frame = 0;
  for (auto _ : state) {
    heat.Append(++frame, jpeg.data(), size);
    if (frame % 2000 == 0) {
      state.PauseTiming();
      heat.Start();
      state.ResumeTiming();
    }
  }
  Finish_Run(state, heat);
}
BENCHMARK(BM_AppendOnly)->Args({440, 1080})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

const char kUsage[] =
    "usage: bench_qd3_write [--out PATH] [--frames N] [--width W] [--height H] [--fps F]\n"
    "                       [--benchmark_...]\n"
    "  Writes a heat of N frames (500) of W x H pictures (440 x 1080) to PATH\n"
    "  (bench_qd3_write.qd3 in the temporary folder), as a camera of F frames a\n"
    "  second (50; 45 and below are interlaced) gives it, then runs the benchmarks.\n"
    "  Options beginning --benchmark_ go to Google Benchmark.\n";

// Our options, taken out of the command line; the benchmark library's are
// kept for it. Nothing for --help (`help` then set) or for an option
// neither knows (named in `bad`).
std::optional<Options> Parse(int argc, char** argv, std::vector<char*>& rest, bool& help,
                             std::string& bad) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      help = true;
      return std::nullopt;
    } else if (a == "--out" && has_value) {
      o.out = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--frames" && has_value) {
      o.frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--width" && has_value) {
      o.width = std::max(8, std::atoi(argv[++i]));
    } else if (a == "--height" && has_value) {
      o.height = std::max(8, std::atoi(argv[++i]));
    } else if (a == "--fps" && has_value) {
      o.fps = std::clamp(std::atoi(argv[++i]), 1, 250);
    } else if (a.rfind("--benchmark_", 0) == 0) {
      rest.push_back(argv[i]);
    } else {
      bad = a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Usage and nothing written for --help or anything unknown.
  std::vector<char*> rest{argv[0]};
  bool help = false;
  std::string bad;
  const std::optional<Options> parsed = Parse(argc, argv, rest, help, bad);
  if (!parsed) {
    if (!help)
      std::fprintf(stderr, "bench_qd3_write: unknown option or missing value: %s\n", bad.c_str());
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  Options o = *parsed;
  int app_argc = 1;
  QGuiApplication app(app_argc, argv);
  if (o.out.isEmpty()) o.out = Temp_Heat("bench_qd3_write.qd3");
  Write_Heat(o);

  int bench_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&bench_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
