#pragma once
// "Kavelund Marathon Heat Registration": the marathon heats, 30 rows of the
// 60 at a time (heat ID, name, start time, highest competitor number, heat
// number). It shows the registration (Heat_Registration) and hands it what
// the operator types; every rule lives there. A click on a heat ID chooses
// that heat for timing. The class is split over this file's .cpp (rows and
// editing) and form_kavelund_marathon_office.cpp (front office, menus).
#include <QWidget>
#include <array>
#include <memory>

#include "capturewindow/remote_station.h"
#include "marathon/front_office.h"
#include "marathon/heat_registration.h"
#include "marathon/marathon_replay.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolButton;
class QTimer;

class Form_Kavelund_marathon : public QWidget, public kv::Marathon_Start_Target {
  Q_OBJECT
 public:
  static constexpr int kRows = kvmar::Heat_Registration::kRows;

  // marathon_xml: the registration file; results_csv: the results CSV file
  // the hidden rename item sets aside. Without them, the station settings'
  // marathon files as they stand when the window loads.
  explicit Form_Kavelund_marathon(const QString& marathon_xml = {}, const QString& results_csv = {},
                                  kvres::Mount_Table_Paths mounts = {});
  ~Form_Kavelund_marathon() override;

  kvmar::Heat_Registration& Registration() { return reg_; }
  kvmar::Front_Office& Office() { return office_; }

  // ---- Life cycle ----
  // Does its work in marathon mode or with a marathon recording open (or in
  // a development run); until then it runs again at each showing.
  void Form_Load();
  bool Loaded_Full() const { return loaded_; }
  void Form_Activate();
  void Form_QueryUnload();

  // ---- The registration file ----
  void item_create_marathon_file_Click();
  void Create_Marathon_File();
  void Save_Marathon_File();
  void Load_Form_Data();

  // ---- Rows ----
  void Text_heat_Change(int row);
  void Text_heat_LostFocus(int row);
  void Text_heat_Click(int row);
  void Text_heat_name_Change(int row);
  void Text_heat_name_LostFocus(int row);
  void Text_start_Change(int row);
  void Text_start_MouseDown(int row);
  void Text_start_LostFocus(int row);
  void Text_competitor_LostFocus(int row);
  void Text_racename_Change();
  void Validate_Start_Times();
  void Deselect_all_Heats();
  void UpDown1_DownClick();
  void UpDown1_UpClick();
  void Timer1_Timer();

  // ---- Other windows ----
  // "Find Heat" of the set-time window: the heat of the competitor is chosen
  // as a click on its row chooses it; the operator is told when none fits.
  void Find_Heat(const QString& competitor);
  // The heat's page is shown and its heat ID clicked.
  void Choose_Heat(int heat);
  // The control box's start button (marathon mode, window shown).
  bool Visible() const override { return isVisible(); }
  void Start_From_Box() override;

  // ---- Front office, rename, debug menu ----
  void load_FO_data_folder();
  void Update_FOD_folder_Remote();
  void Label_fodf_Click();
  void Label_fodf_status_Click();
  void Copy_XML_file();
  void item_rename_result_file_Click();
  void item_fill_testdata_Click();
  void item_fill_times_Click();
  void item_dump_xml_Click();

  // ---- Controls (objectName = control name; arrays as "Text_heat(1)") ----
  std::array<QLineEdit*, kRows + 1> Text_heat{};  // 1..30
  std::array<QLineEdit*, kRows + 1> Text_heat_name{};
  std::array<QLineEdit*, kRows + 1> Text_start{};
  std::array<QLineEdit*, kRows + 1> Text_competitor{};
  std::array<QLabel*, kRows + 1> Label_marathon_item{};
  QGroupBox* Frame_classes = nullptr;
  QLabel* Label_heats = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Text_racename = nullptr;
  QLabel* Label_PC_time = nullptr;
  QTimer* Timer1 = nullptr;
  // Ten heats back (UpDown1_Up) or on (UpDown1_Down).
  QWidget* UpDown1 = nullptr;
  QToolButton* UpDown1_Up = nullptr;
  QToolButton* UpDown1_Down = nullptr;
  QGroupBox* Frame_Kavelund_data = nullptr;
  QLabel* Label_fodf = nullptr;
  QLabel* Label_fodf_status = nullptr;
  QLabel* Label_lastmodified = nullptr;
  QLabel* Shape_circle = nullptr;

  QMenuBar* Menu_bar = nullptr;
  QMenu* menu_form = nullptr;
  QAction* item_create_marathon_file = nullptr;
  QAction* item_rename_result_file = nullptr;
  QAction* item_copy_xml = nullptr;
  QMenu* menu_debug = nullptr;

 signals:
  // A heat was clicked: the replay window shows its frame again, then (in
  // marathon mode) the set-time window times against this heat.
  void Replay_Show_Again_Wanted();
  void Heat_Chosen(const kvmar::Chosen_Heat& heat);
  void Exit_Wanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Build();
  void Build_Rows(QWidget* parent);
  void Build_Front_Office();
  void Build_Menus();
  void Show_Marks();
  void Show_Page();
  void Colour_Start(int row);
  void Stamp_Start(int heat, const QString& time);
  bool Write(int row, kvmar::Heat_Field field, const QString& text);
  // Saves what changed (everything when asked): "No Marathon file! (smf)",
  // or why the save failed, once for each change that was not saved.
  bool Save_Or_Tell(bool whatever_changed = false);
  // The operator edited the box since it was last left; the mark is taken.
  static bool Edited(QLineEdit* box);
  // The set-time window learns the chosen heat (or that there is none) as
  // the file now has it.
  void Announce_Chosen_Heat();
  int Row_Of(QObject* control, const std::array<QLineEdit*, kRows + 1>& array) const;

  QWidget* rows_ = nullptr;
  QScrollArea* rows_scroll_ = nullptr;
  kvmar::Heat_Registration reg_;
  kvmar::Front_Office office_;
  QString results_csv_;
  bool loaded_ = false;
  bool loading_ = false;
  bool stamping_ = false;
};
