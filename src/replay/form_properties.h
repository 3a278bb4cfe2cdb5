#pragma once
// The file properties window: the open video file's path and properties
// text, with OK and Print. The print itself is asked for by a signal.
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class Form_properties : public QWidget {
  Q_OBJECT
 public:
  explicit Form_properties(QWidget* parent = nullptr);

  // Shows the window with the file's path and properties text, OK focused.
  void Show_File(const QString& path, const QString& properties);
  void Command_OK_Click();
  void Command_Print_Click();

  QLabel* Label_FileName = nullptr;
  QPlainTextEdit* Text_properties = nullptr;
  QPushButton* Command_OK = nullptr;
  QPushButton* Command_Print = nullptr;

 signals:
  // The path and the properties text shown are to be printed.
  void Print_Wanted(const QString& path, const QString& properties);

 private:
  // As the file gave it (CR LF lines), for the print.
  QString properties_;
};
