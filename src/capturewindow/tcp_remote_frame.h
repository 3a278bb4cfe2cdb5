#pragma once
// The capture window's "Remote client" frame: what came from the start PC,
// what went to it, the operator's own text and the link's state. Hidden
// until "Activate tcp" is checked.
#include <QGroupBox>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class Tcp_Link;

class Tcp_Remote_Frame : public QGroupBox {
  Q_OBJECT
 public:
  explicit Tcp_Remote_Frame(Tcp_Link& link, QWidget* parent = nullptr);

  // "Activate tcp" (item_tcp) for the window's menu.
  QAction* Menu_Item() const { return item_tcp_; }
  // The capture window's unload: the link closes, and the frame is hidden
  // with its item unchecked, as the window's first load has them.
  void Deactivate() { item_tcp_Click(false); }
  // Update_TCP_Status: the state text, while the link is activated.
  void Update_TCP_Status();
  // "From Start" and "To Start" side by side above "TCP Status" (false), or
  // all three one above the other, for a frame beside the heat panels.
  void Stack_Upright(bool upright);

 signals:
  // The frame was shown or hidden: the window runs Check_TCP_Active.
  void Shown_Changed(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void item_tcp_Click(bool checked);

  Tcp_Link& link_;
  QAction* item_tcp_;
  QPlainTextEdit* Text_from_client;
  QPlainTextEdit* Text_To_Client;
  QLineEdit* Text_to_send;
  QPushButton* Command_send;
  QLabel* Label_tcp_status;
  QLabel* Label_local_ip;
  QLabel* Label_notice;
};

}  // namespace kv
