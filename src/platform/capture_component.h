#pragma once
// A camera as the capture station uses it: numbered video sources, their
// formats, run and stop, and one frame call per picture on the UI thread.
//
// Sources are numbered from 1 without gaps; formats of a source from 0. The
// backends share the frame hand-over (FrameDelivery): frames arrive as 24-bit
// pictures, bottom row first, stamped with the tick of their arrival; a sink
// that accepts YUV gets the planes of a YUV source as they come instead.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/frame_delivery.h"
#include "platform/media_type.h"

namespace kv {

class CaptureComponent {
 public:
  virtual ~CaptureComponent() = default;

  // Number of sources (they are 1 .. count).
  virtual int SourceCount() = 0;
  // False (with LastError) when there is no such source. Later queries address
  // the selected source; a running source keeps running until Stop or Run.
  virtual bool SelectSource(int number) = 0;
  virtual int SelectedSource() const = 0;  // 0: none
  virtual QString SourceFriendlyName() const = 0;
  virtual QString SourceDescription() const = 0;
  // Formats of the selected source (empty when none is selected).
  virtual std::vector<VideoFormat> Formats() const = 0;
  // The selected source delivers format `index` from the next Run on (at once
  // when it is the running source).
  virtual bool SetFormat(int index) = 0;
  // Format in use by the selected source (0 until SetFormat).
  virtual std::optional<VideoFormat> CurrentFormat() const = 0;
  // At most fps frames per second (0: as the source delivers).
  void LimitFrameRate(int fps) { delivery_.SetRateLimit(fps); }
  int FrameRateLimit() const { return delivery_.RateLimit(); }

  // Starts delivery from the selected source in its current format. On a
  // source already running in that format it changes nothing.
  virtual bool Run() = 0;
  // No frame reaches the sink after Stop returns, not even one already on its way.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;

  QString LastError() const { return last_error_; }
  // What stopped a running source on its own (a camera pulled out, the end of
  // its stream); empty while it delivers.
  virtual QString StreamError() const { return QString(); }
  virtual QString BuildText() const = 0;

  // From the next Run on, a source that delivers YUV (raw 4:2:0 or 4:2:2, or
  // MJPEG, which decodes to 4:2:0) hands its frames over as I420 or YUY2
  // instead of converting them to BGR; the sink reads CaptureFrame::layout.
  void AcceptYuv(bool accept) { accept_yuv_ = accept; }
  bool AcceptsYuv() const { return accept_yuv_; }

  // The sink gets every frame on the UI thread; nullptr: frames are discarded.
  void SetSink(FrameSink* sink) { delivery_.SetSink(sink); }
  FrameSink* Sink() const { return delivery_.Sink(); }
  // Frames dropped since Run because the sink was still busy (or had no room left).
  uint32_t DroppedFrames() const { return delivery_.Dropped(); }
  uint32_t DeliveredFrames() const { return delivery_.Delivered(); }
  // A frame has been handed over and the sink has not finished it yet.
  bool SinkBusy() const { return delivery_.SinkBusy(); }
  // UI thread: the frames that wait for the UI thread go to the sink now,
  // with `before` those taken before that tick (FrameDelivery::DeliverWaiting).
  void DeliverWaiting(std::optional<uint32_t> before = std::nullopt) {
    delivery_.DeliverWaiting(before);
  }

 protected:
  void SetLastError(const QString& text) { last_error_ = text; }
  FrameDelivery& Delivery() { return delivery_; }

 private:
  FrameDelivery delivery_;
  QString last_error_;
  bool accept_yuv_ = false;
};

// The camera the program uses: the GStreamer devices when there is at least
// one, else the synthetic camera, so the capture station works on any machine.
std::unique_ptr<CaptureComponent> CreateCaptureComponent();
// Tests hand in their own camera; an empty function restores the default.
void SetCaptureFactory(std::function<std::unique_ptr<CaptureComponent>()> factory);

}  // namespace kv
