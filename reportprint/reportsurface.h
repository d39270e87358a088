#pragma once
// The printer's drawing surface: the report page (pagesurface.h) on a QPrinter.
#include "pagesurface.h"

class QPrinter;

// The printer: a print job of the printer service, or a bare QPrinter (a PDF
// file is a printer too). Painting starts with the first drawing;
// endDocument ends it and submits the job. A job not ended so (a pass that
// failed) is cancelled when the surface goes, and a bare QPrinter aborted (a
// PDF file it began is removed): nothing reaches the printer.
class PrintJob;
class PrinterSurface : public PagedSurface {
public:
    explicit PrinterSurface(QPrinter *printer);
    explicit PrinterSurface(PrintJob *job);
    ~PrinterSurface() override;

protected:
    QString pdfFile() const override;
    bool handOver(bool painted) override;
    QString startError() const override;

private:
    QPrinter *printer_;
    PrintJob *job_ = nullptr;
};
