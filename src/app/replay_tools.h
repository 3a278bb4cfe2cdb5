#pragma once
// The tool windows the root owns for the replay window; they go with it.
#include "app/composition_root.h"
#include "coreui/progress_form.h"
#include "replay/form_calibrate.h"
#include "replay/form_properties.h"
#include "replay/frm_export.h"
#include "results/header_commands.h"

class cls_VideoFile_handler;

class Composition_Root::Replay_Tools {
 public:
  explicit Replay_Tools(cls_VideoFile_handler& file) : headers(file) {}
  kvres::Header_Commands headers;
  Frm_export frame_export;
  Form_calibrate calibrate;
  Form_properties properties;
  Frm_progress progress;
};
