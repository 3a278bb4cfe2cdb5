/*
 * Exposes a capture component through commands and queries addressed by name. Advise registers one
 * event sink behind a bridge, Select_Source picks a numbered source, and Send_Command and the
 * Query calls act on that source. Run starts the component. Each refused call stores its reason in
 * error_ and returns false (Advise returns 0), and Last_Error_Text reports it. After each source
 * change, GetIntervals must be sent before the interval queries answer.
 */
#include "platform/capture_adapter.h"

#include <QRegularExpression>
#include <algorithm>

namespace kv {
namespace {

// Whole decimal numbers only: "3", not "3x", "-1" or "".
std::optional<int> ParseCount(const QString& text) {
  // At most nine digits, so toInt stays within an int: 999,999,999 is the largest value.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  return text.toInt();
}

}  // namespace

void CapEventSink::OnFrame(const CaptureFrame& frame) {
  // A sink that prepares frames itself gets them through Finish_RGB, any other through OnRGBEvent.
  if (sink_->Prepares_Frames())
    sink_->Finish_RGB(frame);
  else
    sink_->OnRGBEvent(frame);
}

OrvoCap5::OrvoCap5() : OrvoCap5(CreateCaptureComponent()) {}

OrvoCap5::OrvoCap5(std::unique_ptr<CaptureComponent> component)
    : component_(std::move(component)) {}

OrvoCap5::~OrvoCap5() {
  // Stops the component and clears its sink before the object goes, so the component no longer
  // points at the bridge.
  component_->Stop();
  component_->SetSink(nullptr);
}

bool OrvoCap5::Fail(const QString& text) {
  error_ = text;
  return false;
}

int32_t OrvoCap5::Advise(IVideoCapEvent* sink) {
  if (!sink) {
    Fail(QStringLiteral("Advise without a sink"));
    return 0;
  }
  // Only one sink at a time: a second Advise is refused until Unadvise is called with the cookie
  // that was given.
  if (cookie_ != 0) {
    Fail(QStringLiteral("A sink is registered already"));
    return 0;
  }
  bridge_ = std::make_unique<CapEventSink>(sink);
  component_->SetSink(bridge_.get());
  // Unadvise never accepts cookie 0, so 0 serves as the mark of no registration.
  cookie_ = next_cookie_++;
  return cookie_;
}

bool OrvoCap5::Unadvise(int32_t cookie) {
  if (cookie == 0 || cookie != cookie_)
    return Fail(QStringLiteral("Unknown cookie %1").arg(cookie));
  component_->SetSink(nullptr);
  bridge_.reset();
  cookie_ = 0;
  return true;
}

bool OrvoCap5::Select_Source(const QString& source) {
  static const QString prefix = QStringLiteral("video:");
  // "video:2" selects source 2; "video:", "video:-1" and "audio:2" are refused.
  const std::optional<int> number =
      source.startsWith(prefix) ? ParseCount(source.mid(prefix.size())) : std::nullopt;
  if (!number) return Fail(QStringLiteral("Not a video source: \"%1\"").arg(source));
  if (!component_->SelectSource(*number)) return Fail(component_->LastError());
  // A new source may have other formats, so the intervals must be fetched again.
  intervals_ready_ = false;
  return true;
}

bool OrvoCap5::Send_Command(const QString& name, const QString& value) {
  if (name == QLatin1String("SaveGrf"))
    return true;  // nothing to save: pipelines are built per run
  if (name == QLatin1String("GetIntervals")) {
    const std::vector<VideoFormat> formats = component_->Formats();
    if (formats.empty())
      return Fail(QStringLiteral("GetIntervals: no source with formats selected"));
    // The smallest and largest frame interval over the source's formats, kept for MinInterval and
    // MaxInterval.
    auto [lo, hi] = std::minmax_element(formats.begin(), formats.end(),
                                        [](const VideoFormat& a, const VideoFormat& b) {
                                          return a.frame_interval < b.frame_interval;
                                        });
    min_interval_ = lo->frame_interval;
    max_interval_ = hi->frame_interval;
    intervals_ready_ = true;
    return true;
  }
  if (name == QLatin1String("CaptureFps")) {
    const std::optional<int> fps = ParseCount(value);
    if (!fps) return Fail(QStringLiteral("CaptureFps: bad value \"%1\"").arg(value));
    component_->LimitFrameRate(*fps);
    return true;
  }
  if (name == QLatin1String("SetFormat")) {
    const std::optional<int> index = ParseCount(value);
    if (!index) return Fail(QStringLiteral("SetFormat: bad value \"%1\"").arg(value));
    if (!component_->SetFormat(*index)) return Fail(component_->LastError());
    return true;
  }
  return Fail(QStringLiteral("Unknown command \"%1\"").arg(name));
}

bool OrvoCap5::Query_Value(const QString& name, QString* answer) {
  if (name == QLatin1String("BuildNumber") || name == QLatin1String("buildNumber")) {
    *answer = component_->BuildText();
    return true;
  }
  if (name == QLatin1String("MaxInterval") || name == QLatin1String("MinInterval")) {
    if (!intervals_ready_) return Fail(name + QStringLiteral(": send GetIntervals first"));
    *answer = QString::number(name == QLatin1String("MaxInterval") ? max_interval_ : min_interval_);
    return true;
  }
  const bool known = name == QLatin1String("sourceFriendlyName") ||
                     name == QLatin1String("sourceDescription") ||
                     name == QLatin1String("numprops");
  if (!known) return Fail(QStringLiteral("Unknown query \"%1\"").arg(name));
  // The three source queries need a selected source; SelectedSource 0 is taken as none.
  if (component_->SelectedSource() == 0) return Fail(QStringLiteral("No video source selected"));
  if (name == QLatin1String("sourceFriendlyName")) {
    *answer = component_->SourceFriendlyName();
  } else if (name == QLatin1String("sourceDescription")) {
    *answer = component_->SourceDescription();
  } else {
    *answer = QString::number(component_->Formats().size());
  }
  return true;
}

bool OrvoCap5::Query_Media_Type(const QString& name, std::optional<VideoFormat>* format) {
  // Two or more digits: "getAMT03" asks for format 3, while "getAMT3" does not match and ends as
  // an unknown query.
  static const QRegularExpression amt(QStringLiteral("^getAMT([0-9]{2,})$"));
  if (component_->SelectedSource() == 0) return Fail(QStringLiteral("No video source selected"));
  if (const auto m = amt.match(name); m.hasMatch()) {
    const std::vector<VideoFormat> formats = component_->Formats();
    const int index = m.captured(1).toInt();
    // Digits cannot be negative, so only the upper bound is checked: "getAMT05" on a source with 5
    // formats is refused.
    if (index >= static_cast<int>(formats.size()))
      return Fail(QStringLiteral("%1: the source has %2 formats").arg(name).arg(formats.size()));
    *format = formats[index];
    return true;
  }
  if (name == QLatin1String("GetProp") || name == QLatin1String("VIDEOINFOHEADER")) {
    *format = component_->CurrentFormat();
    return true;
  }
  return Fail(QStringLiteral("Unknown query \"%1\"").arg(name));
}

bool OrvoCap5::Run() {
  if (!component_->Run()) return Fail(component_->LastError());
  // A good Run clears the last error, so Last_Error_Text then reports the component's stream
  // error.
  error_.clear();
  return true;
}

bool OrvoCap5::Stop() {
  component_->Stop();
  return true;
}

QString OrvoCap5::Last_Error_Text() const {
  // After a good Run, a source that fails on its own is the news for the trace.
  if (error_.isEmpty()) return component_->StreamError();
  return error_;
}

}  // namespace kv
