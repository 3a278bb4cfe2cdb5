#pragma once
// "Calibrate": the processor's cycle counter measured against the
// millisecond clock, the count per second shown every second while it runs.
#include <QWidget>

#include "replay/clock_calibration.h"

class QLabel;
class QPushButton;
class QTimer;

class Form_calibrate : public QWidget {
  Q_OBJECT
 public:
  explicit Form_calibrate(Clock_Calibration::Counter counter = {}, QWidget* parent = nullptr);

  void Cmd_start_Click();
  void Cmd_end_Click();
  void Cmd_get_Click();
  void Timer1_Timer();

  QPushButton* Cmd_start = nullptr;
  QPushButton* Cmd_end = nullptr;
  QPushButton* Cmd_get = nullptr;
  QLabel* Lbl_CycleCount = nullptr;
  QLabel* Lbl_cycles_per_second = nullptr;
  QTimer* Timer1 = nullptr;

 private:
  Clock_Calibration calibration_;
};
