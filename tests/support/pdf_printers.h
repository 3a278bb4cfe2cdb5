#pragma once
// Printing without a printer: the default printer writes a PDF file.
#include <QPrinter>
#include <QString>
#include <memory>

#include "coreui/printers.h"

namespace kvtest {

// The default printer writes a PDF file; `count` 0 is a computer without
// printers.
class Pdf_Printers : public kv::Printers {
 public:
  explicit Pdf_Printers(QString pdf, int count = 1) : path(std::move(pdf)), count_(count) {
    kv::SetPrinters(this);
  }
  ~Pdf_Printers() override { kv::SetPrinters(nullptr); }
  int Count() override { return count_; }
  QString Default_Name() override { return count_ ? QStringLiteral("PDF_Test") : QString(); }
  std::unique_ptr<QPrinter> Default_Printer() override {
    if (!count_) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
  }
  QString path;

 private:
  int count_;
};

}  // namespace kvtest
