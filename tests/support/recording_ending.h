#pragma once
// Records how the program would end instead of ending it; installs itself
// while alive.
#include <vector>

#include "core/program_end.h"

namespace kvtest {

class RecordingEnding : public kv::Program_End {
 public:
  RecordingEnding() { kv::Set_Ending(this); }
  ~RecordingEnding() override { kv::Set_Ending(nullptr); }
  void End_Now(int code) override { ended.push_back(code); }
  void Quit(int code) override { quits.push_back(code); }
  std::vector<int> ended;  // at once
  std::vector<int> quits;  // leaving the event loop after the shut-down
};

}  // namespace kvtest
