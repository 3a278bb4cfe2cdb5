// Core helpers that stand in per-frame code paths.
#include <benchmark/benchmark.h>

#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"

static void BM_DisplayMillTime(benchmark::State& state) {
  int32_t ms = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Non_dependant::Display_Mill_Time(ms, true));
    ms += 37;
  }
}
BENCHMARK(BM_DisplayMillTime);

static void BM_RgbToHsl(benchmark::State& state) {
  HslColor hsl;
  int32_t c = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Non_dependant::RGB_To_HSL(hsl, c));
    c = (c + 0x010305) & 0xFFFFFF;
  }
}
BENCHMARK(BM_RgbToHsl);

// With no viewer a trace call must cost next to nothing.
static void BM_TraceWithoutViewer(benchmark::State& state) {
  for (auto _ : state) Module_dependant::Trace_Text(QStringLiteral("*frame"));
}
BENCHMARK(BM_TraceWithoutViewer);

BENCHMARK_MAIN();
