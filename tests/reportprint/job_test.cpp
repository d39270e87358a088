// Printing a stored report of the demo database with the demo layout.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "db.h"
#include "demofixture.h"
#include "reportjob.h"
#include "reportrecord.h"
#include "renderfixture.h"
#include "reportrenderer.h"

// Takes one stored report from the database to paper. It saves a JPEG into report 2, lets
// PrepareReportForPrinting fill a renderer with values, image paths and layout, checks these, then
// renders that same renderer onto a recording surface. The order matters: the picture must be in
// the table before preparation, and the page size and hospital name are set just before rendering.
TEST(ReportJob, DemoReportWithTheDemoLayout)
{
    NoMessageBoxes noBoxes;
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    QByteArray jpeg;
    {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buf, "JPG"));
    }
    // Only the second image column is filled, so a picture landing under the wrong index shows up:
    // ImagePath[1] must stay empty while ImagePath[2] names the working file.
    ASSERT_EQ(ExecuteSql(QStringLiteral("update MR_reports set rptimage2=? where ctid=?"), {jpeg, 2}).errorNumber, 0);

    ReportRenderer r;
    QString error;
    ASSERT_TRUE(PrepareReportForPrinting(r, QStringLiteral("2"), &error)) << error.toStdString();
    EXPECT_TRUE(r.ImagePath[1].isEmpty());
    EXPECT_EQ(r.ImagePath[2], ImageWorkingFile(2));
    EXPECT_TRUE(QFile::exists(r.ImagePath[2]));
    EXPECT_EQ(r.ReportValues[ReportPos::Brname], QStringLiteral("周秀兰"));
    EXPECT_EQ(r.ReportValues[ReportPos::Age], QStringLiteral(" 61岁"));
    EXPECT_EQ(r.settings.ItemCaptions.size(), 23);
    // The demo layout: patient name first, findings and diagnosis as body texts.
    EXPECT_EQ(r.settings.SlotCaption[1], QStringLiteral("病人姓名"));
    EXPECT_EQ(r.settings.SlotField[1], QStringLiteral("1"));
    EXPECT_EQ(r.settings.SlotCaption[22], QStringLiteral("MR征象"));
    EXPECT_EQ(r.settings.SlotField[22], QStringLiteral("18"));
    EXPECT_EQ(r.settings.SlotCaption[23], QStringLiteral("诊断意见"));
    EXPECT_TRUE(r.settings.bpic);
    EXPECT_EQ(r.settings.fonts[1].mFontname, QStringLiteral("宋体"));

    // Every caption of the layout names the item whose field it shows.
    for (int slot = 1; slot <= 28; ++slot) {
        if (r.settings.SlotCaption[slot].isEmpty())
            continue;
        const int field = r.settings.SlotField[slot].toInt();
        // Items count from 1 but the caption list from 0, so item 1 reads index 0. QList::value
        // returns an empty string for an index out of range, which fails the comparison instead of
        // crashing.
        const int item = ReportColumnAt(field).item;
        EXPECT_EQ(r.settings.SlotCaption[slot], r.settings.ItemCaptions.value(item - 1)) << slot;
    }

    // Printed on A4 without border: one page, every body line inside the page.
    r.settings.PrintableWidth = 210;
    r.settings.PrintableHeight = 297;
    r.HospitalName = QStringLiteral("仁和市第一人民医院");
    RecordingSurface paper;
    r.printerSurface = &paper;
    r.RenderReport(RenderTarget::Print, 1);
    EXPECT_FALSE(r.lastPassFailed());
    EXPECT_EQ(r.PageCount, paper.pageCount());
    // Matches the single stored picture, drawn because bpic is on.
    EXPECT_EQ(paper.images().size(), 1);
    EXPECT_NE(paper.findText(QStringLiteral("周秀兰")), nullptr);

    QString missing;
    // An id with no report must return false and explain itself through the error string.
    EXPECT_FALSE(PrepareReportForPrinting(r, QStringLiteral("99"), &missing));
    EXPECT_EQ(missing, QStringLiteral("没有符合条件的数据返回"));
}
