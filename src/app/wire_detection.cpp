// The colour detection wired to the replay station, request by request.
#include "app/wire_detection.h"

#include <algorithm>

#include "core/error_trap.h"
#include "core/time_utils.h"
#include "coreui/startup_window.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"
#include "replay/form_auto_detect.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

namespace kvapp {

namespace {

const QString kReplayForm = QStringLiteral("Frm_kanot_2");

}  // namespace

uint32_t Detection_Feature::Shown_Picture::Pixel(int16_t x, int16_t y) {
  return station_.File_Shown() ? station_.File().Get_Shown_Pixel(x, y) : kv::kInvalidColor;
}

void Detection_Feature::Shown_Picture::Mark(int16_t x, int16_t y, uint32_t colour) {
  if (station_.File_Shown()) station_.File().Let_Shown_Pixel(x, y, colour);
}

Detection_Feature::Detection_Feature(Frm_kanot_2& window, Replay_Station& station)
    : QObject(&window),
      window_(window),
      station_(station),
      picture_(station),
      detection_(station.View()),
      run_(detection_, {[&window] { return window.Last_Position(); },
                        [&window, &station](int32_t position) {
                          window.Show_Position(position);
                          return station.File_Shown() && station.Shown_Position() == position;
                        },
                        [] { return Non_dependant::First_Key_Down() > 0; }}),
      form_(std::make_unique<Form_Auto_detect>(detection_)) {
  detection_.Set_Picture(&picture_);
  Connect_Replay_Window();
  Connect_Detection();
  Connect_Form();
}

Detection_Feature::~Detection_Feature() {
  // The window's closing and hiding must not reach a replay window that is
  // going.
  QObject::disconnect(form_.get(), nullptr, this, nullptr);
  QObject::disconnect(&run_, nullptr, this, nullptr);
}

Form_Auto_detect& Detection_Feature::Loaded_Window() {
  if (!form_->Loaded()) form_->Form_Load();
  return *form_;
}

void Detection_Feature::Show_Window(bool visible) {
  if (!visible) {
    form_->hide();
    return;
  }
  Form_Auto_detect& form = Loaded_Window();
  form.show();
  form.raise();
  form.activateWindow();
}

bool Detection_Feature::File_For_Command() {
  if (station_.File_Shown()) return true;
  kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
  return false;
}

void Detection_Feature::Update_Frame_Keeping() {
  const bool searching =
      form_->isVisible() || run_.Running() || auto_for_frame_ || form_->Current_Options().draw_hsl;
  const Goal_Line_Coords& g = station_.View().File_Goal_Line;
  // The goal line's columns and one either side, where the bands are read.
  if (searching)
    station_.File().Keep_Shown_Columns(static_cast<int16_t>(std::min(g.x1, g.x2) - 1),
                                       static_cast<int16_t>(std::max(g.x1, g.x2) + 1));
  else
    station_.File().Keep_Shown_Columns(1, 0);
}

void Detection_Feature::Connect_Replay_Window() {
  Frm_kanot_2& w = window_;
  w.Set_Detection_Window(form_.get());
  connect(&w, &Frm_kanot_2::Detection_Window_Wanted, this,
          [this](bool visible) { Show_Window(visible); });
  // Inside the display, which reports a failure itself.
  connect(&w, &Frm_kanot_2::Auto_Lanes_Test_Wanted, this, [this](bool all) {
    Loaded_Window();
    detection_.Test_Lanes(all);
  });
  connect(&w, &Frm_kanot_2::Goal_HSL_Draw_Wanted, this, [this, &w] {
    Loaded_Window();
    detection_.Draw_Goal_HSL(*w.Picture_large->DC(), w.Picture_Scale);
    w.P_Large_refresh();
  });
  connect(&w, &Frm_kanot_2::Pixel_Tested, this, [this, &w](uint32_t colour) {
    Loaded_Window().Test_pixel_for_Trigger(colour, QPointF(w.m_Mouse_X, w.m_Mouse_Y));
  });
  connect(&w, &Frm_kanot_2::Detection_Labels_Clear_Wanted, form_.get(),
          &Form_Auto_detect::Clear_labels);
  // A file opened or closed: its bands are built anew, a run stops.
  auto forget = [this] {
    run_.Stop();
    detection_.Forget_Lanes();
  };
  connect(&w, &Frm_kanot_2::Auto_Lanes_Reset_Wanted, this, forget);
  connect(&station_, &Replay_Station::File_Closed, this, forget);
  // A file's goal line comes with its view.
  connect(&station_.View(), &View_State::Changed, this, [this] { Update_Frame_Keeping(); });
  connect(&w, &Frm_kanot_2::Auto_For_Frame_Changed, this, [this](bool on) {
    auto_for_frame_ = on;
    Update_Frame_Keeping();
  });
  connect(&w, &Frm_kanot_2::Auto_Lanes_Setup_Wanted, this, [this] {
    kv::Trap(kv::OfForm(QStringLiteral("Setup_Lanes_Auto_Detect"), kReplayForm), [this] {
      Loaded_Window();
      detection_.Setup_Lanes();
    });
  });
  connect(&w, &Frm_kanot_2::Auto_Lanes_Test_Only_Wanted, this, [this] {
    kv::Trap(kv::OfForm(QStringLiteral("item_test_auto_lanes_Click"), kReplayForm), [this] {
      Loaded_Window();
      detection_.Test_Only = true;
      struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
      } reset{detection_.Test_Only};
      detection_.Setup_Lanes();
      detection_.Test_Lanes(true);
    });
  });
  connect(&w, &Frm_kanot_2::Goal_Line_Marks_Wanted, this, [this, &w] {
    kv::Trap(kv::OfForm(QStringLiteral("item_Test_Line_Click"), kReplayForm), [this, &w] {
      detection_.Mark_Goal_Line();
      station_.File().Draw_Shown_Picture(*w.Picture_large->DC());
      w.P_Large_refresh();
    });
  });
}

void Detection_Feature::Connect_Detection() {
  Form_Auto_detect* form = form_.get();
  connect(&detection_, &Finish_Detection::Counts_Changed, form, &Form_Auto_detect::Show_Counts);
  connect(&detection_, &Finish_Detection::Statistics_Changed, form,
          &Form_Auto_detect::Show_Statistics);
  connect(&detection_, &Finish_Detection::Hit_Beep_Wanted, this, [] { Non_dependant::Beep(); });
  // The time of the picture shown, to the lane of the marker that was hit.
  connect(&detection_, &Finish_Detection::Attach_Wanted, this,
          [this](int16_t lane) { window_.Attach_Time(lane, 0, false); });
  connect(&detection_, &Finish_Detection::Problem_Found, this,
          [](const QString& text) { kv::MsgBox(text, kv::vbExclamation); });
  connect(&run_, &Auto_Detect_Run::Running_Changed, form, &Form_Auto_detect::Set_Running);
  connect(&run_, &Auto_Detect_Run::Running_Changed, this, [this] { Update_Frame_Keeping(); });
}

void Detection_Feature::Connect_Form() {
  Form_Auto_detect* form = form_.get();
  connect(form, &Form_Auto_detect::Auto_Detect_Wanted, this, [this](bool continue_run) {
    if (File_For_Command()) run_.Start(continue_run);
  });
  connect(form, &Form_Auto_detect::Stop_Wanted, this, [this] { run_.Stop(); });
  connect(form, &Form_Auto_detect::Test_Auto_Wanted, this, [this] {
    if (!File_For_Command()) return;
    kv::Trap(kv::OfForm(QStringLiteral("Test_Auto_Lanes"), kReplayForm),
             [this] { detection_.Test_Lanes(true); });
  });
  connect(form, &Form_Auto_detect::Calculate_Wanted, this, [this] {
    if (!File_For_Command()) return;
    kv::Trap(kv::OfForm(QStringLiteral("Calculate_Goal_HSL"), kReplayForm), [this] {
      // The picture shown again first: the statistics are of what is seen.
      window_.Slider_play_Scroll();
      detection_.Calculate_Goal_HSL();
    });
  });
  auto take_options = [this, form] {
    const Form_Auto_detect::Options o = form->Current_Options();
    detection_.Set_Times = o.set_times;
    run_.Halt_On_Hit = o.halt_on_hit;
    window_.Set_Detection_Options(o.draw_hsl, o.check_all);
    Update_Frame_Keeping();
  };
  connect(form, &Form_Auto_detect::Options_Changed, this, take_options);
  take_options();
  connect(form, &Form_Auto_detect::Redisplay_Wanted, this, [this] {
    window_.SliderPlay_Focus();
    window_.Slider_play_Scroll();
  });
  connect(form, &Form_Auto_detect::Replay_Focus_Wanted, this, [this] { window_.Set_Focus(); });
  connect(form, &Form_Auto_detect::Shown_Changed, this, [this](bool shown) {
    // A run goes only while its window can stop it.
    if (!shown) run_.Stop();
    window_.Show_Auto_Detect_Check(shown);
    Update_Frame_Keeping();
  });
}

void Wire_Detection(Frm_kanot_2& window, Replay_Station& station) {
  new Detection_Feature(window, station);
}

void Wire_Detection_Startup(Form_Kavelund_Full_Startup& startup) {
  QObject::connect(&startup, &Form_Kavelund_Full_Startup::Auto_Detect_Wanted, &startup, [] {
    Frm_kanot_2* window = Frm_kanot_2::Existing();
    if (auto* feature = window ? window->findChild<Detection_Feature*>() : nullptr)
      feature->Show_Window(true);
  });
}

}  // namespace kvapp
