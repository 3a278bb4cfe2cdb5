/*
 * SystemPrinters returns the Printers object given to SetPrinters, and otherwise a built-in one
 * that asks Qt's printer information for the system's printers.
 */
#include "coreui/printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace kv {
namespace {

class Cups_Printers final : public Printers {
 public:
  int Count() override { return int(QPrinterInfo::availablePrinterNames().size()); }
  QString Default_Name() override { return QPrinterInfo::defaultPrinterName(); }
  std::unique_ptr<QPrinter> Default_Printer() override {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer, no job object is made and callers get nullptr.
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
};

Printers* g_printers = nullptr;

}  // namespace

Printers& SystemPrinters() {
  static Cups_Printers real;
  return g_printers ? *g_printers : real;
}

void SetPrinters(Printers* printers) {
  g_printers = printers;
}

}  // namespace kv
