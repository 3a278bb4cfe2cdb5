// The capture object's frame callback: stamps, counts, frame rate, the
// source format check, the crop and its JPEG, and HDMIreceived.
#include <QTime>

#include "capture/cls_capture_hdmi.h"
#include "core/error_handler.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"
#include "platform/clock.h"

namespace {

const QString kCropLocation = QStringLiteral("Crop_RGB_picture of Class Module cls_Capture_HDMI");
constexpr int32_t kDayMs = 86400000;

QString Layout_Text(kv::PixelLayout layout) {
  return QString::fromLatin1(kv::PixelLayoutName(layout));
}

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
  if (!Accept_Frame(frame)) return;
  Stamp(frame.tick);
  if (m_HDMI_events < INT32_MAX) ++m_HDMI_events;
  m_Rate.Frame(m_HDMI_events, frame.tick, frame.sequence);
  m_Arm_Counter += 1;
  if (m_Arm_Counter > 100) m_Arm_Counter = 1;

  m_Frame = &frame;
  FrameInHand in_hand{m_Frame, m_Crop_Due, m_Rotate_Due};
  if (m_Do_CROP && m_Crop_Set) {
    Crop_And_Compress(frame);
    if (m_Settings.rotated_camera && !Turned_Picture_Fits()) return;
  }
  emit HDMIreceived();
}

bool cls_Capture_HDMI::Accept_Frame(const kv::CaptureFrame& frame) {
  if (!m_Header_Read) Read_Source_Format(frame);
  const bool same = frame.pixels && frame.width == m_Source_Width &&
                    frame.height == m_Source_Height && frame.layout == m_Source_Layout &&
                    frame.length == m_Source_Length;
  if (!same) {
    Refuse_Frame(QStringLiteral("The camera delivers %1 x %2 %3 frames of %4 bytes instead of "
                                "%5 x %6 %7 frames of %8 bytes; they are not captured. Restart "
                                "the camera.")
                     .arg(frame.width)
                     .arg(frame.height)
                     .arg(Layout_Text(frame.layout))
                     .arg(frame.length)
                     .arg(m_Source_Width)
                     .arg(m_Source_Height)
                     .arg(Layout_Text(m_Source_Layout))
                     .arg(m_Source_Length));
    return false;
  }
  if (m_Crop_Set && m_Do_CROP && !m_Source_Fits) {
    Refuse_Frame(kv::Crop_Fit_Error(m_Crop_X, m_Crop_Y, m_Source_Width, m_Source_Height) +
                 QStringLiteral("; no frame is captured."));
    return false;
  }
  return true;
}

void cls_Capture_HDMI::Read_Source_Format(const kv::CaptureFrame& frame) {
  std::optional<kv::VideoFormat> format;
  if (!oCapture->Query_Media_Type(QStringLiteral("VIDEOINFOHEADER"), &format)) format.reset();
  m_Video_Info = format;
  m_Source_Width = format ? format->width : frame.width;
  m_Source_Height = format ? format->height : frame.height;
  // The layout is the one the camera hands over, which the format record
  // does not tell; the first frame does.
  m_Source_Layout = frame.layout;
  m_Source_Length =
      static_cast<int32_t>(kv::PlanesOf(m_Source_Layout, m_Source_Width, m_Source_Height).size);
  m_Header_Read = true;
  Fit_Crop_To_Source();
}

void cls_Capture_HDMI::Fit_Crop_To_Source() {
  m_Source_Fits = m_Crop_Set &&
                  kv::Crop_Fit_Error(m_Crop_X, m_Crop_Y, m_Source_Width, m_Source_Height).isEmpty();
  if (m_Source_Fits) m_Crop.Setup(m_Source_Width, m_Source_Height, m_Crop_X, m_Crop_Y);
}

void cls_Capture_HDMI::Refuse_Frame(const QString& why) {
  if (m_Refused_Frames < INT32_MAX) ++m_Refused_Frames;
  if (m_Refusal_Reported) return;
  m_Refusal_Reported = true;
  mTrace::Trace_Items({QStringLiteral("*OnRGBEvent refused: "), why});
  Report_Later(why);
}

void cls_Capture_HDMI::Stamp(uint32_t tick) {
  m_last_Capture_mill = tick;
  // The local time of the arrival, not of this call: the frame may have
  // waited for the UI thread.
  int32_t local = Non_dependant::Local_Mill_Time() - kv::TickDiff(kv::SystemClock().TickMs(), tick);
  if (local < 0) local += kDayMs;
  m_last_Capture_local = local % kDayMs;
  // The first frame of the object has no previous one: no interval.
  m_last_Capture_delta = m_Has_Prev ? kv::TickDiff(tick, m_Prev_Capture_mill) : 0;
  m_Prev_Capture_mill = tick;
  m_Has_Prev = true;
}

void cls_Capture_HDMI::Crop_And_Compress(const kv::CaptureFrame& frame) {
  m_Crop.Prepare(frame);
  m_Crop_Due = true;
  m_Rotate_Due = true;
  if (!m_Settings.direct_write) return;
  try {
    const kv::JpegSizeControl::Outcome outcome =
        m_Jpeg.Compress(JPEG_Quality(), [this](int16_t quality) {
          return m_Crop.Encode(*m_Codec, m_JPEG_Buffer.data(), m_JPEG_Capacity, quality);
        });
    if (outcome == kv::JpegSizeControl::Outcome::kDropped)
      mTrace::Trace_Items({QStringLiteral("*Compress_RGB frame dropped, over the threshold at the "
                                          "lowest quality, threshold = "),
                           m_Jpeg.Threshold()});
  } catch (const vb::Error& e) {
    m_Jpeg.Frame_Without_Jpeg();
    Report_Codec_Error(e.description, e.number);
  } catch (const std::bad_alloc&) {
    m_Jpeg.Frame_Without_Jpeg();
    Report_Codec_Error(vb::Describe(7), 7);
  }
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

bool cls_Capture_HDMI::Turned_Picture_Fits() {
  if (m_Rotated_DIB->Width() == m_Crop_Y && m_Rotated_DIB->Height() == m_Crop_X) return true;
  Stop_Capture();
  if (!m_Rotate_Reported) {
    m_Rotate_Reported = true;
    Report_Later(QStringLiteral("OnRGBEvent Rotate90 size mismatch!"));
  }
  return false;
}

const cDIBSection& cls_Capture_HDMI::Crop_Picture() {
  if (m_Crop_Due && m_Frame) {
    m_Crop_Due = false;
    kv::Trap(kCropLocation, [this] { m_Crop.To_Picture(*m_Codec, *m_Crop_DIB); });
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
