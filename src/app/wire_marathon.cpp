// Marathon mode: request -> answer.
#include "app/wire_marathon.h"

#include <QWindow>

#include "capture/class_jpg_bench.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "core/globals.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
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
  Replay_Side(Replay_Station& station, std::function<Frm_kanot_2*()> window)
      : station_(station), window_(std::move(window)) {}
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
    Frm_kanot_2* w = window_();
    if (!w || !w->isVisible()) return;
    // The arrow keys step the replay again at once.
    w->activateWindow();
    w->SliderPlay_Focus();
  }
  void Show_Again() override {
    Frm_kanot_2* w = window_();
    if (!w || !station_.File_Shown()) return;
    w->SliderPlay_Focus();
    w->Slider_play_Scroll();
  }
  void Show_Frame(const QString& file, int32_t frame) override {
    Frm_kanot_2* w = window_();
    if (!w) return;
    if (!station_.File_Shown() || station_.File().File_name() != file) w->Handle_Open_File(file);
    w->Show_Position(frame);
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
  std::function<Frm_kanot_2*()> window_;
};

}  // namespace

Marathon_Windows::Marathon_Windows(Replay_Station& replay, Capture_Station& capture,
                                   Form_capture_multi_file& capture_window,
                                   std::function<Frm_kanot_2*()> replay_window)
    : replay_(replay),
      capture_window_(capture_window),
      replay_window_(std::move(replay_window)),
      replay_side_(std::make_unique<Replay_Side>(replay, replay_window_)) {
  // The marathon files' folder is known once the initialisation has run:
  // the windows take it when they load.
  registration_ = std::make_unique<Form_Kavelund_marathon>();
  settime_ = std::make_unique<Frm_Kavelund_Marathon_settime>(QString(), *replay_side_);
  start_ =
      std::make_unique<Form_HDMI_marathon_Startup>([&capture] { return capture.Found_Friendly(); });
  start_->Jpeg_Timer_Maker = [] { return std::make_unique<Class_JPG_Bench>(); };

  // A heat clicked -> the replay shows its frame again, the set-time window times it.
  connect(registration_.get(), &Form_Kavelund_marathon::Replay_Show_Again_Wanted, this,
          [this] { replay_side_->Show_Again(); });
  connect(registration_.get(), &Form_Kavelund_marathon::Heat_Chosen, settime_.get(),
          &Frm_Kavelund_Marathon_settime::Take_Heat);
  // "Find Heat" -> the registration chooses the competitor's heat.
  connect(settime_.get(), &Frm_Kavelund_Marathon_settime::Find_Heat_Wanted, registration_.get(),
          &Form_Kavelund_marathon::Find_Heat);
  // Each picture shown in marathon mode -> its time of day to the set-time window.
  connect(&replay_, &Replay_Station::Marathon_Time_Shown, settime_.get(),
          &Frm_Kavelund_Marathon_settime::Set_Heattime);
  connect(&replay_, &Replay_Station::File_Closed, settime_.get(),
          &Frm_Kavelund_Marathon_settime::Frame_Gone);
  // The box's start button in marathon mode -> the chosen heat's start.
  capture_window_.Set_Marathon_Target(registration_.get());
  // The capture window shows and hides the marathon windows with its role:
  // while it records only the registration, on its way to replay both.
  connect(&capture_window_, &Form_capture_multi_file::Marathon_Forms_Wanted, this,
          [this](bool visible) {
            if (!visible || !capture_window_.isVisible()) return Show_Marathon_Forms(visible);
            registration_->show();
            settime_->hide();
          });
  // The start window: Go -> the replay window (marathon layout and windows in
  // marathon mode); its other requests -> the root or the registration.
  connect(start_.get(), &Form_HDMI_marathon_Startup::Go_Wanted, this, [this](bool marathon) {
    Frm_kanot_2* w = replay_window_();
    if (!w) return;
    w->Show_Window();
    if (!marathon) return;
    w->Marathon_Options();
    w->Set_Marathon_Start_Size();
    w->Activate_Marathon();
  });
  connect(start_.get(), &Form_HDMI_marathon_Startup::Settings_Window_Wanted, this,
          &Marathon_Windows::Settings_Window_Wanted);
  connect(start_.get(), &Form_HDMI_marathon_Startup::About_Wanted, this,
          &Marathon_Windows::About_Wanted);
  connect(start_.get(), &Form_HDMI_marathon_Startup::Marathon_Register_Wanted, this,
          [this] { registration_->show(); });
}

Marathon_Windows::~Marathon_Windows() {
  capture_window_.Set_Marathon_Target(nullptr);
}

void Marathon_Windows::Show_Marathon_Forms(bool visible) {
  registration_->setVisible(visible);
  if (!visible) {
    settime_->hide();
    return;
  }
  // Above the replay window, as its desktop owner; the window stays ours.
  if (Frm_kanot_2* w = replay_window_()) {
    w->winId();
    settime_->winId();
    settime_->windowHandle()->setTransientParent(w->windowHandle());
  }
  settime_->show();
}

void Marathon_Windows::Show_Start_Window() {
  start_->Form_Load();
  start_->show();
  start_->raise();
  start_->activateWindow();
}

void Marathon_Windows::Connect_Startup(Form_Kavelund_Full_Startup& startup) {
  connect(&startup, &Form_Kavelund_Full_Startup::Marathon_Start_Wanted, this,
          &Marathon_Windows::Show_Start_Window);
  connect(&startup, &Form_Kavelund_Full_Startup::Marathon_Register_Wanted, registration_.get(),
          &QWidget::setVisible);
}

void Marathon_Windows::Connect_Replay_Window(Frm_kanot_2& window) {
  connect(&window, &Frm_kanot_2::Marathon_Forms_Wanted, this,
          &Marathon_Windows::Show_Marathon_Forms);
}

void Marathon_Windows::Connect_Settings(Form_Kavelund_settings& settings) {
  // "Close" -> the start window's summary follows the settings.
  connect(&settings, &Form_Kavelund_settings::Settings_Summary_Wanted, start_.get(),
          &Form_HDMI_marathon_Startup::Display_Settings, Qt::UniqueConnection);
}
