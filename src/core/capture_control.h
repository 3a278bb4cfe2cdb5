#pragma once
// What the program-wide procedures need of the capture station: a running
// capture stopped, the capture object released, the open heat file closed
// the orderly way (counters in its header). The capture station provides
// it; without one there is nothing to stop or close.
namespace kv {

class Capture_Control {
 public:
  virtual ~Capture_Control() = default;
  virtual void Stop_Capture() = 0;
  virtual void Release_Capture_Object() = 0;
  virtual void Close_Capture_File() = 0;
};

// The capture station's control, or null while there is none.
Capture_Control* Capture_Station_Control();
// Handed over by the composition root (not owned); nullptr takes it back.
void Set_Capture_Station_Control(Capture_Control* control);

}  // namespace kv
