#pragma once
// The one place that talks to the JPEG codec: decodes a JPEG held in memory
// into a picture buffer and encodes a picture buffer into a caller's memory.
// Each owner of pictures (a video file, the capture object, a benchmark)
// keeps its own adapter; the codec handles live as long as the adapter.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class cDIBSection;

namespace kv {
class Jpeg_Lines;
struct Plane_Strip;
}  // namespace kv

class mIntelJPEGLibrary {
 public:
  // Larger pictures are refused as unreadable: a corrupt header must not
  // make us allocate gigabytes.
  static constexpr int32_t kMaxSide = 8192;

  mIntelJPEGLibrary();
  ~mIntelJPEGLibrary();
  mIntelJPEGLibrary(const mIntelJPEGLibrary&) = delete;
  mIntelJPEGLibrary& operator=(const mIntelJPEGLibrary&) = delete;

  // The most pixels a JPEG of `bytes` bytes can describe as our encoder
  // writes them: Huffman-coded data spends at least one bit on each 8 x 8
  // block.
  static constexpr int64_t Most_Pixels(int64_t bytes) { return bytes > 0 ? bytes * 8 * 64 : 0; }

  // Decodes into `target`, re-created at the JPEG's size once the header has
  // been read. A grey JPEG gives three equal channels. A header that cannot
  // be read, or that names more than `max_pixels` pixels (when above 0), is
  // told by message box the first time, then only logged; the target is then
  // left as it was.
  bool Load_JPG_From_Memory(cDIBSection& target, const uint8_t* jpeg, int32_t length,
                            int64_t max_pixels = 0);

  // Decodes a JPEG of exactly width x height into `pixels`, rows `pitch`
  // bytes apart, the bottom line first in memory when `bottom_up`; the same
  // pixels Load_JPG_From_Memory gives. Tells nothing (callers on other
  // threads, callers with a fallback): false on any failure, the pixels
  // then undefined.
  bool Decode_Quietly(const uint8_t* jpeg, int32_t length, uint8_t* pixels, int32_t width,
                      int32_t height, int32_t pitch, bool bottom_up);
  // As Decode_Quietly, but what the pixels get is the field of that parity
  // rebuilt to full height (image_ops::deinterlaceFrame2 of the decoded
  // frame), made line by line as the frame is decoded.
  bool Decode_Field_Quietly(const uint8_t* jpeg, int32_t length, uint8_t* pixels, int32_t width,
                            int32_t height, int32_t pitch, bool bottom_up, int32_t parity);

  // Encodes `source` into `buffer`, which has room for `size` bytes; on
  // success `size` becomes the JPEG's byte count. Raises 26001 on failure
  // (too little room included), with `size` and the bytes past the room
  // untouched.
  bool Save_JPG_To_Memory(const cDIBSection& source, uint8_t* buffer, int32_t& size,
                          int32_t quality);

  // Encodes width x height blue-green-red pixels whose rows lie `pitch` bytes
  // apart, bottom row first when `bottom_up`: a crop read in place out of a
  // larger picture. Room, result and errors as Save_JPG_To_Memory.
  bool Save_Rows_To_Memory(const uint8_t* rows, int32_t width, int32_t height, int32_t pitch,
                           bool bottom_up, uint8_t* buffer, int32_t& size, int32_t quality);
  // Encodes width x height pixels given as 4:2:0 planes (Y, U, V; top row
  // first; each plane's rows its stride apart). Room, result and errors as
  // Save_JPG_To_Memory.
  bool Save_Planes_To_Memory(const uint8_t* const planes[3], const int32_t strides[3],
                             int32_t width, int32_t height, uint8_t* buffer, int32_t& size,
                             int32_t quality);
  // As Save_Planes_To_Memory, from planes that `fill` writes one strip of
  // up to 16 lines at a time, so a conversion into them stays in the cache;
  // the same JPEG as from whole planes.
  bool Save_Strips_To_Memory(int32_t width, int32_t height,
                             const std::function<void(const kv::Plane_Strip&)>& fill,
                             uint8_t* buffer, int32_t& size, int32_t quality);
  // Turns 4:2:0 planes of the target's size into its blue-green-red picture.
  // Raises 26001 on failure.
  void Planes_To_Picture(const uint8_t* const planes[3], const int32_t strides[3],
                         cDIBSection& target);
  // As Save_JPG_To_Memory, from width x height pixels laid out as a picture
  // buffer holds them (rows `pitch` bytes apart, the bottom line first).
  bool Save_Pixels_To_Memory(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                             uint8_t* buffer, int32_t& size, int32_t quality);
  // Encodes width x height pixels laid out as a picture buffer holds them
  // (rows `pitch` bytes apart, the bottom line first) into `buffer`, which
  // has `room` bytes: straight into it when the room is at least
  // Worst_Case_Size, else through our own buffer with one copy. Gives the
  // JPEG's byte count, or minus that count when it is larger than the room
  // (the buffer then untouched). Raises 26001 when the codec fails.
  int32_t Encode_Pixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                        int32_t quality, uint8_t* buffer, int32_t room);
  // The most bytes the codec may write for a picture of this size.
  static int64_t Worst_Case_Size(int32_t width, int32_t height);

 private:
  void Report_Read_Failure(const QString& message, const QString& detail);
  void* Encoder();
  // Where the codec may write a JPEG of width x height: the caller's buffer
  // when it has the worst case's room, else our scratch buffer.
  unsigned char* Output_For(int32_t width, int32_t height, uint8_t* buffer, int32_t size,
                            unsigned long* room);
  // Encodes blue-green-red rows into the caller's buffer or the scratch
  // buffer (Output_For); *out tells which. Gives the JPEG's length.
  unsigned long Compress_Rows(const uint8_t* rows, int32_t width, int32_t height, int32_t pitch,
                              bool bottom_up, int32_t quality, uint8_t* buffer, int32_t room,
                              unsigned char** out);
  // Moves a JPEG made in the scratch buffer to the caller's and sets `size`.
  void Deliver(const unsigned char* out, unsigned long length, uint8_t* buffer, int32_t& size);
  // A codec handle that failed on one JPEG fails the next good one too (it
  // keeps the broken stream's state), so it is made anew.
  void Drop_Decoder();

  kv::Jpeg_Lines& Lines();

  void* m_Decoder = nullptr;
  void* m_Encoder = nullptr;
  // Worst-case output buffer for callers whose room is smaller than the
  // codec's worst case; kept between calls.
  uint8_t* m_Scratch = nullptr;
  unsigned long m_Scratch_Size = 0;
  bool m_Message_Shown = false;
  std::unique_ptr<kv::Jpeg_Lines> m_Lines;
};
