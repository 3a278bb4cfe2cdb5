#pragma once
// Frm_kanot_2, the replay window and the program's main window: the large
// picture of the open video file at the left, the controls frame at the
// right, the results window docked beside it. It shows the replay station
// (the file, the picture at the slider position and its race time); its
// members are defined by job in the frm_kanot_2_*.cpp files beside this one.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>

#include "core/station_settings.h"
#include "imaging/overlay.h"
#include "replay/control_column.h"
#include "replay/event_logo.h"
#include "replay/play_loop.h"
#include "videofile/file_timing_histogram.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class File_Copy_Job;
class Frm_progress;
class Intro_Animation;
class Replay_Picture;
class Replay_Station;

class Frm_kanot_2 : public QMainWindow, public Play_Target {
  Q_OBJECT
 public:
  // The window (not loaded yet) showing the station.
  explicit Frm_kanot_2(Replay_Station& station);
  // Loaded, in its normal window state, shown in front and active.
  void Show_Window();

  // ---- Life cycle ----
  void Form_Load();
  void Form_Activate();
  void Form_QueryUnload();
  void Activate_Marathon();
  void Command_resume_capture_Click();
  void Form_Click();
  void Check_Screen_Height() {}
  void Uncheck_result_form() {}
  void Check_commandline() {}
  void Get_stored_length() {}
  void do_Heat_Start() {}
  void Load_Options_from_ini();
  bool Loaded() const { return loaded_; }
  // The wheel over the window: one slider step per notch while the slider
  // has the focus (a turn towards the operator moves forward).
  Q_INVOKABLE void MouseWheel(int keys, int rotation, int x, int y);

  // ---- Opening and closing files ----
  void Handle_Open_File(const QString& file_name);
  void Open_multi_file(const QString& file_name);
  void Clear_Results();
  void Close_File();
  void item_open_Click();
  void item_open_last_Click();
  void item_close_Click();
  void Open_last_File();
  void Clear_File_Data();
  // Empties every label that tells of the file shown (position, times, size,
  // heat), so none of a closed file is left on screen.
  void Clear_File_Labels();
  // The heat label: heat 1's ID as the open file's header holds it, the
  // file's path as its tip.
  void Show_Heat_ID();
  void Start_Association();

  // ---- Layout ----
  void Form_Resize();
  void Do_Resize() { Form_Resize(); }
  void Dock_Results();
  void Set_Picture_Size();
  void Arrange_Frames();
  void Arrange_Layout(bool rotated);
  void Item_extension_Click(int index);
  void item_fullscreen_Click();
  void item_hide_large_icture_Click();
  void item_large_Click();
  void Update_Form_Caption();
  void Set_Captions();
  void Load_logo();
  void Marathon_Options();
  // The sprint shape of the column, as the window is made: what the marathon
  // shape hid shown again with its captions (a window loaded again by
  // "Restart program" after the mode went to sprint).
  void Sprint_Options();
  void item_video_capture_Click();
  void menu_form_Click();
  void menu_help_click();
  void item_play_from_current_Click();
  // Inner size of the window below its menu bar, in pixels.
  int Inner_Height() const;
  int Inner_Width() const;
  // The widest the picture may be for the window, controls included, to fit
  // the screen's work area.
  int Max_Picture_Width() const;
  // The bottom of the column (and of the logo below it, when shown), and of
  // all the window shows, in the window's inner pixels.
  int Controls_Bottom() const;
  int Content_Bottom() const;

  // ---- Overlay options ----
  void New_Graphics();
  void Chk_Show_lanemarks_Click();
  void Chk_Show_Goalline_Click();
  void Chk_invert_goalline_Click();
  void Check_Box_MouseUp();
  void Flag_Record(const QString& message, int32_t colour);
  void Initialize_Obj_Line();

  // ---- Display at the slider position ----
  void Slider_play_Scroll();
  void Update_frm_label();
  void Update_Frame_Time();
  void P_Large_refresh();
  void Refresh_picture();
  void Set_Focus();
  void SliderPlay_Focus();
  void Lbl_delta_time_Click();

  // ---- Judging: lane keys, marker clicks, the result popup, places ----
  // The lane keys on the slider: a lane key attaches the picture's time,
  // Alt with it jumps to that lane's finish, Ctrl to the finish of that
  // place. False for a key that has no number (the slider handles it).
  bool Slider_play_KeyDown(int vk);
  // A result for the lane: code 0 the picture's race time (plus: one
  // hundredth more), else that code; the judging side does the work.
  void Attach_Time(int16_t lane, int32_t code, bool plus);
  // After a result was stored: overlay, delta reference for the first
  // finisher, focus and the picture again.
  void After_Attach(int16_t timed_count);
  // The slider to this position (the first one for 0) and its picture.
  void Show_Position(int32_t position);
  // The finish picture of the place with the place number drawn on it;
  // nothing for place 0.
  void Show_Place(int16_t place);
  // The place number in the lower right corner of the picture shown.
  void Print_Place_string(const QString& text);
  void item_set_time_Click();
  void item_set_disq_Click();
  void item_set_did_not_finish_Click();
  void item_set_did_not_start_Click();
  void item_set_time_plus_Click();
  void item_clear_lane_Click();

  // ---- Play commands ----
  void Cmd_play_Click();
  void item_play_deinterlaced_Click();
  void item_rot_Click(bool rotated);
  void item_rotated_Click();
  bool Rotated_Layout = false;

  // The station the window shows.
  Replay_Station& Station() { return station_; }

  // ---- Window fields shared by the replay members ----
  float Picture_Scale = 1;
  float X_Stretch = 0;
  bool Skip_Next_Resize = false;
  bool Zoom_On = false;
  bool Redraw_Overlay = true;
  QString Command_Line;
  // Activated once at least: only then does the slider take the focus.
  bool Replay_Activated = false;
  bool Play_From_Current = false;

  // ---- Controls (objectName = control name) ----
  Replay_Picture* Picture_large = nullptr;
  QLabel* Pict_heat_time = nullptr;
  QWidget* Frame_Controls = nullptr;
  QGroupBox* Frm_play = nullptr;
  QSlider* Slider_play = nullptr;
  QLabel* Lbl_frameno = nullptr;
  QLabel* Label_video_field = nullptr;
  QGroupBox* Frm_time = nullptr;
  QLabel* Lbl_heatID = nullptr;
  QLabel* lbl_starttime = nullptr;
  QLabel* Label_elapsed_time = nullptr;
  // The race time (the clock time in the marathon layout).
  QLabel* Lbl_elapsed_time = nullptr;
  QLabel* Label_Delta_time = nullptr;
  QLabel* Lbl_delta_time = nullptr;
  QGroupBox* frm_File_data = nullptr;
  QLabel* Lbl_Frame_size = nullptr;
  QLabel* Lbl_filesize = nullptr;
  QLabel* Label_heatID = nullptr;
  QLabel* Label_start_time = nullptr;
  QLabel* Label_Program_version = nullptr;
  QLabel* Shape_circle = nullptr;
  QGroupBox* Frm_options = nullptr;
  QCheckBox* Chk_Show_lanemarks = nullptr;
  QCheckBox* Chk_Flip_Lanemarks = nullptr;
  QCheckBox* Chk_Show_Goalline = nullptr;
  QCheckBox* Chk_invert_goalline = nullptr;
  QCheckBox* Chk_reverse_lanes = nullptr;
  QPushButton* Command_resume_capture = nullptr;
  QLabel* Picture_logo = nullptr;
  QTimer* Timer_keyb_event = nullptr;

  QMenu* menu_form = nullptr;
  QAction* item_open = nullptr;
  QAction* item_open_last = nullptr;
  QAction* item_close = nullptr;
  QAction* item_video_capture = nullptr;
  QAction* item_exit = nullptr;
  QMenu* menu_settings = nullptr;
  QAction* item_dock_results = nullptr;
  QAction* item_timing_calculation = nullptr;
  QAction* item_use_size = nullptr;
  QMenu* menu_xstretch = nullptr;
  std::array<QAction*, 3> Item_extension{};
  QMenu* menu_zoom = nullptr;
  QAction* item_zoom = nullptr;
  QMenu* menu_extras = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* item_fullscreen = nullptr;
  QAction* item_hide_large_icture = nullptr;
  QAction* item_large = nullptr;
  QAction* item_disp_xy = nullptr;
  QAction* item_play_from_current = nullptr;
  QAction* item_refresh = nullptr;
  QMenu* menu_specials = nullptr;
  QMenu* menu_result = nullptr;
  QAction* item_set_time = nullptr;
  QAction* item_set_disq = nullptr;
  QAction* item_set_did_not_finish = nullptr;
  QAction* item_set_did_not_start = nullptr;
  QAction* item_set_time_plus = nullptr;
  QAction* item_clear_lane = nullptr;
  QMenu* menu_help = nullptr;
  QAction* item_play = nullptr;
  QAction* item_play_deinterlaced = nullptr;
  QMenu* menu_set_rotated = nullptr;
  QAction* item_rot_true = nullptr;
  QAction* item_rot_false = nullptr;
  QAction* item_rotated = nullptr;
  QAction* item_clear_ranks = nullptr;

  // ---- Race time, sample data, magnifier and pointer of the picture shown ----
  void Set_Timing_Framecount();
  void Set_Timing_Frametimestamp();
  void Show_Timing_Method(kv::Timing_Method method);
  void item_timing_framecount_Click();
  void item_timing_frametimestamp_Click();
  void itemLocalheatstart_Click();
  void Redraw_Field();
  void item_zoom_Click();
  void DO_RGB_Zoom();
  void Picture_large_MouseDown(int button, int shift, float x, float y);
  void Picture_large_MouseMove(int button, int shift, float x, float y);
  void Picture_large_MouseUp(int button, int shift, float x, float y);
  void Test_Pixel(float x, float y);
  void Set_Marathon_Start_Size();
  // "Times" at 16 points from 700 pixels high, else 12; 10 below 400 wide.
  static int Sample_Data_Font_Size(int picture_width, int picture_height);

  float m_Zoom_X = 0;  // magnifier point, picture pixels
  float m_Zoom_Y = 0;
  float m_Mouse_X = 0;  // last pointer position over the picture
  float m_Mouse_Y = 0;
  QMenu* menu_timing = nullptr;
  QAction* item_timing_framecount = nullptr;
  QAction* item_timing_frametimestamp = nullptr;
  QAction* item_display_sample_data = nullptr;
  QAction* item_redraw_field = nullptr;
  QAction* item_auto_for_frame = nullptr;
  QAction* itemLocalheatstart = nullptr;

  // ---- Layout, settings and test commands, file tools, intro and logo ----
  // Settings: "Use this size/position" stores the window's top, left and
  // height; while it is checked (also after a restart) the window takes them.
  void item_use_size_Click();
  void Take_Stored_Place();
  void item_take_height_Click();
  void item_sizes_Click();
  void item_taskbar_Click();
  void Enter_Event_name();
  void item_show_frame_Click();
  void item_reg4_Click();
  void item_wheelhook_Click();
  void item_whellUnhook_Click();
  void item_test_trace_Click();
  void item_step_forward_Click();
  void item_rename_ini_Click();
  // The newest-files submenu: filled as it opens; an entry opens its heat.
  void Update_Recent_Files();
  void item_Open_Newest_Click(int index);
  // Renames the heat shown within its folder and shows it again.
  void item_rename_file_Click();
  // Copies the last captured heat into a folder the official chooses.
  void File_Copy();
  bool Copying() const;
  // A failure test: an error the handler traps and reports.
  void Induce_crash();
  void Run_Intro();
  bool Intro_Running() const;
  void Stop_Intro();
  void item_select_logo_file_Click();
  // The event logo as last loaded (the printed page head takes the same).
  const Event_Logo& Logo() const { return logo_; }

  QAction* item_Open_Newest_Root = nullptr;
  QMenu* menu_open_newest = nullptr;
  std::array<QAction*, 4> item_Open_Newest{};
  QAction* item_ange_match = nullptr;
  QAction* item_select_logo_file = nullptr;
  QMenu* menu_under_construction = nullptr;
  QAction* item_restart = nullptr;
  QAction* item_show_frame = nullptr;
  QAction* item_take_height = nullptr;
  QAction* item_file_properties = nullptr;
  QAction* item_reg4 = nullptr;
  QAction* item_wheelhook = nullptr;
  QAction* item_whellUnhook = nullptr;
  QAction* item_sizes = nullptr;
  QAction* item_run_intro = nullptr;
  QAction* item_test_trace = nullptr;
  QAction* item_taskbar = nullptr;
  QAction* item_test_copy = nullptr;
  QAction* item_update_event = nullptr;
  QAction* item_rename_file = nullptr;
  QAction* item_step_forward = nullptr;
  QAction* item_export_form = nullptr;
  QAction* item_induce_crash = nullptr;
  QAction* item_rename_ini = nullptr;
  QAction* item_printer_test = nullptr;
  QAction* item_set_lanenums = nullptr;
  QAction* item_save_lanes = nullptr;
  QAction* item_set_heat_id = nullptr;
  QAction* item_set_event = nullptr;
  QAction* item_set_event_name = nullptr;
  QAction* item_calibrate = nullptr;
  QAction* item_about = nullptr;
  QLabel* Picture_intro = nullptr;
  // ---- Play: the loop runs beside the station, the window shows it ----
  QPushButton* Cmd_play = nullptr;
  void Play_File() { Cmd_play_Click(); }
  kv::DeviceContext& Play_Picture() override;
  int32_t Play_Position() const override;
  bool Play_Check_Timing() const override;
  void Play_Started() override;
  void Play_Shown(int32_t position) override;
  void Play_Ended(bool show_position) override;

  // ---- Tools and diagnostics menus ----
  void item_exit_Click();
  void item_dock_results_Click();
  void item_lane_line_length_Click();
  void item_handle_mousewheel_Click();
  void item_misbehave_Click();
  void item_misbehave_uncaptured_Click();
  void item_display_mode_Click();
  void item_display_time_Click();
  void item_lanes_visible_false_Click();
  void item_computer_model_Click();
  void item_display_jpeg_bench_Click();
  void item_dump_xml_header_Click();
  void item_display_positions_Click();
  void item_browse_for_folder_Click();
  void item_heat_start_Click();
  void item_Delete_File_Click();
  void item_disk_perf_Click();
  void Timing_Analyze();
  void Timing_Method_Analyze();
  void Timing_Increment_analyze();
  QMenu* menu_diagnostics = nullptr;
  QAction* item_timing_analyze = nullptr;
  QAction* item_lane_line_length = nullptr;
  QAction* item_handle_mousewheel = nullptr;
  QAction* item_check_timing = nullptr;
  QAction* item_misbehave = nullptr;
  QAction* item_misbehave_uncaptured = nullptr;
  QAction* item_autotest = nullptr;
  QAction* item_display_mode = nullptr;
  QAction* item_display_time = nullptr;
  QAction* item_lanes_visible_false = nullptr;
  QAction* item_marathon_options = nullptr;
  QAction* item_activate_trace = nullptr;
  QAction* item_do_trace = nullptr;
  QAction* item_computer_model = nullptr;
  QAction* item_display_jpeg_bench = nullptr;
  QAction* item_dump_xml_header = nullptr;
  QAction* item_debug_stop = nullptr;
  QAction* item_display_positions = nullptr;
  QAction* item_assert_false = nullptr;
  QAction* item_browse_for_folder = nullptr;
  QAction* item_timing_method = nullptr;
  QAction* item_timing_increment_analyze = nullptr;
  QAction* item_heat_start = nullptr;
  QAction* item_Delete_File = nullptr;
  QAction* item_disk_perf = nullptr;

  // ---- The windows beside it ----
  // The results window docks at the right edge and hides with this window;
  // until there is one, nothing docks.
  void Set_Results_Window(QWidget* results) { results_window_ = results; }
  // The colour detection window: while it is visible the pointer's pixel is
  // tested and its labels are cleared with the file; its options say whether
  // the goal line's colours are drawn and every frame is tested.
  void Set_Detection_Window(QWidget* detection) { detection_window_ = detection; }
  void Set_Detection_Options(bool draw_hsl, bool check_all) {
    draw_hsl_ = draw_hsl;
    check_all_ = check_all;
  }
  // A tool window of the replay (auto-detect, export, calibrate, the print
  // preview, the marathon windows) where it covers nothing of this window but
  // its picture, nor the results window or the other tool windows shown: at
  // its own place, beside `other` (a tool window placed before it), over the
  // picture where it fits within it, or beside this window, the first of
  // these that is clear, else any clear place in the work area. Where the
  // screen has no clear place it covers as little of the other windows as
  // it can, and never a menu bar.
  void Place_Tool_Window(QWidget* tool, const QWidget* other = nullptr);
  // The room for a tool window's inside where, framed as this window is, it
  // covers neither this window nor the docked results window: the wider side
  // of the work area beside both, its whole height; the work area below a
  // title bar while this window is hidden.
  QRect Room_Beside() const;
  // Makes the "Specials" menu visible.
  void Show_Specials_Menu();

  // ---- Colour detection (menu items and the run's view of the slider) ----
  void item_auto_detect_Click();
  void item_auto_for_frame_Click();
  void item_test_auto_lanes_Click();
  void item_setup_auto_Click();
  void item_Test_Line_Click();
  // The check mark of "Auto detect" follows the detection window.
  void Show_Auto_Detect_Check(bool shown);
  // The last slider position of the heat shown.
  int32_t Last_Position() const;
  QAction* item_auto_detect = nullptr;
  QAction* item_display_HSL = nullptr;
  QAction* item_Goal_HSL = nullptr;
  QAction* item_test_auto_lanes = nullptr;
  QAction* item_setup_auto = nullptr;
  QAction* item_Test_Line = nullptr;

 signals:
  // What the windows beside it are to do; a window not built yet is not
  // connected and nothing happens.
  void Capture_Window_Wanted();
  void Marathon_Forms_Wanted(bool visible);
  void Clear_Results_Wanted();
  void Clear_Heat_Data_Wanted();
  // A sprint file's lane results are to be read, sorted and shown.
  void Fill_Results_Wanted();
  void Original_Start_Time_Shown(int32_t local_ms);
  void Event_Caption_Shown(const QString& event_name);
  // The slider is to go to the finish of the place index + 1 (the results
  // window's row index; 0 is the winner).
  void Goto_Field_Wanted(int16_t index);
  // A result for a lane (see Attach_Time).
  void Attach_Time_Wanted(int16_t lane, int32_t code, bool plus);
  // The play loop is to run, from the picture shown when `from_current`;
  // a key or mouse button went down while it runs (virtual-key number);
  // it is to stop before the file is closed or replaced or the program ends.
  void Play_Wanted(bool from_current);
  void Play_Key_Down(int vk);
  void Play_Stop_Wanted();
  // The diagnostics' windows: the self-test and the timing histogram of the
  // file.
  void Autotest_Wanted();
  void Timing_Report_Wanted(const kv::File_Timing_Report& report);
  // At load: the printer's page size, the print preview and its footer.
  void Printer_Size_Wanted();
  void Print_Preview_Wanted();
  void Print_Footer_Wanted();
  void Detection_Labels_Clear_Wanted();
  // Colour detection after a display, and the pixel under the pointer.
  void Goal_HSL_Draw_Wanted();
  void Auto_Lanes_Test_Wanted(bool all_frames);
  void Pixel_Tested(uint32_t colour);
  // The detection window shown or hidden; the lane bands built anew (a
  // file is opened, or asked for); every band tested with no time attached
  // ("Test auto lanes"); the goal line marked on the picture shown.
  void Detection_Window_Wanted(bool visible);
  void Auto_Lanes_Reset_Wanted();
  void Auto_Lanes_Setup_Wanted();
  // "Test Auto for frame" switched on or off.
  void Auto_For_Frame_Changed(bool on);
  void Auto_Lanes_Test_Only_Wanted();
  void Goal_Line_Marks_Wanted();
  // The layout, settings and test commands' requests.
  void About_Wanted();
  void Restart_Wanted();
  void Header_Event_Name_Wanted(const QString& prompt);
  void Header_Heat_ID_Wanted();
  void Header_Lane_Count_Wanted();
  void Printer_Test_Wanted();
  // The tool windows: file properties (the file's path and its statistics
  // text), the frame export (shown or hidden) and the clock calibration.
  void File_Properties_Wanted(const QString& path, const QString& text);
  void Export_Window_Wanted(bool visible);
  void Calibrate_Window_Wanted();
  // Esc: what runs over time (the frame export) is to stop.
  void Stop_Wanted();

 private:
  void Install_Picture_Pointer();
  void Zoom_Check_Changed();
  void Sample_Quality_Beep();
  void Print_Sample_Data();
  void Display_Colour_Tests();
  void Build_Judging_Menus();
  void Build_Detection_Menus();
  void Set_Top_Delimiter(float video_y);
  void Build_Command_Menus();
  void Build_Command_Controls();
  void item_file_properties_Click();
  bool Escape_Pressed();
  void Copy_Finished(bool copied, const QString& message);
  void Build_Play_Controls();
  void Build_Tools_Menus();
  // The file's header is read or changed: without a file, "No file open!".
  bool File_Needed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Build_Controls();
  void Build_Column(QWidget* surface);
  // The column's controls where `column_` has them.
  void Place_Column();
  void Fit_Slider();
  void Build_Menus();
  void Wire_Controls();
  void Form_Load_Steps();
  // The layout of Form_Resize; the scale is printed on the picture only when
  // the operator changed the window's size.
  void Lay_Out(bool show_scale);
  void Draw_Scale_Text();
  void Set_Inner_Height(int height);
  // The program's own size for the window: the resize event it brings is
  // not laid out again.
  void Resize_Own(const QSize& size);
  // The docked results window beside this window, level with its top.
  void Place_Docked_Results(QWidget* results);
  // The docked results window shown: placed against this window again.
  void Follow_Docked_Results();
  // The results window stands beside this window: not with a marathon file
  // or in marathon mode.
  bool Results_Beside() const;
  bool File_Shown() const;
  bool Detection_Visible() const;
  // The large picture and what the overlay needs to know of this window.
  Overlay_Target Overlay_For_Picture();
  QWidget* Results_Window() const { return results_window_.data(); }

  Replay_Station& station_;
  Control_Column column_;
  QPointer<QWidget> results_window_;
  QPointer<QWidget> detection_window_;
  // The tool windows placed so far: each keeps clear of the others shown.
  QList<QPointer<QWidget>> tool_windows_;
  bool draw_hsl_ = false;
  bool check_all_ = false;
  bool loaded_ = false;
  // The command-line file has been opened, at the first load.
  bool command_line_opened_ = false;
  bool display_busy_ = false;
  // The layout, settings and test commands' helpers (children of the window).
  Event_Logo logo_;
  Intro_Animation* intro_ = nullptr;
  File_Copy_Job* copy_job_ = nullptr;
  Frm_progress* copy_progress_ = nullptr;
  QString copy_folder_;
  // Follows keys and mouse buttons of every window while play runs.
  QObject* play_keys_ = nullptr;
};
