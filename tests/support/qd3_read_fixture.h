#pragma once
// Heat files for the reading tests: written through the writing path, or
// built by hand byte by byte for the damaged and odd cases. Each frame's
// picture has rows alternating between two greys that tell the frame (and
// the field) apart after decoding.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/error_handler.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace qd3read {

// Greys of frame n: even picture rows (from the top, 0-based) and odd rows.
inline uint8_t Even_Grey(int n) {
  return static_cast<uint8_t>(20 + (n * 7) % 60);
}
inline uint8_t Odd_Grey(int n) {
  return static_cast<uint8_t>(170 + (n * 11) % 80);
}
inline int Capture_Mill_Of(int n) {
  return 100000 + 40 * n + 3;
}

inline QByteArray Jpeg(int w, int h, uint8_t even, uint8_t odd, int quality = 98) {
  cDIBSection dib;
  dib.Create(w, h);
  const int stride = dib.BytesPerScanLine();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dib.DIBSectionBitsPtr() + static_cast<size_t>(h - 1 - y) * stride;
    std::memset(row, y % 2 == 0 ? even : odd, static_cast<size_t>(w) * 3);
  }
  // A mark in the top-left corner shows which way a picture was turned.
  for (int y = 0; y < std::min(8, h); ++y) {
    uint8_t* row = dib.DIBSectionBitsPtr() + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < std::min(8, w); ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 255;
  }
  mIntelJPEGLibrary codec;
  std::vector<uint8_t> out(200000);
  int32_t size = static_cast<int32_t>(out.size());
  codec.Save_JPG_To_Memory(dib, out.data(), size, quality);
  return QByteArray(reinterpret_cast<const char*>(out.data()), size);
}

inline QByteArray Frame_Jpeg(int n, int w, int h) {
  return Jpeg(w, h, Even_Grey(n), Odd_Grey(n));
}

// Grey of a pixel of a drawing context (the three channels are equal).
inline int Grey(const kv::DeviceContext* dc, int x, int y) {
  return dc ? static_cast<int>(dc->GetPixel(x, y) & 0xFF) : -1;
}

struct HeatSpec {
  int width = 48;
  int height = 64;
  int frames = 5;
  bool interlaced = false;
  bool rotated = false;
  int32_t room = 4000;
};

// One record as it lies on disk.
inline QByteArray Record(int32_t room, int32_t mill, const QByteArray& jpeg,
                         const std::function<void(QD3SampleRecord&)>& change = {}) {
  QD3SampleRecord r;
  r.Size_Area(room);
  r.Capture_Mill = mill;
  r.Capture_Delta = 40;
  r.Capture_Local = 36000000 + mill;
  r.Quality = 90;
  r.JPEG_Size = static_cast<int32_t>(jpeg.size());
  r.HDMI_Events = mill / 40;
  std::memcpy(r.Area(), jpeg.constData(),
              static_cast<size_t>(std::min<qsizetype>(jpeg.size(), room)));
  if (change) change(r);
  return QByteArray(reinterpret_cast<const char*>(r.Serialise()), r.Record_Size());
}

class ReadTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }

  // A heat written the capture window's way: create, header, direct appends.
  QString Write_Heat(const QString& name, const HeatSpec& s) {
    cls_VideoFile_handler v;
    const QString path = Path(name);
    v.File_name(path);
    EXPECT_TRUE(v.Create_File());
    v.Cropped_X(s.width);
    v.Cropped_Y(s.height);
    v.RGB_interlaced(s.interlaced);
    v.RGB_Rotated(s.rotated);
    v.Create_QD3_header();
    v.Set_JPG_Maxsize(s.room);
    v.Write_XML_Header();
    v.Position_at_End();
    for (int n = 1; n <= s.frames; ++n) {
      const QByteArray j = Frame_Jpeg(n, s.width, s.height);
      EXPECT_TRUE(v.Append_Compressed_RGB_Frame(
          36000000 + n, Capture_Mill_Of(n), 40, 90, static_cast<int32_t>(j.size()),
          reinterpret_cast<const uint8_t*>(j.constData()), n));
    }
    v.Close_File();
    return path;
  }

  // A hand-made file: a header whose document `setup` adjusts, then bytes.
  QString Hand_Made(const QString& name, const std::function<void(Cls_XML_header&)>& setup,
                    const QByteArray& records) {
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    h.RGB_X(48);
    h.RGB_Y(64);
    h.RGB_fourcc(QStringLiteral("IJL"));
    h.RGB_JPEG_codec(QStringLiteral("Intel"));
    h.RGB_JPEG_Quality(QStringLiteral("90"));
    h.RGB_interlaced(false);
    h.RGB_Rotated(false);
    h.Hdr_spare1(QStringLiteral("0"));
    h.RGB_fps(QStringLiteral("50"));
    if (setup) setup(h);
    const auto header = kv::qd3::Build_File_Header(h.XML_bytes());
    QByteArray bytes(reinterpret_cast<const char*>(header.data()), kv::qd3::kHeaderSize);
    bytes += records;
    Write(Path(name), bytes);
    return Path(name);
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Overwrites bytes of a file at an offset.
  static void Patch(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    f.write(bytes);
  }
  static qint64 Record_Offset(int n, int32_t room) {
    return kv::qd3::kHeaderSize + static_cast<qint64>(n - 1) * (room + kv::qd3::kRecordOverhead);
  }
  QString Event_Log() const {
    return QString::fromLatin1(data_.Read(QStringLiteral("Kavelund_eventlog.txt")));
  }
  static QString Last_Report() { return QDX_error_form::Report_Lines().join(u'\n'); }

  kvtest::TempDataFolder data_;
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir dir_;
};

}  // namespace qd3read
