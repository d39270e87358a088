#pragma once
// The CUPS side of the printer service, through libcups: the scheduler's
// printers, a printer's papers from its driver (PPD), and handing a PDF file
// to a queue. Names are matched exactly; CUPS itself ignores letter case.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QPageSize;
struct PrinterPaper;

namespace cups {

// The scheduler's printers in its order, and its default ("" for none).
// An unreachable scheduler lists no printer; `reachable` then says so.
QStringList Printers(QString *defaultName = nullptr, bool *reachable = nullptr);

// A queue's state as the scheduler reports it (what lpstat shows).
struct QueueState {
    bool known = false;       // the scheduler answered for this queue
    bool stopped = false;     // disabled: it holds its jobs
    bool accepting = true;    // takes new jobs
    QString message;          // the reason given to cupsreject / cupsdisable, "" for none
};
QueueState State(const QString &printer);
// The queue's state message as one line of a message ("" when it has none).
QString StateLine(const QueueState &state);

// What a print says when the scheduler does not answer.
extern const QString kServiceUnreachable;

// The papers of `printer` in its driver's order (codes not yet assigned) and
// the index of its current paper (-1 when unknown). False with the reason
// when the printer or its driver cannot be read; a printer without a driver
// (a raw queue) has no papers.
bool Papers(const QString &printer, QList<PrinterPaper> *papers, int *current, QString *error);

// The standard (PWG) name of a paper size, "iso_a4_210x297mm"; "" for a
// size that has none.
QString MediaName(const QPageSize &size);

// Hands `file` (a PDF) to the queue named exactly `printer` with the given
// IPP options. Returns the job id, or 0 with the reason in `error`: the
// scheduler's refusal and the queue's own state message, or that the
// printing service cannot be reached.
int PrintFile(const QString &printer, const QString &file, const QString &title,
              const QList<QPair<QByteArray, QByteArray>> &options, QString *error);

} // namespace cups
