#pragma once
// One lane marker: a numbered circle over a lane of the finish picture,
// coloured by the state of the lane's result, with a dotted tick band to one
// side along which the finish is read.
#include <QString>
#include <cstdint>

#include "imaging/api_draw.h"
#include "imaging/overlay_text.h"

class Cls_lane {
 public:
  // The marker box is 25 pixels; hits are tested against its half.
  static constexpr double kBox = 25.0;
  static constexpr double kHalfBox = kBox / 2;

  void Clear_Rank();
  int16_t Field() const { return m_Field; }
  void Field(int16_t v) { m_Field = v; }
  void Lane_number(int16_t v) { m_Lane_Number = v; }
  int16_t Lane_number() const { return m_Lane_Number; }
  void Lane_pos_X(int32_t v) { m_X = v; }
  void Lane_pos_Y(int32_t v) { m_Y = v; }
  int32_t X() const { return m_X; }
  int32_t Y() const { return m_Y; }
  // The lane's result: race time in ms, 0 or 999999999 for none yet, or a
  // result code.
  void time(int32_t v) { m_Time = v; }
  int32_t time() const { return m_Time; }
  uint32_t click_time() const { return m_Click_Time; }
  void click_time(uint32_t v) { m_Click_Time = v; }

  // True strictly inside the marker box centred on the marker.
  bool Within(float x, float y) const;

  // Draws circle and tick band on `dc`; the number goes to the overlay's own
  // context, which is what the overlay passes here anyway.
  void Draw_lane(kv::DeviceContext* dc, bool flipped);
  // One red dotted line from the first point to the second.
  void Do_DrawDCLine_lane(kv::DeviceContext* dc);

  // The font the number is drawn in: large for one character, else small.
  static kv::Logical_Font Number_Font(const QString& text);

  const modAPIDraw::POINTAPI& First_Point() const { return m_P1; }
  const modAPIDraw::POINTAPI& Second_Point() const { return m_P2; }

 private:
  int16_t m_Lane_Number = 0;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Time = 0;
  uint32_t m_Click_Time = 0;
  int16_t m_Field = 0;
  modAPIDraw::POINTAPI m_P1;
  modAPIDraw::POINTAPI m_P2;
};
