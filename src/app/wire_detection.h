#pragma once
// The colour detection of the replay station: the detection and its run
// (plain objects), the picture on the replay screen they search, and the
// auto-detect window, connected to the replay window. All of it belongs to
// the replay window and goes with it.
#include <QObject>
#include <memory>

#include "imaging/auto_detect_run.h"
#include "imaging/finish_detection.h"

class Form_Auto_detect;
class Form_Kavelund_Full_Startup;
class Frm_kanot_2;
class Replay_Station;

namespace kvapp {

class Detection_Feature : public QObject {
  Q_OBJECT
 public:
  Detection_Feature(Frm_kanot_2& window, Replay_Station& station);
  ~Detection_Feature() override;

  Finish_Detection& Detection() { return detection_; }
  Auto_Detect_Run& Run() { return run_; }
  Form_Auto_detect& Window() { return *form_; }
  // Loaded (hidden) on first use: the trigger levels come with it.
  Form_Auto_detect& Loaded_Window();
  void Show_Window(bool visible);

 private:
  // The picture on the replay station's screen.
  class Shown_Picture final : public Detection_Picture {
   public:
    explicit Shown_Picture(Replay_Station& station) : station_(station) {}
    uint32_t Pixel(int16_t x, int16_t y) override;
    void Mark(int16_t x, int16_t y, uint32_t colour) override;

   private:
    Replay_Station& station_;
  };

  void Connect_Replay_Window();
  void Connect_Detection();
  void Connect_Form();
  // An operator's command on the heat shown; "No file open!" without one.
  bool File_For_Command();
  // While the detection searches every picture shown (its window shown for
  // a run or "Check all frames", "Test Auto for frame", "Draw HSL on
  // video"), the file keeps the goal line's columns of each frame shown.
  void Update_Frame_Keeping();

  Frm_kanot_2& window_;
  Replay_Station& station_;
  Shown_Picture picture_;
  Finish_Detection detection_;
  Auto_Detect_Run run_;
  std::unique_ptr<Form_Auto_detect> form_;
  bool auto_for_frame_ = false;
};

// Makes the detection for the replay window and connects it.
void Wire_Detection(Frm_kanot_2& window, Replay_Station& station);
// The start-up window's "Auto Detetect" shows the detection window.
void Wire_Detection_Startup(Form_Kavelund_Full_Startup& startup);

}  // namespace kvapp
