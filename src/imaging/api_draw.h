#pragma once
// Lines, ellipses and rectangles drawn with a pen and brush that exist only
// for the one call.
#include <cstdint>

#include "imaging/device_context.h"

namespace modAPIDraw {

struct POINTAPI {
  int32_t x = 0;
  int32_t y = 0;
};

// Selects a new brush (style, colour, hatch) and hands back the one it replaced.
kv::GdiObject Select_New_Brush(kv::DeviceContext* dc, int32_t colour, int32_t hatch, int32_t style,
                               kv::GdiObject& previous);
kv::GdiObject Select_New_Pen(kv::DeviceContext* dc, int32_t style, int32_t width, int32_t colour,
                             kv::GdiObject& previous);
void Restore_And_Delete_Object(kv::DeviceContext* dc, const kv::GdiObject& new_object,
                               const kv::GdiObject& previous);

// Each returns the drawing step's result: 1 when drawn, 0 without a context.
int32_t Draw_Line(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2, int32_t pen_style,
                  int32_t pen_width, int32_t pen_colour);
int32_t Line_Between_Points(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2);
int32_t Draw_Ellipse(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2,
                     int32_t brush_colour, int32_t brush_hatch, int32_t brush_style,
                     int32_t pen_style, int32_t pen_width, int32_t pen_colour);
int32_t Ellipse_In_Box(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2);
int32_t Draw_Rectangle(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2,
                       int32_t brush_colour, int32_t brush_hatch, int32_t brush_style,
                       int32_t pen_style, int32_t pen_width, int32_t pen_colour);
int32_t Rectangle_In_Box(kv::DeviceContext* dc, const POINTAPI& p1, const POINTAPI& p2);

}  // namespace modAPIDraw
