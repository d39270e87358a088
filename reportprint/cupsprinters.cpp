#include "cupsprinters.h"

#include <QFile>
#include <QPageSize>
#include <QSize>
#include <cups/cups.h>
#include <cups/ppd.h>

#include "reportprinter.h"

// The driver's paper list is read from the queue's PPD, the only source that
// keeps the driver's order, names and printable areas; libcups marks that
// interface deprecated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {
QString lastCupsError()
{
    const char *text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("CUPS error %1").arg(int(cupsLastError()));
}

// PPD texts are UTF-8 in current drivers and Latin-1 in old ones.
QString ppdText(const char *text)
{
    const QByteArray bytes(text ? text : "");
    const QString utf8 = QString::fromUtf8(bytes);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(bytes);
}
} // namespace

namespace cups {

QStringList Printers(QString *defaultName)
{
    QStringList names;
    if (defaultName)
        defaultName->clear();
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance)   // lpoptions instances are settings, not printers
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        names.append(name);
        if (dests[i].is_default && defaultName)
            *defaultName = name;
    }
    cupsFreeDests(n, dests);
    return names;
}

bool Papers(const QString &printer, QList<PrinterPaper> *papers, int *current, QString *error)
{
    papers->clear();
    *current = -1;
    char path[1024] = "";
    time_t modtime = 0;
    const http_status_t status =
        cupsGetPPD3(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), &modtime, path, sizeof path);
    if (status == HTTP_STATUS_NOT_FOUND && Printers().contains(printer))
        return true;   // a queue without a driver
    if (status != HTTP_STATUS_OK) {
        if (error)
            *error = lastCupsError();
        return false;
    }
    ppd_file_t *ppd = ppdOpenFile(path);
    QFile::remove(QString::fromLocal8Bit(path));
    if (!ppd) {
        if (error) {
            int line = 0;
            *error = QStringLiteral("PPD: %1 (line %2)")
                         .arg(QString::fromUtf8(ppdErrorString(ppdLastError(&line))))
                         .arg(line);
        }
        return false;
    }
    ppdMarkDefaults(ppd);
    // The printer's own default paper can also be set on the queue.
    QByteArray wanted;
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr)) {
        if (const char *m = cupsGetOption("media", dest->num_options, dest->options))
            wanted = m;
        cupsFreeDests(1, dest);
    }
    int marked = -1, named = -1;
    if (ppd_option_t *option = ppdFindOption(ppd, "PageSize")) {
        for (int i = 0; i < option->num_choices; ++i) {
            const ppd_choice_t &choice = option->choices[i];
            ppd_size_t *size = ppdPageSize(ppd, choice.choice);
            if (!size || size->width <= 0 || size->length <= 0)
                continue;   // "Custom" and sizes without dimensions
            PrinterPaper paper;
            paper.key = QString::fromUtf8(choice.choice);
            paper.name = ppdText(choice.text[0] ? choice.text : choice.choice);
            const QSize points(qRound(size->width), qRound(size->length));
            paper.size = QPageSize(points, paper.name, QPageSize::FuzzyMatch);
            constexpr double mmPerPoint = 25.4 / 72.0;
            paper.margins = QMarginsF(size->left * mmPerPoint, (size->length - size->top) * mmPerPoint,
                                      (size->width - size->right) * mmPerPoint, size->bottom * mmPerPoint);
            if (choice.marked && marked < 0)
                marked = int(papers->size());
            if (!wanted.isEmpty() && wanted == choice.choice && named < 0)
                named = int(papers->size());
            papers->append(paper);
        }
    }
    *current = named >= 0 ? named : marked;
    ppdClose(ppd);
    return true;
}

int PrintFile(const QString &printer, const QString &file, const QString &title,
              const QList<QPair<QByteArray, QByteArray>> &options, QString *error)
{
    // CUPS would take a name of another letter case as the same queue.
    if (!Printers().contains(printer)) {
        if (error)
            *error = QStringLiteral("打印机“%1”未安装").arg(printer);
        return 0;
    }
    int count = 0;
    cups_option_t *opts = nullptr;
    for (const auto &o : options)
        count = cupsAddOption(o.first.constData(), o.second.constData(), count, &opts);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                   QFile::encodeName(file).constData(), title.toUtf8().constData(), count, opts);
    cupsFreeOptions(count, opts);
    if (job <= 0 && error)
        *error = lastCupsError();
    return job > 0 ? job : 0;
}

} // namespace cups
