#pragma once
// The JPEG compression benchmark: how long one frame of a given crop takes to
// compress, on this computer, with the encoder the capture engine uses for
// every camera frame. The test picture is the synthetic camera's finish-line
// scene, so the figure compares with what the camera's frames cost.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/diagnostics.h"

class cDIBSection;
class mIntelJPEGLibrary;

class Class_JPG_Bench : public Module_Kavelund::Jpeg_Timer {
 public:
  Class_JPG_Bench();
  ~Class_JPG_Bench() override;

  // Makes the test picture at width x height, compresses it ten times at
  // quality 80 into a 100,000-byte buffer and returns the mean milliseconds
  // of one compression, rounded down. The arguments are not changed.
  int16_t JPG_Bench(int32_t& width, int32_t& height);
  // "width, height, count": makes the test picture and times count single
  // compressions; returns "Image size = " W "*" H ", " N " compressions in "
  // ms " ms" with W, H and N as they stand in the text. Fewer than three
  // items raises 9, an item that is no number 13.
  QString JPG_Bench_Loop(const QString& parameters);
  // Draws 500 random circles onto the class's picture object.
  void Fill_Picture();
  // Paints the finish-line scene into the test picture.
  void Fill_DIB();
  // Ten timed compressions; the mean milliseconds, rounded down.
  int16_t Compress_DIB();
  // One compression; always 0.
  int16_t Compress_DIB_Once();

  const cDIBSection& Test_Picture() const { return *m_Picture; }
  const QImage& Picture_Object() const { return m_Picture_Object; }
  // Bytes of the last successful compression (0 when none succeeded).
  int32_t Last_JPEG_Size() const { return m_Last_Size; }

  // The start-up report's timing of one crop.
  int16_t Mean_Compression_ms(int32_t width, int32_t height) override {
    return JPG_Bench(width, height);
  }

 private:
  void Make_Picture(int32_t width, int32_t height);
  void Compress();

  std::unique_ptr<cDIBSection> m_Picture;
  std::unique_ptr<mIntelJPEGLibrary> m_Codec;
  // Made once: no compression allocates memory.
  std::vector<uint8_t> m_Buffer;
  QImage m_Picture_Object;
  int32_t m_Last_Size = 0;
  // A failing encoder is told once per run, not once per compression.
  bool m_Error_Shown = false;
};
