#include "imaging/pixel_map.h"

#include <algorithm>
#include <cstring>

namespace pixel_map {

namespace {

// Copies exactly n (>= 3) bytes in a few wide moves; the last move of each
// size overlaps the one before instead of running past the end.
inline void Copy(uint8_t* d, const uint8_t* s, int32_t n) {
  if (n >= 16) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
    if (i < n) std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else {
    std::memcpy(d, s, 2);
    d[2] = s[2];
  }
}

// A run at most this long is copied as this many bytes, whatever its length:
// the bytes past its end belong to the runs after it, which are copied
// later and overwrite them. No branch on the length, where runs of a slight
// shrink alternate between two lengths.
constexpr int32_t kWide = 48;

inline void Copy_Wide(uint8_t* d, const uint8_t* s) {
  std::memcpy(d, s, 16);
  std::memcpy(d + 16, s + 16, 16);
  std::memcpy(d + 32, s + 32, 16);
}

}  // namespace

void Pixel_Map::Set(const std::vector<int64_t>& columns, const std::vector<int64_t>& rows) {
  columns_ = columns;
  rows_ = rows;
  runs_.clear();
  column_min_ = column_max_ = 0;
  if (columns_.empty()) return;
  const auto [lo, hi] = std::minmax_element(columns_.begin(), columns_.end());
  column_min_ = *lo;
  column_max_ = *hi;
  const int32_t w = Width();
  for (int32_t x = 0; x < w;) {
    int32_t end = x + 1;
    while (end < w && columns_[size_t(end)] == columns_[size_t(end - 1)] + 3) ++end;
    runs_.push_back({3 * x, 3 * (end - x), columns_[size_t(x)]});
    x = end;
  }
  // Short runs (a stretch to a larger size, a turned picture) go pixel by
  // pixel, which is quicker than many tiny block copies.
  by_runs_ = runs_.size() * 4 <= columns_.size();
  // The runs whose wide copy stays inside the row.
  wide_runs_ = 0;
  while (wide_runs_ < runs_.size() && runs_[wide_runs_].dest + kWide <= 3 * w) ++wide_runs_;
}

void Pixel_Map::Draw_Row(const uint8_t* source, size_t size, int64_t row, uint8_t* out) const {
  const uint8_t* in = source + row;
  const int64_t readable = int64_t(size) - row;  // bytes from `in` on
  if (by_runs_) {
    size_t i = 0;
    if (column_max_ + kWide <= readable) {
      for (; i < wide_runs_; ++i) {
        const Run& r = runs_[i];
        if (r.bytes <= kWide)
          Copy_Wide(out + r.dest, in + r.source);
        else
          Copy(out + r.dest, in + r.source, r.bytes);
      }
    }
    for (; i < runs_.size(); ++i) Copy(out + runs_[i].dest, in + runs_[i].source, runs_[i].bytes);
    return;
  }
  const int64_t* column = columns_.data();
  const int32_t w = Width();
  int32_t x = 0;
  // Four bytes at a time, each store overlapping the next pixel; never the
  // last column, whose fourth byte would land past the row.
  if (column_max_ + 4 <= readable) {
    for (; x + 1 < w; ++x) {
      uint32_t px;
      std::memcpy(&px, in + column[x], 4);
      std::memcpy(out + 3 * x, &px, 4);
    }
  }
  for (; x < w; ++x) std::memcpy(out + 3 * x, in + column[x], 3);
}

bool Pixel_Map::Draw(const uint8_t* source, size_t size, uint8_t* dest, ptrdiff_t dest_step) const {
  if (columns_.empty() || rows_.empty()) return true;
  if (!source || !dest) return false;
  const auto [lo, hi] = std::minmax_element(rows_.begin(), rows_.end());
  if (column_min_ + *lo < 0 || column_max_ + *hi + 3 > int64_t(size)) return false;
  const size_t row_bytes = size_t(Width()) * 3;
  const uint8_t* last_out = nullptr;
  int64_t last_row = 0;
  for (int32_t y = 0; y < Height(); ++y) {
    const int64_t row = rows_[size_t(y)];
    uint8_t* out = dest + ptrdiff_t(y) * dest_step;
    if (last_out && row == last_row) {
      std::memcpy(out, last_out, row_bytes);
    } else {
      if (by_runs_) {
        // Block copies read a source line from end to end: the next line is
        // fetched while this one is drawn (3 to 4 % more steps a second).
        int32_t n = y + 1;
        while (n < Height() && rows_[size_t(n)] == row) ++n;
        if (n < Height()) {
          const int64_t next = rows_[size_t(n)];
          for (int64_t at = next + column_min_; at <= next + column_max_; at += 64)
            __builtin_prefetch(source + at);
        }
      }
      Draw_Row(source, size, row, out);
      last_row = row;
    }
    last_out = out;
  }
  return true;
}

}  // namespace pixel_map
