#pragma once
// "Kavelund/Marathon Duplicate entry": shown when "Set time" finds that the
// competitor has an entry in the heat already. The operator can look at the
// earlier entry's frame and back at the current one, replace the earlier
// entry with what is on screen, or leave it. Modal, but without a nested
// event loop: "Set time" has ended when it shows; the buttons do the rest.
#include <QDialog>

class QLabel;
class QPushButton;
class Frm_Kavelund_Marathon_settime;

class frm_dualentry : public QDialog {
  Q_OBJECT
 public:
  explicit frm_dualentry(Frm_Kavelund_Marathon_settime& settime, QWidget* parent = nullptr);

  void Show_Dialog();
  void Override_Click();
  void CancelButton_Click();
  void Command_show_old_Click();
  void Command_show_current_Click();

  QLabel* Label_errormsg = nullptr;
  QPushButton* Override = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* Command_show_old = nullptr;
  QPushButton* Command_show_current = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Esc does not close it either while the close box is taken away.
  void reject() override;

 private:
  Frm_Kavelund_Marathon_settime& settime_;
  bool loaded_ = false;
};
