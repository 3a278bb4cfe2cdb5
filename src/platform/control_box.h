#pragma once
// The USB control box: an interface kit with eight digital inputs and eight
// digital outputs that brings the start pulse, the arm switch, the start
// button and the capture switch to the capture station and drives its lamp.
//
// Events arrive on the UI thread. An input state is true when the input is on;
// each change carries the tick (SystemClock) at which the box layer read it,
// so the program acts from that moment however late it gets to the event.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

// The library version this build was made for: the start-up check wants both
// texts in the box layer's version text, and outputs are driven only when the
// version text holds kControlBoxVersion.
inline constexpr char kControlBoxVersion[] = "2.1.8";
inline constexpr char kControlBoxComLibraryText[] = "Phidget COM Library 2.1.8";
inline constexpr char kControlBoxLibraryText[] = "Phidget21 - Version 2.1.8";
// Device type text of the eight-in, eight-out kit.
inline constexpr char kControlBoxType888[] = "8/8/8";

// True when the version text holds both required texts (case-sensitive).
bool ControlBoxVersionAccepted(const QString& version_text);
// The message for a version text that is not accepted.
QString ControlBoxVersionMessage(const QString& version_text);
// The message when the library cannot be used at all.
inline constexpr char kControlBoxSoftwareError[] = "Phidget software error!";

class ControlBox : public QObject {
  Q_OBJECT
 public:
  static constexpr int kInputs = 8;
  static constexpr int kOutputs = 8;

  ~ControlBox() override = default;

  // Starts looking for the box; OnAttach follows when one is there.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsAttached() const = 0;
  virtual int32_t SerialNumber() const = 0;
  // Device name, holding "8/8/8" for the eight-in, eight-out kit.
  virtual QString DeviceType() const = 0;
  virtual QString LibraryName() const = 0;
  virtual QString LibraryVersion() const = 0;
  // Nothing when the box is not attached or the index is not 0 .. 7.
  virtual std::optional<bool> InputState(int index) const = 0;
  virtual std::optional<bool> OutputState(int index) const = 0;
  // False when the box is not attached or the index is not 0 .. 7.
  virtual bool SetOutputState(int index, bool on) = 0;

 signals:
  void OnAttach();
  void OnDetach();
  void OnInputChange(int index, bool state, uint32_t read_tick);
};

// The box the program opens; tests hand in their own.
std::unique_ptr<ControlBox> CreateControlBox();
void SetControlBoxFactory(std::function<std::unique_ptr<ControlBox>()> factory);

}  // namespace kv
