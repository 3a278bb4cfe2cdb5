// New file: the heat file of a panel, created with its whole header on the
// writer's thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "capture/cls_capture_hdmi.h"
#include "capture/saved_source.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/heat_file_name.h"
#include "capturewindow/start_pc_link.h"
#include "capturewindow/station_neighbours.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/lane_settings.h"
#include "platform/dialog_provider.h"
#include "platform/disk.h"
#include "videofile/binary_file.h"
#include "videofile/frame_timebase.h"
#include "videofile/qd3_format.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

namespace {

// The rate a new heat is marked by: the measured rate once there is one,
// until then the running rate, so a progressive camera is never written
// as interlaced just because the measurement is not done yet.
int16_t Rate_For_Header(const cls_Capture_HDMI& capture) {
  const float measured = capture.Measured_fps();
  if (measured > 0) return static_cast<int16_t>(measured);
  return capture.Running_Fps();
}

}  // namespace

void Capture_Station::New_File(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Cmd_New_file_Click"), QStringLiteral("Frm_capture")), [&] {
    kv::Heat_Panel& p = Edit(index);
    if (!m_Capture || !m_Capture->Is_Running()) {
      kv::MsgBox(kv::capwin::No_Camera_Text());
      // The click brought this window over a source selection left open:
      // it comes back in front, where the message sends the operator.
      if (m_Neighbours && m_Neighbours->Source_Selection_Shown()) emit Source_Selection_Wanted();
      return;
    }
    if (m_Capture->Running_Fps() == 0) {
      kv::MsgBox(QStringLiteral("Waiting to measure camera fps") + QStringLiteral("\r\n") +
                 QStringLiteral("(See display in the running arm window!)"));
      return;
    }
    // Taken before the checks below: a refused click starts a new wait too.
    const int64_t now = Now_Tick();
    if (m_Last_New_File_Tick && now - *m_Last_New_File_Tick < kNewFileDebounceMs) return;
    m_Last_New_File_Tick = now;
    Module_dependant::Trace_Text(QStringLiteral("****Command_newFile_Click Index = ") +
                                 QString::number(index));
    // The running segment owns the file object until it ends. The box
    // would end the Capture button's hold, so a segment held by that alone
    // ends here, and the click is not counted against the next.
    if (m_Segment_Running) {
      if (m_Segment_Holders != static_cast<uint8_t>(kv::Capture_Holder::Button)) {
        kv::MsgBox(
            QStringLiteral("A capture segment is running! New file is possible when it has "
                           "ended."));
        return;
      }
      Handle_Capture_End(index, kv::Capture_Holder::Button);
      m_Last_New_File_Tick.reset();
      kv::MsgBox(QStringLiteral("The capture segment has ended. New file can be pressed again."));
      return;
    }
    // The panel's heat before stays in [active_heats] until its file is on
    // the disk: a new heat would take its place there.
    Run_Writer_Reports();
    if (Finish_Pending(index)) {
      kv::MsgBox(kv::Panel_Caption(index) +
                 QStringLiteral(": the heat finished before is still being written to the disk. "
                                "New file is possible when it is there."));
      return;
    }
    emit Preview_Hide_Wanted();
    g_Capture.Capture_Info = m_Capture->Current_FriendlyName() + QStringLiteral(" / ") +
                             m_Capture->Current_PropertyString();
    if (const int32_t ten = m_Capture->HDMI_10_mill(); ten > 0)
      g_Capture.Capture_Rate_Info = m_Capture->HDMI_Sample_Dimensions() + QStringLiteral(", ") +
                                    QString::number(static_cast<int32_t>(1000.0 / (ten / 10.0))) +
                                    QStringLiteral(" fps");
    if (!Module_dependant::FolderExists(m_Capture_Folder)) {
      kv::MsgBox(QStringLiteral("Can't find Capture Folder!"));
      return;
    }
    if (!p.file_caption.isEmpty() &&
        (Create_Pending(index) || Module_dependant::FileExists(p.file_caption))) {
      kv::MsgBox(QStringLiteral(
          "File already initated. Click Finish If you want to initiate a new file!"));
      return;
    }
    if (p.heat_id.isEmpty()) {
      kv::MsgBox(QStringLiteral("No Heat ID given!"));
      return;
    }
    if (const QString why = kv::Unsafe_Name_Part(p.heat_id); !why.isEmpty()) {
      kv::MsgBox(QStringLiteral("The Heat ID ") + why + u'!');
      return;
    }
    const QString& event = kv::Station().Event_Name;
    const QString now_text = Non_dependant::Now_Text();
    if (const QString why =
            kv::Heat_File_Name_Too_Long(m_Capture_Folder, event, p.heat_id, now_text);
        !why.isEmpty()) {
      kv::MsgBox(why);
      return;
    }
    const QString path = kv::Heat_File_Name(m_Capture_Folder, event, p.heat_id, now_text);
    if (!Hand_New_File_To_Writer(index, path)) return;

    p.file_initiated = true;
    p.file_caption = path;
    p.name_colour = kv::Heat_Name_Colour::kBlack;
    // A new heat starts clean, also on a panel that held a heat reloaded
    // after an abnormal end (whose start is only its local time).
    p.Clear_Start();
    p.heat_time_text = Non_dependant::Display_Mill_Time(0, false);
    p.start_time_text = p.heat_time_text;
    Update_File_Size(index);
    ++g_Capture.Init_Files_Count;
    emit Start_Focus_Wanted(index);
    if (kv::Station().Marathon_Mode) Handle_Start_Event(index, false, Take_Start_Stamp());
  });
}

namespace {

// What became of a heat file made on the writer's thread: 0, or the error
// and the step it failed in.
struct Made_File {
  int error = 0;
  QString operation;
};

// The heat file with its whole header, on the disk: created (never over a
// file of that name), written, synced, and its name synced into its folder.
// A file that did not get its whole header is no heat, and goes.
Made_File Make_File(const QString& path, const std::vector<uint8_t>& header) {
  const QByteArray name = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {errno, QStringLiteral("create")};
  Made_File made;
  const ssize_t n = kv::SystemDisk().Pwrite(fd, header.data(), header.size(), 0);
  if (n != static_cast<ssize_t>(header.size()))
    made = {n < 0 ? errno : ENOSPC, QStringLiteral("write")};
  else if (kv::SystemDisk().Sync(fd) != 0)
    made = {errno, QStringLiteral("sync")};
  if (::close(fd) != 0 && made.error == 0 && errno != EINTR)
    made = {errno, QStringLiteral("close")};
  if (made.error == 0) {
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
    return made;
  }
  struct stat st = {};
  if (::stat(name.constData(), &st) == 0 && st.st_size <= kv::qd3::kHeaderSize)
    ::unlink(name.constData());
  return made;
}

const QString& New_File_Location() {
  static const QString where =
      kv::OfForm(QStringLiteral("Cmd_New_file_Click"), QStringLiteral("Frm_capture"));
  return where;
}

}  // namespace

bool Capture_Station::Hand_New_File_To_Writer(int index, const QString& path) {
  // An existing file of that name is refused at once, never written over;
  // the writer's own create refuses one that comes meanwhile.
  if (QFileInfo::exists(path)) {
    Tell_Create_Failure(EEXIST, path);
    return false;
  }
  cls_VideoFile_handler header;
  header.File_name(path);
  for (cls_VideoFile_handler* file : {&header, m_Capture_File.get()}) {
    file->Cropped_X(kv::Station().Crop_X);
    file->Cropped_Y(kv::Station().Crop_Y);
    file->RGB_interlaced(Frame_Timebase::Capture_Interlaced(Rate_For_Header(*m_Capture)));
    file->RGB_Rotated(Truth(kv::Station().Rotated_Camera));
    file->Initial_Quality(kv::Station().JPEG_Quality);
    file->RGB_Topdelim_Y(m_Heat_View.Top_Delimiter.second);
  }
  std::vector<uint8_t> bytes;
  const bool built = kv::Trap(New_File_Location(), [&] {
    header.Build_New_QD3_Header();
    Fill_New_Header(header, Panel(index).heat_id);
    bytes = header.New_QD3_File_Header();
  });
  if (!built) {
    kv::MsgBox(QStringLiteral("The header of the new heat file could not be written; no file was "
                              "created.") +
               QStringLiteral("\r\n") + path);
    return false;
  }
  g_Capture.Capture_File_Name = path;
  // Made on the writer's thread, in order with what it writes: the UI thread
  // never waits for the capture disk. What comes for the panel meanwhile
  // waits for it.
  const uint64_t token = ++m_Last_Token;
  Edit_Pending(index).create = Pending_Create{token, path, {}};
  kv::Write_Behind::Instance().Then([this, index, token, path, bytes = std::move(bytes)] {
    const Made_File made = Make_File(path, bytes);
    Report_From_Writer([this, index, token, path, made] {
      Heat_File_Made(index, token, path, made.error, made.operation);
    });
  });
  return true;
}

void Capture_Station::Tell_Create_Failure(int error, const QString& path) {
  try {
    kv::Raise_File_Error(error, path);
  } catch (const vb::Error& e) {
    kv::MsgBox(QStringLiteral("File error! Check capture folder! ") + u'\n' +
               QString::number(e.number) + u' ' + e.description);
  }
}

void Capture_Station::Heat_File_Made(int index, uint64_t token, const QString& path, int error,
                                     const QString& operation) {
  std::optional<Pending_Create>& pending = Edit_Pending(index).create;
  if (!pending || pending->token != token) return;
  const Pending_Create create = *pending;
  pending.reset();
  kv::Heat_Panel& p = Edit(index);
  if (error == 0) {
    g_Capture.Last_Captured_File = path;
    // A new heat has no segment yet.
    if (p.file_caption == path) {
      p.size_text = Size_Text(0, kv::qd3::kHeaderSize);
      Changed(index);
    }
    Send_Active_Heat_Message();
    Run_Waiting_For_File(index, create, std::nullopt);
    return;
  }
  // No heat: the panel is as it was before New file, and the same heat can
  // be created again.
  if (p.file_caption == path) {
    p.file_initiated = false;
    p.file_caption.clear();
    p.heat_time_text.clear();
    p.start_time_text.clear();
    p.size_text = QStringLiteral("0 MB");
    Changed(index);
  }
  --g_Capture.Init_Files_Count;
  if (operation == QLatin1String("create")) {
    Tell_Create_Failure(error, path);
  } else {
    kv::Trap(
        New_File_Location(), [&] { kv::Raise_File_Error(error, path); },
        QStringLiteral("The header of the new heat file did not reach the disk (%1 failed)")
            .arg(operation));
    kv::MsgBox(QStringLiteral("The header of the new heat file could not be written; no file was "
                              "created.") +
               QStringLiteral("\r\n") + path);
  }
  Run_Waiting_For_File(index, create, QStringLiteral("File not initiated!"));
}

void Capture_Station::Run_Waiting_For_File(int index, const Pending_Create& create,
                                           const std::optional<QString>& refusal) {
  for (const Follow_Up& f : create.after) {
    kv::Trap(New_File_Location(), [&] {
      switch (f.kind) {
        case Follow_Up::Kind::Start: {
          const kv::Heat_Answer answer = refusal
                                             ? kv::Heat_Answer{kv::Heat_Answer::Refused, *refusal}
                                             : Run_Start(index, f.remote, f.stamp, f.quiet);
          if (answer.kind == kv::Heat_Answer::Done) return;
          // The input that asked was told it was taken; its refusal follows.
          const QString text = answer.kind == kv::Heat_Answer::Already_Started
                                   ? kv::Already_Started_Text(kv::Panel_Caption(index))
                                   : answer.text;
          if (f.remote && Link_Connected())
            m_Link->Send_Refusal(text);
          else if (f.quiet)
            emit Notice(text);
          return;
        }
        case Follow_Up::Kind::Abort: {
          // Its start came before it, and was answered.
          const QString why = Start_Taken(index) ? Abort_Heat(index, f.remote)
                                                 : QStringLiteral("Heat not started!");
          if (why.isEmpty()) return;
          if (f.remote) {
            if (Link_Connected()) m_Link->Send_Refusal(why);
          } else {
            kv::MsgBox(why);
          }
          return;
        }
        case Follow_Up::Kind::Finish:
          if (!refusal) Finish_Heat(index, f.ctrl, f.alt);
          return;
      }
    });
  }
}

void Capture_Station::Fill_New_Header(cls_VideoFile_handler& file, const QString& heat_id) {
  file.Start_Lane_Zero(Truth(m_Heat_View.Preview_Lane_Zero));
  file.Capture_Info(m_Capture->Current_FriendlyName() + u' ' + m_Capture->Current_PropertyString());
  file.Event_name(kv::Station().Event_Name);
  file.Show_goalline(Truth(m_Heat_View.Preview_Show_Goal_Line));
  const Goal_Line_Coords& goal = m_Heat_View.Preview_Goal_Line;
  file.Set_Goal_Line(goal.x1, goal.y1, goal.x2, goal.y2);
  file.Lanes_flipped(Truth(m_Heat_View.Preview_Flip_Lanes));
  file.Num_Lanes(m_Heat_View.Lane_Num);
  file.Lanes_locked(Truth(true));
  file.Lanes_Visible(Truth(m_Heat_View.Preview_Show_Lanes));
  file.File_comment1(g_Program.JPEG_Report);
  for (int lane = 1; lane <= m_Heat_View.Lane_Num; ++lane) {
    const Cls_lane& marker = m_Heat_View.Lane_Objects.Item(lane);
    file.File_Lane_Pos(static_cast<int16_t>(lane), marker.X(), marker.Y());
  }
  file.Heat_ID(1, heat_id);
  file.Clear_Heats();
}
