#include "printsettings.h"

#include <QPageLayout>
#include <QPrinter>
#include <cmath>

#include "reportprinter.h"

namespace {
// A stored 16-bit setting ("1", "-3"); false when it is not a number.
bool toInt16(const QString &text, int *out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < -32768.5 || v > 32767.5)
        return false;
    *out = int(std::nearbyint(v));
    return true;
}

// Paper, colour mode and orientation on the current printer.
void applyPageSetup(std::int32_t paperCode, const QString &colour, const QString &direction)
{
    // A paper the printer does not offer leaves its paper as it was; a code
    // beyond 16 bits names no paper.
    if (paperCode >= -32768 && paperCode <= 32767)
        SetCurrentPaperCode(paperCode);
    int v = 0;
    if (toInt16(colour, &v) && (v == 1 || v == 2))
        SetCurrentColour(v == 2);
    if (toInt16(direction, &v) && (v == 1 || v == 2))
        SetCurrentOrientation(v == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Print quality has no counterpart on these printers; it is kept in the file only.
}
} // namespace

void ApplyPrinterSetup(const QString &printerName, std::int32_t paperCode, const QString &colour,
                       const QString &direction)
{
    // Exact, case-sensitive match; no match keeps the current printer.
    const QStringList installed = InstalledPrinters();
    for (const QString &name : installed) {
        if (name == printerName) {
            SetCurrentPrinterName(name);
            break;
        }
    }
    applyPageSetup(paperCode, colour, direction);
}

void ApplyPrintSettingsToCurrentPrinter(PrintSettings &s)
{
    ApplyPrinterSetup(s.mPrinter, s.mPaper, s.mColor, s.mDirection);
    ReadPrintableArea(s, CurrentPageLayout());
}

void ApplyPageSettingsToCurrentPrinter(PrintSettings &s)
{
    applyPageSetup(s.mPaper, s.mColor, s.mDirection);
    ReadPrintableArea(s, CurrentPageLayout());
}

void ApplyPrintSettingsToPrinter(PrintSettings &s, QPrinter &printer)
{
    ApplyPrintSettingsToCurrentPrinter(s);
    if (!ReadyPrinter(printer)) {
        // No printer installed: a PDF file takes the stored paper.
        PrinterPaper paper;
        if (StoredPaper(s.mPaper, &paper))
            printer.setPageSize(paper.size);
        int v = 0;
        if (toInt16(s.mColor, &v) && (v == 1 || v == 2))
            printer.setColorMode(v == 2 ? QPrinter::Color : QPrinter::GrayScale);
        if (toInt16(s.mDirection, &v) && (v == 1 || v == 2))
            printer.setPageOrientation(v == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    ReadPrintableArea(s, printer);
}

void ReadPrintableArea(PrintSettings &s, const QPrinter &printer)
{
    ReadPrintableArea(s, printer.pageLayout());
}
