// The template manager as users run it:
//   click: a click on a part that lists 10 000 templates, until the first
//          template is shown in the panel and the grid is painted, against a
//          bare ODBC fetch of the same two columns (mbid, diagnosis) into a
//          plain QTableWidget, painted;
//   open:  the manager opened (theme, captions, tree, grid, part list) and
//          painted on 500 parts of 20 classes each, against a bare QTreeWidget
//          filled from the same two queries, painted.
// Each figure is the median of several runs, measured in the same run.
#include "../common/benchsupport.h"
#include "flexgrid.h"
#include "frmmbmanager.h"
#include "loginstate.h"
#include "msgbox.h"
#include "theme.h"
#include "treeview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>

namespace {
constexpr int kTemplates = 10000;
constexpr int kParts = 500;
constexpr int kClassesPerPart = 20;
constexpr int kRuns = 7;
// The part whose first two classes hold the 10 000 templates (the database
// starts without demo rows, so the first part made is 1 with classes 1 and 2).
constexpr int kBigPart = 1;

bool FillDatabase(const QString &folder)
{
    if (!OpenBenchDatabase(folder, false))
        return false;
    BeginTransaction();
    for (int p = 0; p < kParts; ++p) {
        qlonglong partid = 0;
        InsertReturningId(QStringLiteral("insert into MR_bodypart (partname) values (?)"),
                          {QStringLiteral("部位") + QString::number(p)}, &partid);
        for (int c = 0; c < kClassesPerPart; ++c)
            ExecuteSql(QStringLiteral("insert into MR_assortpart (assortname, partid) values (?, ?)"),
                       {QStringLiteral("分类") + QString::number(c), partid});
    }
    for (int i = 0; i < kTemplates; ++i)
        ExecuteSql(QStringLiteral("insert into MR_templet (assortid, checkname, checksymptom, checkconclusion) "
                                  "values (?, ?, ?, ?)"),
                   {1 + i % 2, QStringLiteral("T1WI、T2WI、FLAIR"),
                    QStringLiteral("脑实质内未见异常信号影，灰白质分界清楚。\r\n脑室系统大小、形态正常，中线结构居中。")
                        + QString::number(i),
                    QStringLiteral("头颅MR平扫未见明显异常。") + QString::number(i)});
    return CommitTransaction().ok();
}

// The bare listing: one statement, the two columns of every row into a
// plain table that is then painted.
double BareListing(SQLHDBC dbc)
{
    QElapsedTimer t;
    t.start();
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    const QByteArray sql = QStringLiteral("select a.mbid, a.checkconclusion from MR_templet a, MR_assortpart b "
                                          "where a.assortid=b.assortid and b.partid=%1").arg(kBigPart).toUtf8();
    SQLExecDirect(st, (SQLCHAR *)sql.constData(), SQL_NTS);
    QVector<QPair<QString, QString>> rows;
    while (SQL_SUCCEEDED(SQLFetch(st)))
        rows.append({FetchedText(st, 1), FetchedText(st, 2)});
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    QTableWidget table(rows.size(), 2);
    table.setHorizontalHeaderLabels({QStringLiteral("模板编号"), QStringLiteral("模板的诊断意见")});
    for (int r = 0; r < rows.size(); ++r) {
        table.setItem(r, 0, new QTableWidgetItem(rows[r].first));
        table.setItem(r, 1, new QTableWidgetItem(rows[r].second));
    }
    table.resize(592, 195);
    table.show();
    QCoreApplication::processEvents();
    table.viewport()->repaint();
    return Since(t);
}

double ManagerClick(FrmMBmanager &m)
{
    QElapsedTimer t;
    t.start();
    m.TreeView1->SetSelectedItem(m.TreeView1->Nodes().Item(QStringLiteral("ro%1").arg(kBigPart)));
    m.TreeView1_Click();
    QCoreApplication::processEvents();
    m.MSHFlexGrid1->viewport()->repaint();
    const double ms = Since(t);
    if (m.MSHFlexGrid1->Rows() != kTemplates + 1 || m.SelectedMbid() == 0)
        std::fprintf(stderr, "the manager lists %d templates\n", m.MSHFlexGrid1->Rows() - 1);
    return ms;
}

// The bare tree: the same two statements into a plain tree widget, painted.
double BareTree(SQLHDBC dbc)
{
    QElapsedTimer t;
    t.start();
    QTreeWidget tree;
    QHash<QString, QTreeWidgetItem *> parts;
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirect(st, (SQLCHAR *)"select * from MR_bodypart", SQL_NTS);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        const QString id = FetchedText(st, 1);
        auto *item = new QTreeWidgetItem(&tree, {FetchedText(st, 2)});
        parts.insert(id, item);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirect(st, (SQLCHAR *)"select a.assortid,a.assortname,b.partid from MR_assortpart a, MR_bodypart b "
                                 "where a.partid=b.partid",
                  SQL_NTS);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        FetchedText(st, 1);
        const QString name = FetchedText(st, 2);
        if (QTreeWidgetItem *parent = parts.value(FetchedText(st, 3)))
            new QTreeWidgetItem(parent, {name});
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    tree.resize(183, 469);
    tree.show();
    QCoreApplication::processEvents();
    tree.viewport()->repaint();
    return Since(t);
}

double ManagerOpen(const Mmain::Session &session)
{
    QElapsedTimer t;
    t.start();
    FrmMBmanager m(session);
    m.Form_Load();
    m.ConfigureForBrowsing(QString());
    m.show();
    QCoreApplication::processEvents();
    m.TreeView1->viewport()->repaint();
    const double ms = Since(t);
    if (m.TreeView1->Nodes().Count() != kParts * (1 + kClassesPerPart))
        std::fprintf(stderr, "the tree holds %d nodes\n", m.TreeView1->Nodes().Count());
    return ms;
}
}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Mmain::Session session;   // the manager's session, as main makes it
    session.SkinId = 1;
    const bool rights[8] = {true, true, true, true, true, true, true, true};
    SetLoggedInUser(session, QStringLiteral("u"), QStringLiteral("用户"), rights);
    ScopedMsgBoxAnswers answers;
    QTemporaryDir dir;
    if (!FillDatabase(dir.path())) {
        std::printf("the database could not be filled\n");
        return 1;
    }
    QVector<double> bareList, ourList, bareTree, ourOpen;
    {
        BareOdbc odbc;
        if (!odbc.ok()) {
            std::printf("the bare connection failed\n");
            return 1;
        }
        {
            FrmMBmanager m(session);
            m.Form_Load();
            m.show();
            for (int run = 0; run < kRuns; ++run) {
                bareList << BareListing(odbc.dbc());
                ourList << ManagerClick(m);
            }
        }
        for (int run = 0; run < kRuns; ++run) {
            bareTree << BareTree(odbc.dbc());
            ourOpen << ManagerOpen(session);
        }
    }

    const double clickRatio = Median(ourList) / Median(bareList);
    const double openRatio = Median(ourOpen) / Median(bareTree);
    std::printf("template listing, %d templates (median of %d): manager click %8.1f ms  bare fetch + table %8.1f ms  "
                "ratio %.2f %s\n",
                kTemplates, kRuns, Median(ourList), Median(bareList), clickRatio,
                clickRatio <= 2.0 ? "(within 2)" : "(ABOVE 2)");
    std::printf("manager open, %d parts of %d classes (median of %d): manager %8.1f ms  bare tree %8.1f ms  "
                "ratio %.2f %s\n",
                kParts, kClassesPerPart, kRuns, Median(ourOpen), Median(bareTree), openRatio,
                openRatio <= 2.0 ? "(within 2)" : "(ABOVE 2)");
    if (!answers.requests().isEmpty())
        std::printf("unexpected message: %s\n", qPrintable(answers.requests().first().text));
    CloseDatabase();
    const bool ok = clickRatio <= 2.0 && openRatio <= 2.0 && answers.requests().isEmpty();
    std::printf("%s\n", ok ? "within the targets" : "a target is missed");
    return ok ? 0 : 1;
}
