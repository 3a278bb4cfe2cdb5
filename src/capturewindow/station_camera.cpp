// Camera control: the capture object's creation, crop, saved source, run,
// pause, stop and release.
#include "capture/capture_settings.h"
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/station_neighbours.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/trace.h"
#include "platform/dialog_provider.h"

using kv::capwin::kForm;
using kv::capwin::Trace;

// Creates, configures, runs and releases the HDMI capture object that Capture_Station owns through
// m_Capture. Set_OBJ_Capture_Crop creates it on demand, connects its frame signal to On_Frame,
// then applies settings, rotation and crop. Set_Source_and_Property uses the saved source or asks
// for one. Start_Camera, Pause_Camera and Stop_Capture drive it, and Terminate_obj_Capture_HDMI
// stops and destroys it. Each step runs inside kv::Trap under its own location text.
void Capture_Station::Apply_Camera_Settings() {
  // The object's current settings are read first, so fields not set here keep their values.
  kv::CaptureSettings settings = m_Capture->Settings();
  settings.jpeg_quality = kv::Station().JPEG_Quality;
  settings.rotated_camera = m_Capture_Rotate;
  settings.direct_write = g_Capture.Direct_Write;
  // Without neighbours the 25 fps limit stays off.
  settings.limit_25_fps = m_Neighbours && m_Neighbours->Limit_25_Fps();
  m_Capture->Set_Settings(settings);
}

void Capture_Station::Set_OBJ_Capture_Crop() {
  kv::Trap(kv::OfForm(QStringLiteral("Set_OBJ_Capture_Crop"), kForm), [&] {
    if (!m_Capture) {
      m_Capture = std::make_unique<cls_Capture_HDMI>();
      m_Capture->ID_string(QStringLiteral("obj_Capture_HDMI"));
      // The connection is made only when the object is created, so each object delivers its frames
      // to On_Frame once.
      connect(m_Capture.get(), &cls_Capture_HDMI::HDMIreceived, this, &Capture_Station::On_Frame);
    }
    Apply_Camera_Settings();
    // Before the crop: the crop builds the turned picture only when the
    // rotate flag is already set.
    m_Capture->Capture_Rotate_RGB(m_Capture_Rotate);
    // A refused crop is reported with the object's refusal text, and the steps after it still run.
    if (!m_Capture->set_HDMI_Crop(static_cast<int16_t>(kv::Station().Crop_X),
                                  static_cast<int16_t>(kv::Station().Crop_Y)))
      kv::MsgBox(QStringLiteral("The crop %1*%2 was not set: ")
                         .arg(kv::Station().Crop_X)
                         .arg(kv::Station().Crop_Y) +
                     m_Capture->Refusal(),
                 kv::vbExclamation);
    m_Capture->Do_CROP(true);
  });
}

bool Capture_Station::Set_Source_and_Property() {
  bool found = false;
  kv::Trap(kv::OfForm(QStringLiteral("Set_Source_and_Property"), kForm), [&] {
    if (g_Program.Program_Ending) return;
    if (!m_Capture) Set_OBJ_Capture_Crop();
    // Creation can fail inside the trap, which catches the error, so the object is checked again.
    if (!m_Capture) return;
    Apply_Camera_Settings();
    if (m_Capture->Set_Source_from_Saved()) {
      // Settings, rotation and crop are applied again now that the source is set.
      Set_OBJ_Capture_Crop();
      found = true;
      return;
    }
    // A cancelled selection ends with a message; otherwise a selection is requested, and false is
    // still returned here.
    if (m_Neighbours && m_Neighbours->Source_Selection_Cancelled()) {
      kv::MsgBox(QStringLiteral("No video source selected!"));
      return;
    }
    emit Source_Selection_Wanted();
  });
  return found;
}

bool Capture_Station::Start_Camera() {
  bool running = false;
  kv::Trap(kv::OfForm(QStringLiteral("Start_Cam"), kForm), [&] {
    Trace(QStringLiteral("*Form_capture_multi_file Start_Camera, begin"));
    if (!m_Capture) return;
    if (!g_Program.Compiled) m_Capture->SaveGraf();
    kv::Trap(kv::OfForm(QStringLiteral("Start_capture"), QStringLiteral("Frm_capture")), [&] {
      Trace(QStringLiteral("*Form_capture_multi_file Start_Capture, begin"));
      m_Capture->MaxFrames(1);
      running = m_Capture->Capture_Run();
      Trace(QStringLiteral("*obj_Capture_HDMI.Last_Error =") + m_Capture->Last_Error());
    });
    // Only a camera that really runs counts as capturing.
    g_Capture.Capturing = running;
    Trace(QStringLiteral("*Form_capture_multi_file Start_Camera, end"));
  });
  // False when there is no object or when the inner trap caught a failure, since running then
  // keeps its initial value.
  return running;
}

void Capture_Station::Stop_Capture() {
  kv::Trap(kv::OfSub(QStringLiteral("Stop_Capture"), kForm), [&] {
    if (m_Capture) m_Capture->Stop_Capture();
  });
}

void Capture_Station::Terminate_obj_Capture_HDMI() {
  Trace(QStringLiteral("*Terminate_obj_Capture_HDMI, begin"));
  if (!m_Capture) return;
  kv::Trap(kv::OfForm(QStringLiteral("Terminate_obj_Capture_HDMI"), kForm), [&] {
    Stop_Capture();
    m_Capture->UnAdvise();
    // Stopped and unadvised before the reset destroys it; until Set_OBJ_Capture_Crop creates a new
    // one, the other methods do nothing or return false.
    m_Capture.reset();
    Trace(QStringLiteral("*Terminate_obj_Capture_HDMI, end"));
  });
}

void Capture_Station::Pause_Camera(bool paused) {
  kv::Trap(kv::OfSub(QStringLiteral("Item_pausecam_Click"), kForm), [&] {
    if (!m_Capture) return;
    if (paused)
      m_Capture->Pause_Capture();
    else
      m_Capture->UnPause_Capture();
  });
}

bool Capture_Station::Found_Friendly() {
  return m_Capture && m_Capture->Find_Friendly_Name();
}
