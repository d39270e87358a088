// The report query and the workload statistics as users run them, on one
// database of three years of reports at 300 a day (328,500 rows, texts of
// realistic length), each figure next to a baseline measured in the same run:
//   query:   查 询 in the window over 100,000 reports of the picked days (the
//            statement and the filled 22-column grid) against a bare ODBC
//            fetch of the same columns plus a plain QStandardItemModel fill
//            of the same cell texts; target within 2 times;
//   stat 0:  统 计 of the detail list over one year against a bare fetch of
//            the same three columns plus a model fill; within 2 times;
//   stat 1-5: 统 计 over one year against a bare ODBC aggregate of the same
//            rows and groups; within 1.5 times.
// Each figure is the median of several runs.
#include "../common/benchsupport.h"

#include "datepicker.h"
#include "flexgrid.h"
#include "frmfind.h"
#include "frmhv.h"
#include "loginstate.h"
#include "msgbox.h"
#include "theme.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {
constexpr int kDays = 3 * 365;
constexpr int kPerDay = 300;
constexpr int kQueryRows = 100000;
constexpr int kRuns = 3;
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

// A bare prepared statement with two day parameters, the first day and the
// last second of the last; each fetched row is read column by column as
// text, handed to `row`.
template <typename Row>
int BareFetch(SQLHDBC dbc, const QString &sql, const QDate &first, const QDate &last, int columns, Row row)
{
    SQLHSTMT h;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h);
    const QByteArray text = sql.toUtf8();
    SQLPrepare(h, (SQLCHAR *)text.constData(), SQL_NTS);
    QByteArray a = first.toString(Qt::ISODate).toLatin1(), b = (last.toString(Qt::ISODate) + " 23:59:59").toLatin1();
    SQLLEN la = a.size(), lb = b.size();
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, a.data(), a.size(), &la);
    SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 19, 0, b.data(), b.size(), &lb);
    SQLExecute(h);
    QVector<QString> cells(columns);
    int rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(h))) {
        for (int c = 0; c < columns; ++c)
            cells[c] = FetchedText(h, SQLUSMALLINT(c + 1));
        row(rows++, cells);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return rows;
}

void Report(const char *name, double window, double bare, double target)
{
    const double ratio = window / bare;
    std::printf("%-8s window %9.1f ms   baseline %9.1f ms   ratio %5.2f (target <= %.1f) %s\n", name, window, bare,
                ratio, target, ratio <= target ? "ok" : "OVER");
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
    SetSkinColors(1);
    SetMsgBoxResponder([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return int(Msg::OK);
    });
    QElapsedTimer build;
    build.start();
    if (!Fill())
        return 1;
    std::printf("%d reports written in %.1f s\n", kDays * kPerDay, Since(build) / 1000);
    BareOdbc bare;
    if (!bare.ok())
        return 1;

    // --- the query ------------------------------------------------------
    {
        QVector<double> window, baseline;
        for (int run = 0; run < kRuns; ++run) {
            Frmfind form(Mmain::ProgramSession());
            form.resize(1280, 900);
            form.Form_Load();
            form.DT1->SetValue(kQueryFirst);
            form.DT2->SetValue(kQueryLast);
            QElapsedTimer t;
            t.start();
            form.buttonYes_Click();
            window << Since(t);
            if (form.MGrid->Rows() != kQueryRows + 1) {
                std::fprintf(stderr, "query found %d rows\n", form.MGrid->Rows() - 1);
                return 1;
            }
            const ReportQueryStatement q = BuildReportQuery(form.Conditions(), SqlDialect::Sqlite);
            t.restart();
            QStandardItemModel model(kQueryRows + 1, kResultColumns);
            // The bare cell texts: the age with its unit, the fee with two
            // decimals, a line end after the long texts.
            BareFetch(bare.dbc(), q.statement, kQueryFirst, kQueryLast, 25,
                      [&](int r, const QVector<QString> &v) {
                          for (int c = 0; c < kResultColumns; ++c) {
                              const int s = ResultColumnAt(c).source;
                              QString text = v[s];
                              if (c == 3)
                                  text = v[3] + v[4];
                              else if (c == 14 && !text.isEmpty())
                                  text = QString::number(text.toDouble(), 'f', 2);
                              else if (c >= 16 && c <= 20 && !text.isEmpty())
                                  text += QStringLiteral("\r\n");
                              model.setItem(r + 1, c, new QStandardItem(text));
                          }
                      });
            baseline << Since(t);
        }
        Report("query", Median(window), Median(baseline), 2.0);
    }

    // --- the statistics ---------------------------------------------------
    const char *const bareStatements[kReportTypes] = {
        "select obligate5,brname,times from MR_reports where rpdate>=? and rpdate<=?",
        "select rpdate,count(*),sum(times) from MR_reports where rpdate>=? and rpdate<=? group by rpdate",
        "select strftime('%Y',rpdate),strftime('%m',rpdate),count(*),sum(times) from MR_reports "
        "where rpdate>=? and rpdate<=? group by 1,2",
        "select utpatientid,count(*),sum(times) from MR_reports where rpdate>=? and rpdate<=? group by utpatientid",
        "select rpdr,count(*),sum(times) from MR_reports where rpdate>=? and rpdate<=? group by rpdr",
        "select sectionoffice,count(*),sum(times) from MR_reports where rpdate>=? and rpdate<=? group by sectionoffice",
    };
    FrmHv form;
    form.resize(1280, 900);
    form.Form_Load();
    form.DTPicker1->SetValue(kYearFirst);
    form.DTPicker2->SetValue(kYearLast);
    for (int type = 0; type < kReportTypes; ++type) {
        QVector<double> window, baseline;
        form.BtnList_Click(type);
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            form.CmdHv_Click();
            window << Since(t);
            t.restart();
            const int columns = type == 2 ? 4 : 3;
            if (type == 0) {
                QStandardItemModel model(365 * kPerDay + 4, 3);
                BareFetch(bare.dbc(), QString::fromLatin1(bareStatements[0]), kYearFirst, kYearLast, 3,
                          [&](int r, const QVector<QString> &v) {
                              for (int c = 0; c < 3; ++c)
                                  model.setItem(r + 3, c, new QStandardItem(v[c]));
                          });
            } else {
                BareFetch(bare.dbc(), QString::fromLatin1(bareStatements[type]), kYearFirst, kYearLast,
                          columns, [](int, const QVector<QString> &) {});
            }
            baseline << Since(t);
        }
        const QByteArray name = QByteArray("stat ") + QByteArray::number(type);
        Report(name.constData(), Median(window), Median(baseline), type == 0 ? 2.0 : 1.5);
    }
    return 0;
}
