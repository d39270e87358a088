// The key-image slots of the report editor with the real viewer panel on its
// image page, DICOM files written by the tests and the demo database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "datarecord.h"
#include "db.h"
#include "demofixture.h"
#include "dicomfiles.h"
#include "dicomviewer.h"
#include "editortesthelpers.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "keyimageslots.h"
#include "loginstate.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "picturebox.h"
#include "reportopeners.h"
#include "theme.h"
#include "treeview.h"
#include "viewerpanel.h"

namespace {

using F = EditorField;
const bool kAll[8] = {true, true, true, true, true, true, true, true};

// Every test gets a new editor opened for inserting, the slot object that belongs to it and a demo
// database. The two pointers are reset by SetUp and not deleted here; TearDown drops the editor
// through DropDataRecord.
class SlotsTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, so the bodies
    // may use e_ and k_ without testing them for null.
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
        // The panel maker has to be installed before OpenDataRecord, because the viewer control is
        // expected to exist as soon as the editor is open.
        InstallDicomViewerPanel();
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("系统管理员"), kAll);
        session_.ListMode = 1;
        session_.SkinId = 1;
        dcm_ = db_.file(QStringLiteral("dcm"));
        ASSERT_TRUE(QDir().mkpath(dcm_ + QStringLiteral("/MR1001")));
        inside_ = dcm_ + QStringLiteral("/MR1001/MR.1.dcm");
        // The three frames let the tests show frames 2 and 3 of this file, so that a stored number
        // can be told from the default 1.
        ASSERT_TRUE(WriteDicom(inside_, Frames8(3)));
        DataRecordOpening opening(session_);
        opening.Savebj = QStringLiteral("insert");
        e_ = OpenDataRecord(opening);
        ASSERT_NE(e_->ezDICOMX1, nullptr);
        // The expected stored paths such as "\MR1001\MR.1.dcm" hold only if the editor uses this
        // very folder as its image folder.
        ASSERT_EQ(e_->DicomFolder(), dcm_);
        k_ = KeyImageSlotsOf(e_);
        ASSERT_NE(k_, nullptr);
        EditorEditSetup(*e_);
    }
    // The editor goes first, while the session and the database still exist: they are members and
    // are destroyed after TearDown. Resetting the maker keeps the panel out of tests that run
    // later in the same process.
    void TearDown() override
    {
        DropDataRecord();
        SetDicomViewerPanelMaker(nullptr);
    }
    // The file is loaded before the frame is set, since the frame belongs to the loaded file. A
    // failing ASSERT leaves this helper but not the calling test, which goes on with whatever the
    // viewer shows.
    void ShowFile(const QString &path, int frame = 1)
    {
        e_->ezDICOMX1->SetDicomFileName(path);
        ASSERT_EQ(e_->ezDICOMX1->DicomFileName(), path) << e_->ezDICOMX1->LastError().toStdString();
        e_->ezDICOMX1->SetCurrentFrame(frame);
    }
    // Slots count from 0 here, while ImageWorkingFile counts from 1, so slot 1 goes with
    // ImageWorkingFile(2). An unset property reads as an empty string, which the tests take as an
    // empty slot.
    QString Tag(int slot) const { return e_->Picload[slot]->property("Tag").toString(); }
    // The last message's text, icon and title.
    void ExpectMessage(const QString &text, int icon, const QString &title)
    {
        // Guards last(), which must not be called on an empty list.
        ASSERT_FALSE(answers_.requests().isEmpty());
        const MsgBoxRequest &m = answers_.requests().last();
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.icon(), icon);
        EXPECT_EQ(m.title, title);
    }
    // Saves a valid new report; its ctid.
    qlonglong Save()
    {
        e_->SetFieldText(F::Text1, QStringLiteral("MR7001"));
        e_->SetFieldText(F::Text2, QStringLiteral("新病人"));
        e_->SetFieldText(F::Text4, QStringLiteral("30"));
        e_->SetFieldText(F::Combopart, QStringLiteral("头颅"));
        e_->SetFieldText(F::Text15, QStringLiteral("所见"));
        e_->SetFieldText(F::Text16, QStringLiteral("诊断"));
        e_->ButtnSave_Click();
        // Text that is no number becomes 0, so callers check for a result above 0 before they
        // query with it.
        return e_->UpdateIdout().toLongLong();
    }

    Mmain::Session session_;   // the program's session, as main makes it
    DemoDatabase db_;
    // Answers pushed here are meant for the message boxes that follow, and requests() keeps what
    // was asked, so a test must push before the click that opens a box.
    ScopedMsgBoxAnswers answers_;
    DataRecord *e_ = nullptr;
    KeyImageSlots *k_ = nullptr;
    QString dcm_, inside_;
};

}  // namespace

TEST(SlotPaths, StoredAndReopenedPaths)
{
    // In the first row the folder is cut off "/a/img/P1/MR.1.dcm" and the slashes of the rest
    // "/P1/MR.1.dcm" become backslashes. A closing slash on the folder makes no difference. A file
    // that is not below the folder, or an empty folder, leaves the path as it was.
    const struct {
        const char *file, *folder, *stored;
    } cases[] = {
        {"/a/img/P1/MR.1.dcm", "/a/img", "\\P1\\MR.1.dcm"},
        {"/a/img/P1/MR.1.dcm", "/a/img/", "\\P1\\MR.1.dcm"},
        {"/a/img2/P1/MR.1.dcm", "/a/img", "/a/img2/P1/MR.1.dcm"},   // a folder boundary only
        {"/a/IMG/P1/MR.1.dcm", "/a/img", "/a/IMG/P1/MR.1.dcm"},     // exact case
        {"/a/img/P1/MR.1.dcm", "", "/a/img/P1/MR.1.dcm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoredDicomPath(QString::fromUtf8(c.file), QString::fromUtf8(c.folder)), QString::fromUtf8(c.stored))
            << c.file << " " << c.folder;
    const QString base = QDir::tempPath();
    EXPECT_EQ(SlotDicomFile(QStringLiteral("/x/y.dcm"), base), QStringLiteral("/x/y.dcm"));
    // Going up from the base would leave it, so the result is empty instead of a path.
    EXPECT_EQ(SlotDicomFile(QStringLiteral("\\..\\y.dcm"), base), QString());
    EXPECT_EQ(SlotDicomFile(QStringLiteral("\\P\\y.dcm"), QString()), QString());
    // Just the end is compared, because the temporary folder in front differs between machines.
    EXPECT_TRUE(SlotDicomFile(QStringLiteral("\\P\\y.dcm"), base).endsWith(QStringLiteral("/P/y.dcm")));
}

TEST_F(SlotsTest, FourCapturesAFifthRefusedAndADeletedSlotRefilled)
{
    ShowFile(inside_, 2);
    for (int i = 0; i < 4; ++i)
        e_->Addpic_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Tag(i), ImageWorkingFile(i + 1));
        // A null QImage means the file could not be read as a picture, so this proves more than
        // that the file exists.
        EXPECT_FALSE(QImage(ImageWorkingFile(i + 1)).isNull());
        EXPECT_EQ(e_->Txtdicompic[i]->text(), QStringLiteral("\\MR1001\\MR.1.dcm"));
        EXPECT_EQ(e_->Txtdicomxh[i]->text(), QStringLiteral("2"));
        EXPECT_TRUE(e_->ShapeSelR[i]->isHidden());
    }
    // The outer parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(e_->ImageSlotUsed, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(e_->CurrentPage(), 0);   // the page does not change
    e_->Addpic_Click();
    ExpectMessage(QStringLiteral("图片已经加满，请删除后再进行添加操作"), Msg::Information, QStringLiteral("提示"));

    // Select slot 2 with the mouse and delete it; Cancel first keeps it.
    QTest::mousePress(e_->Picload[1], Qt::LeftButton);
    EXPECT_EQ(k_->Selected(), 1);
    EXPECT_FALSE(e_->ShapeSelR[1]->isHidden());
    EXPECT_TRUE(e_->ButtnPicDel->isEnabled());
    EXPECT_TRUE(e_->ButtnPicDcm->isEnabled());
    answers_.push(Msg::Cancel);
    k_->ButtnPicDel_Click();
    ExpectMessage(QStringLiteral("请确认是否删除当前被选中的报告图片"), Msg::Information, QStringLiteral("提示"));
    EXPECT_EQ(answers_.requests().last().buttons(), Msg::OKCancel);
    EXPECT_EQ(Tag(1), ImageWorkingFile(2));
    answers_.push(Msg::OK);
    k_->ButtnPicDel_Click();
    // Deleting undoes the whole capture: the tag, the working file, path, frame number and used
    // flag go, and so do the selection and the two enabled buttons.
    EXPECT_EQ(Tag(1), QString());
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(2)));
    EXPECT_EQ(e_->Txtdicompic[1]->text(), QString());
    EXPECT_EQ(e_->Txtdicomxh[1]->text(), QString());
    EXPECT_FALSE(e_->ImageSlotUsed[1]);
    EXPECT_TRUE(e_->ShapeSelR[1]->isHidden());
    EXPECT_FALSE(e_->ButtnPicDel->isEnabled());
    EXPECT_FALSE(e_->ButtnPicDcm->isEnabled());

    // Frame 3 instead of 2 shows that the refilled slot holds the new capture and not a leftover.
    // Slot 2 is the one free place, so the capture must land there.
    ShowFile(inside_, 3);
    e_->Addpic_Click();
    EXPECT_EQ(Tag(1), ImageWorkingFile(2));
    EXPECT_TRUE(QFile::exists(ImageWorkingFile(2)));
    EXPECT_EQ(e_->Txtdicomxh[1]->text(), QStringLiteral("3"));
    EXPECT_TRUE(e_->ImageSlotUsed[1]);

    // The save stores the four references and pictures.
    const qlonglong ctid = Save();
    ASSERT_GT(ctid, 0);
    // Path and frame share one column, joined by a bar: "\MR1001\MR.1.dcm" and "3".
    EXPECT_EQ(Text(QStringLiteral("select dicompic2 from MR_reports where ctid=?"), {ctid}),
              QStringLiteral("\\MR1001\\MR.1.dcm|3"));
    // Scalar returns -1 for a failed query and 0 for Null, so both would fail this check too.
    EXPECT_GT(Scalar(QStringLiteral("select length(rptimage4) from MR_reports where ctid=?"), {ctid}), 100);
}

TEST_F(SlotsTest, ACaptureThatCannotWriteItsFileLeavesTheSlotEmpty)
{
    // The working file's name is taken by a folder, and a stale picture of an
    // earlier report lies in slot 2's file.
    ASSERT_TRUE(QDir().mkpath(ImageWorkingFile(1) + QStringLiteral("/inner")));
    QFile stale(ImageWorkingFile(2));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    // Closing writes the bytes out, so the stale file is really on disk before the capture and the
    // save.
    stale.close();
    ShowFile(inside_);
    e_->Addpic_Click();
    ExpectMessage(QStringLiteral("截图失败，图像未能保存"), Msg::Information, QStringLiteral("提示"));
    EXPECT_EQ(Tag(0), QString());
    EXPECT_EQ(e_->Txtdicompic[0]->text(), QString());
    EXPECT_EQ(e_->Txtdicomxh[0]->text(), QString());
    // The failed capture does not move on to slot 2 either.
    EXPECT_EQ(e_->ImageSlotUsed, (std::array<bool, 4>{false, false, false, false}));
    const qlonglong ctid = Save();
    ASSERT_GT(ctid, 0);
    // Text tells Null from a failed query and from an empty string. Slot 2's columns must be Null
    // although its working file exists, so the save may not go by the file alone.
    for (const char *col : {"dicompic1", "rptimage1", "dicompic2", "rptimage2"})
        EXPECT_EQ(Text(QStringLiteral("select %1 from MR_reports where ctid=?").arg(QLatin1String(col)), {ctid}),
                  QStringLiteral("<null>"))
            << col;
}

TEST_F(SlotsTest, NoFileShownAndViewModeRefusals)
{
    // Nothing has been loaded yet, so there is no image to capture.
    e_->Addpic_Click();
    ExpectMessage(QStringLiteral("请先选择图像，再进行对图象的操作"), Msg::Information, QStringLiteral("提示"));
    ShowFile(inside_);
    e_->Addpic_Click();
    ASSERT_EQ(Tag(0), ImageWorkingFile(1));

    // View mode: capture and delete are refused; selection, showing and "DCM" work.
    e_->SetFieldsEnabled(false);
    // Starts the count anew, so that the two refusals below are the only messages expected up to
    // the end.
    answers_.clear();
    e_->Addpic_Click();
    ExpectMessage(QStringLiteral("请在编辑状态下进行此操作"), Msg::Information, QStringLiteral("提示"));
    k_->Press(0, Qt::LeftButton);
    EXPECT_EQ(k_->Selected(), 0);
    k_->ButtnPicDel_Click();
    ExpectMessage(QStringLiteral("请在编辑状态下对报告图片进行删除"), Msg::Information, QStringLiteral("操作取消"));
    EXPECT_EQ(answers_.requests().size(), 2);
    EXPECT_EQ(Tag(0), ImageWorkingFile(1));
    EXPECT_EQ(Tag(1), QString());

    // Emptied first, so the name found after the click can only come from the click.
    e_->ezDICOMX1->SetDicomFileName(QString());
    QTest::mouseClick(e_->Picload[0], Qt::LeftButton);
    EXPECT_EQ(e_->ezDICOMX1->DicomFileName(), ImageWorkingFile(1));
    EXPECT_EQ(e_->buttnbz->Caption(), QStringLiteral("JPG"));
    EXPECT_EQ(e_->CurrentPage(), 0);
    // Unlike the click on the picture, this opens the slot's DICOM source and changes to page 1.
    k_->ButtnPicDcm_Click();
    EXPECT_EQ(e_->CurrentPage(), 1);
    EXPECT_EQ(e_->ezDICOMX1->DicomFileName(), inside_);
    EXPECT_EQ(e_->buttnbz->Caption(), QStringLiteral("DCM"));
    EXPECT_EQ(answers_.requests().size(), 2);
}

TEST_F(SlotsTest, RightButtonDeselectsAndAnEmptySlotIgnoresPresses)
{
    ShowFile(inside_);
    e_->Addpic_Click();
    e_->Addpic_Click();
    QTest::mousePress(e_->Picload[1], Qt::LeftButton);
    ASSERT_EQ(k_->Selected(), 1);
    QTest::mousePress(e_->Picload[3], Qt::LeftButton);   // empty: nothing changes
    EXPECT_EQ(k_->Selected(), 1);
    EXPECT_TRUE(e_->ButtnPicDel->isEnabled());
    QTest::mousePress(e_->Picload[0], Qt::MiddleButton);   // frames only
    EXPECT_EQ(k_->Selected(), -1);
    // The middle button takes the selection away but leaves the buttons enabled; the right button
    // below also disables them.
    EXPECT_TRUE(e_->ButtnPicDel->isEnabled());
    k_->Press(0, Qt::LeftButton);
    QTest::mousePress(e_->Picload[0], Qt::RightButton);
    EXPECT_EQ(k_->Selected(), -1);
    EXPECT_FALSE(e_->ButtnPicDel->isEnabled());
    EXPECT_FALSE(e_->ButtnPicDcm->isEnabled());
    // Nothing selected: both slot actions do nothing.
    k_->ButtnPicDcm_Click();
    k_->ButtnPicDel_Click();
    // Not even the delete question was asked.
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(e_->CurrentPage(), 0);
}

TEST_F(SlotsTest, APictureCaptureStoresABarAndDcmSaysSo)
{
    ShowFile(inside_);
    e_->Addpic_Click();
    // Puts slot 1's captured picture into the viewer, so the next capture has no DICOM file behind
    // it and stores neither path nor frame.
    k_->Show(0);
    ASSERT_EQ(e_->ezDICOMX1->DicomFileName(), ImageWorkingFile(1));
    e_->Addpic_Click();
    EXPECT_EQ(Tag(1), ImageWorkingFile(2));
    EXPECT_EQ(e_->Txtdicompic[1]->text(), QString());
    EXPECT_EQ(e_->Txtdicomxh[1]->text(), QString());
    k_->Press(1, Qt::LeftButton);
    k_->ButtnPicDcm_Click();
    ExpectMessage(QStringLiteral("没有相关的DICOM图象，创建报告时就没有使用DICOM图象"), Msg::Information,
                  QStringLiteral("提示"));
    const qlonglong ctid = Save();
    ASSERT_GT(ctid, 0);
    // Empty path, bar, empty frame: a used slot without a DICOM source, unlike the Null of an
    // unused one.
    EXPECT_EQ(Text(QStringLiteral("select dicompic2 from MR_reports where ctid=?"), {ctid}), QStringLiteral("|"));
    EXPECT_EQ(Text(QStringLiteral("select dicompic1 from MR_reports where ctid=?"), {ctid}),
              QStringLiteral("\\MR1001\\MR.1.dcm|1"));
}

TEST_F(SlotsTest, DcmReopensFilesInsideAndOutsideTheFolderAtTheirFrame)
{
    // A folder next to the image folder whose name starts the same.
    const QString outside = db_.file(QStringLiteral("dcm2/MR.2.dcm"));
    ASSERT_TRUE(QDir().mkpath(db_.file(QStringLiteral("dcm2"))));
    ASSERT_TRUE(WriteDicom(outside, Frames8(4)));
    // Frame 4 exists in this file only, as the one inside has three.
    ShowFile(outside, 4);
    e_->Addpic_Click();
    // "dcm2" is not below "dcm", so the full path is kept.
    EXPECT_EQ(e_->Txtdicompic[0]->text(), outside);
    ShowFile(inside_, 3);
    e_->Addpic_Click();
    EXPECT_EQ(e_->Txtdicompic[1]->text(), QStringLiteral("\\MR1001\\MR.1.dcm"));

    k_->Press(0, Qt::LeftButton);
    k_->ButtnPicDcm_Click();
    EXPECT_EQ(e_->ezDICOMX1->DicomFileName(), outside);
    EXPECT_EQ(e_->ezDICOMX1->CurrentFrame(), 4);
    EXPECT_EQ(e_->buttnbz->TipText(), outside);
    k_->Press(1, Qt::LeftButton);
    k_->ButtnPicDcm_Click();
    EXPECT_EQ(e_->ezDICOMX1->DicomFileName(), inside_);
    EXPECT_EQ(e_->ezDICOMX1->CurrentFrame(), 3);
    EXPECT_TRUE(answers_.requests().isEmpty());

    // Without a frame number: frame 1.
    e_->Txtdicomxh[1]->clear();
    // Moves the viewer off frame 1, so that the 1 expected below must come from the button.
    e_->ezDICOMX1->SetCurrentFrame(2);
    k_->ButtnPicDcm_Click();
    EXPECT_EQ(e_->ezDICOMX1->CurrentFrame(), 1);

    // A missing file, and a stored path that leaves the folder, are reported;
    // the viewer keeps what it showed.
    ASSERT_TRUE(QFile::remove(outside));
    k_->Press(0, Qt::LeftButton);
    k_->ButtnPicDcm_Click();
    ExpectMessage(QStringLiteral("没有相关的DICOM图象，文件丢失或移动"), Msg::Information, QStringLiteral("提示"));
    EXPECT_EQ(e_->ezDICOMX1->DicomFileName(), inside_);
    e_->Txtdicompic[0]->setText(QStringLiteral("\\..\\dcm2\\MR.2.dcm"));
    // The same text is expected again, so the earlier message has to go first.
    answers_.clear();
    k_->ButtnPicDcm_Click();
    ExpectMessage(QStringLiteral("没有相关的DICOM图象，文件丢失或移动"), Msg::Information, QStringLiteral("提示"));
}

TEST_F(SlotsTest, F9CapturesOnTheImagePageOnly)
{
    e_->show();
    ShowFile(inside_);
    // A file is loaded, so it is the page and not a missing image that stops this capture.
    QTest::keyClick(e_->Text1, Qt::Key_F9);   // report information page
    EXPECT_EQ(Tag(0), QString());
    e_->Buttnpic_Click();
    QTest::keyClick(e_->TreeView1, Qt::Key_F9);
    EXPECT_EQ(Tag(0), ImageWorkingFile(1));
    // One key press fills one slot; handling the key twice would show here.
    EXPECT_EQ(Tag(1), QString());
    EXPECT_TRUE(answers_.requests().isEmpty());
}
