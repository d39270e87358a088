// Margins and page room, one table run three ways: the preview of a stored
// report, its print job (打印报告) on a test printer that writes PDF files,
// and the mri-report-pdf command on the same program folder. A row either
// prints the same number of pages all three ways or is refused by all three
// with "380：页边距超出纸张范围", and then nothing is drawn or handed over.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "db.h"
#include "demofixture.h"
#include "frmreport.h"
#include "ini.h"
#include "msgbox.h"
#include "pdfprobe.h"
#include "previewfixture.h"
#include "reportprinter.h"
#include "testimages.h"

namespace {

struct MarginCase {
    const char *top, *bottom, *left, *right;
    int paper;        // stored paper code: 9 A4, 11 A5, 1 Letter
    int direction;    // 1 portrait, 2 landscape
    int images;       // key images stored in the report
    const char *expected;   // "380" or "<n> page(s)"
};

const QString kRefused = QStringLiteral("380：页边距超出纸张范围");

// Findings of 60 short lines.
QString findings()
{
    QStringList out;
    for (int i = 1; i <= 60; ++i)
        out << QStringLiteral("所见%1").arg(i, 2, 10, QLatin1Char('0'));
    return out.join(QStringLiteral("\r\n"));
}

class Margins : public ReportPreviewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        ASSERT_TRUE(out.isValid());
        TestPrinter pdf;
        pdf.name = QStringLiteral("PDF");
        // The whole sheet printable, as in a PDF file of the command.
        pdf.papers = {StandardPaper(QPageSize::A4), StandardPaper(QPageSize::A5), StandardPaper(QPageSize::Letter)};
        pdf.outputFolder = out.path();
        SetTestPrinters({pdf});
        setSymptom(2, findings());
    }
    void TearDown() override
    {
        preview.reset();
        ClearTestPrinters();
    }

    void store(const MarginCase &c)
    {
        const QString printer = QStringLiteral("printer"), par = QStringLiteral("parameter");
        ASSERT_TRUE(WriteIniStrings(db.file(QStringLiteral("options.ini")),
                                    {{printer, QStringLiteral("mPrinter"), QStringLiteral("PDF")},
                                     {printer, QStringLiteral("mPaper"), QString::number(c.paper)},
                                     {printer, QStringLiteral("mDirection"), QString::number(c.direction)},
                                     {par, QStringLiteral("bTop"), QString::fromLatin1(c.top)},
                                     {par, QStringLiteral("bBotton"), QString::fromLatin1(c.bottom)},
                                     {par, QStringLiteral("bLeft"), QString::fromLatin1(c.left)},
                                     {par, QStringLiteral("bRight"), QString::fromLatin1(c.right)},
                                     {par, QStringLiteral("bpic"), QStringLiteral("1")},
                                     {par, QStringLiteral("PicWidth"), QStringLiteral("40")}}));
        const QByteArray picture = SolidJpeg(64, 64, Qt::darkCyan);
        ASSERT_EQ(ExecuteSql(QStringLiteral("update MR_reports set rptimage1=?, rptimage2=? where ctid=2"),
                             {c.images >= 1 ? QVariant(picture) : QVariant(),
                              c.images >= 2 ? QVariant(picture) : QVariant()})
                      .errorNumber,
                  0);
    }

    QStringList printedFiles() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

    // What the preview shows: the refusal, or its page count.
    QString throughPreview(ScopedMsgBoxAnswers &boxes)
    {
        Frmreport &f = open(QStringLiteral("2"));
        if (!boxes.requests().isEmpty())
            return boxes.requests().size() == 1 && boxes.requests()[0].text == kRefused
                           && f.Labelpagecount->text() == QStringLiteral("共 0 页")
                       ? QStringLiteral("380")
                       : QStringLiteral("message \"%1\", %2").arg(boxes.requests()[0].text, f.Labelpagecount->text());
        return QStringLiteral("%1 page(s)").arg(f.Renderer().PageCount);
    }

    // What 打印报告 hands over: the refusal with no job, or the job's pages.
    QString throughPrintJob(ScopedMsgBoxAnswers &boxes)
    {
        boxes.clear();
        const QStringList before = printedFiles();
        preview->CmdPrint_Click();
        const QStringList after = printedFiles();
        if (!boxes.requests().isEmpty())
            return boxes.requests().size() == 1 && boxes.requests()[0].text == kRefused && after == before
                       ? QStringLiteral("380")
                       : QStringLiteral("message \"%1\"").arg(boxes.requests()[0].text);
        if (after.size() != before.size() + 1)
            return QStringLiteral("no job");
        QString added;
        for (const QString &f : after)
            if (!before.contains(f))
                added = f;
        return QStringLiteral("%1 page(s)").arg(ReadPdfInfo(QDir(out.path()).filePath(added)).pages);
    }

    // What the command does with the same folder: exit 1 with the refusal and
    // no file, or exit 0 with a file of the pages it names.
    QString throughCommand(int row)
    {
        const QString pdf = out.filePath(QStringLiteral("command-%1.pdf").arg(row));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No scheduler: the command's PDF takes the stored paper.
        env.insert(QStringLiteral("CUPS_SERVER"), out.filePath(QStringLiteral("no-scheduler")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MRI_REPORT_PDF), {QStringLiteral("--folder"), db.folder(), QStringLiteral("2"), pdf});
        if (!p.waitForFinished(120000))
            return QStringLiteral("did not finish");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        if (p.exitCode() != 0)
            return p.exitCode() == 1 && err.contains(QStringLiteral("mri-report-pdf: ") + kRefused + QLatin1Char('\n'))
                           && !QFile::exists(pdf)
                       ? QStringLiteral("380")
                       : QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(err);
        const int pages = ReadPdfInfo(pdf).pages;
        if (stdOut != QStringLiteral("%1: %2 page(s)\n").arg(pdf).arg(pages))
            return QStringLiteral("said \"%1\" of %2 page(s)").arg(stdOut).arg(pages);
        return QStringLiteral("%1 page(s)").arg(pages);
    }

    DemoDatabase db;
    QTemporaryDir out;
};

} // namespace

TEST_F(Margins, OffTheSheetOrNoRoomIsRefusedEverywhere)
{
    const MarginCase cases[] = {
        // The demo settings: the head, two images and the findings.
        {"10", "10", "15", "15", 9, 1, 2, "3 page(s)"},
        // Wider than the sheet: one character a line before.
        {"10", "10", "150", "100", 9, 1, 0, "380"},
        {"10", "10", "250", "0", 9, 1, 0, "380"},
        // Left and right just reaching the width, and just short of it.
        {"10", "10", "105", "105", 9, 1, 0, "380"},
        {"10", "10", "95", "95", 9, 1, 0, "3 page(s)"},
        // The same margins fit a landscape sheet.
        {"10", "10", "150", "100", 9, 2, 0, "4 page(s)"},
        {"10", "10", "70", "78", 11, 1, 0, "380"},
        {"10", "10", "70", "78", 11, 2, 0, "8 page(s)"},
        {"10", "10", "100", "115.9", 1, 1, 0, "380"},
        // Any negative margin.
        {"-500", "10", "15", "15", 9, 1, 0, "380"},
        {"-10", "-10", "-10", "-10", 9, 1, 0, "380"},
        {"10", "-0.5", "15", "15", 9, 1, 0, "380"},
        {"10", "10", "15", "-1", 9, 1, 0, "380"},
        // The head fits low on the sheet; with the images no body line would.
        {"190", "10", "15", "15", 9, 1, 0, "18 page(s)"},
        {"190", "10", "15", "15", 9, 1, 2, "380"},
        {"150", "10", "15", "15", 9, 1, 2, "7 page(s)"},
    };
    int row = 0;
    for (const MarginCase &c : cases) {
        ++row;
        SCOPED_TRACE(QStringLiteral("row %1: top %2 bottom %3 left %4 right %5 paper %6 direction %7 images %8")
                         .arg(row)
                         .arg(QString::fromLatin1(c.top), QString::fromLatin1(c.bottom), QString::fromLatin1(c.left),
                              QString::fromLatin1(c.right))
                         .arg(c.paper)
                         .arg(c.direction)
                         .arg(c.images)
                         .toStdString());
        store(c);
        ScopedMsgBoxAnswers boxes;
        EXPECT_EQ(throughPreview(boxes).toStdString(), c.expected);
        EXPECT_EQ(throughPrintJob(boxes).toStdString(), c.expected);
        EXPECT_EQ(throughCommand(row).toStdString(), c.expected);
        preview.reset();
    }
}
