#pragma once
// The three print commands ("Print results", "Print single picture", "Print
// picture series") and what they print from: the open file's facts, the
// result rows and the replay picture, asked of a Print_Source. The results
// window's Form menu runs them with the replay window's source.
#include <QImage>
#include <cstdint>
#include <vector>

#include "results/print_page.h"
#include "results/print_result_list.h"

namespace kvprint {

class Print_Source {
 public:
  virtual ~Print_Source() = default;
  // A video file is open in the replay window.
  virtual bool File_Open() = 0;
  virtual Head_Facts Facts() = 0;
  // The rows the results window shows.
  virtual std::vector<Print_Row> Rows() = 0;
  // The slider position of the picture shown.
  virtual int32_t Position() = 0;
  // The replay picture as shown, goal line and lane markers included.
  virtual QImage Picture() = 0;
  // The replay moved to the finish picture of the place, with the place
  // number written on it, as shown; a null picture when it cannot be shown.
  virtual QImage Finish_Picture(int16_t place) = 0;
};

// Frm_kanot_2::Check_File_Open: false, after "No file open!", without a file.
bool Check_File_Open(Print_Source& source);

// Frm_results::Print_Results: the result list, with the picture series when
// `include_pictures`.
void Print_Results(Print_Source& source, bool include_pictures);
// Frm_kanot_2::PrintSingle.
void PrintSingle(Print_Source& source);

// The results window's "Printer test": the page head and footer alone.
void Printer_Test(Print_Source& source);

// The commands.
void Handle_Print_results(Print_Source& source);
void Handle_Print_Single(Print_Source& source);
void Handle_Print_Series(Print_Source& source);

}  // namespace kvprint
