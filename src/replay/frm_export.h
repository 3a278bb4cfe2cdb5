#pragma once
// "Export": the frame export window. A click on "Inpoint" or "Outpoint"
// takes the replay's position; Export writes every picture between them as
// a JPEG file into a folder the official chooses, and the button stops the
// export while it runs (Esc too).
#include <QWidget>
#include <cstdint>
#include <functional>

#include "replay/frame_export.h"

class QLabel;
class QPushButton;

class Frm_export : public QWidget {
  Q_OBJECT
 public:
  // The object name is not "Frm_export": the results window's export box
  // carries that one.
  static constexpr const char* kObjectName = "Frm_frame_export";

  explicit Frm_export(QWidget* parent = nullptr);

  // What the window asks of the replay: the slider's position, the picture
  // at a position as shown, and the heat the file names.
  std::function<int32_t()> Current_Position;
  Frame_Export::Show_Position Show_Position;
  std::function<QString()> Heat;

  void Form_Load();
  void Form_QueryUnload();
  void Lbl_inpoint_Click();
  void Lbl_outpoint_Click();
  void Cmd_export_Click();
  void Stop_Export() { export_.Stop(); }
  bool Exporting() const { return export_.Running(); }
  Frame_Export& Export() { return export_; }

  QLabel* Lbl_inpoint = nullptr;
  QLabel* Lbl_outpoint = nullptr;
  QPushButton* Cmd_export = nullptr;

 signals:
  // The keys go back to the replay window.
  void Focus_Wanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Export_Finished(int written, bool stopped, const QString& error);

  Frame_Export export_;
  QString folder_;
};
