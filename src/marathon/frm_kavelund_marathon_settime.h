#pragma once
// "Kavelund Marathon Set Time": the marathon judge's entry window beside the
// replay window. The heat comes from the registration window; the time of
// day of the frame on screen from the replay station; "Set time" stores the
// competitor's elapsed time, file and frame in the open result file
// (Marathon_Result_File), which is saved after every entry.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "marathon/marathon_replay.h"
#include "marathon/marathon_results.h"

class QLabel;
class QLineEdit;
class QPushButton;
class frm_dualentry;

class Frm_Kavelund_Marathon_settime : public QWidget {
  Q_OBJECT
 public:
  // data_folder: where the result files are (without it, the station
  // settings' marathon folder as it stands at the load); replay: the replay
  // side.
  Frm_Kavelund_Marathon_settime(const QString& data_folder, kvmar::Marathon_Replay& replay,
                                QWidget* parent = nullptr);
  ~Frm_Kavelund_Marathon_settime() override;

  kvmar::Marathon_Result_File& Results() { return results_; }
  frm_dualentry& Dual_Entry() { return *dual_; }

  // ---- Life cycle ----
  // Opens or creates the result file, in marathon mode or with a marathon
  // recording open; until then it runs again at each showing.
  void Form_Load();
  bool Loaded_Full() const { return loaded_; }
  void Form_QueryUnload();

  // ---- From the other windows ----
  // The registration window's heat click.
  void Take_Heat(const kvmar::Chosen_Heat& heat);
  void Set_Heat_Start_Time(const QString& start);
  // The replay station's frame: its time of day as the label writes it and
  // in milliseconds since midnight.
  void Set_Heattime(const QString& label, int32_t local_ms);
  void Set_Heattime_Local_mill(int32_t local_ms) { m_Heattime_Local_mill = local_ms; }
  void Update_Elapsed_Time();
  // No frame of a recording is on screen any more.
  void Frame_Gone();

  // ---- Buttons ----
  void Command_XML_Click();
  void Command_find_heat_Click();
  void Command_close_Click();
  void Update_Num_Entries();

  // ---- The duplicate entry dialog's work ----
  void Handle_Duplicate_Entry();
  // False when the earlier entry's frame could not be shown.
  bool See_Previous();
  void See_Current();
  void Override_Result();

  // ---- Controls (objectName = control name) ----
  QLabel* Lbl_heatID = nullptr;
  QLabel* Lbl_heatname = nullptr;
  QLabel* Label_starttime = nullptr;
  QLabel* Label_heattime = nullptr;
  QLabel* Label_elapsed = nullptr;
  QLineEdit* Text_kanoe_num = nullptr;
  QLabel* Label_num_competitors = nullptr;
  QPushButton* Command_XML = nullptr;
  QPushButton* Command_find_heat = nullptr;
  QPushButton* Command_close = nullptr;

 signals:
  // "Find Heat": the registration window chooses the competitor's heat.
  void Find_Heat_Wanted(const QString& competitor);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void Load_Result_File();
  void Set_Time();
  // A message box, or, while the window is hidden, one when it shows
  // (at_once: one from the event loop).
  void Tell(const QString& text, int style = 0, bool at_once = false);
  // What the operator reads of a file that does not load; empty: none.
  static QString Unreadable_Text(const kvmar::Marathon_Result_File::Unreadable& u);
  // What was saved (`what`) went into new_file, since the open file
  // (`replaced`) could not be written (why) and no longer loads.
  static QString Moved_Text(const kvmar::Marathon_Result_File::Unreadable& u,
                            const QString& replaced, const QString& why, const QString& new_file,
                            const QString& what);
  // The times kept in memory while no result file can be written.
  QString Kept_Text() const;
  kvmar::Marathon_Result_File::Hosts Hosts() const;
  // What is on screen now, as an entry.
  kvmar::Marathon_Result_File::Entry Entry_On_Screen() const;

  kvmar::Marathon_Replay& replay_;
  kvmar::Marathon_Result_File results_;
  std::unique_ptr<frm_dualentry> dual_;
  kvmar::Chosen_Heat heat_;
  bool loaded_ = false;
  bool frame_shown_ = false;
  int32_t m_Heattime_Local_mill = 0;
  QString m_Previous_File;
  int32_t m_Previous_Frame = 0;
  QString m_Current_File;
  int32_t m_Current_Frame = 0;
  struct Untold {
    QString text;
    int style = 0;
  };
  std::vector<Untold> untold_;
};
