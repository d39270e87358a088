// The print settings dialog on the demo options.ini and test printers: its
// lists, the loading into the form, Save (every key at once, or nothing),
// the checks before saving, Quit, the close box, and the font and colour
// choosers answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>

#include "codepage.h"
#include "combobox.h"
#include "db.h"
#include "demofixture.h"
#include "fontcolordialogs.h"
#include "frmprintset.h"
#include "hvbutton.h"
#include "ini.h"
#include "msgbox.h"
#include "outsidecodepage.h"
#include "picturebox.h"
#include "printsettings.h"
#include "reportprinter.h"
#include "theme.h"
#include "vbcolor.h"

namespace {
// Runs every test on a fresh DemoDatabase, whose options.ini the dialog loads and saves, and on
// two test printers with different paper lists. The printer list and Bset are shared by the whole
// process, so both are set up before a test and cleared after it.
class PrintSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        TestPrinter office;
        office.name = QStringLiteral("Office");
        office.papers = {StandardPaper(QPageSize::A4, 5), StandardPaper(QPageSize::A5, 5)};
        // Code 11 is A5, the second paper here, so a list that merely fell back to its first entry
        // would be noticed.
        office.currentPaperCode = 11;
        TestPrinter ward;
        ward.name = QStringLiteral("Ward");
        ward.papers = {StandardPaper(QPageSize::Letter), StandardPaper(QPageSize::A3), StandardPaper(QPageSize::A4)};
        ward.currentPaperCode = 8;
        SetTestPrinters({office, ward});
        ini = db.file(QStringLiteral("options.ini"));
        // Bset is static and outlives the dialog. Without this reset, a Save in one test would
        // still read as true at the start of the next.
        Frmprintset::ResetBset();
    }
    void TearDown() override
    {
        // The dialog goes first, while the printers it lists are still registered.
        dialog.reset();
        ClearTestPrinters();
        Frmprintset::ResetBset();
    }
    // Form_Load is called by hand before show, and the pending events are then run so that the
    // tests see a shown form. The assignment builds the new dialog before it destroys an earlier
    // one, so tests that need the old one gone first call dialog.reset(). The returned reference
    // dies with the next open() or reset.
    Frmprintset &open()
    {
        dialog = std::make_unique<Frmprintset>(ColorsOfSkin(2));
        dialog->Form_Load();
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }
    // Reads from the file, not from the form, so a test sees what Save has really stored. The
    // fallback text is empty, which makes an absent key look the same as an empty one.
    QString value(const char *section, const QString &key) const
    {
        return ReadIniString(QString::fromLatin1(section), key, QString(), ini);
    }

    DemoDatabase db;
    QString ini;
    std::unique_ptr<Frmprintset> dialog;
};

// Every key the dialog writes, with its stored text.
QList<IniEntry> allKeys(const QString &ini)
{
    // The list has 16 + 5 + 9 * 7 + 28 * 2 = 140 entries in a fixed order, so two snapshots can be
    // compared index by index.
    QList<IniEntry> out;
    auto add = [&](const QString &section, const QStringList &keys) {
        for (const QString &k : keys)
            out.append({section, k, ReadIniString(section, k, QString(), ini)});
    };
    add(QStringLiteral("parameter"),
        {"bTop", "bBotton", "bLeft", "bRight", "hjj", "hjj2", "djj1", "djj2", "djj3", "djj4", "PicWidth", "Zoom",
         "bpic", "LineColor", "rpthead", "rptfoot"});
    add(QStringLiteral("printer"), {"mPrinter", "mPaper", "mColor", "mDirection", "mQuality"});
    for (int n = 1; n <= 9; ++n)
        add(QStringLiteral("font%1").arg(n), {"mFontname", "mFontsize", "mforecolor", "mFontBold", "mFontItalic",
                                             "mFontStrikethru", "mFontUnderline"});
    for (int s = 1; s <= 28; ++s)
        add(QStringLiteral("rptxm"), {QStringLiteral("xm%1").arg(s), QStringLiteral("id%1").arg(s)});
    return out;
}
} // namespace

TEST_F(PrintSet, LoadsTheStoredPrinterAndPaperAndTheClickMakesAPrinterCurrent)
{
    // Ward is second in the list and its own current paper is 8 (A3). Finding Ward and paper 9
    // after loading therefore proves that the stored values were used and not the defaults.
    ASSERT_TRUE(WriteIniStrings(ini, {{"printer", "mPrinter", "Ward"}, {"printer", "mPaper", "9"}}));
    ScopedMsgBoxAnswers boxes;
    Frmprintset &d = open();
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("打印设置"));
    ASSERT_EQ(d.cboPrinter->ListCount(), 2);
    EXPECT_EQ(d.cboPrinter->Text(), QStringLiteral("Ward"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));
    ASSERT_EQ(d.ComboPaper->ListCount(), 3);
    EXPECT_EQ(d.ComboPaper->ListIndex(), 2);   // A4, code 9
    EXPECT_EQ(d.ComboPaper->ItemData(2), 9);

    // A choice in the list makes that printer current at once and lists its papers.
    d.cboPrinter->SetListIndex(0);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Office"));
    ASSERT_EQ(d.ComboPaper->ListCount(), 2);
    // Office has A4, the stored code 9, at index 0. Index 1 shows that a click takes the printer's
    // current paper and does not look up the stored one again.
    EXPECT_EQ(d.ComboPaper->ListIndex(), 1);   // Office's own current paper, A5

    // The rest of the form as stored.
    EXPECT_EQ(d.ComboColor->ListIndex(), 0);
    EXPECT_EQ(d.ComboDirection->ListIndex(), 0);
    EXPECT_EQ(d.ComboQuality->ListIndex(), 3);   // -4, high
    EXPECT_EQ(d.Thjj2->text(), QStringLiteral("1.5"));
    EXPECT_EQ(d.Tzoom->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.Chkpic->isChecked());
    EXPECT_EQ(d.Txtfoot->text(), QStringLiteral("本报告仅供临床参考，签字后生效。"));
    EXPECT_FLOAT_EQ(d.Fonts[3].mFontsize, 10.5f);
    EXPECT_TRUE(d.Fonts[1].mFontBold);
    // One entry for "<无>" and 23 items. With "<无>" at index 0, the list index equals the stored
    // item number, as the xm1 check below shows.
    EXPECT_EQ(d.Comboxm[0]->ListCount(), 24);
    EXPECT_EQ(d.Comboxm[0]->List(0), QStringLiteral("<无>"));
    EXPECT_EQ(d.Comboxm[0]->ListIndex(), 2);   // xm1=2
    EXPECT_EQ(d.Comboxm[16]->ListIndex(), -1);   // xm17 empty

    // A stored printer that is not installed: the current one stays chosen.
    dialog.reset();
    // Office is still current from the click above, and reopening with an unknown name must not
    // change that.
    ASSERT_TRUE(WriteIniString("printer", "mPrinter", "Gone", ini));
    EXPECT_EQ(open().cboPrinter->Text(), QStringLiteral("Office"));
}

TEST_F(PrintSet, SaveUnchangedRewritesEveryKey)
{
    // Taken before the dialog opens, so a change made by loading alone would also show up as a
    // difference.
    const QList<IniEntry> before = allKeys(ini);
    EXPECT_TRUE(value("printer", "mPrinter").isEmpty());
    Frmprintset &d = open();
    {
        ScopedMsgBoxAnswers boxes;
        // The real click, unlike a direct call of ButtnSave_Click, also tests that the button is
        // connected to its handler.
        d.ButtnSave->click();
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
    EXPECT_TRUE(Frmprintset::Bset());
    EXPECT_FALSE(d.isVisible());
    const QList<IniEntry> after = allKeys(ini);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const IniEntry &a = after[i], &b = before[i];
        // The one key that may differ: it was empty in the demo file, and Save fills in the
        // printer that the form shows. Every other text must come back character for character, so
        // a number written in another format would fail here.
        if (a.key == QLatin1String("mPrinter"))
            EXPECT_EQ(a.value, CurrentPrinterName());   // the printer shown is stored
        else
            EXPECT_EQ(a.value, b.value) << a.section.toStdString() << "/" << a.key.toStdString();
    }
    EXPECT_EQ(value("printer", "mPrinter"), QStringLiteral("Office"));
}

TEST_F(PrintSet, NoneAndUnknownItemsWriteBothSlotKeysEmpty)
{
    // The list runs from 0 to 23, so 24 names no entry and the slot loads with nothing chosen.
    ASSERT_TRUE(WriteIniString("rptxm", "xm7", "24", ini));
    Frmprintset &d = open();
    EXPECT_EQ(d.Comboxm[6]->ListIndex(), -1);
    d.Comboxm[0]->SetListIndex(0);   // "<无>"
    // Choosing "<无>" drops the choice altogether, so a slot set to none and a slot with an unknown
    // item end in the same state, index -1, and are saved alike.
    EXPECT_EQ(d.Comboxm[0]->ListIndex(), -1);
    EXPECT_TRUE(d.Comboxm[0]->Text().isEmpty());
    d.Comboxm[16]->SetListIndex(5);   // an empty slot given item 5
    d.ButtnSave_Click();
    ASSERT_TRUE(Frmprintset::Bset());
    for (const char *key : {"xm1", "id1", "xm7", "id7"})
        EXPECT_EQ(value("rptxm", QString::fromLatin1(key)), QString()) << key;
    EXPECT_EQ(value("rptxm", "xm17"), QStringLiteral("5"));
    EXPECT_EQ(value("rptxm", "id17"), QStringLiteral("5"));   // item 5 shows field 5
    // A slot that was not touched keeps its item, so the emptying stays limited to the slots
    // without a choice.
    EXPECT_EQ(value("rptxm", "xm2"), QStringLiteral("3"));
}

TEST_F(PrintSet, ChecksBeforeSaving)
{
    // The raw bytes are compared after each refused save, which also catches a partial write or a
    // reordered key.
    const QByteArray stored = ReadFileBytes(ini);
    struct Check {
        const char *control;
        const char *typed;   // a box's text; nullptr: the list has no entry chosen
        const char *message;
        const char *title;
    };
    // Each row spoils one control of an otherwise valid form, so exactly one message is expected.
    // The texts include near-numbers that a lenient parser could let through, such as "nan",
    // "1,5", "3mm" and "4 0". The last two rows are numbers, but lie outside the zoom range: 0 is
    // excluded and 5.5 is above 5.
    const Check checks[] = {
        {"cboPrinter", nullptr, "请选择正确的打印机", "设置错误"},
        {"ComboPaper", nullptr, "请选择正确的打印纸张", "设置错误"},
        {"ComboColor", nullptr, "请选择正确的打印颜色模式设置", "设置错误"},
        {"ComboDirection", nullptr, "请选择正确的打印方向设置", "设置错误"},
        {"ComboQuality", nullptr, "请选择正确的打印质量设置", "设置错误"},
        {"Ttop", "", "上边距应该为数字", "错误"},
        {"Tbotton", "1,5", "下边距应该为数字", "错误"},
        {"Tleft", "abc", "左边距应该为数字", "错误"},
        {"Tright", "-", "右边距应该为数字", "错误"},
        {"Thjj", "3mm", "行间距应该为数字", "错误"},
        {"Thjj2", "x", "行间距应该为数字", "错误"},
        {"Tdjj1", "一", "段距一应该为数字", "错误"},
        {"Tdjj2", "4..", "段距二应该为数字", "错误"},
        {"Tdjj3", "word", "段距三应该为数字", "错误"},
        {"Tdjj4", "nan", "段距四应该为数字", "错误"},
        {"Tpicwidth", "4 0", "图片大小应该为数字", "错误"},
        {"Tzoom", "1%", "预览倍数应该为数字", "错误"},
        {"Tzoom", "0", "预览倍数应该为大于0且不大于5的数字", "错误"},
        {"Tzoom", "5.5", "预览倍数应该为大于0且不大于5的数字", "错误"},
    };
    for (const Check &c : checks) {
        SCOPED_TRACE(std::string(c.control) + " " + (c.typed ? c.typed : "(none)"));
        Frmprintset &d = open();
        // The lookup goes by object name, so renaming a control in the dialog breaks its row here.
        QWidget *control = d.findChild<QWidget *>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        if (auto *list = qobject_cast<ComboBox *>(control)) {
            // Typing into the list's text leaves no entry chosen.
            list->SetText(QStringLiteral("键入的文字"));
            ASSERT_EQ(list->ListIndex(), -1);
        } else {
            qobject_cast<QLineEdit *>(control)->setText(QString::fromUtf8(c.typed));
        }
        // Installed after the form has loaded, so the count below covers the messages of the save
        // alone.
        ScopedMsgBoxAnswers boxes;
        d.ButtnSave_Click();
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.requests()[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
        // The refusal must lead the user to the faulty control. Asking the dialog for its
        // focusWidget works even when the window is not the active one.
        EXPECT_EQ(d.focusWidget(), control);
        // The whole wrong text is selected so that typing replaces it. For the empty Ttop row both
        // sides are empty.
        if (auto *box = qobject_cast<QLineEdit *>(control))
            EXPECT_EQ(box->selectedText(), box->text());
        else
            EXPECT_EQ(qobject_cast<ComboBox *>(control)->SelText(), QStringLiteral("键入的文字"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(Frmprintset::Bset());
        EXPECT_EQ(ReadFileBytes(ini), stored);
        // Ends this round's dialog before the next row opens a form with the stored, valid values.
        dialog.reset();
    }

    // Blanks around a number pass and are stored as typed.
    Frmprintset &d = open();
    d.Ttop->setText(QStringLiteral(" 12 "));
    // The upper limit itself is allowed, in contrast to the 5.5 refused above.
    d.Tzoom->setText(QStringLiteral("5"));
    d.ButtnSave_Click();
    EXPECT_TRUE(Frmprintset::Bset());
    // The raw bytes are searched because reading the key through the ini functions drops the
    // blanks around a value and would hide them.
    EXPECT_TRUE(ReadFileBytes(ini).contains("bTop= 12 \r\n"));
    EXPECT_EQ(value("parameter", "Zoom"), QStringLiteral("5"));
}

TEST_F(PrintSet, QuitAndTheCloseBox)
{
    const QByteArray stored = ReadFileBytes(ini);
    Frmprintset &d = open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
    EXPECT_TRUE(d.isVisible());   // Escape closes nothing
    // Choosing a printer takes effect at once and is not part of the save. Quit throws away the
    // typed margin but does not undo this choice.
    d.cboPrinter->SetListIndex(1);
    d.Ttop->setText(QStringLiteral("30"));
    d.ButtnQuit->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(Frmprintset::Bset());
    EXPECT_EQ(ReadFileBytes(ini), stored);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Ward"));   // the choice stays

    // The close box after an earlier Save leaves Bset as Save set it.
    dialog.reset();
    // Sets Bset to true through a real save, so that the next dialog can show whether opening or
    // closing changes it.
    open().ButtnSave_Click();
    ASSERT_TRUE(Frmprintset::Bset());
    dialog.reset();
    open().close();
    EXPECT_TRUE(Frmprintset::Bset());

    // ShowFrmprintset returns Bset as the dialog left it.
    SetFrmprintsetRunner([](Frmprintset *f) { f->ButtnQuit_Click(); });
    // Bset is still true from the save above, and the close box has just been shown to keep it.
    // The false result therefore comes from Quit itself.
    EXPECT_FALSE(ShowFrmprintset(nullptr, ColorsOfSkin(2)));
    SetFrmprintsetRunner([](Frmprintset *f) { f->ButtnSave_Click(); });
    EXPECT_TRUE(ShowFrmprintset(nullptr, ColorsOfSkin(2)));
    SetFrmprintsetRunner([](Frmprintset *) {});   // the close box
    // True here is left over from the Save one call earlier: a caller cannot tell from the result
    // alone whether this dialog was saved or merely closed.
    EXPECT_TRUE(ShowFrmprintset(nullptr, ColorsOfSkin(2)));
    // The runner stays set beyond this test, so it has to be taken out again.
    SetFrmprintsetRunner(nullptr);
}

TEST_F(PrintSet, FileThatCannotBeWrittenKeepsTheDialogOpen)
{
    // The form is loaded while the file is still there, so the error below comes from saving and
    // not from loading.
    Frmprintset &d = open();
    d.Ttop->setText(QStringLiteral("30"));
    // A folder in the file's place: no one can write it.
    ASSERT_TRUE(QFile::rename(ini, ini + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkdir(ini));
    ScopedMsgBoxAnswers boxes;
    d.ButtnSave_Click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("设置保存失败：") + QDir::toNativeSeparators(ini));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(Frmprintset::Bset());
    // The failed save must not have removed or replaced what stands at the path.
    EXPECT_TRUE(QFileInfo(ini).isDir());
}

// "s/mm²" in the footer note would be stored and printed as "s/mm": a value
// the settings file cannot hold, typed or chosen, refuses the whole save.
TEST_F(PrintSet, ValuesOutsideTheCodePageAreRefusedAndNothingIsWritten)
{
    const QByteArray before = ReadFileBytes(ini);
    for (const OutsideCodePage936 &c : OutsideCodePage936Values()) {
        // Two routes to the same refusal: text typed into a box, and a font name that comes from
        // the chooser.
        for (int field = 0; field < 2; ++field) {
            SCOPED_TRACE(std::string(c.value) + (field == 0 ? " in the footer note" : " as a font name"));
            ScopedChooserAnswers choosers;
            Frmprintset &d = open();
            if (field == 0) {
                d.Txtfoot->setText(QString::fromUtf8(c.value));
            } else {
                FontChoice chosen;
                chosen.name = QString::fromUtf8(c.value);
                chosen.size = 12;
                choosers.push(ChooserAnswer::ChooseFont(chosen));
                d.ChooseFont(9);
                // The name is accepted into the form without complaint. The check happens at Save,
                // and this line makes sure there is something for it to refuse.
                ASSERT_EQ(d.Fonts[9].mFontname, chosen.name);
            }
            ScopedMsgBoxAnswers boxes;
            d.ButtnSave->click();
            ASSERT_EQ(boxes.requests().size(), 1);
            EXPECT_EQ(boxes.requests()[0].text, CodePage936Refusal(c));
            EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(boxes.requests()[0].icon(), Msg::Critical);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(Frmprintset::Bset());
            // The other keys on the form were all valid, yet none may be written: one bad value
            // stops the whole save.
            EXPECT_EQ(ReadFileBytes(ini), before);
        }
    }
}

TEST_F(PrintSet, CaptionsNotReadLeaveTheLayoutAsStored)
{
    // Without this table the item captions cannot be loaded, which leaves the slot lists empty.
    ASSERT_EQ(ExecuteSql(QStringLiteral("drop table MR_bgxm"), {}).errorNumber, 0);
    QList<IniEntry> layout;
    for (const IniEntry &e : allKeys(ini))
        if (e.section == QLatin1String("rptxm"))
            layout << e;
    // Set up before open() because the message is expected during loading. The responder stays in
    // place for the save as well.
    ScopedMsgBoxAnswers boxes;
    Frmprintset &d = open();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral("MR_bgxm"))) << boxes.requests()[0].text.toStdString();
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("错误"));
    // With empty lists no slot has a choice, a state that otherwise makes Save write empty slot
    // keys. Here that would wipe the stored layout, so the rptxm keys must stay as they were while
    // the other keys are still written.
    EXPECT_EQ(d.Comboxm[0]->ListCount(), 0);
    d.Ttop->setText(QStringLiteral("12"));
    d.ButtnSave_Click();
    ASSERT_TRUE(Frmprintset::Bset());
    EXPECT_EQ(value("parameter", "bTop"), QStringLiteral("12"));
    for (const IniEntry &e : layout)
        EXPECT_EQ(value("rptxm", e.key), e.value) << e.key.toStdString();
}

TEST_F(PrintSet, FontsAndRuleColour)
{
    ScopedChooserAnswers choosers;
    Frmprintset &d = open();
    // A copy and not a reference, since the chooser works on the array element itself.
    const PrintFont before = d.Fonts[6];
    // With no answer pushed, the chooser counts as cancelled. The request still records the font
    // it was opened with.
    d.FontButtons[6]->click();   // cancelled
    ASSERT_EQ(choosers.requests().size(), 1);
    EXPECT_EQ(choosers.requests()[0].kind, ChooserRequest::Font);
    EXPECT_EQ(choosers.requests()[0].font.name, QStringLiteral("宋体"));
    EXPECT_EQ(choosers.requests()[0].font.size, 11);
    EXPECT_EQ(d.Fonts[6].mFontsize, before.mFontsize);
    EXPECT_EQ(d.Fonts[6].mFontname, before.mFontname);

    FontChoice chosen;
    chosen.name = QStringLiteral("黑体");
    chosen.size = 14.25;
    chosen.color = 0x0000FF;
    chosen.italic = true;
    chosen.underline = true;
    choosers.push(ChooserAnswer::ChooseFont(chosen));
    d.ChooseFont(6);
    d.ChooseFont(0);    // no such font: no chooser
    d.ChooseFont(10);
    // One request from the cancelled click and one from the accepted choice. Indexes 0 and 10 lie
    // outside the fonts 1 to 9 and add none.
    EXPECT_EQ(choosers.requests().size(), 2);

    // The single pushed answer was used up by ChooseFont(6), so this chooser is cancelled again.
    d.LineSet->click();   // cancelled
    EXPECT_EQ(d.LineColor, 0);
    choosers.push(ChooserAnswer::ChooseColor(0x123456));
    d.LineSet_Click();
    EXPECT_EQ(d.LineColor, 0x123456);
    EXPECT_EQ(choosers.requests().last().kind, ChooserRequest::Color);

    d.ButtnSave_Click();
    ASSERT_TRUE(Frmprintset::Bset());
    EXPECT_EQ(value("font6", "mFontname"), QStringLiteral("黑体"));
    EXPECT_EQ(value("font6", "mFontsize"), QStringLiteral("14.25"));
    // Colours are stored as decimal numbers: 0x0000FF becomes 255, and the line colour 0x123456
    // below becomes 1193046.
    EXPECT_EQ(value("font6", "mforecolor"), QStringLiteral("255"));
    EXPECT_EQ(value("font6", "mFontBold"), QStringLiteral("False"));
    EXPECT_EQ(value("font6", "mFontItalic"), QStringLiteral("True"));
    EXPECT_EQ(value("font6", "mFontUnderline"), QStringLiteral("True"));
    // A font that was not chosen keeps its stored size, including the fraction.
    EXPECT_EQ(value("font3", "mFontsize"), QStringLiteral("10.5"));
    EXPECT_EQ(value("parameter", "LineColor"), QString::number(0x123456));
}

TEST_F(PrintSet, FooterNoteKeepsWhatTheFileGivesBack)
{
    Frmprintset &d = open();
    d.Txtfoot->setFocus();
    // The first key typed replaces the loaded note, so the final text holds nothing but the typed
    // characters.
    d.Txtfoot->selectAll();
    for (int i = 0; i < 80; ++i) {   // 160 bytes of "注", typed
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x6CE8)));
        QApplication::sendEvent(d.Txtfoot, &key);
    }
    // The limit counts bytes of the code page and not characters. Each "注" takes two bytes, so 71
    // of the 80 fit, 71 * 2 = 142, and the remaining keys are ignored.
    EXPECT_EQ(ToCodePage936(d.Txtfoot->text()).size(), 142);
    d.ButtnSave_Click();
    ASSERT_TRUE(Frmprintset::Bset());
    EXPECT_EQ(value("parameter", "rptfoot"), QString(71, QChar(0x6CE8)));
}

// Skin 2 is the one open() passes to the dialog, so each expected colour is taken from that skin
// and not written as a number.
TEST_F(PrintSet, ThemeColours)
{
    Frmprintset &d = open();
    EXPECT_EQ(d.Pictool->BackColor(), std::uint32_t(ColorsOfSkin(2).ToolbarBackColor));
    for (HvButton *b : {d.ButtnSave, d.ButtnQuit}) {
        EXPECT_EQ(b->bordercolor(), ColorsOfSkin(2).LineColor);
        EXPECT_EQ(b->colorfnormal(), ColorsOfSkin(2).ButtonTextColor);
        EXPECT_EQ(b->colorfmove(), ColorsOfSkin(2).ButtonHotTextColor);
        // The two hot colours change places between states: pnormal and tdown use ButtonHotColor,
        // while tnormal and pmove use ButtonHotColor2.
        EXPECT_EQ(b->colorpnormal(), ColorsOfSkin(2).ButtonHotColor);
        EXPECT_EQ(b->colortnormal(), ColorsOfSkin(2).ButtonHotColor2);
        EXPECT_EQ(b->colorpmove(), ColorsOfSkin(2).ButtonHotColor2);
        EXPECT_EQ(b->colortdown(), ColorsOfSkin(2).ButtonHotColor);
    }
    // The font buttons keep their own white faces.
    EXPECT_EQ(d.FontButtons[1]->colorpnormal(), 0xFFFFFF);
    EXPECT_EQ(d.FontButtons[1]->colorpmove(), 0xE0E0E0);
    EXPECT_EQ(d.FontButtons[1]->borderstyleout(), 0);
    // The caption bands: the last gradient row is band colour A.
    const QImage &band = d.Picfont->Image();
    // Rows count from 0, so the last row of a band BarHeight high is BarHeight - 1. The middle
    // column keeps clear of the picture's side edges.
    EXPECT_EQ(band.pixelColor(band.width() / 2, ColorsOfSkin(2).BarHeight - 1), VbColor(std::uint32_t(ColorsOfSkin(2).BandColorA)));
}
