// The capture object's frame path on the UI thread: a frame the work has
// finished is taken (its stamps, its JPEG, its pictures), told about once
// when it was refused or could not be encoded, and HDMIreceived raised.
#include "capture/cls_capture_hdmi.h"
#include "core/error_handler.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/trace.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"

namespace {

const QString kCropLocation = QStringLiteral("Crop_RGB_picture of Class Module cls_Capture_HDMI");

// The frame is in hand for the rest of the callback; however the callback is
// left, its pixels are no longer there to make pictures from.
struct FrameInHand {
  const kv::CaptureFrame*& frame;
  bool& crop_due;
  bool& rotate_due;
  ~FrameInHand() {
    frame = nullptr;
    crop_due = rotate_due = false;
  }
};

}  // namespace

void cls_Capture_HDMI::OnRGBEvent(const kv::CaptureFrame& frame) {
  // The first frame of a run is checked against the format the source
  // says it delivers; asked here, on this thread, not by the work.
  if (!m_Work.Source_Format().read) {
    std::optional<kv::VideoFormat> format;
    if (!oCapture->Query_Media_Type(QStringLiteral("VIDEOINFOHEADER"), &format)) format.reset();
    m_Video_Info = format;
    m_Work.Expect_Format(format);
  }
  kv::Frame_Result& result = m_Work.Slot(kv::Capture_Frame_Work::kDirect);
  m_Work.Work(frame, result);
  Take_Frame(frame, result);
}

void cls_Capture_HDMI::Prepare_RGB(const kv::CaptureFrame& frame) {
  if (frame.buffer < 0 || frame.buffer >= kv::FrameDelivery::kPoolSize) return;
  m_Work.Work(frame, m_Work.Slot(frame.buffer));
}

void cls_Capture_HDMI::Finish_RGB(const kv::CaptureFrame& frame) {
  if (frame.buffer >= 0 && frame.buffer < kv::FrameDelivery::kPoolSize) {
    kv::Frame_Result& result = m_Work.Slot(frame.buffer);
    if (result.made && result.tick == frame.tick && result.sequence == frame.sequence) {
      Take_Frame(frame, result);
      return;
    }
  }
  // Not worked on (the sink was set in between): the whole frame here.
  OnRGBEvent(frame);
}

void cls_Capture_HDMI::Take_Frame(const kv::CaptureFrame& frame, kv::Frame_Result& result) {
  result.made = false;  // taken: the slot serves the buffer's next frame
  if (result.fate == kv::Frame_Result::Fate::kRefused) {
    if (!result.refusal.isEmpty()) {
      mTrace::Trace_Items({QStringLiteral("*OnRGBEvent refused: "), result.refusal});
      Report_Later(result.refusal);
    }
    return;
  }
  m_Stamps = result.stamps;
  if (result.compressed) {
    std::swap(m_JPEG_Buffer, result.jpeg);
    m_Last_JPG_addr = m_JPEG_Buffer.data();
    m_Last_JPG_Size = result.jpeg_size;
    m_Last_JPG_Quality = result.jpeg_quality;
    if (result.codec_failed)
      Report_Codec_Error(result.codec_error, result.codec_number);
    else if (result.dropped)
      mTrace::Trace_Items({QStringLiteral("*Compress_RGB frame dropped, over the threshold at the "
                                          "lowest quality, threshold = "),
                           JPG_Compression_Threshold()});
  }
  m_Cut[0] = result.source_w;
  m_Cut[1] = result.source_h;
  m_Cut[2] = result.crop_w;
  m_Cut[3] = result.crop_h;
  m_Crop_Due = result.cropped && !result.has_crop;
  m_Rotate_Due = result.cropped && !result.has_turned;
  if (result.has_crop) std::swap(m_Crop_DIB, result.crop);
  if (result.has_turned) std::swap(m_Rotated_DIB, result.turned);

  m_Frame = &frame;
  FrameInHand in_hand{m_Frame, m_Crop_Due, m_Rotate_Due};
  if (result.fate == kv::Frame_Result::Fate::kTurnedMisfit) {
    Turned_Picture_Misfit();
    return;
  }
  emit HDMIreceived();
}

void cls_Capture_HDMI::Report_Codec_Error(const QString& description, int number) {
  // One report; a failing encoder would otherwise open one per frame.
  if (m_Codec_Error_Shown) {
    Module_eventlog::Log_Event(kCropLocation + QStringLiteral(": ") + description);
    return;
  }
  m_Codec_Error_Shown = true;
  QDX_error_form::QDX_Error_Handler(description, static_cast<int16_t>(number), 0, kCropLocation,
                                    QString());
}

void cls_Capture_HDMI::Turned_Picture_Misfit() {
  Stop_Capture();
  if (!m_Rotate_Reported) {
    m_Rotate_Reported = true;
    Report_Later(QStringLiteral("OnRGBEvent Rotate90 size mismatch!"));
  }
}

const cDIBSection& cls_Capture_HDMI::Crop_Picture() {
  if (m_Crop_Due && m_Frame) {
    m_Crop_Due = false;
    kv::Trap(kCropLocation, [this] {
      // Cut again here: the work's own crop is busy with the frames behind this one.
      if (!m_Picture_Codec) m_Picture_Codec = std::make_unique<mIntelJPEGLibrary>();
      m_Picture_Crop.Setup(m_Cut[0], m_Cut[1], m_Cut[2], m_Cut[3]);
      m_Picture_Crop.Prepare(*m_Frame);
      if (m_Crop_DIB->Width() != m_Cut[2] || m_Crop_DIB->Height() != m_Cut[3])
        m_Crop_DIB->Create(m_Cut[2], m_Cut[3]);
      m_Picture_Crop.To_Picture(*m_Picture_Codec, *m_Crop_DIB);
    });
  }
  return *m_Crop_DIB;
}

const cDIBSection& cls_Capture_HDMI::Rotated_Picture() {
  if (m_Rotate_Due && m_Frame) {
    const cDIBSection& crop = Crop_Picture();
    m_Rotate_Due = false;
    image_ops::Rotate90(crop.Bits(), m_Rotated_DIB->Bits(), crop.Width(), crop.Height(), 0);
  }
  return *m_Rotated_DIB;
}
