#pragma once
// The station settings: what the operator chooses for this station (crop,
// operating mode, JPEG quality, video delay, timing method, event name,
// video source) and the folders its files go to. Loaded by the
// initialisation, changed by the settings window and the menus, and handed
// to whatever computes with them; no computation asks a window for them.
// Every change is written to the settings file at once.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

#include "core/crop_size.h"

namespace kv {

enum class Timing_Method { Framecount, Frametimestamp };

// What [Settings] timing holds for the method: "framecount" or "frametimestamp".
QString Timing_Setting_Text(Timing_Method method);
// Exactly "frametimestamp" (case as written) selects the time stamps; any
// other text selects the frame count.
Timing_Method Timing_Method_From_Setting(const QString& text);

// The crops on offer by index ("W*H", the picture as shown); index 7 is the
// custom crop, whose caption is the setting's own.
inline constexpr int kCustomCropIndex = 7;
inline constexpr int kDefaultCropIndex = 2;
inline constexpr std::array<const char*, 7> kPresetCrops = {
    "332*756", "332*880", "440*1080", "400*1400", "600*1600", "756*332", "1080*440"};
// The operating modes and initial JPEG qualities on offer, by caption.
inline constexpr std::array<const char*, 2> kOperatingModes = {"Sprint", "Marathon"};
inline constexpr std::array<const char*, 4> kQualityCaptions = {"70", "80", "85", "90"};

// The values, each with what it is before anything was loaded.
struct Station_Values {
  // The crop chosen (index into the crops on offer) and the custom crop text.
  int16_t Crop_Index = kDefaultCropIndex;
  QString Custom_Crop = QStringLiteral("440*1080");
  // The crop index and operating mode as the settings file held them at the
  // last load (the summary shows these).
  int16_t Saved_Crop_Index = kDefaultCropIndex;
  QString Saved_Mode;
  // The capture crop in the camera's own frame, in source pixels.
  int32_t Crop_X = 440;
  int32_t Crop_Y = 1080;
  // The crop needs a camera mounted turned by 90 degrees.
  bool Rotated_Camera = false;
  // The crop as its pictures are shown: turned back for a turned camera.
  int32_t Shown_Crop_Width() const { return Rotated_Camera ? Crop_Y : Crop_X; }
  int32_t Shown_Crop_Height() const { return Rotated_Camera ? Crop_X : Crop_Y; }
  int16_t JPEG_Quality = 80;
  bool Marathon_Mode = false;
  // Milliseconds taken off every sprint race time: the camera's picture
  // reaches the program this much later than the finish happened. Always a
  // number from -32768 to 32767 when set through Load or Set_Video_Delay.
  QString Video_Delay = QStringLiteral("200");
  Timing_Method Timing = Timing_Method::Frametimestamp;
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

  // Applies the saved custom crop, crop, operating mode and video delay
  // ([settings] customcrop, cropsizeindex, operatingmode, videodelay); a bad
  // saved value falls back to its default and is logged.
  void Load();
  // The choices at start: [settings] initial_q, [Settings] timing,
  // [Canoe] event_name.
  void Load_JPEG_Quality();
  void Load_Timing();
  void Load_Event_Name();
  // The event name in use from now on, stored at once ([Canoe] event_name).
  void Set_Event_Name(const QString& name);
  // The saved video source ([capturesettings] friendlyname and
  // videoproperty; `no_name` and "-1" when nothing is saved).
  void Load_Saved_Source(const char* no_name);

  // Caption of the crop at this index; raises 9 outside 0..7.
  QString Crop_Caption(int index) const;
  // Stores the index and applies its crop. Raises 9 for a bad index and 13
  // for a caption that is no crop, before anything changes.
  void Choose_Crop(int index);
  // Applies the crop: camera crop, turned camera, and the picture size shown.
  void Apply_Crop(const CropSize& crop);
  // Stores a new custom crop text; it takes effect when the custom crop is
  // chosen. False, with the reason in *why, for a text that is no crop.
  bool Set_Custom_Crop(const QString& text, QString* why = nullptr);
  // Stores the mode caption; marathon mode exactly for "Marathon".
  void Choose_Mode(const QString& caption);
  // Stores the quality caption, then loads it back as the start does.
  void Choose_Quality(const QString& caption);
  // Stores a delay text that is a number from -32768 to 32767 (a fraction
  // rounds half to even); false (nothing changes) for any other text.
  bool Set_Video_Delay(const QString& text);
  static bool Valid_Video_Delay(const QString& text);
  void Set_Timing(Timing_Method method);
  // Takes a number text from -32768 to 32767 (a fraction rounds half to
  // even) as the lane line length and writes [setting] Lanelinelength;
  // false, with nothing changed, for any other text.
  bool Set_Lane_Line_Length(const QString& text);
  // The folder the open dialog starts in ([Canoe] last_dir, "N/A" before
  // any file was opened), and the folder of a file just opened.
  QString Last_Open_Folder() const;
  void Set_Last_Open_Folder(const QString& folder);

  // "Cropping: ..." CR LF "Operating mode = ..." CR LF, as last loaded.
  QString Saved_Settings_Text() const;

 signals:
  // The crop in force changed: the capture and the live preview take it.
  void Crop_Changed();
  // Any value changed (a window showing the settings shows them again).
  void Changed();
  // The initial quality was read back as one of the captions on offer.
  void Quality_Loaded(const QString& caption);
  void Timing_Changed(kv::Timing_Method method);
  // Set_Event_Name gave the station a new event name.
  void Event_Name_Changed();

 private:
  void Write(const char* key, const QString& value);
};

// The station settings of this run.
Station_Settings& Station();

// What the capture object is handed when the crop changes: rotate flag, crop
// in the camera's frame, cropping on, and for a turned camera the display
// offsets into the 1920 x 1080 frame.
struct Capture_Crop_Order {
  bool rotate = false;
  int32_t crop_x = 0;
  int32_t crop_y = 0;
  bool cropping = false;
  bool has_offsets = false;
  int16_t offset_x = 0;
  int16_t offset_y = 0;
};
Capture_Crop_Order Build_Capture_Crop_Order(const Station_Settings& settings);

}  // namespace kv
