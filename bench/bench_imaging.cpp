// JPEG through the adapter and through bare TurboJPEG side by side, and the
// per-frame picture operations of replay and capture.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QGuiApplication>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_paired.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"

namespace {

// One quality serves the cached fixture JPEG and every encoder here, so the adapter and bare
// TurboJPEG compress the same work and the decoders read a file made at the same setting.
constexpr int kQuality = 80;
// Width and height pairs; Args registers each image benchmark once per pair, five runs in all.
constexpr int kSizes[][2] = {{332, 880}, {332, 1080}, {440, 1080}, {660, 1080}, {1920, 1080}};

// A finish-line-like scene: water with ripples and noise, lane ropes and a
// few boats, so the codec meets detail rather than a flat colour.
void Make_Scene(cDIBSection& dib, int w, int h) {
  dib.Create(w, h);
  // A fixed seed makes the noise, and so the compressed size, the same on every run and for every
  // size.
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> noise(-12, 12);
  uint8_t* bits = dib.DIBSectionBitsPtr();
  const int bpl = dib.BytesPerScanLine();
  for (int r = 0; r < h; ++r) {
    // Rows are addressed by BytesPerScanLine rather than w * 3, so any padding at a row's end is
    // stepped over.
    uint8_t* p = bits + r * bpl;
    for (int x = 0; x < w; ++x, p += 3) {
      const double ripple = 20 * std::sin(x * 0.07 + r * 0.21) + 10 * std::sin(r * 0.013);
      const int n = noise(gen);
      // The bare encoders read these bytes as TJPF_BGR, so p[0] is taken as blue and p[2] as red.
      p[0] = uint8_t(std::clamp(150 + ripple + n, 0.0, 255.0));
      p[1] = uint8_t(std::clamp(110 + ripple / 2 + n, 0.0, 255.0));
      p[2] = uint8_t(std::clamp(60.0 + n, 0.0, 255.0));
    }
  }
  // Eight rope lines at ninths of the height: for h = 1080 they fall at rows 120, 240, and so on
  // up to 960.
  for (int lane = 1; lane < 9; ++lane) dib.hDC()->FillSpan(lane * h / 9, 0, w - 1, 0xF0F0F0);
  for (int boat = 0; boat < 6; ++boat) {
    // Boats start at rows (2·boat+1)·h/13, which is 83, 249, and so on for h = 1080. x steps by 97
    // modulo w - 120. std::max keeps the modulus at least 1 when the picture is 120 pixels wide or
    // less.
    const int y = (boat * 2 + 1) * h / 13, x = (boat * 97) % std::max(1, w - 120);
    dib.hDC()->Paint([&](QPainter& p) {
      p.setBrush(QColor(230, 200 - boat * 20, 20 + boat * 30));
      // The ellipse width is capped at w - 1, so a narrow picture still holds it.
      p.drawEllipse(QRect(x, y, std::min(120, w - 1), h / 30));
      p.setPen(Qt::black);
      p.drawText(QPoint(x + 10, y), QString::number(boat + 1));
    });
  }
}

struct Fixture {
  cDIBSection picture;
  std::vector<unsigned char> jpeg;
};

// The map default-constructs an entry on its first lookup. A null bits pointer marks that entry as
// not yet built, so each size is painted and encoded once, and every later benchmark of that size
// reuses it.
Fixture& Scene(int w, int h) {
  static std::map<std::pair<int, int>, Fixture> cache;
  Fixture& f = cache[{w, h}];
  if (!f.picture.DIBSectionBitsPtr()) {
    Make_Scene(f.picture, w, h);
    mIntelJPEGLibrary codec;
    // The buffer gets 4 MiB of room, then shrinks to the length that Save_JPG_To_Memory writes
    // back through size.
    f.jpeg.resize(4 << 20);
    int32_t size = int32_t(f.jpeg.size());
    codec.Save_JPG_To_Memory(f.picture, f.jpeg.data(), size, kQuality);
    f.jpeg.resize(size);
  }
  return f;
}

void Args(benchmark::internal::Benchmark* b) {
  for (const auto& s : kSizes) b->Args({s[0], s[1]});
}

// Room as a capture record gives it: smaller than the codec's worst case.
constexpr int32_t kRecordRoom = 1'000'000;

void BM_Encode_Adapter(benchmark::State& state) {
  Fixture& f = Scene(int(state.range(0)), int(state.range(1)));
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> out(kRecordRoom);
  for (auto _ : state) {
    // The size is reset on each pass because the codec overwrites it with the bytes it produced.
    int32_t size = kRecordRoom;
    codec.Save_JPG_To_Memory(f.picture, out.data(), size, kQuality);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_Encode_Adapter)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_Encode_Bare(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Fixture& f = Scene(w, h);
  tjhandle tj = tjInitCompress();
  // tjBufSize gives the worst-case output for 4:2:0. With TJFLAG_NOREALLOC, TurboJPEG then writes
  // into this fixed buffer and never allocates its own.
  std::vector<uint8_t> out(tjBufSize(w, h, TJSAMP_420));
  for (auto _ : state) {
    unsigned char* p = out.data();
    unsigned long size = out.size();
    tjCompress2(tj, f.picture.DIBSectionBitsPtr(), w, f.picture.BytesPerScanLine(), h, TJPF_BGR, &p,
                &size, TJSAMP_420, kQuality, TJFLAG_NOREALLOC | TJFLAG_BOTTOMUP);
    benchmark::DoNotOptimize(size);
  }
  tjDestroy(tj);
}
BENCHMARK(BM_Encode_Bare)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_Decode_Adapter(benchmark::State& state) {
  Fixture& f = Scene(int(state.range(0)), int(state.range(1)));
  mIntelJPEGLibrary codec;
  cDIBSection target;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        codec.Load_JPG_From_Memory(target, f.jpeg.data(), int32_t(f.jpeg.size())));
}
BENCHMARK(BM_Decode_Adapter)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_Decode_Bare(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Fixture& f = Scene(w, h);
  tjhandle tj = tjInitDecompress();
  // The row pitch is rounded up to a multiple of 4 bytes. For example, w = 333 gives 999 + 3 =
  // 1002, masked to 1000.
  const int pitch = (w * 3 + 3) & ~3;
  std::vector<uint8_t> out(size_t(pitch) * h);
  for (auto _ : state) {
    int jw, jh, ss, cs;
    // The header is parsed inside the timed loop, so the bare side also pays for finding the size
    // before it decodes.
    tjDecompressHeader3(tj, f.jpeg.data(), f.jpeg.size(), &jw, &jh, &ss, &cs);
    tjDecompress2(tj, f.jpeg.data(), f.jpeg.size(), out.data(), jw, pitch, jh, TJPF_BGR,
                  TJFLAG_BOTTOMUP);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
}
BENCHMARK(BM_Decode_Bare)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_Encode_Overhead(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Fixture& f = Scene(w, h);
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> room(kRecordRoom);
  tjhandle tj = tjInitCompress();
  std::vector<uint8_t> out(tjBufSize(w, h, TJSAMP_420));
  // bench::Paired alternates the two sides each round and reports their ratio, overhead_%, and
  // each side's time per round.
  bench::Paired(
      state,
      [&] {
        int32_t size = kRecordRoom;
        codec.Save_JPG_To_Memory(f.picture, room.data(), size, kQuality);
      },
      [&] {
        unsigned char* p = out.data();
        unsigned long size = out.size();
        tjCompress2(tj, f.picture.DIBSectionBitsPtr(), w, f.picture.BytesPerScanLine(), h, TJPF_BGR,
                    &p, &size, TJSAMP_420, kQuality, TJFLAG_NOREALLOC | TJFLAG_BOTTOMUP);
      });
  tjDestroy(tj);
}
BENCHMARK(BM_Encode_Overhead)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_Decode_Overhead(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Fixture& f = Scene(w, h);
  mIntelJPEGLibrary codec;
  cDIBSection target;
  tjhandle tj = tjInitDecompress();
  const int pitch = (w * 3 + 3) & ~3;
  // Both decode into a picture buffer of the same kind: where a 6 MB target
  // lies in memory alone moves a 1920x1080 decode by several per cent, which
  // is not the adapter's doing.
  cDIBSection bare_target;
  bare_target.Create(w, h);
  bench::Paired(
      state, [&] { codec.Load_JPG_From_Memory(target, f.jpeg.data(), int32_t(f.jpeg.size())); },
      [&] {
        int jw, jh, ss, cs;
        tjDecompressHeader3(tj, f.jpeg.data(), f.jpeg.size(), &jw, &jh, &ss, &cs);
        tjDecompress2(tj, f.jpeg.data(), f.jpeg.size(), bare_target.DIBSectionBitsPtr(), jw, pitch,
                      jh, TJPF_BGR, TJFLAG_BOTTOMUP);
      });
  tjDestroy(tj);
}
BENCHMARK(BM_Decode_Overhead)->Apply(Args)->Unit(benchmark::kMillisecond);

void Pixel_Rate(benchmark::State& state, int w, int h) {
  // kIsIterationInvariantRate multiplies the per-frame megapixels by the iteration count and
  // divides by the elapsed time, which gives Mpixel/s.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(w) * h / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Rotate90_1920x1080(benchmark::State& state) {
  Fixture& f = Scene(1920, 1080);
  cDIBSection target;
  // The rotated target has its dimensions swapped: 1080 wide by 1920 high.
  target.Create(1080, 1920);
  for (auto _ : state) image_ops::Rotate90(f.picture.Bits(), target.Bits(), 1920, 1080, 0);
  Pixel_Rate(state, 1920, 1080);
}
BENCHMARK(BM_Rotate90_1920x1080)->Unit(benchmark::kMicrosecond);

void BM_Deinterlace_1920x1080(benchmark::State& state) {
  Fixture& f = Scene(1920, 1080);
  cDIBSection field;
  field.Create(1920, 1080);
  int parity = 1;
  for (auto _ : state) {
    image_ops::deinterlaceFrame2(f.picture.Bits(), field.Bits(), 1920, 1080, parity);
    // The parity alternates 1, 2, 1 through 3 - parity, so both fields are exercised.
    parity = 3 - parity;
  }
  Pixel_Rate(state, 1920, 1080);
}
BENCHMARK(BM_Deinterlace_1920x1080)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Painting the scene's texts needs a Gui application for fonts.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Application attributes only take effect when set before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
  // Qt is given only the program name, which leaves the benchmark flags in argc and argv for
  // benchmark::Initialize.
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
