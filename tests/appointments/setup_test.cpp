// Tavolo's program folder laid out on the database of another folder.
#include "demodb.h"
#include "ini.h"
#include "tavolofixture.h"

#include <QTemporaryDir>

using TavoloFolderTest = TavoloTest;

TEST_F(TavoloFolderTest, LaidOutOnAnExistingDatabase)
{
    QTemporaryDir tavolo;
    QString error;
    ASSERT_TRUE(LayOutProgramFolder(tavolo.path(), db.databaseFile(), ProgramSettings::Tavolo, &error))
        << qPrintable(error);
    // The path is built by hand from the target folder, because the program folder still points at
    // the fixture's database and would give its options.ini instead.
    const QString options = tavolo.filePath(QStringLiteral("options.ini"));
    EXPECT_EQ(ReadIniString(QStringLiteral("system"), QStringLiteral("yylx"), QString(), options), QStringLiteral("3"));
    // An empty default is passed, so a missing key and an empty value both pass here.
    EXPECT_TRUE(ReadIniString(QStringLiteral("system"), QStringLiteral("skinid"), QString(), options).isEmpty());
    // The list print's settings, as Radmira's grid printing has them.
    EXPECT_EQ(ReadIniString(QStringLiteral("gridprint"), QStringLiteral("mPaper"), QString(), options),
              ReadIniString(QStringLiteral("gridprint"), QStringLiteral("mPaper"), QString(),
                            db.file(QStringLiteral("options.ini"))));
    // The paper comparison above would also hold for two empty strings; a filled value here shows
    // that the section was written.
    EXPECT_FALSE(ReadIniString(QStringLiteral("gridprint"), QStringLiteral("bTop"), QString(), options).isEmpty());
    // The database stays where it is and no copy lands in the new folder.
    EXPECT_FALSE(QFileInfo::exists(tavolo.filePath(QStringLiteral("mri.db"))));

    // A row written through Radmira's folder is read through Tavolo's.
    exec(QStringLiteral("insert into yyuser values ('shared', '共享', null, 2)"));
    CloseDatabase();
    // The folder setting outlives this object, so it is put back below before the temporary folder
    // is removed at the end of the test.
    SetProgramFolder(tavolo.path());
    ASSERT_TRUE(ConnectDatabase());
    const QueryResult r = QueryRecordset(QStringLiteral("select * from yyuser where userid=?"), {QStringLiteral("shared")});
    EXPECT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);
    CloseDatabase();
    SetProgramFolder(db.folder());

    // No database file: nothing is laid out.
    QTemporaryDir other;
    EXPECT_FALSE(LayOutProgramFolder(other.filePath(QStringLiteral("t")), other.filePath(QStringLiteral("none.db")),
                                     ProgramSettings::Tavolo, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.db")));
    // A failed call must leave no half-made folder behind, so the settings file is looked for as
    // well.
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("t/fwqxx.ini"))));
}
