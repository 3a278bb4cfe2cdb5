#pragma once
// Heat files for the reading tests, from the heat builder: written through
// the writing path, or put together byte by byte for the damaged and odd
// cases. Each frame's picture has rows alternating between two greys that
// tell the frame (and the field) apart after decoding.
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
#include "support/file_bytes.h"
#include "support/heat_builder.h"
#include "support/temp_data_folder.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace qd3read {

using kvheat::Even_Grey;
using kvheat::Odd_Grey;

// The heat of the reading tests: small progressive frames whose rows tell
// the frame and the field apart, 40 ms apart, in records of 4000 bytes.
inline kvheat::Heat Read_Heat() {
  kvheat::Heat h;
  h.interlaced = false;
  h.room = 4000;
  h.first_mill = 100043;
  return h;
}

inline int Capture_Mill_Of(int n) {
  return kvheat::Mill_Of(Read_Heat(), n);
}

inline QByteArray Frame_Jpeg(int n, int w, int h) {
  kvheat::Heat heat = Read_Heat();
  heat.width = w;
  heat.height = h;
  const std::vector<uint8_t> j = kvheat::Frame_Jpeg(heat, n);
  return QByteArray(reinterpret_cast<const char*>(j.data()), static_cast<qsizetype>(j.size()));
}

// Grey of a pixel of a drawing context (the three channels are equal).
inline int Grey(const kv::DeviceContext* dc, int x, int y) {
  return dc ? static_cast<int>(dc->GetPixel(x, y) & 0xFF) : -1;
}

inline QByteArray Record(int32_t room, int32_t mill, const QByteArray& jpeg,
                         const std::function<void(QD3SampleRecord&)>& change = {}) {
  return kvheat::Record_Bytes(room, mill, jpeg, change);
}

class ReadTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }

  // A heat written the capture window's way.
  QString Write_Heat(const QString& name, const kvheat::Heat& heat = Read_Heat()) {
    EXPECT_TRUE(kvheat::Write(Path(name), heat));
    return Path(name);
  }

  // A hand-made file: a header whose document `setup` adjusts, then bytes.
  QString Hand_Made(const QString& name, const std::function<void(Cls_XML_header&)>& setup,
                    const QByteArray& records) {
    Write(Path(name), kvheat::Header_Bytes(setup) + records);
    return Path(name);
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(kvheat::Write_Bytes(path, bytes));
  }
  static QByteArray Read(const QString& path) { return kvtest::File_Bytes(path); }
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
