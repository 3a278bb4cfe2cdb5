/*
 * Draws the goal line and its end handles, lane markers, top delimiter and lap stamp into one
 * shared overlay picture, then copies that picture over a shown picture with the key colour
 * transparent. Each drawing step advances a generation counter. Blit_Overlay rebuilds the cached
 * transparency layer when that counter has moved since the last build, or when the layer was built
 * for another picture or key. Draw_Graphics sets the order: clear, goal line, lanes, delimiter,
 * lap stamp, copy, then refresh. Create_Overlay sizes the picture and resets the layer, so it
 * comes before any drawing.
 */
#include "imaging/overlay.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "imaging/api_draw.h"
#include "imaging/overlay_text.h"
#include "imaging/transparent_layer.h"
#include "imaging/wu_lines.h"

cDIBSection g_Obj_Graphics;

namespace {

const QString kModuleForm = QStringLiteral("Frm_kanot");
const QString kReplayForm = QStringLiteral("frm_kanot_2");

// Colours are packed as first byte + 256 × second + 65536 × third, so kWhite is 0xFFFFFF and kBlue
// is 0xFF0000.
constexpr int32_t kWhite = 255 + 256 * 255 + 65536 * 255;
constexpr int32_t kDark = 25 + 256 * 25 + 65536 * 25;
constexpr int32_t kBlue = 65536 * 255;
constexpr int32_t kBlack = 0;
constexpr int32_t kBrushSolid = 0;
constexpr int32_t kBrushHollow = 1;
constexpr int32_t kPenSolid = 0;
// Side in pixels of each square handle at a goal-line end.
constexpr int32_t kHandle = 12;

// The transparent pixels of the overlay, found again after each change.
kv::Transparent_Layer& Layer() {
  static kv::Transparent_Layer layer;
  return layer;
}
// The two counters start unequal, so the very first copy always builds the layer.
uint64_t g_overlay_generation = 1;
uint64_t g_layer_generation = 0;

Wu_Colour_Parts Wu_Colour(int32_t value) {
  Wu_Colour_Parts parts;
  Tolvi_WuLines::Wu_Split_Colour(parts, value);
  return parts;
}

// Goal-line coordinates are held as 32-bit values, but Wu_Point takes 16-bit ones, so they pass
// through vb::CInt.
int16_t To_I16(int32_t v) {
  return vb::CInt(double(v));
}

}  // namespace

namespace Module_Kavelund {

void Overlay_Changed() {
  ++g_overlay_generation;
}

void Create_Overlay(int32_t width, int32_t height) {
  // The old context goes with the old picture; a new one starts fresh.
  kv::Forget_Text_Attributes(g_Obj_Graphics.hDC());
  g_Obj_Graphics.Create(width, height);
  // Text settings are kept by context address, so a new context at the same address would
  // otherwise inherit the old colours and mode.
  kv::Forget_Text_Attributes(g_Obj_Graphics.hDC());
  // After resizing, the cached transparency belongs to the old picture; the reset and the
  // generation bump force a rebuild on the next copy.
  Layer().Reset();
  Overlay_Changed();
}

void Clear_Graphics() {
  kv::Trap(kv::OfForm(QStringLiteral("Clear_Graphics"), kModuleForm), [] {
    Overlay_Changed();
    // The key colour is used for both fill and pen, so every pixel becomes transparent on the next
    // copy.
    modAPIDraw::Draw_Rectangle(
        g_Obj_Graphics.hDC(), {0, 0}, {g_Obj_Graphics.Width(), g_Obj_Graphics.Height()},
        kOverlay_Key_Color, 0, kBrushSolid, kPenSolid, 1, kOverlay_Key_Color);
  });
}

void Draw_Goal_line(const View_State& view) {
  kv::Trap(kv::OfForm(QStringLiteral("Draw_Goal_line"), kModuleForm), [&view] {
    if (!view.Show_Goal_Line) return;
    Overlay_Changed();
    const Goal_Line_Coords& g =
        g_Current_File.Goal_Line_Source == 1 ? view.Preview_Goal_Line : view.File_Goal_Line;
    const Tolvi_WuLines::Wu_Point p1{To_I16(g.x1), To_I16(g.y1)};
    const Tolvi_WuLines::Wu_Point p2{To_I16(g.x2), To_I16(g.y2)};
    Tolvi_WuLines::Draw_Wu_Line(g_Obj_Graphics.hDC(), p1, p2,
                                Wu_Colour(view.Invert_Goal_Line ? kDark : kWhite), 2, false);
    // The handles are drawn after the line so they sit on top of it; the call does nothing unless
    // the source is 1.
    Draw_Selection_Boxes(view);
  });
}

void Draw_Selection_Boxes(const View_State& view) {
  kv::Trap(kv::OfForm(QStringLiteral("Draw_Selection_Boxes"), kModuleForm), [&view] {
    if (g_Current_File.Goal_Line_Source != 1) return;
    Overlay_Changed();
    const Goal_Line_Coords& g = view.Preview_Goal_Line;
    // Each handle is centred on its end: an end at (100, 50) gives a box from (94, 44) to (106,
    // 56).
    for (const auto& [x, y] : {std::pair{g.x1, g.y1}, std::pair{g.x2, g.y2}}) {
      modAPIDraw::Draw_Rectangle(g_Obj_Graphics.hDC(), {x - kHandle / 2, y - kHandle / 2},
                                 {x - kHandle / 2 + kHandle, y - kHandle / 2 + kHandle}, kBlack, 0,
                                 kBrushHollow, kPenSolid, 1, kBlue);
    }
  });
}

void Draw_lanes(View_State& view, bool flipped) {
  kv::Trap(kv::OfForm(QStringLiteral("Draw_lanes"), kModuleForm), [&] {
    if (kv::Station().Marathon_Mode || !view.Show_Lanes) return;
    if (view.Lane_Objects.Empty()) return;
    Overlay_Changed();
    // Markers are numbered from 1, and only the first Lane_Count of them are drawn.
    for (int i = 1; i <= view.Lane_Count; ++i)
      view.Lane_Objects.Item(i).Draw_lane(g_Obj_Graphics.hDC(), flipped);
  });
}

void Draw_Top_Delimiter(int16_t y) {
  Overlay_Changed();
  const double width = g_Obj_Graphics.Width();
  // The line spans 5 % to 95 % of the overlay width: a width of 640 gives x from 32 to 608.
  const Tolvi_WuLines::Wu_Point p1{vb::CInt(0.05 * width), y};
  const Tolvi_WuLines::Wu_Point p2{vb::CInt(0.95 * width), y};
  Tolvi_WuLines::Draw_Wu_Line(g_Obj_Graphics.hDC(), p1, p2, Wu_Colour(kBlue), 2, false);
}

}  // namespace Module_Kavelund

namespace Replay_Overlay {

void Create_obj_Graphics() {
  kv::Trap(kv::OfForm(QStringLiteral("arrange_picture"), QStringLiteral("Frm_kanot_2")), [] {
    // With no width yet, the old overlay stays as it was.
    if (g_Current_File.Video_Width <= 0) return;
    Module_Kavelund::Create_Overlay(g_Current_File.Video_Width, g_Current_File.Video_Height);
  });
}

void Draw_Graphics(bool& refresh, bool skip_lines, View_State& view, const Overlay_Target& target) {
  kv::Trap(kv::OfForm(QStringLiteral("Draw_Graphics"), kReplayForm), [&] {
    // Clearing first means nothing from the previous redraw survives, including a lap stamp or
    // delimiter that is now off.
    Module_Kavelund::Clear_Graphics();
    if (!skip_lines) {
      Module_Kavelund::Draw_Goal_line(view);
      if (target.file_open) Module_Kavelund::Draw_lanes(view, target.flip_lanemarks);
    }
    if (target.auto_detect) Module_Kavelund::Draw_Top_Delimiter(target.topdelim_y);
    if (target.lap > 0) Overlay_Lap(target.lap, target);
    Blit_Graphics(target);
    // With the magnifier off, the picture is always refreshed; with it on, only when the caller
    // asked.
    if (!target.magnifier_on) refresh = true;
    if (refresh && target.refresh) target.refresh();
  });
}

QImage Render_Lap_Stamp(const QString& text) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(36);
  font.setStyleStrategy(QFont::NoAntialias);
  // Metrics are taken against an image device, so the box size matches the image the text is
  // painted into.
  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(font, &probe);
  QImage box(fm.horizontalAdvance(text) + 4, fm.height(), QImage::Format_RGB32);
  box.fill(QColor(255, 255, 192));
  QPainter p(&box);
  p.setFont(font);
  p.setPen(QColor(0, 255, 0));
  // The baseline sits at the ascent, so the character cell starts at row 0 of the box.
  p.drawText(0, fm.ascent(), text);
  return box;
}

void Overlay_Lap(int16_t lap, const Overlay_Target& target) {
  kv::Trap(kv::OfForm(QStringLiteral("Overlay_Lap"), kReplayForm), [&] {
    if (lap == 0) return;
    kv::DeviceContext* overlay = g_Obj_Graphics.hDC();
    if (!overlay) return;
    // The size falls back from the target's scale to the picture's size, then to the overlay's own
    // size; 800 × 600 puts the stamp at (600, 552).
    QSize scale(g_Obj_Graphics.Width(), g_Obj_Graphics.Height());
    if (!target.scale.isEmpty())
      scale = target.scale;
    else if (target.picture)
      scale = QSize(target.picture->Width(), target.picture->Height());
    const int16_t x = vb::CInt(0.75 * scale.width());
    const int16_t y = vb::CInt(0.92 * scale.height());
    const QString text = QStringLiteral("Lap: ") + QString::number(lap);
    QImage stamp = target.stamp_box ? target.stamp_box(text) : Render_Lap_Stamp(text);
    if (stamp.isNull()) return;
    const kv::DeviceContext box(&stamp, false);
    Module_Kavelund::Overlay_Changed();
    // Black pixels of the stamp are left out of the copy; the light-yellow box and the green text
    // are not black, so both land on the overlay.
    kv::Transparent_Blt(*overlay, x, y, box.Width(), box.Height(), box, 0, 0, box.Width(),
                        box.Height(), kv::ColorRef(kBlack));
  });
}

void Blit_Overlay(kv::DeviceContext& dest, int x, int y, int w, int h) {
  const kv::DeviceContext* overlay = g_Obj_Graphics.hDC();
  if (!overlay) return;
  kv::Transparent_Layer& layer = Layer();
  const kv::ColorRef key = kv::ColorRef(kOverlay_Key_Color);
  if (g_layer_generation != g_overlay_generation || !layer.Built_For(*overlay, key)) {
    layer.Build(*overlay, key);
    g_layer_generation = g_overlay_generation;
  }
  layer.Blit(dest, x, y, w, h, *overlay);
}

void Blit_Graphics(const Overlay_Target& target) {
  kv::DeviceContext* picture = target.picture;
  if (!picture) return;
  const QSize scale =
      target.scale.isEmpty() ? QSize(picture->Width(), picture->Height()) : target.scale;
  Blit_Overlay(*picture, 0, 0, scale.width(), scale.height());
}

}  // namespace Replay_Overlay
