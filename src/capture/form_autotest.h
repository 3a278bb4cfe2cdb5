#pragma once
// "Form1", the self-test window: the test folder, Start playing, Abort,
// Play forever, Run once or Loop with a skip count, the file report, the
// capture heat test and the run's log. It passes the clicks on to the
// self-test and shows its counters and log; the test runs on its own timers.
#include <QWidget>

#include "capture/self_test.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace kvdiag {
class Circle;
}

class Form_Autotest : public QWidget {
  Q_OBJECT

 public:
  explicit Form_Autotest(kv::Self_Test& test, QWidget* parent = nullptr);

  // The entry of the capture window's "Auto test" and the replay window's
  // "Autotest": loads the window the first time, shows it, not modal.
  void Show_Window();
  kv::Self_Test& Test() { return test_; }

  void Command_abort_Click();
  void Command_File_capture_Click();
  void Command_Play_all_Click();
  void Command_play_forever_Click();
  void Form_Load();
  void Label_read_folder_Click();
  void Update_Files_played();
  void Text_result_MouseDown(Qt::MouseButton button);

  QLabel* Label_read_folder = nullptr;
  QPushButton* Command_Play_all = nullptr;
  QPushButton* Command_abort = nullptr;
  kvdiag::Circle* Shape_circle_abort = nullptr;
  QGroupBox* Frame_loop = nullptr;
  QRadioButton* Option_loop[2] = {nullptr, nullptr};
  QLabel* Label1 = nullptr;
  QLabel* Label_Files_played = nullptr;
  QLabel* Label_total_files_played = nullptr;
  QLineEdit* Text_Skip_files = nullptr;
  QCheckBox* Check_report = nullptr;
  QPushButton* Command_File_capture = nullptr;
  QPushButton* Command_play_forever = nullptr;
  QPlainTextEdit* Text_result = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  kv::Self_Test::Run_Options Options() const;

  kv::Self_Test& test_;
  bool m_Loaded = false;
};
