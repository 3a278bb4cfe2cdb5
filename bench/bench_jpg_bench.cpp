// Time of one JPEG compression at quality 80 for the capture crops, as the
// start-up report measures it, and the report's own cost per crop.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "capture/class_jpg_bench.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"

namespace {

// This times the bare codec call on a prepared picture, separate from the report's own work.
void BM_Compress(benchmark::State& state) {
  Class_JPG_Bench prepare;
  int32_t width = static_cast<int32_t>(state.range(0));
  int32_t height = static_cast<int32_t>(state.range(1));
  prepare.JPG_Bench(width, height);  // warms the codec and checks the room
  cDIBSection picture;
  picture.Create(width, height);
  // A gradient of (x·7 + y·3) % 200 across every byte of each row: at x = 1, y = 1 the byte is 10,
  // and values stay within 0 to 199.
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row =
        picture.DIBSectionBitsPtr() + static_cast<size_t>(y) * picture.BytesPerScanLine();
    for (int32_t x = 0; x < width * 3; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 3) % 200);
  }
  mIntelJPEGLibrary codec;
  // 8,000,000 bytes is more than 1920 × 1080 × 3 = 6,220,800, the raw size of the largest
  // registered crop.
  std::vector<uint8_t> buffer(8000000);
  for (auto _ : state) {
    // The size is reset on each pass because the codec writes back the length it produced.
    int32_t size = static_cast<int32_t>(buffer.size());
    codec.Save_JPG_To_Memory(picture, buffer.data(), size, 80);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_Compress)->Args({440, 1080})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_JPG_Bench(benchmark::State& state) {
  Class_JPG_Bench bench;
  for (auto _ : state) {
    int32_t width = static_cast<int32_t>(state.range(0));
    int32_t height = static_cast<int32_t>(state.range(1));
    benchmark::DoNotOptimize(bench.JPG_Bench(width, height));
  }
  // The counter takes the JPEG size from the last JPG_Bench call in the loop.
  state.counters["jpeg_bytes"] = bench.Last_JPEG_Size();
}
BENCHMARK(BM_JPG_Bench)->Args({440, 1080})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A QCoreApplication exists before any benchmark runs, for the Qt classes the codec and
  // JPG_Bench use.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
