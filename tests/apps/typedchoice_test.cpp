// Typed text is no choice, in every editable combo box of both workstations:
// an entry's exact text typed and left by Tab, by a click elsewhere or by
// Enter raises no Click and chooses no entry; choosing from the list still
// does. Then the dialogs that refuse a part, a class or a department that was
// typed instead of chosen, and the report editor's part box that keeps the
// typed part once.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "basedatadialogs.h"
#include "combobox.h"
#include "datarecord.h"
#include "db.h"
#include "demofixture.h"
#include "frmfind.h"
#include "frmmbmanager.h"
#include "frmprintset.h"
#include "frmreport.h"
#include "frmuser.h"
#include "frmyy.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "ini.h"
#include "loginstate.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "reportopeners.h"
#include "reportprinter.h"
#include "tavolofind.h"
#include "tavolostate.h"
#include "templatedialogs.h"
#include "theme.h"

namespace {

const bool kAllRights[8] = {true, true, true, true, true, true, true, true};

// Typed characters, Chinese included (QTest's key clicks take Latin-1 only).
void TypeKeys(QWidget *w, const QString &text)
{
    // The key code says nothing; the character travels as the event's text. One event goes out per
    // UTF-16 unit, so a character outside the Basic Multilingual Plane would arrive as two halves.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the box's text by `text`, typed.
void TypeInto(ComboBox *box, const QString &text)
{
    box->SetFocus();
    // With everything selected the first typed character replaces the old text. An empty `text`
    // would type nothing and leave the old text standing.
    box->lineEdit()->selectAll();
    TypeKeys(box, text);
}

// Picks entry `index` with the mouse in the opened list.
void PickWithMouse(ComboBox *box, int index)
{
    // The list must be open before its geometry is asked for: visualRect gives the entry's place
    // in viewport coordinates, which is why the click goes to the viewport and not to the view.
    box->showPopup();
    QAbstractItemView *v = box->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(index, 0)).center());
}

// Focus checks hold only in an active window, so this comes before any typing. A failed ASSERT
// returns from this helper alone; the calling test records the failure and runs on.
void Activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The editable combo boxes a user can type into, by name.
QList<ComboBox *> TypableBoxes(QWidget *window)
{
    // isVisible is false for the children of a window not yet shown, so the window has to be
    // activated first or the list comes back empty.
    QList<ComboBox *> out;
    for (ComboBox *c : window->findChildren<ComboBox *>())
        if (c->Style() == ComboBox::DropdownCombo && c->isEnabled() && c->isVisible() && !c->Locked())
            out << c;
    // findChildren follows the object tree, so sorting makes the result comparable with a fixed
    // list. The order is by character code: "Text11" before "Text3", and "cboPrinter" after
    // "ComboQuality" because capitals come first.
    std::sort(out.begin(), out.end(), [](ComboBox *a, ComboBox *b) { return a->objectName() < b->objectName(); });
    return out;
}

QStringList Names(const QList<ComboBox *> &boxes)
{
    QStringList out;
    for (ComboBox *c : boxes)
        out << c->objectName();
    return out;
}

// Gives each test a demo database, a session for either program, two test printers and recorded
// message box answers. Windows made through Keep live until TearDown, while the report editor from
// OpenDataRecord is dropped there separately.
class TypedChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
        SetLoggedInUser(session, QStringLiteral("u1"), QStringLiteral("系统管理员"), kAllRights);
        tavolo = std::make_shared<Tavolo::TavoloSession>();
        tavolo->CurrentUserId = QStringLiteral("admin");
        tavolo->CurrentUserName = QStringLiteral("管理员");
        tavolo->CurrentUserRight = 1;
        WriteIniString(QStringLiteral("system"), QStringLiteral("yylx"), QStringLiteral("3"),
                       db_.file(QStringLiteral("options.ini")));
        Tavolo::LoadAppointmentType(*tavolo);
        session.SkinId = 1;
        // Called on the class, not on a dialog, here and again in TearDown, so that what it resets
        // does not pass from one test to the next.
        Frmprintset::ResetBset();
        // Two printers with two papers each, so that lists filled from them have the two entries
        // the typing test asks of a box.
        TestPrinter office;
        office.name = QStringLiteral("Office");
        office.papers = {StandardPaper(QPageSize::A4, 5), StandardPaper(QPageSize::A5, 5)};
        TestPrinter ward = office;
        ward.name = QStringLiteral("Ward");
        SetTestPrinters({office, ward});
    }
    void TearDown() override
    {
        // The windows go first, while the sessions and the database they were opened with still
        // exist. The posted deletions are run last, to catch those that closing down the windows
        // has queued.
        windows_.clear();
        DropDataRecord();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Frmprintset::ResetBset();
        ClearTestPrinters();
    }
public:
    // Public because the lambdas of the case tables work through a TypedChoiceTest reference; a
    // test class derived from the fixture may not reach protected members that way.
    Mmain::Session session;                          // Radmira's windows' session
    std::shared_ptr<Tavolo::TavoloSession> tavolo;   // Tavolo's windows' session
    template <typename T> T *Keep(T *window)
    {
        // Takes ownership and hands the pointer back in its own type, so a case can go on setting
        // up the window without a cast. The pointer stays valid until TearDown clears the list.
        windows_.emplace_back(window);
        return window;
    }
protected:
    std::string LastMessage() const
    {
        // Empty when no message box was shown since the last clear, so comparing with "" checks
        // that nothing was reported.
        return answers_.requests().isEmpty() ? std::string() : answers_.requests().last().text.toStdString();
    }

    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    std::vector<std::unique_ptr<QWidget>> windows_;
};

struct WindowCase {
    const char *name;
    // Opens the window with its boxes ready for typing; returns the window
    // and a field that a click moves the focus to.
    std::function<std::pair<QWidget *, QWidget *>(TypedChoiceTest &)> open;
    // Must be written in the order of TypableBoxes, since the two lists are compared as they
    // stand.
    QStringList boxes;        // the editable boxes expected, by name
    // Empty where a choice replaces the text in every box of the window.
    QString accumulating;     // the box whose choices append to its text
};

}  // namespace

// Each window is opened by its case, then each of its boxes is run through the three ways of
// leaving, Enter in the edit field, a mouse choice and an arrow key choice. A counter on Click
// tells typing from choosing.
TEST_F(TypedChoiceTest, TypingAnEntryAndLeavingChoosesNothingInAnyEditableBox)
{
    using Opened = std::pair<QWidget *, QWidget *>;
    const QList<WindowCase> cases = {
        {"report editor",
         [](TypedChoiceTest &t) {
             // Not passed to Keep: this window is released by DropDataRecord in TearDown, and a
             // second owner would delete it twice.
             DataRecord *e = OpenDataRecord(DataRecordOpening(t.session));
             EditorEditSetup(*e);
             return Opened(e, e->Text2);
         },
         {"ComboAge", "Combojs", "Combopart", "Text11", "Text14", "Text19", "Text3", "Text6", "Text7"},
         "Combopart"},
        {"template manager",
         [](TypedChoiceTest &t) {
             auto *m = t.Keep(new FrmMBmanager(t.session));
             m->Form_Load();
             m->ConfigureForBrowsing(QString());
             m->ButtnNew_Click();
             m->Combopart->SetListIndex(0);   // 头颅: its two classes fill the class list
             return Opened(m, m->Text2);
         },
         {"Comboassort", "Combopart"},
         {}},
        {"part classes",
         [](TypedChoiceTest &t) {
             auto *d = t.Keep(new FrmMBassort(t.session.Skin()));
             d->Form_Load();
             d->ButtnNew_Click();
             return Opened(d, d->Box(0));
         },
         {"Text2"},
         {}},
        {"requesting doctors",
         [](TypedChoiceTest &t) {
             auto *d = t.Keep(new FrmJCbgdc(t.session.Skin()));
             d->Form_Load();
             d->ButtnNew_Click();
             return Opened(d, d->Box(0));
         },
         {"Comboks"},
         {}},
        {"report query",
         [](TypedChoiceTest &t) {
             auto *f = t.Keep(new Frmfind(t.session));
             f->Form_Load();
             return Opened(f, f->Text6);
         },
         {"Text11", "Text13", "Text3", "Text4"},
         {}},
        {"print settings",
         [](TypedChoiceTest &t) {
             auto *d = t.Keep(new Frmprintset(t.session.Colors()));
             d->Form_Load();
             return Opened(d, d->Ttop);
         },
         {"ComboColor", "ComboDirection", "ComboPaper", "ComboQuality", "cboPrinter"},
         {}},
        {"report preview",
         [](TypedChoiceTest &t) {
             // Two pages, so that 下一页 can take the focus.
             QStringList lines;
             for (int i = 0; i < 120; ++i)
                 lines << QStringLiteral("第%1行").arg(i);
             // The long text has to be stored before Form_Load below, which opens the preview for
             // the report that ReportId names, number 1.
             EXPECT_TRUE(ExecuteSql(QStringLiteral("update MR_reports set checksymptom=? where ctid=1"),
                                    {lines.join(QStringLiteral("\r\n"))})
                             .ok());
             auto *p = t.Keep(new Frmreport(t.session.Colors()));
             p->OpenStatus = QStringLiteral("frmmain");
             p->ReportId = [] { return QStringLiteral("1"); };
             p->Form_Load();
             return Opened(p, p->Cpagedown);
         },
         {"Combosf"},
         {}},
        {"Tavolo appointment window",
         [](TypedChoiceTest &t) {
             auto *w = t.Keep(new Tavolo::Frmyy(t.tavolo));
             w->Form_Load();
             w->NewAppointment();
             return Opened(w, w->Text2);
         },
         {"Text12", "Text15", "Text3", "Text5", "Text6"},
         {}},
        {"Tavolo appointment query",
         [](TypedChoiceTest &t) {
             auto *d = t.Keep(new Tavolo::Frmfind(t.tavolo));
             d->Form_Load();
             return Opened(d, d->Text2);
         },
         {"Text6", "Text7"},
         {}},
        {"Tavolo users",
         [](TypedChoiceTest &t) {
             auto *d = t.Keep(new Tavolo::FrmUser(t.tavolo));
             d->Form_Load();
             d->ButtnNew_Click();
             return Opened(d, d->Box(0));
         },
         {"Text3"},
         {}},
    };

    enum class Leave { Tab, ClickElsewhere, Enter };
    const struct {
        Leave how;
        const char *name;
    } leaves[] = {{Leave::Tab, "Tab"}, {Leave::ClickElsewhere, "click elsewhere"}, {Leave::Enter, "Enter"}};

    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [window, elsewhere] = c.open(*this);
        Activate(window);
        // A hidden or disabled field would not take the focus from the box, and the click
        // elsewhere would then test nothing.
        ASSERT_TRUE(elsewhere->isEnabled() && elsewhere->isVisible());
        const QList<ComboBox *> boxes = TypableBoxes(window);
        // Guards the table itself: an editable box added to the window, or one that is no longer
        // typable, shows up here instead of going untested.
        EXPECT_EQ(Names(boxes), c.boxes);
        for (ComboBox *box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            // Two entries are needed twice: to type one that is not current, and to step from
            // entry 0 to entry 1 with the arrow key.
            ASSERT_GE(box->ListCount(), 2);
            int clicks = 0;
            const QMetaObject::Connection counter =
                QObject::connect(box, &ComboBox::Click, window, [&clicks] { ++clicks; });
            // An entry other than Qt's current one, whose text Qt would match.
            const int typed = box->currentIndex() == box->ListCount() - 1 ? 0 : box->ListCount() - 1;
            // With three entries and index 2 current, entry 0 is typed; with index -1, 0 or 1
            // current, entry 2 is typed.
            const QString text = box->List(typed);
            for (const auto &leave : leaves) {
                SCOPED_TRACE(leave.name);
                TypeInto(box, text);
                ASSERT_TRUE(box->hasFocus());
                // Reset after the typing, so the count below covers the way of leaving alone.
                clicks = 0;
                switch (leave.how) {
                case Leave::Tab: QTest::keyClick(box, Qt::Key_Tab); break;
                case Leave::ClickElsewhere: QTest::mouseClick(elsewhere, Qt::LeftButton); break;
                case Leave::Enter: QTest::keyClick(box, Qt::Key_Return); break;
                }
                // Tab and the click must really take the focus away, or leaving the box was not
                // tried. For Enter nothing is asked about the focus.
                if (leave.how != Leave::Enter) {
                    EXPECT_FALSE(box->hasFocus());
                }
                EXPECT_EQ(clicks, 0);
                // The text equals an entry, yet the index has to say that none is chosen; the
                // dialogs' checks in the next test rest on this difference.
                EXPECT_EQ(box->ListIndex(), -1);
                EXPECT_EQ(box->Text(), text);
            }
            // The same Enter straight into the edit field chooses nothing either.
            TypeInto(box, text);
            clicks = 0;
            // The edit field sees this key before the box does, unlike the Enter above, which was
            // sent to the box.
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(clicks, 0);
            EXPECT_EQ(box->ListIndex(), -1);

            // Choosing from the list: with the mouse, then the next entry with
            // the arrow key.
            const bool accumulates = box->objectName() == c.accumulating;
            box->SetFocus();
            // Still the typed text, which an accumulating box has to keep in front of the new
            // choice.
            const QString before = box->Text();
            clicks = 0;
            PickWithMouse(box, 0);
            EXPECT_EQ(clicks, 1);
            // With "A" typed and the list starting B, C, the accumulating box shows "A,B" here and
            // "A,B,C" after the arrow key; any other box shows "B" and then "C".
            EXPECT_EQ(box->Text(), accumulates ? before + QLatin1Char(',') + box->List(0) : box->List(0));
            // Left out for the accumulating box, whose joined text is not the text of one entry.
            if (!accumulates) {
                EXPECT_EQ(box->ListIndex(), 0);
            }
            const QString afterMouse = box->Text();
            clicks = 0;
            QTest::keyClick(box, Qt::Key_Down);
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(box->Text(), accumulates ? afterMouse + QLatin1Char(',') + box->List(1) : box->List(1));
            if (!accumulates) {
                EXPECT_EQ(box->ListIndex(), 1);
            }
            // The lambda holds a reference to `clicks`, which ends with this pass of the loop,
            // while box and window live on; a later Click would write to a dead variable.
            QObject::disconnect(counter);
        }
        // Only hidden, as the fixture owns it; the next case then activates its own window without
        // this one in the way.
        window->hide();
    }
}

namespace {
// One refusal and its counterpart: the same text is first typed and refused, then chosen from the
// list and saved. `open` hands out Save as a function because it is called once for each half.
struct Refusal {
    const char *name;
    // Opens the dialog in its New state with every other value valid; returns
    // the dialog, the box typed into and the dialog's Save.
    std::function<std::tuple<QWidget *, ComboBox *, std::function<void()>>(TypedChoiceTest &)> open;
    // Serves both halves: it is typed as it stands and later looked up in the box's list, so it
    // must equal an entry exactly.
    const char *typed;
    const char *message;
    bool emptied;            // the refusal empties the box
    const char *count;       // rows of the table written
    // Finds the new row by a value that the case itself entered, such as doctor number 09, and
    // reads the key saved for the chosen entry.
    const char *stored;      // after choosing the entry: a value of the new row
    const char *storedValue;
};
}  // namespace

TEST_F(TypedChoiceTest, DialogsRefuseAnEntryTypedInsteadOfChosen)
{
    using Opened = std::tuple<QWidget *, ComboBox *, std::function<void()>>;
    const QList<Refusal> cases = {
        {"requesting doctors, two departments of one name",
         [](TypedChoiceTest &t) {
             // Inserted before Form_Load so that the dialog's list can hold both departments. The
             // name alone cannot tell them apart; the expected ksid 6 shows that the chosen entry
             // decides.
             EXPECT_TRUE(ExecuteSql(QStringLiteral("insert into section values ('6', '神经内科')")).ok());
             auto *d = t.Keep(new FrmJCbgdc(t.session.Skin()));
             d->Form_Load();
             d->ButtnNew_Click();
             d->SetBoxText(0, QStringLiteral("09"));
             d->SetBoxText(1, QStringLiteral("周新"));
             return Opened(d, d->Comboks(), [d] { d->ButtnSave_Click(); });
         },
         "神经内科", "所属科室输入不正确", false, "select count(*) from doctor",
         "select ksid from doctor where dcid='09'", "6"},
        {"part classes",
         [](TypedChoiceTest &t) {
             auto *d = t.Keep(new FrmMBassort(t.session.Skin()));
             d->Form_Load();
             d->ButtnNew_Click();
             d->SetBoxText(0, QStringLiteral("新分类"));
             return Opened(d, d->Text2(), [d] { d->ButtnSave_Click(); });
         },
         "颈椎", "请在部位列表中选择所属检查部位", true, "select count(*) from MR_assortpart",
         "select partid from MR_assortpart where assortname='新分类'", "2"},
        {"template manager, part",
         [](TypedChoiceTest &t) {
             auto *m = t.Keep(new FrmMBmanager(t.session));
             m->Form_Load();
             m->ConfigureForBrowsing(QString());
             m->ButtnNew_Click();
             m->Text2->SetText(QStringLiteral("所见"));
             m->Text3->SetText(QStringLiteral("诊断"));
             return Opened(m, m->Combopart, [m] {
                 // The class is chosen once the part is: the part's own test.
                 if (m->Combopart->ListIndex() >= 0)
                     m->Comboassort->SetListIndex(0);
                 // On the first call the part is only typed, its ListIndex is -1 and the class
                 // stays unchosen, so the message about the part is expected. On the second call
                 // both are chosen and assortid 3 is stored.
                 m->ButtnSave_Click();
             });
         },
         "颈椎", "请在部位列表中选择所属检查部位", false, "select count(*) from MR_templet",
         "select assortid from MR_templet where checksymptom='所见'", "3"},
        {"template manager, class",
         [](TypedChoiceTest &t) {
             auto *m = t.Keep(new FrmMBmanager(t.session));
             m->Form_Load();
             m->ConfigureForBrowsing(QString());
             m->ButtnNew_Click();
             m->Text2->SetText(QStringLiteral("所见二"));
             m->Text3->SetText(QStringLiteral("诊断"));
             // A chosen part leaves the class as the one thing missing, so the refusal has to be
             // about the class.
             m->Combopart->SetListIndex(0);   // 头颅
             return Opened(m, m->Comboassort, [m] { m->ButtnSave_Click(); });
         },
         "脑梗塞", "请在二级分类列表中选择所属分类", false, "select count(*) from MR_templet",
         "select assortid from MR_templet where checksymptom='所见二'", "2"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [window, box, save] = c.open(*this);
        Activate(window);
        const QString typed = QString::fromUtf8(c.typed);
        const QString count = QString::fromLatin1(c.count);
        const QueryResult before = QueryRecordset(count);
        ASSERT_TRUE(before.ok());
        // Taken before anything is saved; both later counts are measured against it.
        const qlonglong rows = before.data->Fields(0).toLongLong();

        TypeInto(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
        // Drops what opening and typing may have recorded, so that the single message counted
        // below comes from Save.
        answers_.clear();
        save();
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(answers_.requests().size(), 1);
        EXPECT_EQ(QueryRecordset(count).data->Fields(0).toLongLong(), rows);
        EXPECT_EQ(box->Text(), c.emptied ? QString() : typed);
        // Tab had moved the focus on, so the refusal must have brought it back to the box at
        // fault.
        EXPECT_EQ(QApplication::focusWidget(), box);

        // The same entry chosen from the list (the last of that name) is saved.
        int entry = -1;
        // Runs on after a match, so the last one counts. With 神经内科 listed twice that has to be the
        // inserted department 6.
        for (int i = 0; i < box->ListCount(); ++i)
            if (box->List(i) == typed)
                entry = i;
        ASSERT_GE(entry, 0);
        PickWithMouse(box, entry);
        answers_.clear();
        // The other fields are not filled in again: the refusal must have left their values in
        // place for this save to succeed.
        save();
        EXPECT_EQ(LastMessage(), "");
        // One row more than at the start: nothing from the refused save, one from this one.
        EXPECT_EQ(QueryRecordset(count).data->Fields(0).toLongLong(), rows + 1);
        const QueryResult stored = QueryRecordset(QString::fromUtf8(c.stored));
        ASSERT_TRUE(stored.ok()) << stored.errorText.toStdString();
        EXPECT_EQ(stored.data->Fields(0).toString(), QString::fromUtf8(c.storedValue));
        window->hide();
    }
}

// The report editor's part box: a part typed and left by Tab is saved once.
TEST_F(TypedChoiceTest, ATypedPartIsSavedOnce)
{
    DataRecord *e = OpenDataRecord(DataRecordOpening(session));
    e->ButtnNew_Click();
    Activate(e);
    // The fields below are filled so that Save has nothing to refuse. MR7101 is also the key by
    // which the saved row is found again, in column obligate5.
    e->SetFieldText(EditorField::Text1, QStringLiteral("MR7101"));
    e->SetFieldText(EditorField::Text2, QStringLiteral("新病人"));
    e->SetFieldText(EditorField::Text4, QStringLiteral("30"));
    e->SetFieldText(EditorField::Text15, QStringLiteral("所见"));
    e->SetFieldText(EditorField::Text16, QStringLiteral("诊断"));
    TypeInto(e->Combopart, QStringLiteral("头颅"));
    QTest::keyClick(e->Combopart, Qt::Key_Tab);
    // Shows that Tab really left the part box, which is the moment at which a typed entry could be
    // taken for a choice.
    EXPECT_EQ(QApplication::focusWidget(), e->Text19);
    e->ButtnSave_Click();
    EXPECT_EQ(LastMessage(), "");
    const QueryResult r = QueryRecordset(QStringLiteral("select part from MR_reports where obligate5='MR7101'"));
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    // Choices in this box are appended, so a Click raised on leaving would have turned the typed
    // part into "头颅,头颅" and saved that.
    EXPECT_EQ(r.data->Fields(0).toString(), QStringLiteral("头颅"));
    // Saving must not add the part to the box a second time either.
    EXPECT_EQ(e->Combopart->Text(), QStringLiteral("头颅"));
}
