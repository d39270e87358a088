#include "reportsurface.h"

#include <QFile>
#include <QPrinter>

#include "reportprinter.h"

PrinterSurface::PrinterSurface(QPrinter *printer) : PagedSurface(printer, printer->resolution()), printer_(printer)
{
}

PrinterSurface::PrinterSurface(PrintJob *job) : PrinterSurface(job->printer())
{
    job_ = job;
}

PrinterSurface::~PrinterSurface()
{
    // Painting still open here means the pass ended with an error before
    // endDocument: its half-drawn sheet must reach neither paper nor file.
    const bool unfinished = painting();
    if (unfinished && !job_)
        printer_->abort();
    endPainting();
    // A job whose pass ended with an error never reaches the printer.
    if (job_ && !job_->submitted())
        job_->cancel();
    // A PDF printer writes its file whether or not it was aborted.
    if (unfinished && !job_ && printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
        QFile::remove(printer_->outputFileName());
}

QString PrinterSurface::pdfFile() const
{
    return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : QString();
}

QString PrinterSurface::startError() const
{
    return job_ ? job_->errorString() : QString();
}

bool PrinterSurface::handOver(bool painted)
{
    if (!job_)
        return painted;
    if (!painted) {
        job_->cancel();
        return false;
    }
    const bool ok = job_->submit();
    error_ = job_->errorString();
    return ok;
}
