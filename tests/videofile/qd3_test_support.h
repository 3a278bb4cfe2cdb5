#pragma once
// Helpers of the heat-file tests: a temporary capture folder, raw file
// access, the header document read back from a file, and a frame buffer
// the test fills itself.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/error_handler.h"
#include "core/station_settings.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/heat_builder.h"
#include "support/temp_data_folder.h"
#include "videofile/frame_buffer.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace qd3test {

inline QByteArray ReadAll(const QString& path) {
  return kvtest::File_Bytes(path);
}
inline void WriteAll(const QString& path, const QByteArray& bytes) {
  kvtest::Write_File(path, bytes);
}

inline int32_t I32(const QByteArray& b, qsizetype at) {
  return kv::qd3::GetI32(reinterpret_cast<const uint8_t*>(b.constData()) + at);
}
inline int16_t I16(const QByteArray& b, qsizetype at) {
  return kv::qd3::GetI16(reinterpret_cast<const uint8_t*>(b.constData()) + at);
}

// The header document stored in a file, parsed by a header record.
inline std::unique_ptr<Cls_XML_header> StoredHeader(const QString& path) {
  const QByteArray bytes = ReadAll(path);
  auto view =
      kv::qd3::Parse_File_Header(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  auto h = std::make_unique<Cls_XML_header>();
  if (view.marks_ok && !view.document.isEmpty()) h->XML_bytes(view.document);
  return h;
}

// The latest error report, as one text.
inline QString LastReport() {
  return QDX_error_form::Report_Lines().join(u'\n');
}

// A RAM frame buffer filled by the test: 24-bit bottom-up pictures.
class TestFrameBuffer : public kv::RgbFrameBuffer {
 public:
  TestFrameBuffer(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t Count() const override { return static_cast<int32_t>(frames_.size()); }
  const kv::BufferedFrame* Item(int32_t n) const override {
    return n >= 1 && n <= Count() ? &frames_[static_cast<size_t>(n - 1)] : nullptr;
  }
  int32_t Stride() const { return (width_ * 3 + 3) & ~3; }
  // noise 0: one flat grey; larger values add that much random noise.
  void Add(int noise, int32_t tick) {
    auto pixels = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(Stride()) * height_);
    uint32_t seed = 12345u + static_cast<uint32_t>(tick);
    for (auto& b : *pixels) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<uint8_t>(
          128 + (noise ? static_cast<int>((seed >> 16) % (2 * noise + 1)) - noise : 0));
    }
    kv::BufferedFrame f;
    f.Capture_Local = 36000000 + tick;
    f.Capture_Mill = tick;
    f.Capture_Delta = 20;
    f.Video_Adress = pixels->data();
    pixels_.push_back(std::move(pixels));
    frames_.push_back(f);
  }
  const uint8_t* Pixels(int32_t n) const { return pixels_[static_cast<size_t>(n - 1)]->data(); }

 private:
  int32_t width_, height_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> pixels_;
  std::vector<kv::BufferedFrame> frames_;
};

// A capture folder of its own, fake dialogs, and the capture file object.
class HeatFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }

  // The capture window's road for a new heat: name, create, capture
  // settings, fresh header; the file is closed afterwards.
  bool NewHeat(cls_VideoFile_handler& v, const QString& name, int32_t w = 440, int32_t h = 1080) {
    kvheat::Heat heat;
    heat.width = w;
    heat.height = h;
    heat.initial_quality = kv::Station().JPEG_Quality;
    return kvheat::Create(v, Path(name), heat);
  }

  // A segment start on an existing heat: open it and go to its end.
  void OpenForAppend(cls_VideoFile_handler& v) {
    v.Write_XML_Header();
    v.Position_at_End();
  }

  kvtest::TempDataFolder data_;
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir dir_;
};

}  // namespace qd3test
