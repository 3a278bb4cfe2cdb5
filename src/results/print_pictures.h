#pragma once
// Printed pictures: the replay picture as a full page, the grid of finish
// pictures below the printed result list, and the place number written into
// the corner of the replay picture.
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

namespace kvprint {

class Print_Surface;
class Print_Source;

// The grid a picture series is laid out in.
struct Series_Grid {
  int16_t cell_width = 0;   // twips
  int16_t cell_height = 0;  // twips
  int16_t columns = 0;
  int16_t rows = 0;
};

// Frm_kanot_2::Num_X_prints and Num_Y_prints: cells of `cell` twips with
// gaps of 0.05 x cell between them that fit into `room` twips.
int16_t Num_X_prints(int16_t cell, int32_t room);
int16_t Num_Y_prints(int16_t cell, int32_t room);

// The first k of 3 to 10 whose grid (cells of width / k, the picture's
// proportion `height_per_width`) holds `finishers`; k = 10 when none does.
Series_Grid Fit_Series_Grid(int32_t printable_width, int32_t grid_height, double height_per_width,
                            int finishers);

// Places 1 to 16 of the active heat that hold a finish time.
int Finisher_Count();

// Frm_kanot_2::Print_Place_string: the place number in white, Arial 120
// pixels, centred at the top of the picture's lower right corner and cut to it.
void Print_Place_string(QImage& picture, const QString& text);

// Frm_kanot_2::PrintSingle's page body: "Heat = ", "Video field no: " and
// the picture from two lines below the body top down to the footer, within
// the page frame.
void Print_Single_Body(Print_Surface& target, const QString& heat_id, int32_t position,
                       const QImage& picture);

// Frm_kanot_2::Print_Series_HD: every finisher's finish picture in a grid
// below the result list; finishers the page cannot hold go on to a further
// page with its own head. `next_page_head` draws that head (false: stop).
void Print_Series_Body(Print_Surface& target, Print_Source& source,
                       const std::function<bool()>& next_page_head);

}  // namespace kvprint
