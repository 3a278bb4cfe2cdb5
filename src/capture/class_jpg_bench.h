#pragma once
// The JPEG compression benchmark: how long one frame of a given crop takes to
// compress at the capture quality, on this computer.
#include <cstdint>
#include <memory>

#include "core/diagnostics.h"

class cDIBSection;
class mIntelJPEGLibrary;

class Class_JPG_Bench : public Module_Kavelund::Jpeg_Timer {
 public:
  Class_JPG_Bench();
  ~Class_JPG_Bench() override;

  // Prepares a test picture of width x height, compresses it ten times at
  // quality 80 into a 100,000-byte buffer and returns the mean milliseconds
  // of one compression, rounded down. A failed compression shows "JPEG comp
  // error!" once per call and the run goes on.
  int16_t JPG_Bench(int32_t& width, int32_t& height);
  // Bytes of the last successful compression (0 when none succeeded).
  int32_t Last_JPEG_Size() const { return m_Last_Size; }

  // The start-up report's timing of one crop.
  int16_t Mean_Compression_ms(int32_t width, int32_t height) override {
    return JPG_Bench(width, height);
  }

 private:
  void Prepare_Picture(int32_t width, int32_t height);

  std::unique_ptr<cDIBSection> m_Picture;
  std::unique_ptr<mIntelJPEGLibrary> m_Codec;
  int32_t m_Last_Size = 0;
};
