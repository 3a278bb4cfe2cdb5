#pragma once
// The live preview: the camera's cropped picture as high as the screen
// allows, with lane markers, goal line and top delimiter drawn over it, and
// the options panel in which they are set up before a heat and saved as
// settings. It never reads frames itself: the capture window's frame
// handler hands it every second camera picture (Live_Preview). Closing it
// unloads it (the window deletes itself after its close event); what was set
// up stays in memory for the next heat file.
#include <QSize>
#include <QWidget>

#include "capture/lane_editing.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class Preview_Picture;
class cDIBSection;
class cls_VideoFile_handler;
class View_State;

class Frm_fullscreen : public QWidget {
  Q_OBJECT
 public:
  // Loads the window hidden: sizes, settings, options, lane count, first lane,
  // all into `view` (the live preview's, which it edits).
  explicit Frm_fullscreen(View_State& view, QWidget* parent = nullptr);
  ~Frm_fullscreen() override;

  // The replay file whose lane lock is honoured while editing.
  void Replay_File(cls_VideoFile_handler* file) { m_Editor.Replay_File(file); }

  // ---- Public operations ----
  // Shows a camera picture (crop, or the turned picture) with the overlay
  // and asks for a repaint; returns without waiting for it.
  void Paint_Picture(const cDIBSection& picture);
  void Save_Options();
  // Made as high as the screen; g_Current_File.Max_Picture_Height measured (always).
  void Form_MaxHeight();
  // Overlay, picture and window sized to the capture's crop as shown (turned
  // back for a turned camera), proportions kept.
  void Set_Preview_Size();
  // The camera picture's size in picture pixels: the crop, or the size of the
  // last picture painted when that differs.
  QSize Picture_Size() const { return m_Picture; }
  // The settings window's crop choice; the size is taken at the next
  // Set_Preview_Size.
  void Set_Display_Crop(int16_t width, int16_t height);
  void Set_Num_lanes(int16_t count);
  void Preview_Refresh();
  void Set_Options();
  // Redraws the overlay over the last picture.
  void Preview_Graphics();
  void Save_GoalLine();
  void Save_Lanes();
  void Reset_lane_Positions();
  void Reset_Goal_line();

  float Display_Scale() const { return m_Display_Scale; }
  bool Moved() const { return m_Editor.Moved(); }
  Lane_Editor& Editor() { return m_Editor; }

  // ---- Handlers ----
  void Form_Activate();
  void Form_Resize();
  void Cmd_save_options_Click();
  void Command_close_Click();
  void item_full_preview_Click();
  void item_reset_positions_Click();
  void item_reset_goal_line_Click();
  void UpDown_Lanes_MouseUp();
  void Option_first_lane_Click(int index);
  void Picture_preview_MouseDown(int button, float x, float y);
  void Picture_preview_MouseMove(int button, float x, float y);
  void Picture_preview_MouseUp();

  // ---- Controls ----
  Preview_Picture* Picture_preview = nullptr;
  QLabel* Lbl_lanes_locked = nullptr;
  QGroupBox* Frame_form_options = nullptr;
  QGroupBox* Frm_Lane_Options = nullptr;
  QCheckBox* Chk_Show_lanemarks = nullptr;
  QCheckBox* Chk_Flip_Lanemarks = nullptr;
  QCheckBox* Check_top_delim = nullptr;
  QCheckBox* Chk_rotate = nullptr;
  QGroupBox* Frm_lanes = nullptr;
  QSpinBox* UpDown_Lanes = nullptr;
  QLabel* Lbl_num_lanes = nullptr;
  QGroupBox* Frame_ln_start = nullptr;
  QRadioButton* Option_first_lane[2] = {};
  QGroupBox* Frame_Goalline_options = nullptr;
  QCheckBox* Chk_Show_Goalline = nullptr;
  QGroupBox* Frame_Cmd_buttons = nullptr;
  QPushButton* Cmd_save_options = nullptr;
  QPushButton* Command_close = nullptr;
  QPushButton* Command_menu = nullptr;

  QMenu* menu_form = nullptr;
  QAction* item_full_preview = nullptr;
  QAction* item_reset_positions = nullptr;
  QAction* item_reset_goal_line = nullptr;
  QAction* item_Zoom = nullptr;
  QAction* item_close = nullptr;
  QAction* item_maximize = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* item_sizes = nullptr;
  QAction* item_picture_sizes = nullptr;

 signals:
  // The window has been closed (unloaded); it deletes itself afterwards.
  void Unloaded();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build_Controls();
  void Build_Menus();
  void Form_Load();
  void Form_QueryUnload();
  void Set_Inner_Height(int height);
  void Check_Changed(QCheckBox* box);
  // Overlay, editor, picture box and window for pictures of this size.
  void Take_Picture_Size(const QSize& size);
  void menu_form_Popup();
  void item_sizes_Click();
  void item_picture_sizes_Click();

  View_State& m_View;
  Lane_Editor m_Editor;
  QSize m_Picture;
  float m_Display_Scale = 1;
  bool m_Resizing = false;
};
