#pragma once
// Text on a drawing context: a background mode (transparent or opaque), text
// and background colours that stay with the context between calls, and a
// font given by cell height, average character width and weight.
#include <QFont>
#include <QRect>
#include <QString>

#include "imaging/device_context.h"

namespace kv {

enum BkMode : int { kBkTransparent = 1, kBkOpaque = 2 };

struct Text_State {
  int bk_mode = kBkOpaque;  // a fresh context paints text on its background
  ColorRef text_color = 0;
  ColorRef bk_color = 0xFFFFFF;
};

// The text settings of a context; a context not seen before starts fresh.
Text_State& Text_Attributes(const DeviceContext* dc);
// Drops what was kept for a context that is gone or re-created.
void Forget_Text_Attributes(const DeviceContext* dc);

struct Logical_Font {
  QString face;
  int height = 0;  // character cell height in pixels
  int width = 0;   // average character width in pixels; 0 for the face's own
  int weight = 400;
};

// The nearest Qt font: scaled so its cell is `height` pixels and its average
// character is `width` pixels wide, drawn without smoothing.
QFont Make_Font(const Logical_Font& font);

// One line of text centred both ways in `rect`, in the context's text
// colour, on its background colour when the mode is opaque.
void Draw_Text_Centred(DeviceContext* dc, const Logical_Font& font, const QString& text,
                       const QRect& rect);

}  // namespace kv
