#pragma once
// Building test printers (tests that link the printer service include this).
#include <QList>
#include <QPageSize>
#include <QString>

#include "reportprinter.h"

// A paper of a driver's own, `border` millimetres unprintable on each side.
inline PrinterPaper OwnPaper(const QString &name, double widthMm, double heightMm, double border = 0)
{
    PrinterPaper p;
    p.name = name;
    p.size = QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, name);
    p.margins = QMarginsF(border, border, border, border);
    return p;
}

// A test printer with these papers and its own current paper code.
inline TestPrinter MakeTestPrinter(const QString &name, QList<PrinterPaper> papers, int currentPaperCode = 0,
                                   const QString &outputFolder = QString())
{
    TestPrinter t;
    t.name = name;
    t.papers = std::move(papers);
    t.currentPaperCode = currentPaperCode;
    t.outputFolder = outputFolder;
    return t;
}
