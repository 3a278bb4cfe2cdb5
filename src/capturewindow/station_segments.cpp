// Capture segments: the heat file opened for appending while the Capture
// button, the capture switch or a script holds the capture, and closed with
// the segment's counters in its header when the last of them lets go.
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/dialog_provider.h"
#include "platform/disk.h"
#include "videofile/frame_timebase.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

using kv::capwin::kFrm;
using kv::capwin::Trace;

namespace {

uint8_t Bit(kv::Capture_Holder holder) {
  return static_cast<uint8_t>(holder);
}

}  // namespace

void Capture_Station::Handle_Capture_Start(int index, kv::Capture_Holder holder,
                                           std::optional<uint32_t> moment) {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Capture_Start"), QStringLiteral("Frm_capture")), [&] {
    Trace(QStringLiteral("*Handle_Capture_Start, begin"));
    // A second holder joins the running segment; its file stays the one open.
    if (m_Segment_Running) {
      m_Segment_Holders |= Bit(holder);
      return;
    }
    End_Stopped_Hold(0xFF);
    // The pictures taken before the switch's moment are not the segment's;
    // those taken since, waiting for the UI thread, come after it opened.
    if (m_Capture) m_Capture->Take_Waiting_Frames(moment);
    m_Starting_Holder = holder;
    const kv::Heat_Panel& p = Panel(index);
    if (!p.file_initiated) {
      emit Beep_Wanted();
      Refuse_Segment(QStringLiteral("No file initiated!"));
      Trace(QStringLiteral("*No file initiated!"));
      return;
    }
    if (Create_Pending(index)) {
      Refuse_Segment(
          QStringLiteral("The heat file is still on its way to the disk! Capture is "
                         "possible once it is there."));
      return;
    }
    if (!Start_Taken(index) && p.start_local == 0 && !kv::Station().Marathon_Mode) {
      Refuse_Segment(QStringLiteral("Heat not started!"));
      return;
    }
    m_Segment_Max_JPG_Size = 0;
    m_Segment_Min_JPG_Size = 999999;
    m_Segment_Deltas.clear();
    if (!Open_File_for_Direct_Append(index, p.file_caption)) return;
    if (!Enough_Disk_Space(p.file_caption)) {
      m_Capture_File->Close_File();
      m_Capture_File->Queue_Writes(false);
      return;
    }
    m_Segment_Running = true;
    m_Segment_Holders = Bit(holder);
    m_Segment_Panel = index;
    m_Segment_File = p.file_caption;
    if (m_Capture) {
      m_Reduced_At_Start = m_Capture->Reduced_Quality_Num();
      // The records of a file are of one picture size.
      m_Capture->Heat_Recording(true);
    }
    ++g_Capture.Captured_Segments_Count;
    m_File_Watch->start();
    emit Segment_Changed();
    if (moment) Tell_Unrecorded_Since(*moment);
    m_Unrecorded_Ticks.clear();
    Trace(QStringLiteral("*Handle_Capture_Start, end"));
  });
}

void Capture_Station::Tell_Unrecorded_Since(uint32_t moment) {
  const auto since = std::count_if(m_Unrecorded_Ticks.begin(), m_Unrecorded_Ticks.end(),
                                   [&](uint32_t tick) { return kv::TickDiff(tick, moment) >= 0; });
  if (since == 0) return;
  // Told once, without a box: a box would end the Capture button's hold.
  const QString text =
      QStringLiteral(
          "%1 pictures taken after the capture began were handled before the program got to it "
          "and are not in the heat file: ")
          .arg(since) +
      m_Segment_File;
  Module_eventlog::Log_Event(u' ' + text);
  emit Notice(text);
}

// The control box's capture switch opens no box: its refusal is a notice
// and a log line; the operator's button gets the message box.
void Capture_Station::Refuse_Segment(const QString& text, int style) {
  if (m_Starting_Holder == kv::Capture_Holder::Switch) {
    Module_eventlog::Log_Event(QStringLiteral(" Capture segment refused: ") + text);
    emit Notice(text);
    return;
  }
  kv::MsgBox(text, style);
}

// A segment starts only with room for some seconds of records: a disk that
// fills while it runs stops it (see Append_Frame).
bool Capture_Station::Enough_Disk_Space(const QString& path) {
  const int32_t room = m_Capture_File->RGB_Compressed_buffer_Size();
  const int64_t record = std::max<int64_t>(room, 1) + kv::qd3::kRecordOverhead;
  const int64_t needed = record * kSegmentRecordsFree;
  const int64_t free =
      kv::SystemDisk().Free_Bytes(QFileInfo(path).absolutePath().toLocal8Bit().toStdString());
  if (free < 0 || free >= needed) return true;
  Refuse_Segment(QStringLiteral("The disk is full! No capture segment was started.") +
                     QStringLiteral("\r\n") +
                     QStringLiteral("%1 MB are free where %2 is; a segment needs %3 MB.")
                         .arg(free / 1048576)
                         .arg(path)
                         .arg(needed / 1048576 + 1),
                 kv::vbExclamation);
  Module_eventlog::Log_Event(QStringLiteral(" Capture segment refused, disk full: ") + path);
  return false;
}

bool Capture_Station::Open_File_for_Direct_Append(int index, const QString& path) {
  bool open = false;
  kv::Trap(kv::OfSub(QStringLiteral("Open_File_for_Direct_Append"), kv::capwin::kForm), [&] {
    m_Frames_Written = 0;
    if (!Module_dependant::FileExists(path)) {
      Refuse_Segment(QStringLiteral("Error! Can't find file!") + QStringLiteral("\r\n") + path);
      return;
    }
    cls_VideoFile_handler& file = *m_Capture_File;
    file.File_name(path);
    // The segment's writes go to the writer thread: frames never wait on
    // the disk. A failure there comes back to the UI thread.
    file.Queue_Writes(true, [this](const kv::Write_Failure& f) { Keep_Write_Failure(f); });
    // Reports itself when the file cannot be opened: the segment then does
    // not start.
    file.Open_RGB_File();
    if (!file.File_open()) return;
    if (file.Read_only()) {
      file.Close_File();
      Refuse_Segment(QStringLiteral("The heat file is read-only! No capture segment was started.") +
                     QStringLiteral("\r\n") + path);
      return;
    }
    // A heat left by an abnormal end: the records already there are counted
    // before more are added, and a record cut short is not built on.
    file.Align_Header_With_Records();
    Write_Settled_Start_Count(file);
    // The record room the heat's start fixed, so every segment's records
    // are of the file's one size; a file that lacks it (a start that never
    // reached it) takes the heat's own from [active_heats].
    int32_t room = file.RGB_Compressed_buffer_Size();
    if (room <= 0) room = Panel(index).jpeg_room;
    if (room > 0) file.Set_JPG_Maxsize(room);
    file.Position_at_End();
    open = true;
  });
  if (!open && m_Capture_File->File_open()) m_Capture_File->Close_File();
  if (!open) m_Capture_File->Queue_Writes(false);
  return open;
}

void Capture_Station::Handle_Capture_End(int /*index*/, kv::Capture_Holder holder) {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Capture_End"), kFrm), [&] {
    Trace(QStringLiteral("*Handle_Capture_End, begin"));
    // The segment belongs to the file it started on, not to the panel
    // that is active now; an end without a segment ends nothing.
    if (!m_Segment_Running) {
      End_Stopped_Hold(Bit(holder));
      return;
    }
    m_Segment_Holders &= static_cast<uint8_t>(~Bit(holder));
    if (m_Segment_Holders != 0) return;
    // A failure being told ends the segment once it is told; the pictures
    // taken before the release are the segment's, not recorded.
    if (m_Stopping) {
      if (m_Capture) m_Capture->Take_Waiting_Frames();
      return;
    }
    // The pictures taken before the UI thread got to the release are the
    // segment's, however long they waited for it.
    if (m_Capture) m_Capture->Take_Waiting_Frames();
    if (m_Segment_Running) End_Segment();
  });
}

void Capture_Station::End_Running_Segment() {
  if (!m_Segment_Running) return;
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Capture_End"), kFrm), [&] {
    if (m_Capture) m_Capture->Take_Waiting_Frames();
    if (m_Segment_Running) End_Segment();
  });
}

void Capture_Station::End_Segment() {
  // A file that left its path gets nothing more, and its size is not looked for.
  if (Lose_Segment_If_Gone()) return;
  m_Segment_Running = false;
  m_Segment_Holders = 0;
  m_File_Watch->stop();
  emit Segment_Changed();
  if (m_Capture) m_Capture->Heat_Recording(false);
  Close_Segment_File();
  Update_File_Size(m_Segment_Panel);
  Show_File_Size_When_Written(m_Segment_Panel);
}

void Capture_Station::Close_Segment_File() {
  cls_VideoFile_handler& file = *m_Capture_File;
  // Every value is set before the close writes the header.
  file.JPG_Sizes(m_Segment_Min_JPG_Size, m_Segment_Max_JPG_Size);
  if (m_Capture) {
    // Only this segment's reductions: the capture object's count runs on
    // from the crop's setting.
    const int16_t now = m_Capture->Reduced_Quality_Num();
    if (now > m_Reduced_At_Start)
      file.Add_Reduced_Quality_num(static_cast<int16_t>(now - m_Reduced_At_Start));
    // The rate the segment's records show: the camera's measured rate where
    // they bear it out.
    const auto measured = static_cast<int16_t>(m_Capture->Measured_fps());
    const Frame_Timebase shown = Frame_Timebase::Derive(
        measured > 0 ? QString::number(measured) : QString(), false, m_Segment_Deltas);
    file.Measured_fps(shown.Origin() == Frame_Timebase::Source::Assumed ? measured : shown.Rate());
  }
  file.Last_Capture_time(QString::number(Non_dependant::Local_Mill_Time()));
  // The header rewrite and the data sync are queued behind the records.
  file.Close_File();
  file.Queue_Writes(false);
}

void Capture_Station::Check_Segment_File() {
  if (!m_Segment_Running) {
    m_File_Watch->stop();
    return;
  }
  kv::Trap(kv::OfForm(QStringLiteral("Check_Segment_File"), kFrm), [&] { Lose_Segment_If_Gone(); });
}

bool Capture_Station::Lose_Segment_If_Gone() {
  cls_VideoFile_handler& file = *m_Capture_File;
  if (!m_Segment_Running || !file.File_open()) return false;
  const kv::BinaryFile::Place place = file.File_Place();
  if (place == kv::BinaryFile::Place::At_Path) return false;
  const QString path = m_Segment_File;
  const int index = m_Segment_Panel;
  m_Segment_Running = false;
  m_Segment_Holders = 0;
  m_File_Watch->stop();
  m_Gone_Files.append(path);
  emit Segment_Changed();
  if (m_Capture) m_Capture->Heat_Recording(false);
  // A deleted file is closed as it is. One still named elsewhere (its
  // folder renamed, its disk unmounted) gets the header of its records, as
  // any segment's end gives it; the path is never written to.
  if (place == kv::BinaryFile::Place::Unlinked) {
    file.Drop_Deleted_File();
    file.Queue_Writes(false);
  } else {
    Close_Segment_File();
  }
  if (Panel(index).File_Path() == path) {
    kv::Heat_Panel& p = Edit(index);
    p.size_text = Gone_Text();
    p.name_colour = kv::Heat_Name_Colour::kRed;
    Changed(index);
  }
  Module_eventlog::Log_Event(
      QStringLiteral(" Capture segment stopped, the heat file left its folder while it "
                     "recorded (%1 frames of the segment): ")
          .arg(m_Frames_Written) +
      path);
  const QString text = QStringLiteral("The heat file is gone from its folder while it recorded:") +
                       QStringLiteral("\r\n") + path + QStringLiteral("\r\n") +
                       QStringLiteral(
                           "Its folder was removed or its disk taken away. The pictures recorded "
                           "since are not kept, and nothing more is written to it. Finish or Abort "
                           "frees the panel.");
  // Told from the event loop: a segment can end inside the frame handler,
  // where no box opens.
  QMetaObject::invokeMethod(
      this, [text] { kv::MsgBox(text, kv::vbCritical, Gone_Title()); }, Qt::QueuedConnection);
  return true;
}

void Capture_Station::Show_File_Size_When_Written(int index) {
  const QString path = Panel(index).file_caption;
  const int16_t segments = m_Capture_File->Current_Segments_num();
  kv::Write_Behind::Instance().Then([this, index, path, segments] {
    QMetaObject::invokeMethod(
        this,
        [this, index, path, segments] {
          if (Panel(index).file_caption != path || m_Gone_Files.contains(path)) return;
          kv::Trap(kv::OfForm(QStringLiteral("Update_File_Size"), kv::capwin::kForm), [&] {
            Edit(index).size_text = Size_Text(segments, Non_dependant::File_Size(path));
            Changed(index);
          });
        },
        Qt::QueuedConnection);
  });
}

void Capture_Station::Keep_Write_Failure(const kv::Write_Failure& failure) {
  // The writer's thread: kept, and handled on the UI thread.
  {
    std::lock_guard lock(m_Failures_Mutex);
    m_Write_Failures.push_back(failure);
  }
  QMetaObject::invokeMethod(
      this, [this] { Handle_Write_Failures(); }, Qt::QueuedConnection);
}

void Capture_Station::Stop_On_Write_Failure() {
  cls_VideoFile_handler& file = *m_Capture_File;
  if (m_Stopping || !file.Write_Failed()) return;
  std::optional<kv::Write_Failure> failure;
  {
    m_Stopping = true;
    struct Reported {
      bool& stopping;
      ~Reported() { stopping = false; }
    } reported{m_Stopping};
    failure = file.Take_Write_Failure();
  }
  if (!failure) return;
  // The file object has told it; the segments that failed with it are not
  // told again.
  Note_Told(failure->cause);
  m_Frames_Written = file.RGB_frames_appended();
  if (!m_Segment_Running) return;
  Module_eventlog::Log_Event(
      QStringLiteral(" Capture segment stopped, a frame could not be written: ") + m_Segment_File);
  Keep_Stopped_Hold();
  End_Segment();
  End_Stopped_Hold(0);
}

void Capture_Station::Keep_Stopped_Hold() {
  m_Stopped_Hold = {true, m_Segment_Holders, m_Capture_File->Segment_Not_Recorded(),
                    m_Frames_Written, m_Segment_File};
}

void Capture_Station::Count_Unrecorded_Picture() {
  if (m_Stopped_Hold.active) ++m_Stopped_Hold.not_recorded;
}

void Capture_Station::End_Stopped_Hold(uint8_t holders) {
  if (!m_Stopped_Hold.active) return;
  m_Stopped_Hold.holders &= static_cast<uint8_t>(~holders);
  if (m_Stopped_Hold.holders != 0) return;
  m_Stopped_Hold.active = false;
  const Stopped_Hold& h = m_Stopped_Hold;
  const QString lost = h.not_recorded == 1 ? QStringLiteral("1 picture")
                                           : QStringLiteral("%1 pictures").arg(h.not_recorded);
  Module_eventlog::Log_Event(
      QStringLiteral(" %1 of the capture segment not recorded, %2 recorded in %3: the disk "
                     "stopped the segment while the capture was held")
          .arg(lost)
          .arg(h.recorded)
          .arg(h.file));
  emit Notice(QStringLiteral("The disk stopped the capture segment: %1 not recorded, %2 recorded")
                  .arg(lost)
                  .arg(h.recorded));
}

void Capture_Station::Handle_Write_Failures() {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Write_Failures"), kFrm), [&] {
    Stop_On_Write_Failure();
    std::vector<kv::Write_Failure> failures;
    {
      std::lock_guard lock(m_Failures_Mutex);
      failures.swap(m_Write_Failures);
    }
    for (const kv::Write_Failure& f : failures) {
      // The running segment's own failure was taken above.
      if (!f.file) continue;
      const std::optional<kv::Write_Failure> taken =
          kv::Write_Behind::Instance().Take_Failure(*f.file);
      if (!taken) continue;
      // The operator was told of a file that left its path; whatever is at
      // the path now is not ours to bring in line.
      if (m_Gone_Files.contains(taken->path)) {
        Module_eventlog::Log_Event(
            QStringLiteral(" A write to a heat file gone from its folder failed (%1): ")
                .arg(taken->operation) +
            taken->path);
        continue;
      }
      // A segment that had ended: its header may count records that never
      // reached the disk. One failure of the disk is told once, whichever
      // segments it stopped.
      const QString what =
          QStringLiteral(
              "A %1 of the capture segment that had ended failed; the header of %2 is "
              "brought in line with the records on the disk")
              .arg(taken->operation, taken->path);
      if (Told(taken->cause)) {
        Module_eventlog::Log_Event(u' ' + what);
      } else {
        Note_Told(taken->cause);
        kv::Trap(
            kv::OfForm(QStringLiteral("Capture_Segment_Write"), kFrm),
            [&] { kv::Raise_File_Error(taken->error, taken->path); }, what);
      }
      Align_Ended_Segment_File(taken->path);
    }
  });
}

void Capture_Station::Align_Ended_Segment_File(const QString& path) {
  // A segment that records the file opened it as its queue leaves it, the
  // failed writes left out, and its header, written behind its records,
  // counts what the file holds. A header written beside it would count its
  // records before it ended.
  cls_VideoFile_handler& held = *m_Capture_File;
  if (m_Segment_Running && held.File_open() && held.File_name() == path && !held.Write_Failed())
    return;
  // Read as the writes queued for it will leave the file, and written
  // behind them: the UI thread never waits for the disk here.
  cls_VideoFile_handler file;
  file.ID_string(QStringLiteral("Check_for_Active_Heats"));
  file.File_name(path);
  file.Queue_Writes(true);
  file.Open_RGB_File();
  if (!file.File_open()) return;  // the file object has said why
  file.Align_Header_With_Records();
  const int16_t segments = file.Segments_Num();
  file.When_Written([this, path, segments](std::optional<kv::Write_Failure> failure) {
    Report_From_Writer([this, path, segments, failure] {
      if (failure) {
        Module_eventlog::Log_Event(
            QStringLiteral(" The header of %1 could not be brought in line with its records (%2 "
                           "failed)")
                .arg(path, failure->operation));
        return;
      }
      kv::Trap(kv::OfForm(QStringLiteral("Update_File_Size"), kv::capwin::kForm), [&] {
        for (int i = 0; i < kPanels; ++i)
          if (Panel(i).file_caption == path && !m_Gone_Files.contains(path)) {
            Edit(i).size_text = Size_Text(segments, Non_dependant::File_Size(path));
            Changed(i);
          }
      });
    });
  });
  file.Close_File();
}

void Capture_Station::Auto_Capture_start() {
  Handle_Capture_Start(m_Active_Capture_Heat, kv::Capture_Holder::Script);
}

void Capture_Station::Auto_Capture_end() {
  Handle_Capture_End(m_Active_Capture_Heat, kv::Capture_Holder::Script);
}

void Capture_Station::Note_Told(uint64_t cause) {
  m_Told_Causes.push_back(cause);
  // The failures told lately are enough: those that fail with one are
  // handled together with it.
  if (m_Told_Causes.size() > 16) m_Told_Causes.erase(m_Told_Causes.begin());
}

bool Capture_Station::Told(uint64_t cause) const {
  return std::find(m_Told_Causes.begin(), m_Told_Causes.end(), cause) != m_Told_Causes.end();
}
