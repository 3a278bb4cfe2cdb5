#pragma once
// How the program ends: at once (a refused start, a forced end) or by
// leaving its event loop once the shut-down has unloaded the windows. Tests
// install their own ending, which records the status instead.
namespace kv {

class Program_End {
 public:
  virtual ~Program_End() = default;
  // Ends the process now with this status, without the shut-down sequence.
  virtual void End_Now(int code) = 0;
  // Leaves the event loop with this status (ends the process when none runs).
  virtual void Quit(int code) = 0;
};

// The ending in use; the process's own unless a test installed another.
Program_End& Ending();
// Installs an ending (not owned); nullptr restores the process's own.
void Set_Ending(Program_End* ending);

}  // namespace kv
