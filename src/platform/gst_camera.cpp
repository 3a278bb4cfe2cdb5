/*
 * Lists video sources, either from GStreamer's device monitor or from launch descriptions given at
 * construction, turns their caps into a flat list of formats, and runs a pipeline of source,
 * capsfilter, jpegdec for MJPEG, videoconvert and appsink for the selected one. On a streaming
 * thread the appsink callback asks the FrameDelivery for a pool buffer with Begin, copies the
 * frame into it (flipping BGR rows to bottom-up, stretching YUV to the full range) and hands it on
 * with Publish. Bus errors, end of stream and samples that do not match the run are kept in
 * stream_error_ under error_mutex_, the first one only. The order of use is SelectSource,
 * optionally SetFormat, then Run; Stop brings the pipeline to NULL before it closes the delivery.
 */
#include "platform/gst_camera.h"

#include <gst/video/video.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/frame_delivery.h"

namespace kv {

// call_once lets concurrent first callers wait for a single initialisation, and gst_is_initialized
// skips gst_init where the host program has already called it.
void EnsureGstInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  });
}

namespace {

// Takes ownership of a g_malloc'd string: converts it, then frees it. A null pointer gives an
// empty QString.
QString FromGChar(gchar* text) {
  QString result = QString::fromUtf8(text ? text : "");
  g_free(text);
  return result;
}

// Reads a caps field that holds either one int or a list of ints. Any other form, such as an int
// range, gives an empty vector, so that structure yields no formats in FormatsFromCaps.
std::vector<int> IntValues(const GValue* v) {
  std::vector<int> out;
  if (!v) return out;
  if (G_VALUE_HOLDS_INT(v)) {
    out.push_back(g_value_get_int(v));
  } else if (GST_VALUE_HOLDS_LIST(v)) {
    for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
      const GValue* item = gst_value_list_get_value(v, i);
      if (G_VALUE_HOLDS_INT(item)) out.push_back(g_value_get_int(item));
    }
  }
  return out;
}

// A fraction range contributes only its maximum, so 1/1..30/1 gives {30, 1}. Fractions with a zero
// or negative part are skipped.
std::vector<GstCamera::Fraction> RateValues(const GValue* v) {
  std::vector<GstCamera::Fraction> out;
  if (!v) return out;
  auto add = [&out](const GValue* f) {
    const int num = gst_value_get_fraction_numerator(f);
    const int den = gst_value_get_fraction_denominator(f);
    if (num > 0 && den > 0) out.push_back({num, den});
  };
  if (GST_VALUE_HOLDS_FRACTION(v)) {
    add(v);
  } else if (GST_VALUE_HOLDS_LIST(v)) {
    for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
      const GValue* item = gst_value_list_get_value(v, i);
      if (GST_VALUE_HOLDS_FRACTION(item)) add(item);
    }
  } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
    add(gst_value_get_fraction_range_max(v));
  }
  return out;
}

// JPEG structures are reported as "MJPG". A raw structure without a format field yields one empty
// string, so the loops in FormatsFromCaps still run once and CapsText then leaves the format out.
QStringList PixelFormats(const GstStructure* s) {
  if (gst_structure_has_name(s, "image/jpeg")) return {QStringLiteral("MJPG")};
  const GValue* v = gst_structure_get_value(s, "format");
  if (!v) return {QString()};
  QStringList out;
  if (G_VALUE_HOLDS_STRING(v)) {
    out << QString::fromUtf8(g_value_get_string(v));
  } else if (GST_VALUE_HOLDS_LIST(v)) {
    for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
      const GValue* item = gst_value_list_get_value(v, i);
      if (G_VALUE_HOLDS_STRING(item)) out << QString::fromUtf8(g_value_get_string(item));
    }
  }
  return out;
}

// The frame interval in 100 ns units. For example, 30000/1001 gives 10000000 * 1001 / 30000 =
// 333666.67, which rounds to 333667.
int64_t IntervalOf(GstCamera::Fraction rate) {
  return std::llround(10000000.0 * rate.den / rate.num);
}

// Gives, for MJPG 1280x720 at 30/1,
// "image/jpeg,width=(int)1280,height=(int)720,framerate=(fraction)30/1"; raw formats get
// ",format=(string)YUY2" or similar appended.
QString CapsText(const GstCamera::Format& f) {
  const bool jpeg = f.video.pixel_format == QLatin1String("MJPG");
  QString caps = QStringLiteral("%1,width=(int)%2,height=(int)%3,framerate=(fraction)%4/%5")
                     .arg(jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("video/x-raw"))
                     .arg(f.video.width)
                     .arg(f.video.height)
                     .arg(f.rate.num)
                     .arg(f.rate.den);
  if (!jpeg && !f.video.pixel_format.isEmpty())
    caps += QStringLiteral(",format=(string)%1").arg(f.video.pixel_format);
  return caps;
}

// What the sink gets from a source of this pixel format. YUV stays YUV when
// the sink takes it: converting to BGR would cost more than the sink's own
// work on the planes.
PixelLayout DeliveredLayout(const QString& pixel_format, bool accept_yuv) {
  if (!accept_yuv) return PixelLayout::kBgr24;
  // MJPG is listed with the planar formats, so a decoded JPEG reaches a YUV-accepting sink as
  // I420. NV12 and YV12 are converted to I420 by videoconvert.
  for (const char* planar : {"I420", "YV12", "NV12", "NV21", "MJPG"})
    if (pixel_format == QLatin1String(planar)) return PixelLayout::kI420;
  for (const char* packed : {"YUY2", "UYVY", "YVYU"})
    if (pixel_format == QLatin1String(packed)) return PixelLayout::kYuy2;
  return PixelLayout::kBgr24;
}

// kI420 gives "video/x-raw,format=I420". The appsink's caps make videoconvert produce exactly the
// layout the pool buffers hold.
QByteArray SinkCaps(PixelLayout layout) {
  return QByteArrayLiteral("video/x-raw,format=") + PixelLayoutName(layout);
}

// The format each sample's caps must carry for HandleSample to copy it; kBgr24 falls through to
// BGR.
GstVideoFormat GstFormatOf(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kI420:
      return GST_VIDEO_FORMAT_I420;
    case PixelLayout::kYuy2:
      return GST_VIDEO_FORMAT_YUY2;
    case PixelLayout::kBgr24:
      break;
  }
  return GST_VIDEO_FORMAT_BGR;
}

}  // namespace

// Each structure yields every combination of pixel format, width, height and rate. Caps that
// cannot be parsed give an empty list.
std::vector<GstCamera::Format> GstCamera::FormatsFromCaps(const QString& caps_text) {
  EnsureGstInitialised();
  std::vector<Format> out;
  GstCaps* caps = gst_caps_from_string(caps_text.toUtf8().constData());
  if (!caps) return out;
  for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
    const GstStructure* s = gst_caps_get_structure(caps, i);
    if (!gst_structure_has_name(s, "video/x-raw") && !gst_structure_has_name(s, "image/jpeg"))
      continue;
    const std::vector<int> widths = IntValues(gst_structure_get_value(s, "width"));
    const std::vector<int> heights = IntValues(gst_structure_get_value(s, "height"));
    const std::vector<Fraction> rates = RateValues(gst_structure_get_value(s, "framerate"));
    for (const QString& pixel : PixelFormats(s)) {
      for (int w : widths) {
        for (int h : heights) {
          for (Fraction r : rates) {
            Format f{VideoFormat{w, h, IntervalOf(r), pixel}, r};
            bool seen = false;
            // Only the video fields are compared, so the same format listed again, by the same
            // structure or another, keeps the rate fraction of its first entry.
            for (const Format& o : out) seen = seen || (o.video == f.video);
            if (!seen) out.push_back(f);
          }
        }
      }
    }
  }
  gst_caps_unref(caps);
  return out;
}

GstCamera::GstCamera() : from_devices_(true) {}

GstCamera::GstCamera(std::vector<Gst_Source> sources) {
  enumerated_ = true;
  for (Gst_Source& given : sources) {
    Source s;
    s.friendly_name = given.friendly_name;
    s.description = given.description;
    s.launch = given.launch;
    for (const VideoFormat& v : given.formats) {
      // An interval that divides 10^7 becomes a whole rate (400000 gives 25/1). Any other interval
      // keeps the exact fraction, so 333333 gives 10000000/333333.
      Fraction rate{10000000, static_cast<int>(v.frame_interval)};
      if (v.frame_interval > 0 && 10000000 % v.frame_interval == 0)
        rate = {static_cast<int>(10000000 / v.frame_interval), 1};
      s.formats.push_back({v, rate});
    }
    sources_.push_back(std::move(s));
  }
}

GstCamera::~GstCamera() {
  Stop();
  Release();
}

// Drops the device references taken in Enumerate. Sources built from launch descriptions hold no
// device.
void GstCamera::Release() {
  for (Source& s : sources_)
    if (s.device) gst_object_unref(s.device);
  sources_.clear();
}

// Re-enumeration resets selected_ to 0, so callers must select again, and source numbers may shift
// when devices come or go.
void GstCamera::Enumerate() {
  enumerated_ = true;
  if (!from_devices_) return;
  EnsureGstInitialised();
  Release();
  selected_ = 0;
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  // Restricts the monitor to video sources that offer raw video or JPEG.
  GstCaps* filter = gst_caps_from_string("video/x-raw; image/jpeg");
  gst_device_monitor_add_filter(monitor, "Video/Source", filter);
  gst_caps_unref(filter);
  GList* devices = gst_device_monitor_get_devices(monitor);
  for (GList* d = devices; d; d = d->next) {
    GstDevice* device = GST_DEVICE(d->data);
    Source s;
    s.friendly_name = FromGChar(gst_device_get_display_name(device));
    GstCaps* caps = gst_device_get_caps(device);
    if (caps) {
      s.formats = FormatsFromCaps(FromGChar(gst_caps_to_string(caps)));
      gst_caps_unref(caps);
    }
    if (GstStructure* props = gst_device_get_properties(device)) {
      // The first of these properties that is present becomes the description. Without any of them
      // the device class is used.
      for (const char* key : {"device.path", "api.v4l2.path", "object.path"}) {
        if (const char* path = gst_structure_get_string(props, key)) {
          s.description = QString::fromUtf8(path);
          break;
        }
      }
      gst_structure_free(props);
    }
    if (s.description.isEmpty()) s.description = FromGChar(gst_device_get_device_class(device));
    // Sources are numbered after this skip, so numbers count only devices with a usable format.
    if (s.formats.empty()) continue;  // nothing we could ask it for
    // An extra reference is needed because g_list_free_full below drops the list's own references;
    // Release drops this one.
    s.device = GST_DEVICE(gst_object_ref(device));
    sources_.push_back(std::move(s));
  }
  g_list_free_full(devices, gst_object_unref);
  gst_object_unref(monitor);
}

int GstCamera::SourceCount() {
  if (!enumerated_) Enumerate();
  return static_cast<int>(sources_.size());
}

bool GstCamera::SelectSource(int number) {
  // A search always starts at source 1: look at the devices again there, so a
  // grabber plugged in since the last search is found (never under a running
  // pipeline, whose source would change its number).
  if (!enumerated_ || (number == 1 && !pipeline_)) Enumerate();
  if (number < 1 || number > static_cast<int>(sources_.size()))
    return Fail(QStringLiteral("There is no video source %1").arg(number));
  selected_ = number;
  return true;
}

QString GstCamera::SourceFriendlyName() const {
  // selected_ counts from 1; 0 means nothing is selected.
  return selected_ ? sources_[selected_ - 1].friendly_name : QString();
}

QString GstCamera::SourceDescription() const {
  return selected_ ? sources_[selected_ - 1].description : QString();
}

std::vector<VideoFormat> GstCamera::Formats() const {
  std::vector<VideoFormat> out;
  if (selected_)
    for (const Format& f : sources_[selected_ - 1].formats) out.push_back(f.video);
  return out;
}

bool GstCamera::SetFormat(int index) {
  if (!selected_) return Fail(QStringLiteral("No video source selected"));
  Source& s = sources_[selected_ - 1];
  if (index < 0 || index >= static_cast<int>(s.formats.size()))
    return Fail(QStringLiteral("Video source %1 has no format %2").arg(selected_).arg(index));
  s.format = index;
  // Changing the format of the running source restarts it at once; otherwise the format takes
  // effect at the next Run.
  if (pipeline_ && run_source_ == selected_ && run_format_ != index) return Run();
  return true;
}

std::optional<VideoFormat> GstCamera::CurrentFormat() const {
  if (!selected_) return std::nullopt;
  const Source& s = sources_[selected_ - 1];
  if (s.formats.empty()) return std::nullopt;
  return s.formats[s.format].video;
}

QString GstCamera::BuildText() const {
  EnsureGstInitialised();
  return QStringLiteral("Kavelund GStreamer capture 1.0, ") + FromGChar(gst_version_string());
}

QString GstCamera::StreamError() const {
  std::lock_guard lock(error_mutex_);
  return stream_error_;
}

bool GstCamera::Fail(const QString& text) {
  SetLastError(text);
  return false;
}

bool GstCamera::Run() {
  if (!selected_) return Fail(QStringLiteral("No video source selected"));
  Source& src = sources_[selected_ - 1];
  if (src.formats.empty())
    return Fail(QStringLiteral("Video source %1 has no formats").arg(selected_));
  // A running pipeline is kept only when source, format and delivered layout all still match. A
  // change in AcceptsYuv alters the layout and so restarts the pipeline.
  if (pipeline_ && run_source_ == selected_ && run_format_ == src.format &&
      run_layout_ == DeliveredLayout(src.formats[src.format].video.pixel_format, AcceptsYuv()))
    return true;
  Stop();
  EnsureGstInitialised();
  {
    std::lock_guard lock(error_mutex_);
    // Cleared before the start, so that a failure message below belongs to this run.
    stream_error_.clear();
  }
  run_fmt_ = src.formats[src.format];

  GstElement* source = nullptr;
  if (src.device) {
    source = gst_device_create_element(src.device, nullptr);
  } else {
    GError* err = nullptr;
    // TRUE makes the bin expose its unlinked pads as ghost pads, so it can be linked like one
    // element. A partial element may come back together with an error, hence the unref.
    source = gst_parse_bin_from_description(src.launch.toUtf8().constData(), TRUE, &err);
    if (err) {
      const QString text = QString::fromUtf8(err->message);
      g_error_free(err);
      if (source) gst_object_unref(source);
      return Fail(QStringLiteral("Cannot build source: ") + text);
    }
  }
  if (!source) return Fail(QStringLiteral("Cannot open video source %1").arg(selected_));

  const bool jpeg = run_fmt_.video.pixel_format == QLatin1String("MJPG");
  GstElement* pipeline = gst_pipeline_new("kavelund-capture");
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* decoder = jpeg ? gst_element_factory_make("jpegdec", nullptr) : nullptr;
  GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
  GstElement* appsink = gst_element_factory_make("appsink", nullptr);
  if (!pipeline || !filter || !convert || !appsink || (jpeg && !decoder)) {
    // None of these is in a bin yet, so each is released on its own.
    for (GstElement* e : {pipeline, source, filter, decoder, convert, appsink})
      if (e) gst_object_unref(e);
    return Fail(QStringLiteral("GStreamer elements missing (videoconvert, appsink, jpegdec)"));
  }
  GstCaps* want = gst_caps_from_string(CapsText(run_fmt_).toUtf8().constData());
  g_object_set(filter, "caps", want, nullptr);
  gst_caps_unref(want);
  run_layout_ = DeliveredLayout(run_fmt_.video.pixel_format, AcceptsYuv());
  GstCaps* out = gst_caps_from_string(SinkCaps(run_layout_).constData());
  // sync off: a live picture goes out the moment it is there; the appsink's
  // own queue stays short because the callback never waits for the UI.
  g_object_set(appsink, "caps", out, "sync", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
  gst_caps_unref(out);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &GstCamera::OnNewSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, this, nullptr);

  // From here the pipeline owns the elements, so the single unref on a failed link frees them all.
  gst_bin_add_many(GST_BIN(pipeline), source, filter, convert, appsink, nullptr);
  if (decoder) gst_bin_add(GST_BIN(pipeline), decoder);
  const bool linked =
      decoder ? gst_element_link_many(source, filter, decoder, convert, appsink, nullptr)
              : gst_element_link_many(source, filter, convert, appsink, nullptr);
  if (!linked) {
    gst_object_unref(pipeline);
    return Fail(
        QStringLiteral("Video source %1 cannot deliver %2").arg(selected_).arg(CapsText(run_fmt_)));
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  // A sync handler runs on whichever thread posts the message, including streaming threads, which
  // is why stream_error_ is guarded by error_mutex_.
  gst_bus_set_sync_handler(bus, &GstCamera::OnBusMessage, this, nullptr);
  gst_object_unref(bus);

  // The delivery is opened before PLAYING so the first sample finds an open run. The run fields
  // are set before the state change so the Stop in the failure path tears the pipeline down.
  Delivery().Open(run_fmt_.video.width, run_fmt_.video.height, run_layout_);
  pipeline_ = pipeline;
  run_source_ = selected_;
  run_format_ = src.format;
  GstStateChangeReturn ret = gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // Live sources often answer ASYNC; this waits up to five seconds. Only an outright failure
  // counts as not starting.
  if (ret == GST_STATE_CHANGE_ASYNC)
    ret = gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
  if (ret == GST_STATE_CHANGE_FAILURE) {
    // Read before Stop, since the bus handler may already have recorded why the start failed.
    QString why = StreamError();
    Stop();
    return Fail(QStringLiteral("Video source %1 does not start: %2")
                    .arg(run_source_)
                    .arg(why.isEmpty() ? QStringLiteral("state change failed") : why));
  }
  SetLastError(QString());
  return true;
}

void GstCamera::Stop() {
  if (pipeline_) {
    // Returns once the streaming threads have left the sink callback.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
  Delivery().Close();
}

GstBusSyncReply GstCamera::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
  auto* camera = static_cast<GstCamera*>(self);
  // Only the first error or end of stream is kept. End of stream is recorded as error text so that
  // StreamError reports a stream that stopped.
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* err = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    std::lock_guard lock(camera->error_mutex_);
    if (camera->stream_error_.isEmpty())
      camera->stream_error_ = QString::fromUtf8(err ? err->message : "stream error");
    if (err) g_error_free(err);
    g_free(debug);
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
    std::lock_guard lock(camera->error_mutex_);
    if (camera->stream_error_.isEmpty()) camera->stream_error_ = QStringLiteral("End of stream");
  }
  // Nobody pops this bus; keeping messages would only fill it.
  return GST_BUS_DROP;
}

GstFlowReturn GstCamera::OnNewSample(GstAppSink* sink, gpointer self) {
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // Reporting EOS when no sample can be pulled ends the flow on this streaming thread.
  if (!sample) return GST_FLOW_EOS;
  const GstFlowReturn ret = static_cast<GstCamera*>(self)->HandleSample(sample);
  gst_sample_unref(sample);
  return ret;
}

GstFlowReturn GstCamera::HandleSample(GstSample* sample) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  // Frames that are dropped or mismatched still return OK, so the pipeline keeps running and the
  // failure shows only through stream_error_.
  if (!buffer) return GST_FLOW_OK;
  // The buffer's time is when the source took the frame; a buffer without
  // one is taken as it arrives.
  std::optional<int64_t> source_time;
  if (GST_BUFFER_PTS_IS_VALID(buffer))
    source_time = static_cast<int64_t>(GST_BUFFER_PTS(buffer) / 100);
  FrameDelivery::Slot* slot = Delivery().Begin(source_time);
  // A null slot means the frame is held back by the rate limit, dropped or outside a run, so
  // nothing is mapped or copied.
  if (!slot) return GST_FLOW_OK;
  GstVideoInfo info;
  gst_video_info_init(&info);
  GstVideoFrame frame;
  const bool caps_ok = gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
  // The frame is mapped only when size and format match the run, thanks to short-circuit
  // evaluation, so the failure path never has to unmap. On a mismatch the slot goes back through
  // Abandon.
  if (!caps_ok || GST_VIDEO_INFO_WIDTH(&info) != slot->width ||
      GST_VIDEO_INFO_HEIGHT(&info) != slot->height ||
      GST_VIDEO_INFO_FORMAT(&info) != GstFormatOf(slot->layout) ||
      !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
    const QString why = QStringLiteral("The source delivers %1x%2 instead of %3x%4")
                            .arg(GST_VIDEO_INFO_WIDTH(&info))
                            .arg(GST_VIDEO_INFO_HEIGHT(&info))
                            .arg(slot->width)
                            .arg(slot->height);
    Delivery().Abandon(slot);
    std::lock_guard lock(error_mutex_);
    if (stream_error_.isEmpty()) stream_error_ = why;
    return GST_FLOW_OK;
  }
  // Raw YUV is mostly in the video range (unknown counts as such); decoded
  // MJPEG is in the full range already.
  const bool video_range = GST_VIDEO_INFO_COLORIMETRY(&info).range != GST_VIDEO_COLOR_RANGE_0_255;
  auto plane = [&frame](int i) {
    return static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, i));
  };
  switch (slot->layout) {
    case PixelLayout::kBgr24:
      // GStreamer rows run top-down and the pool's BGR buffer runs bottom-up. width * 3 leaves out
      // the 4-byte row padding.
      CopyRowsFlipped(plane(0), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), slot->pixels, slot->stride,
                      slot->width * 3, slot->height);
      break;
    case PixelLayout::kI420:
      for (int i = 0; i < 3; ++i) {
        // Chroma planes have (height + 1) / 2 rows, so 481 rows give 241. The destination stride
        // doubles as the row length because pool planes carry no padding.
        const int rows = i == 0 ? slot->height : (slot->height + 1) / 2;
        CopyYuvRows(plane(i), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i), slot->planes[i],
                    slot->plane_strides[i], slot->plane_strides[i], rows,
                    i == 0 ? YuvBytes::kLuma : YuvBytes::kChroma, video_range);
      }
      break;
    case PixelLayout::kYuy2:
      CopyYuvRows(plane(0), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), slot->pixels, slot->stride,
                  slot->stride, slot->height, YuvBytes::kYuy2, video_range);
      break;
  }
  // Unmapped before Publish: the copy no longer refers to the GStreamer buffer, which is released
  // with the sample afterwards.
  gst_video_frame_unmap(&frame);
  Delivery().Publish(slot);
  return GST_FLOW_OK;
}

}  // namespace kv
