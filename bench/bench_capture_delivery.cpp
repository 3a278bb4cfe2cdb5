// Per-frame cost of getting a 1920x1080 camera frame to the sink: the copy
// into the pool (turning rows bottom-up, as the GStreamer path does) and the
// queued hand-over to the UI thread. Also the synthetic camera's drawing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <vector>

#include "platform/frame_delivery.h"
#include "platform/synthetic_camera.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Counts every frame the delivery hands over, and sums one byte of each so the reads are used.
struct CountingSink : kv::FrameSink {
  void OnFrame(const kv::CaptureFrame& frame) override {
    // Reads the middle byte of the frame, so the pixels must really be there; the sum goes to
    // DoNotOptimize at the end.
    sum += frame.pixels[frame.length / 2];
    ++frames;
  }
  uint64_t sum = 0;
  int64_t frames = 0;
};

void BM_DeliverFrame1080(benchmark::State& state) {
  const int stride = kv::Rgb24Stride(kWidth);
  std::vector<uint8_t> camera(static_cast<size_t>(stride) * kHeight, 90);
  kv::FrameDelivery delivery;
  CountingSink sink;
  delivery.SetSink(&sink);
  delivery.Open(kWidth, kHeight);
  int64_t n = 0;
  for (auto _ : state) {
    // Each frame gets a timestamp 400000 above the one before.
    kv::FrameDelivery::Slot* slot = delivery.Begin(n++ * 400000);
    if (!slot) state.SkipWithError("frame dropped");
    kv::CopyRowsFlipped(camera.data(), stride, slot->pixels, slot->stride, kWidth * 3, kHeight);
    delivery.Publish(slot);
    // The hand-over is queued, so the sink only sees the frame once the event loop runs here.
    QCoreApplication::processEvents();  // the UI thread takes it
  }
  // One OnFrame per iteration shows no frame was lost or left waiting in the queue.
  if (sink.frames != state.iterations()) state.SkipWithError("not every frame reached the sink");
  // Bytes counted per frame are the whole camera buffer, stride times 1080 rows.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(camera.size()));
  benchmark::DoNotOptimize(sink.sum);
}
BENCHMARK(BM_DeliverFrame1080)->Unit(benchmark::kMicrosecond);

// The same Begin, Publish and event pump with no pixel copy, so the gap to BM_DeliverFrame1080 is
// the copy's cost.
void BM_HandOverOnly(benchmark::State& state) {
  kv::FrameDelivery delivery;
  CountingSink sink;
  delivery.SetSink(&sink);
  delivery.Open(kWidth, kHeight);
  int64_t n = 0;
  for (auto _ : state) {
    kv::FrameDelivery::Slot* slot = delivery.Begin(n++ * 400000);
    delivery.Publish(slot);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_HandOverOnly)->Unit(benchmark::kMicrosecond);

void BM_SyntheticRender1080(benchmark::State& state) {
  const int stride = kv::Rgb24Stride(kWidth);
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kHeight);
  int64_t n = 0;
  for (auto _ : state) {
    // A new frame number each pass, so each call draws a different picture.
    kv::SyntheticScene::Render(pixels.data(), kWidth, kHeight, stride, n++);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_SyntheticRender1080)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Made before any benchmark runs, because the hand-over cases pump its events through
  // processEvents.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
