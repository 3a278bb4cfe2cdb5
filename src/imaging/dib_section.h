#pragma once
// The picture buffer of the whole program: one 24-bit picture in memory,
// pixels stored blue, green, red, rows padded to a multiple of 4 bytes and
// stored bottom-up (the first row in memory is the bottom line). The same
// bytes are reached directly (DIBSectionBitsPtr), through the drawing
// context (hDC) and by the JPEG adapter.
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/device_context.h"

class cDIBSection {
 public:
  cDIBSection();
  ~cDIBSection();
  cDIBSection(const cDIBSection&) = delete;
  cDIBSection& operator=(const cDIBSection&) = delete;

  // Capture stamps a frame may carry; stored and returned, nothing else.
  int32_t Capture_events() const { return m_Capture_events; }
  void Capture_events(int32_t v) { m_Capture_events = v; }
  int32_t Capture_Local() const { return m_Capture_Local; }
  void Capture_Local(int32_t v) { m_Capture_Local = v; }
  int32_t Capture_Mill() const { return m_Capture_Mill; }
  void Capture_Mill(int32_t v) { m_Capture_Mill = v; }
  void ID_string(const QString& label) { m_ID_string = label; }

  // The stretching painter is "opened" lazily and survives re-creation.
  bool UseDrawDib() const { return m_DrawDib_Open; }
  void UseDrawDib(bool open) { m_DrawDib_Open = open; }

  // Makes an empty width x height picture (all bytes zero). On failure the
  // object is empty and reports width, height and size 0.
  bool Create(int32_t width, int32_t height);
  // As Create, but a picture that already has this size keeps its bytes:
  // for writers that overwrite every pixel anyway (the JPEG decoder).
  bool Create_For_Overwrite(int32_t width, int32_t height);
  // As Create, but the bytes are zero without being touched: the system
  // gives the memory as it is first used. For pictures that may never be
  // drawn (those of a file object that only changes a header).
  bool Create_Untouched(int32_t width, int32_t height);
  // Allocates the bits and fills the information block; the step under Create.
  bool CreateDIB(int32_t width, int32_t height);
  // Exchanges the pixels of two pictures of the same size without copying
  // them; each keeps its own drawing context. False (nothing changes) when
  // the sizes differ or either is empty.
  bool Swap_Pixels(cDIBSection& other);
  // A picture of the given image's size holding a copy of it.
  bool CreateFromPicture(const QImage& picture);
  void ClearUp();

  int32_t BytesPerScanLine() const { return (Width() * 3 + 3) & ~3; }
  int32_t Width() const;
  int32_t Height() const;
  int32_t SizeImage() const;
  // The 44-byte bitmap information block (header and one colour entry).
  const uint8_t* pBitmapInfo() const { return m_Info.data(); }
  const uint8_t* Addr_InfoHeader() const { return m_Info.data(); }
  int16_t BitCount() const { return 24; }
  int16_t ClrImportant() const { return 0; }
  int16_t ClrUsed() const { return 0; }
  int32_t Compression() const { return 0; }
  int16_t Planes() const { return 1; }
  int32_t SizeInfoHeader() const { return 40; }
  int32_t XPelsPerMeter() const { return 0; }
  int32_t YPelsPerMeter() const { return 0; }

  // nullptr while empty.
  uint8_t* DIBSectionBitsPtr() const { return m_Bits; }
  const uint8_t* hDib() const { return m_Bits; }
  // The bits as a byte range of SizeImage bytes (empty while empty).
  std::span<uint8_t> Bits() const { return {m_Bits, size_t(SizeImage())}; }
  kv::DeviceContext* hDC() const { return m_DC.get(); }
  // The memory rows as an image (bottom line first); paint through hDC().
  QImage* Image() { return m_DC ? &m_View : nullptr; }
  // A copy of the picture the right way up.
  QImage ToUprightImage() const;

  int16_t Image_Brightness() const;
  int16_t Image_Contrast() const;
  // 0.3 R + 0.59 G + 0.11 B of pixel (x, y), y from the top; 0 outside.
  float Pixel_Luminance(int16_t x, int16_t y) const;

  void LoadPictureBlt(const kv::DeviceContext& source, int32_t left, int32_t top, int32_t width,
                      int32_t height, uint32_t rop = kv::SRCCOPY);
  // Writes a .bmp file; raises 17 when the file cannot be created.
  bool SavePicture(const QString& file_name);

  // Painting into a picture box (its context; its whole area is the target).
  void DIB_DrawDib(kv::DeviceContext& box);
  void DIB_DrawDib2(kv::DeviceContext& box, int16_t src_top, int16_t src_left, int16_t src_width,
                    int16_t src_height);
  void DIB_PaintPicture(kv::DeviceContext& dest, int32_t left, int32_t top, int32_t width,
                        int32_t height, int32_t src_left, int32_t src_top,
                        uint32_t rop = kv::SRCCOPY);
  void PaintPicture(kv::DeviceContext& dest, int32_t left, int32_t top, int32_t width,
                    int32_t height, int32_t src_left, int32_t src_top, uint32_t rop = kv::SRCCOPY);
  void StretchPicture(kv::DeviceContext& box);

  void RandomiseBits(bool grey);
  // colour = red + 256 green + 65536 blue; outside 0..0xFFFFFF raises 6.
  void Fill_with_RGB(int32_t colour);
  // Bilinear resampling into a new picture; nullptr when it cannot be made.
  std::unique_ptr<cDIBSection> Resample(int32_t new_height, int32_t new_width) const;

 private:
  std::unique_ptr<cDIBSection> Resample_Bilinear(int32_t new_height, int32_t new_width) const;
  bool Write_Bitmap_File(const QString& file_name);
  void Fill_Info(int32_t width, int32_t height);
  void View_Bits();
  bool Make_Bits(int32_t width, int32_t height, bool touched);

  std::array<uint8_t, 44> m_Info{};
  uint8_t* m_Bits = nullptr;
  size_t m_Mapped_Bytes = 0;  // the bits are a mapping of this many bytes (Create_Untouched)
  QImage m_View;
  std::unique_ptr<kv::DeviceContext> m_DC;
  bool m_DrawDib_Open = false;
  bool m_Drawing = false;
  int32_t m_Source_Width = 0;
  int32_t m_Source_Height = 0;
  QString m_ID_string;
  int32_t m_Capture_Mill = 0;
  int32_t m_Capture_Local = 0;
  int32_t m_Capture_events = 0;
};
