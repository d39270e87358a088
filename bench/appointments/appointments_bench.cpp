// A day of 10 000 appointments in Tavolo's window, set next to the same job
// done bare, measured in the same run. Two figures:
//   database: LoadAppointmentList of the window (statement through the data
//             layer, cell texts, grid, the panel showing row 1, repaint)
//             against the same statement through a bare ODBC loop (values
//             fetched as text) plus a bare fill of a plain Qt table
//             (QStandardItemModel in a QTableView) with the same strings;
//   fill:     the list's fill on rows already fetched against the bare fill.
// Each figure is the median of several runs; both ratios must stay within 2.
// A third figure, save: Save of a new appointment with the 10 000 rows in the
// list (checks, insert, read-back by identity, the row appended and shown)
// against a bare ODBC insert, last_insert_rowid() and select of that row on
// one connection; within 1.5. The save followed by the window's repaint is
// printed beside it.
#include "../common/baretable.h"
#include "../common/benchsupport.h"
#include "appointmentlist.h"
#include "flexgrid.h"
#include "frmyy.h"
#include "combobox.h"
#include "hvtextbox.h"
#include "msgbox.h"
#include "tavolostate.h"
#include "theme.h"
#include "yyxx.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int kRows = 10000;
constexpr int kRuns = 5;
// Counts blocks, not single saves: 15 blocks of 200 make 3000 timed saves on each side.
constexpr int kSaveRuns = 15;
// FillDatabase puts all its rows on this one day, so that the statement for the day has to return
// every one of them.
const QDate kDay(2031, 3, 15);

// The cell strings as the window makes them, for the bare table to show the same content. Leaves
// the recordset at its end.
QVector<QStringList> Texts(Recordset &rs)
{
    QVector<QStringList> texts;
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext())
        texts << Tavolo::AppointmentCells(rs);
    return texts;
}

// Gives the time of the fill in milliseconds, the unit of the other figures.
double BareFill(QTableView &view, const QVector<QStringList> &texts)
{
    return BareTableFill(view, Tavolo::AppointmentColumns(), texts);
}

// The statement through plain unixODBC calls on a connection of its own:
// bound parameters, every column fetched as text, the cells made the plain
// way.
class BareAppointments : public BareOdbc {
public:
    // Returns the day's rows as display strings in the order of the list's columns. If the
    // statement fails the result is empty, which main notices by the row count.
    QVector<QStringList> Run(int type, const QDate &day)
    {
        const SQLHDBC conn = dbc();
        QVector<QStringList> texts;
        SQLHSTMT h;
        SQLAllocHandle(SQL_HANDLE_STMT, conn, &h);
        const QByteArray sql = Yyxx::DayStatement().toUtf8();
        SQLPrepare(h, (SQLCHAR *)sql.constData(), SQL_NTS);
        SQLINTEGER typeValue = type;
        // The bounds are midnight of the day and of the next: 2031-03-15 00:00:00 and 2031-03-16
        // 00:00:00. Each has 19 characters, the size given in the binds below.
        QByteArray from = QDateTime(day, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        QByteArray to = QDateTime(day.addDays(1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        SQLLEN fromLen = from.size(), toLen = to.size();
        // ODBC reads bound buffers when the statement is executed, not when they are bound, so
        // typeValue, from, to and their lengths must live until SQLExecute.
        SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &typeValue, 0, nullptr);
        SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 19, 0, from.data(), 0, &fromLen);
        SQLBindParameter(h, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 19, 0, to.data(), 0, &toLen);
        if (SQL_SUCCEEDED(SQLExecute(h))) {
            SQLSMALLINT cols = 0;
            SQLNumResultCols(h, &cols);
            QStringList v(cols);
            while (SQL_SUCCEEDED(SQLFetch(h))) {
                // ODBC counts columns from 1, the list from 0.
                for (int c = 0; c < cols; ++c)
                    v[c] = FetchedText(h, SQLUSMALLINT(c + 1));
                const QString zt = v[Yyxx::Zt];
                // Three cells are composed: age and unit are joined, so 30 and 岁 give 30岁; the
                // amount gets two decimals, so 120.5 gives 120.50; and zt shows -- for 0, 完成 for 1
                // and nothing for other values.
                texts << QStringList{v[Yyxx::Yydate], v[Yyxx::Yyid], v[Yyxx::Brid], v[Yyxx::Brname],
                                     v[Yyxx::Sex], v[Yyxx::Age] + v[Yyxx::Ageunit], v[Yyxx::Bedid],
                                     v[Yyxx::Sectionoffice], v[Yyxx::Utpatientid], v[Yyxx::Inpatientid],
                                     v[Yyxx::Pgdate], v[Yyxx::Lxfs], v[Yyxx::Rpdr],
                                     QString::number(v[Yyxx::Sfje].toDouble(), 'f', 2), v[Yyxx::Djz],
                                     v[Yyxx::Sqdoctor], v[Yyxx::Lczd],
                                     zt == QLatin1String("0")   ? QStringLiteral("--")
                                     : zt == QLatin1String("1") ? QStringLiteral("完成")
                                                                : QString()};
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return texts;
    }

    // One bare save: the insert with its values as text, the identity, the
    // row read back as text. Returns the row's yyid, or -1.
    qlonglong Save(const QString &name)
    {
        const SQLHDBC conn = dbc();
        static const QByteArray insert =
            "insert into yyxx (brid,brname,sex,age,ageunit,bedid,sectionoffice,utpatientid,inpatientid,pgdate,lxfs,"
            "rpdr,sfje,yydate,djz,sqdoctor,lczd,yylx) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        // The 18 values stand in the order of the columns named in the insert. The list must
        // outlive the execute, because the binds keep pointers into its byte arrays.
        const QList<QByteArray> values = {
            "B1", name.toUtf8(), QStringLiteral("男").toUtf8(), "30", QStringLiteral("岁").toUtf8(),
            QStringLiteral("骨科").toUtf8(), "5", "Z1", "M1", "", "", "", "12.50",
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
            QStringLiteral("管理员").toUtf8(), "", "", "3"};
        SQLHSTMT h;
        SQLAllocHandle(SQL_HANDLE_STMT, conn, &h);
        SQLPrepare(h, (SQLCHAR *)insert.constData(), SQL_NTS);
        // Given its full size before the loop: the binds keep the address of each length, and a
        // vector growing meanwhile could move them.
        QVector<SQLLEN> lengths(values.size());
        for (int i = 0; i < values.size(); ++i) {
            // An empty text is sent as Null, not as an empty string.
            lengths[i] = values[i].isEmpty() ? SQL_NULL_DATA : values[i].size();
            SQLBindParameter(h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0,
                             (SQLPOINTER)values[i].constData(), 0, &lengths[i]);
        }
        bool done = SQL_SUCCEEDED(SQLExecute(h));
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        SQLBIGINT id = -1;
        SQLLEN ind = 0;
        SQLAllocHandle(SQL_HANDLE_STMT, conn, &h);
        // last_insert_rowid() is kept per connection, so it has to run on the one that made the
        // insert. Once `done` is false the remaining calls are skipped, while the handles are
        // still freed.
        done = done && SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR *)"select last_insert_rowid()", SQL_NTS))
               && SQL_SUCCEEDED(SQLFetch(h)) && SQL_SUCCEEDED(SQLGetData(h, 1, SQL_C_SBIGINT, &id, sizeof id, &ind));
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        SQLAllocHandle(SQL_HANDLE_STMT, conn, &h);
        SQLPrepare(h, (SQLCHAR *)"select * from yyxx where yyid=?", SQL_NTS);
        SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0, nullptr);
        QStringList row;
        if (done && SQL_SUCCEEDED(SQLExecute(h)) && SQL_SUCCEEDED(SQLFetch(h))) {
            SQLSMALLINT cols = 0;
            SQLNumResultCols(h, &cols);
            for (int c = 0; c < cols; ++c)
                row << FetchedText(h, SQLUSMALLINT(c + 1));
        }
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        // A save counts only when its row could be read back; an insert without that gives -1 as
        // well.
        return row.isEmpty() ? -1 : id;
    }
};

bool FillDatabase(const QString &folder)
{
    if (!OpenBenchDatabase(folder, true))
        return false;
    // One transaction for all the rows: committed one by one, 10 000 inserts would take far
    // longer.
    BeginTransaction();
    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number(i);
        // Row i lies at hour 8 + i % 10 and minute i % 60: row 0 at 08:00, row 11 at 09:11, row 59
        // at 17:59, row 60 at 08:00 again. So none leaves the day. The type 3 is the one main asks
        // for, and zt alternates between 0 and 1.
        ExecuteSql(QStringLiteral("insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, "
                                  "utpatientid, inpatientid, pgdate, yylx, rpdr, sfje, yydate, zt, djz, sqdoctor, "
                                  "lxfs, lczd) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("A") + n, QStringLiteral("病人") + n, QStringLiteral("女"), 30,
                    QStringLiteral("岁"), QStringLiteral("神经内科"), QStringLiteral("12"), QStringLiteral("Z") + n,
                    QStringLiteral("M") + n, QStringLiteral("2031年3月15日"), 3, QStringLiteral("预约医生"), 120.5,
                    QDateTime(kDay, QTime(8 + i % 10, i % 60)), i % 2, QStringLiteral("登记员"),
                    QStringLiteral("申请医生"), QStringLiteral("13800000000"), QStringLiteral("头痛待查")});
    }
    return CommitTransaction().errorNumber == 0;
}
} // namespace

// Returns 0 only when all three bounded ratios hold. A ratio above its bound still lets the later
// figures run, while a failed set-up, a failed bare save or a wrong row count ends the program at
// once with 1.
int main(int argc, char **argv)
{
    // Has to come before QApplication, which chooses its platform when it is built. A value
    // already set is kept, so the windows can also be watched on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the place of the user for message boxes, so that none holds up the run; what was asked
    // is looked at near the end.
    ScopedMsgBoxAnswers answers;

    QTemporaryDir dir;
    if (!FillDatabase(dir.path())) {
        std::printf("the benchmark database could not be filled\n");
        return 1;
    }
    BareAppointments bare;
    if (!bare.ok()) {
        std::printf("the bare connection failed\n");
        return 1;
    }
    // Filled by hand in place of the log-in dialog.
    const auto session = std::make_shared<Tavolo::TavoloSession>();
    session->CurrentUserId = QStringLiteral("admin");
    session->CurrentUserName = QStringLiteral("管理员");
    session->CurrentUserRight = 1;
    // The same 3 as the yylx of the filled rows and the type given to both statements.
    session->AppointmentType = 3;
    Tavolo::Frmyy window(session);
    window.Form_Load();
    window.resize(1280, 900);
    window.show();
    QTableView view;
    view.resize(1280, 700);
    view.show();
    // Works off the first showing of both windows here, so that it does not fall into the first
    // timed run.
    QCoreApplication::processEvents();
    MSHFlexGrid &grid = *window.MSHFlexGrid1;

    bool ok = true;
    std::printf("appointment list of %d rows (median of %d runs)\n", kRows, kRuns);
    const QString statement = Yyxx::DayStatement();
    const DbParams params = Yyxx::DayParams(3, kDay);
    {
        QVector<double> ours, base;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            window.LoadAppointmentList(statement, params);
            // Events and repaint belong to the measured time; otherwise work that the window puts
            // off until it paints would be missing from the figure.
            QCoreApplication::processEvents();
            grid.viewport()->repaint();
            ours << t.nsecsElapsed() / 1e6;

            // The bare side follows directly in the same run, so that both meet much the same
            // state of the machine.
            t.restart();
            const QVector<QStringList> texts = bare.Run(3, kDay);
            BareFill(view, texts);
            base << t.nsecsElapsed() / 1e6;
            // The grid's Rows() includes its header row, hence the 1 taken off. Times for
            // different numbers of rows could not be compared, so a wrong count ends the run.
            if (texts.size() != kRows || grid.Rows() - 1 != kRows) {
                std::printf("wrong row counts: %d bare, %d list\n", int(texts.size()), grid.Rows() - 1);
                return 1;
            }
        }
        // Median against median: 300 ms against 200 ms gives 1.50 and passes, 450 ms against 200
        // ms gives 2.25 and turns ok false for the rest of the run.
        const double ratio = Median(ours) / Median(base);
        ok = ok && ratio <= 2.0;
        std::printf("database: LoadAppointmentList %8.1f ms  bare ODBC + bare table %8.1f ms  ratio %.2f %s\n",
                    Median(ours), Median(base), ratio, ratio <= 2.0 ? "(within 2)" : "(ABOVE 2)");
    }
    {
        // Fetched once and outside the timing, so that this figure leaves the database out.
        const QueryResult fetched = QueryRecordset(statement, params);
        const QVector<QStringList> texts = Texts(*fetched.data);
        QVector<double> ours, base;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            Tavolo::PrepareAppointmentGrid(grid);
            Tavolo::WriteAppointmentRows(grid, *fetched.data);
            QCoreApplication::processEvents();
            grid.viewport()->repaint();
            ours << t.nsecsElapsed() / 1e6;
            base << BareFill(view, texts);
        }
        const double ratio = Median(ours) / Median(base);
        ok = ok && ratio <= 2.0;
        std::printf("fill:     list on fetched rows %8.1f ms  bare table %8.1f ms  ratio %.2f %s\n", Median(ours),
                    Median(base), ratio, ratio <= 2.0 ? "(within 2)" : "(ABOVE 2)");
    }
    {
        // Saves in blocks, ours and bare in turn, the list of 10 000 rows
        // shown. The bound is on the save itself; the repaint that follows
        // each save in the window is measured on its own blocks, for the record.
        constexpr int kBlock = 200;
        // Puts the list back to the filled rows, from which the count after the saves starts.
        window.LoadAppointmentList(statement, params);
        // Brings the window into the state of a new appointment with its fields filled in, and
        // saves. An emptied EditMode is taken as the sign of a completed save and counts 1,
        // anything else 0.
        auto saveOne = [&](int i) {
            window.EditMode = QStringLiteral("insert");
            window.SetPanelEnabled(true);
            window.Text1->SetText(QStringLiteral("B1"));
            window.Text2->SetText(QStringLiteral("保存") + QString::number(i));
            window.Text4->SetText(QStringLiteral("30"));
            window.Text6->SetText(QStringLiteral("骨科"));
            window.Text7->SetText(QStringLiteral("5"));
            window.Text8->SetText(QStringLiteral("Z1"));
            window.Text9->SetText(QStringLiteral("M1"));
            window.Text13->SetText(QStringLiteral("12.5"));
            window.SaveAppointment();
            return window.EditMode.isEmpty() ? 1 : 0;
        };
        QVector<double> ours, painted, base;
        int saved = 0;
        for (int run = 0; run < kSaveRuns; ++run) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < kBlock; ++i)
                saved += saveOne(i);
            // Divided by the block size, so each entry is the mean time of one save in
            // milliseconds.
            ours << t.nsecsElapsed() / 1e6 / kBlock;
            // The repaint still owed by the window's block is done here, before the clock
            // restarts, so it is charged to neither side.
            QCoreApplication::processEvents();
            t.restart();
            for (int i = 0; i < kBlock; ++i)
                if (bare.Save(QStringLiteral("保存") + QString::number(i)) < 0) {
                    std::printf("the bare save failed\n");
                    return 1;
                }
            base << t.nsecsElapsed() / 1e6 / kBlock;
            // Runs 0, 3, 6, 9 and 12 add a block with events processed after each save. These
            // saves also go into the list and are counted in `saved`.
            if (run % 3 == 0) {
                t.restart();
                for (int i = 0; i < kBlock; ++i) {
                    saved += saveOne(i);
                    QCoreApplication::processEvents();
                }
                painted << t.nsecsElapsed() / 1e6 / kBlock;
            }
        }
        // When all succeed, `saved` is (15 + 5) × 200 = 4000 and the list holds 14 000 rows. The
        // bare saves go into the same table but not into the grid, so they do not count here.
        if (grid.Rows() - 1 != kRows + saved) {
            std::printf("wrong saves: %d saved, %d rows\n", saved, grid.Rows() - 1);
            return 1;
        }
        const double ratio = Median(ours) / Median(base);
        ok = ok && ratio <= 1.5;
        std::printf("save:     SaveAppointment %8.3f ms  bare insert + identity + select %8.3f ms  ratio %.2f %s\n"
                    "          with the window's repaint after each save %8.3f ms (ratio %.2f, not bounded)\n"
                    "          %d saves in the window, list from %d to %d rows\n",
                    Median(ours), Median(base), ratio, ratio <= 1.5 ? "(within 1.5)" : "(ABOVE 1.5)", Median(painted),
                    Median(painted) / Median(base), saved, kRows, grid.Rows() - 1);
    }
    // Prints the first message only; the exit code does not depend on it.
    if (!answers.requests().isEmpty())
        std::printf("unexpected message: %s\n", qPrintable(answers.requests().first().text));
    // A view does not take ownership of the model set on it, so the last one is deleted here.
    delete view.model();
    CloseDatabase();
    std::printf("%s\n", ok ? "ratios within their bounds" : "a ratio is above its bound");
    return ok ? 0 : 1;
}
