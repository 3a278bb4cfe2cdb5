#pragma once
// The program as its composition root puts it together, for one test: the
// fresh run of the start-up fixture, a root of its own, and the one-copy
// lock and overlay state given back afterwards.
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "coreui/startup_window.h"
#include "replay/frm_kanot_2.h"
#include "replay/single_instance.h"
#include "results/results_state.h"
#include "support/capture_fakes.h"
#include "support/overlay_scene.h"
#include "support/replay_fixture.h"
#include "support/startup_fixture.h"

namespace kvtest {

class ProgramRun : public StartupRun {
 protected:
  void SetUp() override {
    StartupRun::SetUp();
    Reset_Overlay_Globals();
    root = std::make_unique<Composition_Root>();
  }
  void TearDown() override {
    StartupRun::TearDown();
    root->Replay().File().Close_File();
    root.reset();
    Replay_Instance::Release();
    Reset_Overlay_Globals();
  }

  // The program started with these arguments; its start-up window.
  Form_Kavelund_Full_Startup* Start(const QStringList& arguments) {
    return root->Start(arguments) ? root->Startup_Window() : nullptr;
  }
  // "View recordings" chosen on the start-up window and Go pressed.
  static void View_Recordings(Form_Kavelund_Full_Startup* start) {
    start->Option_capture_type[2]->click();
    start->Command_go->click();
  }
  // "Regatta Heat4_1.qd3" written into the test's folder, given on the
  // command line and shown through "View recordings", with no results left
  // from an earlier test: its path, empty where it could not be shown.
  QString Heat_Shown_From_Command_Line() {
    g_Results = {};
    kvres::Reset_Results_State();
    const QString heat = dir.path() + "/Regatta Heat4_1.qd3";
    if (!Write_Heat(heat, Heat_Plan{})) return {};
    Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
    if (start == nullptr) return {};
    View_Recordings(start);
    QCoreApplication::processEvents();
    return heat;
  }
  // The synthetic camera saved as the capture source, heats going to the
  // test's folder.
  void Preset_Synthetic_Camera() {
    Preset("capturesettings", "friendlyname", QStringLiteral("Kavelund synthetic camera"));
    Preset("capturesettings", "videoproperty", QStringLiteral("2"));
    Preset("Canoe", "save_folder1", dir.path());
  }
  // The capture window shown from the replay window, its camera running on
  // small pictures.
  Form_capture_multi_file& Capture_Shown() {
    Preset_Synthetic_Camera();
    Form_Kavelund_Full_Startup* start = Start({"kavelund"});
    EXPECT_NE(start, nullptr);
    View_Recordings(start);
    kv::Station().Crop_X = 120;
    kv::Station().Crop_Y = 200;
    root->Replay_Window()->item_video_capture->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return root->Capture_Window();
  }

  QTemporaryDir dir;
  std::unique_ptr<Composition_Root> root;
};

// The program whose cameras are the stepped synthetic camera.
class CameraProgramRun : public ProgramRun {
 protected:
  // At least n more frames handled by the capture station: the camera is
  // limited to 25 a second, so every second of its frames is dropped.
  void Frames(int n) {
    cls_Capture_HDMI& c = *root->Capture().Capture();
    const int32_t target = c.HDMI_events() + n;
    cameras.camera->Step(2 * n);
    ASSERT_TRUE(WaitUntil([&] { return c.HDMI_events() >= target; }, 60000));
  }

  SteppedCameraFactory cameras;
};

}  // namespace kvtest
