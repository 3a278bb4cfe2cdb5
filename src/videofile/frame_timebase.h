#pragma once
// The time base of a heat file: how far apart its camera frames were taken,
// whether each record holds two fields, and so how long one picture of the
// replay slider lasts and where on the frame grid a picture's time lies.
// Derived once per file from what the capture wrote into the header
// (measured rate, interlace flag), checked against the capture deltas of its
// first records: the records' own stamps are the truth, so a header rate
// they do not bear out is not taken. The capture header, the open, the
// slider, the race time, the clip length and the play pace all read this
// one answer. Plain: no file, no window.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class Frame_Timebase {
 public:
  enum class Source { Header, Records, Assumed };

  // Up to this measured rate a camera sends two fields per frame (25 and 30
  // frames a second); above it whole frames.
  static constexpr int16_t kMax_Interlaced_Fps = 45;
  // The interlace flag a capture writes into a new heat file's header.
  static bool Capture_Interlaced(int16_t measured_fps);

  // `header_fps` is the header's measured rate as stored (empty when the
  // element is missing); `capture_deltas` the ms between camera frames of
  // the first records, as many as were read. The header's rate is taken
  // when it is a camera's rate at all (10 to 250 a second) and the records,
  // where there are some, are whole multiples of its period (frames the
  // capture lost between two records leave it alone); else the records'
  // period; with neither, 25 frames a second.
  static Frame_Timebase Derive(const QString& header_fps, bool interlaced,
                               const std::vector<int32_t>& capture_deltas = {});

  // The camera's period that the ms between consecutive frames show: near
  // their median, then over every delta that spans whole periods of it (a
  // frame lost in between makes a delta of two), a rate within 1 % of a
  // whole rate taken as that; none when they show no camera's period (fewer
  // than two deltas, or a rate outside 10 to 250 a second).
  static std::optional<double> Records_Period(const std::vector<int32_t>& deltas);

  // Frames the capture may lose between two records of one run; a longer
  // gap is a pause between segments.
  static constexpr int kMax_Skip = 8;
  // Records on either side of a span whose stamps can move its frames on
  // the grid (Grid_Offsets): a reader that wants the places of a span reads
  // this many more on each side.
  static constexpr int kGrid_Reach = 384;

  // Ms between two camera frames; may hold a fraction (33.3 at 30 fps).
  double Frame_Mill() const { return m_Frame_Mill; }
  // Ms between the two fields of a frame.
  double Field_Mill() const { return m_Frame_Mill / 2; }
  bool Interlaced() const { return m_Interlaced; }
  // The slider steps fields of an interlaced file and frames of any other;
  // a progressive picture is never shown by field.
  bool By_Field() const { return m_Interlaced; }
  // What one slider step lasts, and the step race times fall on.
  double Picture_Mill() const { return m_Interlaced ? Field_Mill() : m_Frame_Mill; }
  // Slider positions of a heat of this many frames.
  int32_t Pictures(int32_t frames) const;
  // Whole frames a second, as a header stores a rate.
  int16_t Rate() const;
  Source Origin() const { return m_Source; }
  // Why the header's rate was not taken; empty when it was.
  const QString& Note() const { return m_Note; }

  // A stamp difference put on the grid of whole frame periods, halves to
  // even: the frame's race time by its time stamp when nothing but its own
  // stamp is known, before any rounding to whole ms.
  double On_Frame_Grid(int32_t elapsed_mill) const;

  // Where each of `stamps` (capture ticks of consecutive records, nullopt
  // for one that does not read) lies on the frame grid: the ms to add to its
  // stamp, never above 0. A stamp is late by however long the capture was
  // held up, never early: the grid lies along the lower envelope of the
  // stamps. Consecutive records lie on later places of the grid, one period
  // on, or k where the camera lost k - 1 frames between them. A run ends at
  // a record that does not read or at a pause between segments. `first` is
  // the record number of stamps[0]: spans read from different places of a
  // heat agree on the records they share, away from their ends.
  std::vector<double> Grid_Offsets(const std::vector<std::optional<int32_t>>& stamps,
                                   int64_t first = 0) const;
  // One record of them.
  double Grid_Offset(const std::vector<std::optional<int32_t>>& stamps, size_t index) const;

 private:
  double m_Frame_Mill = 40;
  bool m_Interlaced = true;
  Source m_Source = Source::Assumed;
  QString m_Note;
};
