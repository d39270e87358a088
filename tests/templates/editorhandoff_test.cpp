// The report editor and the template manager together: "载入模板" appends the
// picked template to the editor's fields through the editor's own reactions,
// "设为模板" stores the report's texts as a new template.
#include "listedit_fixture.h"

#include "datarecord.h"
#include "frmmbmanager.h"
#include "maincommands.h"
#include "multilinetextbox.h"
#include "treeview.h"

#include <QApplication>
#include <QTimer>

namespace {

// Lets a real editor window and a real template manager work on one session. Since the manager
// opens modal and blocks the click that opened it, each test step first queues what to do inside
// the manager, then clicks in the editor, and checks the editor and the table after the click has
// returned.
class EditorHandOffTest : public ListEditFixture {
protected:
    void SetUp() override
    {
        ListEditFixture::SetUp();
        const bool all[8] = {true, true, true, true, true, true, true, true};
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("系统管理员"), all);
        InstallTemplateCommands();
    }
    void TearDown() override
    {
        // The editor goes first, then deletions posted with deleteLater are carried out by hand,
        // and only then does the base fixture take down what the windows worked on.
        DropDataRecord();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An empty opener replaces the registered one, so it does not stay behind for later tests.
        SetWindowOpener(QStringLiteral("FrmMBmanager"), {});
        ListEditFixture::TearDown();
    }
    // Runs `act` on the manager once it shows modal.
    static void WhenManagerShows(std::function<void(FrmMBmanager *)> act, bool *ran)
    {
        // A zero timer fires only when an event loop runs, which here is the one of the modal
        // window. If some other window or none is modal then, `ran` stays false and the test stops
        // at its ASSERT.
        QTimer::singleShot(0, [act, ran] {
            if (auto *m = qobject_cast<FrmMBmanager *>(QApplication::activeModalWidget())) {
                *ran = true;
                act(m);
            }
        });
    }
    static void ClickNode(FrmMBmanager *m, const char *key)
    {
        m->TreeView1->SetSelectedItem(m->TreeView1->Nodes().Item(QString::fromLatin1(key)));
        m->TreeView1_Click();
    }
};

TEST_F(EditorHandOffTest, PickerAppendsToTheEditorAndSetAsTemplateStoresItsTexts)
{
    DataRecord *e = OpenDataRecord(DataRecordOpening(session_));
    e->ButtnNew_Click();
    ASSERT_TRUE(e->EditMode());
    e->SetFieldText(EditorField::Combopart, QStringLiteral("头颅"));
    e->SetFieldText(EditorField::Text15, QStringLiteral("旧征象"));
    // Text15 holds text and Text16 is empty, so one load shows both cases: the separator is added
    // after old text and left out when there is none.
    e->SetFieldText(EditorField::Text16, QString());

    bool ran = false;
    WhenManagerShows([](FrmMBmanager *m) {
        EXPECT_TRUE(m->ButtnLoad->isVisible());
        ClickNode(m, "xu3");
        m->ButtnLoad_Click();
    }, &ran);
    e->Buttnmbzr_Click();
    ASSERT_TRUE(ran);
    // The old part, a comma and the picked part are joined, and the Tag must follow the text.
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("头颅,颈椎"));
    EXPECT_EQ(e->Combopart->Tag(), QStringLiteral("头颅,颈椎"));
    EXPECT_EQ(e->Text15->Text(),
              QStringLiteral("旧征象\r\n\r\n颈椎生理曲度变直，C4/5、C5/6椎间盘T2WI信号减低，向后突出，硬膜囊受压。"));
    EXPECT_EQ(e->Text15->SelStart(), 0);
    EXPECT_EQ(e->Text16->Text(), QStringLiteral("颈椎退行性变；C4/5、C5/6椎间盘突出。"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    e->SetFieldText(EditorField::Text14, QStringLiteral("T1WI、STIR"));
    const qlonglong before = Count(QStringLiteral("MR_templet"));
    // Reset, because the first opening left it true and would hide a second window that never
    // showed.
    ran = false;
    WhenManagerShows([](FrmMBmanager *m) {
        EXPECT_EQ(m->Text1->Text(), QStringLiteral("T1WI、STIR"));
        // The part is chosen before the class, since choosing a part empties the class box.
        m->Combopart->SetListIndex(m->Combopart->findText(QStringLiteral("颈椎")));
        m->Comboassort->SetListIndex(m->Comboassort->findText(QStringLiteral("颈椎病")));
        m->ButtnSave_Click();
        m->close();
    }, &ran);
    e->ButtnSwmb_Click();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(answers_.requests().isEmpty()) << LastMessage();
    EXPECT_EQ(Count(QStringLiteral("MR_templet")), before + 1);
    // The new row has the highest mbid; its two texts are joined with a bar to compare them in one
    // query.
    EXPECT_EQ(ScalarText(QStringLiteral("select checkname || '|' || checkconclusion from MR_templet "
                                    "where mbid = (select max(mbid) from MR_templet)")),
              QStringLiteral("T1WI、STIR|颈椎退行性变；C4/5、C5/6椎间盘突出。"));
    // Nothing is written back into the report.
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("头颅,颈椎"));
}

}  // namespace
