// The replay station's road through a heat: open the file, then read,
// decode and draw frames in random order. Compared with the bare TurboJPEG
// decode of the same pictures, a drawn frame should cost under 10 % more,
// and opening should not grow with the number of frames.
//
//   bench_qd3_read [--frames N] [google benchmark flags]
//
// The set-up writes two heats of 440 x 1080 frames through the writing path
// (N frames, default 30000, about 1 GB; and 300 frames) and removes them at
// the end.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "core/globals.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 1080;
constexpr int kPictures = 16;  // distinct pictures, appended in turn

int g_Frames = 30000;
QString g_Large, g_Small;
std::vector<std::vector<uint8_t>> g_Jpegs;

void Make_Pictures() {
  cDIBSection dib;
  dib.Create(kWidth, kHeight);
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> out(cls_VideoFile_handler::kJpegBufferSize);
  for (int p = 0; p < kPictures; ++p) {
    bench::Paint_Scene(dib, p);
    int32_t size = static_cast<int32_t>(out.size());
    codec.Save_JPG_To_Memory(dib, out.data(), size, 80);
    g_Jpegs.emplace_back(out.begin(), out.begin() + size);
  }
}

void Write_Heat(const QString& path, int frames) {
  QFile::remove(path);
  size_t largest = 0;
  for (const auto& j : g_Jpegs) largest = std::max(largest, j.size());
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Create_File();
  v.Cropped_X(kWidth);
  v.Cropped_Y(kHeight);
  v.Create_QD3_header();
  v.Set_JPG_Maxsize(static_cast<int32_t>(largest + largest / 8));
  v.Write_XML_Header();
  v.Position_at_End();
  for (int f = 1; f <= frames; ++f) {
    const auto& j = g_Jpegs[static_cast<size_t>(f % kPictures)];
    v.Append_Compressed_RGB_Frame(36000000 + 20 * f, 20 * f, 20, 80, static_cast<int32_t>(j.size()),
                                  j.data(), f);
  }
  v.Close_File();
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

// Bare TurboJPEG: the same pictures decoded bottom-up into one buffer.
void BM_BareTurboJpegDecode(benchmark::State& state) {
  tjhandle tj = tjInitDecompress();
  const int stride = (kWidth * 3 + 3) & ~3;
  std::vector<uint8_t> out(static_cast<size_t>(stride) * kHeight);
  std::mt19937 rng(7);
  for (auto _ : state) {
    const auto& j = g_Jpegs[rng() % kPictures];
    tjDecompress2(tj, j.data(), j.size(), out.data(), kWidth, stride, kHeight, TJPF_BGR,
                  TJFLAG_BOTTOMUP);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareTurboJpegDecode)->Unit(benchmark::kMillisecond);

// A random frame of the large heat read, decoded and drawn into a box of the
// picture's size; also the second field of that frame.
void BM_RandomFrame(benchmark::State& state) {
  cls_VideoFile_handler v;
  v.File_name(g_Large);
  v.Open_RGB_File();
  cDIBSection box;
  box.Create(kWidth, kHeight);
  std::mt19937 rng(11);
  const int frames = v.num_Frames();
  for (auto _ : state) {
    const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(frames));
    if (state.range(0) == 0) {
      v.Draw_RGB_frame(n, *box.hDC());
    } else {
      v.Draw_RGB_Field(2 * n - 1, *box.hDC());
      v.Draw_RGB_Field(2 * n, *box.hDC());
    }
    if (g_Current_File.RGB_Read_Error) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomFrame)->Arg(0)->ArgName("fields")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomFrame)->Arg(1)->ArgName("fields")->Unit(benchmark::kMillisecond);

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
  Make_Pictures();
  const auto t0 = std::chrono::steady_clock::now();
  Write_Heat(g_Large, g_Frames);
  Write_Heat(g_Small, 300);
  std::printf("set-up: heats written in %.1f s\n", Seconds_Since(t0));
  Report_Thousand_Frames();
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QFile::remove(g_Large);
  QFile::remove(g_Small);
  return 0;
}
