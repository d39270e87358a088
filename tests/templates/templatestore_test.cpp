// The template store without a window, on a fresh demo database through the
// real ODBC driver: what the tree and the listings hold, a template read with
// its class and part by id, the saves, and the report items' captions.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "templatestore.h"

#include <gtest/gtest.h>

namespace {

class TemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        // A namesake part with a namesake class and a template, and a class
        // whose part is gone.
        for (const char *sql : {
                 "insert into MR_bodypart (partid, partname) values (40001, '头颅')",
                 "insert into MR_assortpart (assortid, assortname, partid) values (40002, '正常', 40001)",
                 "insert into MR_templet (mbid, assortid, checkname, checksymptom, checkconclusion) "
                 "values (40003, 40002, null, '征象', '同名部位的诊断')",
                 "insert into MR_assortpart (assortid, assortname, partid) values (40004, '无部位', 49999)",
             }) {
            const QueryResult r = ExecuteSql(QString::fromUtf8(sql));
            ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
        }
    }

    // The listing has no order of its own.
    static QStringList Mbids(const QVector<TemplateListEntry> &list)
    {
        QStringList out;
        for (const TemplateListEntry &t : list)
            out << t.mbid;
        out.sort();
        return out;
    }

    DemoDatabase db;
};

} // namespace

TEST_F(TemplateStoreTest, TreeAndListingsFollowTheIds)
{
    QVector<TemplateTreePart> parts;
    ASSERT_TRUE(ReadTemplateTreeParts(&parts).ok());
    ASSERT_EQ(parts.size(), 6);
    EXPECT_EQ(parts.last().partid, QStringLiteral("40001"));
    EXPECT_EQ(parts.last().partname, QStringLiteral("头颅"));

    // The class without a part is left out of the tree.
    QVector<TemplateTreeClass> classes;
    ASSERT_TRUE(ReadTemplateTreeClasses(&classes).ok());
    QStringList tree;
    for (const TemplateTreeClass &c : classes)
        tree << c.partid + QLatin1Char('/') + c.assortid + QLatin1Char(' ') + c.assortname;
    tree.sort();
    EXPECT_EQ(tree, (QStringList{QStringLiteral("1/1 正常"), QStringLiteral("1/2 脑梗塞"), QStringLiteral("2/3 颈椎病"),
                                 QStringLiteral("3/4 椎间盘突出"), QStringLiteral("4/5 半月板损伤"),
                                 QStringLiteral("40001/40002 正常")}));

    QVector<TemplateListEntry> list;
    ASSERT_TRUE(ReadTemplatesOfPart(1, &list).ok());
    EXPECT_EQ(Mbids(list), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(ReadTemplatesOfPart(40001, &list).ok());
    ASSERT_EQ(Mbids(list), QStringList{QStringLiteral("40003")});
    EXPECT_EQ(list[0].checkconclusion, QStringLiteral("同名部位的诊断"));
    ASSERT_TRUE(ReadTemplatesOfClass(40002, &list).ok());
    EXPECT_EQ(Mbids(list), QStringList{QStringLiteral("40003")});
    EXPECT_EQ(ReadTemplatesOfPart(5, &list).errorNumber, kErrNoRows);
    EXPECT_TRUE(list.isEmpty());

    IdEntries entries;
    ASSERT_TRUE(ReadPartClassEntries(40001, &entries).ok());
    EXPECT_EQ(entries, (IdEntries{{40002, QStringLiteral("正常")}}));
}

TEST_F(TemplateStoreTest, ATemplateIsReadWithItsOwnClassAndPart)
{
    TemplateRecord t;
    ASSERT_TRUE(ReadTemplate(40003, &t).ok());
    EXPECT_EQ(t.assortid, 40002);
    EXPECT_EQ(t.partid, 40001);
    EXPECT_EQ(t.assortname, QStringLiteral("正常"));
    EXPECT_EQ(t.partname, QStringLiteral("头颅"));
    EXPECT_TRUE(t.checkname.isEmpty());
    EXPECT_EQ(t.checksymptom, QStringLiteral("征象"));
    EXPECT_EQ(t.checkconclusion, QStringLiteral("同名部位的诊断"));

    // A template whose class is gone cannot be shown.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("update MR_templet set assortid = 40004 where mbid = 40003")).ok());
    EXPECT_EQ(ReadTemplate(40003, &t).errorNumber, kErrNoRows);
}

TEST_F(TemplateStoreTest, SavesWriteTheValuesAndRefuseATemplateGone)
{
    qlonglong mbid = 0;
    const QString symptom = QStringLiteral("第一行\r\n\t'第二行' ");
    ASSERT_TRUE(InsertTemplate({40002, QString(), symptom, QStringLiteral("诊断")}, &mbid).ok());
    ASSERT_GT(mbid, 40003);
    const QueryResult stored = QueryRecordset(QStringLiteral("select * from MR_templet where mbid = ?"), {mbid});
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.data->Fields(1).toLongLong(), 40002);
    EXPECT_TRUE(stored.data->IsNull(4));   // an empty checkname is Null
    EXPECT_EQ(stored.data->Fields(5).toString(), symptom);

    ASSERT_TRUE(UpdateTemplate(mbid, {3, QStringLiteral("名称"), QStringLiteral("征象"), QStringLiteral("新诊断")}).ok());
    TemplateRecord t;
    ASSERT_TRUE(ReadTemplate(mbid, &t).ok());
    EXPECT_EQ(t.assortid, 3);
    EXPECT_EQ(t.partid, 2);
    EXPECT_EQ(t.checkname, QStringLiteral("名称"));
    EXPECT_EQ(t.checkconclusion, QStringLiteral("新诊断"));

    ASSERT_TRUE(DeleteTemplate(mbid).ok());
    EXPECT_EQ(ReadTemplate(mbid, &t).errorNumber, kErrNoRows);
    const QueryResult gone = UpdateTemplate(mbid, {3, QString(), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(gone.errorNumber, kErrRowGone);
    EXPECT_EQ(gone.errorText, TextRowGone());
}

// The captions in xmid order, as the report page, the print settings and the
// template manager name the report items; no rows and a failed read leave
// the list empty.
TEST_F(TemplateStoreTest, ReportItemCaptionsInTheirOrder)
{
    QStringList captions;
    ASSERT_TRUE(LoadReportItemCaptions(&captions).ok());
    const QStringList expected = {
        "MR号", "病人姓名", "性别", "年龄", "联系方式", "科室", "申请医师", "床号", "住院号", "门诊号", "检查日期", "检查次数",
        "报告医师", "复核医师", "收费金额", "造影剂", "检查部位", "扫描方式", "MR征象", "诊断意见", "扫描序列", "检查设备",
        "报告日期",
    };
    EXPECT_EQ(captions, expected);

    FailStatements([](const QString &statement) { return statement.contains(QLatin1String("MR_bgxm")); },
                   QStringLiteral("HY000"), 1, QStringLiteral("disk I/O error"));
    const QueryResult failed = LoadReportItemCaptions(&captions);
    SetFailureInjector(nullptr);
    EXPECT_NE(failed.errorNumber, 0);
    EXPECT_TRUE(captions.isEmpty());

    ASSERT_TRUE(LoadReportItemCaptions(&captions).ok());
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_bgxm")).ok());
    EXPECT_EQ(LoadReportItemCaptions(&captions).errorNumber, kErrNoRows);
    EXPECT_TRUE(captions.isEmpty());
}
