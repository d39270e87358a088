#include "pathrules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

TEST(PathRules, PartsTable)
{
    struct Case { QString part; bool safe; };
    const Case cases[] = {
        {QStringLiteral("P1"), true},           {QStringLiteral("MR.1.2.840.5.dcm"), true},
        {QStringLiteral("张三 001"), true},      {QStringLiteral(" P1 "), true},
        {QStringLiteral("..."), true},          {QStringLiteral(".hidden"), true},
        {QString(), false},                     {QStringLiteral("."), false},
        {QStringLiteral(".."), false},          {QStringLiteral("a\\b"), false},
        {QStringLiteral("a/b"), false},         {QStringLiteral("C:"), false},
        {QStringLiteral("a*"), false},          {QStringLiteral("a?"), false},
        {QStringLiteral("a\"b"), false},        {QStringLiteral("a<b"), false},
        {QStringLiteral("a>b"), false},         {QStringLiteral("a|b"), false},
        {QStringLiteral("a\x01"), false},       {QStringLiteral("a\tb"), false},
        {QString(QStringLiteral("a%1b")).arg(QChar(0)), false}, {QStringLiteral("a\x7f"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSafePathPart(c.part), c.safe) << qPrintable(c.part);

    QStringList parts;
    EXPECT_TRUE(SplitRelativePath(QStringLiteral("P1\\MR.1.dcm"), &parts));
    EXPECT_EQ(parts, (QStringList{QStringLiteral("P1"), QStringLiteral("MR.1.dcm")}));
    EXPECT_TRUE(SplitRelativePath(QStringLiteral("a/b\\c"), &parts));
    EXPECT_EQ(parts.size(), 3);
    for (const char *bad : {"", "\\P1", "P1\\", "P1\\\\x", "P1\\..\\x", "C:\\x"})
        EXPECT_FALSE(SplitRelativePath(QString::fromLatin1(bad), &parts)) << bad;
}

class PathRulesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        store = root.filePath(QStringLiteral("store"));
        outside = root.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1")));
        ASSERT_TRUE(QDir().mkpath(outside));
        write(store + QStringLiteral("/P1/MR.1.dcm"));
        write(outside + QStringLiteral("/secret.dcm"));
    }
    static void write(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString canonical(const QString &relative) const
    {
        return QFileInfo(store + QLatin1Char('/') + relative).canonicalFilePath();
    }

    QTemporaryDir root;
    QString store, outside;
};

// The file server's table of requests, now against the shared routine.
TEST_F(PathRulesFolder, ServerRequestTable)
{
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.dcm"), store + QStringLiteral("/P1/leak.dcm")));
    ASSERT_TRUE(QFile::link(store + QStringLiteral("/P1/MR.1.dcm"), store + QStringLiteral("/P1/alias.dcm")));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1/dir.dcm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(store + QStringLiteral("/P1/fifo.dcm")).constData(), 0600), 0);

    const QStringList refused{
        QStringLiteral("..\\outside\\secret.dcm"),
        QStringLiteral("P1\\..\\..\\outside\\secret.dcm"),
        QStringLiteral("P1/../P1/MR.1.dcm"),
        QStringLiteral("\\P1\\MR.1.dcm"),
        QStringLiteral("/P1/MR.1.dcm"),
        outside + QStringLiteral("/secret.dcm"),
        QStringLiteral("C:\\P1\\MR.1.dcm"),
        QStringLiteral("P1\\\\MR.1.dcm"),
        QStringLiteral(".\\P1\\MR.1.dcm"),
        QStringLiteral("P1\\.\\MR.1.dcm"),
        QStringLiteral("P1\\MR.*.dcm"),
        QStringLiteral("P1\\MR.?.dcm"),
        QStringLiteral("P1\\MR\x01.1.dcm"),
        QString(QStringLiteral("P1\\MR.1%1.dcm")).arg(QChar(0)),
        QStringLiteral("out\\secret.dcm"),
        QStringLiteral("P1\\leak.dcm"),
        QStringLiteral("P1\\dir.dcm"),
        QStringLiteral("P1\\fifo.dcm"),
        QStringLiteral("P1"),
        QStringLiteral("P1\\missing.dcm"),
        QString(),
    };
    for (const QString &request : refused)
        EXPECT_EQ(RegularFileInsideFolder(store, request), QString()) << qPrintable(request);
    const QString file = canonical(QStringLiteral("P1/MR.1.dcm"));
    for (const char *request : {"P1\\MR.1.dcm", "P1/MR.1.dcm", "P1\\alias.dcm"})
        EXPECT_EQ(RegularFileInsideFolder(store, QString::fromLatin1(request)), file) << request;
    // A blank, missing or non-folder base serves nothing.
    for (const QString &base : {QString(), QStringLiteral("  "), root.filePath(QStringLiteral("none")),
                                store + QStringLiteral("/P1/MR.1.dcm")})
        EXPECT_EQ(RegularFileInsideFolder(base, QStringLiteral("P1\\MR.1.dcm")), QString()) << qPrintable(base);
}

TEST_F(PathRulesFolder, PathsOfFilesStillToBeWritten)
{
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/gone.dcm"), store + QStringLiteral("/P1/dangling.dcm")));
    const QString base = canonical(QString());
    // A new file in a present folder, in a folder still to be made, and by parts.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P1\\MR.2.dcm")), base + QStringLiteral("/P1/MR.2.dcm"));
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P2\\MR.1.dcm")), base + QStringLiteral("/P2/MR.1.dcm"));
    EXPECT_EQ(PathInsideFolder(store, QStringList{QStringLiteral("P2"), QStringLiteral("MR.1.dcm")}),
              base + QStringLiteral("/P2/MR.1.dcm"));
    // A present file resolves as it is.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P1\\MR.1.dcm")), base + QStringLiteral("/P1/MR.1.dcm"));
    // Through a link that leads out, or into a dangling link: refused.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("out\\new.dcm")), QString());
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P1\\dangling.dcm")), QString());
    // A part that holds a separator is one bad part, not two good ones.
    EXPECT_EQ(PathInsideFolder(store, QStringList{QStringLiteral("P1\\..\\.."), QStringLiteral("x.dcm")}), QString());
    EXPECT_EQ(PathInsideFolder(store, QStringList{QStringLiteral("a\\b"), QStringLiteral("x.dcm")}), QString());
    EXPECT_EQ(PathInsideFolder(store, QStringList{}), QString());
}

} // namespace
