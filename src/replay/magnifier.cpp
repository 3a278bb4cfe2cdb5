/*
 * Box_For turns a magnifier point into a box on the picture and the video region that box shows.
 * Draw paints that region stretched into the box, then the overlay's same region with the key
 * colour left out, then the frame on top of both. Draw expects a box made by Box_For for the same
 * scale.
 */
#include "replay/magnifier.h"

#include <QPainter>

#include "core/vb.h"
#include "imaging/api_draw.h"
#include "imaging/transparent_layer.h"

namespace Replay_Magnifier {

Magnifier_Box Box_For(float zoom_x, float zoom_y, int32_t picture_width, int32_t picture_height,
                      float scale, bool marathon) {
  Magnifier_Box b;
  // Marathon: picture height 400 gives h = 200 and w = 300. Otherwise picture width 800 gives w =
  // 400 and h = 280.
  if (marathon) {
    b.h = vb::CInt(picture_height * 0.5);
    b.w = vb::CInt(b.h * 1.5);
  } else {
    b.w = vb::CInt(picture_width * 0.5);
    b.h = vb::CInt(b.w * 0.7);
  }
  b.x1 = vb::CLng(zoom_x);
  b.y1 = vb::CLng(zoom_y);
  b.x2 = b.x1 + b.w;
  b.y2 = b.y1 + b.h;
  if (scale <= 0) vb::Raise(11, vb::Describe(11));
  b.src_left = vb::CLng(zoom_x / scale);
  b.src_top = vb::CLng(zoom_y / scale);
  // Only the width is halved, so the region is stretched twice across but keeps its height: w 400,
  // h 280, scale 0.5 and point (100, 50) give a 200 by 280 region starting at video (200, 100).
  b.src_w = vb::CInt(b.w / 2.0);
  b.src_h = b.h;
  return b;
}

void Draw(kv::DeviceContext& picture, const Magnifier_Box& box, const kv::DeviceContext* source,
          bool halftone, const kv::DeviceContext* overlay, kv::ColorRef key) {
  if (box.w <= 0 || box.h <= 0 || box.src_w <= 0 || box.src_h <= 0) return;
  if (source) {
    // The region as it lies in the source's memory rows.
    const QImage* from = source->Image();
    // A bottom-up source stores row 0 last: height 480, top 100 and 280 rows start at memory row
    // 100. The painter then flips the drawing upright.
    const QRect mem(box.src_left,
                    source->BottomUp() ? source->Height() - box.src_top - box.src_h : box.src_top,
                    box.src_w, box.src_h);
    picture.Paint([&](QPainter& p) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, halftone);
      if (source->BottomUp()) {
        p.translate(box.x1, box.y1 + box.h);
        p.scale(1, -1);
        p.drawImage(QRect(0, 0, box.w, box.h), *from, mem);
      } else {
        p.drawImage(QRect(box.x1, box.y1, box.w, box.h), *from, mem);
      }
    });
  }
  if (overlay)
    kv::Transparent_Blt(picture, box.x1, box.y1, box.w, box.h, *overlay, box.src_left, box.src_top,
                        box.src_w, box.src_h, key);
  modAPIDraw::Draw_Rectangle(&picture, {box.x1, box.y1}, {box.x2, box.y2}, 0xFFFFFF, 8,
                             kv::BS_HOLLOW, kv::PS_SOLID, kFrameWidth,
                             static_cast<int32_t>(kFrameColour));
}

}  // namespace Replay_Magnifier
