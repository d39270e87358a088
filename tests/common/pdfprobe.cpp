#include "pdfprobe.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QRegularExpression>
#include <QXmlStreamReader>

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
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString word = m.captured(5);
        word.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.append({page, m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint, word,
                    m.captured(3).toDouble() * kMmPerPoint, m.captured(4).toDouble() * kMmPerPoint});
    }
    return out;
}

QList<PdfRun> PdfTextRuns(const QString &pdf)
{
    QList<PdfRun> out;
    const QString xml = RunTool(QStringLiteral("pdftohtml"),
                                {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-q"),
                                 QStringLiteral("-stdout"), pdf});
    QXmlStreamReader r(xml);
    QHash<QString, QString> fonts;   // fontspec id -> family
    int page = 0;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("page"))
            page = a.value(QLatin1String("number")).toInt();
        else if (r.name() == QLatin1String("fontspec"))
            fonts.insert(a.value(QLatin1String("id")).toString(), a.value(QLatin1String("family")).toString());
        else if (r.name() == QLatin1String("text")) {
            const QString font = fonts.value(a.value(QLatin1String("font")).toString());
            out.append({page, r.readElementText(QXmlStreamReader::IncludeChildElements), font});
        }
    }
    return out;
}

namespace {
QString postScriptName(const QRawFont &face)
{
    const QByteArray name = face.fontTable("name");
    auto u16 = [&name](int at) {
        return at + 2 <= name.size() ? (uchar(name[at]) << 8) | uchar(name[at + 1]) : -1;
    };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + 12 * i;
        const int platform = u16(record), id = u16(record + 6), length = u16(record + 8),
                  offset = u16(record + 10);
        if (id != 6 || length <= 0 || strings + offset + length > name.size())
            continue;
        const QByteArray raw = name.mid(strings + offset, length);
        if (platform == 1)
            return QString::fromLatin1(raw);
        if (platform == 3) {
            QString text;
            for (int k = 0; k + 1 < raw.size(); k += 2)
                text += QChar(char16_t((uchar(raw[k]) << 8) | uchar(raw[k + 1])));
            return text;
        }
    }
    return QString();
}
} // namespace

QString FacePostScriptNames(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList names;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QString name = postScriptName(run.rawFont());
        if (names.isEmpty() || names.last() != name)
            names << name;
    }
    return names.join(QLatin1Char('+'));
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

PdfInfo ReadPdfInfo(const QString &pdf)
{
    PdfInfo info;
    const QString text = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(text);
    if (size.hasMatch())
        info.size = QStringLiteral("%1 x %2")
                        .arg(qRound(size.captured(1).toDouble()))
                        .arg(qRound(size.captured(2).toDouble()));
    const QRegularExpression::PatternOption lines = QRegularExpression::MultilineOption;
    info.title = QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), lines).match(text).captured(1);
    info.creator = QRegularExpression(QStringLiteral("^Creator:\\s+(.*)$"), lines).match(text).captured(1);
    return info;
}

QStringList PdfTextLines(const QString &pdf, bool layout)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")};
    if (layout)
        args.prepend(QStringLiteral("-layout"));
    return RunTool(QStringLiteral("pdftotext"), args).split(QLatin1Char('\n'));
}

QImage PdfPageImage(const QString &pdf, int page, int dpi, const QString &prefix)
{
    const QString n = QString::number(page);
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                         QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm"));
}

QStringList ReadBackSamples()
{
    return {
        // Latin letters followed by digits, as in examination numbers and sequences.
        QStringLiteral("MR20261201 T1WI 52岁 人民医院 中心 MRI-3T"),
        QStringLiteral("T2WI FLAIR DWI b1000 ADC MR7001 CT2026"),
        QStringLiteral("L4-5 C3/4 S1 T12 3T 1.5T"),
        // Digits alone, dates, times, sizes.
        QStringLiteral("0123456789"),
        QStringLiteral("2026-12-01 08:30"),
        QStringLiteral("2026/12/01 12:05"),
        QStringLiteral("1.2cm×0.8cm 35mm 0.5%"),
        // Ideographs that have radical look-alikes.
        QStringLiteral("人民 中心 见 长 门 一 二 八"),
        QStringLiteral("十入口日月水火山石目田马鸟鱼言车金龙龟齿"),
        QStringLiteral("左侧基底节区见一约1.2cm×0.8cm长T1长T2信号"),
        // Punctuation, Chinese and Latin.
        QStringLiteral("，。、；：？！“”‘’（）《》【】—…·"),
        QStringLiteral("()[]{}<>+-*/=%&#@!?.,;:'\"_~|"),
        // Ideographs above the basic plane (names of patients).
        QStringLiteral("吉𠮷田 𠀀 𪚥"),
    };
}
