#pragma once
// A straight line through a start and an end point: its length, the point at
// a distance along it, and where it crosses a given picture row or column.
#include <cstdint>

class Class_line {
 public:
  void Start_Point(int16_t x, int16_t y);
  void End_Point(int16_t x, int16_t y);

  // Computes and keeps dx, dy and the whole length; the lookups below use
  // what it kept, so call it once the points are set. Raises 6 when the
  // length does not fit 16 bits.
  int16_t Line_Length();

  // The point at distance d from the start point. Raise 11 for a line
  // shorter than one pixel, 6 when the result does not fit 16 bits.
  int16_t X_coord(int16_t d) const;
  int16_t Y_coord(int16_t d) const;
  // y of the line at column x (11 for a vertical line), x at row y (11 for a
  // horizontal line); 6 when the result does not fit 16 bits.
  int16_t Y_Coord_by_X(int16_t x) const;
  int16_t X_Coord_by_Y(int16_t y) const;

 private:
  int32_t m_x1 = 0;
  int32_t m_y1 = 0;
  int32_t m_x2 = 0;
  int32_t m_y2 = 0;
  float m_Length = 0;
  float m_dx = 0;
  float m_dy = 0;
};
