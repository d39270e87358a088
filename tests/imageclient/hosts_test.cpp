// The viewer in its hosts on the demo database: the main window's browse
// action and the report editor's image page.
#include "datarecord.h"
#include "db.h"
#include "demofixture.h"
#include "dicomfiles.h"
#include "dicomview.h"
#include "flexgrid.h"
#include "frmdcmview.h"
#include "frmmain.h"
#include "hvbutton.h"
#include "loginstate.h"
#include "maincommands.h"
#include "memoryworklist.h"
#include "msgbox.h"
#include "picturebox.h"
#include "reportopeners.h"
#include "theme.h"
#include "treeview.h"
#include "viewerpanel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

namespace {

const bool kAll[8] = {true, true, true, true, true, true, true, true};
// Study UID of the demo study 1001. It is part of the image file names and of the keys in the
// viewer's tree.
const QString kStudy = QStringLiteral("1.2.826.0.1.3680043.9.7001.1001");

// Sets up the demo database and the commands for each test and puts a recorder in place of the
// download window, so a test sees which arguments that window would have been opened with.
class HostsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
        InstallImageClientCommands();
        // The lambda holds this, so it must not outlive the test; TearDown removes it again.
        SetWindowOpener(QStringLiteral("FrmDcmdownload"),
                        [this](QWidget *, const WindowArgs &args) { downloads_ << args; });
    }
    void TearDown() override
    {
        // The windows go first, while the database and the session they were opened with still
        // exist. The openers, the command handler and the panel maker are reset after that.
        DropDataRecord();
        if (FrmDcmviewLoaded())
            delete FrmDcmviewForm();
        if (MainForm())
            MainForm()->close();
        // No event loop runs at this point, so deletions requested with deleteLater() have to be
        // carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *name : {"FrmDcmview", "FrmDcmdownload", "DataRecord"})
            SetWindowOpener(QString::fromLatin1(name), nullptr);
        SetMainCommandHandler(MainCommand::BrowseImages, nullptr);
        SetDicomViewerPanelMaker(nullptr);
    }
    // The main window is opened with the fixture's own session_, which lasts as long as the test.
    frmMain *Open(int list)
    {
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("系统管理员"), kAll);
        session_.ListMode = list;
        session_.SkinId = 1;
        OpenMainWindow(session_);
        return MainForm();
    }
    bool Select(int col, const QString &text)
    {
        MSHFlexGrid *grid = MainForm()->MSHFlexGrid1;
        // Starts at 1 because row 0 is the heading. Row and RowSel are both set so that the
        // selection is the single row found.
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, col) == text) {
                grid->SetRow(r);
                grid->SetRowSel(r);
                return true;
            }
        return false;
    }
    // The six images of study 1001 below the demo folder's [input] dir.
    void WriteStudyFiles()
    {
        // The names have to agree with ImageFile(): series 2, image 1 becomes MR.<study>.2.1.dcm
        // in MR1001.
        const QString dir = db_.file(QStringLiteral("dcm/MR1001"));
        ASSERT_TRUE(QDir().mkpath(dir));
        for (int s = 1; s <= 2; ++s)
            for (int k = 1; k <= 3; ++k)
                ASSERT_TRUE(WriteDicom(dir + QStringLiteral("/MR.%1.%2.%3.dcm").arg(kStudy).arg(s).arg(k),
                                       Ramp16(32, 32)));
    }
    QString ImageFile(int series, int k) const
    {
        return db_.file(QStringLiteral("dcm/MR1001/MR.%1.%2.%3.dcm").arg(kStudy).arg(series).arg(k));
    }

    Mmain::Session session_;   // the program's session, as main makes it
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    QList<WindowArgs> downloads_;
};

} // namespace

TEST_F(HostsTest, BrowseGoesThroughTheDownloadWindowOnlyWhenFilesAreMissing)
{
    // Nothing listed: browsing says so under "错误" (the other study actions say "提示").
    MemoryWorklist nothing;
    // Runs before a main window is opened, so the command has to cope with a list that comes from
    // elsewhere.
    RunMainCommand(MainCommand::BrowseImages, nothing);
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("当前图像接收列表为空，操作取消"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("错误"));
    EXPECT_FALSE(FrmDcmviewLoaded());
    answers_.clear();

    Open(2);
    ASSERT_TRUE(Select(0, QStringLiteral("1001")));
    RunMainCommand(MainCommand::BrowseImages, MainForm()->Selection());
    // No image file exists yet, so browsing asks for the download window and names the viewer as
    // the form to follow. The viewer is already loaded with its tree but stays hidden.
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(downloads_[0].value(QStringLiteral("nextForm")).toString(), QStringLiteral("FrmDcmview"));
    ASSERT_TRUE(FrmDcmviewLoaded());
    EXPECT_FALSE(FrmDcmviewForm()->isVisible());
    // One top node, two series and six images.
    EXPECT_EQ(FrmDcmviewTree()->Nodes().Count(), 9);

    WriteStudyFiles();
    QString shown;
    int nodes = 0;
    // Queued before the command because the command does not return until the viewer is closed.
    // The timer fires inside its event loop, clicks the second series, notes what is shown and
    // closes the form. The results are read after the command has returned.
    QTimer::singleShot(0, [&] {
        FrmDcmview *form = FrmDcmviewForm();
        nodes = form->Panel->TreeView1()->Nodes().Count();
        form->Panel->ClickNode(QStringLiteral("root") + kStudy + QStringLiteral(".2"));
        shown = form->Panel->ezDICOMX1()->DicomFileName();
        form->close();
    });
    RunMainCommand(MainCommand::BrowseImages, MainForm()->Selection());
    EXPECT_EQ(downloads_.size(), 1);   // nothing to fetch: the viewer at once
    EXPECT_EQ(nodes, 9);
    EXPECT_EQ(shown, ImageFile(2, 1));
    // Closing only requests the deletion, so it has to be carried out before the viewer counts as
    // unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmDcmviewLoaded());

    // No row selected.
    MainForm()->MSHFlexGrid1->SetRow(0);
    // Row 0 is the heading, so no study is selected.
    RunMainCommand(MainCommand::BrowseImages, MainForm()->Selection());
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("请选择相关图像记录再进行此操作"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
}

TEST_F(HostsTest, BrowseReachesAStudyPast2To31)
{
    // Above 2147483647, the largest signed 32-bit number, so a conversion to int anywhere on the
    // way would change the ID.
    const QString big = QStringLiteral("3000000001");
    // Both tables are changed together, since the study is tied to its patient by this number.
    for (const char *table : {"Patient", "Study"})
        ExecuteSql(QStringLiteral("update %1 set PatientUID=? where PatientUID=1001").arg(QLatin1String(table)),
                   {big.toLongLong()});
    Open(2);
    ASSERT_TRUE(Select(0, big));
    RunMainCommand(MainCommand::BrowseImages, MainForm()->Selection());
    ASSERT_EQ(downloads_.size(), 1);
    EXPECT_EQ(downloads_[0].value(QStringLiteral("studyID")).toString(), big);
    EXPECT_EQ(FrmDcmviewTree()->Nodes().Item(1)->Key(), QStringLiteral("top") + big);
    EXPECT_EQ(FrmDcmviewTree()->Nodes().Count(), 9);
}

TEST_F(HostsTest, TheEditorsImagePageIsTheViewerPanel)
{
    WriteStudyFiles();
    Open(2);
    DataRecord *e = OpenDataRecord(DataRecordOpening(session_));
    ASSERT_NE(e->ViewerPanel, nullptr);
    // The editor's own pointers must lead to the panel's controls and not to a second set.
    EXPECT_EQ(e->TreeView1, e->ViewerPanel->TreeView1());
    EXPECT_EQ(e->ezDICOMX1, e->ViewerPanel->ezDICOMX1());
    EXPECT_EQ(e->Picdcmtool, e->ViewerPanel->Picdcmtool());
    EXPECT_EQ(e->Addpic->parentWidget(), e->Picdcmtool);
    EXPECT_EQ(e->ViewerPanel->ReceiveDir(), e->DicomFolder());
    // The capture button and the panel's tools do not overlap.
    auto *panel = static_cast<DicomViewPanel *>(e->ViewerPanel);
    // The capture button belongs to the editor but sits in the panel's tool area, so it is checked
    // against each of the seven tool buttons.
    for (int i = 1; i <= 7; ++i)
        EXPECT_FALSE(panel->dcmbutn(i)->geometry().intersects(e->Addpic->geometry())) << i;
    EXPECT_LE(panel->buttnbz()->geometry().bottom(), e->Picdcmtool->height());

    // The tree is filled by hand with a single image, number 2 of series 1. A click on the series
    // must open that one although image 1 is on disk too, which shows that the tree decides. The
    // key's backslash path is looked up below the receive folder, with .dcm added.
    e->TreeView1->Nodes().Add(QStringLiteral("top1001"), QStringLiteral("图象信息"), 1);
    e->TreeView1->Nodes().Add(QStringLiteral("top1001"), tvwChild, QStringLiteral("rootS"), QStringLiteral("序列 1"), 2);
    e->TreeView1->Nodes().Add(QStringLiteral("rootS"), tvwChild,
                              QStringLiteral("MR1001\\MR.%1.1.2").arg(kStudy), QStringLiteral("Image1"), 3);
    e->ViewerPanel->ClickNode(QStringLiteral("rootS"));
    EXPECT_EQ(e->ezDICOMX1->DicomFileName(), ImageFile(1, 2));
    EXPECT_EQ(e->buttnbz->Caption(), QStringLiteral("DCM"));
    // ViewerPanelClear is a callable that may be unset, so it is tested before the call.
    ASSERT_TRUE(e->ViewerPanelClear);
    e->ViewerPanelClear();
    // Clearing has to remove the image as well as the button's caption and border colour.
    EXPECT_EQ(e->ezDICOMX1->DicomFileName(), QString());
    EXPECT_EQ(e->buttnbz->Caption(), QString());
    EXPECT_EQ(e->buttnbz->bordercolor(), 0);
}
