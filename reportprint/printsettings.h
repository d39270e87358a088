#pragma once
// The print settings of options.ini (printoptions.h) put on the printer: the
// printer steps that report and grid printing share, and reading the printable
// area of a QPrinter.
#include <QString>
#include <cstdint>

#include "printoptions.h"

class QPrinter;

// The printer steps that report and grid printing share: the installed
// printer named exactly `printerName` (case-sensitive) becomes the program's
// current printer (no match keeps the current one), then the paper code, the
// colour mode (1 monochrome, 2 colour) and the orientation (1 portrait, 2
// landscape) as stored are made current, each on its own: a value the
// printer refuses or that is no 16-bit number is skipped. Print quality has
// no counterpart on these printers and is not applied.
void ApplyPrinterSetup(const QString &printerName, std::int32_t paperCode, const QString &colour,
                       const QString &direction);

// The printer steps of report printing on the printer service: chooses the installed printer
// named mPrinter (exact, case-sensitive) as the program's current printer
// when there is one, makes mPaper (from that printer's list), the colour mode
// and the orientation current (a refused or unreadable value leaves that
// property as it was) and reads the printable area and the unprintable
// border of the current page into `s`.
void ApplyPrintSettingsToCurrentPrinter(PrintSettings &s);
// The same, then readies `printer` for the current page and reads its
// printable area. With no printer installed, `printer` (a PDF file) takes the
// paper by its classic code, the colour mode and the orientation itself.
void ApplyPrintSettingsToPrinter(PrintSettings &s, QPrinter &printer);
// ApplyPrintSettingsToCurrentPrinter without choosing a printer: mPaper,
// the colour mode and the orientation on the current printer, and its
// printable area (the preview's print button: the printer chosen since stays).
void ApplyPageSettingsToCurrentPrinter(PrintSettings &s);

// ReadPrintableArea (printoptions.h) of the page a QPrinter is set to.
void ReadPrintableArea(PrintSettings &s, const QPrinter &printer);
