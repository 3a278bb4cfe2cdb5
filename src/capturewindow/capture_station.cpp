// The station's panels and selections, and the three settings the capture
// window edits: event name, capture folder and timing correction.
#include "capturewindow/capture_station.h"

#include <QTimer>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/start_pc_link.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/vb.h"
#include "imaging/lane_settings.h"
#include "platform/dialog_provider.h"
#include "videofile/video_file_handler.h"

using kv::capwin::kForm;

namespace {

bool Valid_Panel(int index) {
  return index >= 0 && index < Capture_Station::kPanels;
}

void Check_Panel(int index) {
  if (!Valid_Panel(index)) vb::Raise(vb::kSubscript);
}

}  // namespace

Capture_Station::Capture_Station(View_State& heat_view, QObject* parent)
    : QObject(parent),
      m_Heat_View(heat_view),
      m_Capture_File(std::make_unique<cls_VideoFile_handler>()) {
  m_Capture_File->ID_string(kForm);
  m_File_Watch = new QTimer(this);
  m_File_Watch->setInterval(kFileWatchMs);
  connect(m_File_Watch, &QTimer::timeout, this, &Capture_Station::Check_Segment_File);
}

Capture_Station::~Capture_Station() {
  // What the writer still holds of this station's heats reaches the disk
  // while the station can still be told of a failure.
  try {
    if (m_Capture_File->File_open()) m_Capture_File->Close_File();
  } catch (...) {
  }
  m_Capture_File->Queue_Writes(false);
  kv::Write_Behind::Instance().Wait_All();
}

const kv::Heat_Panel& Capture_Station::Panel(int index) const {
  Check_Panel(index);
  return m_Panels[static_cast<size_t>(index)];
}

kv::Heat_Panel& Capture_Station::Edit(int index) {
  Check_Panel(index);
  return m_Panels[static_cast<size_t>(index)];
}

void Capture_Station::Set_Active_heat(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Set_Active_heat"), kForm), [&] {
    Check_Panel(index);
    if (index == m_Active_Capture_Heat) return;
    m_Active_Capture_Heat = index;
    emit Selections_Changed();
    Set_Active_Heat_Start(index);
  });
}

void Capture_Station::Set_Active_Heat_Start(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Set_Active_Heat_Start"), kForm), [&] {
    Check_Panel(index);
    m_Active_Start_Heat = index;
    emit Selections_Changed();
    Send_Active_Heat_Message();
  });
}

void Capture_Station::Forget_Panels() {
  End_Running_Segment();
  // What waits for the writer is told and recorded before the panels go.
  Settle_Pending();
  m_Pending = {};
  m_Panels = {};
  m_Active_Capture_Heat = kNoPanel;
  m_Active_Start_Heat = 0;
  for (int i = 0; i < kPanels; ++i) Changed(i);
  emit Selections_Changed();
}

void Capture_Station::Set_Heat_ID(int index, const QString& id) {
  Edit(index).heat_id = id;
}

void Capture_Station::Update_File_Size(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Update_File_Size"), kForm), [&] {
    kv::Heat_Panel& p = Edit(index);
    if (p.file_caption.isEmpty()) {
      p.size_text = QStringLiteral("0 MB");
    } else if (Create_Pending(index)) {
      p.size_text = Start_Waits_Text();
    } else if (m_Gone_Files.contains(p.File_Path())) {
      // The path may name another file now: it is not looked at.
      p.size_text = Gone_Text();
    } else {
      // A missing file raises here and the label keeps its text.
      p.size_text = Size_Text(m_Capture_File->Current_Segments_num(),
                              Non_dependant::File_Size(p.File_Path()));
    }
    Changed(index);
  });
}

QString Capture_Station::Size_Text(int16_t segments, int64_t bytes) {
  return QString::number(segments) + u'/' +
         Non_dependant::Decimal_Text(static_cast<double>(bytes) / 1048576.0, 1) +
         QStringLiteral("MB");
}

void Capture_Station::Arrange_Frames() {
  for (int i = 0; i < kPanels; ++i) Update_File_Size(i);
}

bool Capture_Station::Link_Connected() const {
  return m_Link && m_Link->Connected();
}

void Capture_Station::Send_Active_Heat_Message() {
  if (m_Link) m_Link->Send_Active_Heat_Message();
}

void Capture_Station::Close_Capture_File() {
  End_Running_Segment();
  if (m_Capture_File->File_open()) m_Capture_File->Close_File();
  m_Capture_File->Queue_Writes(false);
  // Nothing the writer holds is lost when the program ends next, and what
  // it reports back (a start kept, a heat finished) is recorded and told.
  Settle_Pending();
  Handle_Write_Failures();
}

void Capture_Station::Settle_Pending() {
  // A start the heat file took goes on to [active_heats], and what follows
  // it may write again: until neither writer has anything left (a report
  // that cannot run now, inside a box, ends the wait).
  for (int round = 0; round < 100; ++round) {
    kv::Write_Behind::Instance().Wait_All();
    Run_Writer_Reports();
    Non_dependant::Wait_Settings_Written();
    bool pending = false;
    for (const Panel_Pending& p : m_Pending) pending = pending || p.start || p.finish || p.create;
    std::lock_guard lock(m_Reports_Mutex);
    if (!pending && m_Writer_Reports.empty()) return;
  }
}

// ---------------------------------------------------------------- settings

void Capture_Station::Load_Heat_View() {
  Module_Kavelund::Load_Lane_Settings(m_Heat_View);
  Module_Kavelund::Load_options(m_Heat_View);
}

QString Capture_Station::Event_Name() const {
  return kv::Station().Event_Name;
}

void Capture_Station::Load_Event_name() {
  kv::Trap(kv::OfSub(QStringLiteral("Load_Event_name"), kForm), [&] {
    QString ini = g_Program.Ini_File_Path;
    kv::Station().Event_Name = Non_dependant::Read_Ini_String(
        QStringLiteral("Canoe"), QStringLiteral("event_name"), ini, QStringLiteral("NOEVENT"));
    emit Event_Name_Changed();
  });
}

void Capture_Station::save_Event(const QString& typed) {
  kv::Trap(kv::OfForm(QStringLiteral("save_event"), kForm), [&] {
    Non_dependant::Set_Ini_String(QStringLiteral("Canoe"), QStringLiteral("event_name"), typed,
                                  g_Program.Ini_File_Path);
    Load_Event_name();
  });
}

void Capture_Station::Load_capture_folder() {
  kv::Trap(kv::OfSub(QStringLiteral("Load_capture_folder"), kForm), [&] {
    QString ini = g_Program.Ini_File_Path;
    m_Capture_Folder = Non_dependant::Read_Ini_String(
        QStringLiteral("canoe"), QStringLiteral("save_folder1"), ini, QString());
    if (m_Capture_Folder == QLatin1String("N/A")) m_Capture_Folder = QStringLiteral("NoFolder");
    emit Capture_Folder_Changed();
  });
}

void Capture_Station::Choose_Capture_Folder() {
  kv::Trap(kv::OfForm(QStringLiteral("Lbl_capture_folder_Click"), kForm), [&] {
    // The browser starts in the replay side's current folder.
    QString ini = g_Program.Ini_File_Path;
    QString start = Non_dependant::Read_Ini_String(QStringLiteral("Canoe"),
                                                   QStringLiteral("last_dir"), ini, QString());
    if (start == QLatin1String("N/A")) start.clear();
    const QString chosen = kv::Dialogs().FolderName(QStringLiteral("Capture folder"), start);
    if (chosen.isEmpty()) return;
    Non_dependant::Set_Ini_String(QStringLiteral("Canoe"), QStringLiteral("last_dir"), chosen,
                                  g_Program.Ini_File_Path);
    Non_dependant::Set_Ini_String(QStringLiteral("Canoe"), QStringLiteral("save_folder1"), chosen,
                                  g_Program.Ini_File_Path);
    Load_capture_folder();
  });
}

void Capture_Station::Enter_Timing_Correction() {
  kv::Trap(kv::OfForm(QStringLiteral("item_timing_correction_Click"), kForm), [&] {
    const std::optional<QString> answer = kv::Dialogs().InputBox(
        QStringLiteral("Enter new timing correction"), QStringLiteral("Kavelund timing"),
        QString::number(kv::Station().Timing_Correction));
    // Cancel and an answer that is no whole number are type mismatches:
    // reported, and nothing changes.
    bool ok = false;
    const int32_t value = answer ? answer->trimmed().toInt(&ok) : 0;
    if (!ok) vb::Raise(vb::kTypeMismatch);
    kv::Station().Timing_Correction = value;
    Non_dependant::Set_Ini_String(QStringLiteral("Settings"), QStringLiteral("timingcorrection"),
                                  QString::number(value), g_Program.Ini_File_Path);
  });
}
