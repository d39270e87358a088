// One real PDF through a test printer (A4 with a 5 mm unprintable border,
// 10 mm margins), measured with poppler: text positions (pdftotext -bbox),
// page count (pdfinfo) and the embedded Chinese font (pdffonts).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "fonts.h"
#include "gridprintfixture.h"
#include "ini.h"
#include "msgbox.h"
#include "pdfprobe.h"
#include "reportprinter.h"
#include "tempfolder.h"

namespace {
constexpr double kBorder = 5;      // unprintable border of the test printer, mm
constexpr double kMargin = 10;     // grid margins, mm

// The grid print settings of the tests: the PDF printer, A4 portrait, 10 mm margins.
bool writeGridSettings(const TempProgramFolder &folder)
{
    const QList<IniEntry> keys = {
        {QStringLiteral("gridprint"), QStringLiteral("mPrinter"), QStringLiteral("PDF")},
        {QStringLiteral("gridprint"), QStringLiteral("mPaper"), QStringLiteral("9")},
        {QStringLiteral("gridprint"), QStringLiteral("mColor"), QStringLiteral("1")},
        {QStringLiteral("gridprint"), QStringLiteral("mDirection"), QStringLiteral("1")},
        {QStringLiteral("gridprint"), QStringLiteral("mQuality"), QStringLiteral("-4")},
        {QStringLiteral("gridprint"), QStringLiteral("bTop"), QStringLiteral("10")},
        {QStringLiteral("gridprint"), QStringLiteral("bBotton"), QStringLiteral("10")},
        {QStringLiteral("gridprint"), QStringLiteral("bLeft"), QStringLiteral("10")},
        {QStringLiteral("gridprint"), QStringLiteral("bRight"), QStringLiteral("10")},
    };
    return WriteIniStrings(folder.file(QStringLiteral("options.ini")), keys);
}

// The PDF printer writing into `out`, the grid print settings loaded from it,
// the windows' font faces, message boxes answered.
class GridPrintPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        TestPrinter pdf;
        pdf.name = QStringLiteral("PDF");
        pdf.papers = {StandardPaper(QPageSize::A4, kBorder)};
        pdf.outputFolder = out.path();
        SetTestPrinters({pdf});
        ASSERT_TRUE(writeGridSettings(folder));
        InstallFontSubstitutions();
        ASSERT_TRUE(LoadGridPrintSettings(s));
    }
    void TearDown() override { ClearTestPrinters(); }

    TempProgramFolder folder;
    QTemporaryDir out;
    ScopedMsgBoxAnswers boxes;
    GridPrintSettings s;
};
} // namespace

TEST_F(GridPrintPdf, ColumnPositionsPageCountAndEmbeddedFont)
{
    // 300 rows of 300 twips in four columns.
    const QList<int> widths = {1500, 3000, 2000, 2500};
    MSHFlexGrid grid;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    grid.SetFont(font);
    grid.SetFontFixed(font);
    grid.SetRows(300);
    grid.SetCols(4);
    for (int c = 0; c < 4; ++c)
        grid.SetColWidth(c, widths[c]);
    for (int r = 0; r < 300; ++r) {
        grid.SetRowHeight(r, 300);
        grid.SetTextMatrix(r, 0, QStringLiteral("甲%1").arg(r));
        grid.SetTextMatrix(r, 1, QStringLiteral("患者%1").arg(r));
        grid.SetTextMatrix(r, 2, QStringLiteral("MR%1").arg(r));
        grid.SetTextMatrix(r, 3, QStringLiteral("丁%1").arg(r));
    }
    ASSERT_TRUE(PrintGrid(grid, s));
    EXPECT_TRUE(boxes.requests().isEmpty());
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = QDir(out.path()).filePath(files[0]);

    // 287 mm printable, 267 mm inside the margins: 50 rows of 300 twips a page.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo (poppler-utils) is needed";
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\b")))) << info.toStdString();

    // Column texts 20 twips inside their columns, within 0.5 mm.
    const QList<PdfWord> found = PdfWords(file, out.filePath(QStringLiteral("words.html")));
    ASSERT_FALSE(found.isEmpty());
    QList<double> columnX;
    double x = 0;
    for (int w : widths) {
        columnX << kBorder + kMargin + (x + 20) * kTwip;
        x += w;
    }
    int checked = 0;
    for (const PdfWord &w : found) {
        const int column = w.text.startsWith(QStringLiteral("甲")) ? 0
                           : w.text.startsWith(QStringLiteral("患者")) ? 1
                           : w.text.startsWith(QStringLiteral("MR")) ? 2
                           : w.text.startsWith(QStringLiteral("丁")) ? 3 : -1;
        ASSERT_GE(column, 0) << w.text.toStdString();
        EXPECT_NEAR(w.x, columnX[column], 0.5) << w.text.toStdString();
        const int row = w.text.mid(column == 1 || column == 2 ? 2 : 1).toInt();
        EXPECT_EQ(w.page, row / 50 + 1) << w.text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 1200);

    QString fonts;
    const bool cjkEmbedded = PdfEmbedsFont(file, QStringLiteral("UMingCN"), &fonts);
    EXPECT_TRUE(cjkEmbedded) << fonts.toStdString();
}

// Every cell, one sample a row, reads back from the PDF (pdftotext) exactly
// as it was printed, in each face the windows use.
TEST_F(GridPrintPdf, EveryCellReadsBackAsPrinted)
{
    const QStringList samples = ReadBackSamples();
    for (const char *face : {"宋体", "黑体", "Arial"}) {
        SCOPED_TRACE(face);
        MSHFlexGrid grid;
        QFont font(QString::fromUtf8(face));
        font.setPointSizeF(10.5);
        grid.SetFont(font);
        grid.SetFontFixed(font);
        grid.SetRows(int(samples.size()));
        grid.SetCols(1);
        grid.SetColWidth(0, 9000);
        for (int r = 0; r < samples.size(); ++r) {
            grid.SetRowHeight(r, 400);
            grid.SetTextMatrix(r, 0, samples[r]);
        }
        const QStringList before = QDir(out.path()).entryList(QDir::Files);
        ASSERT_TRUE(PrintGrid(grid, s));
        EXPECT_TRUE(boxes.requests().isEmpty());
        QStringList files = QDir(out.path()).entryList(QDir::Files);
        for (const QString &f : before)
            files.removeAll(f);
        ASSERT_EQ(files.size(), 1);
        const QStringList lines = PdfTextLines(QDir(out.path()).filePath(files[0]));
        ASSERT_GT(lines.size(), 1) << "pdftotext (poppler-utils) is needed";
        for (const QString &sample : samples)
            EXPECT_TRUE(lines.contains(sample)) << sample.toStdString() << "\nread back:\n"
                                                << lines.join(QLatin1Char('\n')).toStdString();
    }
}
