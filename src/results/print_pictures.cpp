/*
 * Lays out the printed pictures on the page. A finisher is a place from 1 to 16 of g_Results'
 * active heat whose time lies below the first result code. Fit_Series_Grid picks a cell size so
 * that the finishers fit below the result list, starting at Y_Pos_After_Results. Print_Series_Body
 * fills the grid row by row with pictures from the Print_Source, opening further pages through
 * next_page_head. Print_Single_Body lays out the heat line, the field number and one picture
 * between Body_Top and the footer.
 */
#include "results/print_pictures.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/vb.h"
#include "imaging/lane_result.h"
#include "replay/replay_picture.h"
#include "results/print_commands.h"
#include "results/print_page.h"
#include "results/print_result_list.h"

namespace kvprint {
namespace {

constexpr double kGap = 0.05;

double Proportion(const QImage& picture) {
  // Error 11 for a null picture or a zero width, before dividing by the width.
  if (picture.isNull() || picture.width() == 0) vb::Raise(11);
  return double(picture.height()) / picture.width();
}

// Cells with a gap of kGap x cell between them, across `room`.
int16_t Cells_In(int16_t cell, int32_t room) {
  // Largest n with n cells and n − 1 gaps within `room`. For example, cell 2000 and room 9000 give
  // (100 + 9000) / 2100 = 4.33, so 4 cells: 8300 twips.
  return int16_t(std::floor((kGap * cell + room) / (cell + kGap * cell)));
}

bool Is_Finisher(int place) {
  // Times at or above kFirstCode are result codes, not finish times. The place is used directly as
  // the array index.
  return place >= 1 && place <= 16 &&
         g_Results.Lane_Active_Heat_Array[size_t(place)].time < Lane_Result_Code::kFirstCode;
}

}  // namespace

int16_t Num_X_prints(int16_t cell, int32_t room) {
  return Cells_In(cell, room);
}

int16_t Num_Y_prints(int16_t cell, int32_t room) {
  return Cells_In(cell, room);
}

Series_Grid Fit_Series_Grid(int32_t printable_width, int32_t grid_height, double height_per_width,
                            int finishers) {
  Series_Grid grid;
  // For example, with width 10000, proportion 0.75, grid height 6000 and 8 finishers: k = 3 gives
  // 3333 × 2500 cells in a 2 × 2 grid, too few. k = 4 gives 2500 × 1875 cells in a 3 × 3 grid,
  // which holds 9 and stops the loop. Gaps keep the columns below k.
  for (int k = 3; k <= 10; ++k) {
    grid.cell_width = vb::CInt(double(printable_width) / k);
    grid.cell_height = vb::CInt(height_per_width * grid.cell_width);
    grid.columns = Num_X_prints(grid.cell_width, printable_width);
    grid.rows = Num_Y_prints(grid.cell_height, grid_height);
    if (grid.columns * grid.rows >= finishers) break;
  }
  // Without a break, this is the k = 10 grid, which may still hold fewer than all finishers.
  return grid;
}

int Finisher_Count() {
  int n = 0;
  for (int place = 1; place <= 16; ++place)
    if (Is_Finisher(place)) ++n;
  return n;
}

void Print_Place_string(QImage& picture, const QString& text) {
  QPainter p(&picture);
  Draw_Place_Number(p, picture.size(), text);
}

void Print_Single_Body(Print_Surface& target, const QString& heat_id, int32_t position,
                       const QImage& picture) {
  const double left = g_Print.Page_Frame_Left + 100;
  target.CurrentX = left;
  target.CurrentY = g_Print.Body_Top;
  target.Font.size = 16;
  const int heat_lines = Print_Within_Frame(target, QStringLiteral("Heat = ") + heat_id, left);
  // One line's height at the 16-point font just set.
  const int32_t line = vb::CLng(target.TextHeight(QStringLiteral("Heat")));
  target.CurrentX = left;
  target.Print(QStringLiteral("Video field no: ") + QString::number(position) +
               QStringLiteral("\r\n"));

  const double r = Proportion(picture);
  // Below the field number, however many lines the heat ID took.
  const int16_t y = vb::CInt(g_Print.Body_Top + (1.0 + heat_lines) * line);
  // The picture first takes all the height down to the footer, with the width following from its
  // proportion.
  int16_t h = vb::CInt(double(g_Print.Footer_Y_position) - y);
  int32_t w = vb::CLng(h / r);
  // A wide picture is held to the frame's width, keeping its proportion.
  const int32_t widest = vb::CLng(g_Print.Page_Frame_Right - 100 - left);
  if (w > widest) {
    w = widest;
    // For example, proportion 0.5 and height 12000 ask for width 24000; with widest 10000, the
    // size becomes 10000 × 5000.
    h = vb::CInt(w * r);
  }
  target.PaintPicture(picture, left, y, w, h);
}

void Print_Series_Body(Print_Surface& target, Print_Source& source,
                       const std::function<bool()>& next_page_head) {
  const int32_t width = vb::CLng(g_Print.Page_Frame_Right - g_Print.Page_Frame_Left);
  const double c = Proportion(source.Picture());
  // The first page's grid begins where the result list ended.
  int32_t top = g_Print.Y_Pos_After_Results;
  const Series_Grid grid =
      Fit_Series_Grid(width, g_Print.Footer_Y_position - top + 500, c, Finisher_Count());
  // A grid without columns prints no pictures.
  if (grid.columns < 1) return;
  const double step_x = grid.cell_width + kGap * grid.cell_width;
  const double step_y = grid.cell_height + kGap * grid.cell_height;
  int16_t rows = grid.rows;
  int place = 1;
  for (;;) {
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= grid.columns; ++column) {
        // The series stops at the first place without a finish time, so later places are not
        // printed even when they finished.
        if (!Is_Finisher(place)) return;
        const QImage picture = source.Finish_Picture(int16_t(place));
        // The replay has reported why it could not show the picture.
        if (picture.isNull()) return;
        const int32_t x = vb::CLng(step_x * (column - 1) + g_Print.Page_Frame_Left);
        const int32_t y = vb::CLng(step_y * (row - 1) + top);
        target.PaintPicture(picture, x, y, grid.cell_width, grid.cell_height);
        ++place;
        // Repaints and timers go on while the pages are laid out; the
        // operator's input waits for the end of the job.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      }
    }
    if (!Is_Finisher(place)) return;
    // The finishers left over go on to a further page with its own head.
    if (!target.New_Page()) throw Printer_Error{};
    // If the head fails it has been reported already, and the series ends on the empty page.
    if (!next_page_head()) return;
    top = g_Print.Body_Top;
    // The new page is recounted from Body_Top, with at least one row so the loop always moves on.
    rows =
        std::max<int16_t>(1, Num_Y_prints(grid.cell_height, g_Print.Footer_Y_position - top + 500));
  }
}

}  // namespace kvprint
