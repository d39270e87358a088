// The report record: positions against the real table, the loader, and the
// image working files with their flags.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "db.h"
#include "demofixture.h"
#include "reportrecord.h"
#include "tempfolder.h"

// Code reads report columns by position, so a column added to or moved in the table has to be
// matched in ReportPos. The count is compared first, which keeps the loop inside both lists.
TEST(ReportRecord, PositionsMatchTheTableAndTheItemMap)
{
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    QueryResult r = QueryRecordset(QStringLiteral("select * from MR_reports where ctid=?"), {1});
    ASSERT_EQ(r.errorNumber, 0) << r.errorText.toStdString();
    ASSERT_EQ(r.data->FieldCount(), ReportPos::kColumnCount);
    for (int i = 0; i < ReportPos::kColumnCount; ++i)
        EXPECT_EQ(r.data->FieldName(i).toLower(), QString::fromLatin1(ReportColumnAt(i).name)) << i;

    // Each of the 23 items maps to the position whose item number it is.
    for (int k = 1; k <= 23; ++k)
        EXPECT_EQ(ReportColumnAt(ItemFieldMap(k)).item, k) << k;
    // 0 and 24 lie just outside the item range. The -1 they give is no position, so a caller has
    // to test for it before indexing.
    EXPECT_EQ(ItemFieldMap(0), -1);
    EXPECT_EQ(ItemFieldMap(24), -1);
    // The loop above would still pass if two items were swapped consistently in both directions;
    // these two fixed pairs would catch a swap that involves them.
    EXPECT_EQ(ItemFieldMap(1), ReportPos::Obligate5);
    EXPECT_EQ(ItemFieldMap(19), ReportPos::Checksymptom);
}

TEST(ReportRecord, LoaderReadsByIdWithBlanksAndRefusesOthers)
{
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    ReportRecord rec;
    QueryResult r = LoadReportRecord(QStringLiteral(" 2"), &rec);
    ASSERT_EQ(r.errorNumber, 0) << r.errorText.toStdString();
    EXPECT_EQ(rec.text(ReportPos::Ctid), QStringLiteral("2"));
    EXPECT_EQ(rec.text(ReportPos::Brname), QStringLiteral("周秀兰"));
    EXPECT_TRUE(rec.text(ReportPos::Checksymptom).contains(QStringLiteral("\r\n")));
    EXPECT_TRUE(rec.isNull(ReportPos::Rptimage1));
    // Images are numbered from 1. A null column reads as empty bytes, not as an error.
    EXPECT_TRUE(rec.image(1).isEmpty());
    EXPECT_EQ(rec.text(ReportPos::Obligate6), QStringLiteral("0"));

    // An unknown number, a non-number, an empty id and an id with a condition behind it get the
    // same answer. Pasted into the statement as it stands, the last one would match rows.
    for (const QString &id : {QStringLiteral("99"), QStringLiteral("abc"), QString(), QStringLiteral("2 or 1=1")}) {
        ReportRecord none;
        r = LoadReportRecord(id, &none);
        EXPECT_EQ(r.errorNumber, kErrNoRows) << id.toStdString();
        EXPECT_EQ(r.errorText, QStringLiteral("没有符合条件的数据返回"));
    }
}

TEST(ImageWorkingFiles, ClearImageCacheMakesTheFolderAndClearsEveryFlag)
{
    TempProgramFolder folder;
    ASSERT_FALSE(QDir(folder.file(QStringLiteral("img"))).exists());
    ImageSlotFlags used = {true, true, false, true};   // slot 2's file was never written
    ClearImageCache(used);
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("img"))).exists());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("img"))).isEmpty());
    EXPECT_EQ(used, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(ImageWorkingFile(3), folder.file(QStringLiteral("img/image3.jpg")));

    WriteFileBytes(ImageWorkingFile(1), "old");
    WriteFileBytes(ImageWorkingFile(4), "old");
    // The first call has set the flags to false, yet both files must go: clearing does not depend
    // on the flags.
    ClearImageCache(used);
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(1)));
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(4)));
}

TEST(ImageWorkingFiles, EditorAndPrintLoadersWriteExactlyTheStoredImages)
{
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    QByteArray jpeg("\xFF\xD8\xFF\xE0 fake jpeg \x00\x01\x02 bytes \xFF\xD9", 26);
    QueryResult u = ExecuteSql(QStringLiteral("update MR_reports set rptimage3=?, dicompic3=? where ctid=?"),
                               {jpeg, QStringLiteral("\\P1\\MR.1.2.3.dcm|2"), 1});
    ASSERT_EQ(u.errorNumber, 0) << u.errorText.toStdString();
    ReportRecord rec;   // a demo report without key images of its own
    ASSERT_EQ(LoadReportRecord(QStringLiteral("1"), &rec).errorNumber, 0);
    EXPECT_EQ(rec.image(3), jpeg);
    EXPECT_EQ(rec.imageReference(3), QStringLiteral("\\P1\\MR.1.2.3.dcm|2"));

    // Editor: only slot 3's flag and file.
    WriteFileBytes(ImageWorkingFile(1), "left over");
    ImageSlotFlags used = {true, false, false, false};
    auto paths = LoadReportImagesForEditor(rec, used);
    EXPECT_EQ(used, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(1)));
    // The bytes contain a zero, so equality also shows that neither the database nor the file
    // treats them as text and cuts them there.
    EXPECT_EQ(ReadFileBytes(ImageWorkingFile(3)), jpeg);
    // The paths are indexed from 0, so slot 3 is paths[2]; a slot without an image has an empty
    // path.
    EXPECT_EQ(paths[2], ImageWorkingFile(3));
    EXPECT_TRUE(paths[0].isEmpty());

    // Print: the files are rewritten (the print takes no slot flags).
    WriteFileBytes(ImageWorkingFile(2), "captured in the editor");
    paths = LoadReportImagesForPrint(rec);
    // Print and editor share the same working files. The record has no image 2, so the file the
    // editor left in that slot is removed.
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(2)));
    EXPECT_EQ(ReadFileBytes(ImageWorkingFile(3)), jpeg);
    EXPECT_EQ(paths[2], ImageWorkingFile(3));
}
