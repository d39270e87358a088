#include "printerlists.h"

#include <QApplication>
#include <QCursor>

#include "combobox.h"
#include "msgbox.h"
#include "reportprinter.h"

namespace {
// The wait cursor for as long as it lives.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

void FillPrinterList(ComboBox *list)
{
    list->Clear();
    const QStringList printers = InstalledPrinters();
    for (const QString &name : printers)
        list->AddItem(name);
    // An empty list says why: the user could not tell a stopped printing
    // service from a machine without printers.
    if (printers.isEmpty()) {
        const QString why = PrintingServiceError();
        if (why.isEmpty())
            MsgBox(QStringLiteral("没有安装打印机，请安装后再进行此操作"), Msg::OKOnly | Msg::Information,
                   QStringLiteral("提示"));
        else
            MsgBox(why, Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
    }
}

void FillPaperList(ComboBox *list)
{
    WaitCursor wait;
    const QString printer = CurrentPrinterName();
    const int current = CurrentPaperCode();
    QList<PrinterPaper> papers;
    if (printer.isEmpty() || !PrinterPapers(printer, &papers)) {
        list->Clear();
        return;
    }
    if (papers.isEmpty()) {
        MsgBox(NoPapersText(), Msg::OKOnly | Msg::Information,
               QStringLiteral("打印"));
        return;
    }
    list->Clear();
    for (const PrinterPaper &paper : papers) {
        list->AddItem(paper.name);
        list->SetItemData(list->ListCount() - 1, paper.code);
    }
    for (int i = 0; i < list->ListCount(); ++i) {
        if (list->ItemData(i) == current) {
            list->SetListIndex(i);
            break;
        }
    }
}

void PrinterListClick(ComboBox *printerList, ComboBox *paperList)
{
    const int i = printerList->ListIndex();
    if (i < 0)
        return;
    // By name, so a list older than the printers never picks another printer.
    if (!SetCurrentPrinterName(printerList->List(i))) {
        paperList->Clear();
        return;
    }
    FillPaperList(paperList);
}

void InitPrintValueTables(PrintValueTables &t)
{
    t.ColourModeValues = {1, 2};
    t.OrientationValues = {1, 2};
    t.QualityValues = {-1, -2, -3, -4};
}
