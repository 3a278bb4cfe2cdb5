// The remote inputs of the capture station: the start PC link and the control
// box live in the capture window; the station tells the start PC of its heats.
#include "app/composition_root.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/tcp_link.h"

void Composition_Root::Wire_Remote() {
  capture_->Set_Link(&capture_window_->Remote().Link());
}
