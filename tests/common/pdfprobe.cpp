#include "pdfprobe.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {
constexpr double kMmPerPoint = 25.4 / 72;
}

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<PdfWord> PdfWords(const QString &pdf, const QString &html)
{
    QList<PdfWord> out;
    RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html});
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromUtf8(f.readAll());
    int page = 0;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        out.append({page, m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint,
                    m.captured(3).replace(QLatin1String("&amp;"), QLatin1String("&"))});
    }
    return out;
}

bool PdfEmbedsFont(const QString &pdf, const QString &name, QString *fontList)
{
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {pdf});
    if (fontList)
        *fontList = fonts;
    bool embedded = false;
    for (const QString &line : fonts.split(QLatin1Char('\n')))
        if (line.contains(name, Qt::CaseInsensitive))
            embedded = embedded || line.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("yes"));
    return embedded;
}
