// What a printed report gives back as text: the PDF of a print job, read with
// poppler's pdftotext, holds every line exactly as it was printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "fonts.h"
#include "pdfprobe.h"
#include "renderfixture.h"
#include "reportprinter.h"

namespace {

// Prints the fixture's report on a test printer (A4, 5 mm border) and returns the PDF file.
QString printReport(RenderFixture &f, const QTemporaryDir &out)
{
    TestPrinter pdf;
    pdf.name = QStringLiteral("PDF");
    pdf.papers = {StandardPaper(QPageSize::A4, 5)};
    pdf.outputFolder = out.path();
    SetTestPrinters({pdf});
    {
        PrintJob job(QStringLiteral("MR 检查报告"));
        EXPECT_TRUE(job.isValid()) << job.errorString().toStdString();
        PrinterSurface surface(&job);
        f.r.printerSurface = &surface;
        f.renderPrint();
        f.r.printerSurface = nullptr;
        EXPECT_FALSE(f.r.lastPassFailed());
    }
    ClearTestPrinters();
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : QDir(out.path()).filePath(files.first());
}

} // namespace

// The body, one sample a line, in each face the windows use.
TEST(ReportReadBack, EveryLineReadsBackAsPrinted)
{
    InstallFontSubstitutions();
    NoMessageBoxes none;
    const QStringList samples = ReadBackSamples();
    for (const char *face : {"宋体", "黑体", "Arial"}) {
        SCOPED_TRACE(face);
        QTemporaryDir out;
        RenderFixture f;
        f.r.settings.fonts[6].mFontname = QString::fromUtf8(face);
        f.r.settings.fonts[6].mFontsize = 10.5;
        f.r.ReportValues[21] = samples.join(QStringLiteral("\r\n"));
        const QString pdf = printReport(f, out);
        ASSERT_FALSE(pdf.isEmpty());
        const QStringList lines = PdfTextLines(pdf);
        ASSERT_GT(lines.size(), 1) << "pdftotext (poppler-utils) is needed";
        for (const QString &sample : samples)
            EXPECT_TRUE(lines.contains(sample)) << sample.toStdString() << "\nread back:\n"
                                                << lines.join(QLatin1Char('\n')).toStdString();
        QString fonts;
        EXPECT_TRUE(PdfEmbedsFont(pdf, QStringLiteral("HanaMinB"), &fonts)) << fonts.toStdString();
    }
}

// Ideographs above the basic plane are drawn, each its own glyph: not the
// empty box of a character that no face has (U+F0000, a private one).
TEST(ReportReadBack, IdeographsAboveTheBasicPlaneAreDrawn)
{
    InstallFontSubstitutions();
    NoMessageBoxes none;
    const QStringList rare = {QStringLiteral("𠮷"), QStringLiteral("𠀀"), QStringLiteral("𪚥"),
                              QStringLiteral("\U000F0000")};
    QStringList body;
    for (const QString &c : rare)
        body << QStringLiteral("甲") + c + QStringLiteral("乙");
    QTemporaryDir out;
    RenderFixture f;
    f.r.ReportValues[21] = body.join(QStringLiteral("\r\n"));
    const QString pdf = printReport(f, out);
    ASSERT_FALSE(pdf.isEmpty());

    // Each line's middle character, cut out of the page drawn at 300 dpi.
    const int dpi = 300;
    const QImage page = PdfPageImage(pdf, 1, dpi, out.filePath(QStringLiteral("page")));
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) is needed";
    const QList<PdfWord> words = PdfWords(pdf, out.filePath(QStringLiteral("words.html")));
    // A line is the word that starts with 甲 and the one on its level that
    // ends with 乙: the same word when the middle character reads back.
    QList<QImage> glyphs;
    for (const PdfWord &first : words) {
        if (first.page != 1 || !first.text.startsWith(QStringLiteral("甲")))
            continue;
        for (const PdfWord &last : words) {
            if (last.page != 1 || std::abs(last.y - first.y) > 0.2 || !last.text.endsWith(QStringLiteral("乙")))
                continue;
            const double pxPerMm = dpi / 25.4, third = (last.right - first.x) / 3;
            glyphs << page.copy(QRectF((first.x + third) * pxPerMm, first.y * pxPerMm, third * pxPerMm,
                                       (first.bottom - first.y) * pxPerMm)
                                    .toRect());
        }
    }
    ASSERT_EQ(glyphs.size(), rare.size());
    const auto inked = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const auto differing = [](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                n += (qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128);
        return n;
    };
    const QImage &box = glyphs.last();
    for (int i = 0; i + 1 < glyphs.size(); ++i) {
        SCOPED_TRACE(rare[i].toStdString());
        EXPECT_GT(inked(glyphs[i]), 100);
        EXPECT_GT(differing(glyphs[i], box), 100);
        for (int j = i + 1; j + 1 < glyphs.size(); ++j)
            EXPECT_GT(differing(glyphs[i], glyphs[j]), 100) << rare[j].toStdString();
    }
    // The characters read back.
    const QStringList lines = PdfTextLines(pdf);
    for (int i = 0; i + 1 < body.size(); ++i)
        EXPECT_TRUE(lines.contains(body[i])) << body[i].toStdString();
}
