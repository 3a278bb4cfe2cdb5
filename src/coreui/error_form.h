#pragma once
// The error report window: shows the latest report without blocking, and
// lets the operator continue, end the program, log, print or mail it.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/error_handler.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;
class QPrinter;

namespace QDX_error_form {

class Form : public QWidget {
  Q_OBJECT
 public:
  Form();

  QLabel* Label1;
  QLabel* err_lbl;
  QGroupBox* Frame_Comments;
  QPlainTextEdit* Text_error_comments;
  QGroupBox* Frame_PC_techs;
  QLabel* Label_PC_info;
  QLabel* Label_Windows_Version;
  QProgressBar* ProgressBar1;
  QPushButton* Cmd_print_error;
  QPushButton* Cmd_save_log;
  QPushButton* Cmd_mailto;
  QPushButton* Cmd_continue;
  QPushButton* Command_copy_clipboard;
  QPushButton* Cmd_exit;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The loaded window, or nullptr when it is not loaded.
Form* Loaded_Form();
// Loads the window (hidden) when it is not loaded yet.
Form* Load();

// Makes this window the common error handler's presenter: each report shows
// in it without blocking, after a modal window in front has closed.
void Install_Report_Window();

void Cmd_continue_Click();
void Cmd_exit_Click();
void Cmd_mailto_Click();
void Cmd_print_error_Click();
void Save_Log();
void Cmd_save_log_Click();
void Form_Load();
void QDX_Error_Initialize();
void MakeTopMost(QWidget* window);
void Form_QueryUnload();

// Writes lines 1..7 into the report label of the loaded window.
void Show_Report_Text();

// How "Exit program" ends the process (tests record instead of exiting).
void Set_Exit_Function(std::function<void()> exit);
// Supplies the printer for "Print report"; nullptr from it means no printer.
// Without a factory the computer's default printer is used.
void Set_Printer_Factory(std::function<std::unique_ptr<QPrinter>()> factory);

}  // namespace QDX_error_form
