// The core libraries on their own, as a program without windows uses them:
// settings, the data layer on SQLite through ODBC, what the data layer and
// the report store ask going to the prompt the program installs, the report
// query and a workload statistic on the demo reports, and a stored report
// laid out and drawn into a PDF file.
#include "clock.h"
#include "db.h"
#include "demofixture.h"
#include "ini.h"
#include "loginstate.h"
#include "odbcconfig.h"
#include "pagesurface.h"
#include "pdfprobe.h"
#include "printoptions.h"
#include "querystore.h"
#include "reportquery.h"
#include "reportload.h"
#include "reportrenderer.h"
#include "reportstore.h"
#include "userprompt.h"
#include "workstats.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <cstdlib>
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

// The program's clock stands at one moment while it lives.
struct FixedClock {
    explicit FixedClock(const QDateTime &at) : previous(SetClock([at] { return at; })) {}
    ~FixedClock() { SetClock(previous); }
    std::function<QDateTime()> previous;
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

// The demo reports of one fixed day (1, 2 and 4 today, 3 yesterday) as the
// query and the statistics windows get them, without those windows.
class CoreDemoReports : public ::testing::Test {
protected:
    const QDate today{2024, 3, 1};
    FixedClock clock{QDateTime(today, QTime(9, 30))};
    DemoDatabase db;
};

TEST_F(CoreDemoReports, ReportQueryFindsTheReportsOfItsConditions)
{
    ASSERT_TRUE(db.connected());
    ReportQueryConditions conditions;
    conditions.DT1 = today;
    conditions.DT2 = today;
    conditions.Text5 = QStringLiteral("脑梗塞");   // in the conclusion
    const ReportQueryStatement statement = BuildReportQuery(conditions, SqlDialect::Sqlite);
    ASSERT_EQ(statement.problem, ReportQueryProblem::None);
    QueryResult r = RunReportQuery(statement);
    ASSERT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);

    // MR号, 病人姓名, 年龄, 科室, 检查日期, 报告医师, 收费金额, 序号
    const int columns[] = {0, 1, 3, 5, 10, 13, 14, kReportIdColumn};
    QList<QStringList> rows;
    ResultCellTexts texts;
    for (Recordset &rs = *r.data; !rs.EOF_(); rs.MoveNext()) {
        QStringList row;
        for (int column : columns)
            row << texts.Text(rs, column);
        rows << row;
    }
    const QList<QStringList> expected = {
        {"MR0002", "周秀兰", "61岁", "神经内科", "2024-03-01", "王建国", "1250.50", "2"},
        {"MR1003", "吴敏", "67岁", "神经内科", "2024-03-01", "王建国", "480.00", "4"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(CoreDemoReports, DailyStatisticCountsAndSumsEachDay)
{
    ASSERT_TRUE(db.connected());
    const StatisticResult r = RunStatistic(1, today.addDays(-1), today);
    ASSERT_EQ(r.query.errorNumber, 0) << qPrintable(r.query.errorText);
    QList<QStringList> rows;
    for (const StatisticRow &row : r.rows)
        rows << QStringList{row.first, row.second, CentsText(row.cents)};
    const QList<QStringList> expected = {
        {"2024-02-29", "1", "0.00"},
        {"2024-03-01", "3", "2330.50"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(StatisticTotalText(r.feeCents, r.countTotal), QStringLiteral("金额合计：2330.50   人次合计：4"));
}

// Report 2 of the demo database (long) on an A5 sheet handed in as a page
// layout, drawn by Qt's PDF writer: no printer, no widgets. The demo rows and
// the print date are of one fixed moment.
TEST(CoreReportPage, StoredReportLaidOutIntoAPdfFile)
{
    FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    Mmain::Session session;
    LoadHospitalName(session);
    RecordingPrompt prompt;
    prompt.install();

    ReportRenderer r;
    r.HospitalName = session.HospitalName;
    QString error;
    QStringList imageErrors;
    ASSERT_TRUE(LoadReportForLayout(r, QStringLiteral(" 2 "), &error, &imageErrors)) << qPrintable(error);
    EXPECT_TRUE(imageErrors.isEmpty()) << qPrintable(imageErrors.join(QLatin1Char('\n')));
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    ReadPrintableArea(r.settings, a5);
    const QString pdf = db.file(QStringLiteral("report2.pdf"));
    {
        PdfSurface surface(pdf, a5);
        r.printerSurface = &surface;
        r.RenderReport(RenderTarget::Print, 1);
        r.printerSurface = nullptr;
    }
    SetUserPrompt({});
    EXPECT_FALSE(r.lastPassFailed());
    EXPECT_TRUE(prompt.asked.isEmpty()) << qPrintable(prompt.asked.value(0).text);
    EXPECT_EQ(r.PageCount, 2);

    const PdfInfo info = ReadPdfInfo(pdf);
    ASSERT_NE(info.pages, -1) << "pdfinfo (poppler-utils) is needed";
    EXPECT_EQ(info.pages, 2);
    EXPECT_EQ(info.size, QStringLiteral("420 x 595"));
    // What pdftotext reads: each page has the head and the foot, the findings
    // fill page 1 and the conclusion follows on page 2.
    const QStringList head = {
        QStringLiteral("仁和市第一人民医院"),
        QStringLiteral("MR 检 查 报 告 单"),
        QStringLiteral("病人姓名: 周秀兰性别: 女"),
        {},
        QStringLiteral("年龄:"),
        {},
        QStringLiteral("61岁"),
        {},
        QStringLiteral("科室: 神经内科 申请医师: 刘洋 床号: 21"),
        {},
        QStringLiteral("MR号: MR0002"),
        QStringLiteral("住院号: ZY2002"),
        {},
        QStringLiteral("门诊号: MZ3002 检查日期: 2024-03-01"),
        QStringLiteral("检查设备: MR-1检查部位: 头颅,颈椎"),
        QStringLiteral("扫描方式: 平扫+增强"),
        QStringLiteral("造影剂: 钆喷酸葡胺"),
        QStringLiteral("检查次数:"),
        {},
        QStringLiteral("2 联系方式: 13800000002"),
        {},
    };
    const QStringList foot = {
        QStringLiteral("报告医师: 王建国"),
        QStringLiteral("复核医师: 系统管理员"),
        QStringLiteral("打印日期： 2024/03/01 09:30"),
        {},
        QStringLiteral("报告日期: 2024-03-01"),
        {},
        QStringLiteral("本报告仅供临床参考，签字后生效。"),
        {},
    };
    const QStringList findings = {
        QStringLiteral("扫描序列:"),
        QStringLiteral("T1WI、T2WI、FLAIR、DWI、增强T1WI"),
        {},
        QStringLiteral("MR征象:"),
        QStringLiteral("头颅：左侧基底节区及放射冠区见多发斑片状长T1长T2信号影，边界"),
        QStringLiteral("欠清，FLAIR序列呈高信号，DWI序列呈明显高信号，ADC图呈低信号，"),
        QStringLiteral("提示弥散受限；双侧侧脑室旁白质区见多发斑点状长T2信号影，FLAI"),
        QStringLiteral("R呈高信号，DWI未见弥散受限。增强扫描左侧基底节区病灶可见轻度"),
        QStringLiteral("脑回样强化，余脑实质内未见异常强化灶。脑室系统未见明显扩大，"),
        QStringLiteral("脑沟、脑裂稍增宽，中线结构居中。双侧颞叶内侧结构对称，海马体"),
        QStringLiteral("积未见明显缩小。"),
        QStringLiteral("脑干及小脑形态、信号未见异常，桥小脑角区未见占位征象。垂体形"),
        QStringLiteral("态、大小正常，信号均匀，垂体柄居中。双侧眼眶及视神经未见异常"),
        QStringLiteral("。鼻窦：双侧上颌窦黏膜稍增厚，呈长T2信号，窦腔内未见液平面。"),
        QStringLiteral("双侧乳突气房信号未见异常。"),
        QStringLiteral("颈椎：颈椎生理曲度变直，序列连续，椎体边缘骨质增生变尖。C3/4"),
        QStringLiteral("、C4/5、C5/6椎间盘T2WI信号减低，分别向后方突出，相应水平硬膜"),
        QStringLiteral("囊前缘受压，C5/6水平脊髓前缘轻度受压，脊髓内未见异常信号影。"),
        QStringLiteral("双侧椎间孔未见明显狭窄，黄韧带未见明显增厚。椎旁软组织未见异"),
        QStringLiteral("常信号影及肿块。增强扫描颈髓及椎管内未见异常强化。"),
    };
    const QStringList conclusion = {
        QStringLiteral("诊断意见:"),
        QStringLiteral("1、左侧基底节区及放射冠区急性期脑梗塞，请结合临床。"),
        QStringLiteral("2、双侧侧脑室旁白质区多发缺血灶；轻度脑萎缩。"),
        QStringLiteral("3、双侧上颌窦炎症。"),
        QStringLiteral("4、颈椎退行性变；C3/4、C4/5、C5/6椎间盘突出，C5/6水平脊髓轻度"),
        QStringLiteral("受压。建议随访复查。"),
        {},
    };
    // A page ends with a form feed.
    QStringList page2Head = head;
    page2Head.first().prepend(QLatin1Char('\f'));
    EXPECT_EQ(PdfTextLines(pdf),
              head + findings + foot + page2Head + conclusion + foot + QStringList{QStringLiteral("\f")});
}

int main(int argc, char **argv)
{
    // Drawing text needs the GUI application (fonts), not the widgets; it
    // starts without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
