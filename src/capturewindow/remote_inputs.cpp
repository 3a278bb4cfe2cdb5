/*
 * Builds the capture window's remote inputs and ties their lifetimes together. The constructor
 * creates the link before the frame and the handler before the panel, because each later one takes
 * a reference to the earlier one. The window then calls Load, the two Bind steps and finally
 * Unload.
 */
#include "capturewindow/remote_inputs.h"

#include <QAbstractButton>
#include <QLabel>

#include "capturewindow/control_box_handler.h"
#include "capturewindow/control_box_panel.h"
#include "capturewindow/control_box_remote.h"
#include "capturewindow/status_timer.h"
#include "capturewindow/tcp_link.h"
#include "capturewindow/tcp_remote_frame.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "platform/control_box.h"

namespace kv {

Remote_Inputs::Remote_Inputs(Remote_Station& station, QWidget* window,
                             std::function<const cls_Capture_HDMI*()> capture)
    : QObject(window), box_(CreateControlBox()) {
  link_ = new Tcp_Link(station, this);
  frame_ = new Tcp_Remote_Frame(*link_, window);
  handler_ = new Control_Box_Handler(*box_, station, this);
  panel_ = new Control_Box_Panel(*handler_, window);
  connect(handler_, &Control_Box_Handler::Already_Started, link_,
          [this, &station](int panel) { link_->Send_Start_Refused(station.Caption(panel)); });
  timer_ = new Status_Timer(
      [this, capture] { return Read_Status_Inputs(capture ? capture() : nullptr, link_); }, this);
}

Remote_Inputs::~Remote_Inputs() {
  // The window's frame and test panel use the link and the handler: they go
  // first, whoever holds them now.
  delete panel_;
  delete frame_;
  // The handler holds a reference to *box_, and box_ is destroyed right after this body, before
  // QObject deletes the remaining children. The handler therefore goes here, first.
  delete handler_;
}

void Remote_Inputs::Load() {
  handler_->Set_Form_Load_Time(SystemClock().TickMs());
  box_->Open();
  g_Capture.Control_Box_Opened = true;
  remote_ = Drive_Simulated_Box(*box_, this);
  // One update before Start shows the clock at once instead of after the first interval.
  timer_->Update_Status();
  timer_->Start();
}

void Remote_Inputs::Bind_Status(QLabel* pc_time, QLabel* running_fps) {
  timer_->Bind(pc_time, running_fps,
               frame_->findChild<QLabel*>(QStringLiteral("Label_tcp_status")));
}

void Remote_Inputs::Bind_Indicator(QAbstractButton* command_phidget) {
  auto show = [this, command_phidget] {
    const QColor colour = handler_->Indicator_Colour();
    QPalette pal = command_phidget->palette();
    if (colour.isValid()) pal.setColor(QPalette::Button, colour);
    command_phidget->setPalette(pal);
    // An invalid colour turns the fill off, so the button keeps its ordinary look.
    command_phidget->setAutoFillBackground(colour.isValid());
    command_phidget->setToolTip(handler_->Indicator_Tip());
  };
  // The button is the connection's context, so the connection ends when the button is deleted.
  connect(handler_, &Control_Box_Handler::Indicator_Changed, command_phidget, show);
  // Shows the current state right away, without waiting for the first change.
  show();
}

void Remote_Inputs::Unload() {
  timer_->Stop();
  // If the window has already deleted the frame, the link is deactivated directly instead.
  if (frame_)
    frame_->Deactivate();
  else
    link_->Set_Activated(false);
  // The simulated box's remote goes before the box it drives is closed.
  remote_.reset();
  box_->Close();
}

}  // namespace kv
