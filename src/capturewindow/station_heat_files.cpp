// Header changes of a heat file by whichever object owns it.
#include "capturewindow/capture_station.h"
#include "videofile/video_file_handler.h"

bool Capture_Station::Change_Heat_File(
    const QString& path, const QString& id,
    const std::function<bool(cls_VideoFile_handler&, bool held)>& change) {
  // One owner per open heat file: a segment recording this heat holds it
  // open, and the change goes through that object; otherwise a file object
  // of its own reads the file afresh, so only the changed fields differ
  // from what the file holds.
  const bool held =
      m_Segment_Running && m_Capture_File->File_open() && m_Capture_File->File_name() == path;
  if (held) {
    if (change(*m_Capture_File, true)) m_Capture_File->Write_QD3_header();
    return true;
  }
  cls_VideoFile_handler own;
  own.ID_string(id);
  own.File_name(path);
  // Written behind what is queued for the file (its last segment) on the
  // writer's thread: a slow disk holds up no frame of a heat that records.
  own.Queue_Writes(true, [this](const kv::Write_Failure& f) { Keep_Write_Failure(f); });
  own.Open_RGB_File();
  if (!own.File_open()) return false;  // the file object has said why
  struct Closer {
    cls_VideoFile_handler& f;
    ~Closer() { f.Close_File(); }
  } closer{own};
  if (change(own, false)) own.Write_QD3_header();
  return true;
}

std::optional<int16_t> Capture_Station::Align_Heat_File(const QString& path) {
  cls_VideoFile_handler file;
  file.ID_string(QStringLiteral("Check_for_Active_Heats"));
  file.File_name(path);
  file.Open_RGB_File();
  if (!file.File_open()) return std::nullopt;  // the file object has said why
  file.Align_Header_With_Records();
  const int16_t segments = file.Segments_Num();
  file.Close_File();
  return segments;
}
