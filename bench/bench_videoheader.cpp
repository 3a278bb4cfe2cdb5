// The header record: a segment end sets a few counters and rewrites the whole
// header; judging writes one lane result and rewrites it; opening parses it.
#include <benchmark/benchmark.h>

#include "videoheader/cls_xml_header.h"

// Builds a header on the heap with rgb set and Create_Header already run, so the benchmarks below
// time one step on a finished header; each caller deletes it after its loop.
static Cls_XML_header* NewRegatta() {
  auto* h = new Cls_XML_header;
  h->rgb(true);
  h->Create_Header();
  return h;
}

static void BM_CreateHeader(benchmark::State& state) {
  Cls_XML_header h;
  h.rgb(true);
  // The same object is filled again on every iteration, so the time includes redoing a header that
  // already exists.
  for (auto _ : state) h.Create_Header();
}
BENCHMARK(BM_CreateHeader);

static void BM_Serialise(benchmark::State& state) {
  Cls_XML_header* h = NewRegatta();
  for (auto _ : state) benchmark::DoNotOptimize(h->XML_bytes());
  delete h;
}
BENCHMARK(BM_Serialise);

static void BM_Parse(benchmark::State& state) {
  Cls_XML_header* h = NewRegatta();
  const QByteArray bytes = h->XML_bytes();
  // The bytes are serialised once before the loop, and each iteration parses that same document
  // back into the header.
  for (auto _ : state) h->XML_bytes(bytes);
  delete h;
}
BENCHMARK(BM_Parse);

static void BM_HeatResultSet(benchmark::State& state) {
  Cls_XML_header* h = NewRegatta();
  int16_t lane = 0;
  for (auto _ : state) {
    h->Heat_result(1, lane, 61234);
    // The mask keeps lane in 0 to 15: after 15, (15 + 1) & 15 gives 0, so the sixteen lanes are
    // written in turn.
    lane = static_cast<int16_t>((lane + 1) & 15);
  }
  delete h;
}
BENCHMARK(BM_HeatResultSet);

static void BM_SimpleGet(benchmark::State& state) {
  Cls_XML_header* h = NewRegatta();
  for (auto _ : state) benchmark::DoNotOptimize(h->RGB_Compressed_min_Size());
  delete h;
}
BENCHMARK(BM_SimpleGet);

static void BM_LanePositionGet(benchmark::State& state) {
  Cls_XML_header* h = NewRegatta();
  int16_t lane = 0;
  for (auto _ : state) {
    // Reads cycle over lanes 0 to 15 the same way as the writes above.
    benchmark::DoNotOptimize(h->Lane_pos_Y(lane));
    lane = static_cast<int16_t>((lane + 1) & 15);
  }
  delete h;
}
BENCHMARK(BM_LanePositionGet);

BENCHMARK_MAIN();
