// The capture object: creation, run states, crop set-up and the JPEG size lock.
#include "capture/cls_capture_hdmi.h"

#include <QCoreApplication>
#include <algorithm>

#include "capture/heartbeat_arm.h"
#include "core/event_log.h"
#include "core/trace.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/dialog_provider.h"
#include "platform/system_info.h"

namespace kv {

// A quarter of physical memory (4 GiB on a 16 GiB machine), or 1 GiB (1 << 30) when the total
// reads as 0. As a function-local static it is worked out on the first call only.
int64_t Default_Buffer_Budget() {
  static const int64_t budget = [] {
    const uint64_t total = SystemInfo().Memory().total;
    return total > 0 ? static_cast<int64_t>(total / 4) : int64_t{1} << 30;
  }();
  return budget;
}

}  // namespace kv

namespace {

// The object's index number in its trace lines; there is only ever one.
constexpr int kIndex = 0;

}  // namespace

// Delegates to the second constructor with the program's own capture component.
cls_Capture_HDMI::cls_Capture_HDMI(QObject* parent)
    : cls_Capture_HDMI(kv::CreateCaptureComponent(), parent) {}

cls_Capture_HDMI::cls_Capture_HDMI(std::unique_ptr<kv::CaptureComponent> camera, QObject* parent)
    : QObject(parent),
      oCapture(std::make_unique<kv::OrvoCap5>(std::move(camera))),
      m_Crop_DIB(std::make_unique<cDIBSection>()),
      m_Rotated_DIB(std::make_unique<cDIBSection>()) {
  mTrace::Trace_Items({QStringLiteral("*Cls_Capture_HDMI Initialize ")});
  // This default budget holds until Set_Settings supplies another.
  m_Buffers.Set_Budget(kv::Default_Buffer_Budget());
  m_Cookie = oCapture->Advise(this);
  // Publishes this object's frame buffers through the global; the destructor clears it only while
  // it still points here.
  g_Frame_Buffers = &m_Buffers;
}

cls_Capture_HDMI::~cls_Capture_HDMI() {
  mTrace::Trace_Items({QStringLiteral("*cls_Capture_HDMI Class_Terminate begin, index = "), kIndex,
                       QStringLiteral(" ID_string = "), m_ID_string});
  // Unregistered first: no frame reaches an object being taken down.
  if (m_Cookie != 0) {
    mTrace::Trace_Items({QStringLiteral("*cls_Capture,oCapture Unadvise")});
    oCapture->Unadvise(m_Cookie);
    m_Cookie = 0;
  }
  // Stop_Capture takes the waiting frames before it stops the camera, and the buffers are emptied
  // only after that.
  Stop_Capture();
  Clear_Buffers();
  if (g_Frame_Buffers == &m_Buffers) g_Frame_Buffers = nullptr;
}

void cls_Capture_HDMI::Set_Settings(const kv::CaptureSettings& settings) {
  m_Settings = settings;
  // A budget of 0 or less falls back to the default quarter of memory.
  m_Buffers.Set_Budget(settings.buffer_budget > 0 ? settings.buffer_budget
                                                  : kv::Default_Buffer_Budget());
  // Read after m_Settings is replaced, so a jpeg_quality of 0 gives 80; the lambda then copies
  // these values into the frame work's setup.
  const int16_t quality = JPEG_Quality();
  m_Work.Change([&](kv::Frame_Work_Setup& s) {
    s.direct_write = settings.direct_write;
    s.quality = quality;
    s.rotated_camera = settings.rotated_camera;
  });
}

void cls_Capture_HDMI::Do_CROP(bool v) {
  m_Work.Change([v](kv::Frame_Work_Setup& s) { s.do_crop = v; });
}

void cls_Capture_HDMI::Pictures_Wanted(bool wanted) {
  // An unchanged value leaves the frame work's setup untouched.
  if (wanted == m_Pictures_Wanted) return;
  m_Pictures_Wanted = wanted;
  m_Work.Change([wanted](kv::Frame_Work_Setup& s) { s.pictures = wanted; });
}

int16_t cls_Capture_HDMI::JPEG_Quality() const {
  return m_Settings.jpeg_quality > 0 ? m_Settings.jpeg_quality : int16_t{80};
}

void cls_Capture_HDMI::Advise() {
  // A nonzero cookie marks an active registration, so a repeated call does not register twice.
  if (m_Cookie != 0) return;
  m_Cookie = oCapture->Advise(this);
  m_LastError = oCapture->Last_Error_Text();
}

bool cls_Capture_HDMI::Capture_Run() {
  mTrace::Trace_Items({QStringLiteral("Capture_run begin ") + QStringLiteral("Post-hit_frames = "),
                       0, QStringLiteral("Max_frames = "), m_MaxFrames});
  Advise();
  kv::CaptureComponent& camera = oCapture->Component();
  // A window activation runs this on a running camera: unless the camera now
  // delivers another format or at another rate limit, counters, lock and
  // rates stay as they are.
  const bool same_format = !m_Work.Source_Format().read || camera.CurrentFormat() == m_Video_Info;
  const bool same_limit = m_Run_Limit_25_Fps == m_Settings.limit_25_fps;
  // All five conditions must hold; a paused object, or a camera that is no longer running, goes
  // through the full start below.
  if (m_is_Running && !m_Paused && camera.IsRunning() && same_format && same_limit) {
    mTrace::Trace_Items({QStringLiteral("*Capture_Run end ")});
    return true;
  }
  // The failing step and why, for the report.
  QString step, description;
  const std::optional<kv::VideoFormat> format = camera.CurrentFormat();
  // The crop is checked only once it is set and the camera reports a format; a non-empty text from
  // kv::Crop_Fit_Error is the failure.
  if (m_Crop_Set && format) {
    description = kv::Crop_Fit_Error(m_Crop_X, m_Crop_Y, format->width, format->height);
    if (!description.isEmpty()) step = QStringLiteral("crop");
  }
  if (step.isEmpty()) {
    // Frames of the old format or rate still on their way would be read as
    // the new run's first, and measure its rate wrong.
    if (camera.IsRunning() && (!same_format || !same_limit)) oCapture->Stop();
    // From here the run starts afresh: buffers, highest object, waiting frames, event and arm
    // counters, and the rate meter.
    Clear_Buffers();
    m_Highest_Object = 0;
    // The format at this start is the one later calls compare against.
    m_Video_Info = format;
    m_Work.Forget_Waiting();
    m_Work.Start_Run(format);
    m_Shown_Events = 0;
    m_Stamps.events = 0;
    m_Stamps.arm = 0;
    m_Stamps.rate.Start();
    m_Paused = false;
    m_is_Running = true;
    camera.AcceptYuv(true);
    // The limit goes to the component as text, "25" for the 25 fps limit and "0" otherwise;
    // m_Run_Limit_25_Fps records it for the next comparison.
    oCapture->Send_Command(QStringLiteral("CaptureFps"),
                           m_Settings.limit_25_fps ? QStringLiteral("25") : QStringLiteral("0"));
    m_Run_Limit_25_Fps = m_Settings.limit_25_fps;
    m_LastError = oCapture->Last_Error_Text();
    const bool ran = oCapture->Run();
    // Read again after Run, so the report shows the text that the start left.
    m_LastError = oCapture->Last_Error_Text();
    if (!ran) {
      // Not running is what it is, whatever was set before.
      m_is_Running = false;
      step = QStringLiteral("Run");
      description = QStringLiteral("The camera did not start");
    }
  }
  if (!step.isEmpty()) {
    kv::MsgBox(QStringLiteral("*Capture_run error at line ") + step + QStringLiteral("\r\n") +
               QStringLiteral("Description = ") + description + QStringLiteral("\r\n") +
               QStringLiteral(" Last_error: ") + m_LastError);
    return false;
  }
  mTrace::Trace_Items({QStringLiteral("*Capture_Run end ")});
  return true;
}

void cls_Capture_HDMI::Stop_Capture() {
  if (m_is_Running) {
    mTrace::Trace_Items({QStringLiteral(" *cls_capture Stop, object =  "), kIndex,
                         QStringLiteral(" source = "), 0});
    // The pictures taken before the stop are taken first.
    Take_Waiting_Frames();
    oCapture->Stop();
    // Frames that arrived between taking the waiting ones and the stop are dropped, not raised.
    m_Work.Forget_Waiting();
    m_is_Running = false;
  } else {
    mTrace::Trace_Items({QStringLiteral(" *cls_capture m_is_Running = False  ID = "), m_ID_string});
  }
  // A stopped camera is not paused: a later UnPause must not start it.
  m_Paused = false;
}

void cls_Capture_HDMI::Pause_Capture() {
  mTrace::Trace_Items({QStringLiteral("*Pause_Capture, index = "), kIndex});
  // Only a running object that is not yet paused pauses. m_is_Running stays true, so
  // UnPause_Capture and a later Stop_Capture still see a run.
  if (!m_is_Running || m_Paused) return;
  Take_Waiting_Frames();
  oCapture->Stop();
  m_Work.Forget_Waiting();
  m_Paused = true;
}

void cls_Capture_HDMI::UnPause_Capture() {
  // Only a paused run resumes; counters, lock and rates are left as they were.
  if (!m_is_Running || !m_Paused) return;
  oCapture->Run();
  m_LastError = oCapture->Last_Error_Text();
  m_Paused = false;
}

void cls_Capture_HDMI::UnAdvise() {
  mTrace::Trace_Items({QStringLiteral("*cls_Capture UnAdvise begin, index = "), kIndex,
                       QStringLiteral(" ID_string = "), m_ID_string});
  // Already unregistered: nothing is sent to the component, though the begin trace is still
  // written.
  if (m_Cookie == 0) return;
  mTrace::Trace_Items({QStringLiteral("*cls_Capture_HDMI UnAdvise")});
  oCapture->Unadvise(m_Cookie);
  m_Cookie = 0;
}

void cls_Capture_HDMI::SaveGraf() {
  oCapture->Send_Command(QStringLiteral("SaveGrf"), QStringLiteral("True"));
}

bool cls_Capture_HDMI::set_HDMI_Crop(int16_t crop_x, int16_t crop_y) {
  mTrace::Trace_Items({QStringLiteral("*HDMI_Crop X,Y = "), crop_x, QStringLiteral(","), crop_y});
  std::optional<kv::VideoFormat> source;
  // The size read from the run's first frame comes first. Before that, the camera's current format
  // is used, and it may be none, in which case the fit to the source is skipped.
  if (const kv::Capture_Frame_Work::Source read = m_Work.Source_Format(); read.read)
    source = kv::VideoFormat{read.width, read.height, 0, QString()};
  else
    source = oCapture->Component().CurrentFormat();
  // A zero or negative side goes to kv::Crop_Fit_Error with no source size, for its reason text;
  // only a positive size is then fitted to the source.
  QString misfit = crop_x > 0 && crop_y > 0 ? QString() : kv::Crop_Fit_Error(crop_x, crop_y, 0, 0);
  if (misfit.isEmpty() && source)
    misfit = kv::Crop_Fit_Error(crop_x, crop_y, source->width, source->height);
  if (!misfit.isEmpty()) {
    m_Refusal = misfit;
    return false;
  }
  const bool same = m_Crop_Set && crop_x == m_Crop_X && crop_y == m_Crop_Y;
  // The same crop while running or recording keeps the size control's state, and only a turned
  // picture of the wrong width is made again.
  if (same && (m_is_Running || m_Heat_Recording)) {
    // The window sets its crop at every activation; the size control keeps
    // its lock and its measurements.
    if (m_Capture_Rotate_RGB && m_Rotated_DIB->Width() != crop_y) {
      // Turned means crop_y wide and crop_x high, so a 640 by 480 crop gives a 480 by 640 picture.
      m_Rotated_DIB->Create(crop_y, crop_x);
      Turned_Picture_Set_Up();
    }
    return true;
  }
  // A different crop during a heat is refused. The same crop on an idle object falls through and
  // is set up again, which resets the JPEG size control.
  if (!same && m_Heat_Recording) {
    m_Refusal = QStringLiteral("The crop cannot change while a heat is being recorded");
    return false;
  }
  Set_Up_Crop(crop_x, crop_y);
  return true;
}

void cls_Capture_HDMI::Set_Up_Crop(int32_t crop_x, int32_t crop_y) {
  m_Crop_X = crop_x;
  m_Crop_Y = crop_y;
  m_Crop_Set = true;
  m_Crop_DIB->Create(crop_x, crop_y);
  if (m_Capture_Rotate_RGB) m_Rotated_DIB->Create(crop_y, crop_x);
  // Three bytes per pixel: a 640 by 480 crop gives 921,600. The JPEG buffer gets that many bytes,
  // which is also its capacity.
  m_RGB_Size = crop_x * crop_y * 3;
  m_JPEG_Buffer.assign(static_cast<size_t>(m_RGB_Size), 0);
  // A new crop: counters and sizes start again, unlocked.
  m_Work.New_Crop(crop_x, crop_y);
  Turned_Picture_Set_Up();
  // Taken after assign, which may have moved the buffer's storage.
  m_Last_JPG_addr = m_JPEG_Buffer.data();
  m_JPEG_Capacity = m_RGB_Size;
  // No frame belongs to the new crop yet, so no picture is due.
  m_Crop_Due = m_Rotate_Due = false;
  m_Shown_Events = 0;
}

void cls_Capture_HDMI::Turned_Picture_Set_Up() {
  // Ready only when the turned picture is crop_y wide and crop_x high, so one that was never
  // created is unready for any positive crop.
  const bool ready = m_Rotated_DIB->Width() == m_Crop_Y && m_Rotated_DIB->Height() == m_Crop_X;
  m_Work.Change([ready](kv::Frame_Work_Setup& s) { s.turned_ready = ready; });
}

bool cls_Capture_HDMI::Lock_Max_Direct_Compressed_size() {
  // On refusal, m_Refusal holds the reason and it goes to the event log; the threshold is traced
  // either way.
  const bool locked = m_Work.Lock_Jpeg(&m_Refusal);
  if (!locked)
    Module_eventlog::Log_Event(QStringLiteral("Lock_Max_Direct_Compressed_size: ") + m_Refusal);
  mTrace::Trace_Items({QStringLiteral("**Lock_Max_Direct_Compressed_size, threshold =  "),
                       JPG_Compression_Threshold()});
  return locked;
}

int16_t cls_Capture_HDMI::Reduced_Quality_Num() const {
  // The count saturates at 32767 instead of wrapping.
  return static_cast<int16_t>(std::min<int32_t>(m_Work.Jpeg().Reduced_Num(), INT16_MAX));
}

int32_t cls_Capture_HDMI::last_Capture_delta() const {
  // For example, 40 stays 40, while -5 or 10001 give 0; Raw_Capture_Delta keeps the unfiltered
  // value.
  return m_Stamps.delta < 0 || m_Stamps.delta > 10000 ? 0 : m_Stamps.delta;
}

QString cls_Capture_HDMI::HDMI_Sample_Dimensions() const {
  const kv::Capture_Frame_Work::Source source = m_Work.Source_Format();
  // Written as "W*H", for example "1920*1080".
  return QString::number(source.width) + u'*' + QString::number(source.height);
}

void cls_Capture_HDMI::Report_Later(const QString& text) {
  // Logged at once. The message box is queued to the event loop, so it opens after the present
  // call returns, using the lambda's own copy of the text.
  Module_eventlog::Log_Event(text);
  QMetaObject::invokeMethod(
      this, [text] { kv::MsgBox(text, kv::vbExclamation); }, Qt::QueuedConnection);
}

void cls_Capture_HDMI::Draw_Running_Arm_2(kv::DeviceContext& box, kv::ColorRef colour,
                                          kv::ColorRef back) {
  // The arm's position comes from the current frame's arm counter.
  kv::Draw_Arm(box, m_Stamps.arm, colour, back);
}
