// The mri-report-pdf command on a demo program folder.
#include <gtest/gtest.h>

#include <QProcess>

#include "demofixture.h"
#include "renderfixture.h"

namespace {
// One finished run of the command. The code is -1 when the process did not end normally, so a
// crash cannot pass for one of the codes 0, 1 or 2 that the test expects.
struct ToolRun { int code; QString out, err; };
ToolRun tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(MRI_REPORT_PDF), args);
    // Blocks for at most 60000 ms, and the exit code and both output streams are read only after
    // this wait.
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(ReportPdfCommand, PrintsAStoredReportAndRefusesAMissingOne)
{
    DemoDatabase db(false);
    ASSERT_TRUE(db.created());
    const QString pdf = db.file(QStringLiteral("report2.pdf"));
    ToolRun r = tool({QStringLiteral("--folder"), db.folder(), QStringLiteral("2"), pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("1 page(s)"))) << r.out.toStdString();
    // The PDF is read back through the external pdftotext. The "-" sends its text to standard
    // output, so the checks look for the words in the finished file.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("周秀兰")));
    EXPECT_TRUE(content.contains(QStringLiteral("仁和市第一人民医院")));
    EXPECT_TRUE(content.contains(QStringLiteral("诊断意见")));
    // The command names itself in its file.
    EXPECT_EQ(ReadPdfInfo(pdf).creator.toStdString(), "mri-report-pdf");

    // An unknown report number gives code 1 and a message on the error stream, while a call
    // without arguments gives 2.
    r = tool({QStringLiteral("--folder"), db.folder(), QStringLiteral("99"), db.file(QStringLiteral("x.pdf"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有符合条件的数据返回"))) << r.err.toStdString();
    EXPECT_EQ(tool({}).code, 2);
}
