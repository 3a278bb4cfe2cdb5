#include "videofile/frame_timebase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "core/vb.h"
#include "platform/clock.h"

namespace {

// Rates a finish camera can have: below 10 a second it is no finish camera,
// above 250 the millisecond stamps cannot tell its frames apart.
constexpr double kMin_Fps = 10;
constexpr double kMax_Fps = 250;
// What a heat with neither a rate nor stamps is taken to be: the common
// 25 frames a second.
constexpr double kAssumed_Mill = 40;
// A rate from the records this close to a whole rate is that rate: the
// header stores whole rates too, and 29.97 is a 30 fps camera.
constexpr double kWhole_Rate = 0.01;
// A header rate the records bear out lies this close to their period.
constexpr double kAgreement = 0.015;
// Frames the capture may lose between two records of one run; a longer gap
// is a pause between segments.
constexpr int kMax_Skip = 8;

// The camera's period from the deltas: the mean of those near their median,
// so one stall or one late frame does not move it while the whole-ms steps
// of the clock average out (33, 33, 34 give 33.3).
std::optional<double> Records_Period(const std::vector<int32_t>& deltas) {
  std::vector<int32_t> d;
  for (int32_t v : deltas)
    if (v > 0) d.push_back(v);
  if (d.size() < 2) return std::nullopt;
  auto middle = d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2);
  std::nth_element(d.begin(), middle, d.end());
  const double median = *middle;
  double sum = 0;
  int n = 0;
  for (int32_t v : d) {
    if (v >= 0.75 * median && v <= 1.25 * median) {
      sum += v;
      ++n;
    }
  }
  return sum / n;
}

// The deltas that span whole periods of about `period` (frames lost between
// two records make a delta of two or three periods): their sum and the
// periods they span.
struct Span {
  double sum = 0;
  int64_t periods = 0;
};
Span Spanned(const std::vector<int32_t>& deltas, double period) {
  Span s;
  for (int32_t v : deltas) {
    if (v <= 0) continue;
    const double k = std::round(v / period);
    if (k < 1 || k > kMax_Skip) continue;
    s.sum += v;
    s.periods += static_cast<int64_t>(k);
  }
  return s;
}

std::optional<double> Spanned_Period(const std::vector<int32_t>& deltas, double period) {
  const Span s = Spanned(deltas, period);
  if (s.periods < 2) return std::nullopt;
  return s.sum / static_cast<double>(s.periods);
}

// The records bear a period out when the time they span is that many
// periods, to within the agreement or the lateness of their two ends.
bool Borne_Out(const std::vector<int32_t>& deltas, double period) {
  const Span s = Spanned(deltas, period);
  if (s.periods < 2) return false;
  const double whole = static_cast<double>(s.periods) * period;
  return std::abs(s.sum - whole) <= std::max(kAgreement * whole, period / 2);
}

bool Camera_Period(double period) {
  return period >= 1000.0 / kMax_Fps && period <= 1000.0 / kMin_Fps;
}

double Median(std::vector<double> v) {
  auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

double Whole_Rate_Period(double period) {
  const double rate = 1000.0 / period;
  const double whole = std::round(rate);
  return whole > 0 && std::abs(rate - whole) <= kWhole_Rate * rate ? 1000.0 / whole : period;
}

QString Ms(double period) {
  return QString::number(period, 'g', 4);
}

}  // namespace

bool Frame_Timebase::Capture_Interlaced(int16_t measured_fps) {
  return measured_fps <= kMax_Interlaced_Fps;
}

Frame_Timebase Frame_Timebase::Derive(const QString& header_fps, bool interlaced,
                                      const std::vector<int32_t>& capture_deltas) {
  Frame_Timebase tb;
  tb.m_Interlaced = interlaced;
  const QString text = header_fps.trimmed();
  bool number = false;
  const double fps = text.toDouble(&number);
  const bool usable = number && fps >= kMin_Fps && fps <= kMax_Fps;
  // The records' period: near their median, then over every delta that
  // spans whole periods of it.
  std::optional<double> records = Records_Period(capture_deltas);
  if (records) records = Spanned_Period(capture_deltas, *records);
  if (records && !Camera_Period(*records)) records.reset();
  if (usable) {
    const double period = 1000.0 / fps;
    if (!records || Borne_Out(capture_deltas, period)) {
      tb.m_Frame_Mill = period;
      tb.m_Source = Source::Header;
      return tb;
    }
  }
  const QString rate =
      usable
          ? QStringLiteral("Frame rate \"%1\" in the header disagrees with the records").arg(text)
          : QStringLiteral("Frame rate \"%1\" in the header is not usable").arg(text);
  if (records) {
    tb.m_Frame_Mill = Whole_Rate_Period(*records);
    tb.m_Source = Source::Records;
    tb.m_Note =
        rate + QStringLiteral("; %1 ms per frame taken from the records").arg(Ms(tb.m_Frame_Mill));
    return tb;
  }
  tb.m_Frame_Mill = kAssumed_Mill;
  tb.m_Source = Source::Assumed;
  tb.m_Note =
      rate +
      QStringLiteral(" and the records give none; %1 ms per frame assumed").arg(Ms(kAssumed_Mill));
  return tb;
}

int32_t Frame_Timebase::Pictures(int32_t frames) const {
  const int64_t n = m_Interlaced ? 2 * static_cast<int64_t>(frames) : frames;
  return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

int16_t Frame_Timebase::Rate() const {
  return static_cast<int16_t>(vb::RoundHalfEven(1000.0 / m_Frame_Mill));
}

double Frame_Timebase::On_Frame_Grid(int32_t elapsed_mill) const {
  return m_Frame_Mill * vb::RoundHalfEven(elapsed_mill / m_Frame_Mill);
}

double Frame_Timebase::Grid_Offset(const std::vector<std::optional<int32_t>>& stamps,
                                   size_t index) const {
  if (index >= stamps.size() || !stamps[index]) return 0;
  const double period = m_Frame_Mill;
  const auto tick = [&](size_t i) { return static_cast<uint32_t>(*stamps[i]); };
  const auto same_run = [&](size_t a, size_t b) {
    if (!stamps[a] || !stamps[b]) return false;
    const int32_t gap = kv::TickDiff(tick(b), tick(a));
    return gap > 0 && gap <= (kMax_Skip + 0.5) * period;
  };
  size_t first = index, last = index;
  while (first > 0 && index - first < kGrid_Neighbours && same_run(first - 1, first)) --first;
  while (last + 1 < stamps.size() && last - index < kGrid_Neighbours && same_run(last, last + 1))
    ++last;
  if (first == last) return 0;
  // Positions relative to the frame's own stamp.
  std::vector<double> t;
  for (size_t i = first; i <= last; ++i) t.push_back(kv::TickDiff(tick(i), tick(index)));
  const size_t own = index - first;

  // The grid's phase: where the stamps fall within a period, on the circle,
  // then the median of what is left, so a late stamp does not pull it.
  const double turn = 2 * std::numbers::pi / period;
  double x = 0, y = 0;
  for (double v : t) {
    x += std::cos(v * turn);
    y += std::sin(v * turn);
  }
  double phase = std::atan2(y, x) / turn;
  std::vector<double> rest;
  for (double v : t) {
    const double r = v - phase;
    rest.push_back(r - period * std::round(r / period));
  }
  phase += Median(rest);

  // Each frame takes one of the three grid places nearest its stamp, later
  // frames later places, with the least distance in all.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const size_t n = t.size();
  std::vector<int64_t> base(n);
  std::vector<std::array<double, 3>> cost(n);
  std::vector<std::array<int, 3>> from(n);
  for (size_t i = 0; i < n; ++i) {
    base[i] = static_cast<int64_t>(std::llround((t[i] - phase) / period));
    for (int j = 0; j < 3; ++j) {
      const double distance =
          std::abs(t[i] - phase - static_cast<double>(base[i] + j - 1) * period);
      if (i == 0) {
        cost[i][j] = distance;
        continue;
      }
      cost[i][j] = kNone;
      for (int p = 0; p < 3; ++p) {
        if (base[i - 1] + p >= base[i] + j || cost[i - 1][p] == kNone) continue;
        if (cost[i - 1][p] + distance < cost[i][j]) {
          cost[i][j] = cost[i - 1][p] + distance;
          from[i][j] = p;
        }
      }
    }
  }
  int j = static_cast<int>(std::min_element(cost[n - 1].begin(), cost[n - 1].end()) -
                           cost[n - 1].begin());
  if (cost[n - 1][static_cast<size_t>(j)] == kNone) return 0;
  std::vector<int64_t> place(n);
  for (size_t i = n; i-- > 0;) {
    place[i] = base[i] + j - 1;
    if (i > 0) j = from[i][static_cast<size_t>(j)];
  }
  // The phase once more, from the places taken: the mean of the distances
  // near their median, so neighbouring frames, whose records are nearly
  // the same, get nearly the same phase, and a late stamp does not count.
  rest.clear();
  for (size_t i = 0; i < n; ++i)
    rest.push_back(t[i] - phase - static_cast<double>(place[i]) * period);
  const double middle = Median(rest);
  double sum = 0;
  int near = 0;
  for (double r : rest)
    if (std::abs(r - middle) <= period / 4) {
      sum += r;
      ++near;
    }
  phase += sum / near;
  return phase + static_cast<double>(place[own]) * period;
}
