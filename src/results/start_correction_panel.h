#pragma once
// The results window's "Start correction" panel: the stored start time of
// day, the correction and the corrected start, each in four boxes (hours,
// minutes, seconds, hundredths). A click on a correction box chooses the
// unit; the arrows step the correction while held; the release writes it
// into the file once; a right click on a correction box resets it.
#include <QGroupBox>
#include <QTimer>
#include <array>
#include <cstdint>

class QLabel;
class QToolButton;

namespace kvres {
class Heat_Judge;
}

class Start_Correction_Panel : public QGroupBox {
  Q_OBJECT
 public:
  Start_Correction_Panel(kvres::Heat_Judge& judge, QWidget* parent);

  // orig_Start_Local_Time: the heat's start as stored in the file.
  int32_t orig_Start_Local_Time() const { return orig_start_; }
  void orig_Start_Local_Time(int32_t ms) { orig_start_ = ms; }
  int32_t Corrected_Start_Local_Time() const { return corrected_start_; }
  // The selected unit's step in ms; 0 with no box selected.
  int32_t Correction_Step() const { return step_; }
  bool Arrow_Held() const { return held_ >= 0; }

  void Display_Compensate_Mill();
  void Display_Original_Start_Time();
  void Display_Corrected_Start_Time();
  void Deselect_Correction_Items();
  // The heat's data gone (file closed): correction and both starts 0.
  void Clear_Heat_Data();

  // The unit box i (0 hours .. 3 hundredths) clicked with the primary button.
  void Lbl_hms_correction_Click(int index);
  // Any button down on a correction box: the secondary one resets.
  void Lbl_hms_correction_MouseDown(int index, Qt::MouseButton button);
  // Arrow i (0 up, 1 down) pressed and let go.
  void Cmd_time_MouseDown(int index);
  void Cmd_time_MouseUp();
  // A hold that ends without its release (the window lost its activation or
  // the panel was hidden) ends as the release would.
  void End_Hold();

  std::array<QLabel*, 4> Lbl_hms{};
  std::array<QLabel*, 4> Lbl_hms_correction{};
  std::array<QLabel*, 4> Lbl_hms_corrected{};
  std::array<QToolButton*, 2> Cmd_time{};
  QLabel* Lbl_Minus = nullptr;
  QLabel* Lbl_time = nullptr;
  QGroupBox* Frm_orig_time = nullptr;
  QGroupBox* Frm_correction = nullptr;
  QGroupBox* Frm_Corrected_time = nullptr;
  QTimer* Timer_repeat = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Step();
  void Repeat();

  kvres::Heat_Judge& judge_;
  int32_t orig_start_ = 0;
  int32_t corrected_start_ = 0;
  int32_t step_ = 0;
  int32_t repeat_delay_ = 0;
  int held_ = -1;  // arrow held: 0 up, 1 down; -1 none
};
