#pragma once
// The intro of the replay window: the product banner grows from the middle
// of the window in 30 steps, then its subtitle is typed under the name one
// character at a time, and after a pause it is gone. Run by a timer, so the
// window answers all the while and can stop it.
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

class Intro_Animation : public QObject {
  Q_OBJECT
 public:
  static constexpr int kZoomSteps = 30;
  static constexpr int kStepMs = 60;
  static constexpr int kPauseMs = 1000;

  explicit Intro_Animation(QObject* parent = nullptr);

  // The banner at its full size with the product name on it.
  static QImage Banner();
  static QString Subtitle() { return QStringLiteral("Regatta Timing & Photofinish"); }

  // Starts in a window of this inner size (pixels); the banner grows round
  // its middle.
  void Start(QSize inner);
  // Ends it at once; Finished follows.
  void Stop();
  bool Running() const { return phase_ != Phase::Idle; }
  // One step of the intro; the timer runs it.
  void Step();

 signals:
  // The banner is to be shown at `where` (window pixels) as `picture`.
  void Frame(const QRect& where, const QImage& picture);
  // The banner is to be hidden.
  void Finished();

 private:
  enum class Phase { Idle, Zoom, Type, Pause };
  QImage Typed(int characters) const;

  QTimer timer_;
  Phase phase_ = Phase::Idle;
  int step_ = 0;
  QPoint centre_;
  QImage banner_;
  QImage grown_;  // the banner at its last zoom step
  QRect where_;
};
