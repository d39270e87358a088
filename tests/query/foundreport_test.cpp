// 查看报告 on real SQLite: the found report in the report editor through its
// own report fill, with the working files and flags of its images only, the
// slot references, the study tree of a 32-bit key, the commands by rights and
// the members of a read-only view.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>

#include "datarecord.h"
#include "datepicker.h"
#include "flexgrid.h"
#include "frmfind.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "queryfixture.h"
#include "reportquery.h"
#include "reportrecord.h"
#include "testimages.h"
#include "treeview.h"

namespace {

// Gives a 16 by 12 picture of one colour. The tests compare whole files byte for byte, so a
// different colour for each slot shows which image ended up where.
QByteArray Jpeg(QRgb colour)
{
    return SolidJpeg(16, 12, QColor::fromRgb(colour));
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a missing
// working file fails the comparison with an image instead of stopping the test.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The day of every report added here and of both pickers, so the date condition lets them all
// through and the MR number alone decides what is found.
const QDate kDay(2026, 7, 1);

// Holds a loaded query window for each test. Reports are added in the test body, after Form_Load,
// and reach the grid only when buttonYes_Click runs.
class FoundReportTest : public QueryWindowTest {
protected:
    void SetUp() override
    {
        QueryWindowTest::SetUp();
        form_ = new Frmfind(session_);
        form_->resize(1024, 700);
        form_->Form_Load();
        form_->DT1->SetValue(kDay);
        form_->DT2->SetValue(kDay);
    }
    void TearDown() override
    {
        // The editor was opened with form_ as its owner, so it is dropped while that window still
        // exists. The base teardown comes last, the reverse of SetUp.
        DropDataRecord();
        delete form_;
        QueryWindowTest::TearDown();
    }
    // Queries by MR number and views the one row found.
    void View(const QString &number)
    {
        // Two rows are the header and the one report found. ASSERT_EQ leaves only this helper, so
        // after a failure the calling test still goes on. The answers are cleared between query
        // and view, so any message counted afterwards comes from the view.
        form_->Text7->SetText(number);
        form_->buttonYes_Click();
        ASSERT_EQ(form_->MGrid->Rows(), 2);
        answers_.clear();
        form_->buttnview_Click();
    }

    // Has no parent, so TearDown must delete it.
    Frmfind *form_ = nullptr;
};

}  // namespace

// Views a report with four images first and then one with images 1 and 3 only. Files and flags of
// slots 2 and 4 left from the first view would show up in the second.
TEST_F(FoundReportTest, ImagesOfTheViewedReportOnly)
{
    const QByteArray a = Jpeg(qRgb(200, 10, 10)), b = Jpeg(qRgb(10, 200, 10)), c = Jpeg(qRgb(10, 10, 200)),
                     d = Jpeg(qRgb(90, 90, 90));
    AddReport({{"obligate5", "FOUR"}, {"pgdate", kDay}, {"rptimage1", d}, {"rptimage2", d}, {"rptimage3", d},
               {"rptimage4", d}});
    // The returned id is kept because the editor must report it as UpdateIdout.
    const qlonglong two = AddReport({{"obligate5", "TWO"}, {"pgdate", kDay}, {"brname", "张三"}, {"times", 12.5},
                                     {"rptimage1", a}, {"rptimage3", c}});
    Q_UNUSED(b);
    View(QStringLiteral("FOUR"));
    EXPECT_EQ(DataRecordForm()->ImageSlotUsed, (std::array<bool, 4>{true, true, true, true}));
    View(QStringLiteral("TWO"));
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(FileBytes(ImageWorkingFile(1)), a);
    EXPECT_EQ(FileBytes(ImageWorkingFile(3)), c);
    // These slots were in use for FOUR, so viewing TWO has to remove their files as well as write
    // its own.
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(2)));
    EXPECT_FALSE(QFile::exists(ImageWorkingFile(4)));
    EXPECT_EQ(DataRecordForm()->ImageSlotUsed, (std::array<bool, 4>{true, false, true, false}));

    // The editor holds the report, opened for reading over the query.
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->FieldText(EditorField::Text2), QStringLiteral("张三"));
    EXPECT_EQ(e->FieldText(EditorField::Text13), QStringLiteral("12.50"));
    EXPECT_EQ(e->FieldText(EditorField::Text9), QStringLiteral("2026-07-01"));
    EXPECT_EQ(DataRecordForm()->CurrentPage(), 0);
    EXPECT_FALSE(DataRecordForm()->UpdateTable());
    EXPECT_EQ(DataRecordForm()->Savebj(), QStringLiteral("update"));
    EXPECT_EQ(DataRecordForm()->UpdateIdout(), QString::number(two));
    // One entry for each of the two views.
    ASSERT_EQ(editorOwners_.size(), 2);
    EXPECT_EQ(editorOwners_[1], form_);
}

// A reference is a path and a number joined by one bar. "P1\MR.1.2|3" gives the path and "3",
// while "a|b|c" gives three parts and leaves its slot empty. Slot 4 lies after the bad one and is
// still filled, and the absent dicompic3 adds no second message.
TEST_F(FoundReportTest, AReferenceThatDoesNotSplitInTwoSpoilsOnlyItsSlot)
{
    AddReport({{"obligate5", "REF"}, {"pgdate", kDay}, {"dicompic1", "P1\\MR.1.2|3"}, {"dicompic2", "a|b|c"},
               {"dicompic4", "P1\\MR.9|0"}});
    View(QStringLiteral("REF"));
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("图像数据调入出错，一副图象未能打开"));
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(answers_.requests()[0].icon(), Msg::Critical);
    DataRecord *e = DataRecordForm();
    EXPECT_EQ(e->Txtdicompic[0]->text(), QStringLiteral("P1\\MR.1.2"));
    EXPECT_EQ(e->Txtdicomxh[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(e->Txtdicompic[1]->text(), QString());
    EXPECT_EQ(e->Txtdicompic[3]->text(), QStringLiteral("P1\\MR.9"));
    EXPECT_EQ(editorOwners_.size(), 1);   // the view goes on
}

// 40000 does not fit a signed 16-bit number, whose largest value is 32767. The report's obligate6
// must reach the study's PatientUID unshortened for the tree to be found.
TEST_F(FoundReportTest, AStudyKeyAbove32767BuildsItsTree)
{
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) "
                                          "values ('S40', 40000, ' P40 ')"))
                    .ok());
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into Series (SeriesInstanceUID, ReferencedStudyComponent, "
                                          "SeriesNumber) values ('SE40', 'S40', 5)"))
                    .ok());
    ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, "
                                          "StudyInstanceUID, Modality) values ('I40', 'SE40', 'S40', 'MR')"))
                    .ok());
    AddReport({{"obligate5", "TREE"}, {"pgdate", kDay}, {"obligate6", 40000}});
    View(QStringLiteral("TREE"));
    const TreeNodes &nodes = DataRecordForm()->TreeView1->Nodes();
    ASSERT_TRUE(nodes.Exists(QStringLiteral("top40000")));
    EXPECT_EQ(nodes.Item(QStringLiteral("top40000"))->Text(), QStringLiteral("图象信息"));
    ASSERT_TRUE(nodes.Exists(QStringLiteral("rootSE40")));
    EXPECT_EQ(nodes.Item(QStringLiteral("rootSE40"))->Text(), QStringLiteral("序列 5"));
    // The image key is the PatientID without its surrounding blanks, a backslash, the modality, a
    // dot and the SOPInstanceUID: ' P40 ', 'MR' and 'I40' give P40\MR.I40.
    ASSERT_TRUE(nodes.Exists(QStringLiteral("P40\\MR.I40")));
    EXPECT_EQ(nodes.Item(QStringLiteral("P40\\MR.I40"))->Text(), QStringLiteral("Image1"));
    EXPECT_EQ(editorOwners_.size(), 1);   // no download window on this road
}

TEST_F(FoundReportTest, CommandsByRights)
{
    AddReport({{"obligate5", "R"}, {"pgdate", kDay}});
    // Only the flag at index 1 is off; it is the one that the second group of buttons below
    // depends on.
    const bool viewOnly[8] = {true, false, true, true, true, true, true, true};
    for (bool canEdit : {false, true}) {
        SCOPED_TRACE(canEdit);
        SetLoggedInUser(session_, QStringLiteral("u"), QStringLiteral("u"), canEdit ? kAllRights : viewOnly);
        View(QStringLiteral("R"));
        DataRecord *e = DataRecordForm();
        // These four stay disabled in both passes, whatever the rights, because the report is
        // opened for reading.
        for (HvButton *b : {e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        for (HvButton *b : {e->ButtnNew, e->ButtnEnable, e->ButtnDel})
            EXPECT_EQ(b->isEnabled(), canEdit) << b->objectName().toStdString();
    }
}

TEST_F(FoundReportTest, AGoneReportOpensNothingAndPrintingMovesNoRow)
{
    const qlonglong first = AddReport({{"obligate5", "G1"}, {"pgdate", kDay}});
    const qlonglong second = AddReport({{"obligate5", "G2"}, {"pgdate", kDay}});
    form_->buttonYes_Click();
    ASSERT_EQ(form_->MGrid->Rows(), 3);
    // The order of the two rows is not assumed. Column 21 holds the report id, so it tells which
    // row is the second report; 3 - row is then the other one.
    const int row = form_->MGrid->TextMatrix(1, 21) == QString::number(second) ? 1 : 2;
    form_->MGrid->SetRow(row);
    form_->CmdPrint_Click();
    answers_.clear();
    form_->buttnview_Click();
    EXPECT_TRUE(answers_.requests().isEmpty());
    EXPECT_EQ(DataRecordForm()->UpdateIdout(), QString::number(second));

    // The report is deleted after the query, so the grid still lists its id. The view must notice
    // that the row is gone, show one message and open no further editor.
    ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_reports where ctid=?"), {first}).ok());
    form_->MGrid->SetRow(3 - row);
    form_->buttnview_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].title, QStringLiteral("系统错误"));
    EXPECT_EQ(answers_.requests()[0].icon(), Msg::Critical);
    EXPECT_EQ(editorOwners_.size(), 1);
}

TEST_F(FoundReportTest, NoResultsOrAnEmptyIdSaySo)
{
    form_->buttnview_Click();   // the empty grid
    AddReport({{"obligate5", "X"}, {"pgdate", kDay}});
    form_->buttonYes_Click();
    // Blanks the id of the only found row, so the view has a row but nothing to look up.
    form_->MGrid->SetTextMatrix(1, 21, QString());
    answers_.clear();
    form_->buttnview_Click();
    ASSERT_EQ(answers_.requests().size(), 1);
    EXPECT_EQ(answers_.requests()[0].text, QStringLiteral("当前没有查询数据"));
    // Covers both views of this test, the one on the empty grid included.
    EXPECT_TRUE(editorOwners_.isEmpty());
}
