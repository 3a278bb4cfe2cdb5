// The capture station and its windows: the capture window, the source
// selection and the live preview; and what the station asks of the windows
// beside it.
#include <QAction>
#include <QCheckBox>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/form_select_video.h"
#include "capture/frm_fullscreen.h"
#include "capture/live_preview.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/station_neighbours.h"
#include "core/capture_control.h"
#include "core/station_settings.h"
#include "replay/frm_kanot_2.h"

namespace {

// The station's questions, answered by the windows the root holds.
class Root_Neighbours final : public kv::Capture_Neighbours {
 public:
  Root_Neighbours(Composition_Root& root) : root_(root) {}
  bool Source_Selection_Cancelled() override {
    Form_select_Video* selection = root_.Source_Selection();
    return selection && selection->m_was_Cancelled;
  }
  bool Source_Selection_Shown() override {
    Form_select_Video* selection = root_.Source_Selection();
    return selection && selection->isVisible();
  }
  // The selection window's box is ticked until the operator clears it there;
  // asking must not load that window.
  bool Limit_25_Fps() override {
    Form_select_Video* selection = root_.Source_Selection();
    return !selection || selection->Check_limit_fps->isChecked();
  }
  // While the replay window is shown, frames are not recorded.
  bool Replay_Visible() override {
    Frm_kanot_2* replay = root_.Replay_Window();
    return replay && replay->isVisible();
  }

 private:
  Composition_Root& root_;
};

}  // namespace

void Composition_Root::Wire_Capture() {
  Capture_Station& station = *capture_;
  Form_capture_multi_file& window = *capture_window_;
  using Window = Form_capture_multi_file;
  // The shut-down and the error report stop the capture and close its file.
  kv::Set_Capture_Station_Control(&station);
  capture_neighbours_ = std::make_unique<Root_Neighbours>(*this);
  station.Set_Neighbours(capture_neighbours_.get());
  // A new crop reaches the capture object, the rotate flag first.
  connect(&kv::Station(), &kv::Station_Settings::Crop_Changed, &station, [&station] {
    station.Set_Capture_Rotate(kv::Station().Rotated_Camera);
    station.Set_OBJ_Capture_Crop();
  });
  connect(&window, &Window::Select_Video_Wanted, this, &Composition_Root::Show_Source_Selection);
  connect(&window, &Window::Replay_Wanted, this, &Composition_Root::Show_Replay_Window);
  connect(&window, &Window::Last_File_Wanted, this, [this] {
    if (replay_window_) replay_window_->Open_last_File();
  });
  connect(&window, &Window::About_Wanted, this, &Composition_Root::Show_About);
  // Ctrl+Finish: the finished heat in the replay window.
  connect(&station, &Capture_Station::Replay_File_Wanted, this, [this](const QString& path) {
    capture_window_->Switch_to_Replay();
    if (!replay_window_) return;
    replay_window_->Do_Resize();
    replay_window_->Handle_Open_File(path);
  });
}

void Composition_Root::Wire_Source_Selection(Form_select_Video& selection) {
  // Select Done leads back to the capture window: the saved source is looked
  // up, and run where the window is shown; Cancel leaves it saying how to
  // start a camera.
  Form_capture_multi_file* window = capture_window_.get();
  connect(&selection, &Form_select_Video::Source_Selected, window,
          &Form_capture_multi_file::Source_Chosen);
  connect(&selection, &Form_select_Video::Selection_Cancelled, window,
          &Form_capture_multi_file::Source_Choice_Cancelled);
}

void Composition_Root::Wire_Live_Preview() {
  Live_Preview& preview = *preview_;
  Capture_Station& station = *capture_;
  Form_capture_multi_file& window = *capture_window_;
  // The lane lock of the heat open for replay holds in the preview too.
  preview.Replay_File(&replay_.File());
  connect(&window, &Form_capture_multi_file::Video_Preview_Wanted, &preview,
          &Live_Preview::Toggle_Video_Preview);
  connect(&window, &Form_capture_multi_file::Allow_Preview_Wanted, &preview,
          &Live_Preview::Toggle_Allow_Preview);
  connect(&preview, &Live_Preview::Video_Preview_Changed, window.item_preview,
          &QAction::setChecked);
  connect(&preview, &Live_Preview::Allow_Preview_Changed, window.item_allow_preview,
          &QAction::setChecked);
  connect(&station, &Capture_Station::Preview_Hide_Wanted, &preview,
          &Live_Preview::Hide_Video_preview);
  // Inside the frame handler: every second frame is painted, nothing waits.
  // While the preview shows, the pictures are made beside each frame's JPEG,
  // off the UI thread.
  connect(&station, &Capture_Station::Frame_Arrived, &preview, [&preview, &station] {
    cls_Capture_HDMI* capture = station.Capture();
    if (!capture) return;
    const bool shown = preview.Preview_Visible();
    capture->Pictures_Wanted(shown);
    if (shown) preview.Paint_Preview(*capture);
  });
}

void Composition_Root::Show_Capture_Window() {
  Form_capture_multi_file& window = *capture_window_;
  window.Form_Load();
  window.show();
  window.raise();
  window.activateWindow();
}

void Composition_Root::Show_Source_Selection() {
  source_selection_.Get().Show_Modeless();
}
