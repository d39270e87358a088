#pragma once
// The program's printer service, one for report printing, grid printing and
// Tavolo's list: the installed printers (CUPS, or the printers a test
// installed), the program-wide current printer with its paper, orientation
// and colour mode, each printer's papers with their classic paper codes and
// printable areas, and print jobs that reach the printer through libcups.
//
// A job is drawn into a private PDF file and handed to the printer only when
// it is submitted; a job that is cancelled (or dropped unsubmitted) leaves no
// file and prints nothing. Submitting names the printer exactly and reports a
// refusal (queue not accepting, printer gone, scheduler down) with its reason.
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>

// kPrintResolution, NoPapersText and PrinterErrorText.
#include "printoptions.h"

class QPrinter;
class QWidget;

// Paper codes as the settings store them: the classic device-mode codes of
// the usual sizes (1 Letter, 8 A3, 9 A4, 11 A5, ...), and a driver's own
// papers from kFirstOwnPaperCode on, numbered in the printer's order.
inline constexpr int kFirstOwnPaperCode = 257;

// One paper a printer offers.
struct PrinterPaper {
    QString name;        // as the driver names it ("A4", "Film 14x17in")
    int code = 0;        // its paper code (0 in a test description: derived)
    QString key;         // what a job asks the printer for (CUPS media); "" = the size's own key
    QPageSize size;      // portrait size
    QMarginsF margins;   // unprintable border, millimetres; the printable area lies inside
};

// A printer that a test installs: described fully, it writes one PDF file per
// job into `outputFolder` ("<printer>-<job number>.pdf").
struct TestPrinter {
    QString name;
    QList<PrinterPaper> papers;   // in the driver's order
    int currentPaperCode = 0;     // the printer's own current paper; 0 = its first
    QString outputFolder;
    QString refusal;              // not empty: every job is refused with this reason
    bool paperQueryFails = false; // asking for its papers fails
};

// A standard paper (A4, Letter...) with an even unprintable border.
PrinterPaper StandardPaper(QPageSize::PageSizeId id, double borderMm = 0, const QString &name = QString());

// ---------------------------------------------------------------- printers

// Installed printers in the system's order (CUPS), or the list tests installed.
QStringList InstalledPrinters();

// Tests install their own printers; an empty list means "no printer
// installed". Each call forgets the current printer. The names-only form
// installs printers with A4, A3, A5 and Letter and a 5 mm border, writing
// into no folder (their jobs are refused). ClearTestPrinters returns to CUPS.
void SetTestPrinters(const QList<TestPrinter> &printers);
void SetTestPrinters(const QStringList &names);
void ClearTestPrinters();
bool TestPrintersInstalled();

// Why no printer is listed: "" when the printing service answered (none is
// installed), else that the printing service cannot be reached.
QString PrintingServiceError();

// What a print command or a printer list says when no printer is listed:
// that the printing service cannot be reached, else `noneInstalled`.
QString NoPrinterText(const QString &noneInstalled);

// The system's default printer; "" when no printer is installed.
QString DefaultPrinterName();

// Device name of the current printer: the printer chosen last in this run,
// else the system default; "" only when no printer is installed.
QString CurrentPrinterName();
// Makes the installed printer of exactly this name (case-sensitive) current,
// with its own current paper, portrait and colour. Another name changes
// nothing and returns false; "" returns to the system default.
bool SetCurrentPrinterName(const QString &name);

// ---------------------------------------------------------------- papers

// The papers of a printer in the driver's order, with their codes. False
// (and no papers) when the printer cannot be asked; `error` gets why.
bool PrinterPapers(const QString &printer, QList<PrinterPaper> *papers, QString *error = nullptr);
// The printer's own current paper code (its default), 0 when it has none.
int PrinterDefaultPaperCode(const QString &printer);

// The current printer's current paper, orientation and colour mode.
int CurrentPaperCode();
// Chooses the current printer's first paper of this code; false (nothing
// changes) when the printer offers none. A printer that names no papers (a
// queue without a driver) takes the stored paper instead (StoredPaper).
bool SetCurrentPaperCode(int code);
QPageLayout::Orientation CurrentOrientation();
void SetCurrentOrientation(QPageLayout::Orientation orientation);
bool CurrentColour();
void SetCurrentColour(bool colour);
// The page of the current printer as it prints: the current paper turned to
// the current orientation, its margins the unprintable border (millimetres).
// Invalid when no printer is installed or the paper is unknown.
QPageLayout CurrentPageLayout();

// Readies `printer` for the current printer: paper, orientation, printable
// area and colour mode. Its output (a file, a job) is the caller's. False
// when there is no current page (the printer is left as it was).
bool ReadyPrinter(QPrinter &printer);

// The paper a stored code names where the printer names none (a queue
// without a driver, a PDF file): the code's standard size, the whole sheet
// printable. False for a code that names no standard size.
bool StoredPaper(int code, PrinterPaper *paper);

// The classic code of a size (0 when the size has none) and the size of a
// classic code (false for a code that names none).
int PaperCodeOfSize(QPageSize::PageSizeId size);
bool PaperSizeOfCode(int code, QPageSize::PageSizeId *size);
// The code of the paper a QPrinter is set to (0 for a size without one).
int PaperCodeOf(const QPrinter &printer);

// ---------------------------------------------------------------- jobs

// One print job on the current printer. The QPrinter it offers is readied
// for the current printer and paper and draws into the job's private file.
// Ending the painting is the caller's; then submit() hands the file to the
// printer, or cancel() drops it. A job destroyed unsubmitted is cancelled.
class PrintJob {
public:
    explicit PrintJob(const QString &title = QString());
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // False when the job could not begin (no printer installed, no private
    // file); errorString() says why.
    bool isValid() const;
    QString printerName() const;
    QPrinter *printer();

    // Hands the drawn file to the printer. False with the reason in
    // errorString() when the printer refuses it or is no longer installed.
    // Either way the private file is gone afterwards.
    bool submit();
    // Drops the job: painting on it is aborted, nothing reaches the printer
    // and no file is left.
    void cancel();
    bool submitted() const;
    bool cancelled() const;
    QString errorString() const;
    // The printer's number for the submitted job (a test printer's file number).
    int jobId() const;
    // After a submit: when the printer is paused (a stopped queue), the text
    // telling the user that the job waits in its queue; "" otherwise.
    QString waitingNotice() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Tells the user that a submitted job waits in a paused printer's queue
// (information icon, title "提示"); says nothing otherwise.
void ShowJobWaiting(const PrintJob &job, QWidget *parent = nullptr);
