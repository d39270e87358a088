// The phrase bank dialog as users run it, on a database of 10 000 phrases:
//   open: the dialog built, loaded (theme, statement, filled grid, panel) and
//         painted, against a bare ODBC fetch of the same rows (statement,
//         fetch, text of each field) into a plain QTableWidget, painted;
//   save: New, typing and Save (insert, append, select) in the 10 000-row
//         dialog against the same in a 10-row dialog: the grid changes in
//         place, so a save costs the same whatever the table's size.
// Each figure is the median of several runs, measured in the same run.
#include "../common/benchsupport.h"
#include "flexgrid.h"
#include "msgbox.h"
#include "templatedialogs.h"
#include "theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>

namespace {
constexpr int kRows = 10000;
constexpr int kRuns = 5;
constexpr int kSaves = 300;

bool FillDatabase(const QString &folder)
{
    if (!OpenBenchDatabase(folder, false))
        return false;
    BeginTransaction();
    for (int i = 0; i < kRows; ++i)
        ExecuteSql(QStringLiteral("insert into MR_zymc (name, fl) values (?, ?)"),
                   {QStringLiteral("双侧大脑半球对称，脑实质内未见异常信号影") + QString::number(i),
                    i % 3 ? QVariant(QStringLiteral("gj") + QString::number(i % 100)) : QVariant()});
    return CommitTransaction().ok();
}

// The bare way, on a connection of its own that is open already, as the
// dialog's is: one statement, every row fetched, each field's text into a
// plain table widget that is then painted.
double BareOpen(SQLHDBC dbc)
{
    QElapsedTimer t;
    t.start();
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirect(st, (SQLCHAR *)"select * from MR_zymc", SQL_NTS);
    QVector<QStringList> rows;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        QStringList row;
        for (SQLUSMALLINT c = 1; c <= 3; ++c)
            row << FetchedText(st, c);
        rows << row;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);

    QTableWidget table(rows.size(), 3);
    table.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("专业词汇"), QStringLiteral("关键词")});
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(rows[r][c]));
    table.resize(265, 270);
    table.show();
    QCoreApplication::processEvents();
    table.viewport()->repaint();
    return Since(t);
}

double DialogOpen()
{
    QElapsedTimer t;
    t.start();
    Frmck d(WindowSkin{ColorsOfSkin(1)});
    d.show();
    QCoreApplication::processEvents();
    d.MSHFlexGrid1->viewport()->repaint();
    const double ms = Since(t);
    if (d.MSHFlexGrid1->Rows() != kRows + 1)
        std::fprintf(stderr, "the dialog shows %d rows\n", d.MSHFlexGrid1->Rows() - 1);
    return ms;
}

// One save (New, two typed values, Save) in an open dialog.
double SaveOnce(Frmck &d, int i)
{
    QElapsedTimer t;
    t.start();
    d.ButtnNew_Click();
    d.SetBoxText(0, QStringLiteral("新短语") + QString::number(i));
    d.SetBoxText(1, QStringLiteral("xd"));
    d.ButtnSave_Click();
    QCoreApplication::processEvents();
    return Since(t);
}
}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedMsgBoxAnswers answers;
    QTemporaryDir dir;
    if (!FillDatabase(dir.path())) {
        std::printf("the database could not be filled\n");
        return 1;
    }

    QVector<double> bare, ours;
    {
        BareOdbc odbc;
        if (!odbc.ok()) {
            std::printf("the bare connection failed\n");
            return 1;
        }
        for (int run = 0; run < kRuns; ++run) {
            bare << BareOpen(odbc.dbc());
            ours << DialogOpen();
        }
    }
    const double openRatio = Median(ours) / Median(bare);
    std::printf("phrase bank open, %d rows (median of %d): dialog %8.1f ms  bare fetch + table %8.1f ms  ratio %.2f %s\n",
                kRows, kRuns, Median(ours), Median(bare), openRatio, openRatio <= 2.0 ? "(within 2)" : "(ABOVE 2)");

    // Both dialogs open at once and save in turn, so that the machine's load
    // falls on both alike; the big one keeps its 10 000 grid rows while the
    // table itself is cut to 10 rows, so both inserts cost the database alike.
    Frmck bigDialog(WindowSkin{ColorsOfSkin(1)});
    bigDialog.show();
    ExecuteSql(QStringLiteral("delete from MR_zymc where id > 10"));
    Frmck smallDialog(WindowSkin{ColorsOfSkin(1)});
    smallDialog.show();
    QVector<double> bigTimes, smallTimes;
    for (int i = 0; i < kSaves; ++i) {
        bigTimes << SaveOnce(bigDialog, 2 * i);
        smallTimes << SaveOnce(smallDialog, 2 * i + 1);
    }
    const double big = Median(bigTimes), small = Median(smallTimes);
    const double saveRatio = big / small;
    std::printf("phrase bank save (median of %d): %d-row dialog %7.3f ms  10-row dialog %7.3f ms  ratio %.2f %s\n",
                kSaves, kRows, big, small, saveRatio, saveRatio <= 1.5 ? "(within 1.5)" : "(ABOVE 1.5)");
    if (!answers.requests().isEmpty())
        std::printf("unexpected message: %s\n", qPrintable(answers.requests().first().text));
    CloseDatabase();
    const bool ok = openRatio <= 2.0 && saveRatio <= 1.5 && answers.requests().isEmpty();
    std::printf("%s\n", ok ? "within the targets" : "a target is missed");
    return ok ? 0 : 1;
}
