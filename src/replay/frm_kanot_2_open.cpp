// Frm_kanot_2: opening and closing a video file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "core/error_trap.h"
#include "core/kavelund_globals.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_neighbours.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_state.h"
#include "videofile/video_file_handler.h"

namespace {

const QString kForm = QStringLiteral("Frm_kanot_2");
const QString kCrLf = QStringLiteral("\r\n");

// Code that moves the slider shows the position itself afterwards.
void Set_Slider_Quietly(QSlider* slider, int value) {
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

}  // namespace

void Frm_kanot_2::Handle_Open_File(const QString& file_name) {
  kv::Trap(kv::OfForm(QStringLiteral("Handle_Open_File"), kForm), [&] {
    Module_dependant::Trace_Text(QStringLiteral("*Handle_Open_File, filename = ") + file_name);
    Field_Mode = true;
    Auto_Lane_Count = 0;
    Close_File();
    if (item_zoom->isChecked()) {
      item_zoom->setChecked(false);
      Zoom_On = false;
      QApplication::restoreOverrideCursor();
    }
    Picture_large->Cls();
    Clear_Results();
    P_Large_refresh();

    QString name = file_name;
    if (name.isEmpty()) {
      QString ini = g_Ini_File_Path;
      QString folder = Non_dependant::Read_Ini_String(QStringLiteral("Canoe"),
                                                      QStringLiteral("last_dir"), ini, QString());
      // No folder stored yet reads "N/A": the dialog then starts at home,
      // not in a folder of that name.
      if (folder == QLatin1String("N/A")) folder.clear();
      name = kv::Dialogs().OpenFileName(QStringLiteral("Open"), folder,
                                        QStringLiteral("Kavelund Files (*.qd3)"));
      mTrace::Trace_Items({QStringLiteral("*FK2 CommonDialog, filename = ") + name});
    }
    Current_File = name;
    if (Current_File.isEmpty()) return;
    if (!Module_dependant::FileExists(Current_File)) {
      kv::MsgBox(QStringLiteral("File does not exist!") + kCrLf + Current_File, kv::vbOKOnly);
      return;
    }
    Non_dependant::Write_Ini_String(QStringLiteral("Canoe"), QStringLiteral("last_dir"),
                                    Non_dependant::ParsePath(Current_File, 16, true),
                                    g_Ini_File_Path);
    Open_multi_file(Current_File);

    cls_VideoFile_handler& file = Replay_File();
    if (file.File_num() > 0 && file.num_Frames() == 0) {
      file.Close_File();
      Update_Form_Caption();
      kv::MsgBox(Current_File + kCrLf + QStringLiteral("No video frames in this file!"),
                 kv::vbOKOnly);
      return;
    }
    if (!file.File_open()) return;

    g_Goal_Line_Source = 10;
    const int16_t lanes = file.Lane_count();
    if (lanes > 0) g_Lane_Count = lanes;
    if (file.XML_Header().Marathon_mode() == QStringLiteral("y")) {
      g_Marathon_File = true;
    } else {
      g_Marathon_File = false;
      Load_Lanes_from_File();
    }
    Redraw_Overlay = true;
    Delta_Reference = 0;
    Set_Focus();
    File_Rotated = file.RGB_Rotated();
    g_Show_Goal_Line = file.Show_goalline();
    Chk_Show_Goalline->setChecked(g_Show_Goal_Line);
    Chk_Flip_Lanemarks->setChecked(file.Lanes_flipped());
    g_Show_Lanes = file.Lanes_Visible();
    Chk_Show_lanemarks->setChecked(g_Show_Lanes);
    Label_heatID->setText(file.Heat_ID(1));
    Label_heatID->setToolTip(file.File_name());
    const int32_t start = file.Start_local_Mill_Time(1);
    Label_start_time->setText(Non_dependant::Display_Mill_Time(start, false).left(9));
    Replay_Neighbours().original_start_time(start);
    if (!g_Marathon_File) {
      Replay_Neighbours().complete_result_array();
      Set_Captions();
    }
    Module_Kavelund::Clear_Graphics();
    New_Graphics();
    Set_Slider_Quietly(Slider_play, 1);
    Slider_play_Scroll();
    Replay_Neighbours().goto_field(0);
    Lbl_delta_time_Click();
    if (item_use_size->isChecked()) {
      QString ini = g_Ini_File_Path;
      const auto place = Replay_Rules::Parse_Form_Place(Non_dependant::Read_Ini_String(
          QStringLiteral("settings"), QStringLiteral("lastformpos"), ini, QStringLiteral("N/A")));
      if (place) {
        move(place->left / 15, place->top / 15);
        resize(width(), place->height / 15);
      }
    }
    Initialize_Obj_Line();
    Form_Resize();
    if (g_Marathon_Mode) {
      if (QWidget* results = Replay_Neighbours().results_window()) results->hide();
    }
  });
}

void Frm_kanot_2::Open_multi_file(const QString& file_name) {
  kv::Trap(kv::OfForm(QStringLiteral("Open_multi_file"), kForm), [&] {
    if (file_name.isEmpty()) return;
    cls_VideoFile_handler& file = Replay_File();
    file.Close_File();
    g_File_Goal_Line = {};
    file.Set_Screen_HDC(Picture_large->DC());
    file.File_name(file_name);
    file.Open_RGB_File();
    if (!file.File_open()) return;
    if (!file.XML_Header().is_Kavelund()) {
      file.Close_File();
      kv::MsgBox(QStringLiteral("Not a valid kaveLund file!"), kv::vbOKOnly);
      return;
    }
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    file.Get_Goalline(x1, y1, x2, y2);
    Module_Kavelund::Take_File_Goal_Line(x1, y1, x2, y2);
    g_File_Frame_Width = file.Width();
    g_File_Frame_Height = file.Height();
    const bool rotated = file.RGB_Rotated();
    g_Video_Width = rotated ? g_File_Frame_Height : g_File_Frame_Width;
    g_Video_Height = rotated ? g_File_Frame_Width : g_File_Frame_Height;
    Replay_Overlay::Create_obj_Graphics();
    const Frame_Timebase timebase = file.Timebase();
    Field_Mode = timebase.By_Field();

    {
      const QSignalBlocker block(Slider_play);
      Slider_play->setMinimum(1);
    }
    Set_Picture_Size();
    // The frames the reader found in the file: a heat cut short, or one whose
    // header counts fewer records than it holds, steps through its whole
    // records only.
    const Replay_Rules::Slider_Range range = Replay_Rules::Slider_Range_For(
        timebase, file.QD3_Num_fields(), file.QD3_Num_fields(), Slider_play->minimum());
    if (range.changed) {
      const QSignalBlocker block(Slider_play);
      Slider_play->setMaximum(range.maximum);
      Label_video_field->setText(range.label);
    }
    Set_Slider_Quietly(Slider_play, Slider_play->minimum());
    Lbl_Frame_size->setText(Replay_Rules::Frame_Size_Text(g_Video_Width, g_Video_Height, rotated));
    Set_Focus();
    Update_Form_Caption();
    Lbl_filesize->setText(Replay_Rules::File_Size_Text(file.Segments_Num(), file.File_size()));
    Redraw_Overlay = true;
  });
}

void Frm_kanot_2::Load_Lanes_from_File() {
  cls_VideoFile_handler& file = Replay_File();
  Module_Kavelund::Load_Lanes_From_Header(
      file.Lane_count(), file.Start_lane(), [&file](int16_t i) { return int32_t(file.LaneX(i)); },
      [&file](int16_t i) { return int32_t(file.LaneY(i)); });
}

void Frm_kanot_2::Clear_Results() {
  kv::Trap(kv::OfForm(QStringLiteral("Clear_Results"), kForm),
           [] { Replay_Neighbours().clear_results(); });
}

void Frm_kanot_2::Close_File() {
  kv::Trap(kv::OfForm(QStringLiteral("Close_File"), kForm), [this] {
    cls_VideoFile_handler& file = Replay_File();
    if (!file.File_open()) return;
    file.Close_File();
    file.File_name(QString());
    Set_Slider_Quietly(Slider_play, Slider_play->minimum());
    Current_File.clear();
    Clear_File_Labels();
    Update_Form_Caption();
    Replay_Neighbours().clear_lane_results();
    Set_Captions();
    Module_Kavelund::Load_Lane_Settings();
    if (Replay_Neighbours().auto_detect_visible()) Replay_Neighbours().clear_auto_detect_labels();
  });
}

void Frm_kanot_2::item_close_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_close_Click"), kForm), [this] {
    Close_File();
    // Also after an open that failed half-way, which leaves its size labels.
    Clear_File_Labels();
    Clear_Results();
    Replay_Neighbours().clear_heat_data();
    Update_Form_Caption();
    Picture_large->Cls();
    P_Large_refresh();
  });
}

void Frm_kanot_2::item_open_Click() {
  Module_dependant::Trace_Text(QStringLiteral("*FK2 item_open_click"));
  Handle_Open_File(QString());
}

void Frm_kanot_2::item_open_last_Click() {
  Module_dependant::Trace_Text(QStringLiteral("*FK2 item_open_last_Click"));
  if (g_Last_Captured_File != QStringLiteral("N/A"))
    Handle_Open_File(g_Last_Captured_File);
  else
    kv::MsgBox(QStringLiteral("Sorry, no last capture info stored!"), kv::vbOKOnly);
}

void Frm_kanot_2::Open_last_File() {
  Module_dependant::Trace_Text(QStringLiteral("*Open_last_File"));
  if (!Module_dependant::FileExists(g_Last_Captured_File)) {
    kv::MsgBox(QStringLiteral("No last file known!"), kv::vbOKOnly);
  } else if (Non_dependant::File_Size(g_Last_Captured_File) <= 1048575) {
    kv::MsgBox(QStringLiteral("Empty file!"), kv::vbOKOnly);
  } else {
    Handle_Open_File(g_Last_Captured_File);
  }
}

void Frm_kanot_2::Clear_File_Data() {
  kv::Trap(kv::OfForm(QStringLiteral("Clear_File_Data"), kForm), [this] {
    Picture_large->Cls();
    P_Large_refresh();
    Clear_File_Labels();
    QApplication::processEvents();
  });
}

void Frm_kanot_2::Clear_File_Labels() {
  for (QLabel* label : {Lbl_frameno, Lbl_elapsed_time, Lbl_delta_time, Lbl_Frame_size, Lbl_filesize,
                        Label_heatID, Label_start_time})
    label->clear();
  Label_heatID->setToolTip(QString());
}
