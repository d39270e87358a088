// The report query and the workload statistics as users run them, on one
// database of three years of reports at 300 a day (328,500 rows, texts of
// realistic length), each against sqlite3 running the same SQL on the same
// database file in the same run:
//   query:    查 询 in the shown window over the 100,000 reports of the
//             picked days (statement, 22-column grid filled, repainted)
//             against the SQLite library preparing the same statement,
//             binding the same values and turning each row into the same 22
//             cell texts (the age with its unit, the fee with two decimals,
//             a line end after the long texts);
//   stat 0-5: 统 计 over one year (109,500 reports; stat 0 lists each one)
//             against the library running the statistic's own statement and
//             making the same cell texts and totals.
// For information each line also shows the ODBC driver alone: the same
// statement through the program's data source, every row fetched and no
// field read (the part of the window's time no code of the program spends).
// Both sides must give the same rows and the same cell texts; the run fails
// otherwise. Window and baseline alternate; each figure is the median of
// kRuns runs, in the main thread's CPU time (the machine is shared: wall
// time also counts waiting for a CPU) and in wall-clock time. Target: every
// CPU-time ratio at most 1.5.
#include "../common/benchsupport.h"
#include "../common/stealtime.h"
#include "../common/threadcpu.h"

#include "datepicker.h"
#include "flexgrid.h"
#include "frmfind.h"
#include "frmhv.h"
#include "loginstate.h"
#include "msgbox.h"
#include "theme.h"
#include "workstats.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int kDays = 3 * 365;
constexpr int kPerDay = 300;
constexpr int kQueryRows = 100000;
constexpr int kRuns = 7;
constexpr double kTarget = 1.5;
const QDate kFirstDay(2024, 1, 1);
const QDate kQueryFirst(2026, 1, 1);     // the first 100,000 reports were examined in these 30 days
const QDate kQueryLast(2026, 1, 30);
const QDate kYearFirst(2025, 1, 1);
const QDate kYearLast(2025, 12, 31);

bool Fill()
{
    const int total = kDays * kPerDay;
    // One statement builds all rows inside SQLite: a counter and texts of
    // the lengths the editor's fields take in daily use.
    const QString findings = QStringLiteral(
        "颅脑MR平扫：双侧大脑半球对称，灰白质分界清楚，脑室系统未见扩大，脑沟脑裂未见增宽，中线结构居中。"
        "T2WI及FLAIR序列双侧额叶皮层下见数个点状高信号，边界清楚，DWI未见弥散受限。小脑及脑干未见异常信号。");
    const QString diagnosis = QStringLiteral("双侧额叶皮层下少许缺血灶，请结合临床。");
    const QString statement = QStringLiteral(
        "insert into MR_reports (brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, "
        "pgdate, rpdate, pgdr, rpdr, facility, times, part, checktechnique, checkname, checksymptom, "
        "checkconclusion, obligate1, obligate2, obligate3, obligate4, obligate5, obligate6) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
        "select '病人' || i, case i % 2 when 0 then '男' else '女' end, 20 + i % 70, '岁', '1380000' || (i % 10000), "
        "'科室' || (i % 12), '申请医师' || (i % 40), 'Z' || i, "
        "case when i < %2 then date('%3', '+' || (i % 30) || ' days') else date('%4', '+' || (i / %5) || ' days', '-10 years') end, "
        "date('%4', '+' || (i / %5) || ' days'), '复核医师', '报告医师' || (i % 15), 'WS1', 100 + (i % 50) * 1.5, "
        "'头颅,颈椎', '平扫+增强', 'T1WI,T2WI,FLAIR,DWI', ?, ?, 1, (i % 40) || '床', 'M' || i, '钆喷酸葡胺', "
        "'MR' || i, 0 from n")
                                  .arg(total - 1)
                                  .arg(kQueryRows)
                                  .arg(kQueryFirst.toString(Qt::ISODate), kFirstDay.toString(Qt::ISODate))
                                  .arg(kPerDay);
    const QueryResult r = ExecuteSql(statement, {findings, diagnosis});
    if (!r.ok())
        std::fprintf(stderr, "fill: %s\n", qPrintable(r.errorText));
    return r.ok();
}

// ---- the baseline: the SQLite library on the same file ------------------------

class Sqlite {
public:
    explicit Sqlite(const QString &file)
    {
        ok_ = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    }
    ~Sqlite() { sqlite3_close(db_); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;
    bool ok() const { return ok_; }

    // Runs `sql` with the first and the last moment of the days, bound as the
    // data layer binds them on SQLite ('yyyy-MM-dd' and 'yyyy-MM-dd
    // HH:mm:ss' texts), handing each row to `row`.
    template <typename Row>
    bool Run(const QString &sql, const QDate &first, const QDate &last, Row row)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db_));
            return false;
        }
        const QByteArray a = first.toString(Qt::ISODate).toLatin1();
        const QByteArray b = last.toString(Qt::ISODate).toLatin1() + " 23:59:59";
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *db_ = nullptr;
    bool ok_ = false;
};

// Cell texts straight from the library's values.
QString Text(sqlite3_stmt *st, int c)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, c)) : QString();
}

QString TextWithLineEnd(sqlite3_stmt *st, int c)
{
    QString t = Text(st, c);
    if (!t.isEmpty())
        t += QStringLiteral("\r\n");
    return t;
}

// A number as the lists show it: whole values without decimals.
QString Number(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, c);
        return v == std::floor(v) ? QString::number(qlonglong(v)) : QString::number(v, 'g', 15);
    }
    default: return Text(st, c);
    }
}

QString Cents(long long cents)
{
    return QString::number(cents / 100) + QLatin1Char('.') + QString::number(cents % 100).rightJustified(2, u'0');
}

QString Fee(sqlite3_stmt *st, int c)
{
    if (sqlite3_column_type(st, c) == SQLITE_NULL)
        return QString();
    return Cents(std::llround(sqlite3_column_double(st, c) * 100));
}

// The 22 cell texts of one report row (columns ctid .. obligate5).
void QueryRowTexts(sqlite3_stmt *st, std::vector<QString> &cells)
{
    cells.push_back(Text(st, 24));                      // MR号
    cells.push_back(Text(st, 1));                       // 病人姓名
    cells.push_back(Text(st, 2));                       // 性别
    cells.push_back(Number(st, 3) + Text(st, 4));       // 年龄
    cells.push_back(Text(st, 5));
    cells.push_back(Text(st, 6));
    cells.push_back(Text(st, 7));
    cells.push_back(Text(st, 21));
    cells.push_back(Text(st, 8));
    cells.push_back(Text(st, 22));
    cells.push_back(Text(st, 9));                       // 检查日期, stored as yyyy-MM-dd
    cells.push_back(Number(st, 20));
    cells.push_back(Text(st, 11));
    cells.push_back(Text(st, 12));
    cells.push_back(Fee(st, 14));
    cells.push_back(Text(st, 23));
    for (int c : {15, 16, 18, 19, 17})
        cells.push_back(TextWithLineEnd(st, c));
    cells.push_back(Number(st, 0));                     // 序号
}

// The grid rows of a statistic: three texts per row, then the total row.
struct StatTexts {
    std::vector<QString> cells;
    long long cents = 0;
    long long count = 0;
    QString total;
};

void StatRowTexts(int type, sqlite3_stmt *st, StatTexts &out)
{
    long long count = 1, cents = 0;
    switch (type) {
    case 0:
        out.cells.push_back(Text(st, 0));
        out.cells.push_back(Text(st, 1));
        cents = sqlite3_column_type(st, 2) == SQLITE_NULL ? 0 : std::llround(sqlite3_column_double(st, 2) * 100);
        break;
    case 2:
        out.cells.push_back(QString::number(sqlite3_column_int64(st, 0)) + QStringLiteral("年")
                            + QString::number(sqlite3_column_int64(st, 1)) + QStringLiteral("月"));
        count = sqlite3_column_int64(st, 2);
        out.cells.push_back(QString::number(count));
        cents = sqlite3_column_int64(st, 3);
        break;
    default:
        out.cells.push_back(Text(st, 0));
        count = sqlite3_column_int64(st, 1);
        out.cells.push_back(QString::number(count));
        cents = sqlite3_column_int64(st, 2);
        break;
    }
    out.cells.push_back(Cents(cents));
    out.cents += cents;
    out.count += count;
}

// ---- the ODBC driver alone ------------------------------------------------------

// The statement run through the program's ODBC data source on a connection
// of its own, its parameters bound as the data layer binds them on SQLite,
// and every row fetched without reading a field: what the driver costs
// before the program touches a value (for information).
bool DriverAlone(SQLHDBC dbc, const QString &sql, const QDate &first, const QDate &last, int *rows)
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
        return false;
    QByteArray a = first.toString(Qt::ISODate).toLatin1(), b = last.toString(Qt::ISODate).toLatin1() + " 23:59:59";
    SQLLEN la = a.size(), lb = b.size();
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, a.data(), a.size(), &la);
    SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 19, 0, b.data(), b.size(), &lb);
    const QByteArray text = sql.toUtf8();
    bool ok = SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR *)text.constData(), SQL_NTS));
    *rows = 0;
    while (ok && SQL_SUCCEEDED(SQLFetch(h)))
        ++*rows;
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return ok;
}

// ---- comparing ---------------------------------------------------------------

// Cells of the grid's rows firstRow.. against the baseline's texts; prints
// the first difference.
bool SameCells(const MSHFlexGrid &grid, int firstRow, const std::vector<QString> &cells, int columns)
{
    const int rows = int(cells.size()) / columns;
    if (grid.Rows() - firstRow < rows) {
        std::fprintf(stderr, "the window shows %d rows, sqlite3 found %d\n", grid.Rows() - firstRow, rows);
        return false;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (grid.TextMatrix(firstRow + r, c) != cells[size_t(r) * columns + c]) {
                std::fprintf(stderr, "row %d column %d: window \"%s\", sqlite3 \"%s\"\n", r, c,
                             qPrintable(grid.TextMatrix(firstRow + r, c)), qPrintable(cells[size_t(r) * columns + c]));
                return false;
            }
    return true;
}

struct Figures {
    QVector<double> wall, cpu;
    void add(const SectionTimer &t)
    {
        cpu << t.cpuMs();
        wall << t.wallMs();
    }
};

bool Report(const char *name, const Figures &window, const Figures &bare, const Figures &driver)
{
    const double ratio = Median(window.cpu) / Median(bare.cpu);
    std::printf("%-8s window %8.1f ms   sqlite3 %8.1f ms   ratio %5.2f (target <= %.1f) %-4s   wall: %8.1f / %8.1f ms, "
                "ratio %5.2f   driver alone %8.1f ms, ratio %5.2f\n",
                name, Median(window.cpu), Median(bare.cpu), ratio, kTarget, ratio <= kTarget ? "ok" : "OVER",
                Median(window.wall), Median(bare.wall), Median(window.wall) / Median(bare.wall), Median(driver.cpu),
                Median(driver.cpu) / Median(bare.cpu));
    std::fflush(stdout);
    return ratio <= kTarget;
}
}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !OpenBenchDatabase(dir.path(), false))
        return 1;
    Mmain::Session session;   // the windows' session, as main makes it
    session.SkinId = 1;
    SetMsgBoxResponder([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return int(Msg::OK);
    });
    QElapsedTimer build;
    build.start();
    if (!Fill())
        return 1;
    std::printf("%d reports written in %.1f s\n", kDays * kPerDay, Since(build) / 1000);
    Sqlite bare(dir.filePath(QStringLiteral("mri.db")));
    BareOdbc odbc;
    if (!bare.ok() || !odbc.ok())
        return 1;
    bool ok = true;
    const StealTime steal;

    // --- the query ------------------------------------------------------
    {
        Figures window, baseline, driver;
        for (int run = 0; run < kRuns; ++run) {
            Frmfind form(session);
            form.resize(1280, 900);
            form.Form_Load();
            form.show();
            QCoreApplication::processEvents();
            form.DT1->SetValue(kQueryFirst);
            form.DT2->SetValue(kQueryLast);
            SectionTimer t;
            form.buttonYes_Click();
            QCoreApplication::processEvents();
            window.add(t);

            const ReportQueryStatement q = BuildReportQuery(form.Conditions(), SqlDialect::Sqlite);
            std::vector<QString> cells;
            t.restart();
            cells.reserve(size_t(kQueryRows) * kResultColumns);
            if (!bare.Run(q.statement, kQueryFirst, kQueryLast, [&](sqlite3_stmt *st) { QueryRowTexts(st, cells); }))
                return 1;
            baseline.add(t);
            if (form.MGrid->Rows() != kQueryRows + 1 || !SameCells(*form.MGrid, 1, cells, kResultColumns)) {
                std::fprintf(stderr, "query: the window's rows differ from sqlite3's\n");
                return 1;
            }
            int rows = 0;
            t.restart();
            if (!DriverAlone(odbc.dbc(), q.statement, kQueryFirst, kQueryLast, &rows) || rows != kQueryRows)
                return 1;
            driver.add(t);
        }
        ok = Report("query", window, baseline, driver) && ok;
    }

    // --- the statistics ---------------------------------------------------
    FrmHv form(session);
    form.resize(1280, 900);
    form.Form_Load();
    form.show();
    QCoreApplication::processEvents();
    form.DTPicker1->SetValue(kYearFirst);
    form.DTPicker2->SetValue(kYearLast);
    // Like the window's grid, the baseline's texts replace those of its run before.
    StatTexts texts;
    for (int type = 0; type < kReportTypes; ++type) {
        Figures window, baseline, driver;
        form.BtnList_Click(type);
        for (int run = 0; run < kRuns; ++run) {
            SectionTimer t;
            form.CmdHv_Click();
            QCoreApplication::processEvents();
            window.add(t);

            t.restart();
            texts = StatTexts();
            if (!bare.Run(StatisticStatement(type), kYearFirst, kYearLast,
                          [&](sqlite3_stmt *st) { StatRowTexts(type, st, texts); }))
                return 1;
            texts.total = QStringLiteral("金额合计：") + Cents(texts.cents) + QStringLiteral("   人次合计：")
                + QString::number(texts.count);
            baseline.add(t);
            const int rows = int(texts.cells.size()) / 3;
            if (form.MGrid->Rows() != rows + 4 || !SameCells(*form.MGrid, 3, texts.cells, 3)
                || form.MGrid->TextMatrix(rows + 3, 0) != texts.total) {
                std::fprintf(stderr, "stat %d: the window's rows differ from sqlite3's\n", type);
                return 1;
            }
            int fetched = 0;
            t.restart();
            if (!DriverAlone(odbc.dbc(), StatisticStatement(type), kYearFirst, kYearLast, &fetched) || fetched != rows)
                return 1;
            driver.add(t);
        }
        const QByteArray name = QByteArray("stat ") + QByteArray::number(type);
        ok = Report(name.constData(), window, baseline, driver) && ok;
    }
    std::printf("CPU time taken by the host for others meanwhile (steal): %.1f %%\n", steal.percent());
    std::printf("target: every CPU-time ratio at most %.1f: %s\n", kTarget, ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
