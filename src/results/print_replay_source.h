#pragma once
// What the print commands print, taken from the replay window it is given:
// its open file, the results of the heat and its large picture.
#include "results/print_commands.h"

class Frm_kanot_2;

namespace kvprint {

class Replay_Print_Source final : public Print_Source {
 public:
  explicit Replay_Print_Source(Frm_kanot_2& window) : window_(window) {}
  bool File_Open() override;
  Head_Facts Facts() override;
  std::vector<Print_Row> Rows() override;
  int32_t Position() override;
  QImage Picture() override;
  QImage Finish_Picture(int16_t place) override;

 private:
  Frm_kanot_2& window_;
};

// The event logo file of the settings ([Canoe] event_logo) when it holds a
// picture, else the empty text.
QString Event_Logo_File();

}  // namespace kvprint
