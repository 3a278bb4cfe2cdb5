#pragma once
// A camera whose sources, names and formats a test writes down, and which
// notes every call the source lookups make, in order.
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/capture_component.h"

namespace kvtest {

struct ScriptedSource {
  QString name;
  std::vector<kv::VideoFormat> formats;
};

inline kv::VideoFormat Format(int width, int height, int fps) {
  return {width, height, fps > 0 ? 10000000 / fps : 0, QStringLiteral("BGR")};
}

// Entry i is source i + 1; nullopt leaves that number without a source.
using SourceScript = std::vector<std::optional<ScriptedSource>>;

class ScriptedCamera final : public kv::CaptureComponent {
 public:
  ScriptedCamera(SourceScript sources, QStringList* log)
      : sources_(std::move(sources)), log_(log) {}

  int SourceCount() override { return static_cast<int>(sources_.size()); }
  bool SelectSource(int number) override {
    Note(QStringLiteral("select %1").arg(number));
    if (number < 1 || number > SourceCount() || !sources_[number - 1]) {
      SetLastError(QStringLiteral("No video source %1").arg(number));
      return false;
    }
    selected_ = number;
    return true;
  }
  int SelectedSource() const override { return selected_; }
  QString SourceFriendlyName() const override {
    Note(QStringLiteral("name"));
    return Source() ? Source()->name : QString();
  }
  QString SourceDescription() const override { return QString(); }
  std::vector<kv::VideoFormat> Formats() const override {
    Note(QStringLiteral("formats"));
    return Source() ? Source()->formats : std::vector<kv::VideoFormat>();
  }
  bool SetFormat(int index) override {
    // The frame limit in force when the format is set shows whether and
    // when the limit was sent.
    Note(QStringLiteral("setformat %1 fps=%2").arg(index).arg(FrameRateLimit()));
    if (!Source() || index >= static_cast<int>(Source()->formats.size())) {
      SetLastError(QStringLiteral("No format %1").arg(index));
      return false;
    }
    format_ = Source()->formats[index];
    return true;
  }
  std::optional<kv::VideoFormat> CurrentFormat() const override {
    Note(QStringLiteral("current"));
    return format_;
  }
  bool Run() override { return running_ = true; }
  void Stop() override { running_ = false; }
  bool IsRunning() const override { return running_; }
  QString BuildText() const override { return QStringLiteral("scripted 1"); }

 private:
  const ScriptedSource* Source() const {
    return selected_ > 0 ? &*sources_[selected_ - 1] : nullptr;
  }
  void Note(const QString& call) const {
    if (log_) log_->append(call);
  }

  SourceScript sources_;
  QStringList* log_;
  int selected_ = 0;
  std::optional<kv::VideoFormat> format_;
  bool running_ = false;
};

}  // namespace kvtest
