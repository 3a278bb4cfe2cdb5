/*
 * Tests Class_line, a segment whose coordinate lookups work in 16-bit integers. A line gets its
 * start and end points, then Line_Length must run before any lookup, because until then the
 * lookups divide by zero. Results are floored toward minus infinity, degenerate lines raise
 * vb::kDivisionByZero, and results outside int16 raise vb::kOverflow; Error_Of turns each raised
 * vb::Error into its number.
 */
#include "imaging/class_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/vb.h"

namespace {

// measure defaults to true because the lookups need what Line_Length records; pass false to test
// an unmeasured line or a length that throws.
Class_line Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool measure = true) {
  Class_line line;
  line.Start_Point(x1, y1);
  line.End_Point(x2, y2);
  if (measure) line.Line_Length();
  return line;
}

// Returns the number of a vb::Error raised by f, or 0 when f returns normally; any other exception
// escapes.
int Error_Of(const std::function<void()>& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e.number;
  }
  return 0;
}

}  // namespace

TEST(ClassLine, LengthAndLookups) {
  Class_line steep = Line(10, 0, 20, 100, false);
  EXPECT_EQ(steep.Line_Length(), 100) << "sqrt(10100) keeps its whole part";
  // With a measured length of 100, X_coord(50) gives 10 + 10 * 50 / 100 = 15.
  EXPECT_EQ(steep.X_coord(50), 15);
  EXPECT_EQ(steep.Y_coord(50), 50);
  EXPECT_EQ(steep.X_Coord_by_Y(50), 15);
  EXPECT_EQ(Line(10, 20, 20, 120).X_Coord_by_Y(70), 15);

  const Class_line flat = Line(0, 0, 100, 50);  // length sqrt(12500) = 111.8
  EXPECT_EQ(flat.Y_Coord_by_X(30), 15);
  EXPECT_EQ(flat.X_coord(111), 100);
  EXPECT_EQ(Line(3, 4, 0, 0).Line_Length(), 5);
}

TEST(ClassLine, ResultsRoundTowardMinusInfinity) {
  const Class_line back = Line(0, 0, -10, 100);
  EXPECT_EQ(back.X_Coord_by_Y(55), -6) << "-5.5 goes down, not toward zero";
  EXPECT_EQ(back.X_coord(55), -6);
  EXPECT_EQ(Line(0, 0, 10, 100).X_Coord_by_Y(55), 5);
}

TEST(ClassLine, DegenerateLinesRaiseDivisionByZero) {
  const Class_line horizontal = Line(0, 50, 200, 50);
  EXPECT_EQ(Error_Of([&] { horizontal.X_Coord_by_Y(50); }), vb::kDivisionByZero);
  EXPECT_EQ(horizontal.Y_Coord_by_X(70), 50);

  const Class_line vertical = Line(40, 0, 40, 300);
  EXPECT_EQ(Error_Of([&] { vertical.Y_Coord_by_X(40); }), vb::kDivisionByZero);
  EXPECT_EQ(vertical.X_Coord_by_Y(123), 40);

  const Class_line dot = Line(7, 7, 7, 7);
  EXPECT_EQ(Error_Of([&] { dot.X_coord(0); }), vb::kDivisionByZero) << "0 / 0 as well";
  EXPECT_EQ(Error_Of([&] { dot.Y_coord(3); }), vb::kDivisionByZero);

  // Before the length is measured nothing is known of dx and dy.
  const Class_line unmeasured = Line(10, 0, 20, 100, false);
  EXPECT_EQ(Error_Of([&] { unmeasured.X_Coord_by_Y(50); }), vb::kDivisionByZero);
}

TEST(ClassLine, ResultsOutsideSixteenBitsOverflow) {
  // Measuring this diagonal gives about 84853, beyond the int16 maximum of 32767, so it raises
  // vb::kOverflow.
  Class_line huge = Line(-30000, -30000, 30000, 30000, false);
  EXPECT_EQ(Error_Of([&] { huge.Line_Length(); }), vb::kOverflow);

  const Class_line line = Line(32000, 0, 32700, 0);
  EXPECT_EQ(line.X_coord(700), 32700);
  // 32000 + 700 * 800 / 700 = 32800, which is past 32767.
  EXPECT_EQ(Error_Of([&] { line.X_coord(800); }), vb::kOverflow);
}
