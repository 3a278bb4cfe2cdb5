#pragma once
// A button held down, as the operator's hand holds it: a press of any mouse
// button begins the hold, and the hold ends when the press ends by any road:
// the release of the last button held (wherever in the program it lands), or
// the button losing the mouse, whose release then never reaches it: a box
// blocking its window, another window taking over, the button disabled or
// hidden. Each hold ends once.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv {

class Button_Hold : public QObject {
  Q_OBJECT
 public:
  explicit Button_Hold(QWidget* button);
  bool Held() const { return held_; }

 signals:
  void Began();
  void Ended();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Begin();
  void End();
  bool Ends_Hold(QObject* watched, const QEvent* event) const;

  QWidget* button_;
  QPointer<QWidget> window_;  // the button's window while held
  bool held_ = false;
  bool beginning_ = false;  // Began is being answered
};

}  // namespace kv
