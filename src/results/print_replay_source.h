#pragma once
// What the print commands print, taken from the replay window: its open
// file, the results of the heat and its large picture.
#include "results/print_commands.h"

class Frm_kanot_2;

namespace kvprint {

class Replay_Print_Source final : public Print_Source {
 public:
  bool File_Open() override;
  Head_Facts Facts() override;
  std::vector<Print_Row> Rows() override;
  int32_t Position() override;
  QImage Picture() override;
  QImage Finish_Picture(int16_t place) override;
};

// The replay window's source, kept for the whole run.
Print_Source& Replay_Source();

// The event logo file of the settings ([Canoe] event_logo) when it holds a
// picture, else the empty text.
QString Event_Logo_File();

// Printing's part of the replay window's load: the printer measured, the
// page frame and the target, the preview window made hidden, the footer.
void Connect_Replay_Printing(Frm_kanot_2& window);

}  // namespace kvprint
