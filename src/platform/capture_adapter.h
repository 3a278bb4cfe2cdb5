#pragma once
// The capture component driven by named commands and queries ("SetFormat",
// "numprops", "getAMT00", ...), as the capture object uses it. Everything it
// answers is text, except the format records, which come back as typed values.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/capture_component.h"

namespace kv {

// The capture object's side: one call per delivered frame, on the UI thread.
// A sink that does the heavy part of each frame off the UI thread answers
// true to Prepares_Frames: Prepare_RGB then runs on the delivery's worker
// thread and Finish_RGB follows on the UI thread for the same frame, without
// its pixels, in place of OnRGBEvent (see FrameSink::Work; false from
// Prepare_RGB drops the frame).
class IVideoCapEvent {
 public:
  virtual ~IVideoCapEvent() = default;
  virtual void OnRGBEvent(const CaptureFrame& frame) = 0;
  virtual bool Prepares_Frames() const { return false; }
  virtual bool Prepare_RGB(const CaptureFrame& /*frame*/) { return true; }
  virtual void Finish_RGB(const CaptureFrame& frame) { OnRGBEvent(frame); }
};

// The frame sink Advise registers for an event sink.
class CapEventSink final : public FrameSink {
 public:
  explicit CapEventSink(IVideoCapEvent* sink) : sink_(sink) {}
  void OnFrame(const CaptureFrame& frame) override;
  bool Works() const override { return sink_->Prepares_Frames(); }
  bool Work(const CaptureFrame& frame) override { return sink_->Prepare_RGB(frame); }

 private:
  IVideoCapEvent* sink_;
};

class OrvoCap5 {
 public:
  // Uses CreateCaptureComponent().
  OrvoCap5();
  explicit OrvoCap5(std::unique_ptr<CaptureComponent> component);
  ~OrvoCap5();
  OrvoCap5(const OrvoCap5&) = delete;
  OrvoCap5& operator=(const OrvoCap5&) = delete;

  // Registers the sink; returns its cookie (never 0), or 0 when another sink
  // is registered already.
  int32_t Advise(IVideoCapEvent* sink);
  // No sink call after this returns. False for a cookie that is not registered.
  bool Unadvise(int32_t cookie);
  // "video:" and the source number, from 1.
  bool Select_Source(const QString& source);
  // "SaveGrf", "GetIntervals", "CaptureFps" (frames per second, "0" for no
  // limit), "SetFormat" (format number from 0). False for an unknown command,
  // a bad value or a failing source.
  bool Send_Command(const QString& name, const QString& value);
  // Text queries: "sourceFriendlyName", "sourceDescription", "numprops",
  // "MaxInterval", "MinInterval" (100 ns units, after "GetIntervals"),
  // "BuildNumber"/"buildNumber". False (answer untouched) on failure.
  bool Query_Value(const QString& name, QString* answer);
  // Format queries: "getAMT" and the format number in two digits, "GetProp"
  // (the format in use), "VIDEOINFOHEADER" (likewise).
  bool Query_Media_Type(const QString& name, std::optional<VideoFormat>* format);
  bool Run();
  bool Stop();
  // The last failed call's reason; when none since Run, what stopped the
  // running source (empty while it delivers).
  QString Last_Error_Text() const;

  CaptureComponent& Component() { return *component_; }

 private:
  bool Fail(const QString& text);

  std::unique_ptr<CaptureComponent> component_;
  std::unique_ptr<CapEventSink> bridge_;
  int32_t cookie_ = 0;
  int32_t next_cookie_ = 1;
  bool intervals_ready_ = false;
  int64_t max_interval_ = 0;
  int64_t min_interval_ = 0;
  QString error_;
};

}  // namespace kv
