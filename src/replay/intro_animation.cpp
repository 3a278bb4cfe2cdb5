/*
 * Draws the intro banner and runs its animation on a timer. Start fixes the middle of the window,
 * draws the banner, starts the timer and runs the first step at once; each timeout then calls
 * Step. Step grows a scaled copy of the banner round that middle for kZoomSteps steps. It then
 * types the subtitle onto the last grown copy, one character per step, and ends through Stop after
 * one kPauseMs wait. Every picture goes out through Frame. Finished comes from Stop only while the
 * intro is running, so a second Stop sends nothing.
 */
#include "replay/intro_animation.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "core/vb.h"

namespace {

constexpr int kBannerWidth = 760;
constexpr int kBannerHeight = 280;
// The steps grow to 30/35 of the banner's size.
constexpr double kZoomDivisor = 35.0;
const QColor kBlue(0, 0, 255);

QFont Arial(int points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(points);
  return font;
}

}  // namespace

Intro_Animation::Intro_Animation(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &Intro_Animation::Step);
}

QImage Intro_Animation::Banner() {
  QImage banner(kBannerWidth, kBannerHeight, QImage::Format_RGB888);
  QPainter p(&banner);
  QLinearGradient sky(0, 0, 0, kBannerHeight);
  sky.setColorAt(0, QColor(235, 242, 250));
  sky.setColorAt(0.62, QColor(200, 220, 240));
  // The stops at 0.62 and 0.63 change light sky to dark water almost sharply, at about 174 pixels
  // down (0.62 × 280 = 173.6).
  sky.setColorAt(0.63, QColor(70, 130, 190));
  sky.setColorAt(1, QColor(20, 60, 120));
  p.fillRect(banner.rect(), sky);
  // The finish line across the water.
  p.setPen(QPen(QColor(220, 30, 30), 4));
  // The line runs at x 640 from y 160 down to the bottom edge.
  p.drawLine(640, 160, 640, kBannerHeight);
  p.setFont(Arial(128));
  p.setPen(kBlue);
  const QFontMetricsF metrics(p.font());
  // drawText places text by its baseline, so the ascent puts the top of the name 5% in from the
  // left and the top, at 38 and 14.
  p.drawText(QPointF(0.05 * kBannerWidth, 0.05 * kBannerHeight + metrics.ascent()),
             QStringLiteral("Kavelund"));
  return banner;
}

void Intro_Animation::Start(QSize inner) {
  // Any intro already running is ended first, so its Finished goes out before the new one starts.
  Stop();
  // For an inner size of 801×600, the halves 400.5 and 300 round half to even, giving a centre of
  // (400, 300).
  centre_ = QPoint(int(vb::RoundHalfEven(inner.width() / 2.0)),
                   int(vb::RoundHalfEven(inner.height() / 2.0)));
  banner_ = Banner();
  phase_ = Phase::Zoom;
  step_ = 0;
  timer_.start(kStepMs);
  // The first frame is shown at once instead of after kStepMs.
  Step();
}

void Intro_Animation::Stop() {
  if (!Running()) return;
  timer_.stop();
  phase_ = Phase::Idle;
  emit Finished();
}

void Intro_Animation::Step() {
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::Zoom: {
      ++step_;
      // Each step sizes the banner at step/35: step 1 gives 21×8 and step 30 gives 651×240.
      const QSize size(int(step_ / kZoomDivisor * banner_.width()),
                       int(step_ / kZoomDivisor * banner_.height()));
      // The rectangle is centred on centre_ using integer halves, so for odd sizes it sits one
      // pixel left or up.
      where_ = QRect(QPoint(centre_.x() - size.width() / 2, centre_.y() - size.height() / 2), size);
      grown_ = banner_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      emit Frame(where_, grown_);
      // After the last zoom step, where_ and grown_ stay fixed while the subtitle is typed.
      if (step_ == kZoomSteps) {
        phase_ = Phase::Type;
        step_ = 0;
      }
      return;
    }
    case Phase::Type:
      ++step_;
      emit Frame(where_, Typed(step_));
      // Once all characters are shown, the timer restarts with kPauseMs, so the next Step finds
      // the Pause phase and stops.
      if (step_ == Subtitle().size()) {
        phase_ = Phase::Pause;
        timer_.start(kPauseMs);
      }
      return;
    case Phase::Pause:
      Stop();
      return;
  }
}

QImage Intro_Animation::Typed(int characters) const {
  // Text is drawn on a copy, so grown_ stays free of text and each step draws its prefix afresh.
  QImage picture = grown_;
  QPainter p(&picture);
  p.setFont(Arial(36));
  p.setPen(kBlue);
  const QFontMetricsF metrics(p.font());
  // Placed by the full-size banner's measures, as the picture is written.
  const QString text = Subtitle().left(characters);
  p.drawText(QPointF(0.05 * banner_.width(), 0.6 * banner_.height() + metrics.ascent()), text);
  return picture;
}
