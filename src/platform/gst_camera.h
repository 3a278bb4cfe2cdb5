#pragma once
// Real cameras through GStreamer: V4L2 capture cards and UVC HDMI grabbers as
// the device monitor lists them, raw or MJPEG. Frames are converted to BGR in
// the pipeline and turned bottom-up while they are copied into the pool; for a
// sink that accepts YUV, YUV sources keep their planes (I420 or YUY2).
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <mutex>
#include <vector>

#include "platform/capture_component.h"

namespace kv {

// A source given as a pipeline fragment instead of a device, e.g.
// "videotestsrc is-live=true" (tests, demonstrations).
struct Gst_Source {
  QString friendly_name;
  QString description;
  QString launch;  // gst-launch syntax; its unlinked source pad is the output
  std::vector<VideoFormat> formats;
};

class GstCamera final : public CaptureComponent {
 public:
  // Sources: the video source devices present now.
  GstCamera();
  explicit GstCamera(std::vector<Gst_Source> sources);
  ~GstCamera() override;

  int SourceCount() override;
  bool SelectSource(int number) override;
  int SelectedSource() const override { return selected_; }
  QString SourceFriendlyName() const override;
  QString SourceDescription() const override;
  std::vector<VideoFormat> Formats() const override;
  bool SetFormat(int index) override;
  std::optional<VideoFormat> CurrentFormat() const override;
  bool Run() override;
  void Stop() override;
  bool IsRunning() const override { return pipeline_ != nullptr; }
  QString BuildText() const override;

  // Error text the pipeline reported while running (a camera pulled out).
  QString StreamError() const override;

  struct Fraction {
    int num = 0;
    int den = 1;
  };
  struct Format {
    VideoFormat video;
    Fraction rate;  // exact rate for the caps; video.frame_interval is rounded
  };

  // Reads the formats out of a device's caps text (exposed for tests):
  // lists are expanded, a frame-rate range gives its highest rate, structures
  // with size ranges or without a rate are skipped.
  static std::vector<Format> FormatsFromCaps(const QString& caps);

 private:
  struct Source {
    QString friendly_name;
    QString description;
    QString launch;
    GstDevice* device = nullptr;
    std::vector<Format> formats;
    int format = 0;
  };
  void Enumerate();
  void Release();
  bool Fail(const QString& text);
  static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
  static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  GstFlowReturn HandleSample(GstSample* sample);

  bool from_devices_ = false;
  bool enumerated_ = false;
  std::vector<Source> sources_;
  int selected_ = 0;
  GstElement* pipeline_ = nullptr;
  int run_source_ = 0;
  int run_format_ = -1;
  Format run_fmt_;
  PixelLayout run_layout_ = PixelLayout::kBgr24;
  mutable std::mutex error_mutex_;
  QString stream_error_;
};

// Starts GStreamer once, from any thread.
void EnsureGstInitialised();

}  // namespace kv
