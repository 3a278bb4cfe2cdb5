#pragma once
// The one place that talks to the JPEG codec: decodes a JPEG held in memory
// into a picture buffer and encodes a picture buffer into a caller's memory.
// Each owner of pictures (a video file, the capture object, a benchmark)
// keeps its own adapter; the codec handles live as long as the adapter.
#include <QString>
#include <cstdint>

class cDIBSection;

class mIntelJPEGLibrary {
 public:
  // Larger pictures are refused as unreadable: a corrupt header must not
  // make us allocate gigabytes.
  static constexpr int32_t kMaxSide = 8192;

  mIntelJPEGLibrary() = default;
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

  // Encodes `source` into `buffer`, which has room for `size` bytes; on
  // success `size` becomes the JPEG's byte count. Raises 26001 on failure
  // (too little room included), with `size` and the bytes past the room
  // untouched.
  bool Save_JPG_To_Memory(const cDIBSection& source, uint8_t* buffer, int32_t& size,
                          int32_t quality);

 private:
  void Report_Read_Failure(const QString& message, const QString& detail);
  // A codec handle that failed on one JPEG fails the next good one too (it
  // keeps the broken stream's state), so it is made anew.
  void Drop_Decoder();

  void* m_Decoder = nullptr;
  void* m_Encoder = nullptr;
  // Worst-case output buffer for callers whose room is smaller than the
  // codec's worst case; kept between calls.
  uint8_t* m_Scratch = nullptr;
  unsigned long m_Scratch_Size = 0;
  bool m_Message_Shown = false;
};
