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

#include "platform/input_clock.h"

namespace kv {

class Button_Hold : public QObject {
  Q_OBJECT
 public:
  explicit Button_Hold(QWidget* button);
  bool Held() const { return held_; }
  // When the press that began the hold happened, on the station's tick
  // clock (kv::Input_Clock): the press's own time, however late the program
  // got to it.
  uint32_t Press_Tick() const { return press_tick_; }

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
  uint32_t press_tick_ = 0;
  Input_Clock press_clock_;
};

}  // namespace kv
