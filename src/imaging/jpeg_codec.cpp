/*
 * Wraps TurboJPEG for reading and writing pictures in memory, plus a line-by-line codec
 * (Jpeg_Lines) for field decoding and strip encoding. The decoder, encoder, line codec and a
 * scratch output buffer are created on first use and owned by the object; the destructor frees the
 * TurboJPEG ones. Read failures show a message box once per object, are logged to the event log
 * each time, and return false. Write failures raise a codec error whose source names the program.
 * Whole-picture compression goes through Output_For and Deliver, which serve a caller buffer
 * smaller than the worst case from the scratch buffer.
 */
#include "imaging/jpeg_codec.h"

#include <turbojpeg.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>

#include "core/event_log.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_lines.h"
#include "platform/dialog_provider.h"

namespace {

// The worst-case size and the compression both use this subsampling, so the two stay consistent.
constexpr int kSubsampling = TJSAMP_420;

QString Source_Text() {
  QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  // Used when the program path yields no base name.
  if (program.isEmpty()) program = QStringLiteral("Kavelund");
  return program + QStringLiteral(".mIntelJPEGLibrary");
}

}  // namespace

mIntelJPEGLibrary::mIntelJPEGLibrary() = default;

// tjFree pairs with the tjAlloc that made the scratch buffer.
mIntelJPEGLibrary::~mIntelJPEGLibrary() {
  if (m_Decoder) tjDestroy(m_Decoder);
  if (m_Encoder) tjDestroy(m_Encoder);
  if (m_Scratch) tjFree(m_Scratch);
}

void mIntelJPEGLibrary::Report_Read_Failure(const QString& message, const QString& detail) {
  // A broken file would otherwise raise one box per frame shown.
  if (!m_Message_Shown) {
    // Never cleared here, so the box appears at most once per object.
    m_Message_Shown = true;
    kv::MsgBox(message, kv::vbExclamation);
  }
  Module_eventlog::Log_Event(message + QStringLiteral(" (") + detail + QStringLiteral(")"));
}

void mIntelJPEGLibrary::Drop_Decoder() {
  if (m_Decoder) tjDestroy(m_Decoder);
  m_Decoder = nullptr;
}

bool mIntelJPEGLibrary::Load_JPG_From_Memory(cDIBSection& target, const uint8_t* jpeg,
                                             int32_t length, int64_t max_pixels) {
  if (!m_Decoder) m_Decoder = tjInitDecompress();
  if (!m_Decoder) {
    Report_Read_Failure(QStringLiteral("Failed to initialise the IJL library: -1"),
                        QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));
    return false;
  }
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  // Missing or empty data is reported as "no data" without calling the decoder.
  if (!jpeg || length <= 0 ||
      tjDecompressHeader3(m_Decoder, jpeg, static_cast<unsigned long>(length), &width, &height,
                          &subsamp, &colorspace) != 0) {
    Report_Read_Failure(QStringLiteral("Failed to read JPG"),
                        jpeg && length > 0 ? QString::fromLocal8Bit(tjGetErrorStr2(m_Decoder))
                                           : QStringLiteral("no data"));
    // A failed header read discards the decoder, so the next load starts with a fresh one.
    Drop_Decoder();
    return false;
  }
  // A max_pixels of 0 or less sets no pixel limit. With 2,000,000, a 1920 x 1088 picture
  // (2,088,960 pixels) is refused. The header was read cleanly, so the decoder is kept.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      (max_pixels > 0 && static_cast<int64_t>(width) * height > max_pixels)) {
    Report_Read_Failure(QStringLiteral("Failed to read JPG"),
                        QStringLiteral("picture size %1 x %2").arg(width).arg(height));
    return false;
  }
  // A failure here returns false with no message and no log entry.
  if (!target.Create_For_Overwrite(width, height)) return false;
  // Bottom-up rows in blue-green-red order, exactly as the buffer holds them;
  // the codec expands a grey picture into three equal channels.
  const int rc =
      tjDecompress2(m_Decoder, jpeg, static_cast<unsigned long>(length), target.DIBSectionBitsPtr(),
                    width, target.BytesPerScanLine(), height, TJPF_BGR, TJFLAG_BOTTOMUP);
  // Decode failures are only logged, never shown in a box.
  if (rc != 0) {
    Module_eventlog::Log_Event(QStringLiteral("Failed to decode JPG (") +
                               QString::fromLocal8Bit(tjGetErrorStr2(m_Decoder)) +
                               QStringLiteral(")"));
    Drop_Decoder();
    return false;
  }
  return true;
}

void* mIntelJPEGLibrary::Encoder() {
  // Created on the first save and reused afterwards.
  if (!m_Encoder) m_Encoder = tjInitCompress();
  if (!m_Encoder)
    vb::Raise(vb::kCodec, QStringLiteral("Failed to initialise the IJL library: -1"),
              Source_Text());
  return m_Encoder;
}

unsigned char* mIntelJPEGLibrary::Output_For(int32_t width, int32_t height, uint8_t* buffer,
                                             int32_t size, unsigned long* room) {
  if (!buffer || size <= 0 || width <= 0 || height <= 0)
    vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
  // The codec writes the worst case's worth of room without looking at ours,
  // so a smaller room is served through our own worst-case buffer.
  const unsigned long worst = tjBufSize(width, height, kSubsampling);
  // A caller buffer at least as large as the worst case is written directly. A smaller one is
  // served from the scratch buffer, which grows to the largest worst case asked for and is kept
  // for later saves.
  if (static_cast<unsigned long>(size) >= worst) {
    *room = static_cast<unsigned long>(size);
    return buffer;
  }
  if (m_Scratch_Size < worst) {
    if (m_Scratch) tjFree(m_Scratch);
    m_Scratch = tjAlloc(int(worst));
    m_Scratch_Size = m_Scratch ? worst : 0;
    if (!m_Scratch)
      vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
  }
  *room = m_Scratch_Size;
  return m_Scratch;
}

void mIntelJPEGLibrary::Deliver(const unsigned char* out, unsigned long length, uint8_t* buffer,
                                int32_t& size) {
  // Output in the scratch buffer is copied back only if it fits the caller's size; otherwise a
  // codec error is raised.
  if (out != buffer) {
    if (length > static_cast<unsigned long>(size))
      vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
    std::memcpy(buffer, out, length);
  }
  // size goes in as the buffer's capacity and comes out as the encoded length.
  size = static_cast<int32_t>(length);
}

unsigned long mIntelJPEGLibrary::Compress_Rows(const uint8_t* rows, int32_t width, int32_t height,
                                               int32_t pitch, bool bottom_up, int32_t quality,
                                               uint8_t* buffer, int32_t room, unsigned char** out) {
  void* encoder = Encoder();
  // The encoder is fetched before the row check, so an encoder failure is reported first.
  if (!rows) vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
  unsigned long length = 0;
  *out = Output_For(width, height, buffer, room, &length);
  // TJFLAG_NOREALLOC keeps the codec inside the room Output_For handed out, instead of letting it
  // reallocate.
  const int flags = TJFLAG_NOREALLOC | (bottom_up ? TJFLAG_BOTTOMUP : 0);
  const int rc = tjCompress2(encoder, rows, width, pitch, height, TJPF_BGR, out, &length,
                             kSubsampling, quality, flags);
  if (rc != 0)
    vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG %1").arg(rc), Source_Text());
  return length;
}

bool mIntelJPEGLibrary::Save_JPG_To_Memory(const cDIBSection& source, uint8_t* buffer,
                                           int32_t& size, int32_t quality) {
  // The picture's rows are held bottom-up, hence true.
  return Save_Rows_To_Memory(source.DIBSectionBitsPtr(), source.Width(), source.Height(),
                             source.BytesPerScanLine(), true, buffer, size, quality);
}

bool mIntelJPEGLibrary::Save_Rows_To_Memory(const uint8_t* rows, int32_t width, int32_t height,
                                            int32_t pitch, bool bottom_up, uint8_t* buffer,
                                            int32_t& size, int32_t quality) {
  unsigned char* out = nullptr;
  const unsigned long length =
      Compress_Rows(rows, width, height, pitch, bottom_up, quality, buffer, size, &out);
  Deliver(out, length, buffer, size);
  return true;
}

bool mIntelJPEGLibrary::Save_Planes_To_Memory(const uint8_t* const planes[3],
                                              const int32_t strides[3], int32_t width,
                                              int32_t height, uint8_t* buffer, int32_t& size,
                                              int32_t quality) {
  void* encoder = Encoder();
  if (!planes || !planes[0] || !planes[1] || !planes[2])
    vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
  unsigned long room = 0;
  // The same room logic as Compress_Rows, applied to three 4:2:0 YUV planes, each with its own
  // stride.
  unsigned char* out = Output_For(width, height, buffer, size, &room);
  const unsigned char* src[3] = {planes[0], planes[1], planes[2]};
  const int pitches[3] = {strides[0], strides[1], strides[2]};
  const int rc = tjCompressFromYUVPlanes(encoder, src, width, pitches, height, TJSAMP_420, &out,
                                         &room, quality, TJFLAG_NOREALLOC);
  if (rc != 0)
    vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG %1").arg(rc), Source_Text());
  Deliver(out, room, buffer, size);
  return true;
}

void mIntelJPEGLibrary::Planes_To_Picture(const uint8_t* const planes[3], const int32_t strides[3],
                                          cDIBSection& target) {
  if (!m_Decoder) m_Decoder = tjInitDecompress();
  if (!m_Decoder || !target.DIBSectionBitsPtr() || !planes || !planes[0] || !planes[1] ||
      !planes[2])
    vb::Raise(vb::kCodec, QStringLiteral("Failed to convert the picture -1"), Source_Text());
  const unsigned char* src[3] = {planes[0], planes[1], planes[2]};
  const int pitches[3] = {strides[0], strides[1], strides[2]};
  // The target must already have the planes' size: its own width, height and row pitch drive the
  // decode, which is written bottom-up.
  const int rc = tjDecodeYUVPlanes(m_Decoder, src, pitches, TJSAMP_420, target.DIBSectionBitsPtr(),
                                   target.Width(), target.BytesPerScanLine(), target.Height(),
                                   TJPF_BGR, TJFLAG_BOTTOMUP);
  if (rc != 0)
    vb::Raise(vb::kCodec, QStringLiteral("Failed to convert the picture %1").arg(rc),
              Source_Text());
}

bool mIntelJPEGLibrary::Decode_Quietly(const uint8_t* jpeg, int32_t length, uint8_t* pixels,
                                       int32_t width, int32_t height, int32_t pitch,
                                       bool bottom_up) {
  if (!pixels) return false;
  // Through the line interface: the same pixels as the TurboJPEG call, a
  // little quicker (the header is read once, no table of rows is made).
  return Lines().Decode(jpeg, length, width, height, [&](int32_t y, uint8_t** into) {
    into[0] = pixels + int64_t(bottom_up ? height - 1 - y : y) * pitch;
    return 1;
  });
}

// Made on first use and shared by the field, whole-picture and strip paths.
kv::Jpeg_Lines& mIntelJPEGLibrary::Lines() {
  if (!m_Lines) m_Lines = std::make_unique<kv::Jpeg_Lines>();
  return *m_Lines;
}

bool mIntelJPEGLibrary::Decode_Field_Quietly(const uint8_t* jpeg, int32_t length, uint8_t* pixels,
                                             int32_t width, int32_t height, int32_t pitch,
                                             bool bottom_up, int32_t parity) {
  if (!pixels || (parity != 1 && parity != 2)) return false;
  auto row = [&](int32_t y) { return pixels + int64_t(bottom_up ? height - 1 - y : y) * pitch; };
  // Line k goes to every field line that repeats it: one of its
  // neighbours, or both for the last line of an odd height.
  return Lines().Decode(jpeg, length, width, height, [&](int32_t k, uint8_t** into) {
    int n = 0;
    for (int32_t y = k - 1; y <= k + 1; ++y)
      if (y >= 0 && y < height && image_ops::Field_Line(y, height, parity) == k) into[n++] = row(y);
    return n;
  });
}

bool mIntelJPEGLibrary::Save_Strips_To_Memory(
    int32_t width, int32_t height, const std::function<void(const kv::Plane_Strip&)>& fill,
    uint8_t* buffer, int32_t& size, int32_t quality) {
  // Quality must lie in 0..100 here, and the caller's buffer is the only output room, with no
  // scratch buffer behind it.
  if (!buffer || size <= 0 || quality < 0 || quality > 100)
    vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
  const int64_t length = Lines().Encode(width, height, quality, fill, buffer, size);
  // A negative length from the line codec is raised like the other save errors.
  if (length < 0) vb::Raise(vb::kCodec, QStringLiteral("Failed to save to JPG -1"), Source_Text());
  size = static_cast<int32_t>(length);
  return true;
}

bool mIntelJPEGLibrary::Save_Pixels_To_Memory(const uint8_t* pixels, int32_t width, int32_t height,
                                              int32_t pitch, uint8_t* buffer, int32_t& size,
                                              int32_t quality) {
  // The rows are taken as bottom-up.
  return Save_Rows_To_Memory(pixels, width, height, pitch, true, buffer, size, quality);
}

int64_t mIntelJPEGLibrary::Worst_Case_Size(int32_t width, int32_t height) {
  // The same bound Output_For uses to choose between the caller's buffer and the scratch buffer.
  return static_cast<int64_t>(tjBufSize(width, height, kSubsampling));
}

int32_t mIntelJPEGLibrary::Encode_Pixels(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t pitch, int32_t quality, uint8_t* buffer,
                                         int32_t room) {
  unsigned char* out = nullptr;
  const unsigned long length =
      Compress_Rows(pixels, width, height, pitch, true, quality, buffer, room, &out);
  const auto got = static_cast<int32_t>(length);
  // Unlike the Save calls, an oversize result is not raised. With room 50,000 and 60,000 encoded
  // bytes in scratch, nothing is copied and -60000 comes back, telling the caller the size needed.
  // Other failures still raise inside Compress_Rows.
  if (out != buffer) {
    if (length > static_cast<unsigned long>(room)) return -got;
    std::memcpy(buffer, out, length);
  }
  return got;
}
