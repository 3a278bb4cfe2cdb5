// Header changes of a heat file by whichever object owns it, and what the
// writer reports back of them.
#include "capturewindow/capture_station.h"
#include "core/error_trap.h"
#include "videofile/binary_file.h"
#include "videofile/video_file_handler.h"

bool Capture_Station::Change_Heat_File(
    const QString& path, const QString& id,
    const std::function<bool(cls_VideoFile_handler&, bool held)>& change, Header_Kept kept) {
  // One owner per open heat file: a segment recording this heat holds it
  // open, and the change goes through that object; otherwise a file object
  // of its own reads the file afresh, so only the changed fields differ
  // from what the file holds.
  const bool held =
      m_Segment_Running && m_Capture_File->File_open() && m_Capture_File->File_name() == path;
  if (held) {
    if (change(*m_Capture_File, true)) {
      m_Capture_File->Write_QD3_header();
      m_Capture_File->When_Written(std::move(kept));
    }
    return true;
  }
  cls_VideoFile_handler own;
  own.ID_string(id);
  own.File_name(path);
  // Written behind what is queued for the file (its last segment) on the
  // writer's thread: a slow disk holds up no frame of a heat that records.
  // Its failure is the change's, told through `kept`.
  own.Queue_Writes(true);
  own.Open_RGB_File();
  if (!own.File_open()) return false;  // the file object has said why
  struct Closer {
    cls_VideoFile_handler& f;
    ~Closer() { f.Close_File(); }
  } closer{own};
  if (change(own, false)) {
    own.Write_QD3_header();
    own.When_Written(std::move(kept));
  }
  return true;
}

void Capture_Station::Tell_Change_Not_Kept(const QString& where, const QString& change,
                                           const QString& heat, const kv::Write_Failure& failure,
                                           const QString& consequence) {
  kv::Trap(
      where, [&] { kv::Raise_File_Error(failure.error, failure.path); },
      QStringLiteral("The %1 of %2 did not reach its file (%3 failed)")
              .arg(change, heat, failure.operation) +
          consequence);
}

std::optional<Capture_Station::Aligned_Heat> Capture_Station::Align_Heat_File(const QString& path,
                                                                              bool take_start_out) {
  cls_VideoFile_handler file;
  file.ID_string(QStringLiteral("Check_for_Active_Heats"));
  file.File_name(path);
  file.Open_RGB_File();
  if (!file.File_open()) return std::nullopt;  // the file object has said why
  file.Align_Header_With_Records();
  Aligned_Heat heat;
  heat.started = file.Start_local_Mill_Time(1) >= 1 || file.Start_PC_Mill_time(1) >= 1;
  if (heat.started && take_start_out) {
    file.Start_local_mill(1, 0);
    file.Start_PC_mill(1, 0);
    file.Start_HDMI_events(1, 0);
    file.Write_QD3_header();
    heat.started = false;
    heat.start_taken_out = true;
  }
  heat.segments = file.Segments_Num();
  heat.room = file.RGB_Compressed_buffer_Size();
  file.Close_File();
  return heat;
}

void Capture_Station::Report_From_Writer(std::function<void()> report) {
  // The writer's thread: kept in order, run on the UI thread.
  {
    std::lock_guard lock(m_Reports_Mutex);
    m_Writer_Reports.push_back(std::move(report));
  }
  QMetaObject::invokeMethod(
      this, [this] { Run_Writer_Reports(); }, Qt::QueuedConnection);
}

void Capture_Station::Run_Writer_Reports() {
  for (;;) {
    std::function<void()> report;
    {
      std::lock_guard lock(m_Reports_Mutex);
      if (m_Writer_Reports.empty()) return;
      report = std::move(m_Writer_Reports.front());
      m_Writer_Reports.pop_front();
    }
    report();
  }
}

const Capture_Station::Panel_Pending& Capture_Station::Pending(int index) const {
  Panel(index);  // checks the index
  return m_Pending[static_cast<size_t>(index)];
}

Capture_Station::Panel_Pending& Capture_Station::Edit_Pending(int index) {
  Panel(index);
  return m_Pending[static_cast<size_t>(index)];
}
