#pragma once
// "HDMI performance": watches the camera feed while the capture station runs:
// the scrolling plot of the time between frames, frames received against
// those a steady 25 fps source would have sent, the source's format and
// frame-rate range, and the PC's data. While it is visible the capture
// station's performance feed reaches HDMI_event once per camera frame; its
// "Hide  Form" asks the capture window to hide it (Hide_Wanted).
#include <QTimer>
#include <QWidget>

#include "capture/capture_performance.h"
#include "capture/window_snapshot.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
namespace kv {
class PictureBox;
}

class Form_HDMI_performance : public QWidget {
  Q_OBJECT

 public:
  explicit Form_HDMI_performance(QWidget* parent = nullptr);

  void Plot_Delta(int32_t delta);
  void Get_Start() { Reset_Counters(); }
  void Reset_Counters();
  void Get_Prop() {}
  // One camera frame, `delta` ms after the one before (the tick is not used).
  void HDMI_event(int32_t tick, int32_t delta);
  void Command_copy_to_clipboard_Click();
  void Show_Properties(const QString& text);
  void Command_Hide_Me_Click() { emit Hide_Wanted(); }
  void Command_Print_Form_Click();
  void Form_Activate();
  void HDMI_Dimensions(const QString& text);
  void Draw_lines();
  void Plot_Lines();
  void Form_QueryUnload();
  // The menu item's second click: gone, and shown again afresh.
  void Unload();
  void item_copy_to_clipboard_Click();
  void item_print_form_Click() { Command_Print_Form_Click(); }
  void item_random_delta_Click();
  void Label_frames_lost_Click() { Reset_Counters(); }
  void Timer_delta_Timer();
  void Fill_min_max_fps(const QString& text);

  const kv::Capture_Performance& Counters() const { return m_Counters; }
  const QImage& Plot_Picture() const { return m_Plot.Picture(); }

  kv::PictureBox* Picture_Delta_Scroll = nullptr;
  kv::PictureBox* Picture_Scale = nullptr;
  QGroupBox* Frame_performance = nullptr;
  QLabel* Label_Frames_received = nullptr;
  QLabel* Label_frames_Calculated = nullptr;
  QLabel* Label_frames_lost = nullptr;
  QLabel* Lbl_PC_info = nullptr;
  QLabel* Label_Windows_version = nullptr;
  QLabel* Label_prop = nullptr;
  QLabel* Label_HDMI_dimensions = nullptr;
  QLabel* Label_min_max_fps = nullptr;
  QTimer* Timer_delta = nullptr;
  QPushButton* Command_copy_to_clipboard = nullptr;
  QPushButton* Command_Print_Form = nullptr;
  QPushButton* Command_Hide_Me = nullptr;
  QMenuBar* Menu_bar = nullptr;
  QMenu* menu_form = nullptr;
  QAction* item_copy_to_clipboard = nullptr;
  QAction* item_print_form = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* item_random_delta = nullptr;

 signals:
  // "Hide  Form": the capture window hides it and clears its menu mark.
  void Hide_Wanted();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build_Menus();
  void Show_Counters();

  kv::Capture_Performance m_Counters;
  kv::Delta_Plot m_Plot;
  int m_Scale_Text_Width = 0;
  int m_Scale_Text_Height = 0;
  kv::Clipboard_Picture m_Clipboard;
};
