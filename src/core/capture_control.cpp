/*
 * Holds the capture station's control as one unowned pointer that the program-wide procedures read
 * and the composition root sets.
 */
#include "core/capture_control.h"

namespace kv {
namespace {
Capture_Control* g_control = nullptr;
}  // namespace

Capture_Control* Capture_Station_Control() {
  return g_control;
}

void Set_Capture_Station_Control(Capture_Control* control) {
  g_control = control;
}

}  // namespace kv
