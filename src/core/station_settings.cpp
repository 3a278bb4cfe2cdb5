/*
 * Reads and writes the station's settings, and on load checks each saved value before using it. A
 * bad saved value is logged and its default is used. Load and the Choose_ and Set_ methods update
 * the values held in memory and write the changed key back through Non_dependant::Write_Setting.
 * Each one then emits Changed, so any window showing the settings can show them again. Apply_Crop
 * copies the crop into the camera crop, the turned-camera flag and the current file's picture
 * size. Build_Capture_Crop_Order turns those values into what the capture object needs.
 */
#include "core/station_settings.h"

#include <optional>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/vb.h"

namespace kv {
namespace {

// Turns Latin-1 section, key and default literals into QStrings; the default is what comes back
// when the key is missing.
QString Read(const char* section, const char* key, const char* default_text) {
  return Non_dependant::Read_Setting(QString::fromLatin1(section), QString::fromLatin1(key),
                                     QString::fromLatin1(default_text));
}

// Logs the rejected text and the value used instead, e.g. ` Setting [settings] videodelay = "abc"
// is not valid, "200" used`.
void Log_Bad_Setting(const char* key, const QString& value, const QString& used) {
  Module_eventlog::Log_Event(
      QStringLiteral(" Setting [settings] ") + QString::fromLatin1(key) + QStringLiteral(" = \"") +
      value + QStringLiteral("\" is not valid, \"") + used + QStringLiteral("\" used"));
}

// A number text as a 16-bit whole number, a fraction rounded half to even;
// none for any other text or a number out of that range.
std::optional<int16_t> Whole_16(const QString& text) {
  // Only text that vb::IsNumeric accepts goes on; anything else gives none, before any rounding.
  if (!vb::IsNumeric(text)) return std::nullopt;
  const double whole = vb::RoundHalfEven(vb::CDbl(text));
  // The range check comes after rounding, so "32767.4" rounds to 32767 and passes, while "32767.5"
  // rounds to 32768 and gives none.
  if (whole < INT16_MIN || whole > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(whole);
}

}  // namespace

QString Timing_Setting_Text(Timing_Method method) {
  return method == Timing_Method::Frametimestamp ? QStringLiteral("frametimestamp")
                                                 : QStringLiteral("framecount");
}

Timing_Method Timing_Method_From_Setting(const QString& text) {
  return text == QLatin1String("frametimestamp") ? Timing_Method::Frametimestamp
                                                 : Timing_Method::Framecount;
}

void Station_Settings::Write(const char* key, const QString& value) {
  Non_dependant::Write_Setting(QStringLiteral("settings"), QString::fromLatin1(key), value);
}

void Station_Settings::Load() {
  // The custom size is loaded before the crop is applied, so a saved custom
  // crop takes effect with its own size after a restart.
  QString custom = Read("settings", "customcrop", "440*1080");
  // The custom crop is checked before cropsizeindex is read, so index 7 below always finds a
  // caption that parses.
  if (!Try_Parse_Crop(custom)) {
    Log_Bad_Setting("customcrop", custom, QStringLiteral("440*1080"));
    custom = QStringLiteral("440*1080");
  }
  Custom_Crop = custom;

  const QString index_text = Read("settings", "cropsizeindex", "2");
  bool ok = false;
  // "9", "-1" or "two" all fall back to index 2 ("440*1080"), and the bad text is logged.
  int index = index_text.trimmed().toInt(&ok);
  if (!ok || index < 0 || index > kCustomCropIndex) {
    Log_Bad_Setting("cropsizeindex", index_text, QStringLiteral("2"));
    index = kDefaultCropIndex;
  }
  // Saved_Crop_Index keeps the index as loaded, for the summary text; Choose_Crop then writes that
  // index back to the file.
  Saved_Crop_Index = static_cast<int16_t>(index);
  Choose_Crop(index);

  // A text that matches neither caption exactly leaves the mode as it is.
  Saved_Mode = Read("settings", "operatingmode", "Sprint");
  // An exact caption match calls Choose_Mode, which writes the caption back and sets
  // Marathon_Mode. Saved_Mode keeps the text as read, even when nothing matched.
  for (const char* caption : kOperatingModes)
    if (Saved_Mode == QLatin1String(caption)) Choose_Mode(Saved_Mode);

  QString delay = Read("settings", "videodelay", "200");
  if (!Valid_Video_Delay(delay)) {
    Log_Bad_Setting("videodelay", delay, QStringLiteral("200"));
    delay = QStringLiteral("200");
  }
  Video_Delay = delay;
  emit Changed();
}

void Station_Settings::Load_JPEG_Quality() {
  // Only a text equal to one of the quality captions changes anything. "75" or a missing key's
  // default that is not on offer leaves JPEG_Quality as it was.
  const QString text = Read("settings", "initial_q", "80");
  for (const char* caption : kQualityCaptions) {
    if (text == QLatin1String(caption)) {
      // Quality_Loaded is emitted before JPEG_Quality is assigned, so the signal carries the
      // caption while the field still holds the old number.
      emit Quality_Loaded(text);
      JPEG_Quality = static_cast<int16_t>(text.toInt());
      emit Changed();
    }
  }
}

void Station_Settings::Load_Timing() {
  // The default "frametimestamp" selects time stamps when the key is missing. Set_Timing writes
  // the method's text straight back and emits Timing_Changed.
  Set_Timing(Timing_Method_From_Setting(Read("Settings", "timing", "frametimestamp")));
}

void Station_Settings::Load_Event_Name() {
  Event_Name = Read("Canoe", "event_name", "NOEVENT");
  emit Changed();
}

void Station_Settings::Set_Event_Name(const QString& name) {
  // The name is written to the file before the field changes and before either signal is emitted.
  Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("event_name"), name);
  Event_Name = name;
  emit Event_Name_Changed();
  emit Changed();
}

void Station_Settings::Load_Saved_Source(const char* no_name) {
  Capture_Friendly_Name = Read("capturesettings", "friendlyname", no_name);
  // "-1" is stored as text when no video property is saved.
  Capture_Video_Property = Read("capturesettings", "videoproperty", "-1");
}

QString Station_Settings::Crop_Caption(int index) const {
  if (index < 0 || index > kCustomCropIndex) vb::Raise(vb::kSubscript);
  return index == kCustomCropIndex ? Custom_Crop
                                   : QString::fromLatin1(kPresetCrops[static_cast<size_t>(index)]);
}

void Station_Settings::Choose_Crop(int index) {
  // The whole caption is checked before anything is stored, so a bad crop
  // leaves the previous one in force everywhere.
  const CropSize crop = Parse_Crop(Crop_Caption(index));
  // Parse_Crop runs first: if it raises, the index is not written and Crop_Index and the applied
  // crop stay as they were.
  Write("cropsizeindex", QString::number(index));
  Crop_Index = static_cast<int16_t>(index);
  Apply_Crop(crop);
}

void Station_Settings::Apply_Crop(const CropSize& crop) {
  Rotated_Camera = crop.NeedsTurnedCamera();
  Crop_X = crop.CameraX();
  Crop_Y = crop.CameraY();
  // The picture shown takes the crop's size until a file is opened.
  g_Current_File.Video_Width = crop.width;
  g_Current_File.Video_Height = crop.height;
  emit Crop_Changed();
  emit Changed();
}

bool Station_Settings::Set_Custom_Crop(const QString& text, QString* why) {
  // On failure Try_Parse_Crop fills *why, and neither the field nor the file is touched.
  if (!Try_Parse_Crop(text, why)) return false;
  Custom_Crop = text;
  Write("customcrop", text);
  emit Changed();
  return true;
}

void Station_Settings::Choose_Mode(const QString& caption) {
  Write("operatingmode", caption);
  // Only the exact caption "Marathon" turns marathon mode on; any other caption, including
  // "marathon", turns it off.
  Marathon_Mode = caption == QLatin1String("Marathon");
  emit Changed();
}

void Station_Settings::Choose_Quality(const QString& caption) {
  // The caption is written even when it is not on offer; the reload then leaves JPEG_Quality
  // unchanged for such a caption.
  Write("initial_q", caption);
  Load_JPEG_Quality();
}

bool Station_Settings::Valid_Video_Delay(const QString& text) {
  // A camera's delay is milliseconds, not minutes; in this range no race
  // time overflows when it is taken off.
  return Whole_16(text).has_value();
}

bool Station_Settings::Set_Video_Delay(const QString& text) {
  if (!Valid_Video_Delay(text)) return false;
  Write("videodelay", text);
  Video_Delay = text;
  emit Changed();
  return true;
}

bool Station_Settings::Set_Lane_Line_Length(const QString& text) {
  const std::optional<int16_t> length = Whole_16(text);
  if (!length) return false;
  // The field holds the rounded number, and the file gets that number's text, so "12.5" is stored
  // as 12.
  Lane_Line_Length = *length;
  Non_dependant::Write_Setting(QStringLiteral("setting"), QStringLiteral("Lanelinelength"),
                               QString::number(Lane_Line_Length));
  emit Changed();
  return true;
}

void Station_Settings::Set_Timing(Timing_Method method) {
  Timing = method;
  Non_dependant::Write_Setting(QStringLiteral("Settings"), QStringLiteral("timing"),
                               Timing_Setting_Text(method));
  emit Timing_Changed(method);
  emit Changed();
}

QString Station_Settings::Last_Open_Folder() const {
  const QString folder = Read("Canoe", "last_dir", "");
  // No folder stored yet reads "N/A": the dialog then starts at home, not in
  // a folder of that name.
  return folder == QLatin1String("N/A") ? QString() : folder;
}

void Station_Settings::Set_Last_Open_Folder(const QString& folder) {
  Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("last_dir"), folder);
}

QString Station_Settings::Saved_Settings_Text() const {
  // A saved index outside 0..7 is shown as crop 2. The turned-camera note uses Rotated_Camera in
  // force now, not at the last load.
  const int index =
      Saved_Crop_Index >= 0 && Saved_Crop_Index <= kCustomCropIndex ? Saved_Crop_Index : 2;
  return QStringLiteral("Cropping: ") + Crop_Caption(index) +
         (Rotated_Camera ? QStringLiteral(" (Needs rotated camera!)") : QString()) +
         QStringLiteral("\r\n") + QStringLiteral("Operating mode = ") + Saved_Mode +
         QStringLiteral("\r\n");
}

Station_Settings& Station() {
  // Created on the first call and shared by every later caller.
  static Station_Settings settings;
  return settings;
}

Capture_Crop_Order Build_Capture_Crop_Order(const Station_Settings& settings) {
  Capture_Crop_Order order;
  order.rotate = settings.Rotated_Camera;
  order.crop_x = settings.Crop_X;
  order.crop_y = settings.Crop_Y;
  order.cropping = true;
  // Offsets are set only for a turned camera; otherwise has_offsets stays false and both offsets
  // stay 0.
  if (settings.Rotated_Camera) {
    order.has_offsets = true;
    // Each offset is half the room the crop leaves in the camera frame, which centres the crop
    // along that axis.
    order.offset_x = vb::CInt((kCameraWidth - settings.Crop_X) / 2.0);
    order.offset_y = vb::CInt((kCameraHeight - settings.Crop_Y) / 2.0);
  }
  return order;
}

}  // namespace kv
