#pragma once
// Two plain printouts on the default printer, without the page head: the
// file properties window's page and the Specials "printer test".
#include <QString>

class Frm_progress;

namespace kvprint {

// "Kavelund File Properties printout at: <date>", an empty line, the file's
// path and its properties text, with the progress window showing how far
// the job is. False (after "Printer error") when the printer failed.
bool Print_Properties(const QString& path, const QString& properties, Frm_progress& progress);

// Two test lines in a job whose long name shows how the printer lists it.
bool Print_Test_Lines();

}  // namespace kvprint
