// The replay station's road through a heat: open the file, then read,
// decode and draw frames in random order. Compared with the bare TurboJPEG
// decode of the same pictures, timed alternately in one loop, a frame read,
// decoded and drawn into a box of its size should cost under 5 % more
// ("ratio"); and opening should not grow with the number of frames.
//
//   bench_qd3_read [--frames N] [google benchmark flags]
//
// The set-up writes three heats through the writing path and removes them
// at the end: N frames of 440 x 1080 (default 30000, about 1 GB), 300 of
// them, and N / 20 frames of 1920 x 1080.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_paired.h"
#include "core/globals.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 1080;
constexpr int kWide = 1920;
constexpr int kPictures = 16;  // distinct pictures, appended in turn

int g_Frames = 30000;
QString g_Large, g_Small, g_Wide;
std::map<int, std::vector<std::vector<uint8_t>>> g_Jpegs;  // by width

// The heat: finish-line pictures of a 50 fps camera, kPictures of them
// appended in turn.
kvheat::Heat Heat_Of(int width, int frames) {
  kvheat::Heat h = kvheat::Benchmark_Heat(frames, width, kHeight);
  h.paint = kvheat::Finish_Scene();
  h.distinct = kPictures;
  return h;
}

void Make_Pictures(int width) {
  const kvheat::Heat h = Heat_Of(width, kPictures);
  for (int p = 1; p <= kPictures; ++p) g_Jpegs[width].push_back(kvheat::Frame_Jpeg(h, p));
}

void Write_Heat(const QString& path, int width, int frames) {
  if (!kvheat::Write(path, Heat_Of(width, frames)))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

double Seconds_Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Open(benchmark::State& state, const QString* path) {
  cls_VideoFile_handler v;
  v.File_name(*path);
  int32_t frames = 0;
  for (auto _ : state) {
    v.Open_RGB_File();
    if (!v.File_open()) state.SkipWithError("open failed");
    state.PauseTiming();
    frames = v.num_Frames();
    v.Close_File();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK_CAPTURE(BM_Open, heat_300, &g_Small)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, heat_large, &g_Large)->Unit(benchmark::kMillisecond);

// A random frame of a heat read, decoded and drawn into a box of the
// picture's size (with fields: one field of it, either at random), against
// the bare decode of the same frame's JPEG into the same kind of picture
// buffer, alternately.
void BM_RandomFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const bool fields = state.range(1) != 0;
  cls_VideoFile_handler v;
  v.File_name(width == kWide ? g_Wide : g_Large);
  v.Open_RGB_File();
  cDIBSection box, bare_target;
  box.Create(width, kHeight);
  bare_target.Create(width, kHeight);
  tjhandle tj = tjInitDecompress();
  std::mt19937 rng(11);
  const int frames = v.num_Frames();
  const auto& jpegs = g_Jpegs[width];
  int n = 1;
  bench::Paired(
      state,
      [&] {
        if (!fields)
          v.Draw_RGB_frame(n, *box.hDC());
        else
          v.Draw_RGB_Field(2 * n - int(rng() % 2), *box.hDC());
        if (g_Current_File.RGB_Read_Error) state.SkipWithError("read failed");
      },
      [&] {
        const auto& j = jpegs[static_cast<size_t>(n % kPictures)];
        int jw, jh, ss, cs;
        tjDecompressHeader3(tj, j.data(), j.size(), &jw, &jh, &ss, &cs);
        tjDecompress2(tj, j.data(), j.size(), bare_target.DIBSectionBitsPtr(), jw,
                      bare_target.BytesPerScanLine(), jh, TJPF_BGR, TJFLAG_BOTTOMUP);
      },
      [&] { n = 1 + static_cast<int>(rng() % static_cast<unsigned>(frames)); });
  tjDestroy(tj);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomFrame)
    ->ArgNames({"width", "fields"})
    ->Args({kWidth, 0})
    ->Args({kWidth, 1})
    ->Args({kWide, 0})
    ->Args({kWide, 1})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// The race time's share of a jump to a random frame: the record's stamps
// read (no picture) and the frame put on the grid of its run. "fresh" opens
// the heat anew each time, so nothing of an earlier jump is known.
void BM_RandomTime(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  cls_VideoFile_handler v;
  v.File_name(g_Large);
  v.Open_RGB_File();
  std::mt19937 rng(5);
  const int frames = v.num_Frames();
  double sum = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      v.Close_File();
      v.Open_RGB_File();
      state.ResumeTiming();
    }
    v.Read_RGB_sample(1 + static_cast<int>(rng() % static_cast<unsigned>(frames)), false);
    if (g_Current_File.RGB_Read_Error) state.SkipWithError("read failed");
    sum += v.QD3_Grid_Offset().value_or(0);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomTime)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The road: 1000 random frames, timed as a whole.
void Report_Thousand_Frames() {
  const auto t0 = std::chrono::steady_clock::now();
  cls_VideoFile_handler v;
  v.File_name(g_Large);
  v.Open_RGB_File();
  const double open_s = Seconds_Since(t0);
  cDIBSection box;
  box.Create(kWidth, kHeight);
  std::mt19937 rng(3);
  const auto t1 = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i)
    v.Draw_RGB_frame(1 + static_cast<int>(rng() % static_cast<unsigned>(v.num_Frames())),
                     *box.hDC());
  const double s = Seconds_Since(t1);
  std::printf("heat of %d frames (%.0f MB): open %.2f ms; 1000 random frames %.1f frames/s\n",
              v.num_Frames(), QFile(g_Large).size() / 1e6, 1000 * open_s, 1000 / s);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--frames" && i + 1 < argc) {
      g_Frames = std::max(2, std::atoi(argv[++i]));
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  g_Program.Compiled = true;
  g_Large = QDir::tempPath() + QStringLiteral("/bench_qd3_read_large.qd3");
  g_Small = QDir::tempPath() + QStringLiteral("/bench_qd3_read_small.qd3");
  g_Wide = QDir::tempPath() + QStringLiteral("/bench_qd3_read_wide.qd3");
  Make_Pictures(kWidth);
  Make_Pictures(kWide);
  const auto t0 = std::chrono::steady_clock::now();
  Write_Heat(g_Large, kWidth, g_Frames);
  Write_Heat(g_Small, kWidth, 300);
  Write_Heat(g_Wide, kWide, std::max(2, g_Frames / 20));
  std::printf("set-up: heats written in %.1f s\n", Seconds_Since(t0));
  Report_Thousand_Frames();
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QFile::remove(g_Large);
  QFile::remove(g_Small);
  QFile::remove(g_Wide);
  return 0;
}
