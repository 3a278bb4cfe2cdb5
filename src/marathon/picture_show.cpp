/*
 * Runs the start window's picture show as a chain of single-shot timer steps. Start computes the
 * zoom sizes and fires the first step; each Next emits one signal and re-arms the timer for the
 * following step. The phase moves from Zoom to Blend to Settle to Idle. Stop halts the chain and
 * any pending step, and Start restarts it from the first size.
 */
#include "marathon/picture_show.h"

#include <cmath>

namespace kvmar {
namespace {

// A zoom step is drawn at once after the one before; this much lets the
// window take its input between steps.
constexpr int kZoomStepMs = 4;

}  // namespace

Picture_Show::Picture_Show(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Picture_Show::Next);
}

std::vector<QSize> Picture_Show::Zoom_Sizes(int width) {
  std::vector<QSize> sizes;
  for (int i = 1; i <= kZoomSteps; ++i) {
    // Step i of 100 is i% of 904 x 604, rounded: step 50 gives 452 x 302.
    const int h = static_cast<int>(std::lround(i * double(kFullHeight) / kZoomSteps));
    const int w = static_cast<int>(std::lround(i * double(kFullWidth) / kZoomSteps));
    // Stops at the first step that reaches the stage width, so a stage 452 wide gets steps 1..49.
    // A stage 9 or fewer pixels wide (step 1 is 9 wide) gets no sizes, and the show goes straight
    // to the fade.
    if (w >= width) break;
    sizes.emplace_back(w, h);
  }
  return sizes;
}

void Picture_Show::Start(int width) {
  sizes_ = Zoom_Sizes(width);
  zoom_step_ = 0;
  alpha_ = 0;
  phase_ = Phase::Zoom;
  // A zero delay runs the first step from the event loop after Start has returned, not inside
  // Start.
  timer_.start(0);
}

void Picture_Show::Stop() {
  timer_.stop();
  phase_ = Phase::Idle;
}

void Picture_Show::Next() {
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::Zoom:
      if (zoom_step_ < sizes_.size()) {
        emit Zoomed(sizes_[zoom_step_++]);
        timer_.start(kZoomStepMs);
        return;
      }
      phase_ = Phase::Blend;
      // Once the sizes run out, the first fade step follows in this same call, with no timer
      // pause.
      [[fallthrough]];
    case Phase::Blend:
      if (alpha_ < kBlendSteps) {
        ++alpha_;
        emit Blended(alpha_);
        timer_.start(Blend_Wait_Ms(alpha_));
        return;
      }
      phase_ = Phase::Settle;
      // After fade step 155 only the settle pause remains; Finished is emitted by the next call.
      timer_.start(kSettleMs);
      return;
    case Phase::Settle:
      phase_ = Phase::Idle;
      emit Finished();
      return;
  }
}

}  // namespace kvmar
