/*
 * Turns the control box's attach, detach and input-change signals into station actions: starts,
 * capture segments, the state indicator and the lamp output. On_Input_Change queues each change
 * and Run_Queue drains the queue in arrival order. After each drained batch, Run_Queue compares
 * the capture switch's real level with the level last acted on. levels_ holds the inputs as
 * handled changes left them. Rest_At_Current_Levels resets levels_ at attach and when the test
 * panel closes, so changes made during a hold-off or with the panel open only move the resting
 * state. Box state is published in g_Capture for other windows to read.
 */
#include "capturewindow/control_box_handler.h"

#include <QApplication>

#include "capturewindow/capture_names.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/trace.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

using capwin::kForm;
using capwin::kFrm;

// The program-wide box values other windows read (About box, video header).
void Publish_Box_State(bool attached, const QString& serial) {
  g_Capture.Control_Box_Attached = attached;
  g_Capture.Phidget_Serial = serial;
}

}  // namespace

Control_Box_Handler::Control_Box_Handler(ControlBox& box, Remote_Station& station, QObject* parent)
    : QObject(parent), box_(box), station_(station) {
  connect(&box_, &ControlBox::OnAttach, this, &Control_Box_Handler::On_Attach);
  connect(&box_, &ControlBox::OnDetach, this, &Control_Box_Handler::On_Detach);
  connect(&box_, &ControlBox::OnInputChange, this, &Control_Box_Handler::On_Input_Change);
}

bool Control_Box_Handler::Input(int index) const {
  // An input the box cannot read (an empty optional) counts as off.
  return box_.InputState(index).value_or(false);
}

void Control_Box_Handler::Set_Indicator(const QColor& colour, const QString& tip) {
  indicator_ = colour;
  // An empty tip keeps the last one: attach passes none, so after a detach the tooltip keeps its
  // detach text.
  if (!tip.isEmpty()) indicator_tip_ = tip;
  emit Indicator_Changed();
}

void Control_Box_Handler::On_Attach() {
  // Box signals arriving during shutdown are ignored.
  if (g_Program.Program_Ending) return;
  Trap(OfForm(QStringLiteral("obj_phidget_OnAttach"), kFrm), [&] {
    const QString serial = QString::number(box_.SerialNumber());
    mTrace::Trace_Items({QStringLiteral("*obj_phidget_OnAttach"), serial});
    // Blue first; it turns green only further down, once commands are enabled with the test panel
    // hidden.
    Set_Indicator(QColor(0, 0, 255), {});
    // Starts the second hold-off window, which Held_Off checks only once attached_once_ is set.
    attach_tick_ = SystemClock().TickMs();
    attached_once_ = true;
    Publish_Box_State(true, serial);
    g_Capture.Phidget_Library_Version = box_.LibraryVersion();
    // The switches as they stand at the attach are the resting state.
    Rest_At_Current_Levels();
    // type_ok_ also gates the capture-switch warning in Check_Capture_Switch.
    type_ok_ = box_.DeviceType().contains(QLatin1String(kControlBoxType888));
    if (!type_ok_) {
      const QString text = QStringLiteral("Wrong Phidget hardware type detected!");
      Module_eventlog::Log_Event(u' ' + text + QStringLiteral(" (") + box_.DeviceType() + u')');
      emit Notice(text);
    }
    Module_dependant::Trace_Text(QStringLiteral("*obj_phidget_OnAttach serial = ") + serial);
    emit Panel_Changed();
    // With the test panel open, the verify routine runs instead of enabling commands.
    if (test_panel_visible_) {
      Module_verify_phidget::Verify_Phidgets();
      return;  // the commands stay as they are and the indicator blue
    }
    station_.Enable_Commands(true);
    Set_Indicator(QColor(0, 255, 0), {});
    Update_Control_Box_Led();
  });
}

void Control_Box_Handler::On_Detach() {
  if (g_Program.Program_Ending) return;
  Trap(OfForm(QStringLiteral("obj_phidget_OnDetach"), kFrm), [&] {
    Module_dependant::Trace_Text(QStringLiteral("*obj_phidget_OnDetach"));
    Publish_Box_State(false, QString());
    Set_Indicator(QColor(0, 0, 0), QStringLiteral("Control box not connected"));
    emit Panel_Changed();
  });
}

void Control_Box_Handler::On_Input_Change(int index, bool state, uint32_t read_tick) {
  if (g_Program.Program_Ending) return;
  // A start's or a segment's moment is when the box read its signal, not
  // when its turn came.
  Change change{index, state, {}, read_tick};
  // Pulse and button changes are stamped on arrival, even if they will not start; for other inputs
  // start stays empty and is never called.
  if (index == kStartPulseInput || index == kStartButtonInput)
    change.start = station_.Stamp_Start(Start_Source::Box, read_tick);
  queue_.push_back(std::move(change));
  // A start or segment can let events run (its waits); a change arriving
  // meanwhile waits in the queue for its turn.
  if (busy_) return;
  Run_Queue();
}

void Control_Box_Handler::Run_Queue() {
  // While busy_ is set, a nested On_Input_Change only enqueues, so changes are never handled
  // re-entrantly or out of order.
  busy_ = true;
  // The outer loop exists because Reconcile_Capture_Switch can start or end a segment, which may
  // let events run and queue further changes.
  while (!queue_.empty()) {
    while (!queue_.empty()) {
      // The change is copied out and popped before it is handled, so changes pushed meanwhile land
      // behind it and the copy stays valid.
      const Change change = std::move(queue_.front());
      queue_.pop_front();
      Trap(OfForm(QStringLiteral("obj_Phidget_OnInputChange"), kFrm),
           [&] { Handle_Input(change); });
    }
    Trap(OfForm(QStringLiteral("obj_Phidget_OnInputChange"), kFrm),
         [&] { Reconcile_Capture_Switch(); });
  }
  busy_ = false;
}

bool Control_Box_Handler::Held_Off() const {
  const uint32_t now = SystemClock().TickMs();
  // Example: the window loaded at tick 1000; a change at 4000 gives a difference of 3000, under
  // 5000, so it is held off; a change at 6500 is not.
  if (TickDiff(now, form_load_tick_) < kBoxHoldOffMs) return true;
  return attached_once_ && TickDiff(now, attach_tick_) < kBoxHoldOffMs;
}

void Control_Box_Handler::Handle_Input(const Change& change) {
  mTrace::Trace_Items({QStringLiteral("*obj_phidget_OnInputChange"), change.index, change.state,
                       g_Capture.Control_Box_Attached});
  // The index is range-checked before levels_ is written; levels_ is updated even when the change
  // is not acted on.
  if (change.index >= 0 && change.index < ControlBox::kInputs) levels_[change.index] = change.state;
  if (Held_Off() || test_panel_visible_) {
    // Not acted on: the switch's new level is its resting level.
    if (change.index == kCaptureSwitchInput) capture_level_acted_ = change.state;
    if (test_panel_visible_) emit Panel_Changed();
    return;
  }
  // A change from an attached box sets the published flag again, even if no attach was handled.
  if (box_.IsAttached()) g_Capture.Control_Box_Attached = true;
  switch (change.index) {
    case kStartPulseInput:
      // Whatever the contact was at arming, its first change while armed
      // starts: the pulse may close or open the contact.
      if (levels_[kStartPulseInput] != start_input_at_arm_ && levels_[kArmInput]) Box_Start(change);
      Set_Phidget_State(kLampOutput, levels_[kStartPulseInput]);
      break;
    case kArmInput:
      // Only arming (on) records the contact level; disarming leaves the recorded level unchanged.
      if (change.state) start_input_at_arm_ = levels_[kStartPulseInput];
      break;
    case kStartButtonInput:
      // In marathon mode a press starts only while the marathon window is visible; otherwise any
      // press starts and a release is ignored.
      if (station_.Marathon_Mode()) {
        if (change.state && station_.Marathon_Window_Visible()) station_.Marathon_Start_From_Box();
      } else if (change.state) {
        Box_Start(change);
      }
      break;
    case kCaptureSwitchInput:
      Capture_Switch(change.state, change.read_tick);
      break;
    default:
      break;
  }
  Module_dependant::Trace_Text(QStringLiteral("*obj_phidget_OnInputChange end ") +
                               QString::number(change.index));
}

void Control_Box_Handler::Box_Start(const Change& change) {
  // The heat is chosen when the change's turn comes, but the start keeps the moment stamped on
  // arrival.
  const int heat = station_.Start_Heat();
  const Heat_Answer answer = change.start(heat);
  if (answer.kind == Heat_Answer::Done) return;
  // Every refusal is logged and shown as a non-modal Notice; Already_Started also reports the
  // heat.
  Module_eventlog::Log_Event(QStringLiteral(" Control box start refused: ") + answer.text);
  if (answer.kind == Heat_Answer::Already_Started) emit Already_Started(heat);
  emit Notice(answer.text);
}

void Control_Box_Handler::Capture_Switch(bool on, std::optional<uint32_t> read_tick) {
  // Set before the station call, so a later reconcile compares against this level.
  capture_level_acted_ = on;
  const int heat = station_.Capture_Heat();
  if (on)
    station_.Capture_Start(heat, read_tick);
  else
    station_.Capture_End(heat);
}

void Control_Box_Handler::Reconcile_Capture_Switch() {
  // Skipped while changes are still queued, since they are handled first, and whenever the box is
  // detached, held off or being tested.
  if (!queue_.empty() || !box_.IsAttached() || Held_Off() || test_panel_visible_) return;
  const std::optional<bool> level = box_.InputState(kCaptureSwitchInput);
  // Example: last acted off, box now reads on with no change reported: it logs, then starts a
  // segment with no read tick.
  if (!level || *level == capture_level_acted_) return;
  Module_eventlog::Log_Event(QStringLiteral(" Capture switch found ") +
                             (*level ? QStringLiteral("on") : QStringLiteral("off")) +
                             QStringLiteral(" without its change; acted on"));
  levels_[kCaptureSwitchInput] = *level;
  Capture_Switch(*level);
}

void Control_Box_Handler::Rest_At_Current_Levels() {
  // Unreadable inputs rest as off.
  for (int i = 0; i < ControlBox::kInputs; ++i) levels_[i] = Input(i);
  capture_level_acted_ = levels_[kCaptureSwitchInput];
}

void Control_Box_Handler::Set_Test_Panel_Visible(bool visible) {
  Module_dependant::Trace_Text(visible ? QStringLiteral("*Test control box start")
                                       : QStringLiteral("*Test control box end"));
  test_panel_visible_ = visible;
  // When detached, levels stay as they are; the next attach rests them anyway.
  if (!visible && box_.IsAttached()) {
    // What was switched while the panel was open starts nothing afterwards.
    Rest_At_Current_Levels();
  }
  if (visible) emit Panel_Changed();
}

void Control_Box_Handler::Set_LED_Pressed(bool pressed) {
  led_pressed_ = pressed;
  emit Panel_Changed();
}

bool Control_Box_Handler::Lamp_Lit() const {
  // Lit by the lamp test or by the live pulse input.
  return led_pressed_ || Input(kStartPulseInput);
}

Control_Box_Handler::Panel_View Control_Box_Handler::Display_Control_Box() {
  Panel_View view;
  Trap(OfForm(QStringLiteral("Display_Control_box"), kForm), [&] {
    // The text follows the published flag, while box_readable asks the box; just after a detach
    // they can differ.
    view.attached = g_Capture.Control_Box_Attached ? QStringLiteral("Box attached")
                                                   : QStringLiteral("Box not attached");
    view.box_readable = box_.IsAttached();
    if (view.box_readable)
      view.serial = QStringLiteral("Serial: ") + QString::number(box_.SerialNumber());
    view.remote_on = Input(kStartPulseInput);
    view.arm_on = Input(kArmInput);
    view.capture_on = Input(kCaptureSwitchInput);
    view.button_on = Input(kStartButtonInput);
    view.lamp_lit = Lamp_Lit();
    // Each refresh also writes the lamp output, which is how a held lamp test reaches the box.
    Set_Phidget_State(kLampOutput, view.lamp_lit);
  });
  return view;
}

void Control_Box_Handler::Set_Phidget_State(int output, bool state) {
  // Outputs are written only when the box library's version string contains kControlBoxVersion and
  // both attach flags agree.
  if (!g_Capture.Phidget_Library_Version.contains(QLatin1String(kControlBoxVersion))) return;
  if (!g_Capture.Control_Box_Attached || !box_.IsAttached()) return;
  box_.SetOutputState(output, state);  // a failed output is not worth a message
}

void Control_Box_Handler::Update_Control_Box_Led() {
  if (g_Program.Program_Ending || !box_.IsAttached()) return;
  Set_Phidget_State(kLampOutput, Input(kStartPulseInput));
}

void Control_Box_Handler::Check_Capture_Switch() {
  // The warning is modal, but it runs at window activation, outside the input path.
  if (g_Capture.Control_Box_Attached && type_ok_ && Input(kCaptureSwitchInput)) {
    QApplication::beep();
    MsgBox(QStringLiteral("NB: Capture switch is in On position!"), vbOKOnly);
  }
}

}  // namespace kv
