#pragma once
// The printed result list: a title line and a fixed-pitch table of the rows
// the results window shows, below the common page head.
#include <QString>
#include <vector>

#include "results/places.h"

namespace kvprint {

class Print_Surface;

// One row as the results window shows it: place, lane, time (or "DSQ",
// "DNF", "DNS") and the difference to the winner.
struct Print_Row {
  QString place;
  QString lane;
  QString time;
  QString delta;
};

// The rows of a result list with their places as the results window shows
// them: a lane with a result code (DSQ, DNS, DNF) has no place.
std::vector<Print_Row> Rows_Of(const kvres::Result_List& list);

// " " + place (3 wide) + lane (6 wide) + "  " + the time and difference, or
// the result code in words.
QString Row_Text(const Print_Row& row);

// The print job's name: event, " Heat: ", heat ID, " ", kind ("Results" or
// "Series"), national letters replaced.
QString Results_Job_Title(const QString& event_name, const QString& heat_id, bool series);

// The text from the cursor down at `left` in the target's font, in as many
// lines as it takes to stay inside the page frame and clear of the file box:
// broken after a space, or inside a word wider than a whole line. Returns
// the number of lines.
int Print_Within_Frame(Print_Surface& target, const QString& text, double left);

// The title line and the table on the target, from the body top down;
// g_Print.Y_Pos_After_Results is left below it. Every row the window lists is
// printed, the coded ones without a place.
void Print_Result_Table(Print_Surface& target, const QString& heat_id,
                        const std::vector<Print_Row>& rows);

}  // namespace kvprint
