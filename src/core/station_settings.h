#pragma once
// The station settings: what the operator chooses for this station (crop,
// operating mode, JPEG quality, video delay, timing method, event name,
// video source) and the folders its files go to. Loaded by the
// initialisation, changed by the settings window and the menus, and handed
// to whatever computes with them; no computation asks a window for them.
#include <QObject>
#include <QString>
#include <cstdint>

namespace kv {

// The values, each with what it is before anything was loaded.
struct Station_Values {
  // The capture crop in the camera's own frame, in source pixels.
  int32_t Crop_X = 440;
  int32_t Crop_Y = 1080;
  // The crop needs a camera mounted turned by 90 degrees.
  bool Rotated_Camera = false;
  int16_t JPEG_Quality = 80;
  bool Marathon_Mode = false;
  QString Event_Name;
  // [setting] Lanelinelength: length of a lane marker's line in pixels.
  int16_t Lane_Line_Length = 200;
  // [Settings] timingcorrection, in milliseconds.
  int32_t Timing_Correction = 0;
  // The saved video source ([capturesettings]).
  QString Capture_Friendly_Name;
  QString Capture_Video_Property;
  // Marathon files live in the data folder.
  QString Marathon_Folder;
  QString Marathon_Results_CSV_Path;
  QString Marathon_XML_Path;
  QString Marathon_Results_XML_Path;
};

class Station_Settings : public QObject, public Station_Values {
  Q_OBJECT
 public:
  // Back to the values before anything was loaded.
  void Reset() { static_cast<Station_Values&>(*this) = Station_Values{}; }
};

// The station settings of this run.
Station_Settings& Station();

}  // namespace kv
