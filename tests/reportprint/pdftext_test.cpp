// The text of glyphs above the basic plane, added to the PDF files we print.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "fonts.h"
#include "pdfprobe.h"
#include "pdftext.h"
#include "reportsurface.h"

namespace {

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines of text drawn on a paged surface.
void drawLines(PagedSurface &surface, const QStringList &lines)
{
    SurfaceFont font;
    font.family = QStringLiteral("宋体");
    font.pointSize = 12;
    surface.setFont(font);
    double y = 10;
    for (const QString &line : lines) {
        surface.drawText(10, y, line);
        y += 10;
    }
    ASSERT_TRUE(surface.endDocument());
}

// Lines of text printed to a PDF file through a bare printer (as the
// command-line report printer does).
void printLines(const QString &pdf, const QStringList &lines)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrinterSurface surface(&printer);
    drawLines(surface, lines);
}

// The same lines written by the PDF writer alone, on an A4 sheet.
void writeLines(const QString &pdf, const QStringList &lines)
{
    PdfSurface surface(pdf, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    drawLines(surface, lines);
}

// The newest cross-reference table: each entry names its object where it
// stands, and the table before it is where the trailer says.
void expectWholeUpdate(const QByteArray &pdf)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    ASSERT_GE(start, 0);
    const qsizetype xref = pdf.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
    ASSERT_EQ(pdf.mid(xref, 4), "xref");
    const QList<QByteArray> lines = pdf.mid(xref, start - xref).split('\n');
    int entries = 0;
    for (int i = 1; i + 1 < lines.size() && !lines[i].startsWith("trailer"); i += 2) {
        const QList<QByteArray> head = lines[i].split(' ');
        ASSERT_EQ(head.size(), 2) << lines[i].constData();
        ASSERT_EQ(head[1], "1");
        ASSERT_EQ(lines[i + 1].size(), 19);   // 20 bytes with its line end
        const qsizetype at = lines[i + 1].left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(at).startsWith(head[0] + " 0 obj\n")) << head[0].constData();
        ++entries;
    }
    EXPECT_GT(entries, 0);
    const QRegularExpression prev(QStringLiteral(R"(/Prev (\d+))"));
    const auto m = prev.match(QString::fromLatin1(pdf.mid(xref)));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(pdf.mid(m.captured(1).toLongLong(), 4), "xref");
}

} // namespace

TEST(PdfText, IdeographsAboveTheBasicPlaneReadBack)
{
    InstallFontSubstitutions();
    QTemporaryDir dir;
    const QStringList lines = {QStringLiteral("吉𠮷田 𠀀 𪚥"), QStringLiteral("MR20261201 𠮷")};
    const struct {
        const char *surface;
        void (*draw)(const QString &, const QStringList &);
    } cases[] = {{"printer", printLines}, {"PDF writer", writeLines}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.surface);
        const QString pdf = dir.filePath(QStringLiteral("rare-%1.pdf").arg(QString::fromLatin1(c.surface)));
        c.draw(pdf, lines);
        // The surface has given them their text already.
        const QStringList read = PdfTextLines(pdf);
        for (const QString &line : lines)
            EXPECT_TRUE(read.contains(line)) << line.toStdString() << "\nread back:\n"
                                             << read.join(QLatin1Char('\n')).toStdString();
        const QByteArray written = contents(pdf);
        expectWholeUpdate(written);
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();

        // Once given, nothing is missing: the file stays as it is.
        EXPECT_EQ(AddTextOfRareGlyphs(pdf, {U'𠮷', U'𠀀', U'𪚥'}), 0);
        EXPECT_EQ(contents(pdf), written);
    }
}

TEST(PdfText, FilesWithNothingMissingOrNotOursAreLeftAlone)
{
    InstallFontSubstitutions();
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    printLines(plain, {QStringLiteral("MR20261201 T1WI 52岁 人民医院")});
    const QByteArray written = contents(plain);
    EXPECT_FALSE(written.contains("beginbfchar"));
    EXPECT_EQ(AddTextOfRareGlyphs(plain, {U'𠮷'}), 0);
    EXPECT_EQ(contents(plain), written);

    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    for (const QByteArray &data : {QByteArray("not a PDF"), written.left(written.size() / 2)}) {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        EXPECT_EQ(AddTextOfRareGlyphs(other, {U'𠮷'}), -1);
        EXPECT_EQ(contents(other), data);
    }
    EXPECT_EQ(AddTextOfRareGlyphs(dir.filePath(QStringLiteral("missing.pdf")), {U'𠮷'}), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.pdf"))));
}
