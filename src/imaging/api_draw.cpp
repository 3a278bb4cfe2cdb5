/*
 * Draws lines, ellipses and rectangles on a device context, each with a pen (and for shapes a
 * brush) selected only for that one call. Draw_Line, Draw_Ellipse and Draw_Rectangle select the
 * new objects, keeping each object they replaced, then run the bare drawing step, then select the
 * replaced objects back. Each function returns 0 without a context and draws nothing.
 */
#include "imaging/api_draw.h"

#include "platform/dialog_provider.h"

namespace modAPIDraw {

// The brush is built even without a context; `previous` is written only when dc is non-null, so
// otherwise the caller's object keeps its value.
kv::GdiObject Select_New_Brush(kv::DeviceContext* dc, int32_t colour, int32_t hatch, int32_t style,
                               kv::GdiObject& previous) {
  const kv::GdiObject brush{kv::GdiObject::kBrush, style, 0, kv::ColorRef(colour), hatch};
  if (dc) previous = dc->SelectObject(brush);
  return brush;
}

kv::GdiObject Select_New_Pen(kv::DeviceContext* dc, int32_t style, int32_t width, int32_t colour,
                             kv::GdiObject& previous) {
  const kv::GdiObject pen{kv::GdiObject::kPen, style, width, kv::ColorRef(colour), 0};
  if (dc) previous = dc->SelectObject(pen);
  return pen;
}

void Restore_And_Delete_Object(kv::DeviceContext* dc, const kv::GdiObject&,
                               const kv::GdiObject& previous) {
  // The new object is not used here. A previous object of kind kNone was never replaced, so
  // nothing is selected back and the context keeps what it has.
  if (dc && previous.kind != kv::GdiObject::kNone) dc->SelectObject(previous);
}

int32_t Line_Between_Points(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2) {
  if (!dc) return 0;
  // MoveToEx only sets the current position, so LineTo draws from p1 to p2.
  dc->MoveToEx(p1.x, p1.y);
  const int32_t result = dc->LineTo(p2.x, p2.y) ? 1 : 0;
  // A failed LineTo also shows a message box before 0 is returned to the caller.
  if (result != 1) kv::MsgBox(QStringLiteral("0"), kv::vbOKOnly);
  return result;
}

int32_t Draw_Line(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2, int32_t pen_style,
                  int32_t pen_width, int32_t pen_colour) {
  if (!dc) return 0;
  kv::GdiObject old_pen;
  const kv::GdiObject pen = Select_New_Pen(dc, pen_style, pen_width, pen_colour, old_pen);
  const int32_t result = Line_Between_Points(dc, p1, p2);
  // The old pen goes back even when the line failed, so the context is left as it was found.
  Restore_And_Delete_Object(dc, pen, old_pen);
  return result;
}

int32_t Ellipse_In_Box(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2) {
  // The short-circuit keeps a null context from being called.
  return dc && dc->Ellipse(p1.x, p1.y, p2.x, p2.y) ? 1 : 0;
}

int32_t Rectangle_In_Box(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2) {
  return dc && dc->Rectangle(p1.x, p1.y, p2.x, p2.y) ? 1 : 0;
}

namespace {
// The brush is selected before the pen, and each is restored afterwards in the same order. `step`
// runs between them, so the shape is drawn with both, and its result is passed on.
template <typename Step>
int32_t With_Pen_And_Brush(kv::DeviceContext* dc, int32_t brush_colour, int32_t brush_hatch,
                           int32_t brush_style, int32_t pen_style, int32_t pen_width,
                           int32_t pen_colour, Step step) {
  if (!dc) return 0;
  kv::GdiObject old_brush, old_pen;
  const kv::GdiObject brush =
      Select_New_Brush(dc, brush_colour, brush_hatch, brush_style, old_brush);
  const kv::GdiObject pen = Select_New_Pen(dc, pen_style, pen_width, pen_colour, old_pen);
  const int32_t result = step();
  Restore_And_Delete_Object(dc, brush, old_brush);
  Restore_And_Delete_Object(dc, pen, old_pen);
  return result;
}
}  // namespace

int32_t Draw_Ellipse(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2,
                     int32_t brush_colour, int32_t brush_hatch, int32_t brush_style,
                     int32_t pen_style, int32_t pen_width, int32_t pen_colour) {
  // The lambda captures dc and the points by reference. It runs inside With_Pen_And_Brush before
  // that call returns, so they are still valid.
  return With_Pen_And_Brush(dc, brush_colour, brush_hatch, brush_style, pen_style, pen_width,
                            pen_colour, [&] { return Ellipse_In_Box(dc, p1, p2); });
}

int32_t Draw_Rectangle(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2,
                       int32_t brush_colour, int32_t brush_hatch, int32_t brush_style,
                       int32_t pen_style, int32_t pen_width, int32_t pen_colour) {
  return With_Pen_And_Brush(dc, brush_colour, brush_hatch, brush_style, pen_style, pen_width,
                            pen_colour, [&] { return Rectangle_In_Box(dc, p1, p2); });
}

}  // namespace modAPIDraw
