#include "imaging/overlay_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <unordered_map>

namespace kv {
namespace {
// Never destroyed: contexts that outlive static destruction (the overlay is
// a global) still forget themselves here on their way out.
std::unordered_map<const DeviceContext*, Text_State>& States() {
  static auto* states = new std::unordered_map<const DeviceContext*, Text_State>;
  return *states;
}
}  // namespace

Text_State& Text_Attributes(const DeviceContext* dc) {
  return States()[dc];
}

void Forget_Text_Attributes(const DeviceContext* dc) {
  States().erase(dc);
}

QFont Make_Font(const Logical_Font& logical) {
  QFont font(logical.face);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setWeight(QFont::Weight(logical.weight));
  const int height = std::max(logical.height, 1);
  font.setPixelSize(height);
  // Qt sizes the em, but the height asked for is the whole character cell:
  // shrink to fit the cell.
  const double cell = QFontMetricsF(font).height();
  if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(height * height / cell))));
  if (logical.width > 0) {
    const double average = QFontMetricsF(font).averageCharWidth();
    if (average > 0)
      font.setStretch(std::clamp(int(std::lround(100.0 * logical.width / average)), 1, 4000));
  }
  return font;
}

void Draw_Text_Centred(DeviceContext* dc, const Logical_Font& font, const QString& text,
                       const QRect& rect) {
  if (!dc || text.isEmpty()) return;
  const Text_State& state = Text_Attributes(dc);
  const QFont qfont = Make_Font(font);
  dc->Paint([&](QPainter& p) {
    p.setFont(qfont);
    p.setPen(ToQColor(state.text_color));
    if (state.bk_mode == kBkOpaque) {
      p.setBackgroundMode(Qt::OpaqueMode);
      p.setBackground(ToQColor(state.bk_color));
    } else {
      p.setBackgroundMode(Qt::TransparentMode);
    }
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
  });
}

}  // namespace kv
