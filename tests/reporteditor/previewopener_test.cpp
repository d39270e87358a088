// Where the report preview takes its report from: the main window's selected
// report row or the editor's report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "datarecord.h"
#include "demofixture.h"
#include "flexgrid.h"
#include "frmmain.h"
#include "frmreport.h"
#include "loginstate.h"
#include "maincommands.h"
#include "memoryworklist.h"
#include "msgbox.h"
#include "previewopener.h"
#include "theme.h"
#include "worklistselection.h"

// A real main window fills the grid, so the expected ids are read from its own column 10. The
// second half passes the same list along with the editor's name, which shows that the name picks
// the source and that the list is no fallback for a missing editor.
TEST(PreviewOpener, ReportIdFromTheMainWindowOrTheEditor)
{
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    const bool rights[8] = {true, true, true, true, true, true, true, true};
    Mmain::Session session;
    SetLoggedInUser(session, QStringLiteral("u1"), QStringLiteral("系统管理员"), rights);
    session.ListMode = 1;
    session.SkinId = 1;

    EXPECT_EQ(PreviewReportId(QStringLiteral("frmmain"), nullptr, nullptr), QString());   // no main window
    OpenMainWindow(session);
    ASSERT_NE(MainForm(), nullptr);
    MSHFlexGrid *grid = MainForm()->MSHFlexGrid1;
    const WorklistSelection *list = &MainForm()->Selection();
    ASSERT_GT(grid->Rows(), 2);
    QStringList ids;
    for (int row = 1; row < grid->Rows(); ++row) {
        grid->SetRow(row);
        grid->SetRowSel(row);
        const QString id = PreviewReportId(QStringLiteral("frmmain"), nullptr, list);
        // Compared untrimmed: the id is handed on just as the cell holds it, and blanks are cut
        // below for the lookup in ids.
        EXPECT_EQ(id, grid->TextMatrix(row, 10));
        ids << id.trimmed();
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("1")));
    EXPECT_TRUE(ids.contains(QStringLiteral("2")));

    DataRecordOpening opening(session);
    opening.UpdateId = QStringLiteral(" 7");
    const DataRecord *editor = OpenDataRecord(opening);
    EXPECT_EQ(PreviewReportId(QStringLiteral("datarecord"), editor, list), QStringLiteral(" 7"));
    EXPECT_EQ(PreviewReportId(QStringLiteral("datarecord"), nullptr, list), QString());
    // Upper and lower case count in the source name.
    EXPECT_EQ(PreviewReportId(QStringLiteral("DataRecord"), editor, list), QString());
    EXPECT_EQ(PreviewReportId(QString(), editor, list), QString());

    DropDataRecord();
    MainForm()->close();
    // No event loop runs here, so deletions posted on closing are carried out by hand while db and
    // session still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PreviewOpener, ShowsTheReportSelectedInTheListHandedOn)
{
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    ScopedMsgBoxAnswers answers;
    MemoryWorklist list;
    QStringList row(Worklist::ReportColumn::Count);
    row[Worklist::ReportColumn::ReportId] = QStringLiteral("2");
    list.rows = {row};
    // Rows count from 1 as in the grid, so row 1 is rows[0].
    list.row = 1;
    InstallReportPreviewOpener();
    QString shown;
    bool loaded = false;
    // The preview is modal and holds up OpenWindowByName, so this check is queued first and runs
    // inside the preview's event loop. Closing the preview lets the call return.
    QTimer::singleShot(0, [&] {
        if (auto *preview = dynamic_cast<Frmreport *>(QApplication::activeModalWidget())) {
            shown = preview->ReportId();
            loaded = preview->Loaded();
            preview->close();
        }
    });
    WindowArgs args{{QStringLiteral("OpenStatus"), QStringLiteral("frmmain")}};
    SetWorklistArg(&args, &list);
    EXPECT_TRUE(OpenWindowByName(QStringLiteral("Frmreport"), nullptr, args));
    EXPECT_EQ(shown, QStringLiteral("2"));
    EXPECT_TRUE(loaded);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetWindowOpener(QStringLiteral("Frmreport"), nullptr);
}
