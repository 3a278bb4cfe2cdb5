/*
 * Picks the camera the program opens: a factory set through SetCaptureFactory wins; without one,
 * the GStreamer devices when there is any source, else the synthetic camera.
 */
#include "platform/capture_component.h"

#include "platform/gst_camera.h"
#include "platform/synthetic_camera.h"

namespace kv {
namespace {

std::function<std::unique_ptr<CaptureComponent>()>& Factory() {
  static std::function<std::unique_ptr<CaptureComponent>()> factory;
  return factory;
}

}  // namespace

std::unique_ptr<CaptureComponent> CreateCaptureComponent() {
  if (Factory()) return Factory()();
  auto cameras = std::make_unique<GstCamera>();
  // A GStreamer camera that finds no source is discarded, so a machine without cameras still gets
  // frames.
  if (cameras->SourceCount() > 0) return cameras;
  return std::make_unique<SyntheticCamera>();
}

void SetCaptureFactory(std::function<std::unique_ptr<CaptureComponent>()> factory) {
  Factory() = std::move(factory);
}

}  // namespace kv
