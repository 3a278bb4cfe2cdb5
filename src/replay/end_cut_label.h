#pragma once
// A label whose text, where it is too wide for it, is shown from its start
// and cut at its end with "…" (a right-aligned label would lose the start,
// the part that tells heats apart); text() stays the whole text.
#include <QLabel>

class End_Cut_Label : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  // What the label shows of its text.
  QString Shown_Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
