// Frm_kanot_2: opening and closing a video file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

// An empty name asks the operator through the open dialog, and a named file opens directly. The
// steps run in order: the name is checked, play stops, the old heat is closed and cleared, the
// file opens, and then the window takes the file's view, labels, results and first frame.
void Frm_kanot_2::Handle_Open_File(const QString& file_name) {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Open_File"), kForm), [&] {
    Module_dependant::Trace_Text(QStringLiteral("*Handle_Open_File, filename = ") + file_name);
    // A named file that is not there opens nothing and closes nothing: the
    // heat on screen stays (its results and the marathon entry shown with it).
    if (!file_name.isEmpty() && !Module_dependant::FileExists(file_name)) {
      kv::MsgBox(QStringLiteral("File does not exist!") + kCrLf + file_name, kv::vbOKOnly);
      return;
    }
    // Play stops and the old heat closes before anything new opens, so the play loop never draws a
    // heat that is being replaced.
    emit Play_Stop_Wanted();
    station_.Field_Mode(true);
    emit Auto_Lanes_Reset_Wanted();
    Close_File();
    if (item_zoom->isChecked()) {
      item_zoom->setChecked(false);
      Zoom_On = false;
      // This runs only when zoom was checked, so an override cursor is popped only while zoom is
      // on.
      QApplication::restoreOverrideCursor();
    }
    Picture_large->Cls();
    Clear_Results();
    // The closed heat's ID and start go with it, whether or not another
    // heat opens in its place.
    emit Clear_Heat_Data_Wanted();
    P_Large_refresh();

    QString name = file_name;
    if (name.isEmpty()) {
      name =
          kv::Dialogs().OpenFileName(QStringLiteral("Open"), station_.Settings().Last_Open_Folder(),
                                     QStringLiteral("Kavelund Files (*.qd3)"));
      mTrace::Trace_Items({QStringLiteral("*FK2 CommonDialog, filename = ") + name});
    }
    // The station gets the name before the empty check, so a cancelled dialog hands it the empty
    // name too and leaves the window cleared with no heat.
    station_.Current_File(name);
    if (name.isEmpty()) return;
    // This second check covers the name the dialog returned, which the first check never saw.
    if (!Module_dependant::FileExists(name)) {
      kv::MsgBox(QStringLiteral("File does not exist!") + kCrLf + name, kv::vbOKOnly);
      return;
    }
    // This value is what the dialog starts in on the next open.
    station_.Settings().Set_Last_Open_Folder(Non_dependant::ParsePath(name, 16, true));
    Open_multi_file(name);

    // A file with no frames still updates the caption, but no slider position, graphics or results
    // are set for it.
    if (station_.Check_Frames() == Replay_Station::Open_Result::No_Frames) {
      Update_Form_Caption();
      kv::MsgBox(name + kCrLf + QStringLiteral("No video frames in this file!"), kv::vbOKOnly);
      return;
    }
    // When Open_multi_file refused the file, nothing further is shown.
    if (!File_Shown()) return;

    cls_VideoFile_handler& file = station_.File();
    station_.Take_File_View();
    Redraw_Overlay = true;
    Set_Focus();
    Chk_Show_Goalline->setChecked(station_.View().Show_Goal_Line);
    Chk_Flip_Lanemarks->setChecked(file.Lanes_flipped());
    Chk_Show_lanemarks->setChecked(station_.View().Show_Lanes);
    Show_Heat_ID();
    const int32_t start = file.Start_local_Mill_Time(1);
    Label_start_time->setText(Non_dependant::Display_Time_Of_Day(start, false));
    emit Original_Start_Time_Shown(start);
    // Only non-marathon files fill the results and set their captions.
    if (!g_Current_File.Marathon_File) {
      emit Fill_Results_Wanted();
      Set_Captions();
    }
    Module_Kavelund::Clear_Graphics();
    New_Graphics();
    // Position 1 is the slider's minimum set by Open_multi_file; Slider_play_Scroll is called
    // directly so that the first frame is shown.
    Set_Slider_Quietly(Slider_play, 1);
    Slider_play_Scroll();
    emit Goto_Field_Wanted(0);
    Lbl_delta_time_Click();
    if (item_use_size->isChecked()) Take_Stored_Place();
    Initialize_Obj_Line();
    Form_Resize();
    // In marathon mode the results window is hidden after the layout is done.
    if (station_.Settings().Marathon_Mode) {
      if (QWidget* results = Results_Window()) results->hide();
    }
  });
}

// The file opens into the large picture's device context. Only a non-Kavelund file gets a message;
// any other result that is not Opened returns silently.
void Frm_kanot_2::Open_multi_file(const QString& file_name) {
  kv::Trap(kv::OfForm(QStringLiteral("Open_multi_file"), kForm), [&] {
    if (file_name.isEmpty()) return;
    const Replay_Station::Open_Result opened = station_.Open(file_name, Picture_large->DC());
    if (opened == Replay_Station::Open_Result::Not_Kavelund)
      kv::MsgBox(QStringLiteral("Not a valid kaveLund file!"), kv::vbOKOnly);
    if (opened != Replay_Station::Open_Result::Opened) return;

    {
      // Signals are blocked so that moving the minimum fires no scroll handler while the range is
      // half set.
      const QSignalBlocker block(Slider_play);
      Slider_play->setMinimum(1);
    }
    // The picture size is set before the range, because the range is derived from the slider's
    // minimum.
    Set_Picture_Size();
    const Replay_Rules::Slider_Range range = station_.Slider_Range(Slider_play->minimum());
    // The maximum and the field label change only when the station reports a new range.
    if (range.changed) {
      const QSignalBlocker block(Slider_play);
      Slider_play->setMaximum(range.maximum);
      Label_video_field->setText(range.label);
    }
    Set_Slider_Quietly(Slider_play, Slider_play->minimum());
    Lbl_Frame_size->setText(station_.Frame_Size_Text());
    Set_Focus();
    Update_Form_Caption();
    Lbl_filesize->setText(station_.File_Size_Text());
    Redraw_Overlay = true;
  });
}

// Any fault in the receivers of the signal is caught under this method's name.
void Frm_kanot_2::Clear_Results() {
  kv::Trap(kv::OfForm(QStringLiteral("Clear_Results"), kForm),
           [this] { emit Clear_Results_Wanted(); });
}

void Frm_kanot_2::Close_File() {
  kv::Trap(kv::OfForm(QStringLiteral("Close_File"), kForm), [this] {
    // When the station reports no close, the slider, labels and captions are left as they are.
    if (!station_.Close()) return;
    // The slider keeps no range of the closed heat: End, the page keys and
    // the wheel have nowhere to go until the next heat sets its own.
    {
      const QSignalBlocker block(Slider_play);
      // With the maximum equal to the minimum, the range holds a single position.
      Slider_play->setMaximum(Slider_play->minimum());
    }
    Set_Slider_Quietly(Slider_play, Slider_play->minimum());
    Clear_File_Labels();
    Update_Form_Caption();
    Set_Captions();
    // The detection labels are cleared only while detection is shown.
    if (Detection_Visible()) emit Detection_Labels_Clear_Wanted();
  });
}

void Frm_kanot_2::item_close_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_close_Click"), kForm), [this] {
    emit Play_Stop_Wanted();
    Close_File();
    // Also after an open that failed half-way, which leaves its size labels.
    Clear_File_Labels();
    Clear_Results();
    emit Clear_Heat_Data_Wanted();
    Update_Form_Caption();
    Picture_large->Cls();
    P_Large_refresh();
  });
}

void Frm_kanot_2::item_open_Click() {
  Module_dependant::Trace_Text(QStringLiteral("*FK2 item_open_click"));
  // Passing an empty name makes Handle_Open_File open the dialog.
  Handle_Open_File(QString());
}

void Frm_kanot_2::item_open_last_Click() {
  Module_dependant::Trace_Text(QStringLiteral("*FK2 item_open_last_Click"));
  // Only the "N/A" value is refused here; any other name goes to Handle_Open_File, which checks
  // that the file exists.
  if (g_Capture.Last_Captured_File != QStringLiteral("N/A"))
    Handle_Open_File(g_Capture.Last_Captured_File);
  else
    kv::MsgBox(QStringLiteral("Sorry, no last capture info stored!"), kv::vbOKOnly);
}

void Frm_kanot_2::Open_last_File() {
  Module_dependant::Trace_Text(QStringLiteral("*Open_last_File"));
  if (!Module_dependant::FileExists(g_Capture.Last_Captured_File)) {
    kv::MsgBox(QStringLiteral("No last file known!"), kv::vbOKOnly);
  } else if (Non_dependant::File_Size(g_Capture.Last_Captured_File) <= 1048575) {
    kv::MsgBox(QStringLiteral("Empty file!"), kv::vbOKOnly);
  } else {
    Handle_Open_File(g_Capture.Last_Captured_File);
  }
}

void Frm_kanot_2::Clear_File_Data() {
  kv::Trap(kv::OfForm(QStringLiteral("Clear_File_Data"), kForm), [this] {
    Picture_large->Cls();
    P_Large_refresh();
    Clear_File_Labels();
    // Pending events run so the cleared picture and labels are painted before the caller goes on.
    QApplication::processEvents();
  });
}

void Frm_kanot_2::Show_Heat_ID() {
  kv::Trap(kv::OfForm(QStringLiteral("Show_Heat_ID"), kForm), [this] {
    if (!File_Shown()) return;
    cls_VideoFile_handler& file = station_.File();
    // The ID shown is the file's heat 1, and the tooltip carries the file's name.
    Label_heatID->setText(file.Heat_ID(1));
    Label_heatID->setToolTip(file.File_name());
  });
}

void Frm_kanot_2::Clear_File_Labels() {
  // All seven file labels are emptied, and the heat ID's tooltip with them.
  for (QLabel* label : {Lbl_frameno, Lbl_elapsed_time, Lbl_delta_time, Lbl_Frame_size, Lbl_filesize,
                        Label_heatID, Label_start_time})
    label->clear();
  Label_heatID->setToolTip(QString());
}
