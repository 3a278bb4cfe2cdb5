// The capture path per frame (crop, JPEG under the size lock, hand-over to
// the frame handler) from 1920 x 1080 synthetic camera frames, side by side
// with a bare TurboJPEG encode of the same crop and with a GStreamer
// videocrop ! jpegenc pipeline on the same frames, each starting from the
// camera's own format (BGR, and I420 or YUY2 as HDMI grabbers deliver). The
// camera layer's copy of a frame into its pool, with the video range
// stretched, is measured beside a plain copy. Then a simulated heat through
// the stepped synthetic camera, as fast as it goes, with its frames per
// second and dropped frames. Times are the process's processor time, so the
// pipeline's own threads count too.
//
// Compare sides of one run; for paired figures on a busy machine run with
//   taskset -c N bench_capture_path --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true
// The "yuy2_paired" cases time both of their sides alternately in one loop
// and give the ratio themselves:
//   taskset -c N bench_capture_path --benchmark_filter=yuy2_paired
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <turbojpeg.h>

#include <QCoreApplication>
#include <QDateTime>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_paired.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/frame_crop.h"
#include "imaging/jpeg_codec.h"
#include "platform/clock.h"
#include "platform/gst_camera.h"
#include "platform/synthetic_camera.h"
#include "tests/support/yuv_frames.h"

namespace {

constexpr int kSourceW = 1920;
constexpr int kSourceH = 1080;
constexpr int kQuality = 80;
constexpr int kFrames = 4;  // different pictures, taken in turn

std::vector<uint8_t> Rendered(int width, int height, int64_t frame) {
  std::vector<uint8_t> bgr(static_cast<size_t>(kv::Rgb24Stride(width)) * height);
  kv::SyntheticScene::Render(bgr.data(), width, height, kv::Rgb24Stride(width), frame);
  return bgr;
}

// The centre crop of a bottom-up BGR picture, as its own picture.
std::vector<uint8_t> Cropped(const std::vector<uint8_t>& bgr, int crop_w, int crop_h) {
  const int x0 = kv::Centred_Offset(kSourceW, crop_w), y0 = kv::Centred_Offset(kSourceH, crop_h);
  const int in = kv::Rgb24Stride(kSourceW), out = kv::Rgb24Stride(crop_w);
  std::vector<uint8_t> crop(static_cast<size_t>(out) * crop_h);
  for (int r = 0; r < crop_h; ++r)
    std::memcpy(crop.data() + static_cast<size_t>(r) * out,
                bgr.data() + static_cast<size_t>(kSourceH - y0 - crop_h + r) * in + x0 * 3,
                static_cast<size_t>(crop_w) * 3);
  return crop;
}

bool YuvFromCamera(kv::PixelLayout layout) {
  return layout != kv::PixelLayout::kBgr24;
}

// What the frame handler does with each JPEG: copies it into the heat file's record.
struct Handover {
  std::vector<uint8_t> record = std::vector<uint8_t>(8 << 20);
  int64_t bytes = 0;
  void Take(const uint8_t* jpeg, int32_t size) {
    std::memcpy(record.data(), jpeg, static_cast<size_t>(size));
    bytes += size;
  }
};

std::vector<kvtest::HeldFrame> CameraFrames(kv::PixelLayout layout);

void BM_CapturePath(benchmark::State& state, kv::PixelLayout layout, int crop_w) {
  std::vector<kvtest::HeldFrame> frames = CameraFrames(layout);
  // No camera: the frames are handed to the frame callback as the camera would.
  cls_Capture_HDMI capture(std::make_unique<kv::SyntheticCamera>());
  capture.set_HDMI_Crop(static_cast<int16_t>(crop_w), kSourceH);
  capture.Do_CROP(true);
  Handover handover;
  QObject::connect(&capture, &cls_Capture_HDMI::HDMIreceived, [&] {
    handover.Take(capture.Last_JPG_addr(), capture.Last_JPG_Compressed_Size());
  });
  uint32_t tick = kv::SystemClock().TickMs();
  for (int i = 0; i < kFrames; ++i) {
    frames[i].frame.tick = tick += 20;
    capture.OnRGBEvent(frames[i].frame);
  }
  if (!capture.Lock_Max_Direct_Compressed_size()) state.SkipWithError("no frame was measured");
  int n = 0;
  for (auto _ : state) {
    kv::CaptureFrame& f = frames[n++ % kFrames].frame;
    f.tick = tick += 20;
    capture.OnRGBEvent(f);
  }
  if (capture.Dropped_Frames_Num() + capture.Refused_Frames_Num() > 0)
    state.SkipWithError("frames were dropped or refused");
  state.counters["jpeg_bytes"] =
      benchmark::Counter(static_cast<double>(handover.bytes), benchmark::Counter::kAvgIterations);
}

// The frames all sides start from: kFrames synthetic pictures in the camera's layout.
std::vector<kvtest::HeldFrame> CameraFrames(kv::PixelLayout layout) {
  std::vector<kvtest::HeldFrame> frames(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> bgr = Rendered(kSourceW, kSourceH, 100 + i);
    kvtest::MakeFrame(frames[i], layout, bgr.data(), kSourceW, kSourceH, kv::Rgb24Stride(kSourceW));
  }
  return frames;
}

// TurboJPEG alone on the same crop of the same frames, read in place: the
// least any capture path has to do.
void BM_BareTurboJpeg(benchmark::State& state, kv::PixelLayout layout, int crop_w) {
  tjhandle tj = tjInitCompress();
  std::vector<unsigned char> out(tjBufSize(crop_w, kSourceH, TJSAMP_420));
  std::vector<kvtest::HeldFrame> frames = CameraFrames(layout);
  const int x0 = kv::Centred_Offset(kSourceW, crop_w);
  // TurboJPEG takes no packed 4:2:2: for YUY2 it gets the crop as 4:2:0 planes, made beforehand.
  std::vector<kvtest::HeldFrame> planes(kFrames);
  if (layout == kv::PixelLayout::kYuy2)
    for (int i = 0; i < kFrames; ++i) {
      const std::vector<uint8_t> crop =
          Cropped(Rendered(kSourceW, kSourceH, 100 + i), crop_w, kSourceH);
      kvtest::MakeFrame(planes[i], kv::PixelLayout::kI420, crop.data(), crop_w, kSourceH,
                        kv::Rgb24Stride(crop_w));
    }
  Handover handover;
  int n = 0;
  for (auto _ : state) {
    const int i = n++ % kFrames;
    const kv::CaptureFrame& f = frames[i].frame;
    unsigned char* buffer = out.data();
    unsigned long size = out.size();
    int rc;
    if (layout == kv::PixelLayout::kBgr24) {
      rc = tjCompress2(tj, f.pixels + x0 * 3, crop_w, f.stride, kSourceH, TJPF_BGR, &buffer, &size,
                       TJSAMP_420, kQuality, TJFLAG_NOREALLOC | TJFLAG_BOTTOMUP);
    } else {
      const kv::CaptureFrame& p = layout == kv::PixelLayout::kI420 ? f : planes[i].frame;
      const int cx = layout == kv::PixelLayout::kI420 ? x0 : 0;
      const unsigned char* src[3] = {p.planes[0] + cx, p.planes[1] + cx / 2, p.planes[2] + cx / 2};
      rc = tjCompressFromYUVPlanes(tj, src, crop_w, p.plane_strides, kSourceH, TJSAMP_420, &buffer,
                                   &size, kQuality, TJFLAG_NOREALLOC);
    }
    if (rc != 0) state.SkipWithError(tjGetErrorStr2(tj));
    handover.Take(buffer, static_cast<int32_t>(size));
  }
  tjDestroy(tj);
  state.counters["jpeg_bytes"] =
      benchmark::Counter(static_cast<double>(handover.bytes), benchmark::Counter::kAvgIterations);
}

// The crop and JPEG of YUY2 camera frames as the capture object makes them
// (the 4:2:2 to 4:2:0 step done a strip at a time inside the encode), against
// TurboJPEG alone encoding ready-made 4:2:0 planes of the same crop, timed
// alternately: "ratio" is what the camera's packed format costs on top.
void BM_Yuy2_Paired(benchmark::State& state, int crop_w) {
  std::vector<kvtest::HeldFrame> frames = CameraFrames(kv::PixelLayout::kYuy2);
  std::vector<kvtest::HeldFrame> planes(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> crop =
        Cropped(Rendered(kSourceW, kSourceH, 100 + i), crop_w, kSourceH);
    kvtest::MakeFrame(planes[i], kv::PixelLayout::kI420, crop.data(), crop_w, kSourceH,
                      kv::Rgb24Stride(crop_w));
  }
  kv::FrameCrop crop;
  crop.Setup(kSourceW, kSourceH, crop_w, kSourceH);
  mIntelJPEGLibrary codec;
  tjhandle tj = tjInitCompress();
  std::vector<uint8_t> ours(static_cast<size_t>(crop_w) * kSourceH * 3);
  std::vector<unsigned char> bare(tjBufSize(crop_w, kSourceH, TJSAMP_420));
  int n = 0;
  bench::Paired(
      state,
      [&] {
        crop.Prepare(frames[n].frame);
        benchmark::DoNotOptimize(
            crop.Encode(codec, ours.data(), static_cast<int32_t>(ours.size()), kQuality));
      },
      [&] {
        const kv::CaptureFrame& p = planes[n].frame;
        const unsigned char* src[3] = {p.planes[0], p.planes[1], p.planes[2]};
        unsigned char* buffer = bare.data();
        unsigned long size = bare.size();
        if (tjCompressFromYUVPlanes(tj, src, crop_w, p.plane_strides, kSourceH, TJSAMP_420, &buffer,
                                    &size, kQuality, TJFLAG_NOREALLOC) != 0)
          state.SkipWithError(tjGetErrorStr2(tj));
      },
      [&] { n = (n + 1) % kFrames; });
  tjDestroy(tj);
}

// appsrc ! videocrop ! jpegenc ! appsink on the same frames, in the camera's format.
void BM_GstJpegenc(benchmark::State& state, kv::PixelLayout layout, int crop_w) {
  kv::EnsureGstInitialised();
  std::vector<kvtest::HeldFrame> frames = CameraFrames(layout);
  const int x0 = kv::Centred_Offset(kSourceW, crop_w);
  const std::string launch = std::string("appsrc name=src format=time caps=video/x-raw,format=") +
                             kv::PixelLayoutName(layout) + ",width=" + std::to_string(kSourceW) +
                             ",height=" + std::to_string(kSourceH) +
                             ",framerate=50/1 ! videocrop left=" + std::to_string(x0) +
                             " right=" + std::to_string(kSourceW - x0 - crop_w) +
                             " ! jpegenc quality=" + std::to_string(kQuality) +
                             " ! appsink name=sink sync=false";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
  if (!pipeline || error) {
    state.SkipWithError(error ? error->message : "no pipeline");
    if (error) g_error_free(error);
    return;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  Handover handover;
  int n = 0;
  for (auto _ : state) {
    kvtest::HeldFrame& f = frames[n % kFrames];
    GstBuffer* buffer = gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, f.data.data(), f.data.size(), 0, f.data.size(), nullptr, nullptr);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(n) * GST_SECOND / 50;
    ++n;
    gst_app_src_push_buffer(GST_APP_SRC(src), buffer);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) {
      state.SkipWithError("jpegenc gave no picture");
      break;
    }
    GstMapInfo map;
    GstBuffer* jpeg = gst_sample_get_buffer(sample);
    gst_buffer_map(jpeg, &map, GST_MAP_READ);
    handover.Take(map.data, static_cast<int32_t>(map.size));
    gst_buffer_unmap(jpeg, &map);
    gst_sample_unref(sample);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(src);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  state.counters["jpeg_bytes"] =
      benchmark::Counter(static_cast<double>(handover.bytes), benchmark::Counter::kAvgIterations);
}

// The camera layer's copy of a 1920 x 1080 YUV frame into its pool: as it is
// (full range, MJPEG) or with the video range stretched (raw YUV).
void BM_CameraCopy(benchmark::State& state, kv::PixelLayout layout, bool video_range) {
  std::vector<kvtest::HeldFrame> in = CameraFrames(layout);
  const kv::FramePlanes planes = kv::PlanesOf(layout, kSourceW, kSourceH);
  std::vector<uint8_t> pool(planes.size);
  int n = 0;
  for (auto _ : state) {
    const kv::CaptureFrame& f = in[n++ % kFrames].frame;
    for (int i = 0; i < planes.count; ++i) {
      const int rows = i == 0 ? kSourceH : (kSourceH + 1) / 2;
      const kv::YuvBytes bytes = layout == kv::PixelLayout::kYuy2
                                     ? kv::YuvBytes::kYuy2
                                     : (i == 0 ? kv::YuvBytes::kLuma : kv::YuvBytes::kChroma);
      kv::CopyYuvRows(f.planes[i], f.plane_strides[i], pool.data() + planes.offsets[i],
                      planes.strides[i], planes.strides[i], rows, bytes, video_range);
    }
    benchmark::DoNotOptimize(pool.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(planes.size));
}

// Time passes only when the camera waits for its next frame, and then at once.
class InstantClock final : public kv::Clock {
 public:
  uint32_t TickMs() override { return tick_; }
  uint32_t UptimeMs() override { return tick_; }
  QDateTime Now() override { return start_.addMSecs(tick_); }
  void SleepMs(int ms) override { tick_ += static_cast<uint32_t>(ms > 0 ? ms : 0); }

 private:
  uint32_t tick_ = 1000;
  QDateTime start_ = QDateTime(QDate(2020, 8, 18), QTime(9, 0));
};

// A heat of `minutes` at 1920 x 1080, 50 frames per second, through the stepped
// synthetic camera (drawing, hand-over to the UI thread, crop, JPEG under the
// lock, the frame handler's copy), as fast as it goes.
void BM_SimulatedHeat(benchmark::State& state, int crop_w, int minutes) {
  InstantClock clock;
  kv::SetClock(&clock);
  auto camera = std::make_unique<kv::SyntheticCamera>();
  camera->SetMode(kv::SyntheticCamera::Mode::kStepped);
  kv::SyntheticCamera* cam = camera.get();
  cls_Capture_HDMI capture(std::move(camera));
  capture.Capture_Component().Select_Source(QStringLiteral("video:1"));
  capture.Capture_Component().Send_Command(QStringLiteral("SetFormat"), QStringLiteral("1"));
  capture.set_HDMI_Crop(static_cast<int16_t>(crop_w), kSourceH);
  capture.Do_CROP(true);
  Handover handover;
  QObject::connect(&capture, &cls_Capture_HDMI::HDMIreceived, [&] {
    handover.Take(capture.Last_JPG_addr(), capture.Last_JPG_Compressed_Size());
  });
  const int frames = minutes * 60 * 50;
  auto run = [&](int count) {
    const int32_t target = capture.HDMI_events() + count;
    cam->Step(count);
    while (capture.HDMI_events() < target && capture.Is_Running())
      QCoreApplication::processEvents(QEventLoop::AllEvents);
  };
  for (auto _ : state) {
    state.PauseTiming();
    capture.Stop_Capture();
    capture.Capture_Run();
    run(50);  // the heat starts once the size limit is measured
    capture.Lock_Max_Direct_Compressed_size();
    const int32_t before = capture.HDMI_events();
    state.ResumeTiming();
    run(frames);
    state.PauseTiming();
    state.counters["frames"] = capture.HDMI_events() - before;
    state.ResumeTiming();
  }
  const double dropped =
      cam->DroppedFrames() + capture.Dropped_Frames_Num() + capture.Refused_Frames_Num();
  state.counters["dropped"] = dropped;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                             benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(frames) * state.iterations() / 50.0, benchmark::Counter::kIsRate);
  capture.Stop_Capture();
  kv::SetClock(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (kv::PixelLayout layout :
       {kv::PixelLayout::kBgr24, kv::PixelLayout::kI420, kv::PixelLayout::kYuy2}) {
    for (int crop_w : {440, 1920}) {
      const std::string suffix = std::string("/") + kv::PixelLayoutName(layout) + "/" +
                                 std::to_string(crop_w) + "x" + std::to_string(kSourceH);
      benchmark::RegisterBenchmark(("capture" + suffix).c_str(), BM_CapturePath, layout, crop_w)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime();
      benchmark::RegisterBenchmark(("turbojpeg" + suffix).c_str(), BM_BareTurboJpeg, layout, crop_w)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime();
      benchmark::RegisterBenchmark(("jpegenc" + suffix).c_str(), BM_GstJpegenc, layout, crop_w)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime();
    }
  }
  for (int crop_w : {440, 1920})
    benchmark::RegisterBenchmark(("yuy2_paired/" + std::to_string(crop_w) + "x1080").c_str(),
                                 BM_Yuy2_Paired, crop_w)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
  for (kv::PixelLayout layout : {kv::PixelLayout::kI420, kv::PixelLayout::kYuy2})
    for (bool video_range : {false, true})
      benchmark::RegisterBenchmark((std::string("camera_copy/") + kv::PixelLayoutName(layout) +
                                    (video_range ? "/video_range" : "/full_range") + "/1920x1080")
                                       .c_str(),
                                   BM_CameraCopy, layout, video_range)
          ->Unit(benchmark::kMillisecond);
  for (int crop_w : {440, 1920})
    benchmark::RegisterBenchmark(
        ("heat_10min_50fps/BGR/" + std::to_string(crop_w) + "x1080").c_str(), BM_SimulatedHeat,
        crop_w, 10)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
