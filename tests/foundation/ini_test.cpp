/*
 * Checks the ini readers and writers against the bytes on disk as well as the values read back, so
 * line ends, key order and GBK encoding are pinned too. Each test that touches a file works in its
 * own temporary folder. WriteIniString and WriteIniStrings only return whether the write worked,
 * while SaveIniSettings also refuses values that would not survive the round trip and reports
 * through an IniSaveOutcome. Two limits run through the tests: what code page 936 can hold, and
 * the 143 bytes that ReadIniString hands back.
 */
#include "codepage.h"
#include "ini.h"
#include "outsidecodepage.h"
#include "tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(Ini, MissingFileReadsDefaultAndCreatesNothing)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    EXPECT_EQ(ReadIniString("system", "hname", "", file), "");
    EXPECT_EQ(ReadIniString("system", "hname", "dflt", file), "dflt");
    // Reading must not create the file as a side effect; a missing file counts as one without the
    // key.
    EXPECT_FALSE(QFile::exists(file));
}

TEST(Ini, WriteCreatesFileSectionAndKeyWithCrLf)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    WriteIniString("system", "skinid", "2", file);
    EXPECT_EQ(ReadFileBytes(file), QByteArray("[system]\r\nskinid=2\r\n"));
    WriteIniString("system", "listindex", "3", file);
    WriteIniString("input", "dir", "/data/dcm", file);
    WriteIniString("SYSTEM", "SkinId", "1", file);   // names match without regard to case
    // The write to SYSTEM/SkinId replaces the value in place and keeps the spelling already in the
    // file. listindex goes to the end of its own section, and a new section is set off by an empty
    // line.
    EXPECT_EQ(ReadFileBytes(file),
              QByteArray("[system]\r\nskinid=1\r\nlistindex=3\r\n\r\n[input]\r\ndir=/data/dcm\r\n"));
    EXPECT_EQ(ReadIniString("System", "LISTINDEX", "", file), "3");
}

TEST(Ini, EmptyValueReadsAsDefaultLikeAMissingKey)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    // Bare line feeds, and blanks around the key and the value, are accepted on reading: the last
    // line yields ws1 under the key machine.
    WriteFileBytes(file, "[system]\nhname=\nmachine = ws1 \n");
    EXPECT_EQ(ReadIniString("system", "hname", "", file), "");
    EXPECT_EQ(ReadIniString("system", "hname", "x", file), "x");
    EXPECT_EQ(ReadIniString("system", "machine", "", file), "ws1");
    EXPECT_EQ(ReadIniString("other", "machine", "", file), "");
}

TEST(Ini, LongValuesAreCutAt143Bytes)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    const QString ascii(200, QChar('a'));
    WriteIniString("s", "k", ascii, file);
    EXPECT_EQ(ReadIniString("s", "k", "", file), QString(143, QChar('a')));
    WriteIniString("s", "k", QString(144, QChar('b')), file);
    EXPECT_EQ(ReadIniString("s", "k", "", file).size(), 143);
    // 80 Chinese characters are 160 bytes: 71 whole characters remain.
    const QString chinese = QString(80, QChar(0x533B));
    // All 160 bytes reach the file; the cut is made on reading. 143 bytes hold 71 pairs (142
    // bytes), and the odd last byte is half a character, which is dropped instead of decoded.
    WriteIniString("s", "c", chinese, file);
    EXPECT_EQ(ReadIniString("s", "c", "", file), QString(71, QChar(0x533B)));
    // The whole reader keeps every byte.
    EXPECT_EQ(ReadIniStringWhole("s", "c", "", file), chinese);
    EXPECT_EQ(ReadIniStringWhole("s", "missing", "d", file), "d");
}

TEST(Ini, ChineseValueIsStoredAsGbkAndReadBackUnchanged)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    const QString name = QString::fromUtf8("北京市第一人民医院");
    WriteIniString("system", "hname", name, file);
    // A round trip alone would also pass with UTF-8 on disk, so the raw bytes are looked at.
    EXPECT_TRUE(ReadFileBytes(file).contains(ToCodePage936(name)));
    EXPECT_EQ(ToCodePage936(QString::fromUtf8("医")), QByteArray("\xD2\xBD"));
    // Every ASCII byte, NUL and DEL too, passes both ways as it is, also beside GBK.
    QByteArray ascii(128, Qt::Uninitialized);
    // Filled by index because the array starts with NUL, where a C string would already end.
    for (int i = 0; i < 128; ++i)
        ascii[i] = char(i);
    EXPECT_EQ(FromCodePage936(ascii), QString::fromLatin1(ascii));
    EXPECT_EQ(ToCodePage936(QString::fromLatin1(ascii)), ascii);
    EXPECT_EQ(FromCodePage936(ascii + "\xD2\xBD"), QString::fromLatin1(ascii) + QChar(0x533B));
    EXPECT_EQ(ReadIniString("system", "hname", "", file), name);
}

TEST(Ini, ReplacingAKeyKeepsTheRestOfTheFile)
{
    TempProgramFolder folder;
    const QString file = folder.file("fwqxx.ini");
    // The comment line, the order of keys and the missing empty line before [other] must all
    // survive. The user value grows from 2 to 6 bytes, so what follows has to move.
    WriteFileBytes(file, "; installer\r\n[system]\r\ndns=mri\r\nuser=sa\r\n[other]\r\nx=1\r\n");
    WriteIniString("system", "user", "doctor", file);
    EXPECT_EQ(ReadFileBytes(file), QByteArray("; installer\r\n[system]\r\ndns=mri\r\nuser=doctor\r\n[other]\r\nx=1\r\n"));
}

TEST(Ini, SectionNameWhoseGbkTrailByteIsABracket)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    // "綸" is BE 5D in GBK: its second byte is ']' and must not end the name.
    const QString section = QString::fromUtf8("数綸");
    // Without a ']' byte in the encoded name the rest of the test would prove nothing, hence the
    // fatal check.
    ASSERT_TRUE(ToCodePage936(section).contains(']'));
    WriteIniString(section, "k", "1", file);
    // The second write has to find the section the first one made. A name cut at the 5D byte would
    // not match, and a second section would turn up in the bytes checked below.
    WriteIniString(section, "k", "2", file);
    EXPECT_EQ(ReadIniString(section, "k", "", file), "2");
    EXPECT_EQ(ReadIniString(QString::fromUtf8("数"), "k", "", file), "");
    EXPECT_EQ(ReadFileBytes(file), "[" + ToCodePage936(section) + "]\r\nk=2\r\n");
}

TEST(Ini, WriteIntoAFolderThatIsARegularFileIsReported)
{
    // Running as root, a read-only folder would still be writable: a regular
    // file in the folder's place fails for everyone.
    TempProgramFolder folder;
    const QString notAFolder = folder.file("plain");
    WriteFileBytes(notAFolder, "x");
    const QString file = notAFolder + "/options.ini";
    EXPECT_FALSE(WriteIniString("system", "hname", "a", file));
    EXPECT_FALSE(WriteIniStrings(file, {{"system", "hname", "a"}}));

    // The two writers above give plain false; SaveIniSettings adds a text for the user that names
    // the path.
    const IniSaveOutcome outcome = SaveIniSettings(file, {{"system", "hname", "a"}, {"system", "machine", "b"}});
    EXPECT_FALSE(outcome.saved());
    EXPECT_EQ(outcome.message, QString::fromUtf8("设置保存失败：") + file);
    EXPECT_EQ(ReadFileBytes(notAFolder), QByteArray("x"));
}

TEST(Ini, SeveralKeysWrittenAtOnceAsSingleWritesWouldWriteThem)
{
    TempProgramFolder folder;
    const QString one = folder.file("one.ini"), many = folder.file("many.ini");
    // The entries cover a new section, a new key in the existing [input], and system/hname given
    // twice in different case: the later value wins, as it does with writes one after the other.
    const QList<IniEntry> entries{{"system", "hname", "医院"}, {"input", "dir", "/d"}, {"SYSTEM", "HNAME", "新"},
                                  {"system", "machine", "m1"}};
    WriteFileBytes(one, "; kept\r\n[input]\r\nsevrip=1.2.3.4\r\n");
    WriteFileBytes(many, ReadFileBytes(one));
    for (const IniEntry &e : entries)
        EXPECT_TRUE(WriteIniString(e.section, e.key, e.value, one));
    const IniSaveOutcome outcome = SaveIniSettings(many, entries);
    EXPECT_TRUE(outcome.saved()) << qPrintable(outcome.message);
    EXPECT_EQ(ReadFileBytes(many), ReadFileBytes(one));
    EXPECT_EQ(ReadIniString("system", "hname", "", many), QString::fromUtf8("新"));
}

// Characters that code page 936 cannot hold would be lost on the way into the
// file: the save is refused whole, naming them, and the file stays as it was.
TEST(Ini, ValuesOutsideCodePage936AreRefusedAndNothingIsWritten)
{
    std::vector<OutsideCodePage936> refused = OutsideCodePage936Values();
    refused.push_back({"鿏", "鿏 (U+9FCF)"});               // a late ideograph of the basic plane
    // ½ occurs twice in the value but once in the refusal, which lists the characters in order of
    // first appearance.
    refused.push_back({"½•½", "½ (U+00BD)、• (U+2022)"});
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    const QByteArray before = "; kept\r\n[system]\r\nhname=\xC8\xCA\xBA\xCD\r\nmachine=WS-A\r\n";
    for (const OutsideCodePage936 &c : refused) {
        SCOPED_TRACE(c.value);
        WriteFileBytes(file, before);
        const QString value = QString::fromUtf8(c.value);
        // The first entry could be stored by itself. Finding the old machine value afterwards
        // shows that one refused entry holds back the whole batch.
        const IniSaveOutcome outcome =
            SaveIniSettings(file, {{"system", "machine", "WS-B"}, {"system", "hname", value}});
        EXPECT_FALSE(outcome.saved());
        EXPECT_EQ(outcome.message, CodePage936Refusal(c));
        EXPECT_EQ(ReadFileBytes(file), before);
    }
    // Held by code page 936, so saved and read back as typed.
    for (const char *held : {"仁和医院", "€ 12", "é·—", "ー", "WS-B", ""}) {
        SCOPED_TRACE(held);
        const QString value = QString::fromUtf8(held);
        EXPECT_TRUE(CharactersOutsideCodePage936(value).isEmpty());
        EXPECT_TRUE(SaveIniSettings(file, {{"system", "hname", value}}).saved());
        EXPECT_EQ(ReadIniString("system", "hname", "", file), value);
    }
}

TEST(Ini, AValueReadsBackWholeUpTo143Bytes)
{
    // The limit counts encoded bytes, not characters, and 143 itself is still accepted.
    EXPECT_TRUE(IniValueReadsWhole(QString(143, QChar('a'))));
    EXPECT_FALSE(IniValueReadsWhole(QString(144, QChar('a'))));
    // 71 Chinese characters and one ASCII character are 143 bytes; 72 are 144.
    EXPECT_TRUE(IniValueReadsWhole(QString(71, QChar(0x533B)) + QChar('a')));
    EXPECT_FALSE(IniValueReadsWhole(QString(72, QChar(0x533B))));
}

// A value longer than a reader takes would come back cut: the save is refused
// and the file is left as it was; at the limit it is saved and read back whole.
TEST(Ini, ASaveRefusesAValueLongerThanAReaderTakes)
{
    TempProgramFolder folder;
    const QString file = folder.file("options.ini");
    const QByteArray before = "[system]\r\nhname=A\r\n";
    const struct {
        QString value;
        bool saved;
    } cases[] = {
        {QString(143, QChar('a')), true},
        {QString(71, QChar(0x533B)) + QChar('a'), true},
        {QString(144, QChar('a')), false},
        {QString(72, QChar(0x533B)), false},
    };
    for (const auto &c : cases) {
        // The trace shows characters, not bytes: 71 Chinese plus one ASCII character and 72
        // Chinese characters both print 72, yet take 143 and 144 bytes, on either side of the
        // limit.
        SCOPED_TRACE(c.value.size());
        WriteFileBytes(file, before);
        const IniSaveOutcome outcome =
            SaveIniSettings(file, {{"system", "machine", "WS-B"}, {"system", "hname", c.value}});
        EXPECT_EQ(outcome.saved(), c.saved);
        if (c.saved) {
            EXPECT_EQ(ReadIniString("system", "hname", "", file), c.value);
        } else {
            EXPECT_EQ(outcome.message, QStringLiteral("设置文件每项只能保存143个字节（约71个汉字），以下内容太长：\r\n")
                                           + c.value + QStringLiteral("\r\n设置没有保存。"));
            EXPECT_EQ(ReadFileBytes(file), before);
        }
    }
}
