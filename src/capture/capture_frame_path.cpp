// The capture object's frame path on the UI thread: a frame the work has
// finished is taken (its stamps, its JPEG, its pictures), told about once
// when it was refused or could not be encoded, and HDMIreceived raised.
#include "capture/cls_capture_hdmi.h"
#include "core/error_handler.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"

namespace {

const QString kCropLocation = QStringLiteral("Crop_RGB_picture of Class Module cls_Capture_HDMI");
const QString kTakeLocation = QStringLiteral("Finish_RGB of Class Module cls_Capture_HDMI");

// The frame is in hand for the rest of the callback; however the callback is
// left, its pictures are no longer to be made for it.
struct FrameInHand {
  bool& in_frame;
  bool& crop_due;
  bool& rotate_due;
  ~FrameInHand() { in_frame = crop_due = rotate_due = false; }
};

// A result goes back to the work however the frame's callback is left.
struct Giving_Back {
  kv::Capture_Frame_Work& work;
  std::unique_ptr<kv::Frame_Result>& result;
  ~Giving_Back() { work.Give_Back(std::move(result)); }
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
  std::unique_ptr<kv::Frame_Result> result = m_Work.Work_Now(frame);
  Giving_Back give_back{m_Work, result};
  Take_Frame(*result);
}

bool cls_Capture_HDMI::Prepare_RGB(const kv::CaptureFrame& frame) {
  return m_Work.Work(frame);
}

void cls_Capture_HDMI::Finish_RGB(const kv::CaptureFrame& frame) {
  std::unique_ptr<kv::Frame_Result> result = m_Work.Take(frame.id);
  // Nothing waits for a frame whose run was started again under it.
  if (!result) return;
  Giving_Back give_back{m_Work, result};
  Take_Frame(*result);
}

void cls_Capture_HDMI::Take_Waiting_Frames(std::optional<uint32_t> before) {
  oCapture->Component().DeliverWaiting(before);
}

void cls_Capture_HDMI::Take_Frame(kv::Frame_Result& result) {
  Tell_Frames_Lost();
  if (result.fate == kv::Frame_Result::Fate::kRefused) {
    if (!result.refusal.isEmpty()) {
      mTrace::Trace_Items({QStringLiteral("*OnRGBEvent refused: "), result.refusal});
      Report_Later(result.refusal);
    }
    return;
  }
  m_Stamps = result.stamps;
  bool has_jpeg = false;
  if (result.compressed) {
    // Copied: the result serves a later frame, the JPEG stays current until
    // the next frame.
    const size_t size = result.jpeg.size();
    if (m_JPEG_Buffer.size() < size) m_JPEG_Buffer.resize(size);
    std::copy(result.jpeg.begin(), result.jpeg.end(), m_JPEG_Buffer.begin());
    m_Last_JPG_addr = m_JPEG_Buffer.data();
    m_Last_JPG_Size = result.jpeg_size;
    m_Last_JPG_Quality = result.jpeg_quality;
    has_jpeg = result.jpeg_size > 0;
    if (result.codec_failed)
      Report_Codec_Error(result.codec_error, result.codec_number);
    else if (result.dropped)
      mTrace::Trace_Items({QStringLiteral("*Compress_RGB frame dropped, over the threshold at the "
                                          "lowest quality, threshold = "),
                           JPG_Compression_Threshold()});
  }
  m_Cut_W = result.crop_w;
  m_Cut_H = result.crop_h;
  m_Crop_Due = result.cropped && !result.has_crop && has_jpeg;
  m_Rotate_Due = result.cropped && !result.has_turned;
  if (result.has_crop) std::swap(m_Crop_DIB, result.crop);
  if (result.has_turned) std::swap(m_Rotated_DIB, result.turned);

  m_In_Frame = true;
  FrameInHand in_hand{m_In_Frame, m_Crop_Due, m_Rotate_Due};
  if (result.fate == kv::Frame_Result::Fate::kTurnedMisfit) {
    Turned_Picture_Misfit();
    return;
  }
  emit HDMIreceived();
}

void cls_Capture_HDMI::Heat_Recording(bool recording) {
  // Losses are told once for each heat recording.
  if (recording && !m_Heat_Recording) m_Loss_Told = false;
  m_Heat_Recording = recording;
}

void cls_Capture_HDMI::Tell_Frames_Lost() {
  const kv::Capture_Frame_Work::Waiting waiting = m_Work.Waiting_State();
  if (waiting.lost == m_Lost_Seen) return;
  const uint32_t lost = waiting.lost - m_Lost_Seen;
  m_Lost_Seen = waiting.lost;
  const QString text = QStringLiteral(
                           "The program does not keep up: %1 pictures were lost while "
                           "%2 MB of pictures waited to be recorded")
                           .arg(lost)
                           .arg(waiting.bound >> 20);
  if (!m_Heat_Recording || m_Loss_Told) {
    Module_eventlog::Log_Event(u' ' + text);
    return;
  }
  m_Loss_Told = true;
  kv::Trap(
      kTakeLocation, [&] { vb::Raise(vb::kDeviceIO, text); },
      QStringLiteral("Pictures are lost until the program catches up; those taken are recorded "
                     "in order"));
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
  if (m_Crop_Due) {
    m_Crop_Due = false;
    kv::Trap(kCropLocation, [this] {
      // Made from the frame's JPEG: the camera has its pixels back.
      if (!m_Picture_Codec) m_Picture_Codec = std::make_unique<mIntelJPEGLibrary>();
      if (m_Crop_DIB->Width() != m_Cut_W || m_Crop_DIB->Height() != m_Cut_H)
        m_Crop_DIB->Create(m_Cut_W, m_Cut_H);
      if (!m_Picture_Codec->Decode_Quietly(m_Last_JPG_addr, m_Last_JPG_Size,
                                           m_Crop_DIB->DIBSectionBitsPtr(), m_Cut_W, m_Cut_H,
                                           m_Crop_DIB->BytesPerScanLine(), true))
        vb::Raise(vb::kCodec, QStringLiteral("The frame's JPEG could not be decoded"));
    });
  }
  return *m_Crop_DIB;
}

const cDIBSection& cls_Capture_HDMI::Rotated_Picture() {
  if (m_Rotate_Due) {
    const cDIBSection& crop = Crop_Picture();
    m_Rotate_Due = false;
    image_ops::Rotate90(crop.Bits(), m_Rotated_DIB->Bits(), crop.Width(), crop.Height(), 0);
  }
  return *m_Rotated_DIB;
}

const cDIBSection& cls_Capture_HDMI::Newest_Picture(int32_t* events) {
  const bool turned = m_Settings.rotated_camera;
  bool turned_made = false;
  int32_t newest = 0;
  if (m_Work.Take_Newest(m_Shown_Crop, m_Shown_Turned, &turned_made, &newest)) {
    m_Shown_Events = newest;
    m_Shown_Turned_Made = turned_made;
  }
  const bool shown = m_Shown_Events > 0 && m_Shown_Crop && (!turned || m_Shown_Turned_Made);
  // Ahead of the frame in hand when frames wait; never an older one.
  if (m_Pictures_Wanted && shown && m_Shown_Events >= m_Stamps.events) {
    if (events) *events = m_Shown_Events;
    return turned ? *m_Shown_Turned : *m_Shown_Crop;
  }
  if (events) *events = m_Stamps.events;
  return turned ? Rotated_Picture() : Crop_Picture();
}
