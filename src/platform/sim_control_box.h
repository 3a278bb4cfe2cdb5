#pragma once
// A control box in software: tests (and the debug control) plug it in, pull it
// out and flip its inputs; its outputs can be read back.
#include <array>

#include "platform/control_box.h"

namespace kv {

class SimControlBox final : public ControlBox {
  Q_OBJECT
 public:
  // plugged: the box is attached as soon as it is opened.
  explicit SimControlBox(bool plugged = false);

  bool Open() override;
  void Close() override;
  bool IsAttached() const override { return attached_; }
  int32_t SerialNumber() const override { return serial_; }
  QString DeviceType() const override { return device_type_; }
  QString LibraryName() const override;
  QString LibraryVersion() const override { return version_; }
  std::optional<bool> InputState(int index) const override;
  std::optional<bool> OutputState(int index) const override;
  bool SetOutputState(int index, bool on) override;

  // Plugging in an opened box attaches it (OnAttach); pulling it out detaches
  // it (OnDetach).
  void Plug();
  void Unplug();
  bool IsOpen() const { return open_; }
  // Sets an input as a switch would; OnInputChange when an attached box sees
  // the state change, read at `read_tick` (none: now). Out-of-range indexes
  // are ignored.
  void SetInput(int index, bool on, std::optional<uint32_t> read_tick = std::nullopt);

  void SetSerialNumber(int32_t serial) { serial_ = serial; }
  void SetDeviceType(const QString& text) { device_type_ = text; }
  void SetLibraryVersion(const QString& text) { version_ = text; }

 private:
  void Attach();
  bool open_ = false;
  bool plugged_ = false;
  bool attached_ = false;
  int32_t serial_ = 80888;
  QString device_type_;
  QString version_;
  std::array<bool, kInputs> inputs_{};
  std::array<bool, kOutputs> outputs_{};
};

}  // namespace kv
