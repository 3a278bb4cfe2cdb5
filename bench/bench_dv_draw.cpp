// Drawing frames of a DV file: a frame read from disk, decoded and drawn
// into a 720 x 576 box, against libavcodec's bare decode of the same frames
// from memory. The drawn frame should cost under 10 % more.
//
//   bench_dv_draw [google benchmark flags]
//
// The set-up encodes 16 finish-line pictures as DV frames and writes a DV
// file of 64 frames, removed at the end.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_paired.h"
#include "core/globals.h"
#include "imaging/dib_section.h"
#include "support/heat_builder.h"
#include "videofile/dv_decoder.h"
#include "videofile/video_file_handler.h"
#include "videofile/yuv_to_bgr.h"

namespace {

constexpr int kPictures = 16;
constexpr int kFrames = 64;

std::vector<std::vector<uint8_t>> g_Frames;
QString g_File;

void Make_File() {
  cDIBSection dib;
  dib.Create(720, 576);
  for (int p = 0; p < kPictures; ++p) {
    kvheat::Finish_Scene()(dib, p + 1);
    g_Frames.push_back(kv::DvDecoder::Encode(dib));
  }
  QFile file(g_File);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (int f = 0; f < kFrames; ++f) {
    const auto& frame = g_Frames[static_cast<size_t>(f % kPictures)];
    file.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
  }
}

// libavcodec alone: the DV decoder with its default settings, frames from
// memory (with the input padding it asks for), no conversion.
class BareDecoder {
 public:
  BareDecoder() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    ctx_ = avcodec_alloc_context3(codec);
    avcodec_open2(ctx_, codec, nullptr);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    for (const auto& f : g_Frames) {
      padded_.emplace_back(f);
      padded_.back().resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
  }
  ~BareDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&ctx_);
  }
  bool Decode(int n) {
    const auto& f = padded_[static_cast<size_t>(n % kPictures)];
    packet_->data = const_cast<uint8_t*>(f.data());
    packet_->size = static_cast<int>(f.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    const bool ok =
        avcodec_send_packet(ctx_, packet_) == 0 && avcodec_receive_frame(ctx_, frame_) == 0;
    av_frame_unref(frame_);
    return ok;
  }

 private:
  AVCodecContext* ctx_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<std::vector<uint8_t>> padded_;
};

void BM_BareDvDecode(benchmark::State& state) {
  BareDecoder d;
  int n = 0;
  for (auto _ : state)
    if (!d.Decode(n++)) state.SkipWithError("decode failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDvDecode)->Unit(benchmark::kMillisecond);

// The DV file open in a video file object, and a box of the frame's size.
struct Drawn_File {
  Drawn_File() {
    open = v.Open_File(g_File);
    box.Create(720, 576);
  }
  cls_VideoFile_handler v;
  cDIBSection box;
  bool open = false;
};

// Read from the file, decoded, converted to the bottom-up picture and drawn.
void BM_DvFrameDrawn(benchmark::State& state) {
  Drawn_File f;
  if (!f.open) state.SkipWithError("open failed");
  int n = 0;
  for (auto _ : state) f.v.Draw_Frame(1 + (n++ % kFrames), *f.box.hDC());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DvFrameDrawn)->Unit(benchmark::kMillisecond);

// Both fields of a frame, line-doubled from one decode.
void BM_DvFieldsDrawn(benchmark::State& state) {
  Drawn_File f;
  if (!f.open) state.SkipWithError("open failed");
  int n = 0;
  for (auto _ : state) {
    const int frame = 1 + (n++ % kFrames);
    f.v.Draw_field_3(2 * frame - 1, *f.box.hDC(), false, 1, false);
    f.v.Draw_field_3(2 * frame, *f.box.hDC(), false, 1, false);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DvFieldsDrawn)->Unit(benchmark::kMillisecond);

// The figure asked for, paired: read, decode and draw of a frame against the
// bare decode of the same frame, the two alternating in one loop; the
// "ratio" counter is drawn time over bare time. Run under taskset on one
// core for the one-core figure; with more cores the drawing decoder
// spreads each frame's slices over two threads.
void BM_DvDrawnVsBare(benchmark::State& state) {
  BareDecoder bare;
  Drawn_File f;
  if (!f.open) state.SkipWithError("open failed");
  int n = 0;
  bench::Paired(
      state, [&] { f.v.Draw_Frame(1 + n % kFrames, *f.box.hDC()); }, [&] { bare.Decode(n); },
      [&] { ++n; });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DvDrawnVsBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The colour conversion alone, on one decoded frame's planes: the wide
// conversion the drawing uses against libswscale's (the "ratio" counter).
void BM_ColourConversionVsSwscale(benchmark::State& state) {
  if (!kv::Yuv420_To_Bgr24_Available()) {
    state.SkipWithError("no wide vector units on this processor");
    return;
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = 720;
  frame->height = 576;
  av_frame_get_buffer(frame, 0);
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < frame->linesize[p] * (p == 0 ? 576 : 288); ++i)
      frame->data[p][i] = static_cast<uint8_t>(i * 7 + p);
  const uint8_t* const planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
  cDIBSection box;
  box.Create(720, 576);
  uint8_t* top = box.DIBSectionBitsPtr() + static_cast<ptrdiff_t>(575) * box.BytesPerScanLine();
  SwsContext* sws = sws_getContext(720, 576, AV_PIX_FMT_YUV420P, 720, 576, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  uint8_t* rows[4] = {top, nullptr, nullptr, nullptr};
  const int strides[4] = {-box.BytesPerScanLine(), 0, 0, 0};
  bench::Paired(
      state, [&] { kv::Yuv420_To_Bgr24(planes, frame->linesize, 720, 576, top, strides[0]); },
      [&] { sws_scale(sws, frame->data, frame->linesize, 0, 576, rows, strides); });
  sws_freeContext(sws);
  av_frame_free(&frame);
}
BENCHMARK(BM_ColourConversionVsSwscale)->Unit(benchmark::kMillisecond);

// The headline figure: frames per second of both roads over the same frames,
// alternating which runs first.
void Report_Rates() {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 6;
  constexpr int kPerRound = 300;
  BareDecoder bare;
  Drawn_File f;
  double bare_s = 0, drawn_s = 0;
  auto run_bare = [&] {
    const auto t = Clock::now();
    for (int i = 0; i < kPerRound; ++i) bare.Decode(i);
    bare_s += std::chrono::duration<double>(Clock::now() - t).count();
  };
  auto run_drawn = [&] {
    const auto t = Clock::now();
    for (int i = 0; i < kPerRound; ++i) f.v.Draw_Frame(1 + i % kFrames, *f.box.hDC());
    drawn_s += std::chrono::duration<double>(Clock::now() - t).count();
  };
  for (int r = 0; r < kRounds; ++r) {
    if (r % 2 == 0) {
      run_bare();
      run_drawn();
    } else {
      run_drawn();
      run_bare();
    }
  }
  const double frames = kRounds * kPerRound;
  std::printf(
      "DV 720x576: bare decode %.1f frames/s, read+decode+draw %.1f frames/s (%+.1f %% time)\n",
      frames / bare_s, frames / drawn_s, 100.0 * (drawn_s - bare_s) / bare_s);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  g_Program.Compiled = true;
  g_File = QDir::tempPath() + QStringLiteral("/bench_dv_draw.dv");
  Make_File();
  Report_Rates();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QFile::remove(g_File);
  return 0;
}
