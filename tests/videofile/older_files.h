#pragma once
// Files of the older kinds for the tests, built byte by byte after their
// layouts: QD1/QD2 (file header, document, "hdrend", DV frames), SDV (DV
// header record, frames) and QD4 (188-byte header, frames). Real DV frames
// come from libavcodec's DV encoder; the readers only need frames they can
// tell apart, so most tests use marked frames instead.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/qd3_read_fixture.h"
#include "videofile/older_formats.h"
#include "videofile/qd3_format.h"
#include "videoheader/cls_xml_header.h"

namespace olderfiles {

// One DV frame encoded by libavcodec: 525-line (720 x 480) or 625-line
// (720 x 576), flat grey of the given luma.
QByteArray Dv_Frame(bool lines525, uint8_t luma);
// The same with the luma of each pixel (x, y from the top left) given.
QByteArray Dv_Frame_Of(bool lines525, const std::function<uint8_t(int, int)>& luma);

inline void Put32(QByteArray& b, qsizetype at, int32_t v) {
  kv::qd3::PutI32(reinterpret_cast<uint8_t*>(b.data()) + at, v);
}
inline void Put16(QByteArray& b, qsizetype at, int16_t v) {
  kv::qd3::PutI16(reinterpret_cast<uint8_t*>(b.data()) + at, v);
}
inline int32_t Get32(const QByteArray& b, qsizetype at) {
  return kv::qd3::GetI32(reinterpret_cast<const uint8_t*>(b.constData()) + at);
}

// A 144000-byte frame whose first bytes tell frame time n and stream s.
inline QByteArray Marked_Frame(int n, int s) {
  QByteArray f(kv::older::kDvFrame625, '\0');
  f[0] = 31;  // the header block's identifier, as in a DV frame
  f[1] = static_cast<char>(n);
  f[2] = static_cast<char>(s);
  f[kv::older::kDvFrame625 - 1] = static_cast<char>(n * 16 + s);
  return f;
}

// A 192-byte extra-data record at `offset` of a frame.
struct Extra {
  int32_t offset = 14000;
  int32_t timestamp = 0;
  int32_t capture = 0;
  int32_t heat_start = 0;
  int32_t frame_time = 0;
  QByteArray comment;
  int16_t linear = 0;
  int16_t lap = 0;
  int16_t camera = 0;
};
inline void Put_Extra(QByteArray& frame, const Extra& e) {
  QByteArray r(kv::older::kExtraSize, '\0');
  r.replace(0, 4, "SSCD");
  Put32(r, 12, e.timestamp);
  Put32(r, 24, e.capture);
  Put32(r, 28, e.heat_start);
  Put32(r, 32, e.frame_time);
  r.replace(82, e.comment.size(), e.comment);
  Put16(r, 164, e.linear);
  Put16(r, 166, e.lap);
  Put16(r, 170, e.camera);
  frame.replace(e.offset, r.size(), r);
}

// A header document with stream sections for `streams` streams.
inline QByteArray Qdx_Document(int16_t streams, int32_t frames,
                               const std::function<void(Cls_XML_header&)>& setup = {}) {
  Cls_XML_header h;
  h.Golfing(true);
  const bool golf = g_Program.Golf_Sections;
  g_Program.Golf_Sections = true;
  h.Create_Header();
  g_Program.Golf_Sections = golf;
  h.Streams_no(streams);
  h.Frames_no(frames);
  if (setup) setup(h);
  return h.XML_bytes();
}

// The QD1/QD2 layout: file header, document, zeros, "hdrend" at 99999, the
// frames of each frame time stream after stream.
inline QByteArray Qdx_File(const QByteArray& document, int streams, int frame_times,
                           const std::function<QByteArray(int, int)>& frame = Marked_Frame) {
  QByteArray b(static_cast<qsizetype>(kv::older::kQdxFirstFrame), '\0');
  b.replace(0, 4, "QDX1");
  Put32(b, 4, static_cast<int32_t>(kv::older::kQdxFirstFrame));
  Put32(b, 12, static_cast<int32_t>(document.size()));
  b.replace(20, document.size(), document);
  b.replace(static_cast<qsizetype>(kv::older::kQdxHdrEndOffset), 6, "hdrend");
  for (int n = 1; n <= frame_times; ++n)
    for (int s = 1; s <= streams; ++s) b += frame(n, s);
  return b;
}

// The SDV layout: a DV header record, the frames from `header_length` on.
inline QByteArray Sdv_File(int32_t streams, int32_t frames, int16_t sel_start = 0,
                           bool model = false, int32_t header_length = 21974) {
  QByteArray b(header_length, '\0');
  b.replace(0, 4, "OVDV");
  Put32(b, 4, header_length);
  Put32(b, 28, streams);
  Put32(b, 32, frames);
  Put16(b, 36, model ? int16_t(-1) : int16_t(0));
  Put16(b, 38, sel_start);
  for (int n = 1; n <= frames; ++n)
    for (int s = 1; s <= streams; ++s) b += Marked_Frame(n, s);
  return b;
}

// The QD4 layout: 188-byte header, then per frame a 60-byte frame header
// with its comment and the picture rows, all bytes `10 * n`.
struct Qd4_Plan {
  int16_t width = 720;
  int16_t height = 576;
  int frames = 3;
  QByteArray player = "Anna";
  QByteArray must_print = "print me";
  QByteArray selection = "box";
};
inline int32_t Qd4_Frame_Bytes(const Qd4_Plan& s) {
  return ((s.width * 3 + 3) & ~3) * s.height;
}
inline QByteArray Qd4_File(const Qd4_Plan& s) {
  QByteArray b(kv::older::kQd4HeaderSize, '\0');
  Put16(b, 0, kv::older::kQd4HeaderSize);
  b.replace(2, 5, "QD4HD");
  Put16(b, 26, s.width);
  Put16(b, 28, s.height);
  Put16(b, 30, 77);
  Put32(b, 34, Qd4_Frame_Bytes(s));
  b.replace(38, s.player.size(), s.player);
  b.replace(68, s.must_print.size(), s.must_print);
  b.replace(118, s.selection.size(), s.selection);
  b.replace(150, 6, "unused");
  for (int n = 1; n <= s.frames; ++n) {
    QByteArray head(kv::older::kQd4FrameHeaderSize, '\0');
    const QByteArray comment = "frame " + QByteArray::number(n);
    head.replace(6, comment.size(), comment);
    b += head;
    b += QByteArray(Qd4_Frame_Bytes(s), static_cast<char>(10 * n));
  }
  return b;
}

}  // namespace olderfiles
