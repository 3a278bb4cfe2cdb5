// Marathon mode: its windows made, and request -> answer between them, the
// replay window, the capture window, the start-up window and the settings.
#include <QWindow>

#include "app/composition_root.h"
#include "capture/class_jpg_bench.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "marathon/marathon_replay.h"
#include "replay/frame_race_time.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_station.h"

namespace {

// The replay side as the marathon windows see it: the station's file and
// picture, the replay window's slider.
class Replay_Side final : public kvmar::Marathon_Replay {
 public:
  Replay_Side(Replay_Station& station, Frm_kanot_2& window) : station_(station), window_(window) {}
  QString File_Name() override {
    return station_.File_Shown() ? station_.File().File_name() : QString();
  }
  QString Frame_Label() override {
    return Replay_Timing::Frame_Number_Text(station_.Shown_Position());
  }
  QString Capture_Host() override {
    return Header_Text([this] { return station_.File().Computer_name(); });
  }
  QString Event_Name() override {
    return Header_Text([this] { return station_.File().Event_name(); });
  }
  void Focus_Slider() override {
    if (!window_.isVisible()) return;
    // The arrow keys step the replay again at once.
    window_.activateWindow();
    window_.SliderPlay_Focus();
  }
  void Show_Again() override {
    if (!station_.File_Shown()) return;
    window_.SliderPlay_Focus();
    window_.Slider_play_Scroll();
  }
  bool Show_Frame(const QString& file, int32_t frame) override {
    if (!station_.File_Shown() || station_.File().File_name() != file)
      window_.Handle_Open_File(file);
    // Never a frame number of another recording than the one asked for.
    if (!station_.File_Shown() || station_.File().File_name() != file) return false;
    window_.Show_Position(frame);
    return true;
  }

 private:
  // A recording's header text; empty without one.
  template <typename F>
  QString Header_Text(F read) {
    if (!station_.File_Shown()) return {};
    try {
      return read();
    } catch (...) {
      return {};
    }
  }
  Replay_Station& station_;
  Frm_kanot_2& window_;
};

}  // namespace

void Composition_Root::Wire_Marathon() {
  // The marathon files' folder is known once the initialisation has run:
  // the windows take it when they load.
  marathon_replay_ = std::make_unique<Replay_Side>(replay_, *replay_window_);
  registration_window_ = std::make_unique<Form_Kavelund_marathon>();
  settime_window_ = std::make_unique<Frm_Kavelund_Marathon_settime>(QString(), *marathon_replay_);
  marathon_start_window_ =
      std::make_unique<Form_HDMI_marathon_Startup>([this] { return capture_->Found_Friendly(); });
  marathon_start_window_->Jpeg_Timer_Maker = [] { return std::make_unique<Class_JPG_Bench>(); };
  Form_Kavelund_marathon& registration = *registration_window_;
  Frm_Kavelund_Marathon_settime& settime = *settime_window_;
  Form_HDMI_marathon_Startup& start = *marathon_start_window_;

  // A heat clicked -> the replay shows its frame again, the set-time window times it.
  connect(&registration, &Form_Kavelund_marathon::Replay_Show_Again_Wanted, this,
          [this] { marathon_replay_->Show_Again(); });
  connect(&registration, &Form_Kavelund_marathon::Heat_Chosen, &settime,
          &Frm_Kavelund_Marathon_settime::Take_Heat);
  // "Find Heat" -> the registration chooses the competitor's heat.
  connect(&settime, &Frm_Kavelund_Marathon_settime::Find_Heat_Wanted, &registration,
          &Form_Kavelund_marathon::Find_Heat);
  // Each picture shown in marathon mode -> its time of day to the set-time window.
  connect(&replay_, &Replay_Station::Marathon_Time_Shown, &settime,
          &Frm_Kavelund_Marathon_settime::Set_Heattime);
  connect(&replay_, &Replay_Station::File_Closed, &settime,
          &Frm_Kavelund_Marathon_settime::Frame_Gone);
  // The replay window's marathon activation -> both marathon windows.
  connect(replay_window_.get(), &Frm_kanot_2::Marathon_Forms_Wanted, this,
          &Composition_Root::Show_Marathon_Forms);
  // The box's start button in marathon mode -> the chosen heat's start.
  capture_window_->Set_Marathon_Target(&registration);
  // The capture window shows and hides the marathon windows with its role:
  // while it records only the registration, on its way to replay both.
  connect(capture_window_.get(), &Form_capture_multi_file::Marathon_Forms_Wanted, this,
          [this](bool visible) {
            if (!visible || !capture_window_->isVisible()) return Show_Marathon_Forms(visible);
            registration_window_->show();
            settime_window_->hide();
          });
  // The start window: Go -> the replay window (marathon layout and windows in
  // marathon mode); its other requests -> the settings, the about box, the
  // registration.
  connect(&start, &Form_HDMI_marathon_Startup::Go_Wanted, this, [this](bool marathon) {
    Frm_kanot_2& w = *replay_window_;
    w.Show_Window();
    if (!marathon) return;
    w.Marathon_Options();
    w.Set_Marathon_Start_Size();
    w.Activate_Marathon();
  });
  connect(&start, &Form_HDMI_marathon_Startup::Settings_Window_Wanted, this,
          &Composition_Root::Show_Settings_Window);
  connect(&start, &Form_HDMI_marathon_Startup::About_Wanted, this, &Composition_Root::Show_About);
  connect(&start, &Form_HDMI_marathon_Startup::Marathon_Register_Wanted, &registration,
          &QWidget::show);
}

void Composition_Root::Show_Marathon_Forms(bool visible) {
  registration_window_->setVisible(visible);
  if (!visible) {
    settime_window_->hide();
    return;
  }
  // Above the replay window, as its desktop owner; the window stays ours.
  replay_window_->winId();
  settime_window_->winId();
  settime_window_->windowHandle()->setTransientParent(replay_window_->windowHandle());
  settime_window_->show();
  // Beside or over the picture, never over the replay window's menus.
  replay_window_->Place_Tool_Window(registration_window_.get());
  replay_window_->Place_Tool_Window(settime_window_.get(), registration_window_.get());
}

void Composition_Root::Show_Marathon_Start() {
  Form_HDMI_marathon_Startup& start = *marathon_start_window_;
  start.Form_Load();
  start.show();
  start.raise();
  start.activateWindow();
}
