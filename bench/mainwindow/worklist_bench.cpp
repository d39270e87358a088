// Fills each worklist with 10 000 rows and sets the time next to a bare fill of
// a plain Qt table (QStandardItemModel in a QTableView) with the same strings,
// measured in the same run. Two figures per list:
//   fill:     the list filler on rows already fetched (cell texts + grid)
//   database: the whole list load through the data layer (statement + fill),
//             against the same statement plus the bare fill
// Each figure is the median of several runs; the fill ratio must stay within 2.
#include "../common/baretable.h"
#include "../common/benchsupport.h"
#include "flexgrid.h"
#include "memoryrecordset.h"
#include "msgbox.h"
#include "theme.h"
#include "worklist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int kRows = 10000;
constexpr int kRuns = 5;
// This day goes into the generated rows, the database rows and the list statement alike. Its text
// forms, 2031-03-15 and 2031年3月15日, are spelled out as literals in MakeRows and FillDatabase, so a
// new day has to be changed there as well.
const QDate kDay(2031, 3, 15);

// Rows as the data layer hands them over, for each list.
std::shared_ptr<MemoryRecordset> MakeRows(int mode)
{
    // Created by the first row, because the column count depends on the list: 34, 9 or 22. kRows
    // must therefore be at least 1, or the caller gets a null pointer and Texts dereferences it.
    std::shared_ptr<MemoryRecordset> rs;
    for (int i = 0; i < kRows; ++i) {
        QString n = QString::number(i);
        if (mode == 1) {
            if (!rs)
                rs = std::make_shared<MemoryRecordset>(34);
            // Columns left unset below stay invalid QVariants, so the list code also meets empty
            // fields.
            QVector<QVariant> row(34);
            row[0] = qlonglong(i + 1);
            row[1] = QStringLiteral("病人") + n;
            row[2] = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
            row[3] = qlonglong(20 + i % 60);
            row[4] = QStringLiteral("岁");
            row[6] = QStringLiteral("神经内科");
            row[7] = QStringLiteral("申请医生");
            row[8] = QStringLiteral("Z") + n;
            row[10] = kDay;
            row[12] = QStringLiteral("报告医生");
            row[19] = QStringLiteral("头颅MR平扫未见明显异常") + n;
            row[24] = QStringLiteral("MR") + n;
            rs->addRow(row);
        } else if (mode == 2) {
            if (!rs)
                rs = std::make_shared<MemoryRecordset>(9);
            // The cells vary on purpose-built cycles: row 0 has sex "M" and last column "0", row 1
            // has " F " with its padding and no value, row 2 has " F " and "2".
            rs->addRow({qlonglong(i + 1), QStringLiteral("P") + n, QStringLiteral("病人") + n,
                        i % 3 == 0 ? QStringLiteral("M") : QStringLiteral(" F "), QStringLiteral("045Y"),
                        QStringLiteral("2031-03-15"), QStringLiteral("10:20:30"), QStringLiteral("MR"),
                        i % 2 ? QVariant() : QVariant(QString::number(i))});
        } else {
            if (!rs)
                rs = std::make_shared<MemoryRecordset>(22);
            QVector<QVariant> row(22);
            row[0] = qlonglong(i + 1);
            row[1] = QStringLiteral("A") + n;
            row[2] = QStringLiteral("病人") + n;
            row[3] = QStringLiteral("女");
            row[4] = qlonglong(30);
            row[5] = QStringLiteral("岁");
            row[6] = QStringLiteral("神经内科");
            row[7] = QStringLiteral("12床");
            row[8] = QStringLiteral("Z") + n;
            row[9] = QStringLiteral("M") + n;
            row[10] = QStringLiteral("2031年3月15日");
            row[12] = QStringLiteral("预约医生");
            row[13] = 120.5;
            // The minute wraps within the hour: row 125 is at 08:05.
            row[14] = QDateTime(kDay, QTime(8, i % 60, 0));
            row[16] = qlonglong(i % 2);
            row[18] = QStringLiteral("登记员");
            row[19] = QStringLiteral("申请医生");
            row[20] = QStringLiteral("13800000000");
            row[21] = QStringLiteral("头痛待查");
            rs->addRow(row);
        }
    }
    return rs;
}

// Turns every row into the strings of list `mode` through the worklist's own RowCells, so the
// plain table gets the same texts as the grid. Rewinds first and leaves the recordset at its end.
QVector<QStringList> Texts(int mode, Recordset &rs)
{
    QVector<QStringList> texts;
    rs.MoveFirst();
    while (!rs.EOF_()) {
        texts << Worklist::RowCells(mode, rs);
        rs.MoveNext();
    }
    return texts;
}

// The bare fill of list `mode`'s columns.
double BareFill(QTableView &view, int mode, const QVector<QStringList> &texts)
{
    return BareTableFill(view, Worklist::Columns(mode), texts);
}

// Milliseconds for one complete grid fill, from setting up the columns to the painted result. Rows
// are already in `result`, but making the cell texts counts here, while BareFill receives them
// ready made.
double GridFill(MSHFlexGrid &grid, int mode, const QueryResult &result)
{
    QElapsedTimer t;
    t.start();
    Worklist::PrepareGrid(grid, mode, ColorsOfSkin(1));
    Worklist::FillWorklistFromResult(grid, mode, result);
    QCoreApplication::processEvents();
    // repaint() paints at once instead of queueing an update, so the painting falls inside the
    // measured time.
    grid.viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

// Fills the tables behind all three lists with kRows rows each. Success means that the database
// opened and the commit reported error number 0; on false, main skips the database figures.
bool FillDatabase(const QString &folder)
{
    if (!OpenBenchDatabase(folder, false))
        return false;
    // One transaction spans all 30 000 inserts, which spares a commit per statement.
    BeginTransaction();
    for (int i = 0; i < kRows; ++i) {
        QString n = QString::number(i);
        ExecuteSql(QStringLiteral("insert into MR_reports (brname, sex, age, ageunit, sectionoffice, utpatientid, "
                                  "inpatientid, rpdate, rpdr, checkconclusion, obligate5) values (?,?,?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("病人") + n, QStringLiteral("男"), 20 + i % 60, QStringLiteral("岁"),
                    QStringLiteral("神经内科"), QStringLiteral("申请医生"), QStringLiteral("Z") + n, kDay,
                    QStringLiteral("报告医生"), QStringLiteral("头颅MR平扫未见明显异常") + n, QStringLiteral("MR") + n});
        ExecuteSql(QStringLiteral("insert into Patient (PatientID, PatientUID, PatientsSex, PatientsName) values (?,?,?,?)"),
                   {QStringLiteral("P") + n, i + 1, QStringLiteral("M"), QStringLiteral("病人") + n});
        // PatientUID i + 1 and PatientID tie each study to the patient inserted just before: for i
        // = 4 both rows carry 5 and "P4". Status is null for odd i.
        ExecuteSql(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID, PatientsAge, Modality, "
                                  "AccessDate, AccessTime, Status) values (?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("1.2.") + n, i + 1, QStringLiteral("P") + n, QStringLiteral("045Y"),
                    QStringLiteral("MR"), QStringLiteral("2031-03-15"), QStringLiteral("10:20:30"),
                    i % 2 ? QVariant() : QVariant(n)});
        ExecuteSql(QStringLiteral("insert into yyxx (brid, brname, sex, age, ageunit, bedid, yylx, sfje, yydate, zt, lczd) "
                                  "values (?,?,?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("A") + n, QStringLiteral("病人") + n, QStringLiteral("女"), 30, QStringLiteral("岁"),
                    QStringLiteral("神经内科"), 3, 120.5, QDateTime(kDay, QTime(8, i % 60)), i % 2,
                    QStringLiteral("头痛待查")});
    }
    QueryResult c = CommitTransaction();
    return c.errorNumber == 0;
}
}  // namespace

// The exit code depends on the three fill ratios alone; the database figures are printed but never
// change `ok`.
int main(int argc, char **argv)
{
    // Has to precede the QApplication, which picks its platform plugin while being constructed. A
    // value set from outside wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedMsgBoxAnswers answers;

    MSHFlexGrid grid;
    grid.SetSelectionMode(MSHFlexGrid::flexSelectionByRow);
    grid.resize(1200, 800);
    grid.show();
    QTableView view;
    view.resize(1200, 800);
    view.show();
    // Handles the first show of both widgets now, so that it isn't charged to the first run.
    QCoreApplication::processEvents();

    bool ok = true;
    std::printf("worklist fill of %d rows (median of %d runs)\n", kRows, kRuns);
    for (int mode : {1, 2, 3}) {
        auto rows = MakeRows(mode);
        QVector<QStringList> texts = Texts(mode, *rows);
        QueryResult result = ResultOf(rows);
        QVector<double> bare, ours;
        // The two sides alternate, so a slow spell of the machine tends to hit both.
        for (int run = 0; run < kRuns; ++run) {
            bare << BareFill(view, mode, texts);
            ours << GridFill(grid, mode, result);
        }
        double b = Median(bare), o = Median(ours);
        // Medians of 30 ms for the grid and 20 ms for the table give 1.5, which passes; exactly
        // 2.0 still does.
        double ratio = o / b;
        ok = ok && ratio <= 2.0;
        std::printf("list %d fill:     worklist %8.1f ms  bare table %8.1f ms  ratio %.2f %s\n", mode, o, b, ratio,
                    ratio <= 2.0 ? "(within 2)" : "(ABOVE 2)");
    }

    QTemporaryDir dir;
    if (FillDatabase(dir.path())) {
        for (int mode : {1, 2, 3}) {
            // Built once outside the timers; both sides run the same text and parameters.
            Worklist::Statement st = Worklist::ListStatement(mode, kDay);
            QVector<double> bare, ours;
            for (int run = 0; run < kRuns; ++run) {
                QElapsedTimer t;
                t.start();
                Worklist::FillWorklist(grid, mode, st, ColorsOfSkin(1));
                QCoreApplication::processEvents();
                grid.viewport()->repaint();
                ours << t.nsecsElapsed() / 1e6;

                t.restart();
                QueryResult r = QueryRecordset(st.text, st.params);
                // Unlike in the fill figures, making the texts is timed here, since the worklist
                // load has to do it too.
                QVector<QStringList> texts = Texts(mode, *r.data);
                // The inner time goes unused: the outer timer already covers statement, texts and
                // fill.
                double fill = BareFill(view, mode, texts);
                bare << t.nsecsElapsed() / 1e6;
                (void)fill;
            }
            std::printf("list %d database: worklist %8.1f ms  statement + bare table %8.1f ms  ratio %.2f (%d rows)\n",
                        mode, Median(ours), Median(bare), Median(ours) / Median(bare), grid.Rows() - 1);
        }
        // Closed before `dir` goes out of scope and removes the folder that holds the database.
        CloseDatabase();
    } else {
        std::printf("database figures skipped: the demo database could not be filled\n");
    }
    // A QTableView doesn't own its model, so the one left from the last fill is deleted by hand.
    delete view.model();
    std::printf("%s\n", ok ? "fill ratios within 2" : "a fill ratio is above 2");
    return ok ? 0 : 1;
}
