#pragma once
// Filling a 24-bit picture from another through a map of byte offsets: the
// pixel at (x, y) of the destination is the three bytes at
// source + Column(x) + Row(y). One pass thus does what a field rebuild, a
// quarter turn and a nearest-pixel stretch do one after the other, without
// the full-size pictures in between.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixel_map {

// The source index whose pixel centre lies nearest the centre of
// destination index d, for dn destination and sn source pixels.
inline int32_t Nearest(int64_t d, int64_t dn, int64_t sn) {
  return static_cast<int32_t>(((2 * d + 1) * sn) / (2 * dn));
}

class Pixel_Map {
 public:
  // Byte offset of each destination column's pixel, and the offset added
  // for each destination row.
  void Set(const std::vector<int64_t>& columns, const std::vector<int64_t>& rows);

  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }

  // Fills Width() x Height() pixels: destination row y starts at
  // dest + y * dest_step (the step may be negative). False, and nothing
  // written, when the map names a byte outside the source's size bytes.
  bool Draw(const uint8_t* source, size_t size, uint8_t* dest, ptrdiff_t dest_step) const;

 private:
  // Columns that take neighbouring source pixels, copied as one block.
  struct Run {
    int32_t dest;  // byte offset in the destination row
    int32_t bytes;
    int64_t source;  // column offset of the first pixel
  };
  // Destination row `out` from source + row, the source `size` bytes long.
  void Draw_Row(const uint8_t* source, size_t size, int64_t row, uint8_t* out) const;

  std::vector<int64_t> columns_;
  std::vector<int64_t> rows_;
  std::vector<Run> runs_;
  bool by_runs_ = false;
  size_t wide_runs_ = 0;  // leading runs whose wide copy ends inside the row
  int64_t column_min_ = 0;
  int64_t column_max_ = 0;
};

}  // namespace pixel_map
