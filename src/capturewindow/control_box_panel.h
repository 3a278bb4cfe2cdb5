#pragma once
// The test panel "Control Box validation": shows the box's inputs as they
// change, and lights the box's lamp while a mouse button is held on the lamp
// picture. While it is shown the box's inputs start nothing.
#include <QWidget>

class QAction;
class QLabel;

namespace kv {

class Control_Box_Handler;

class Control_Box_Panel : public QWidget {
  Q_OBJECT
 public:
  explicit Control_Box_Panel(Control_Box_Handler& handler, QWidget* parent = nullptr);

  // The menu item "Test Control Box" (Ctrl+B) that shows and hides the panel.
  QAction* Menu_Item() const { return item_; }
  void Set_Shown(bool shown);
  // Display_Control_Box: refreshes every control from the box.
  void Refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Control_Box_Handler& handler_;
  QAction* item_;
  QWidget* Picture_LED;
  QLabel* Label_remote;
  QLabel* Shape_on[2];
  QLabel* Shape_off[2];
  QLabel* Shape_Button;
  QLabel* Label_attached;
  QLabel* Label_serial;
};

}  // namespace kv
