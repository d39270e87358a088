// The viewer panel's handlers on a tree filled as the DICOM tree of a study
// is, and the viewer window FrmDcmview.
#include "combobox.h"
#include "commondialog.h"
#include "dicomfiles.h"
#include "dicomview.h"
#include "frmdcmview.h"
#include "hvbutton.h"
#include "ini.h"
#include "maincommands.h"
#include "msgbox.h"
#include "picturebox.h"
#include "tempfolder.h"
#include "theme.h"
#include "treeview.h"
#include "vbcolor.h"
#include "viewerpanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace {

// A study of three series: A with two images, B with the 5-frame file, C
// without images; files below <program folder>/img/P1.
class PanelTest : public ::testing::Test {
protected:
    // Runs before each test, so a test that adds nodes, links or files leaves nothing behind in
    // the fixture of the next one. It fills disk and tree to match: an image key such as P1\MR.a1
    // stands for the file P1/MR.a1.dcm below the receive folder.
    void SetUp() override
    {
        receive = folder.file(QStringLiteral("img"));
        ASSERT_TRUE(QDir().mkpath(receive + QStringLiteral("/P1")));
        ASSERT_TRUE(WriteDicom(receive + QStringLiteral("/P1/MR.a1.dcm"), Ramp16(64, 64)));
        TestImage second = Ramp16(64, 64);
        second.center = 1000;
        ASSERT_TRUE(WriteDicom(receive + QStringLiteral("/P1/MR.a2.dcm"), second));
        ASSERT_TRUE(WriteDicom(receive + QStringLiteral("/P1/MR.b1.dcm"), Frames8(5)));
        panel = std::make_unique<DicomViewPanel>();
        panel->resize(690, 540);
        // Clicks turn a node's key into a path below this folder, so it has to be set before the
        // first one.
        panel->SetReceiveDir(receive);
        TreeNodes &n = panel->TreeView1()->Nodes();
        // Parents are named by key and so must be added before their children. The images go in as
        // MR.a1, MR.a2, MR.b1, and that is the order in which the stepping tests expect to meet
        // them.
        n.Add(QStringLiteral("top7"), QStringLiteral("图象信息"), 1);
        n.Add(QStringLiteral("top7"), tvwChild, QStringLiteral("root1.2.A"), QStringLiteral("序列 1"), 2);
        n.Add(QStringLiteral("top7"), tvwChild, QStringLiteral("root1.2.B"), QStringLiteral("序列 2"), 2);
        n.Add(QStringLiteral("top7"), tvwChild, QStringLiteral("root1.2.C"), QStringLiteral("序列 3"), 2);
        n.Add(QStringLiteral("root1.2.A"), tvwChild, QStringLiteral("P1\\MR.a1"), QStringLiteral("Image1"), 3);
        n.Add(QStringLiteral("root1.2.A"), tvwChild, QStringLiteral("P1\\MR.a2"), QStringLiteral("Image2"), 3);
        n.Add(QStringLiteral("root1.2.B"), tvwChild, QStringLiteral("P1\\MR.b1"), QStringLiteral("Image3"), 3);
    }

    // Builds the expected path with forward slashes, to compare with what the viewer and the badge
    // report.
    QString File(const QString &name) const { return receive + QStringLiteral("/P1/") + name + QStringLiteral(".dcm"); }
    // Sets the selection first and then calls the handler directly, without a mouse event. Both
    // parts matter: the handler does the loading, and the Prev and Next buttons take their start
    // from the selected node.
    void Click(const QString &key)
    {
        Node *node = panel->TreeView1()->Nodes().Item(key);
        panel->TreeView1()->SetSelectedItem(node);
        panel->TreeView1_NodeClick(node);
    }
    // Gives an empty string when nothing is selected, so a comparison with a key fails cleanly
    // instead of following a null pointer.
    QString Selected() const
    {
        Node *s = panel->TreeView1()->SelectedItem();
        return s ? s->Key() : QString();
    }
    DicomViewer *viewer() { return panel->ezDICOMX1(); }

    // Members are destroyed in reverse order, so the panel goes before the folder object that its
    // files belong to. Keep the folder declared first.
    TempProgramFolder folder;
    QString receive;
    std::unique_ptr<DicomViewPanel> panel;
};

} // namespace

// The table is one continuous session: a row starts from the file, frame and selection the row
// before it left, so rows can't be moved or removed on their own. With MR.b1 at frame 1, Prev
// gives frame 5 of the same file and not MR.a2; Next then gives 1 and 2. A file with a single
// frame has no frames to step through, so there the buttons move to a neighbouring image.
TEST_F(PanelTest, NodeClicksAndSteppingThroughTheStudy)
{
    // Each step: an action, then the file shown, the frame and the selection.
    enum Act { ClickNode, Prev, Next };
    const struct {
        Act act;
        // Read for ClickNode rows alone; the stepping rows leave it empty.
        QString key;
        QString file;   // "" keeps the name of the shown file unchanged below
        // Counts from 1; 0 is expected while no file is loaded.
        int frame;
        QString selected;
    } steps[] = {
        {ClickNode, QStringLiteral("top7"), QString(), 0, QStringLiteral("top7")},
        {ClickNode, QStringLiteral("root1.2.A"), QStringLiteral("MR.a1"), 1, QStringLiteral("root1.2.A")},
        {Next, {}, QStringLiteral("MR.a1"), 1, QStringLiteral("root1.2.A")},   // series selected: nothing
        {Prev, {}, QStringLiteral("MR.a1"), 1, QStringLiteral("root1.2.A")},
        {ClickNode, QStringLiteral("P1\\MR.a1"), QStringLiteral("MR.a1"), 1, QStringLiteral("P1\\MR.a1")},
        {Prev, {}, QStringLiteral("MR.a1"), 1, QStringLiteral("P1\\MR.a1")},   // first image: nothing
        {Next, {}, QStringLiteral("MR.a2"), 1, QStringLiteral("P1\\MR.a2")},
        {Next, {}, QStringLiteral("MR.b1"), 1, QStringLiteral("P1\\MR.b1")},   // across series
        {Prev, {}, QStringLiteral("MR.b1"), 5, QStringLiteral("P1\\MR.b1")},   // frames wrap back
        {Next, {}, QStringLiteral("MR.b1"), 1, QStringLiteral("P1\\MR.b1")},   // and forward
        {Next, {}, QStringLiteral("MR.b1"), 2, QStringLiteral("P1\\MR.b1")},
        {ClickNode, QStringLiteral("root1.2.C"), QStringLiteral("MR.b1"), 2, QStringLiteral("root1.2.C")},   // no images
        {ClickNode, QStringLiteral("P1\\MR.a2"), QStringLiteral("MR.a2"), 1, QStringLiteral("P1\\MR.a2")},
        {Prev, {}, QStringLiteral("MR.a1"), 1, QStringLiteral("P1\\MR.a1")},
    };
    int i = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(i++);
        if (s.act == ClickNode)
            Click(s.key);
        else if (s.act == Prev)
            panel->dcmbutn1_Click();
        else
            panel->dcmbutn2_Click();
        // An empty file entry expects that the viewer holds no file, as after the click on the top
        // node.
        EXPECT_EQ(viewer()->DicomFileName(), s.file.isEmpty() ? QString() : File(s.file));
        EXPECT_EQ(viewer()->CurrentFrame(), s.frame);
        EXPECT_EQ(Selected(), s.selected);
        // The badge is checked once a file is loaded. Its tip has to carry the full path, also
        // when the file came from a click on a series or from a step.
        if (!s.file.isEmpty()) {
            EXPECT_EQ(panel->buttnbz()->Caption(), QStringLiteral("DCM"));
            EXPECT_EQ(panel->buttnbz()->TipText(), File(s.file));
            EXPECT_EQ(panel->buttnbz()->colorfnormal(), 0xFFFF);
            EXPECT_EQ(panel->buttnbz()->bordercolor(), 0x80FF);
        }
    }
    // Next on the last node of the tree changes nothing.
    Click(QStringLiteral("P1\\MR.b1"));
    // Puts a file with one frame into the viewer while MR.b1 stays selected. With the five frames
    // of MR.b1 loaded, Next would go on to frame 2 and would not reach the search for a following
    // image. The differing file name also shows whether Next reloaded something.
    viewer()->SetDicomFileName(File(QStringLiteral("MR.a1")));
    panel->dcmbutn2_Click();
    EXPECT_EQ(Selected(), QStringLiteral("P1\\MR.b1"));
    EXPECT_EQ(viewer()->DicomFileName(), File(QStringLiteral("MR.a1")));
}

TEST_F(PanelTest, KeysThatLeaveTheFolderLoadNothing)
{
    TreeNodes &n = panel->TreeView1()->Nodes();
    // The target really exists, so a key that got through would load it; a missing file could not
    // tell a refused path from a failed one.
    ASSERT_TRUE(WriteDicom(folder.file(QStringLiteral("outside.dcm")), Ramp16(16, 16)));
    // Click looks a node up by its key, so the keys must be in the tree first. Both separators are
    // covered: P1\..\..\outside goes down into P1 and up twice, which ends at outside.dcm beside
    // the receive folder. The key with a leading separator is to be refused as well.
    for (const QString &key : {QStringLiteral("..\\outside"), QStringLiteral("P1\\..\\..\\outside"),
                               QStringLiteral("\\P1\\MR.a1"), QStringLiteral("P1/../../outside")})
        n.Add(QStringLiteral("root1.2.C"), tvwChild, key, QStringLiteral("ImageX"), 3);
    // Loads a valid image first, so that a refused key shows as an unchanged file and badge.
    Click(QStringLiteral("P1\\MR.a1"));
    for (const QString &key : {QStringLiteral("..\\outside"), QStringLiteral("P1\\..\\..\\outside"),
                               QStringLiteral("\\P1\\MR.a1"), QStringLiteral("P1/../../outside")}) {
        SCOPED_TRACE(qPrintable(key));
        Click(key);
        EXPECT_EQ(viewer()->DicomFileName(), File(QStringLiteral("MR.a1")));
        EXPECT_EQ(panel->buttnbz()->TipText(), File(QStringLiteral("MR.a1")));
    }
    // An empty receive folder loads nothing either.
    panel->SetReceiveDir(QString());
    // Clears the viewer, since the file left from the loop above would hide whether the next click
    // loaded something.
    viewer()->SetDicomFileName(QString());
    Click(QStringLiteral("P1\\MR.a2"));
    EXPECT_EQ(viewer()->DicomFileName(), QString());
    // The path keeps the folder as the host read it.
    EXPECT_EQ(DicomViewPanel::ImageFilePath(receive + QStringLiteral("/"), QStringLiteral("P1\\MR.1.2")),
              receive + QStringLiteral("/P1/MR.1.2.dcm"));
}

// Files of a series opened below the held receive folder keep the path
// rules: a link inside may point to another file inside, not out of the
// folder; a missing file or one that is no regular file is the viewer's to
// tell. The receive folder is looked up once for a series: one put in its
// place meanwhile is found from the next series on.
TEST_F(PanelTest, FilesOfASeriesKeepThePathRules)
{
    ASSERT_TRUE(WriteDicom(folder.file(QStringLiteral("outside.dcm")), Ramp16(16, 16)));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("outside.dcm")), File(QStringLiteral("MR.out"))));
    // The link target is relative, so it resolves from the link's own folder, P1, and stays inside
    // the receive folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("MR.a2.dcm"), File(QStringLiteral("MR.in"))));
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a loader that
    // opened it that way would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(File(QStringLiteral("MR.fifo"))).constData(), 0600), 0);
    TreeNodes &n = panel->TreeView1()->Nodes();
    // These nodes are added after MR.b1, although they belong to series A. The steps at the end of
    // the test rely on it: MR.b1 is still what follows MR.a2.
    for (const char *name : {"MR.out", "MR.in", "MR.missing", "MR.fifo"})
        n.Add(QStringLiteral("root1.2.A"), tvwChild, QStringLiteral("P1\\") + QLatin1String(name), QStringLiteral("ImageX"), 3);
    const struct {
        const char *name;
        QString shown;     // the file shown after the click ("" nothing)
        QString message;   // what the viewer says
        // Tells which image was really read: the images in P1 are 64 wide and outside.dcm is 16.
        // With no image the rendered frame is empty and the width is 0.
        int width;
    } cases[] = {
        {"MR.out", File(QStringLiteral("MR.a1")), QString(), 64},      // refused: the previous file stays
        {"MR.in", File(QStringLiteral("MR.in")), QString(), 64},
        {"MR.missing", QString(), QStringLiteral("图像文件不存在"), 0},
        {"MR.fifo", QString(), QStringLiteral("图像文件不存在"), 0},
    };
    // Message and RenderedFrame are reached through DicomView. The cast is not checked at run
    // time, so it depends on the panel's viewer being one.
    auto *view = static_cast<DicomView *>(viewer());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the rows a common start, so their order doesn't matter and a refused link is
        // recognised by MR.a1 staying.
        Click(QStringLiteral("P1\\MR.a1"));
        Click(QStringLiteral("P1\\") + QLatin1String(c.name));
        EXPECT_EQ(view->DicomFileName(), c.shown);
        EXPECT_EQ(view->Message(), c.message);
        EXPECT_EQ(view->RenderedFrame().width(), c.width);
        // For the missing file and the FIFO the viewer holds no file, yet the badge names the one
        // that was clicked. The refused link is left out, as its badge was not to change.
        if (c.shown != File(QStringLiteral("MR.a1"))) {
            EXPECT_EQ(panel->buttnbz()->TipText(), File(QLatin1String(c.name)));
        }
    }
    // A patient folder moved away and back between two steps.
    Click(QStringLiteral("P1\\MR.a1"));
    // The receive folder stays in place and just the patient folder below it moves. The failed
    // step shows that P1 is looked up again for a file; the selection still moves on, so Prev
    // leads back to MR.a1.
    ASSERT_TRUE(QDir(receive).rename(QStringLiteral("P1"), QStringLiteral("P1x")));
    panel->dcmbutn2_Click();
    EXPECT_EQ(view->Message(), QStringLiteral("图像文件不存在"));
    ASSERT_TRUE(QDir(receive).rename(QStringLiteral("P1x"), QStringLiteral("P1")));
    panel->dcmbutn1_Click();
    EXPECT_EQ(view->DicomFileName(), File(QStringLiteral("MR.a1")));
    // Another receive folder put in place of the one held.
    ASSERT_TRUE(QDir().rename(receive, folder.file(QStringLiteral("img-old"))));
    ASSERT_TRUE(QDir().mkpath(receive + QStringLiteral("/P1")));
    // The new files have the same paths as the old ones but other sizes, so the width is what
    // tells the folders apart: 64 for the held folder, 32 or 16 for the new one.
    ASSERT_TRUE(WriteDicom(File(QStringLiteral("MR.a2")), Ramp16(32, 32)));
    ASSERT_TRUE(WriteDicom(File(QStringLiteral("MR.b1")), Ramp16(16, 16)));
    panel->dcmbutn2_Click();
    EXPECT_EQ(view->DicomFileName(), File(QStringLiteral("MR.a2")));
    EXPECT_EQ(view->RenderedFrame().width(), 64);   // the series' folder
    // MR.b1 belongs to another series, so the receive folder is looked up again and the image of
    // width 16 is found.
    panel->dcmbutn2_Click();   // on into series B
    EXPECT_EQ(view->DicomFileName(), File(QStringLiteral("MR.b1")));
    EXPECT_EQ(view->RenderedFrame().width(), 16);
}

TEST_F(PanelTest, ListsAndToolButtons)
{
    // The order of the entries is part of the contract, because the checks below pick them by
    // index and expect a fixed value for each position.
    const QStringList items[4] = {
        {QStringLiteral("黑白"), QStringLiteral("增强"), QStringLiteral("黑白[反]"), QStringLiteral("增强[反]")},
        {QStringLiteral("合适"), QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("200%"),
         QStringLiteral("300%"), QStringLiteral("400%")},
        {QStringLiteral("对照"), QStringLiteral("区域对照"), QStringLiteral("放大镜"), QStringLiteral("拖动"),
         QStringLiteral("测量")},
        {QStringLiteral("1x1"), QStringLiteral("2x2"), QStringLiteral("2x3"), QStringLiteral("3x3"),
         QStringLiteral("3x4"), QStringLiteral("4x4"), QStringLiteral("4x5"), QStringLiteral("5x5"),
         QStringLiteral("5x6")}};
    for (int c = 0; c < 4; ++c) {
        ComboBox *combo = panel->dcmCombo(c + 1);
        QStringList got;
        for (int i = 0; i < combo->ListCount(); ++i)
            got << combo->List(i);
        EXPECT_EQ(got, items[c]);
        // Nothing is chosen at the start; the first entry is shown as placeholder text instead, so
        // choosing it later still counts as a change.
        EXPECT_EQ(combo->ListIndex(), -1);
        EXPECT_EQ(combo->placeholderText(), items[c].first());
    }
    EXPECT_TRUE(viewer()->FitToWindow());
    EXPECT_FALSE(viewer()->TableViewFlag());

    const int palettes[4] = {1, 2, 255, 254};
    for (int i = 0; i < 4; ++i) {
        panel->dcmCombo(1)->SetListIndex(i);
        EXPECT_EQ(viewer()->PaletteMode(), palettes[i]);
    }
    // A known zoom, to prove that the fitting entry leaves the stored percentage alone.
    viewer()->SetZoomPercent(100);
    panel->dcmCombo(2)->SetListIndex(0);   // "合适": fitting on, no zoom set
    EXPECT_TRUE(viewer()->FitToWindow());
    EXPECT_EQ(viewer()->ZoomPercent(), 100);
    // The first value is a filler that keeps the indexes in line with the list; the loop starts at
    // 1.
    const int zooms[6] = {0, 50, 100, 200, 300, 400};
    for (int i = 1; i < 6; ++i) {
        // Fitting is turned on again before each choice, so that finding it off afterwards is the
        // work of the list entry.
        viewer()->SetFitToWindow(true);
        panel->dcmCombo(2)->SetListIndex(i);
        EXPECT_FALSE(viewer()->FitToWindow());
        EXPECT_EQ(viewer()->ZoomPercent(), zooms[i]);
    }
    for (int i = 0; i < 5; ++i) {
        panel->dcmCombo(3)->SetListIndex(i);
        // Modes count from 1 and list entries from 0: the last entry, index 4, gives mode 5.
        EXPECT_EQ(viewer()->MouseMode(), i + 1);
    }
    const int tiles[9][2] = {{1, 1}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}, {4, 5}, {5, 5}, {5, 6}};
    for (int i = 0; i < 9; ++i) {
        panel->dcmCombo(4)->SetListIndex(i);
        EXPECT_EQ(viewer()->TileRows(), tiles[i][0]);
        EXPECT_EQ(viewer()->TileColumns(), tiles[i][1]);
    }

    // "2x3" on the 5-frame file: frames 1 to 5 in the first five tiles.
    Click(QStringLiteral("P1\\MR.b1"));
    panel->dcmCombo(4)->SetListIndex(2);
    // The zoom loop left fitting off. With it on, the images are scaled to their tiles and the
    // centre of a tile is a fair place to sample.
    viewer()->SetFitToWindow(true);
    auto *view = panel->View();
    // Grabbing renders the widget into a pixmap, so the panel need not be on the screen.
    const QImage shot = view->grab().toImage();
    for (int t = 0; t < 6; ++t) {
        // Tiles count from 0, so tile 0 holds frame 1 and tile 5 would need a frame 6.
        const QRectF r = view->ImageRect(t);
        const QColor mid = shot.pixelColor(r.center().toPoint());
        if (t < 5)
            EXPECT_NE(mid, QColor(Qt::black)) << t;
        else
            EXPECT_EQ(mid, QColor(Qt::black)) << t;   // no sixth frame
    }

    // The loop above ended on the last entry, which is the one the button selects. Going back to
    // the first makes the button's effect visible on both the viewer and the list.
    panel->dcmCombo(3)->SetListIndex(0);
    panel->dcmbutn5_Click();
    EXPECT_EQ(viewer()->MouseMode(), 5);
    EXPECT_EQ(panel->dcmCombo(3)->ListIndex(), 4);
    EXPECT_EQ(panel->dcmCombo(3)->Text(), QStringLiteral("测量"));

    // The check compares with the state before the click, so it holds whatever the style was at
    // the start.
    const bool line = viewer()->LineStyleFlag();
    panel->dcmbutn3_Click();
    EXPECT_EQ(viewer()->LineStyleFlag(), !line);
    panel->dcmbutn4_Click();
    EXPECT_TRUE(viewer()->TableViewFlag());
    panel->dcmbutn4_Click();
    EXPECT_FALSE(viewer()->TableViewFlag());
    for (int i = 1; i <= 7; ++i)
        EXPECT_FALSE(panel->dcmbutn(i)->Picture().isNull()) << i;
}

TEST_F(PanelTest, SaveAsAndOpen)
{
    // The message box below is expected to take its title from this name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Radmira"));
    {
        ScopedMsgBoxAnswers boxes;
        ScopedFileDialogAnswers dialogs;
        // Without an image the handler must stop at the message, before a file dialog is asked
        // for.
        panel->dcmbutn6_Click();
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("请先选择图像，再进行对图象的操作"));
        EXPECT_EQ(boxes.requests()[0].style, Msg::OKOnly);
        EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Radmira"));
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
    Click(QStringLiteral("P1\\MR.a1"));
    panel->dcmCombo(1)->SetListIndex(2);   // inverted: the export shows what is shown
    // Taken after the palette change, since the saved bitmap is compared with this frame further
    // down.
    const QImage shown = panel->View()->RenderedFrame();
    const QString bmp = folder.file(QStringLiteral("out.bmp"));
    const QString noExt = folder.file(QStringLiteral("shot"));
    {
        ScopedMsgBoxAnswers boxes;
        // The answers are used up in order, one for each click on save. The number is the chosen
        // filter, counted from 1: 2 is *.jpg, so the name "shot" without an extension is to be
        // written as shot.jpg.
        ScopedFileDialogAnswers dialogs({FileDialogAnswer::Cancel(), FileDialogAnswer::Choose(bmp, 1),
                                         FileDialogAnswer::Choose(noExt, 2),
                                         FileDialogAnswer::Choose(folder.file(QStringLiteral("no/such/dir/x.jpg")), 2)});
        panel->dcmbutn6_Click();   // cancel: nothing written, nothing said
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).filter(QStringLiteral("out")).size(), 0);
        panel->dcmbutn6_Click();
        panel->dcmbutn6_Click();
        panel->dcmbutn6_Click();
        ASSERT_EQ(dialogs.requests().size(), 4);
        const FileDialogRequest &r = dialogs.requests()[0];
        EXPECT_EQ(r.kind, FileDialogRequest::Save);
        EXPECT_EQ(r.title, QStringLiteral("图像另存为"));
        EXPECT_EQ(r.fileName, QString());
        EXPECT_EQ(r.filter, QStringLiteral("*.bmp|*.bmp|*.jpg|*.jpg|All Files (*.*)|*.*"));
        EXPECT_EQ(r.flags, 0x80004);
        EXPECT_EQ(r.initDir, folder.path());
        // Four dialogs but one message: cancelling and the two good saves stay silent, and the
        // save into a folder that doesn't exist reports its path.
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].text,
                  QStringLiteral("图像另存失败：") + folder.file(QStringLiteral("no/such/dir/x.jpg")));
        EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(boxes.requests()[0].icon(), int(Msg::Critical));
    }
    // The bitmap may be read back in another pixel format than the rendered frame, and images of
    // different formats don't compare as equal.
    const QImage written = QImage(bmp).convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(written, shown);
    const QImage jpeg(noExt + QStringLiteral(".jpg"));
    // JPEG is lossy, so the pixels can't be compared exactly; the size shows that a readable image
    // was written.
    EXPECT_EQ(jpeg.size(), QSize(64, 64));

    // Open: the chosen file with its badge; the tree selection stays.
    const QString other = folder.file(QStringLiteral("other.dcm"));
    ASSERT_TRUE(WriteDicom(other, Rgb8()));
    ScopedFileDialogAnswers dialogs({FileDialogAnswer::Cancel(), FileDialogAnswer::Choose(other)});
    panel->dcmbutn7_Click();
    // The cancelled dialog leaves the file from before.
    EXPECT_EQ(viewer()->DicomFileName(), File(QStringLiteral("MR.a1")));
    panel->dcmbutn7_Click();
    EXPECT_EQ(viewer()->DicomFileName(), other);
    EXPECT_EQ(panel->buttnbz()->TipText(), other);
    EXPECT_EQ(Selected(), QStringLiteral("P1\\MR.a1"));
    EXPECT_EQ(dialogs.requests()[1].title, QStringLiteral("打开图像"));
    EXPECT_EQ(dialogs.requests()[1].filter, QStringLiteral("*.dcm|*.dcm|All Files (*.*)|*.*"));
    EXPECT_EQ(dialogs.requests()[1].kind, FileDialogRequest::Open);
}

TEST(FrmDcmviewTest, LoadedByItsTreeDrawnInTheThemeAndUnloadedWhenClosed)
{
    TempProgramFolder folder;
    const QString receive = folder.file(QStringLiteral("img"));
    ASSERT_TRUE(QDir().mkpath(receive + QStringLiteral("/P1")));
    ASSERT_TRUE(WriteDicom(receive + QStringLiteral("/P1/MR.1.dcm"), Ramp16()));
    // Has to be written before the form is loaded, which is when the receive folder is expected to
    // have been read from it.
    ASSERT_TRUE(WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), receive,
                               folder.file(QStringLiteral("options.ini"))));
    // Registers the window opener, the command handler and the panel maker for the whole process,
    // which is why the test takes them back at its end.
    InstallImageClientCommands();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("FrmDcmview")));
    EXPECT_TRUE(HasMainCommandHandler(MainCommand::BrowseImages));
    ASSERT_NE(CreateDicomViewerPanel(nullptr), nullptr);

    EXPECT_FALSE(FrmDcmviewLoaded());
    // Asking for the tree loads the form without showing it, so a caller can fill the tree first.
    TreeView *tree = FrmDcmviewTree();
    ASSERT_TRUE(FrmDcmviewLoaded());
    FrmDcmview *form = FrmDcmviewForm();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("图像浏览"));
    EXPECT_EQ(form->ReceiveDir, receive);
    EXPECT_EQ(form->size(), QSize(690, 539));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());

    tree->Nodes().Add(QStringLiteral("top1"), QStringLiteral("图象信息"), 1);
    tree->Nodes().Add(QStringLiteral("top1"), tvwChild, QStringLiteral("root9"), QStringLiteral("序列 1"), 2);
    tree->Nodes().Add(QStringLiteral("root9"), tvwChild, QStringLiteral("P1\\MR.1"), QStringLiteral("Image1"), 3);
    // A click on the series is enough to load its first image.
    form->Panel->ClickNode(QStringLiteral("root9"));
    EXPECT_EQ(form->Panel->ezDICOMX1()->DicomFileName(), receive + QStringLiteral("/P1/MR.1.dcm"));

    QImage shot;
    // Queued before the form is shown, because the show call returns only after the form is
    // closed. The lambda runs inside that call, takes the picture while the form is visible and
    // then closes it. It captures local variables by reference, which is sound as long as it runs
    // before the test returns.
    QTimer::singleShot(0, form, [&] {
        shot = form->grab().toImage();
        form->close();
    });
    ShowFrmDcmview(nullptr, ColorsOfSkin(2));
    // Deferred deletion needs an event loop, and none runs here any more, so the pending deletes
    // are carried out by hand. The form pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmDcmviewLoaded());

    ASSERT_FALSE(shot.isNull());
    // Uses the same skin that was passed to the show call, so the two have to be changed together.
    const QColor line = VbColor(std::uint32_t(ColorsOfSkin(2).LineColor));
    const QPoint origin(4, 4);   // Picdata's corner
    // Sample points are relative to that corner: (300, 0) is pixel (304, 4) of the form.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(300, 0)), line);
    EXPECT_EQ(shot.pixelColor(origin + QPoint(0, 300)), line);
    EXPECT_EQ(shot.pixelColor(origin + QPoint(531, 100)), line);   // PicpicLine4
    EXPECT_EQ(shot.pixelColor(origin + QPoint(600, 232)), line);   // PicpicLine2
    // The image is not blank: the ramp runs dark to light across the viewer.
    const QColor left = shot.pixelColor(origin + QPoint(20, 260));
    const QColor right = shot.pixelColor(origin + QPoint(510, 260));
    EXPECT_LT(left.value(), right.value());
    // Keeps two nearly black samples that differ slightly from passing as a ramp.
    EXPECT_GT(right.value(), 100);
    // These registrations outlive the test, so they are cleared for whatever test runs next in the
    // same process.
    SetWindowOpener(QStringLiteral("FrmDcmview"), nullptr);
    SetMainCommandHandler(MainCommand::BrowseImages, nullptr);
    SetDicomViewerPanelMaker(nullptr);
}
