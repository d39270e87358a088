/*
 * Asks the CUPS service about its print queues and hands it files to print. Printers gives the
 * queue names that the other calls take, Papers reads a queue's papers and default from its PPD,
 * and State asks for its condition over IPP. PrintFile ties them together: it looks the name up,
 * submits the job and, on refusal, adds the queue's own message to the error. CUPS remembers only
 * its last error, so that text must be fetched before another CUPS call replaces it.
 */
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
    // Bytes that are not valid UTF-8 decode to the replacement character, which is the sign to
    // read them as Latin-1: a lone byte 0xE9 then becomes "é".
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(bytes);
}
} // namespace

namespace cups {

const QString kServiceUnreachable = QStringLiteral("无法连接打印服务");

QString StateLine(const QueueState &state)
{
    return state.message.isEmpty() ? QString() : QStringLiteral("打印机状态：") + state.message;
}

QStringList Printers(QString *defaultName, bool *reachable)
{
    QStringList names;
    if (defaultName)
        defaultName->clear();
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // A running service without queues also gives n = 0, so the error code has to tell that case
    // from a service that does not answer.
    if (reachable)
        *reachable = n > 0 || cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance)   // lpoptions instances are settings, not printers
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        names.append(name);
        // If the default is an instance, it was skipped above and defaultName stays empty.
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
    // With an empty path cupsGetPPD3 creates a temporary file and writes its name here; removing
    // that file is then this function's task.
    char path[1024] = "";
    time_t modtime = 0;
    const http_status_t status =
        cupsGetPPD3(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), &modtime, path, sizeof path);
    // Success with an empty list and *current at -1. The lookup in Printers tells an existing
    // queue without a PPD from a name that does not exist.
    if (status == HTTP_STATUS_NOT_FOUND && Printers().contains(printer))
        return true;   // a queue without a driver
    if (status != HTTP_STATUS_OK) {
        if (error)
            *error = lastCupsError();
        return false;
    }
    ppd_file_t *ppd = ppdOpenFile(path);
    // ppdOpenFile has already read the contents into memory. Removing the file before the null
    // test keeps a failed parse from leaving it behind.
    QFile::remove(QString::fromLocal8Bit(path));
    if (!ppd) {
        if (error) {
            // ppdLastError sets line within the first arg call, before the second one reads it.
            int line = 0;
            *error = QStringLiteral("PPD: %1 (line %2)")
                         .arg(QString::fromUtf8(ppdErrorString(ppdLastError(&line))))
                         .arg(line);
        }
        return false;
    }
    // Sets the marked flags that the loop below reads; without it no choice would count as the
    // PPD's default.
    ppdMarkDefaults(ppd);
    // The printer's own default paper can also be set on the queue.
    QByteArray wanted;
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr)) {
        // Copied into wanted because cupsFreeDests releases the option's text.
        if (const char *m = cupsGetOption("media", dest->num_options, dest->options))
            wanted = m;
        cupsFreeDests(1, dest);
    }
    // Both are indexes into papers, not into the PPD's choices, since skipped choices would shift
    // the count. The queue's own setting wins over the PPD's default; if its name equals no
    // choice, as with "iso_a4_210x297mm" against "A4", the marked one is used.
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
            // PPD coordinates start at the lower left corner, so the top and right margins are
            // differences. With a length of 842 points and a top of 824, the top margin is 18
            // points, or 6.35 mm.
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

QueueState State(const QString &printer)
{
    QueueState state;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    // cupsDoRequest also frees the request, so only the response is left to release. Without a
    // response the state goes back with its defaults.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return state;
    // The successful IPP codes end at this value. An attribute missing from the answer leaves its
    // field at the default.
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        state.known = true;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            state.accepting = ippGetBoolean(a, 0);
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            state.message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    }
    ippDelete(response);
    return state;
}

QString MediaName(const QPageSize &size)
{
    if (!size.isValid())
        return QString();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // The function takes hundredths of a millimetre: A4 is asked for as 21000 by 29700 and comes
    // back as "iso_a4_210x297mm".
    const pwg_media_t *media = pwgMediaForSize(qRound(mm.width() * 100), qRound(mm.height() * 100));
    // A size of no standard name comes back as a custom one: not a name to ask for.
    if (!media || !media->pwg || QByteArray(media->pwg).startsWith("custom_"))
        return QString();
    return QString::fromLatin1(media->pwg);
}

int PrintFile(const QString &printer, const QString &file, const QString &title,
              const QList<QPair<QByteArray, QByteArray>> &options, QString *error)
{
    // CUPS would take a name of another letter case as the same queue.
    bool reachable = true;
    if (!Printers(nullptr, &reachable).contains(printer)) {
        if (error)
            *error = reachable ? QStringLiteral("打印机“%1”未安装").arg(printer) : kServiceUnreachable;
        return 0;
    }
    int count = 0;
    cups_option_t *opts = nullptr;
    // cupsAddOption may move the array and returns the new count, so both are carried from call to
    // call and both are needed to free it.
    for (const auto &o : options)
        count = cupsAddOption(o.first.constData(), o.second.constData(), count, &opts);
    // A job without a title sends none rather than an empty one.
    const QByteArray name = title.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                   QFile::encodeName(file).constData(), name.isEmpty() ? nullptr : name.constData(),
                                   count, opts);
    cupsFreeOptions(count, opts);
    if (job <= 0 && error) {
        // The scheduler says that it refuses; the queue's own message says why.
        *error = lastCupsError();
        // State sends a request of its own, which replaces the last CUPS error; the refusal's text
        // therefore had to be taken first.
        const QString why = StateLine(State(printer));
        if (!why.isEmpty())
            *error += QLatin1Char('\n') + why;
    }
    return job > 0 ? job : 0;
}

} // namespace cups
