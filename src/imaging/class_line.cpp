/*
 * Start_Point and End_Point store the two ends. Line_Length turns them into dx, dy and a floored
 * length kept in members. The coordinate lookups read only those kept values, so they reflect the
 * last Line_Length call, not later point changes. Each result is floored and must fit 16 bits,
 * else overflow is raised.
 */
#include "imaging/class_line.h"

#include <cmath>

#include "core/vb.h"

namespace {

// Floors toward minus infinity, so -2.5 gives -3. NaN fails both comparisons and also raises
// overflow.
int16_t Floor_To_I16(long double v) {
  const long double f = std::floor(v);
  if (!(f >= INT16_MIN && f <= INT16_MAX)) vb::Raise(vb::kOverflow);
  return int16_t(f);
}

// Division by a zero length, width or height is reported as such, never
// left to produce infinities or NaN.
void Require_Divisor(float divisor) {
  if (divisor == 0.0f) vb::Raise(vb::kDivisionByZero);
}

}  // namespace

void Class_line::Start_Point(int16_t x, int16_t y) {
  m_x1 = x;
  m_y1 = y;
}

void Class_line::End_Point(int16_t x, int16_t y) {
  m_x2 = x;
  m_y2 = y;
}

int16_t Class_line::Line_Length() {
  m_dx = float(m_x2 - m_x1);
  m_dy = float(m_y2 - m_y1);
  const long double sum = (long double)m_dy * m_dy + (long double)m_dx * m_dx;
  const float length = float(std::sqrt(double(sum)));
  // Points (0,0) and (3,5) give sqrt(34) ≈ 5.83, kept as 5.
  m_Length = std::floor(length);
  if (m_Length > INT16_MAX) vb::Raise(vb::kOverflow);
  return int16_t(m_Length);
}

int16_t Class_line::X_coord(int16_t d) const {
  Require_Divisor(m_Length);
  // With length 5, dx 3 and x1 0, d = 2 gives 2/5·3 = 1.2, floored to 1.
  return Floor_To_I16((long double)d / m_Length * m_dx + double(m_x1));
}

int16_t Class_line::Y_coord(int16_t d) const {
  Require_Divisor(m_Length);
  return Floor_To_I16((long double)d / m_Length * m_dy + double(m_y1));
}

int16_t Class_line::Y_Coord_by_X(int16_t x) const {
  Require_Divisor(m_dx);
  // For (0,0) to (3,5), x = 2 gives q = 2/3, so y = 3.33, floored to 3.
  const float q = float((long double)(x - m_x1) / m_dx);
  const float sum = float(m_y1 + (long double)q * m_dy);
  return Floor_To_I16(sum);
}

int16_t Class_line::X_Coord_by_Y(int16_t y) const {
  Require_Divisor(m_dy);
  const float q = float((long double)(y - m_y1) / m_dy);
  const float sum = float(m_x1 + (long double)q * m_dx);
  return Floor_To_I16(sum);
}
