// The colour detection of the replay station: the detection and its run
// searching the picture on the replay screen, the auto-detect window, and
// what each of their requests and the replay window's leads to.
#include <algorithm>

#include "app/composition_root.h"
#include "core/error_trap.h"
#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"
#include "platform/key_state.h"
#include "replay/form_auto_detect.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

namespace {

const QString kReplayForm = QStringLiteral("Frm_kanot_2");

// The picture on the replay station's screen, field or frame.
class Shown_Picture final : public Detection_Picture {
 public:
  explicit Shown_Picture(Replay_Station& station) : station_(station) {}
  uint32_t Pixel(int16_t x, int16_t y) override {
    return station_.File_Shown() ? station_.File().Get_Shown_Pixel(x, y) : kv::kInvalidColor;
  }
  void Mark(int16_t x, int16_t y, uint32_t colour) override {
    if (station_.File_Shown()) station_.File().Let_Shown_Pixel(x, y, colour);
  }

 private:
  Replay_Station& station_;
};

}  // namespace

void Composition_Root::Wire_Detection() {
  Frm_kanot_2& w = *replay_window_;
  detection_picture_ = std::make_unique<Shown_Picture>(replay_);
  detection_ = std::make_unique<Finish_Detection>(replay_.View());
  detection_->Set_Picture(detection_picture_.get());
  detection_run_ = std::make_unique<Auto_Detect_Run>(
      *detection_, Auto_Detect_Run::Station_Hooks{
                       [&w] { return w.Last_Position(); },
                       [this, &w](int32_t position) {
                         w.Show_Position(position);
                         return replay_.File_Shown() && replay_.Shown_Position() == position;
                       },
                       // A key pressed during the run, not one whose release was lost
                       // before it (an Escape that closed a menu).
                       [this] {
                         return kv::Keys().Presses() != run_key_presses_ &&
                                Non_dependant::First_Key_Down() > 0;
                       }});
  auto_detect_window_ = std::make_unique<Form_Auto_detect>(*detection_);
  Finish_Detection& detection = *detection_;
  Auto_Detect_Run& run = *detection_run_;
  Form_Auto_detect& form = *auto_detect_window_;

  // ---- The replay window's requests ----
  w.Set_Detection_Window(&form);
  connect(&w, &Frm_kanot_2::Detection_Window_Wanted, this,
          &Composition_Root::Show_Detection_Window);
  // Inside the display, which reports a failure itself.
  connect(&w, &Frm_kanot_2::Auto_Lanes_Test_Wanted, this, [this](bool all) {
    Loaded_Detection_Window();
    detection_->Test_Lanes(all);
  });
  connect(&w, &Frm_kanot_2::Goal_HSL_Draw_Wanted, this, [this, &w] {
    Loaded_Detection_Window();
    detection_->Draw_Goal_HSL(*w.Picture_large->DC(), w.Picture_Scale);
    w.P_Large_refresh();
  });
  connect(&w, &Frm_kanot_2::Pixel_Tested, this, [this, &w](uint32_t colour) {
    Loaded_Detection_Window().Test_pixel_for_Trigger(colour, QPointF(w.m_Mouse_X, w.m_Mouse_Y));
  });
  connect(&w, &Frm_kanot_2::Detection_Labels_Clear_Wanted, &form, &Form_Auto_detect::Clear_labels);
  // A file opened or closed: its bands are built anew, a run stops.
  auto forget = [this] {
    detection_run_->Stop();
    detection_->Forget_Lanes();
  };
  connect(&w, &Frm_kanot_2::Auto_Lanes_Reset_Wanted, this, forget);
  connect(&replay_, &Replay_Station::File_Closed, this, forget);
  // A file's goal line comes with its view.
  connect(&replay_.View(), &View_State::Changed, this, &Composition_Root::Update_Frame_Keeping);
  connect(&w, &Frm_kanot_2::Auto_For_Frame_Changed, this, [this](bool on) {
    auto_for_frame_ = on;
    Update_Frame_Keeping();
  });
  connect(&w, &Frm_kanot_2::Auto_Lanes_Setup_Wanted, this, [this] {
    kv::Trap(kv::OfForm(QStringLiteral("Setup_Lanes_Auto_Detect"), kReplayForm), [this] {
      Loaded_Detection_Window();
      detection_->Setup_Lanes();
    });
  });
  connect(&w, &Frm_kanot_2::Auto_Lanes_Test_Only_Wanted, this, [this] {
    kv::Trap(kv::OfForm(QStringLiteral("item_test_auto_lanes_Click"), kReplayForm), [this] {
      Loaded_Detection_Window();
      detection_->Test_Only = true;
      struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
      } reset{detection_->Test_Only};
      detection_->Setup_Lanes();
      detection_->Test_Lanes(true);
    });
  });
  connect(&w, &Frm_kanot_2::Goal_Line_Marks_Wanted, this, [this, &w] {
    kv::Trap(kv::OfForm(QStringLiteral("item_Test_Line_Click"), kReplayForm), [this, &w] {
      detection_->Mark_Goal_Line();
      replay_.File().Draw_Shown_Picture(*w.Picture_large->DC());
      w.P_Large_refresh();
    });
  });

  // ---- What the detection and its run announce ----
  connect(&detection, &Finish_Detection::Counts_Changed, &form, &Form_Auto_detect::Show_Counts);
  connect(&detection, &Finish_Detection::Statistics_Changed, &form,
          &Form_Auto_detect::Show_Statistics);
  connect(&detection, &Finish_Detection::Hit_Beep_Wanted, this, [] { Non_dependant::Beep(); });
  // The time of the picture shown, to the lane of the marker that was hit.
  connect(&detection, &Finish_Detection::Attach_Wanted, &w,
          [&w](int16_t lane) { w.Attach_Time(lane, 0, false); });
  connect(&detection, &Finish_Detection::Problem_Found, this,
          [](const QString& text) { kv::MsgBox(text, kv::vbExclamation); });
  connect(&run, &Auto_Detect_Run::Running_Changed, this, [this](bool running) {
    if (running) run_key_presses_ = kv::Keys().Presses();
  });
  connect(&run, &Auto_Detect_Run::Running_Changed, &form, &Form_Auto_detect::Set_Running);
  connect(&run, &Auto_Detect_Run::Running_Changed, this, &Composition_Root::Update_Frame_Keeping);

  // ---- The auto-detect window's requests ----
  connect(&form, &Form_Auto_detect::Auto_Detect_Wanted, this, [this](bool continue_run) {
    if (File_For_Detection()) detection_run_->Start(continue_run);
  });
  connect(&form, &Form_Auto_detect::Stop_Wanted, &run, &Auto_Detect_Run::Stop);
  connect(&form, &Form_Auto_detect::Test_Auto_Wanted, this, [this] {
    if (!File_For_Detection()) return;
    kv::Trap(kv::OfForm(QStringLiteral("Test_Auto_Lanes"), kReplayForm),
             [this] { detection_->Test_Lanes(true); });
  });
  connect(&form, &Form_Auto_detect::Calculate_Wanted, this, [this, &w] {
    if (!File_For_Detection()) return;
    kv::Trap(kv::OfForm(QStringLiteral("Calculate_Goal_HSL"), kReplayForm), [this, &w] {
      // The picture shown again first: the statistics are of what is seen.
      w.Slider_play_Scroll();
      detection_->Calculate_Goal_HSL();
    });
  });
  auto take_options = [this, &w] {
    const Form_Auto_detect::Options o = auto_detect_window_->Current_Options();
    detection_->Set_Times = o.set_times;
    detection_run_->Halt_On_Hit = o.halt_on_hit;
    w.Set_Detection_Options(o.draw_hsl, o.check_all);
    Update_Frame_Keeping();
  };
  connect(&form, &Form_Auto_detect::Options_Changed, this, take_options);
  take_options();
  connect(&form, &Form_Auto_detect::Redisplay_Wanted, &w, [&w] {
    w.SliderPlay_Focus();
    w.Slider_play_Scroll();
  });
  connect(&form, &Form_Auto_detect::Replay_Focus_Wanted, &w, &Frm_kanot_2::Set_Focus);
  connect(&form, &Form_Auto_detect::Shown_Changed, this, [this, &w](bool shown) {
    // A run goes only while its window can stop it.
    if (!shown) detection_run_->Stop();
    w.Show_Auto_Detect_Check(shown);
    Update_Frame_Keeping();
  });
}

Form_Auto_detect& Composition_Root::Loaded_Detection_Window() {
  if (!auto_detect_window_->Loaded()) auto_detect_window_->Form_Load();
  return *auto_detect_window_;
}

void Composition_Root::Show_Detection_Window(bool visible) {
  if (!visible) {
    auto_detect_window_->hide();
    return;
  }
  Form_Auto_detect& form = Loaded_Detection_Window();
  form.show();
  replay_window_->Place_Tool_Window(&form);
  form.raise();
  form.activateWindow();
}

bool Composition_Root::File_For_Detection() {
  if (replay_.File_Shown()) return true;
  kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
  return false;
}

void Composition_Root::Update_Frame_Keeping() {
  if (!auto_detect_window_) return;
  const bool searching = auto_detect_window_->isVisible() || detection_run_->Running() ||
                         auto_for_frame_ || auto_detect_window_->Current_Options().draw_hsl;
  const Goal_Line_Coords& g = replay_.View().File_Goal_Line;
  // The goal line's columns and one either side, where the bands are read.
  if (searching)
    replay_.File().Keep_Shown_Columns(static_cast<int16_t>(std::min(g.x1, g.x2) - 1),
                                      static_cast<int16_t>(std::max(g.x1, g.x2) + 1));
  else
    replay_.File().Keep_Shown_Columns(1, 0);
}
