#pragma once
// The report items and the print settings kept in options.ini: printer,
// paper, margins, spacings, nine report fonts, rule colour and the 28 layout
// slots. Read here; written only by the print settings dialog. The page they
// are laid out on comes in as a page layout (ReadPrintableArea): the printer
// side (printsettings.h) reads it from the printer, a PDF file has its own.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "db.h"

// Dots per inch of every print job, and of the measuring the preview lays
// its pages out with, so that the preview breaks lines and pages as the
// printout does.
inline constexpr int kPrintResolution = 600;

inline constexpr int kLayoutSlots = 28;
inline constexpr int kReportFonts = 9;

// One report font.
struct PrintFont {
    float mFontsize = 0;
    QString mFontname;
    std::int32_t mforecolor = 0;
    bool mFontBold = false;
    bool mFontItalic = false;
    bool mFontStrikethru = false;
    bool mFontUnderline = false;
};

// The print settings as held in memory, under the key names.
struct PrintSettings {
    // [printer]
    QString mPrinter;
    std::int32_t mPaper = 0;
    QString mColor, mDirection, mQuality;   // as stored, converted when applied
    // [parameter], millimetres
    float bTop = 0, bBotton = 0, bLeft = 0, bRight = 0;
    float hjj = 0, hjj2 = 0;
    float djj1 = 0, djj2 = 0, djj3 = 0, djj4 = 0;
    float PicWidth = 0;
    float Zoom = 1;
    bool bpic = false;
    std::int32_t LineColor = 0;
    QString rpthead, rptfoot;
    // [font1]..[font9]: index 1..9 (0 unused)
    std::array<PrintFont, kReportFonts + 1> fonts;
    // [rptxm]: index 1..28 (0 unused)
    std::array<QString, kLayoutSlots + 1> SlotCaption;
    std::array<QString, kLayoutSlots + 1> SlotField;
    // Captions of the MR_bgxm rows in xmid order: entry k-1 for list position k.
    QStringList ItemCaptions;
    // The printer's printable area and its unprintable border, millimetres.
    float PrintableWidth = 0, PrintableHeight = 0, PrinterOffsetX = 0, PrinterOffsetY = 0;
};

// Steps 1-5 of loading: every key of options.ini (full path) into `s`.
// `s.ItemCaptions` must be filled. Slot captions that name no item keep their
// earlier value (a first load starts from empty slots). A number that is
// missing or unreadable reads as 0, except Zoom (1) and font sizes (10),
// which must stay drawable; a Zoom not above 0 or above 5 reads as 1.
void ReadPrintSettings(PrintSettings &s, const QString &iniFile);

// A truth value as stored: "True"/"False" (any case) or a number (0 false).
bool ReadTruth(const QString &text);

// Report font n (1..9) of options.ini [font n] as stored, without the
// hospital font's corrections; a size missing or not above 0 reads as 10.
PrintFont ReadPrintFont(const QString &iniFile, int n);
// A stored whole number of options.ini (32-bit): 0 when missing or unreadable.
std::int32_t ReadIniLong(const QString &iniFile, const QString &section, const QString &key);

// What report and grid printing say of margins that leave no room on the
// paper, and print nothing: "380：页边距超出纸张范围".
QString MarginsBeyondPaperText();
// True when margins keep the page on the sheet: none is negative and each
// pair leaves some of the printable width and height (any one unit).
bool MarginsOnSheet(double width, double height, double top, double bottom, double left, double right);

// Reads the printable area and border of a page into `s` (millimetres); an
// invalid page (the printer names no paper) leaves no area: the renderer
// then refuses to lay out.
void ReadPrintableArea(PrintSettings &s, const QPageLayout &layout);

// What is said of a printer that offers no paper to print on.
QString NoPapersText();

// The text of a refused or failed print job as report, grid and list printing
// show it after the error number: "打印机错误" and, when the printer said why
// (the scheduler's refusal, the queue's own state message), the reason below.
QString PrinterErrorText(const QString &reason);
