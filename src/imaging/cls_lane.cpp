/*
 * Draws one lane marker and answers hit tests against it. Draw_lane picks fill, outline and number
 * colours from m_Time, draws the circle through modAPIDraw and writes the lane number on the
 * overlay's context. It then stores the tick band's end points in m_P1 and m_P2 and draws dotted
 * lines between them; those points stay readable afterwards through First_Point and Second_Point.
 */
#include "imaging/cls_lane.h"

#include "core/globals.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "imaging/lane_result.h"
#include "imaging/overlay.h"

namespace {
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kLightGrey = 200 + 256 * 200 + 65536 * 200;
constexpr int32_t kDarkGrey = 120 + 256 * 120 + 65536 * 120;
constexpr int32_t kHatchSolid = 8;
constexpr int32_t kBrushSolid = 0;
constexpr int32_t kPenSolid = 0;
constexpr int32_t kPenDot = 2;
}  // namespace

// Forgets the lane's result only; lane number and position stay, so the marker can be ranked
// again.
void Cls_lane::Clear_Rank() {
  m_Time = 0;
  m_Click_Time = 0;
  m_Field = 0;
}

// Edges count as outside: with m_X of 100 the box spans 87.5 to 112.5, and x must lie strictly
// between those values.
bool Cls_lane::Within(float x, float y) const {
  const float left = float(double(m_X) - kHalfBox);
  const float right = float(double(m_X) + kHalfBox);
  const float top = float(double(m_Y) - kHalfBox);
  const float bottom = float(double(m_Y) + kHalfBox);
  return left < x && x < right && top < y && y < bottom;
}

kv::Logical_Font Cls_lane::Number_Font(const QString& text) {
  if (text.size() == 1) return {QStringLiteral("Arial"), 18, 8, 600};
  return {QStringLiteral("Arial"), 14, 6, 600};
}

void Cls_lane::Draw_lane(kv::DeviceContext* dc, bool flipped) {
  using Lane_Result_Code::kNoTime;
  const int32_t left = vb::CLng(double(m_X) - kHalfBox);
  const int32_t top = vb::CLng(double(m_Y) - kHalfBox);
  const int32_t right = left + int32_t(kBox);
  const int32_t bottom = top + int32_t(kBox);

  // The number is written on the overlay's own context.
  kv::DeviceContext* text_dc = g_Obj_Graphics.hDC();
  kv::Text_State dummy;
  // Without an overlay context, the text settings below go into this throwaway state.
  kv::Text_State& text = text_dc ? kv::Text_Attributes(text_dc) : dummy;

  int32_t fill = kWhite;
  int32_t outline = kBlack;
  if (m_Time == 0 || m_Time == kNoTime) {
    text.bk_mode = kv::kBkTransparent;
    fill = kLightGrey;
    outline = kDarkGrey;
    text.text_color = kv::ColorRef(kDarkGrey);
  }
  // Later tests override earlier ones: a time above 100000000 passes the blue test first and then
  // turns red, while negative times other than kNoTime keep the white fill and black outline.
  if (m_Time > 0 && m_Time < kNoTime) {
    outline = kBlue;
    text.text_color = kv::ColorRef(kBlue);
  }
  if (m_Time > 100000000 && m_Time < kNoTime) {
    outline = kRed;
    text.text_color = kv::ColorRef(kRed);
  }

  modAPIDraw::Draw_Ellipse(dc, {left, top}, {right, bottom}, fill, kHatchSolid, kBrushSolid,
                           kPenSolid, 2, outline);

  text.bk_color = kv::ColorRef(kWhite);
  const QString number = QString::number(m_Lane_Number);
  kv::Draw_Text_Centred(text_dc, Number_Font(number), number,
                        QRect(left, top + 2, right - left, bottom - (top + 2)));

  // The band ends on the marker's centre column at the bottom of its box.
  m_P2 = {vb::CLng(double(right) - kHalfBox), bottom};
  const int32_t length = kv::Station().Lane_Line_Length;
  m_P1 = {flipped ? m_P2.x - length : m_P2.x + length, bottom};
  Do_DrawDCLine_lane(dc);
  // The band is three lines thick, at bottom, bottom - 1 and bottom + 1, so both points are left
  // one pixel below the box.
  m_P1.y -= 1;
  m_P2.y -= 1;
  Do_DrawDCLine_lane(dc);
  m_P1.y += 2;
  m_P2.y += 2;
  Do_DrawDCLine_lane(dc);
}

void Cls_lane::Do_DrawDCLine_lane(kv::DeviceContext* dc) {
  modAPIDraw::Draw_Line(dc, m_P1, m_P2, kPenDot, 1, kRed);
}
