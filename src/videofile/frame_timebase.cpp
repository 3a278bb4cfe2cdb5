#include "videofile/frame_timebase.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/vb.h"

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

// The camera's period from the deltas: the mean of those near their median,
// so one stall or one late frame does not move it while the whole-ms steps
// of the clock average out (33, 33, 34 give 33.3).
std::optional<double> Median_Period(const std::vector<int32_t>& deltas) {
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
    if (k < 1 || k > Frame_Timebase::kMax_Skip) continue;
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

double Whole_Rate_Period(double period) {
  const double rate = 1000.0 / period;
  const double whole = std::round(rate);
  return whole > 0 && std::abs(rate - whole) <= kWhole_Rate * rate ? 1000.0 / whole : period;
}

QString Ms(double period) {
  return QString::number(period, 'g', 4);
}

}  // namespace

std::optional<double> Frame_Timebase::Records_Period(const std::vector<int32_t>& deltas) {
  std::optional<double> period = Median_Period(deltas);
  if (period) period = Spanned_Period(deltas, *period);
  if (!period || !Camera_Period(*period)) return std::nullopt;
  return Whole_Rate_Period(*period);
}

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
  const std::optional<double> records = Records_Period(capture_deltas);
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
    tb.m_Frame_Mill = *records;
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
