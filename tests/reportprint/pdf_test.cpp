// One real PDF: printed at 600 dpi on A4 with a fixed 5 mm unprintable border,
// then measured with poppler: text boxes (pdftotext -bbox), rules (a pdftoppm
// raster), page count (pdfinfo) and embedded fonts (pdffonts).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "fonts.h"
#include "pdfprobe.h"
#include "printsettings.h"
#include "renderfixture.h"

namespace {
constexpr double kBorder = 5;      // unprintable border of the PDF printer, mm

// Grey raster of page 1 at `dpi`.
QImage raster(const QString &pdf, const QString &prefix, int dpi)
{
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm"));
}

struct Rule { double y, thickness, left, right; };

// Horizontal rules: rows dark across the whole text width.
QList<Rule> rules(const QImage &img, int dpi)
{
    const double pxPerMm = dpi / 25.4;
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    QList<int> rows;
    for (int y = 0; y < img.height(); ++y) {
        bool all = true;
        for (double xmm = 25; xmm <= 185 && all; xmm += 0.5)
            all = dark(int(xmm * pxPerMm), y);
        if (all)
            rows.append(y);
    }
    QList<Rule> out;
    for (int i = 0; i < rows.size();) {
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        const int mid = (rows[i] + rows[j]) / 2;
        int l = int(25 * pxPerMm), r = int(185 * pxPerMm);
        while (l > 0 && dark(l - 1, mid)) --l;
        while (r + 1 < img.width() && dark(r + 1, mid)) ++r;
        out.append({(rows[i] + rows[j] + 1) / 2.0 / pxPerMm, (j - i + 1) / pxPerMm, l / pxPerMm,
                    (r + 1) / pxPerMm});
        i = j + 1;
    }
    return out;
}
} // namespace

TEST(ReportPdf, PositionsRulesPagesAndEmbeddedFont)
{
    NoMessageBoxes noBoxes;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(kBorder, kBorder, kBorder, kBorder), QPageLayout::Millimeter);
    PrinterSurface paper(&printer);

    RenderFixture f;
    f.r.HospitalName = QStringLiteral("示范医院");
    ReadPrintableArea(f.r.settings, printer);
    ASSERT_NEAR(f.r.settings.PrintableWidth, 200, 0.01);
    f.r.settings.LineColor = 0;
    for (int n : {3, 4, 7, 8})
        f.r.settings.fonts[n].mFontname = QStringLiteral("Arial");
    QStringList body;
    for (int i = 1; i <= 70; ++i)
        body << QStringLiteral("第%1行所见").arg(i);
    f.r.ReportValues[21] = body.join(QStringLiteral("\r\n"));

    // The same pass on a recording surface with the real font metrics.
    const double dpmm = 600 / 25.4;
    f.printer.setMetrics(
        [&](const SurfaceFont &font, const QString &t) {
            return QFontMetricsF(ToQFont(font), &printer).horizontalAdvance(t) / dpmm;
        },
        [&](const SurfaceFont &font, const QString &) {
            return QFontMetricsF(ToQFont(font), &printer).height() / dpmm;
        });
    InstallFontSubstitutions();
    f.renderPrint();
    const RecordingSurface expected = f.printer;

    f.r.printerSurface = &paper;
    f.renderPrint();
    ASSERT_FALSE(f.r.lastPassFailed());
    ASSERT_EQ(f.r.PageCount, expected.pageCount());

    // Page count.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo (poppler-utils) is needed";
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(expected.pageCount()))))
        << info.toStdString();
    EXPECT_GE(expected.pageCount(), 2);

    // Text positions: every single-word text where the renderer put it, within 0.5 mm.
    const QList<PdfWord> found = PdfWords(pdf, dir.filePath(QStringLiteral("words.html")));
    ASSERT_FALSE(found.isEmpty());
    // Poppler's box of a word starts at the baseline less the ascent of the
    // face its glyphs come from: Chinese text in an Arial font takes its
    // glyphs from the Hei face, whose ascent is larger than Arial's.
    const auto glyphTop = [&](const RecordingSurface::Primitive &p) {
        const QFont font = ToQFont(p.font);
        QFont face = font;
        if (p.font.family == QStringLiteral("Arial")
            && std::any_of(p.text.begin(), p.text.end(), [](QChar c) { return c.unicode() >= 0x2E80; }))
            face.setFamily(QStringLiteral("黑体"));
        return p.y + (QFontMetricsF(font, &printer).ascent() - QFontMetricsF(face, &printer).ascent()) / dpmm;
    };
    int checked = 0;
    for (const auto &p : expected.texts()) {
        const QString t = p.text.trimmed();
        if (t.isEmpty() || t.contains(QLatin1Char(' ')))
            continue;
        const double top = glyphTop(p) + kBorder;
        const PdfWord *best = nullptr;
        for (const PdfWord &w : found)
            if (w.page == p.page && w.text == t && (!best || std::abs(w.y - top) < std::abs(best->y - top)))
                best = &w;
        ASSERT_NE(best, nullptr) << t.toStdString() << " page " << p.page;
        EXPECT_NEAR(best->x, p.x + kBorder, 0.5) << t.toStdString();
        EXPECT_NEAR(best->y, top, 0.5) << t.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 70);
    // The grid's first column lies at the left margin: 5 + 15 mm from the sheet's edge.
    for (const PdfWord &w : found)
        if (w.text == QStringLiteral("C5:") || w.text == QStringLiteral("第1行所见")) {
            EXPECT_NEAR(w.x, 20, 0.5) << w.text.toStdString();
        }

    // Rules: position, length and thickness (10 dots at 600 dpi = 0.42 mm).
    const int dpi = 300;
    const QImage img = raster(pdf, dir.filePath(QStringLiteral("page1")), dpi);
    ASSERT_FALSE(img.isNull());
    const QList<Rule> found_rules = rules(img, dpi);
    const auto lines = expected.lines(1);
    ASSERT_EQ(found_rules.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(found_rules[i].y, lines[i].y + kBorder, 0.5);
        EXPECT_NEAR(found_rules[i].thickness, 10 / dpmm, 0.2);
        EXPECT_NEAR(found_rules[i].left, 20, 0.5);
        EXPECT_NEAR(found_rules[i].right, 190, 0.5);
    }

    // The Chinese font, a Song face for 宋体, is embedded.
    QString fonts;
    const bool cjkEmbedded = PdfEmbedsFont(pdf, QStringLiteral("UMingCN"), &fonts);
    EXPECT_TRUE(cjkEmbedded) << fonts.toStdString();
}

// A pass that ends with an error (picture 2 is no picture) leaves no file:
// the printer is aborted and the half-drawn PDF removed; so does a PDF file
// the PDF writer draws alone.
TEST(ReportPdf, PassEndingWithAnErrorLeavesNoFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("image1.jpg"));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(good, "JPG"));
    const QString bad = dir.filePath(QStringLiteral("image2.jpg"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    for (bool writer : {false, true}) {
        for (bool failing : {true, false}) {
            SCOPED_TRACE(writer ? "PDF writer" : "printer");
            const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf")
                                                 .arg(writer ? QStringLiteral("writer") : QStringLiteral("printer"),
                                                      failing ? QStringLiteral("failed") : QStringLiteral("done")));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            RenderFixture f;
            f.r.settings.bpic = true;
            f.r.ImagePath[1] = good;
            f.r.ImagePath[2] = failing ? bad : good;
            QStringList shown;
            SetMsgBoxResponder([&](const MsgBoxRequest &r) {
                shown << r.text;
                return DefaultAnswer(r);
            });
            {
                std::unique_ptr<ReportSurface> paper;
                if (writer)
                    paper = std::make_unique<PdfSurface>(pdf, printer.pageLayout());
                else
                    paper = std::make_unique<PrinterSurface>(&printer);
                f.r.printerSurface = paper.get();
                f.renderPrint();
            }
            SetMsgBoxResponder(nullptr);
            EXPECT_EQ(f.r.lastPassFailed(), failing);
            EXPECT_EQ(shown, failing ? QStringList{QStringLiteral("481:无效图片")} : QStringList{});
            EXPECT_EQ(QFile::exists(pdf), !failing);
        }
    }
}
