#pragma once
// The work each camera frame takes before the capture station sees it: the
// check against the source format, the stamps and counts, the frame rate, the
// centred crop, its JPEG under the size control and, while someone shows
// them, the crop picture and the turned picture. It runs on the frame
// delivery's worker thread, one frame at a time, so the UI thread only takes
// the finished frame. The camera's buffer is not needed afterwards: what the
// work made of a frame waits here, in arrival order, until the UI thread
// takes it, within a bound on the memory it holds. Past the bound a frame is
// lost whole (neither stamped nor counted), as a frame the camera lost.
//
// The capture object's settings reach the work by value under one lock and
// hold from the next frame on; the lock is never held while a frame is
// encoded. The JPEG size control is the one piece both sides change while
// frames flow (the lock at a heat start): a frame encoded while the control
// changed under it is encoded again under the control as it is now, so no
// frame taken after the lock misses the limit.
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "capture/frame_crop.h"
#include "capture/frame_rate.h"
#include "capture/jpeg_size_control.h"
#include "capture/picture_grid.h"
#include "platform/frame_delivery.h"
#include "platform/media_type.h"

class cDIBSection;
class mIntelJPEGLibrary;

namespace kv {

// What the capture object tells the frame work.
struct Frame_Work_Setup {
  bool crop_set = false;
  int32_t crop_x = 0, crop_y = 0;
  bool do_crop = false;
  bool direct_write = true;
  int16_t quality = 80;         // the quality each frame starts from
  bool rotated_camera = false;  // the camera lies on its side
  bool turned_ready = false;    // the turned picture was set up with the crop's turned size
  bool pictures = false;        // make each frame's crop picture (and turned one) for showing
};

// A frame's stamps and counts, as the capture object reports them.
struct Frame_Stamps {
  uint32_t mill = 0;   // tick when the camera took the frame
  int32_t local = 0;   // ms since local midnight when it was taken
  int32_t delta = 0;   // ms since the object's previous frame; 0 for its first
  int32_t events = 0;  // frames taken since the run started
  float arm = 0;       // heartbeat arm position, 1 .. 100
  FrameRateMeter rate;
};

// What the work made of one frame.
struct Frame_Result {
  enum class Fate : uint8_t {
    kRefused,       // not of the source's format (or the crop does not fit it): not taken
    kTurnedMisfit,  // a camera on its side without the turned picture: the camera is to stop
    kTaken,
  };
  uint64_t id = 0;    // the frame's (CaptureFrame::id)
  int64_t bytes = 0;  // the memory it holds, counted against the bound until given back

  Fate fate = Fate::kRefused;
  QString refusal;  // the run's first refusal, to be told; empty for later ones
  Frame_Stamps stamps;
  // The crop was cut with this geometry: its pictures can be made.
  bool cropped = false;
  int32_t source_w = 0, source_h = 0, crop_w = 0, crop_h = 0;
  // An encoding was tried: jpeg, jpeg_size and jpeg_quality are this frame's.
  bool compressed = false;
  bool dropped = false;       // too large at the lowest quality
  std::vector<uint8_t> jpeg;  // jpeg_size bytes
  int32_t jpeg_size = 0;
  int16_t jpeg_quality = 0;
  bool codec_failed = false;
  QString codec_error;
  int codec_number = 0;
  // The frame's own pictures, made here only for a frame without a JPEG to
  // make them from later.
  bool has_crop = false, has_turned = false;
  std::unique_ptr<cDIBSection> crop, turned;

  Frame_Result();
  ~Frame_Result();
  Frame_Result(const Frame_Result&) = delete;
  Frame_Result& operator=(const Frame_Result&) = delete;
};

class Capture_Frame_Work {
 public:
  // What waits for the UI thread at most, as the writer's queue holds at
  // most: over 10 s of 1920x1080 pictures at 50 a second.
  static constexpr int64_t kMost_Waiting = int64_t(256) << 20;

  Capture_Frame_Work();
  ~Capture_Frame_Work();
  Capture_Frame_Work(const Capture_Frame_Work&) = delete;
  Capture_Frame_Work& operator=(const Capture_Frame_Work&) = delete;

  // ---- Any thread; each call holds the lock briefly ----
  // Changes the settings; they hold from the next frame on.
  template <typename F>
  void Change(F&& change) {
    std::lock_guard lock(m_Mutex);
    change(m_Setup);
  }
  Frame_Work_Setup Setup() const;
  // A crop (again): the JPEG size control starts afresh, unlocked, and the
  // crop is laid on the source once its format is known.
  void New_Crop(int32_t crop_x, int32_t crop_y);
  // A run starts: frame count, rate, arm and the refusal report start
  // again, and the first frame reads the source format (as given here, else
  // its own size) afresh.
  void Start_Run(const std::optional<VideoFormat>& format);
  // The format a run's first frame is checked against when none was given.
  void Expect_Format(const std::optional<VideoFormat>& format);
  bool Lock_Jpeg(QString* why);
  JpegSizeControl Jpeg() const;

  struct Source {
    bool read = false;  // a frame of this run has set it
    int32_t width = 0, height = 0;
    PixelLayout layout = PixelLayout::kBgr24;
    int32_t length = 0;
    bool fits = false;  // the crop fits it
    int32_t x0 = 0, y0 = 0;
  };
  Source Source_Format() const;
  int32_t Refused() const;
  // The last picture the camera took at or before `tick` (Picture_Grid):
  // the frames stamped here are ahead of those the UI thread has taken,
  // and those not yet stamped are counted on the grid. None while the run
  // has no frame.
  std::optional<Grid_Picture> Picture_At(uint32_t tick) const;

  // The bound on what waits for the UI thread, in bytes (0: kMost_Waiting).
  // A frame is kept while what waits leaves room for one more as large as
  // the largest so far, and always when nothing waits.
  void Most_Waiting(int64_t bytes);
  struct Waiting {
    int32_t frames = 0;      // worked on and not yet given back
    int64_t bytes = 0;       // the memory they hold
    int64_t most_bytes = 0;  // the most they held at once since the run started
    int64_t bound = 0;
    uint32_t lost = 0;  // frames lost past the bound since the object was made
  };
  Waiting Waiting_State() const;
  // The newest pictures made for showing (Frame_Work_Setup::pictures), when
  // they are newer than the last taken: swapped with `crop` and `turned`
  // (the caller's are made over next), with the frame count of their frame.
  // `turned_made` tells whether the turned one was made too.
  bool Take_Newest(std::unique_ptr<cDIBSection>& crop, std::unique_ptr<cDIBSection>& turned,
                   bool* turned_made, int32_t* events);

  // ---- The frame (one frame at a time; a frame handed in directly on the
  // UI thread waits for one the worker is on) ----
  // The worker thread: works on the frame and keeps what it made, in arrival
  // order, until Take. False (the frame is lost: neither stamped nor counted)
  // when what waits has reached the bound.
  bool Work(const CaptureFrame& frame);
  // A frame handed in directly: worked on at once and not kept.
  std::unique_ptr<Frame_Result> Work_Now(const CaptureFrame& frame);

  // ---- UI thread ----
  // What was made of frame `id` (CaptureFrame::id); what was made of frames
  // before it that never came (their run closed under them) goes. Null when
  // nothing waits for it.
  std::unique_ptr<Frame_Result> Take(uint64_t id);
  // A result done with: its memory no longer counts, and it serves a later frame.
  void Give_Back(std::unique_ptr<Frame_Result> result);
  // What waits is thrown away (the camera stopped under it).
  void Forget_Waiting();

 private:
  // Under m_Mutex.
  bool Accept(const CaptureFrame& frame, Frame_Result& result);
  void Read_Source_Format(const CaptureFrame& frame);
  void Fit_Crop();
  void Refuse(const QString& why, Frame_Result& result);
  void Stamp(const CaptureFrame& frame, Frame_Result& result);
  // Without the lock.
  void Make(const CaptureFrame& frame, Frame_Result& result);
  void Compress(const Frame_Work_Setup& setup, JpegSizeControl jpeg, uint64_t generation,
                Frame_Result& result);
  // The crop picture (and the turned one for a camera on its side) of the
  // frame in m_Crop; false when the crop picture could not be made.
  bool Make_Pictures(const Frame_Work_Setup& setup, std::unique_ptr<cDIBSection>& crop,
                     std::unique_ptr<cDIBSection>& turned, bool* turned_made);
  void Make_Newest(const Frame_Work_Setup& setup, int32_t events);
  // Under m_Wait_Mutex.
  std::unique_ptr<Frame_Result> Spare();

  mutable std::mutex m_Mutex;
  Frame_Work_Setup m_Setup;
  std::optional<VideoFormat> m_Expected;
  Source m_Source;
  bool m_Refusal_Reported = false;
  int32_t m_Refused_Frames = 0;
  JpegSizeControl m_Jpeg;
  uint64_t m_Jpeg_Generation = 0;  // counts the control's changes from outside
  bool m_Has_Prev = false;
  uint32_t m_Prev_Mill = 0;
  int32_t m_Events = 0;
  float m_Arm = 0;
  FrameRateMeter m_Rate;
  Picture_Grid m_Grid;

  // The frame's own; one frame at a time.
  std::mutex m_Frame_Mutex;
  FrameCrop m_Crop;
  int32_t m_Crop_Geometry[4] = {};  // source w, h, crop w, h of m_Crop's set-up
  std::unique_ptr<mIntelJPEGLibrary> m_Codec;
  std::vector<uint8_t> m_Encoded;  // the JPEG is made here, then kept at its size
  std::unique_ptr<cDIBSection> m_Made_Crop, m_Made_Turned;  // the newest, being made

  // What waits for the UI thread, and the newest pictures for showing.
  mutable std::mutex m_Wait_Mutex;
  std::deque<std::unique_ptr<Frame_Result>> m_Waiting;
  std::vector<std::unique_ptr<Frame_Result>> m_Spare;
  int32_t m_Held = 0;  // results worked on and not yet given back
  int64_t m_Held_Bytes = 0;
  int64_t m_Most_Held_Bytes = 0;
  int64_t m_Held_Since_Trim = 0;  // the most held since memory was last given back
  int64_t m_Largest_Bytes = 0;
  int64_t m_Bound = kMost_Waiting;
  uint32_t m_Lost = 0;
  std::unique_ptr<cDIBSection> m_Newest_Crop, m_Newest_Turned;
  bool m_Newest_Fresh = false;
  bool m_Newest_Turned_Made = false;
  int32_t m_Newest_Events = 0;
};

}  // namespace kv
