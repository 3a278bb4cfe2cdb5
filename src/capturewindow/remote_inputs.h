#pragma once
// The capture window's remote inputs in one piece: the start PC link with its
// Remote client frame, the control box with its test panel (and, for the
// simulated box, its local-socket remote), and the status timer. The window
// creates one with its controls and calls the few steps below at the moments
// named.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "capturewindow/control_box_panel.h"
#include "capturewindow/tcp_remote_frame.h"

class QAbstractButton;
class QLabel;
class QWidget;
class cls_Capture_HDMI;

namespace kv {

class ControlBox;
class Control_Box_Handler;
class Control_Box_Remote;
class Remote_Station;
class Status_Timer;
class Tcp_Link;

class Remote_Inputs : public QObject {
  Q_OBJECT
 public:
  // window: the capture window (parent of the frame and the test panel).
  // capture: the capture object as it stands at each status tick.
  Remote_Inputs(Remote_Station& station, QWidget* window,
                std::function<const cls_Capture_HDMI*()> capture);
  ~Remote_Inputs() override;

  Tcp_Link& Link() { return *link_; }
  // To place in the window below the heat panels; its menu item
  // "Activate tcp" goes into "Under construction".
  Tcp_Remote_Frame* Remote_Frame() { return frame_; }
  Control_Box_Handler& Box() { return *handler_; }
  // Its menu item "Test Control Box" (Ctrl+B) goes into "Form".
  Control_Box_Panel* Box_Panel() { return panel_; }
  Status_Timer& Timer() { return *timer_; }

  // Form_Load: opens the box (its attach follows), notes the load tick for
  // the hold-off, starts the status timer and shows the clock once.
  void Load();
  // Timer1 writes the window's Label_PC_Time and Label_running_FPS, and the
  // Remote client frame's link state.
  void Bind_Status(QLabel* pc_time, QLabel* running_fps);
  // Command_phidget shows the box state in its colour and tool tip.
  void Bind_Indicator(QAbstractButton* command_phidget);
  // Form_QueryUnload: timer off, link closed (its frame hidden), box closed.
  void Unload();

 private:
  std::unique_ptr<ControlBox> box_;
  Tcp_Link* link_;
  QPointer<Tcp_Remote_Frame> frame_;
  Control_Box_Handler* handler_;
  QPointer<Control_Box_Panel> panel_;
  std::unique_ptr<Control_Box_Remote> remote_;
  Status_Timer* timer_;
};

}  // namespace kv
