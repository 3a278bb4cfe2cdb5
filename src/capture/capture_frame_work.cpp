/*
 * Turns each camera frame into a Frame_Result: the frame is checked against the source format read
 * at the run's first frame, stamped, cropped, optionally JPEG-encoded and given its pictures. Work
 * queues results under a byte bound for a later Take by frame id, and counts the frames it cannot
 * hold as lost; Work_Now returns the result at once. Give_Back recycles every result. m_Mutex
 * guards the setup, the source format, the JPEG control and the counters. m_Wait_Mutex guards the
 * queue, the spares, the byte counts and the newest picture. m_Frame_Mutex makes frames one at a
 * time.
 */
#include "capture/capture_frame_work.h"

#include <malloc.h>

#include <algorithm>

#include "core/time_utils.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"
#include "platform/clock.h"

namespace kv {
namespace {

using Non_dependant::kDayMs;

QString Layout_Text(PixelLayout layout) {
  return QString::fromLatin1(PixelLayoutName(layout));
}

// A picture of the given size, made or remade when it has another.
cDIBSection& Sized(std::unique_ptr<cDIBSection>& picture, int32_t width, int32_t height) {
  if (!picture) picture = std::make_unique<cDIBSection>();
  if (picture->Width() != width || picture->Height() != height || !picture->DIBSectionBitsPtr())
    picture->Create(width, height);
  return *picture;
}

}  // namespace

Frame_Result::Frame_Result() = default;
Frame_Result::~Frame_Result() = default;

Capture_Frame_Work::Capture_Frame_Work() : m_Codec(std::make_unique<mIntelJPEGLibrary>()) {}

Capture_Frame_Work::~Capture_Frame_Work() = default;

Frame_Work_Setup Capture_Frame_Work::Setup() const {
  std::lock_guard lock(m_Mutex);
  return m_Setup;
}

// Resetting the size control and raising the generation makes an encode in flight start again
// under the new state. The fit is worked out here only when the source format is known; otherwise
// the first frame's Read_Source_Format works it out.
void Capture_Frame_Work::New_Crop(int32_t crop_x, int32_t crop_y) {
  std::lock_guard lock(m_Mutex);
  m_Setup.crop_set = true;
  m_Setup.crop_x = crop_x;
  m_Setup.crop_y = crop_y;
  m_Jpeg.Reset();
  ++m_Jpeg_Generation;
  if (m_Source.read) Fit_Crop();
}

// The next frame reads the source format afresh. The peak of held bytes starts again from whatever
// still waits from the earlier run.
void Capture_Frame_Work::Start_Run(const std::optional<VideoFormat>& format) {
  {
    std::lock_guard lock(m_Mutex);
    m_Expected = format;
    m_Source.read = false;
    m_Refusal_Reported = false;
    m_Events = 0;
    m_Arm = 0;
    m_Rate.Start();
    m_Grid.Clear();
  }
  std::lock_guard lock(m_Wait_Mutex);
  m_Most_Held_Bytes = m_Held_Bytes;
}

void Capture_Frame_Work::Expect_Format(const std::optional<VideoFormat>& format) {
  std::lock_guard lock(m_Mutex);
  m_Expected = format;
}

// The raised generation sends any encode in flight round again under the locked control.
bool Capture_Frame_Work::Lock_Jpeg(QString* why) {
  std::lock_guard lock(m_Mutex);
  ++m_Jpeg_Generation;
  return m_Jpeg.Lock(why);
}

JpegSizeControl Capture_Frame_Work::Jpeg() const {
  std::lock_guard lock(m_Mutex);
  return m_Jpeg;
}

Capture_Frame_Work::Source Capture_Frame_Work::Source_Format() const {
  std::lock_guard lock(m_Mutex);
  return m_Source;
}

int32_t Capture_Frame_Work::Refused() const {
  std::lock_guard lock(m_Mutex);
  return m_Refused_Frames;
}

std::optional<Grid_Picture> Capture_Frame_Work::Picture_At(uint32_t tick) const {
  std::lock_guard lock(m_Mutex);
  return m_Grid.Last_At(tick);
}

// Runs under m_Mutex, from Accept. When an expected format is known, its size wins over the
// frame's own.
void Capture_Frame_Work::Read_Source_Format(const CaptureFrame& frame) {
  m_Source.width = m_Expected ? m_Expected->width : frame.width;
  m_Source.height = m_Expected ? m_Expected->height : frame.height;
  // The layout is the one the camera hands over, which the format record
  // does not tell; the first frame does.
  m_Source.layout = frame.layout;
  m_Source.length =
      static_cast<int32_t>(PlanesOf(m_Source.layout, m_Source.width, m_Source.height).size);
  m_Source.read = true;
  Fit_Crop();
}

void Capture_Frame_Work::Fit_Crop() {
  m_Source.fits =
      m_Setup.crop_set &&
      Crop_Fit_Error(m_Setup.crop_x, m_Setup.crop_y, m_Source.width, m_Source.height).isEmpty();
  if (!m_Source.fits) return;
  m_Source.x0 = Centred_Offset(m_Source.width, m_Setup.crop_x);
  m_Source.y0 = Centred_Offset(m_Source.height, m_Setup.crop_y);
}

// Every refused frame is counted, stopping at INT32_MAX. Only the first refusal since Start_Run
// carries its text, so the refusal is reported once.
void Capture_Frame_Work::Refuse(const QString& why, Frame_Result& result) {
  if (m_Refused_Frames < INT32_MAX) ++m_Refused_Frames;
  if (m_Refusal_Reported) return;
  m_Refusal_Reported = true;
  result.refusal = why;
}

bool Capture_Frame_Work::Accept(const CaptureFrame& frame, Frame_Result& result) {
  if (!m_Source.read) Read_Source_Format(frame);
  const Source& s = m_Source;
  // A frame with no pixels, or one that differs in any of these from the format read at the run's
  // first frame, is refused until Start_Run has the format read again.
  const bool same = frame.pixels && frame.width == s.width && frame.height == s.height &&
                    frame.layout == s.layout && frame.length == s.length;
  if (!same) {
    Refuse(QStringLiteral("The camera delivers %1 x %2 %3 frames of %4 bytes instead of "
                          "%5 x %6 %7 frames of %8 bytes; they are not captured. Restart "
                          "the camera.")
               .arg(frame.width)
               .arg(frame.height)
               .arg(Layout_Text(frame.layout))
               .arg(frame.length)
               .arg(s.width)
               .arg(s.height)
               .arg(Layout_Text(s.layout))
               .arg(s.length),
           result);
    return false;
  }
  // A crop that is wanted but does not fit refuses the frame. With no crop set, or with do_crop
  // off, the frame is taken uncropped.
  if (m_Setup.crop_set && m_Setup.do_crop && !s.fits) {
    Refuse(Crop_Fit_Error(m_Setup.crop_x, m_Setup.crop_y, s.width, s.height) +
               QStringLiteral("; no frame is captured."),
           result);
    return false;
  }
  return true;
}

void Capture_Frame_Work::Stamp(const CaptureFrame& frame, Frame_Result& result) {
  Frame_Stamps& st = result.stamps;
  st.mill = frame.tick;
  int32_t local = frame.local_ms;
  if (local < 0) {
    // Not stamped on arrival: the local time now, less the time since the tick.
    local = Non_dependant::Local_Mill_Time() - TickDiff(SystemClock().TickMs(), frame.tick);
    // For example, a local time of 1000 ms less 3000 ms since the tick gives -2000, which is taken
    // as kDayMs - 2000, late on the day before.
    if (local < 0) local += kDayMs;
  }
  st.local = local % kDayMs;
  st.delta = m_Has_Prev ? TickDiff(frame.tick, m_Prev_Mill) : 0;
  m_Prev_Mill = frame.tick;
  m_Has_Prev = true;
  if (m_Events < INT32_MAX) ++m_Events;
  m_Rate.Frame(m_Events, frame.tick, frame.sequence);
  m_Grid.Taken(frame.tick, m_Events);
  m_Arm += 1;
  // The arm counts 1 to 100 and starts again: after 100 comes 1.
  if (m_Arm > 100) m_Arm = 1;
  st.events = m_Events;
  st.arm = m_Arm;
  st.rate = m_Rate;
}

void Capture_Frame_Work::Most_Waiting(int64_t bytes) {
  std::lock_guard lock(m_Wait_Mutex);
  m_Bound = bytes > 0 ? bytes : kMost_Waiting;
}

Capture_Frame_Work::Waiting Capture_Frame_Work::Waiting_State() const {
  std::lock_guard lock(m_Wait_Mutex);
  return {m_Held, m_Held_Bytes, m_Most_Held_Bytes, m_Bound, m_Lost};
}

std::unique_ptr<Frame_Result> Capture_Frame_Work::Spare() {
  if (m_Spare.empty()) return std::make_unique<Frame_Result>();
  std::unique_ptr<Frame_Result> result = std::move(m_Spare.back());
  m_Spare.pop_back();
  return result;
}

bool Capture_Frame_Work::Work(const CaptureFrame& frame) {
  std::unique_ptr<Frame_Result> result;
  {
    std::lock_guard lock(m_Wait_Mutex);
    // A frame is lost only when something already waits and the held bytes plus the largest result
    // seen so far would pass the bound, so a frame arriving with nothing held is always queued.
    // For example, with a 64 MB bound, 60 MB held and a largest result of 6 MB, the frame is lost.
    if (m_Held > 0 && m_Held_Bytes + m_Largest_Bytes > m_Bound) {
      ++m_Lost;
      return false;
    }
    result = Spare();
  }
  // The frame is made outside m_Wait_Mutex, so Take and Give_Back are not held up while it is
  // encoded.
  Make(frame, *result);
  result->id = frame.id;
  int64_t bytes = static_cast<int64_t>(sizeof(Frame_Result) + result->jpeg.capacity());
  for (const auto* picture : {result->crop.get(), result->turned.get()})
    if (picture && picture->DIBSectionBitsPtr()) bytes += picture->SizeImage();
  std::lock_guard lock(m_Wait_Mutex);
  result->bytes = bytes;
  ++m_Held;
  m_Held_Bytes += bytes;
  m_Most_Held_Bytes = std::max(m_Most_Held_Bytes, m_Held_Bytes);
  m_Held_Since_Trim = std::max(m_Held_Since_Trim, m_Held_Bytes);
  m_Largest_Bytes = std::max(m_Largest_Bytes, bytes);
  m_Waiting.push_back(std::move(result));
  return true;
}

// bytes stays 0, so giving this result back leaves the held counts alone.
std::unique_ptr<Frame_Result> Capture_Frame_Work::Work_Now(const CaptureFrame& frame) {
  std::unique_ptr<Frame_Result> result;
  {
    std::lock_guard lock(m_Wait_Mutex);
    result = Spare();
  }
  Make(frame, *result);
  result->id = frame.id;
  result->bytes = 0;
  return result;
}

std::unique_ptr<Frame_Result> Capture_Frame_Work::Take(uint64_t id) {
  std::vector<std::unique_ptr<Frame_Result>> gone;
  std::unique_ptr<Frame_Result> found;
  {
    std::lock_guard lock(m_Wait_Mutex);
    // The queue is in id order. Results before the one asked for are dropped; when the id is not
    // there, every result up to it goes and null comes back.
    while (!m_Waiting.empty() && m_Waiting.front()->id <= id) {
      std::unique_ptr<Frame_Result> r = std::move(m_Waiting.front());
      m_Waiting.pop_front();
      if (r->id == id) {
        found = std::move(r);
        break;
      }
      gone.push_back(std::move(r));
    }
  }
  // These are given back after the lock is released, because Give_Back takes the lock itself.
  for (auto& r : gone) Give_Back(std::move(r));
  return found;
}

void Capture_Frame_Work::Give_Back(std::unique_ptr<Frame_Result> result) {
  if (!result) return;
  // A few are kept for the frames to come; the rest of a long wait goes back
  // to the system.
  constexpr size_t kSpares = 4;
  constexpr int64_t kTrim_After = int64_t(8) << 20;
  bool trim = false;
  {
    std::lock_guard lock(m_Wait_Mutex);
    // Only results that Work counted have bytes; those from Work_Now and the spares have 0.
    if (result->bytes > 0) {
      --m_Held;
      m_Held_Bytes -= result->bytes;
      result->bytes = 0;
    }
    if (m_Spare.size() < kSpares) m_Spare.push_back(std::move(result));
    // Caught up (the worker stays a frame or two ahead) after a long wait.
    trim = m_Held_Bytes < kTrim_After / 4 && m_Held_Since_Trim > kTrim_After;
    // With kTrim_After at 8 MB, the heap is trimmed once held bytes fall under 2 MB after rising
    // above 8 MB since the last trim.
    if (trim) m_Held_Since_Trim = 0;
  }
  // A result kept as a spare has already been moved out; any other is freed here, outside the
  // lock.
  result.reset();
  // The allocator keeps freed memory for later; after a long wait that is
  // tens of MB nobody needs.
  if (trim) malloc_trim(0);
}

void Capture_Frame_Work::Forget_Waiting() {
  std::deque<std::unique_ptr<Frame_Result>> waiting;
  {
    std::lock_guard lock(m_Wait_Mutex);
    waiting.swap(m_Waiting);
  }
  for (auto& r : waiting) Give_Back(std::move(r));
}

bool Capture_Frame_Work::Take_Newest(std::unique_ptr<cDIBSection>& crop,
                                     std::unique_ptr<cDIBSection>& turned, bool* turned_made,
                                     int32_t* events) {
  std::lock_guard lock(m_Wait_Mutex);
  // With no picture since the last take, this returns false and the caller keeps showing its own.
  if (!m_Newest_Fresh) return false;
  m_Newest_Fresh = false;
  // The swap hands the caller's old pictures back, so three buffers rotate without copying: the
  // caller's, the newest, and the one being made.
  std::swap(crop, m_Newest_Crop);
  std::swap(turned, m_Newest_Turned);
  *turned_made = m_Newest_Turned_Made;
  *events = m_Newest_Events;
  return true;
}

void Capture_Frame_Work::Make(const CaptureFrame& frame, Frame_Result& result) {
  // Frames are made one at a time, because the crop, the codec, the encode buffer and the picture
  // buffers are shared by all frames.
  std::lock_guard one_frame(m_Frame_Mutex);
  // Every field is reset first, since a recycled result still holds its last frame's values; a
  // refused frame leaves with fate kRefused.
  result.fate = Frame_Result::Fate::kRefused;
  result.refusal.clear();
  result.cropped = result.compressed = result.dropped = result.codec_failed = false;
  result.jpeg_size = 0;
  result.jpeg.clear();
  result.has_crop = result.has_turned = false;

  Frame_Work_Setup setup;
  Source source;
  JpegSizeControl jpeg;
  uint64_t generation = 0;
  {
    std::lock_guard lock(m_Mutex);
    if (!Accept(frame, result)) return;
    Stamp(frame, result);
    setup = m_Setup;
    source = m_Source;
    jpeg = m_Jpeg;
    generation = m_Jpeg_Generation;
  }
  result.fate = Frame_Result::Fate::kTaken;
  // Without a crop, the frame is taken with its stamps only: no JPEG and no pictures.
  if (!setup.do_crop || !setup.crop_set) return;

  const int32_t geometry[4] = {source.width, source.height, setup.crop_x, setup.crop_y};
  // The crop is set up again only when the source size or the crop size changes.
  if (!std::equal(std::begin(geometry), std::end(geometry), std::begin(m_Crop_Geometry))) {
    m_Crop.Setup(source.width, source.height, setup.crop_x, setup.crop_y);
    std::copy(std::begin(geometry), std::end(geometry), std::begin(m_Crop_Geometry));
  }
  m_Crop.Prepare(frame);
  result.cropped = true;
  result.source_w = source.width;
  result.source_h = source.height;
  result.crop_w = setup.crop_x;
  result.crop_h = setup.crop_y;
  if (setup.direct_write) Compress(setup, jpeg, generation, result);
  // A turned camera whose turned picture is not ready ends the frame here, after any encode and
  // before any picture is made.
  if (setup.rotated_camera && !setup.turned_ready) {
    result.fate = Frame_Result::Fate::kTurnedMisfit;
    return;
  }
  // The pictures are otherwise made from the JPEG when asked for; without
  // one, the camera's pixels are gone by then.
  if (result.jpeg_size <= 0)
    result.has_crop = Make_Pictures(setup, result.crop, result.turned, &result.has_turned);
  // The newest picture for showing is made apart from the result's pictures, into its own buffers.
  if (setup.pictures) Make_Newest(setup, result.stamps.events);
}

void Capture_Frame_Work::Compress(const Frame_Work_Setup& setup, JpegSizeControl jpeg,
                                  uint64_t generation, Frame_Result& result) {
  // The room is three bytes a pixel of the crop; for example, 640 x 480 gives 921,600. The buffer
  // grows to that size and is never shrunk.
  const int32_t room = setup.crop_x * setup.crop_y * 3;
  if (m_Encoded.size() < static_cast<size_t>(room)) m_Encoded.resize(static_cast<size_t>(room));
  for (;;) {
    result.codec_failed = false;
    result.dropped = false;
    try {
      result.dropped = jpeg.Compress(setup.quality, [&](int16_t quality) {
        return m_Crop.Encode(*m_Codec, m_Encoded.data(), room, quality);
      }) == JpegSizeControl::Outcome::kDropped;
    } catch (const vb::Error& e) {
      // A failing encoder leaves this frame without a JPEG, and the run goes on.
      jpeg.Frame_Without_Jpeg();
      result.codec_failed = true;
      result.codec_error = e.description;
      result.codec_number = e.number;
    } catch (const std::bad_alloc&) {
      jpeg.Frame_Without_Jpeg();
      result.codec_failed = true;
      result.codec_error = vb::Describe(7);
      result.codec_number = 7;
    }
    std::lock_guard lock(m_Mutex);
    // If the generation is unchanged, the control as this frame left it becomes the current one.
    if (generation == m_Jpeg_Generation) {
      m_Jpeg = jpeg;
      break;
    }
    // Locked or reset while this frame was encoded: again, under the control as it is now.
    jpeg = m_Jpeg;
    generation = m_Jpeg_Generation;
  }
  result.compressed = true;
  result.jpeg_size = jpeg.Last_Size();
  result.jpeg_quality = jpeg.Last_Quality();
  // Kept at its own size: it may wait a while with many others.
  result.jpeg.assign(m_Encoded.begin(), m_Encoded.begin() + std::max(result.jpeg_size, 0));
}

bool Capture_Frame_Work::Make_Pictures(const Frame_Work_Setup& setup,
                                       std::unique_ptr<cDIBSection>& crop,
                                       std::unique_ptr<cDIBSection>& turned, bool* turned_made) {
  *turned_made = false;
  // A picture that cannot be made here is not shown; the frame goes on.
  try {
    m_Crop.To_Picture(*m_Codec, Sized(crop, setup.crop_x, setup.crop_y));
  } catch (...) {
    return false;
  }
  if (!setup.rotated_camera) return true;
  *turned_made = image_ops::Rotate90(crop->Bits(), Sized(turned, setup.crop_y, setup.crop_x).Bits(),
                                     crop->Width(), crop->Height(), 0);
  return true;
}

void Capture_Frame_Work::Make_Newest(const Frame_Work_Setup& setup, int32_t events) {
  bool turned_made = false;
  // Pictures are made into m_Made_* and swapped in under m_Wait_Mutex, so Take_Newest only ever
  // sees finished pictures; the old newest becomes the next buffer to make into.
  if (!Make_Pictures(setup, m_Made_Crop, m_Made_Turned, &turned_made)) return;
  std::lock_guard lock(m_Wait_Mutex);
  std::swap(m_Made_Crop, m_Newest_Crop);
  std::swap(m_Made_Turned, m_Newest_Turned);
  m_Newest_Turned_Made = turned_made;
  m_Newest_Events = events;
  m_Newest_Fresh = true;
}

}  // namespace kv
