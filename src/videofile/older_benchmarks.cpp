// One-step timing members for the picture work of the older kinds: decoding
// a DV test frame, line-doubling a field, turning a picture, and reading
// frames from disk.
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "videofile/dv_decoder.h"
#include "videofile/handler_guard.h"
#include "videofile/older_drawing.h"
#include "videofile/video_file_handler.h"

namespace {

// The number of reads the disk timing averages over.
constexpr int32_t kBenchReads = 20;
// Every read is taken at this one byte offset, so the timing measures repeated reads of the same
// spot.
constexpr int64_t kBenchReadAt = 2880000;

// A DV test frame made here: a picture with edges and gradients in every
// part, encoded by the DV encoder.
std::vector<uint8_t> Make_Test_Frame() {
  cDIBSection picture;
  picture.Create(720, 576);
  const int32_t stride = picture.BytesPerScanLine();
  for (int32_t y = 0; y < 576; ++y) {
    uint8_t* row = picture.DIBSectionBitsPtr() + static_cast<int64_t>(y) * stride;
    for (int32_t x = 0; x < 720; ++x) {
      // Alternating 48-pixel squares switch the first and third channels between two gradients, so
      // the picture has both edges and gradients.
      const bool block = ((x / 48) + (y / 48)) % 2 == 0;
      row[3 * x] = static_cast<uint8_t>(block ? x / 3 : 255 - y / 3);
      row[3 * x + 1] = static_cast<uint8_t>((x + y) / 5);
      row[3 * x + 2] = static_cast<uint8_t>(block ? 200 : y / 3);
    }
  }
  std::vector<uint8_t> frame = kv::DvDecoder::Encode(picture);
  // An empty result from the encoder means no frame; the benchmark stops with a codec error.
  if (frame.empty())
    vb::Raise(vb::kCodec, QStringLiteral("The DV test frame of the benchmark could not be made"));
  return frame;
}

}  // namespace

// bench_prepared is left unset here, so the first Benchmark_Decomp_Once makes the frame and the
// pictures again.
void cls_VideoFile_handler::Bench_Prepare() {
  obj_DIB_Deint_source[0]->Create(720, 576);
  m_Draw.bench_frame = Make_Test_Frame();
  obj_DIB_Deint_target[0]->Create(720, 576);
  obj_DIB_Rotate_Target->Create(576, 720);
}

void cls_VideoFile_handler::Benchmark_Decomp_Once() {
  if (!m_Draw.bench_prepared) {
    m_Draw.bench_frame = Make_Test_Frame();
    obj_DIB_Deint_source[0]->Create(720, 576);
    obj_DIB_Deint_target[0]->Create(720, 576);
    obj_DIB_Rotate_Target->Create(576, 720);
    m_Draw.bench_prepared = true;
  }
  Decode_DV_Into(m_Draw.bench_frame, *obj_DIB_Deint_source[0]);
}

void cls_VideoFile_handler::Benchmark_Deint_Once() {
  cDIBSection& target = *obj_DIB_Deint_target[0];
  // This works on whatever the last decode left in source picture 0, so Benchmark_Decomp_Once must
  // run first.
  image_ops::deinterlaceFrame2(obj_DIB_Deint_source[0]->Bits(), target.Bits(), target.Width(),
                               target.Height(), m_Field_To_Show);
}

void cls_VideoFile_handler::Benchmark_Rotate_Once() {
  // A 720 by 576 frame is turned into the 576 by 720 rotate target.
  image_ops::Rotate90(obj_DIB_Deint_target[0]->Bits(), obj_DIB_Rotate_Target->Bits(), 720, 576, 0);
}

void cls_VideoFile_handler::benchmark_getfile() {
  kvvf::Need_Open(m_File_Num);
  std::vector<uint8_t> frame(static_cast<size_t>(kv::older::kDvFrame625));
  const uint32_t start = kv::SystemClock().TickMs();
  for (int k = 0; k < kBenchReads; ++k)
    m_File.Read_At(kBenchReadAt, frame.data(), kv::older::kDvFrame625);
  // Unsigned subtraction stays correct even if the tick count wraps between the two readings.
  const uint32_t elapsed = kv::SystemClock().TickMs() - start;
  // Shows the average milliseconds per read; for example, 50 ms in total gives 2.5.
  kv::MsgBox(
      QStringLiteral("Get time = ") + QString::number(elapsed / static_cast<double>(kBenchReads)),
      kv::vbOKOnly);
}
