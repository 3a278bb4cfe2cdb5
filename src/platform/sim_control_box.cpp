/*
 * Simulates a control box through three states, open, plugged and attached: attaching needs both
 * open and plugged, and only an attached box answers input and output queries or emits input
 * changes. Open defers the attach to the event loop, Plug attaches at once, Unplug detaches with
 * OnDetach and Close clears attached without a signal.
 */
#include "platform/sim_control_box.h"

#include <QMetaObject>

#include "platform/clock.h"

namespace kv {

SimControlBox::SimControlBox(bool plugged)
    : plugged_(plugged),
      device_type_(QStringLiteral("Simulated Interface Kit 8/8/8")),
      version_(QStringLiteral("%1, %2").arg(QLatin1String(kControlBoxComLibraryText),
                                            QLatin1String(kControlBoxLibraryText))) {}

QString SimControlBox::LibraryName() const {
  return QStringLiteral("Kavelund simulated control box");
}

bool SimControlBox::Open() {
  if (open_) return true;
  open_ = true;
  // Like the real library, the attach comes after Open has returned, so a
  // window can open the box before its handlers are all in place.
  if (plugged_)
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Checked again when the queued call runs, since Close or Unplug may have come in
          // between.
          if (open_ && plugged_ && !attached_) Attach();
        },
        Qt::QueuedConnection);
  return true;
}

void SimControlBox::Close() {
  open_ = false;
  attached_ = false;
}

void SimControlBox::Attach() {
  attached_ = true;
  emit OnAttach();
}

void SimControlBox::Plug() {
  plugged_ = true;
  if (open_ && !attached_) Attach();
}

void SimControlBox::Unplug() {
  plugged_ = false;
  // A box that was not attached emits nothing when unplugged.
  if (!attached_) return;
  attached_ = false;
  outputs_.fill(false);  // a box without power drives nothing
  emit OnDetach();
}

std::optional<bool> SimControlBox::InputState(int index) const {
  if (!attached_ || index < 0 || index >= kInputs) return std::nullopt;
  return inputs_[index];
}

std::optional<bool> SimControlBox::OutputState(int index) const {
  if (!attached_ || index < 0 || index >= kOutputs) return std::nullopt;
  return outputs_[index];
}

bool SimControlBox::SetOutputState(int index, bool on) {
  if (!attached_ || index < 0 || index >= kOutputs) return false;
  outputs_[index] = on;
  return true;
}

void SimControlBox::SetInput(int index, bool on, std::optional<uint32_t> read_tick) {
  // An unchanged state is dropped, so repeated calls emit once; an unattached box records the
  // input silently, and later reads see it once attached.
  if (index < 0 || index >= kInputs || inputs_[index] == on) return;
  inputs_[index] = on;
  if (attached_) emit OnInputChange(index, on, read_tick.value_or(SystemClock().TickMs()));
}

}  // namespace kv
