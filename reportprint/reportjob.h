#pragma once
// The load steps of printing one stored report, without a window: the report
// loaded for its layout (reportload.h), then the printer steps. Used by the
// preview and the PDF command.
#include <QString>
#include <QStringList>

#include "reportload.h"

class QPrinter;
class ReportRenderer;

// Loads the print settings into `r`: every key of options.ini in the program
// folder (r.settings.ItemCaptions must be filled), then, when `printer` is
// given, the printer steps (current printer, paper, colour, orientation,
// printable area), and resets the page state.
void LoadPrintSettings(ReportRenderer &r, QPrinter *printer);
// The preview's load: every key, then the printer steps on the program's
// current printer (mPrinter chosen when installed), and the page state reset.
void LoadPreviewSettings(ReportRenderer &r);

// Fills `r` for the report `ctid` (LoadReportForLayout), then the printer
// steps with `printer` as LoadPrintSettings takes them. Returns false with
// the text to show in `error` when the report or the item captions cannot be
// read.
bool PrepareReportForPrinting(ReportRenderer &r, const QString &ctid, QString *error,
                              QPrinter *printer = nullptr);
// The same for the preview, with the printer steps of LoadPreviewSettings. An
// image whose working file could not be written is left out of the page;
// `imageErrors` gets a message for it naming the file and the reason.
bool PrepareReportForPreview(ReportRenderer &r, const QString &ctid, QString *error,
                             QStringList *imageErrors);

// Makes `printer` write the PDF file `file`: A4 at 600 dpi, the whole sheet
// printable (a PDF has no unprintable border).
void SetUpA4Pdf(QPrinter &printer, const QString &file);
