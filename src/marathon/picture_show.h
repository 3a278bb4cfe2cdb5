#pragma once
// The start window's picture show, step by step on a timer so the window
// keeps taking input: the picture grows from the centre, then the title
// fades in over it, then after a short pause the settings summary is due.
#include <QObject>
#include <QSize>
#include <QTimer>
#include <vector>

namespace kvmar {

class Picture_Show : public QObject {
  Q_OBJECT
 public:
  static constexpr int kZoomSteps = 100;
  static constexpr int kBlendSteps = 155;
  static constexpr int kSettleMs = 500;
  // The picture's size at its full zoom step.
  static constexpr int kFullWidth = 904;
  static constexpr int kFullHeight = 604;

  explicit Picture_Show(QObject* parent = nullptr);

  // The sizes the picture grows through in a stage `width` wide: step i is
  // i/100 of the full size; the zoom ends before the first step as wide as
  // the stage.
  static std::vector<QSize> Zoom_Sizes(int width);
  // The pause after fade step `alpha` (1..155): 59 ms after the first, none
  // from the 60th on.
  static int Blend_Wait_Ms(int alpha) { return alpha < 60 ? 60 - alpha : 0; }

  // (Re)starts the show for a stage `width` wide.
  void Start(int width);
  void Stop();
  bool Running() const { return phase_ != Phase::Idle; }

 signals:
  void Zoomed(QSize size);
  // The title copy is to be laid over the picture with this constant alpha.
  void Blended(int alpha);
  void Finished();

 private:
  enum class Phase { Idle, Zoom, Blend, Settle };
  void Next();

  QTimer timer_;
  Phase phase_ = Phase::Idle;
  std::vector<QSize> sizes_;
  size_t zoom_step_ = 0;
  int alpha_ = 0;
};

}  // namespace kvmar
