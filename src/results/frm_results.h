#pragma once
// Frm_results, "Kavelund Results": the narrow window beside the replay
// window with the event name, the heat ID, one row per lane with a result
// (place, lane, time, time behind the winner), the start-correction panel
// and the places where the printer choice and the export panel sit. A click
// on a place jumps the replay to that lane's finish picture. It shows what
// the heat judge hands it and asks the judge for every change.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>

#include "results/places.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;
class Start_Correction_Panel;
namespace kv {
class PictureBox;
}
namespace kvres {
class Heat_Judge;
}

class Frm_results : public QMainWindow {
  Q_OBJECT
 public:
  // One row per lane the heat file can hold.
  static constexpr int kRows = 16;

  Frm_results(kvres::Heat_Judge& judge, QWidget* parent = nullptr);

  // Loads the window (once): placed beside `replay` (its right edge, top 0),
  // rows filled, the Debug menu shown outside a release run or with Ctrl
  // held. The rows exist from the start, so a list handed over before the
  // load (a command-line file) is shown.
  void Form_Load(const QWidget* replay);
  bool Loaded() const { return loaded_; }

  void Clear_Results();
  // The judge's rows, in its order.
  void Show_List(const kvres::Result_List& list);
  // The slider to the finish picture of place index + 1.
  void GoTo_Field(int16_t index);
  // The place click on row i.
  void Lbl_result_rank_MouseDown(int row);
  // True when row i holds a place whose finish picture can be shown.
  bool Row_Clickable(int row) const;
  // The heat's data gone (file closed): heat label, correction and starts.
  void Clear_Heat_Data();
  void Set_Event_Name(const QString& name);
  // The stored start of the opened file, shown in the correction panel.
  void Display_Original_Start_Time(int32_t local_ms);
  void Form_QueryUnload();

  // Where the printer choice and the export panel are embedded; each takes
  // the frame's place, grown to what it needs.
  void Embed_Printer_Choice(QWidget* choice);
  void Embed_Export_Panel(QWidget* panel);
  // The export message panel, in a place of its own below the rows, so the
  // rows stay in sight while it is shown.
  void Embed_Export_Message(QWidget* message);
  // Places the controls for the screen the window is on: the panels below
  // the rows where the screen's work area is high enough, else beside them;
  // on a screen too small even for that, the window scrolls.
  void Arrange_Controls();

  // ---- Controls (objectName = control name) ----
  QLabel* lbl_event_name = nullptr;
  QLabel* LBL_XID = nullptr;
  QLabel* Lbl_heat = nullptr;
  QGroupBox* Frm_printer = nullptr;
  QLabel* lbl_result_header = nullptr;
  std::array<QLabel*, kRows> Lbl_result_rank{};
  std::array<QLabel*, kRows> Lbl_result_lane{};
  std::array<QLabel*, kRows> Lbl_result_time{};
  std::array<QLabel*, kRows> Lbl_result_delta_time{};
  Start_Correction_Panel* Frm_time_select = nullptr;
  QGroupBox* Frm_export = nullptr;

  QMenu* menu_form = nullptr;
  QAction* item_print_results = nullptr;
  QAction* item_print = nullptr;
  QAction* item_print_series = nullptr;
  QAction* item_clear_all_results = nullptr;
  QAction* item_export_results = nullptr;
  QAction* item_hide = nullptr;
  QAction* item_exit = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* item_do_preview = nullptr;
  QAction* item_printer_test = nullptr;
  QAction* item_maped_drive = nullptr;
  QAction* item_test_position = nullptr;
  QAction* item_load_results = nullptr;
  QAction* item_sort_lanes = nullptr;

 signals:
  // The replay slider to this position and its picture.
  void Position_Wanted(int32_t position);
  // The replay to the finish picture of this place, with its number drawn.
  void Place_Wanted(int16_t place);
  void Print_Results_Wanted();
  void Print_Single_Wanted();
  void Print_Series_Wanted();
  void Printer_Test_Wanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Build_Controls();
  void Build_Menus();
  void Create_Result_Objects();
  void Fit_Heat_Label(const QString& id);
  static void Take_Frame_Place(QWidget* frame, QWidget* content);

  kvres::Heat_Judge& judge_;
  QScrollArea* scroll_ = nullptr;
  QWidget* surface_ = nullptr;
  QWidget* printer_choice_ = nullptr;
  QWidget* export_panel_ = nullptr;
  QWidget* export_message_ = nullptr;
  kvres::Result_List list_;
  QPointer<const QWidget> replay_;
  bool loaded_ = false;
};
