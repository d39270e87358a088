// The phrase panel of the report editor against a real MR_zymc: the look-up
// on typing, the layout in twips, the insertion and the scroll buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "combobox.h"
#include "datarecord.h"
#include "db.h"
#include "demofixture.h"
#include "hvbutton.h"
#include "loginstate.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "phraselookup.h"
#include "reportopeners.h"
#include "theme.h"

namespace {


// Typed characters (QTest's key clicks take ASCII only).
void Keys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                        QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

const bool kAll[8] = {true, true, true, true, true, true, true, true};

class PhraseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
        SetLoggedInUser(session_, QStringLiteral("u1"), QStringLiteral("系统管理员"), kAll);
        session_.ListMode = 1;
        session_.SkinId = 1;
        ExecuteSql(QStringLiteral("delete from MR_zymc"));
        e_ = OpenDataRecord(DataRecordOpening(session_));
        EditorEditSetup(*e_);
        e_->show();
        e_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e_));
        p_ = PhraseLookupOf(e_);
        ASSERT_NE(p_, nullptr);
    }
    void TearDown() override
    {
        DropDataRecord();
    }
    void Phrase(const QString &name, const QString &fl = QString())
    {
        ASSERT_TRUE(ExecuteSql(QStringLiteral("insert into MR_zymc (name, fl) values (?, ?)"),
                               {name, fl.isNull() ? QVariant() : QVariant(fl)})
                        .ok());
    }
    QStringList Shown() const
    {
        QStringList out;
        for (QLabel *l : e_->Labelzych)
            if (!l->text().isEmpty())
                out << l->text();
        return out;
    }
    void Type(QWidget *w, const QString &text)
    {
        w->setFocus();
        QApplication::processEvents();
        Keys(w, text);
    }
    void Click(int k) { QTest::mouseClick(e_->Labelzych[k], Qt::LeftButton); }

    Mmain::Session session_;   // the program's session, as main makes it
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    DataRecord *e_ = nullptr;
    PhraseLookup *p_ = nullptr;
};

}  // namespace

TEST_F(PhraseTest, TheFirstCharacterListsMatchesAndEmptyingHides)
{
    Phrase(QStringLiteral("未见明显异常"), QStringLiteral("wj"));
    Phrase(QStringLiteral("长T1长T2信号影"), QStringLiteral("ct"));
    Phrase(QStringLiteral("中线结构居中"), QStringLiteral("zx"));
    Type(e_->Text15, QStringLiteral("w"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("未见明显异常")});   // by its keyword
    EXPECT_GT(p_->StripHeight(), 0);
    EXPECT_GT(e_->Piczymc->height(), 0);
    QTest::keyClick(e_->Text15, Qt::Key_Backspace);
    EXPECT_EQ(e_->Text15->Text(), QString());
    EXPECT_EQ(e_->Piczymc->height(), 0);
    EXPECT_EQ(p_->StripHeight(), 0);

    Type(e_->Text16, QStringLiteral("信"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("长T1长T2信号影")});
    // A failed or empty look-up hides the list and says nothing.
    Type(e_->Text16, QStringLiteral("某"));
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(e_->Piczymc->height(), 0);
    EXPECT_TRUE(answers_.requests().isEmpty());
}

TEST_F(PhraseTest, FiftyOneMatchesShowFifty)
{
    for (int i = 0; i < 51; ++i)
        Phrase(QStringLiteral("肺%1").arg(i));
    Type(e_->Text15, QStringLiteral("肺"));
    EXPECT_EQ(Shown().size(), 50);
    EXPECT_EQ(e_->Labelzych[49]->text(), QStringLiteral("肺49"));
    EXPECT_EQ(e_->Labelzych[50]->text(), QString());
}

TEST_F(PhraseTest, ABlankQuoteAndPatternCharacters)
{
    Phrase(QStringLiteral("建议复查"));
    Phrase(QStringLiteral("请结合临床"), QStringLiteral("建议"));
    Phrase(QStringLiteral("a b"));
    Phrase(QStringLiteral("O'Brien"));
    Phrase(QStringLiteral("100%"));
    // One blank in Text14 looks up "建议"; in Text15 a blank is a blank.
    Type(e_->Text14, QStringLiteral(" "));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("建议复查"), QStringLiteral("请结合临床")}));
    Type(e_->Text15, QStringLiteral(" "));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("a b")});
    e_->Text15->SetText(QString());
    Type(e_->Text15, QStringLiteral("'"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("O'Brien")});
    // "_" is the database's any-character: every phrase matches.
    e_->Text15->SetText(QString());
    Type(e_->Text15, QStringLiteral("_"));
    EXPECT_EQ(Shown().size(), 5);
    EXPECT_TRUE(answers_.requests().isEmpty());
}

TEST_F(PhraseTest, TextSetByCodeAndDisabledFieldsRunNoLookUp)
{
    Phrase(QStringLiteral("中线结构居中"));
    Phrase(QStringLiteral("未见明显异常"));
    Type(e_->Text15, QStringLiteral("中"));
    ASSERT_EQ(Shown(), QStringList{QStringLiteral("中线结构居中")});
    e_->Text16->SetText(QStringLiteral("未"));   // caret at the start
    e_->Text14->SetText(QStringLiteral("未"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("中线结构居中")});
    e_->Text15->setEnabled(false);
    e_->Text15->SetText(QStringLiteral("未"));
    e_->Text15->SetSelStart(1);
    e_->Text15->SetText(QStringLiteral("未见"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("中线结构居中")});
    // Emptying a disabled field still hides the list.
    e_->Text15->SetText(QString());
    EXPECT_EQ(e_->Piczymc->height(), 0);
}

TEST_F(PhraseTest, InsertionAtTheStartAndOverASelection)
{
    Phrase(QStringLiteral("未见异常"));
    // A click before any phrase field had the focus does nothing.
    Type(e_->Text15, QStringLiteral("未"));
    e_->SetPhraseTarget(QString());
    Click(0);
    EXPECT_EQ(e_->Text15->Text(), QStringLiteral("未"));

    e_->Text15->setFocus();
    QApplication::processEvents();
    e_->SetPhraseTarget(QStringLiteral("Text15"));
    e_->Text15->SetText(QStringLiteral("所见"));   // caret at 0
    Click(0);
    EXPECT_EQ(e_->Text15->Text(), QStringLiteral("未见异常所见"));
    EXPECT_EQ(e_->Text15->SelStart(), 4);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("未见异常")});   // no new look-up

    // An emptied label and a locked field take no click.
    e_->SetPhraseTarget(QStringLiteral("Text15"));
    Click(1);
    EXPECT_EQ(e_->Text15->Text(), QStringLiteral("未见异常所见"));
    e_->Text15->setEnabled(false);
    Click(0);
    EXPECT_EQ(e_->Text15->Text(), QStringLiteral("未见异常所见"));
    e_->Text15->setEnabled(true);

    // Typing puts the phrase in place of the typed character and any selection.
    e_->Text16->SetText(QStringLiteral("abcdef"));
    Type(e_->Text16, QString());
    e_->Text16->SetSelStart(2);
    Keys(e_->Text16, QStringLiteral("未"));
    ASSERT_EQ(e_->Text16->Text(), QStringLiteral("ab未cdef"));
    e_->Text16->SetSelStart(3);
    e_->Text16->SetSelLength(2);
    e_->SetPhraseTarget(QStringLiteral("Text16"));
    Click(0);
    EXPECT_EQ(e_->Text16->Text(), QStringLiteral("ab未见异常ef"));
    EXPECT_EQ(e_->Text16->SelStart(), 6);

    // The caret moved past a line end: the phrase takes the whole line end.
    e_->Text16->SetText(QStringLiteral("ab\r\ncd"));
    e_->Text16->SetSelStart(4);
    Keys(e_->Text16, QStringLiteral("未"));
    ASSERT_FALSE(p_->JustInserted());
    e_->Text16->SetSelStart(4);
    p_->Insert(0);
    EXPECT_EQ(e_->Text16->Text(), QStringLiteral("ab未见异常未cd"));
    EXPECT_EQ(e_->Text16->SelStart(), 6);
}

TEST_F(PhraseTest, ANewEditorWindowStartsWithoutAPhraseTarget)
{
    e_->Text16->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(e_->PhraseTarget(), QStringLiteral("Text16"));
    e_ = OpenDataRecord(DataRecordOpening(session_));
    EXPECT_EQ(e_->PhraseTarget(), QString());
}

TEST_F(PhraseTest, TwoClicksInARowKeepBothPhrasesWhole)
{
    Phrase(QStringLiteral("长T1"));
    Phrase(QStringLiteral("长T2信号"));
    for (QWidget *w : std::initializer_list<QWidget *>{e_->Text14, e_->Text15}) {
        Type(w, QStringLiteral("长"));
        ASSERT_EQ(Shown().size(), 2);
        EXPECT_EQ(e_->PhraseTarget(), w->objectName());
        Click(0);
        EXPECT_TRUE(p_->JustInserted());
        Click(1);
        const QString text = w == e_->Text14 ? e_->Text14->Text() : e_->Text15->Text();
        EXPECT_EQ(text, QStringLiteral("长T1长T2信号")) << w->objectName().toStdString();
        // The next look-up clears the mark: a click replaces the typed character again.
        Keys(w, QStringLiteral("长"));
        EXPECT_FALSE(p_->JustInserted());
        Click(0);
        const QString after = w == e_->Text14 ? e_->Text14->Text() : e_->Text15->Text();
        EXPECT_EQ(after, QStringLiteral("长T1长T2信号长T1"));
    }
}

TEST_F(PhraseTest, LayoutRules)
{
    // W 3000, TH 200: rows of phrases with 120 twips between them.
    struct Case {
        QVector<int> widths, heights;
        QVector<int> left, top;
        int height;
    } cases[] = {
        // Two fit, the third starts a new row; the last one that fits ends no row.
        {{1000, 1000, 1000}, {200, 200, 200}, {0, 1120, 0}, {30, 30, 260}, 460},
        // A phrase wider than the strip stands alone at the left.
        {{500, 4000, 500}, {200, 300, 200}, {0, 0, 0}, {30, 260, 590}, 790},
        // The row's height is that of the phrase that ends it.
        {{1000, 1000, 1000}, {400, 250, 200}, {0, 1120, 0}, {30, 30, 310}, 510},
        // The next phrase fits exactly: x + w2 + 120 = W.
        {{1000, 1760}, {200, 200}, {0, 1120}, {30, 30}, 460},
    };
    for (const Case &c : cases) {
        const PhraseLayout l = LayoutPhrases(c.widths, c.heights, 3000, 200);
        EXPECT_EQ(l.left, c.left);
        EXPECT_EQ(l.top, c.top);
        EXPECT_EQ(l.height, c.height);
    }
    EXPECT_EQ(LayoutPhrases({}, {}, 3000, 200).height, 230);
}

TEST_F(PhraseTest, LabelsFollowTheStripsFontMetricsAndScroll)
{
    for (int i = 0; i < 40; ++i)
        Phrase(QStringLiteral("双侧脑室旁多发斑点状长T2信号%1").arg(i));
    Type(e_->Text15, QStringLiteral("双"));
    ASSERT_EQ(Shown().size(), 40);
    const QFontMetrics fm(e_->Piczymc->font());
    QVector<int> widths, heights;
    for (int k = 0; k < 40; ++k) {
        widths << fm.size(0, e_->Labelzych[k]->text()).width() * 15;
        heights << fm.size(0, e_->Labelzych[k]->text()).height() * 15;
    }
    const int textHeight = fm.size(0, QStringLiteral("#")).height() * 15;
    const PhraseLayout l = LayoutPhrases(widths, heights, e_->Piczymc->width() * 15, textHeight);
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(e_->Labelzych[k]->x(), (l.left[k] + 14) / 15) << k;
        EXPECT_EQ(e_->Labelzych[k]->y(), (l.top[k] + 14) / 15) << k;
    }
    EXPECT_EQ(p_->StripHeight(), l.height);
    ASSERT_GT(l.height, e_->Picmc->height() * 15);
    EXPECT_FALSE(e_->butnCKup->isHidden());
    EXPECT_FALSE(e_->butnCKdown->isHidden());

    // Up at the first row does nothing; down goes on until no row is left.
    e_->butnCKup->click();
    EXPECT_EQ(p_->StripTop(), 0);
    int steps = 0;
    while (steps < 1000) {
        const int before = p_->StripTop();
        p_->ScrollDown();
        if (p_->StripTop() == before)
            break;
        ++steps;
    }
    EXPECT_GE(-p_->StripTop(), l.height);
    EXPECT_LT(-p_->StripTop(), l.height + 250);
    EXPECT_EQ(p_->StripTop() % 250, 0);
    EXPECT_EQ(e_->Piczymc->y(), -((-p_->StripTop()) / 15));
    for (int i = 0; i < steps + 3; ++i)
        p_->ScrollUp();
    EXPECT_EQ(p_->StripTop(), 0);

    // A short list hides the buttons again.
    e_->Text15->SetText(QString());
    Type(e_->Text15, QStringLiteral("0"));
    EXPECT_LT(Shown().size(), 10);
    EXPECT_TRUE(e_->butnCKup->isHidden());
    EXPECT_TRUE(e_->butnCKdown->isHidden());
}
