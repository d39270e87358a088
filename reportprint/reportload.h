#pragma once
// Loading one stored report for its layout, without a printer or a window:
// the report row, its printed values, its image working files, the item
// captions and the print settings of options.ini. The page to lay out on is
// the caller's (ReadPrintableArea): the printer's (reportjob.h) or a PDF
// file's own.
#include <QString>
#include <QStringList>

class ReportRenderer;

// Every key of options.ini in the program folder into r.settings
// (r.settings.ItemCaptions must be filled), and the page state reset.
void ReadReportPrintSettings(ReportRenderer &r);

// Fills `r` for the report `ctid` (blanks around it do not matter): values,
// ImagePath (working files rewritten, no editor's slot flags touched), item
// captions, then ReadReportPrintSettings. Returns false with the text to
// show in `error` when the report or the item captions cannot be read. An
// image whose working file could not be written is left out of the page;
// `imageErrors`, when given, gets a message for it naming the file and the
// reason.
bool LoadReportForLayout(ReportRenderer &r, const QString &ctid, QString *error, QStringList *imageErrors);
