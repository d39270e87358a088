#include "pdfprobe.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QRawFont>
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
                    FoldPdfRadicals(m.captured(3).replace(QLatin1String("&amp;"), QLatin1String("&")))});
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

QString FoldPdfRadicals(const QString &text)
{
    static const QHash<QChar, QChar> fold = [] {
        QHash<QChar, QChar> out;
        for (const char *family : {"Noto Serif CJK SC", "Noto Sans CJK SC"}) {
            const QRawFont raw = QRawFont::fromFont(QFont(QString::fromLatin1(family)));
            const auto glyphOf = [&](char16_t c) {
                const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(c)));
                return g.isEmpty() ? 0u : g.first();
            };
            QHash<quint32, char16_t> radicalOfGlyph;
            for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
                if (const quint32 g = glyphOf(c))
                    radicalOfGlyph.insert(g, c);
            for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) {
                const auto it = radicalOfGlyph.constFind(glyphOf(c));
                if (it != radicalOfGlyph.constEnd() && !out.contains(QChar(*it)))
                    out.insert(QChar(*it), QChar(c));
            }
        }
        return out;
    }();
    QString folded = text;
    for (QChar &c : folded)
        c = fold.value(c, c);
    return folded;
}
