/*
 * Keeps one process-wide record of the chosen printer and its page, and turns a drawn PDF into a
 * print job. Printer and paper queries look for a test list first and go to CUPS only when none is
 * set. The current paper is read on the first call that needs it and forgotten when a printer is
 * chosen. A PrintJob copies printer, paper, orientation and colour when it is built, so a later
 * choice does not change a job already begun.
 */
#include "reportprinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <optional>

#include "cupsprinters.h"
#include "msgbox.h"

namespace {
// A test list that is set, even an empty one, replaces CUPS. nextTestJob is not reset along with
// the lists, so the file numbers of test jobs keep rising through a run.
struct ServiceState {
    std::optional<QList<TestPrinter>> test;
    QString chosen;              // "" = the system default
    // The current printer's current paper, as taken from its list.
    QString paperOf;             // printer `paper` belongs to; "" = not read yet
    std::optional<PrinterPaper> paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool colour = true;
    int nextTestJob = 1;
};

ServiceState &state()
{
    static ServiceState s;
    return s;
}

void forgetCurrentPage()
{
    ServiceState &s = state();
    s.paperOf.clear();
    s.paper.reset();
    s.orientation = QPageLayout::Portrait;
    s.colour = true;
}

// The pointer leads into the state's own list, so it must not be kept past the next change of that
// list. Null means either that no test list is set or that it has no printer of this name.
const TestPrinter *testPrinter(const QString &name)
{
    const auto &test = state().test;
    if (!test)
        return nullptr;
    for (const TestPrinter &p : *test)
        if (p.name == name)
            return &p;
    return nullptr;
}

int classicCode(const QPageSize &size)
{
    if (!size.isValid() || size.id() == QPageSize::Custom)
        return 0;
    return PaperCodeOfSize(size.id());
}

// Codes of a driver's list: the classic code of a standard size, the
// driver's own papers numbered from kFirstOwnPaperCode in list order. Codes a
// test description gives are kept.
void assignCodes(QList<PrinterPaper> &papers)
{
    int own = kFirstOwnPaperCode;
    for (PrinterPaper &p : papers) {
        // Done ahead of the code check below, so that a paper with a given code gets its key too.
        if (p.key.isEmpty())
            p.key = p.size.key();
        if (p.code != 0)
            continue;
        // A list of A4 and two papers of the driver's own gets 9, 257 and 258: own advances only
        // for a paper without a classic code, which keeps the numbers free of gaps.
        const int classic = classicCode(p.size);
        p.code = classic ? classic : own++;
    }
}

// Papers and the current one (index, -1 unknown) of any installed printer.
bool readPapers(const QString &printer, QList<PrinterPaper> *papers, int *current, QString *error)
{
    // The outputs are reset first, so a failing test printer leaves an empty list and an index of
    // -1.
    papers->clear();
    *current = -1;
    if (state().test) {
        const TestPrinter *t = testPrinter(printer);
        if (!t || t->paperQueryFails) {
            if (error)
                *error = t ? QStringLiteral("打印机“%1”无法读取").arg(printer)
                           : QStringLiteral("打印机“%1”未安装").arg(printer);
            return false;
        }
        *papers = t->papers;
        assignCodes(*papers);
        // Needs the codes assigned just above, since currentPaperCode may name a derived one. The
        // first match wins. After assignCodes no paper has code 0, so a currentPaperCode of 0
        // matches nothing here and falls to the first paper below, while another code that no
        // paper carries leaves -1.
        for (int i = 0; i < papers->size() && *current < 0; ++i)
            if (papers->at(i).code == t->currentPaperCode)
                *current = i;
        if (*current < 0 && t->currentPaperCode == 0 && !papers->isEmpty())
            *current = 0;
        return true;
    }
    if (!cups::Papers(printer, papers, current, error))
        return false;
    assignCodes(*papers);
    return true;
}

// Reads the current printer's own current paper once per printer choice.
void ensureCurrentPaper()
{
    ServiceState &s = state();
    const QString printer = CurrentPrinterName();
    if (printer.isEmpty() || s.paperOf == printer)
        return;
    // Noted before the read, so a printer that fails or names no current paper is asked once and
    // not again on each call. s.paper then stays empty until a paper is chosen or the printer
    // changes.
    s.paperOf = printer;
    s.paper.reset();
    QList<PrinterPaper> papers;
    int current = -1;
    if (readPapers(printer, &papers, &current, nullptr) && current >= 0)
        s.paper = papers.at(current);
}
} // namespace

PrinterPaper StandardPaper(QPageSize::PageSizeId id, double borderMm, const QString &name)
{
    PrinterPaper p;
    p.size = QPageSize(id);
    p.name = name.isEmpty() ? p.size.name() : name;
    p.margins = QMarginsF(borderMm, borderMm, borderMm, borderMm);
    return p;
}

// ---------------------------------------------------------------- printers

QStringList InstalledPrinters()
{
    if (const auto &test = state().test) {
        QStringList names;
        for (const TestPrinter &p : *test)
            names.append(p.name);
        return names;
    }
    return cups::Printers();
}

void SetTestPrinters(const QList<TestPrinter> &printers)
{
    state().test = printers;
    // The chosen name may be missing from the new list, so it goes together with the page that
    // belonged to it.
    state().chosen.clear();
    forgetCurrentPage();
}

void SetTestPrinters(const QStringList &names)
{
    QList<TestPrinter> printers;
    for (const QString &name : names) {
        TestPrinter t;
        t.name = name;
        for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter})
            t.papers.append(StandardPaper(id, 5));
        printers.append(t);
    }
    SetTestPrinters(printers);
}

void ClearTestPrinters()
{
    state().test.reset();
    state().chosen.clear();
    forgetCurrentPage();
}

bool TestPrintersInstalled() { return state().test.has_value(); }

QString PrintingServiceError()
{
    if (state().test)
        return QString();
    bool reachable = true;
    // Called for the reachable flag alone; the returned names are not used.
    cups::Printers(nullptr, &reachable);
    return reachable ? QString() : cups::kServiceUnreachable;
}

QString NoPrinterText(const QString &noneInstalled)
{
    const QString unreachable = PrintingServiceError();
    return unreachable.isEmpty() ? noneInstalled : unreachable;
}

QString DefaultPrinterName()
{
    if (const auto &test = state().test)
        return test->isEmpty() ? QString() : test->first().name;
    QString def;
    const QStringList names = cups::Printers(&def);
    // Without a default of its own the system prints on its first printer.
    return def.isEmpty() && !names.isEmpty() ? names.first() : def;
}

QString CurrentPrinterName()
{
    const QString &chosen = state().chosen;
    return chosen.isEmpty() ? DefaultPrinterName() : chosen;
}

// An empty name skips the check against the installed printers. Choosing the same printer again
// also forgets the page, so paper, orientation and colour set before are lost by a repeated call.
bool SetCurrentPrinterName(const QString &name)
{
    if (!name.isEmpty() && !InstalledPrinters().contains(name))
        return false;
    state().chosen = name;
    forgetCurrentPage();
    return true;
}

// ---------------------------------------------------------------- papers

bool PrinterPapers(const QString &printer, QList<PrinterPaper> *papers, QString *error)
{
    int current = -1;
    return readPapers(printer, papers, &current, error);
}

int PrinterDefaultPaperCode(const QString &printer)
{
    QList<PrinterPaper> papers;
    int current = -1;
    if (!readPapers(printer, &papers, &current, nullptr) || current < 0)
        return 0;
    return papers.at(current).code;
}

int CurrentPaperCode()
{
    ensureCurrentPaper();
    return state().paper ? state().paper->code : 0;
}

bool SetCurrentPaperCode(int code)
{
    // Must run before a paper is stored: it marks the page as read for this printer. Otherwise the
    // next ensureCurrentPaper would put the printer's own paper over the one chosen here.
    ensureCurrentPaper();
    const QString printer = CurrentPrinterName();
    if (printer.isEmpty())
        return false;
    QList<PrinterPaper> papers;
    int current = -1;
    if (readPapers(printer, &papers, &current, nullptr) && !papers.isEmpty()) {
        for (const PrinterPaper &p : papers) {
            if (p.code == code) {
                state().paper = p;
                return true;
            }
        }
        // A printer that does list papers has the last word; the stored paper is not tried for it.
        return false;
    }
    // A printer that names no paper reports no printable area either: the
    // page is the stored paper, as a PDF file takes it.
    PrinterPaper stored;
    // Code 9 gives A4 with no border. A code of 257 or above names no standard size, so the call
    // fails and the earlier paper stays.
    if (!StoredPaper(code, &stored))
        return false;
    state().paper = stored;
    return true;
}

// Choosing a printer puts these two back to portrait and colour, so a caller sets them after the
// printer, not before.
QPageLayout::Orientation CurrentOrientation() { return state().orientation; }
void SetCurrentOrientation(QPageLayout::Orientation orientation) { state().orientation = orientation; }
bool CurrentColour() { return state().colour; }
void SetCurrentColour(bool colour) { state().colour = colour; }

QPageLayout CurrentPageLayout()
{
    ensureCurrentPaper();
    const auto &paper = state().paper;
    if (!paper || !paper->size.isValid())
        return QPageLayout();
    // QMarginsF takes left, top, right, bottom. A portrait border of left 4, top 5, right 3,
    // bottom 7 becomes left 5, top 3, right 7, bottom 4 in landscape.
    QMarginsF m = paper->margins;
    if (state().orientation == QPageLayout::Landscape)
        m = QMarginsF(m.top(), m.right(), m.bottom(), m.left());   // turned a quarter
    return QPageLayout(paper->size, state().orientation, m, QPageLayout::Millimeter);
}

bool ReadyPrinter(QPrinter &printer)
{
    const QPageLayout layout = CurrentPageLayout();
    if (!layout.isValid())
        return false;
    // With full page off, drawing coordinates start at the corner of the printable area, not of
    // the sheet.
    printer.setFullPage(false);
    printer.setPageLayout(layout);
    printer.setColorMode(state().colour ? QPrinter::Color : QPrinter::GrayScale);
    return true;
}

bool StoredPaper(int code, PrinterPaper *paper)
{
    QPageSize::PageSizeId id;
    if (!PaperSizeOfCode(code, &id))
        return false;
    *paper = StandardPaper(id);
    // StandardPaper leaves the code at 0, so it is entered here. The key stays empty, and
    // PrintJob::submit then asks for the paper by the name of its size.
    paper->code = code;
    return true;
}

int PaperCodeOfSize(QPageSize::PageSizeId size)
{
    if (size == QPageSize::Custom)
        return 0;
    const int code = QPageSize::windowsId(size);
    // The range is the one PaperSizeOfCode accepts. It ends below kFirstOwnPaperCode, so a classic
    // code cannot collide with the number of a driver's own paper.
    return code >= 1 && code <= 255 ? code : 0;
}

bool PaperSizeOfCode(int code, QPageSize::PageSizeId *size)
{
    if (code < 1 || code > 255)
        return false;
    const QPageSize::PageSizeId id = QPageSize::id(code);
    // Custom is the answer for a code without a standard size; *size is left untouched then.
    if (id == QPageSize::Custom)
        return false;
    *size = id;
    return true;
}

int PaperCodeOf(const QPrinter &printer)
{
    return classicCode(printer.pageLayout().pageSize());
}

// ---------------------------------------------------------------- jobs

struct PrintJob::Data {
    QString title;
    QString printerName;
    std::unique_ptr<QTemporaryDir> dir;
    QString file;
    std::unique_ptr<QPrinter> printer;
    std::optional<PrinterPaper> paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool colour = true;
    // valid is set at the very end of the constructor. submitted records the attempt, even a
    // refused one. It and cancelled never hold together, because submit() turns away a cancelled
    // job and cancel() returns early on a submitted one.
    bool valid = false, submitted = false, cancelled = false;
    QString error;
    QString waiting;
    int jobId = 0;

    // Deletes the private folder with the PDF in it. A second call finds no folder and does
    // nothing.
    void dropFile()
    {
        if (dir)
            dir->remove();
        dir.reset();
    }
};

PrintJob::PrintJob(const QString &title) : d(std::make_unique<Data>())
{
    d->title = title;
    d->printerName = CurrentPrinterName();
    if (d->printerName.isEmpty()) {
        // An unreachable service also yields no printer name, so its text comes first; "none
        // installed" is said only when the service answered.
        d->error = PrintingServiceError();
        if (d->error.isEmpty())
            d->error = QStringLiteral("没有安装打印机");
        return;
    }
    // Reads the paper if nothing has asked for it yet; without this the copy below could be empty
    // for a printer that has one.
    ensureCurrentPaper();
    d->paper = state().paper;
    d->orientation = state().orientation;
    d->colour = state().colour;
    d->dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("printjob-XXXXXX")));
    if (!d->dir->isValid()) {
        d->error = d->dir->errorString();
        d->dir.reset();
        return;
    }
    d->file = d->dir->filePath(QStringLiteral("job.pdf"));
    d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d->printer->setResolution(kPrintResolution);
    d->printer->setOutputFormat(QPrinter::PdfFormat);
    d->printer->setOutputFileName(d->file);
    d->printer->setDocName(title);
    // The program that printed names itself (Radmira, Tavolo).
    d->printer->setCreator(QCoreApplication::applicationName());
    // When there is no current page the QPrinter keeps its own default page, and the job is valid
    // all the same.
    ReadyPrinter(*d->printer);
    d->valid = true;
}

// Defined here because the unique_ptr can only delete Data where that type is complete.
PrintJob::~PrintJob()
{
    if (!d->submitted)
        cancel();
}

bool PrintJob::isValid() const { return d->valid; }
QString PrintJob::printerName() const { return d->printerName; }
QPrinter *PrintJob::printer() { return d->printer.get(); }
bool PrintJob::submitted() const { return d->submitted; }
bool PrintJob::cancelled() const { return d->cancelled; }
QString PrintJob::errorString() const { return d->error; }
int PrintJob::jobId() const { return d->jobId; }
QString PrintJob::waitingNotice() const { return d->waiting; }

// A job gets one attempt. submitted is set before the outcome is known and the file is dropped
// either way, so after a refusal the caller has to draw a new job.
bool PrintJob::submit()
{
    if (!d->valid || d->submitted || d->cancelled) {
        // A reason that is already there, such as the constructor's, is kept.
        if (d->error.isEmpty())
            d->error = QStringLiteral("打印作业已结束");
        return false;
    }
    d->submitted = true;
    bool ok = false;
    if (!QFileInfo(d->file).isFile() || QFileInfo(d->file).size() == 0) {
        d->error = QStringLiteral("打印内容为空");
    } else if (state().test) {
        // Looked up again by name, since the test list may have been replaced after the job was
        // built.
        const TestPrinter *t = testPrinter(d->printerName);
        if (!t) {
            d->error = QStringLiteral("打印机“%1”未安装").arg(d->printerName);
        } else if (!t->refusal.isEmpty()) {
            d->error = t->refusal;
        } else if (t->outputFolder.isEmpty()) {
            d->error = QStringLiteral("打印机“%1”没有输出文件夹").arg(d->printerName);
        } else {
            // The number is used up even when the copy fails.
            const int n = state().nextTestJob++;
            const QString target =
                QDir(t->outputFolder).filePath(QStringLiteral("%1-%2.pdf").arg(d->printerName).arg(n));
            // QFile::copy does not overwrite, so a file left from an earlier run has to go first.
            QFile::remove(target);
            ok = QFile::copy(d->file, target);
            if (ok)
                d->jobId = n;
            else
                d->error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target));
        }
    } else {
        // These are IPP job attributes; for the orientation, 3 is portrait and 4 landscape. When
        // no media name is known the option is left out and the choice of sheet stays with the
        // queue.
        QList<QPair<QByteArray, QByteArray>> options;
        auto option = [&](const char *name, const QByteArray &value) {
            options.append(qMakePair(QByteArray(name), value));
        };
        // A paper a queue without driver took from the settings has no name
        // of the driver's: it is asked for by its standard name, or not at all.
        if (d->paper) {
            const QString media = d->paper->key.isEmpty() ? cups::MediaName(d->paper->size) : d->paper->key;
            if (!media.isEmpty())
                option("media", media.toUtf8());
        }
        // The page is drawn turned already; the printer is told so it takes the sheet that way.
        option("orientation-requested", d->orientation == QPageLayout::Landscape ? "4" : "3");
        option("print-color-mode", d->colour ? "color" : "monochrome");
        d->jobId = cups::PrintFile(d->printerName, d->file, d->title, options, &d->error);
        ok = d->jobId > 0;
        if (ok) {
            // A stopped queue takes the job and holds it without a word.
            const cups::QueueState queue = cups::State(d->printerName);
            // A stopped queue is no failure: ok stays true, and the notice is kept apart from the
            // error text.
            if (queue.stopped) {
                d->waiting = QStringLiteral("打印机已暂停，作业在队列中等待");
                const QString why = cups::StateLine(queue);
                if (!why.isEmpty())
                    d->waiting += QLatin1Char('\n') + why;
            }
        }
    }
    // The file has to last until here, because both routes above read it.
    d->dropFile();
    return ok;
}

void PrintJob::cancel()
{
    if (d->submitted)
        return;
    // A later submit() sees this flag and returns false. Cancelling twice changes nothing more.
    d->cancelled = true;
    d->dropFile();
}

void ShowJobWaiting(const PrintJob &job, QWidget *parent)
{
    if (!job.waitingNotice().isEmpty())
        MsgBox(job.waitingNotice(), Msg::OKOnly | Msg::Information, QStringLiteral("提示"), parent);
}
