#pragma once
// The one orderly way out of the program, and the capture stop that the
// start-up window, the exit and the capture layers share.
namespace Module_Kavelund {

// The operator's confirmation; then the exit counters and uptimes to the
// event log, the capture released, every window unloaded, the taskbar given
// back, and the program ends with status 0. With F held: a forced end after the
// capture file has been closed.
void Kavelund_exit();
// Clears g_Capture.Capturing and stops the capture window's camera; never fails.
void Stop_All_Captures();
// Stop_All_Captures, then about a second of waiting with events running.
void Stop_Captures_and_Wait();

}  // namespace Module_Kavelund
