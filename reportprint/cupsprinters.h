#pragma once
// The CUPS side of the printer service, through libcups: the scheduler's
// printers, a printer's papers from its driver (PPD), and handing a PDF file
// to a queue. Names are matched exactly; CUPS itself ignores letter case.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct PrinterPaper;

namespace cups {

// The scheduler's printers in its order, and its default ("" for none).
// An unreachable scheduler lists no printer.
QStringList Printers(QString *defaultName = nullptr);

// The papers of `printer` in its driver's order (codes not yet assigned) and
// the index of its current paper (-1 when unknown). False with the reason
// when the printer or its driver cannot be read; a printer without a driver
// (a raw queue) has no papers.
bool Papers(const QString &printer, QList<PrinterPaper> *papers, int *current, QString *error);

// Hands `file` (a PDF) to the queue named exactly `printer` with the given
// IPP options. Returns the job id, or 0 with the reason in `error`.
int PrintFile(const QString &printer, const QString &file, const QString &title,
              const QList<QPair<QByteArray, QByteArray>> &options, QString *error);

} // namespace cups
