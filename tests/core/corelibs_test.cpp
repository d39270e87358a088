// The core libraries on their own, as a program without windows uses them:
// settings, the data layer on SQLite through ODBC, and what the data layer and
// the report store ask going to the prompt the program installs.
#include "db.h"
#include "ini.h"
#include "odbcconfig.h"
#include "reportstore.h"
#include "userprompt.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDsn = QStringLiteral("mricore");

InjectedFailure LostLink()
{
    return {QStringLiteral("08S01"), 10054, QStringLiteral("[FreeTDS][SQL Server]Write to the server failed")};
}

// The program folder of one test: an empty SQLite database behind the private
// ODBC configuration, fwqxx.ini naming it.
class CoreProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetProgramFolder(dir.path());
        ResetDatabaseModuleForTests();
        SetConnectFailureHandler([this](const QString &text) { connectFailures << text; });
        QFile empty(file(QStringLiteral("core.db")));   // an empty file is an empty SQLite database
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        QString error;
        ASSERT_TRUE(WriteSqliteOdbcConfig(dir.path(), kDsn, file(QStringLiteral("core.db")), &error))
            << qPrintable(error);
        ASSERT_TRUE(WriteIniStrings(file(QStringLiteral("fwqxx.ini")), {{QStringLiteral("system"), QStringLiteral("dns"), kDsn},
                                                                   {QStringLiteral("system"), QStringLiteral("user"), QString()},
                                                                   {QStringLiteral("system"), QStringLiteral("pwd"), QString()}}));
        UsePrivateOdbcConfig(dir.path());
    }
    void TearDown() override
    {
        SetFailureInjector(nullptr);
        SetUserPrompt({});
        CloseDatabase();
        ResetDatabaseModuleForTests();
        SetProgramFolder(QString());
    }
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    QStringList connectFailures;
};

// A prompt that records what it is asked and gives one answer.
struct RecordingPrompt {
    QList<MsgBoxRequest> asked;
    int answer = Msg::Yes;
    bool windowShows = true;
    void install()
    {
        SetUserPrompt({[this](const MsgBoxRequest &request) {
                           asked.append(request);
                           return answer;
                       },
                       [this] { return windowShows; }});
    }
};

} // namespace

TEST_F(CoreProgram, SettingsReadBackAsWritten)
{
    const QString options = file(QStringLiteral("options.ini"));
    ASSERT_TRUE(WriteIniString(QStringLiteral("system"), QStringLiteral("hname"), QStringLiteral("市第一人民医院"), options));
    EXPECT_EQ(ReadIniString(QStringLiteral("SYSTEM"), QStringLiteral("HName"), QString(), options),
              QStringLiteral("市第一人民医院"));
    EXPECT_EQ(ReadIniString(QStringLiteral("system"), QStringLiteral("skinid"), QStringLiteral("1"), options),
              QStringLiteral("1"));
}

TEST_F(CoreProgram, ReportStoreTellsThroughTheInstalledPrompt)
{
    RecordingPrompt prompt;
    prompt.install();
    SaveRequest request;
    request.insert = false;
    request.updateId = QStringLiteral("x");   // no report's number

    EXPECT_FALSE(SaveReport(request).saved);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("此报告已被删除，不能保存"));
    EXPECT_EQ(prompt.asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(prompt.asked[0].style, Msg::OKOnly | Msg::Critical);
}

TEST_F(CoreProgram, SqliteQueryThroughOdbc)
{
    ASSERT_TRUE(ConnectDatabase());
    EXPECT_TRUE(connectFailures.isEmpty());
    ASSERT_EQ(ExecuteSql(QStringLiteral("create table parts (id integer primary key, name varchar(20), since date)"))
                  .errorNumber,
              0);
    ASSERT_EQ(ExecuteSql(QStringLiteral("insert into parts (id, name, since) values (?, ?, ?)"),
                         {7, QStringLiteral("头颅平扫"), QDate(2024, 2, 29)})
                  .errorNumber,
              0);
    const QueryResult r = QueryRecordset(QStringLiteral("select id, name, since from parts where name like ?"),
                                         {ContainsPattern(QStringLiteral("平扫"))});
    ASSERT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);
    ASSERT_EQ(r.data->RecordCount(), 1);
    EXPECT_EQ(r.data->Fields(0), QVariant(qlonglong(7)));
    EXPECT_EQ(r.data->Fields(1), QVariant(QStringLiteral("头颅平扫")));
    EXPECT_EQ(r.data->Fields(2), QVariant(QDate(2024, 2, 29)));
}

// The reconnect question goes to the installed prompt, and a repair runs only
// while the prompt says a window shows; without a prompt nobody is asked and
// nothing is repaired.
TEST_F(CoreProgram, LostLinkAsksTheInstalledPrompt)
{
    struct Case {
        const char *name;
        bool installPrompt;
        bool windowShows;
        int questions;
        int errorNumber;
    };
    const Case cases[] = {
        {"prompt, window shows", true, true, 1, 0},
        {"prompt, no window", true, false, 0, 10054},
        {"no prompt", false, false, 0, 10054},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetDatabaseModuleForTests();
        ASSERT_TRUE(ConnectDatabase());
        RecordingPrompt prompt;
        prompt.windowShows = c.windowShows;
        if (c.installPrompt)
            prompt.install();
        else
            SetUserPrompt({});
        // The link drops under the select and again while reconnecting: the
        // first repair is silent, the second one asks.
        int statementFailures = 1, setupFailures = 1;
        SetFailureInjector([&](DbStep step, const QString &statement, InjectedFailure *out) {
            int *left = step == DbStep::Statement && statement.startsWith(QLatin1String("select 5"))
                ? &statementFailures
                : step == DbStep::SessionSetup ? &setupFailures : nullptr;
            if (!left || *left == 0)
                return false;
            --*left;
            *out = LostLink();
            return true;
        });
        const QueryResult r = QueryRecordset(QStringLiteral("select 5"));
        SetFailureInjector(nullptr);
        EXPECT_EQ(r.errorNumber, c.errorNumber) << qPrintable(r.errorText);
        if (c.errorNumber != 0) {
            EXPECT_EQ(r.errorText, TextFinalFailure());
        }
        ASSERT_EQ(prompt.asked.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(prompt.asked[0].text, QStringLiteral("与服务器的网络连接被中断，是否尝试重新连接？"));
            EXPECT_EQ(prompt.asked[0].title, QStringLiteral("系统询问"));
            EXPECT_EQ(prompt.asked[0].style, Msg::YesNo | Msg::Question | Msg::DefaultButton1);
        }
        CloseDatabase();
    }
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
