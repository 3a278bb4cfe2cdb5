// One shown frame: the overlay copied over the picture at the display size.
// The overlay is drawn once, as a redraw would; each iteration is one copy.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "core/globals.h"
#include "imaging/dib_section.h"
#include "imaging/overlay.h"

namespace {

// The replay window with a file open, automatic detection on, lap 3 and the
// magnifier on (so no refresh), over the given picture.
Overlay_Target Scene_Target(kv::DeviceContext* picture) {
  Overlay_Target target;
  target.picture = picture;
  target.file_open = true;
  target.auto_detect = true;
  target.topdelim_y = 60;
  target.lap = 3;
  target.magnifier_on = true;
  return target;
}

// A heat as the replay window shows it: goal line, eight markers with times,
// the top delimiter and a lap stamp, on a 1920 x 1080 overlay.
void Draw_Scene(View_State& view, bool fill_everything) {
  g_Current_File.Video_Width = 1920;
  g_Current_File.Video_Height = 1080;
  Replay_Overlay::Create_obj_Graphics();
  view.Lane_Objects.Clear();
  for (int i = 0; i < 8; ++i) {
    Cls_lane lane;
    lane.Lane_number(int16_t(i + 1));
    lane.Lane_pos_X(900);
    lane.Lane_pos_Y(100 + 120 * i);
    lane.time(i % 3 == 0 ? 0 : 61234 + 100 * i);
    view.Lane_Objects.Add(lane);
  }
  view.Lane_Count = 8;
  g_Current_File.Goal_Line_Source = 10;
  view.File_Goal_Line = {960, 0, 1000, 1079};
  bool refresh = false;
  Replay_Overlay::Draw_Graphics(refresh, false, view, Scene_Target(nullptr));
  if (fill_everything) {
    g_Obj_Graphics.Fill_with_RGB(0x123456);
    Module_Kavelund::Overlay_Changed();
  }
}

void Blit(benchmark::State& state, int width, int height, bool dib, bool opaque) {
  View_State view;
  Draw_Scene(view, opaque);
  cDIBSection picture;
  QImage image;
  std::unique_ptr<kv::DeviceContext> image_dc;
  kv::DeviceContext* dc;
  if (dib) {
    picture.Create(width, height);
    picture.RandomiseBits(false);
    dc = picture.hDC();
  } else {
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image_dc = std::make_unique<kv::DeviceContext>(&image, false);
    dc = image_dc.get();
  }
  Replay_Overlay::Blit_Overlay(*dc, 0, 0, width, height);  // finds the transparency once
  for (auto _ : state) {
    Replay_Overlay::Blit_Overlay(*dc, 0, 0, width, height);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OverlayBlit_1080p_SameSize(benchmark::State& s) {
  Blit(s, 1920, 1080, true, false);
}
void BM_OverlayBlit_1080p_To1600x900(benchmark::State& s) {
  Blit(s, 1600, 900, false, false);
}
void BM_OverlayBlit_1080p_To2560x1440(benchmark::State& s) {
  Blit(s, 2560, 1440, false, false);
}
// Worst case: nothing transparent, every pixel copied.
void BM_OverlayBlit_1080p_Opaque(benchmark::State& s) {
  Blit(s, 1920, 1080, true, true);
}
void BM_OverlayBlit_1080p_OpaqueTo1600x900(benchmark::State& s) {
  Blit(s, 1600, 900, false, true);
}

// The per-redraw cost, for comparison: drawing plus finding the transparency.
void BM_OverlayRedraw_1080p(benchmark::State& state) {
  View_State view;
  Draw_Scene(view, false);
  cDIBSection picture;
  picture.Create(1920, 1080);
  const Overlay_Target target = Scene_Target(picture.hDC());
  for (auto _ : state) {
    bool refresh = false;
    Replay_Overlay::Draw_Graphics(refresh, false, view, target);
  }
}

}  // namespace

BENCHMARK(BM_OverlayBlit_1080p_SameSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayBlit_1080p_To1600x900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayBlit_1080p_To2560x1440)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayBlit_1080p_Opaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayBlit_1080p_OpaqueTo1600x900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayRedraw_1080p)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
