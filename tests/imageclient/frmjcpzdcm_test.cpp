/*
 * Drives the image receive settings dialog against an options.ini in a temporary folder. The
 * fixture gives each test a new folder, the same starting file and a recorder that answers message
 * boxes. The dialog takes its values from the file when it is made; the tests then fill its three
 * boxes, click save or quit, and compare messages, focus, the file and the folders on disk. A
 * refused save must leave both the file and the disk as they were.
 */
#include "frmjcpzdcm.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "codepage.h"
#include "ini.h"
#include "msgbox.h"
#include "outsidecodepage.h"
#include "tempfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Besides the three keys of the dialog the file holds another key in the same section and two
// other sections, so a save that drops or reorders anything shows in the byte comparison.
const QByteArray kOptions = "[system]\r\nskinid=2\r\n[input]\r\nsevrip=10.0.0.9\r\nsevrport=100\r\n"
                            "dir=/old\r\nother=kept\r\n[printer]\r\nname=x\r\n";

class FrmJCpzdcmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder has to be set before a dialog is made, because the constructor
        // already reads options.ini from it.
        SetProgramFolder(folder.path());
        options = folder.file(QStringLiteral("options.ini"));
        WriteFileBytes(options, kOptions);
    }
    QString folder_(const QString &name) const { return folder.file(name); }

    TempProgramFolder folder;
    QString options;
    ScopedMsgBoxAnswers answers;
};

TEST_F(FrmJCpzdcmTest, LoadsTheThreeKeys)
{
    FrmJCpzdcm dialog(ColorsOfSkin(0));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图象接收设置"));
    EXPECT_EQ(dialog.Text1->Text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(dialog.Text2->Text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.Text3->Text(), QStringLiteral("/old"));
    EXPECT_EQ(dialog.ButtnQuit->Caption(), QStringLiteral("退 出"));
    EXPECT_EQ(dialog.ButtnSave->Caption(), QStringLiteral("保 存"));
}

// Each row is built to fail at one check, and later boxes may be wrong as well: "letters" also has
// no folder, yet only the port is reported. The row that saves comes last.
TEST_F(FrmJCpzdcmTest, ChecksInOrderAndSavesOnlyTheThreeKeys)
{
    WriteFileBytes(folder.file(QStringLiteral("afile")), "x");
    const QString made = folder.file(QStringLiteral("new/dcm/here"));
    const struct {
        const char *name;
        QString ip, port, dir;
        QString message;      // empty: saved
        // For "no port" this is Text3, the box that has the focus before the click.
        const char *focus;    // the box with the focus after the message
        bool selected;        // its whole text selected
    } rows[] = {
        {"all empty", "", "", "", QStringLiteral("服务器IP不能为空"), "Text1", false},
        {"no port", "h", "", "", QStringLiteral("端口号不能为空"), "Text3", false},
        {"letters", "h", "1a", "", QStringLiteral("端口号应该为数字"), "Text2", true},
        {"port 0", "h", "0.5", "/tmp", QStringLiteral("端口号应该为数字"), "Text2", true},
        {"port too large", "h", "65536", "/tmp", QStringLiteral("端口号应该为数字"), "Text2", true},
        {"no folder", " ", " 1e2 ", "", QStringLiteral("图像接收目录不能为空"), "Text3", false},
        {"a file", "h", "100", folder.file(QStringLiteral("afile")),
         QStringLiteral("图像接收目录不正确，请重新输入"), "Text3", true},
        {"below a file", "h", "100", folder.file(QStringLiteral("afile/sub")),
         QStringLiteral("图像接收目录不正确，请重新输入"), "Text3", true},
        {"saved, folder made", "seridan.local", "1e2", made, QString(), nullptr, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The file and the recorder are reset for each row, so a row cannot pass on what an
        // earlier one left behind.
        WriteFileBytes(options, kOptions);
        answers.clear();
        // The dialog may be deleted once it has closed. QPointer then turns null, and the checks
        // after a save accept a deleted dialog as well as a hidden one.
        QPointer<FrmJCpzdcm> dialog = new FrmJCpzdcm(ColorsOfSkin(0));
        dialog->show();
        dialog->Text1->SetText(row.ip);
        dialog->Text2->SetText(row.port);
        dialog->Text3->SetText(row.dir);
        // Gives the focus a known place before the click, so the expected box does not depend on
        // the order in which the texts were set.
        dialog->Text3->SetFocus();
        dialog->ButtnSave->Click();
        if (!row.message.isEmpty()) {
            // Exactly one message: checking stops at the first fault.
            ASSERT_EQ(answers.requests().size(), 1);
            EXPECT_EQ(answers.requests()[0].text, row.message);
            EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
            ASSERT_TRUE(dialog);
            auto *box = dialog->findChild<HvTextBox *>(QString::fromLatin1(row.focus));
            EXPECT_EQ(dialog->focusWidget(), box);
            EXPECT_EQ(box->selectedText(), row.selected ? box->Text() : QString());
            EXPECT_EQ(ReadFileBytes(options), kOptions);
            delete dialog;
            continue;
        }
        EXPECT_EQ(answers.requests().size(), 0);
        EXPECT_FALSE(dialog && dialog->isVisible());
        // None of the three levels new/dcm/here existed before, so saving has to create the whole
        // path.
        EXPECT_TRUE(QFileInfo(made).isDir());
        // The expected file is the starting file with three values exchanged. The port is stored
        // as typed, 1e2, and not as 100.
        QByteArray expected = kOptions;
        expected.replace("sevrip=10.0.0.9", "sevrip=seridan.local")
            .replace("sevrport=100", "sevrport=1e2")
            .replace("dir=/old", "dir=" + made.toUtf8());
        EXPECT_EQ(ReadFileBytes(options), expected);
    }
}

TEST_F(FrmJCpzdcmTest, QuitWritesNothingAndAFailedWriteKeepsTheDialogOpen)
{
    {
        QPointer<FrmJCpzdcm> dialog = new FrmJCpzdcm(ColorsOfSkin(0));
        dialog->show();
        dialog->Text1->SetText(QStringLiteral("changed"));
        dialog->ButtnQuit->Click();
        EXPECT_FALSE(dialog && dialog->isVisible());
        EXPECT_EQ(ReadFileBytes(options), kOptions);
    }
    // options.ini cannot be replaced: a folder stands in its place.
    QFile::remove(options);
    // The folder is given a child so that it is not empty: it can then neither be removed as an
    // empty folder nor be replaced by a rename.
    ASSERT_TRUE(QDir().mkpath(options + QStringLiteral("/x")));
    QPointer<FrmJCpzdcm> dialog = new FrmJCpzdcm(ColorsOfSkin(0));
    dialog->show();
    dialog->Text1->SetText(QStringLiteral("h"));
    dialog->Text2->SetText(QStringLiteral("100"));
    // A folder that exists, so all checks pass and the write is the only step that can fail.
    dialog->Text3->SetText(folder.path());
    dialog->ButtnSave->Click();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_TRUE(answers.requests()[0].text.startsWith(QStringLiteral("设置保存失败：")));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

TEST_F(FrmJCpzdcmTest, ValuesOutsideTheCodePageAreRefusedAndNothingIsStoredOrMade)
{
    const QString base = folder.file(QStringLiteral("recv"));
    for (const OutsideCodePage936 &c : OutsideCodePage936Values()) {
        const QString value = QString::fromUtf8(c.value);
        // The unsuitable text goes into one box at a time while the others hold acceptable values,
        // so the refusal can be traced to that box.
        for (int field = 0; field < 2; ++field) {
            SCOPED_TRACE(std::string(c.value) + (field == 0 ? " in the host" : " in the folder"));
            answers.clear();
            // With the text in the host box the folder itself is acceptable but does not exist
            // yet. That it is still missing afterwards shows that the host is checked before a
            // folder is made.
            const QString dir = base + (field == 1 ? value : QString());
            QPointer<FrmJCpzdcm> dialog = new FrmJCpzdcm(ColorsOfSkin(0));
            dialog->show();
            dialog->Text1->SetText(field == 0 ? value : QStringLiteral("h"));
            dialog->Text2->SetText(QStringLiteral("100"));
            dialog->Text3->SetText(dir);
            dialog->ButtnSave->Click();
            ASSERT_EQ(answers.requests().size(), 1);
            EXPECT_EQ(answers.requests()[0].text, CodePage936Refusal(c));
            EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(ReadFileBytes(options), kOptions);
            EXPECT_FALSE(QFileInfo::exists(dir));
            delete dialog;
        }
    }
}

// Every reader of the folder keeps its first 143 bytes in the file's code
// page; a longer folder is refused before anything is made or stored.
TEST_F(FrmJCpzdcmTest, AReceiveFolderIsStoredUpTo143Bytes)
{
    const QString prefix = folder.path() + QLatin1Char('/');
    // Bytes left for the last part of the path, counted in the code page because the limit applies
    // to stored bytes and not to characters.
    const int room = 143 - int(ToCodePage936(prefix).size());
    // A very long temporary path would leave too little room for the names built below.
    ASSERT_GT(room, 20);
    const QString tooLong = QStringLiteral("图像接收目录太长：设置文件只能保存143个字节（约71个汉字），请重新输入");
    // With room 101 the third row has one letter and 50 characters of two bytes, 101 in all; the
    // fourth has no letter and 51 characters, 102. With room 100 it is 0 and 50 against 1 and 50.
    // Different letters keep the folders apart, so one made by a saved row cannot be mistaken for
    // a refused one.
    const struct {
        const char *name;
        QString dir;
        bool saved;
    } rows[] = {
        {"143 bytes", prefix + QString(room, QChar('a')), true},
        {"144 bytes", prefix + QString(room + 1, QChar('b')), false},
        // Two bytes a character: one more than fits, even by one byte.
        {"143 bytes in Chinese", prefix + QString(room % 2, QChar('c')) + QString(room / 2, QChar(0x533B)), true},
        {"144 bytes in Chinese", prefix + QString(1 - room % 2, QChar('d')) + QString((room + 1) / 2, QChar(0x5F71)),
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Checks the arithmetic of the rows themselves, so a wrong length is not taken for a fault
        // in the dialog.
        ASSERT_EQ(ToCodePage936(row.dir).size(), row.saved ? 143 : 144);
        WriteFileBytes(options, kOptions);
        answers.clear();
        QPointer<FrmJCpzdcm> dialog = new FrmJCpzdcm(ColorsOfSkin(0));
        dialog->show();
        dialog->Text1->SetText(QStringLiteral("h"));
        dialog->Text2->SetText(QStringLiteral("100"));
        dialog->Text3->SetText(row.dir);
        dialog->ButtnSave->Click();
        if (row.saved) {
            EXPECT_TRUE(answers.requests().isEmpty());
            EXPECT_TRUE(QFileInfo(row.dir).isDir());
            // Read back through the INI reader and compared with the whole path, which would
            // reveal a value cut short.
            EXPECT_EQ(ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), options), row.dir);
            delete dialog;
            continue;
        }
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, tooLong);
        EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), dialog->Text3);
        // The refused text is kept and fully selected, so typing replaces it.
        EXPECT_EQ(dialog->Text3->selectedText(), row.dir);
        EXPECT_EQ(ReadFileBytes(options), kOptions);
        EXPECT_FALSE(QFileInfo::exists(row.dir));
        delete dialog;
    }
}

} // namespace
