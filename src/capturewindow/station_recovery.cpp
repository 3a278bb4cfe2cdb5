// The capture station's recovery of heats left started by a run that ended
// abnormally; the window's first activation offers them back.
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/dialog_provider.h"

void Capture_Station::Reload_Heat(int index, const kv::Active_Heat_Value& heat) {
  kv::Trap(kv::OfForm(QStringLiteral("Check_for_Active_Heats"), kv::capwin::kForm), [&] {
    kv::Heat_Panel& p = Edit(index);
    p.file_caption = heat.path;
    p.name_colour = kv::Heat_Name_Colour::kRed;
    p.start_local = heat.start_local;
    p.heat_id = heat.heat_id;
    p.start_time_text = Non_dependant::Display_Time_Of_Day(heat.start_local);
    p.file_initiated = true;
    // The record size stays with this heat: its own file holds it since its
    // start, and its segments take it from there, whichever panel the
    // capture file object served last.
    p.jpeg_room = heat.jpeg_room;
    Changed(index);
    Set_Active_heat(index);
    if (!Module_dependant::FileExists(heat.path)) {
      kv::MsgBox(kv::Panel_Caption(index) + QStringLiteral(": Error! Can't find file!\r\n") +
                 heat.path);
      return;
    }
    // The abnormal end left records the header does not count (and perhaps
    // one cut short): they are counted before anything reads the file.
    const std::optional<Aligned_Heat> file = Align_Heat_File(heat.path);
    if (!file) return;
    kv::Heat_Panel& q = Edit(index);
    q.size_text = Size_Text(file->segments, Non_dependant::File_Size(heat.path));
    if (file->room > 0) q.jpeg_room = file->room;
    if (!file->started) {
      // Its start never reached the file, so it was never told: the heat
      // comes back as New file leaves one, to be started again.
      q.start_local = 0;
      q.heat_time_text = Non_dependant::Display_Mill_Time(0, false);
      q.start_time_text = q.heat_time_text;
      q.name_colour = kv::Heat_Name_Colour::kBlack;
      kv::Write_Active_Heat(index, heat.path);
      Module_eventlog::Log_Event(QStringLiteral(" Heat taken back not started, its file holds no "
                                                "start: ") +
                                 heat.path);
    }
    Changed(index);
  });
}

void Capture_Station::Align_Aborted_Heats() {
  for (int panel = 0; panel < kPanels; ++panel) {
    kv::Trap(kv::OfForm(QStringLiteral("Check_for_Active_Heats"), kv::capwin::kForm), [&] {
      const QString path = kv::Aborted_Heat(panel);
      if (path.isEmpty() || !Module_dependant::FileExists(path)) return;
      const std::optional<Aligned_Heat> file = Align_Heat_File(path, true);
      if (!file || !file->start_taken_out) return;
      Module_eventlog::Log_Event(
          QStringLiteral(" Start taken out of an aborted heat, the abort had not reached its "
                         "file: ") +
          path);
    });
  }
}

bool Capture_Station::Started_Heats_Left() const {
  return kv::Check_for_Active_Heats();
}

void Capture_Station::Reload_Started_Heats() {
  for (const kv::Recovered_Heat& heat : kv::Started_Heats()) Reload_Heat(heat.panel, heat.value);
}

void Capture_Station::Forget_Started_Heats() {
  kv::Delete_Heat_ini_entries();
}
