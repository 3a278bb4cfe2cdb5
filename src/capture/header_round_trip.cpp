#include "capture/header_round_trip.h"

#include <QFile>

#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "videofile/video_file_handler.h"

namespace kv {

bool Header_Round_Trip(const QString& path, const Station_Settings& settings) {
  if (QFile::exists(path)) Module_dependant::Kill_File(path);
  cls_VideoFile_handler file;
  file.ID_string(QStringLiteral("obj_QD3_header_test"));
  file.File_name(path);
  // The picture size the capture would give the file: a header without one
  // cannot be opened again.
  file.Cropped_X(settings.Crop_X);
  file.Cropped_Y(settings.Crop_Y);
  if (!file.Create_File() || !file.Create_QD3_header()) return false;
  file.SpecApp(QStringLiteral("kanot"));
  file.Close_File();
  file.Open_File(path);
  if (!file.File_open()) return false;
  file.Event_name(QStringLiteral("test_event"));
  file.Open_File(path);
  const bool reopened = file.File_open();
  file.Close_File();
  return reopened;
}

}  // namespace kv
