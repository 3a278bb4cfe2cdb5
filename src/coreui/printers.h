#pragma once
// The computer's printers: how many are installed, the default one's name, and
// a printer object for a job on it. Tests install their own (a PDF file).
#include <QString>
#include <memory>

class QPrinter;

namespace kv {

class Printers {
 public:
  virtual ~Printers() = default;
  // Installed printers; 0 when there are none.
  virtual int Count() = 0;
  // The default printer's device name; empty when there is none.
  virtual QString Default_Name() = 0;
  // A printer object for one job on the default printer; nullptr when there
  // is none.
  virtual std::unique_ptr<QPrinter> Default_Printer() = 0;
};

Printers& SystemPrinters();
void SetPrinters(Printers* printers);  // nullptr restores the real printers

}  // namespace kv
