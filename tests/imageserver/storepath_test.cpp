/*
 * Checks how a request text is judged complete and shown as a path, which peers an allow list
 * admits, and what the settings loader makes of an options.ini. The allow-list tests hand text
 * straight to AllowList::parse and then ask allows() about single addresses; most of them work
 * from a table of rows, and a failing row prints its own text. The settings tests go through a
 * real file: the fixture writes it in code page 936, LoadServerSettings reads it back, and the
 * test compares the port, the folder, the list and the exact problem messages. Across both groups
 * one rule is held: no list means everybody may connect, but a list that cannot be read in full
 * means nobody may.
 */
#include "codepage.h"
#include "serversettings.h"
#include "storepath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <vector>

namespace {

TEST(StorePath, RequestIsCompleteOnlyWithTheDcmEndingInAnyCase)
{
    EXPECT_TRUE(RequestLooksComplete("P1\\MR.1.dcm"));
    EXPECT_TRUE(RequestLooksComplete("P1\\MR.1.DCM"));
    // The ending alone is enough, with nothing in front of it, but the dot belongs to it: "dcm"
    // below is refused.
    EXPECT_TRUE(RequestLooksComplete(".Dcm"));
    EXPECT_FALSE(RequestLooksComplete("P1\\MR.1.dc"));
    EXPECT_FALSE(RequestLooksComplete("dcm"));
    EXPECT_FALSE(RequestLooksComplete(""));
}

TEST(StorePath, ShownPathIsStoreBackslashRequest)
{
    EXPECT_EQ(ServerPathText(QStringLiteral("/srv/store"), QStringLiteral("P1\\MR.1.dcm")),
              QStringLiteral("/srv/store\\P1\\MR.1.dcm"));
    // The backslash is put in even when the store is empty, so the request still shows as
    // "\P1\MR.1.dcm".
    EXPECT_EQ(ServerPathText(QString(), QStringLiteral("P1\\MR.1.dcm")), QStringLiteral("\\P1\\MR.1.dcm"));
}

TEST(ServerSettings, AllowListTakesAddressesAndRangesAndFailsClosed)
{
    QStringList bad;
    // A comma and a semicolon both separate entries, and IPv4 and IPv6 entries may stand in one
    // list.
    const AllowList list = AllowList::parse(QStringLiteral("127.0.0.1, 10.1.0.0/16; 2001:db8::/32"), &bad);
    EXPECT_TRUE(list.isActive());
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_TRUE(list.allows(QHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(list.allows(QHostAddress(QStringLiteral("10.1.200.3"))));
    EXPECT_TRUE(list.allows(QHostAddress(QStringLiteral("::ffff:10.1.2.3"))));
    EXPECT_TRUE(list.allows(QHostAddress(QStringLiteral("2001:db8::5"))));
    EXPECT_FALSE(list.allows(QHostAddress(QStringLiteral("10.2.0.1"))));
    EXPECT_FALSE(list.allows(QHostAddress(QStringLiteral("127.0.0.2"))));

    // Empty text gives an inactive list, which allows every peer. This is the opposite of an
    // active list without usable entries, so isActive() has to tell the two apart.
    const AllowList none = AllowList::parse(QString());
    EXPECT_FALSE(none.isActive());
    EXPECT_TRUE(none.allows(QHostAddress(QStringLiteral("192.0.2.1"))));

    // One entry that cannot be read: nobody, not everybody, and not the rest
    // of the list either (the entry may have meant to narrow it).
    for (const QString &text : {QStringLiteral("nonsense"), QStringLiteral("127.0.0.1, 10.1.0.0/16; bogus 10.0.0.0/99"),
                                QStringLiteral("127.0.0.0/8 100.64.0.0/1O")}) {
        // The same list of rejects is used for each text, so it is emptied first; otherwise the
        // rejects of an earlier text could satisfy the check below.
        bad.clear();
        const AllowList broken = AllowList::parse(text, &bad);
        EXPECT_TRUE(broken.isActive()) << text.toStdString();
        EXPECT_FALSE(bad.isEmpty()) << text.toStdString();
        EXPECT_FALSE(broken.allows(QHostAddress(QStringLiteral("127.0.0.1")))) << text.toStdString();
        EXPECT_FALSE(broken.allows(QHostAddress(QStringLiteral("10.1.2.3")))) << text.toStdString();
    }
    bad.clear();
    AllowList::parse(QStringLiteral("127.0.0.1, bogus 10.0.0.0/99"), &bad);
    EXPECT_EQ(bad, (QStringList{QStringLiteral("bogus"), QStringLiteral("10.0.0.0/99")}));
}

// Every IPv4 address is read as four decimal numbers, alone or as a range,
// whatever its zeros; a form the C library would also take (fewer parts, hex,
// one number) is an entry that cannot be read: it is handed back and the list
// lets nobody in.
TEST(ServerSettings, AllowListReadsDottedQuadsAsDecimalAndNoOtherForm)
{
    const struct {
        const char *entry;
        bool readable;
        std::vector<const char *> allowed, refused;
    } rows[] = {
        {"192.168.001.010", true, {"192.168.1.10"}, {"192.168.1.8"}},
        {"192.168.001.010/32", true, {"192.168.1.10"}, {"192.168.1.8"}},
        {"010.1.0.1", true, {"10.1.0.1"}, {"8.1.0.1"}},
        {"010.1.0.1/32", true, {"10.1.0.1"}, {"8.1.0.1"}},
        {"10.1.0.0/016", true, {"10.1.255.1"}, {"10.2.0.1", "8.1.0.1"}},
        {"10.1.0.0/255.255.0.0", true, {"10.1.255.1"}, {"10.2.0.1"}},
        {"10.1", false, {}, {"10.0.0.1", "10.1.0.0"}},
        {"10.1/32", false, {}, {"10.0.0.1", "10.1.0.0"}},
        {"0x7f000001", false, {}, {"127.0.0.1"}},
        {"0x7f000001/32", false, {}, {"127.0.0.1"}},
        {"2130706433", false, {}, {"127.0.0.1"}},
        {"2130706433/32", false, {}, {"127.0.0.1"}},
        {"0x7f.0.0.1", false, {}, {"127.0.0.1"}},
        {"127.0.0.256", false, {}, {"127.0.0.1"}},
        {"127.0.0.1.1", false, {}, {"127.0.0.1"}},
        {"127..0.1", false, {}, {"127.0.0.1"}},
        {"127.0.0.1/", false, {}, {"127.0.0.1"}},
        {"127.0.0.1/33", false, {}, {"127.0.0.1"}},
        {"127.0.0.0/255.0.255.0", false, {}, {"127.0.0.1"}},
        {"127.0.0.1/0x20", false, {}, {"127.0.0.1"}},
    };
    for (const auto &row : rows) {
        const QString entry = QString::fromLatin1(row.entry);
        QStringList bad;
        const AllowList list = AllowList::parse(entry, &bad);
        EXPECT_TRUE(list.isActive()) << row.entry;
        // An unreadable entry is handed back exactly as written, with its prefix or mask, so the
        // message can quote what the user typed.
        EXPECT_EQ(bad, row.readable ? QStringList() : QStringList{entry}) << row.entry;
        for (const char *peer : row.allowed)
            EXPECT_TRUE(list.allows(QHostAddress(QString::fromLatin1(peer)))) << row.entry << " / " << peer;
        for (const char *peer : row.refused)
            EXPECT_FALSE(list.allows(QHostAddress(QString::fromLatin1(peer)))) << row.entry << " / " << peer;
        // Beside an entry that lets everybody in, an entry that cannot be read still lets nobody in.
        if (!row.readable) {
            const AllowList spoilt = AllowList::parse(entry + QStringLiteral(", 0.0.0.0/0"));
            for (const char *peer : row.refused)
                EXPECT_FALSE(spoilt.allows(QHostAddress(QString::fromLatin1(peer)))) << row.entry << " / " << peer;
        }
    }
}

// An IPv4 address and its IPv4-mapped IPv6 form are one address, whichever
// way the entry or the peer is written; other IPv6 addresses are not.
TEST(ServerSettings, AllowListComparesMappedAddressesAsTheirIPv4Address)
{
    const struct {
        const char *entries;
        const char *peer;
        bool allowed;
    } rows[] = {
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.1", true},
        {"::FFFF:7f00:1", "127.0.0.1", true},
        {"127.0.0.1", "::ffff:127.0.0.1", true},
        {"::ffff:127.0.0.1", "127.0.0.2", false},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.2", false},
        {"::ffff:10.1.0.0/112", "10.1.2.3", true},
        {"::ffff:10.1.0.0/112", "10.2.0.1", false},
        {"10.1.0.0/16", "::ffff:10.1.2.3", true},
        {"::ffff:0.0.0.0/96", "192.0.2.1", true},
        {"::ffff:0.0.0.0/96", "2001:db8::1", false},
        {"0.0.0.0/0", "2001:db8::1", false},
        // Loopback in IPv6 and an IPv4-compatible form are other addresses.
        {"::1", "127.0.0.1", false},
        {"127.0.0.1", "::1", false},
        {"::127.0.0.1", "127.0.0.1", false},
        {"2001:db8::/32", "2001:db8::7", true},
    };
    for (const auto &row : rows) {
        const AllowList list = AllowList::parse(QString::fromLatin1(row.entries));
        EXPECT_EQ(list.allows(QHostAddress(QString::fromLatin1(row.peer))), row.allowed)
            << row.entries << " / " << row.peer;
    }
}

// An options.ini of its own for each test.
class ServerSettingsFile : public ::testing::Test {
protected:
    // The text is stored in code page 936, so lengths in the file are counted in those bytes and
    // not in QString characters. The file is closed when f goes out of scope, before the test
    // loads it. A failed ASSERT here leaves only this helper, not the calling test.
    void write(const QString &text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToCodePage936(text));
    }
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it: members are built in the order of
    // declaration.
    const QString ini = dir.filePath(QStringLiteral("options.ini"));
};

TEST_F(ServerSettingsFile, ReadsDirPortAndAllowOfTheInputSection)
{
    // Without a file the defaults apply: no folder, port 100 and an inactive list. The unset
    // folder is still reported.
    ServerSettings s = LoadServerSettings(ini); // no file
    EXPECT_EQ(s.storeDir, QString());
    EXPECT_EQ(s.port, 100);
    EXPECT_FALSE(s.allow.isActive());
    EXPECT_EQ(s.problems, QStringList{QStringLiteral("没有设置DICOM目录，不提供任何文件")});

    // A folder name outside ASCII shows that the path survives the way through code page 936. It
    // is created first because a missing folder would be reported as a problem.
    const QString store = dir.filePath(QStringLiteral("影像"));
    ASSERT_TRUE(QDir().mkpath(store));
    // Section and key are written in other capitals here than in the later texts, and both
    // spellings must be found.
    write(QStringLiteral("[Input]\r\nDIR=") + store + QStringLiteral("\r\nport=8100\r\nallow=127.0.0.1\r\n"));
    s = LoadServerSettings(ini);
    EXPECT_EQ(s.storeDir, store);
    EXPECT_EQ(s.port, 8100);
    EXPECT_TRUE(s.allow.isActive());
    EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join('\n').toStdString();

    write(QStringLiteral("[input]\r\ndir=") + store + QStringLiteral("\r\nport=70000\r\nallow=1.2.3.4, x\r\n"));
    s = LoadServerSettings(ini);
    EXPECT_EQ(s.port, 100);
    EXPECT_EQ(s.problems, (QStringList{QStringLiteral("端口设置无效：70000，使用端口100"),
                                       QStringLiteral("允许地址设置无效，拒绝所有连接：x")}));
    EXPECT_FALSE(s.allow.allows(QHostAddress(QStringLiteral("1.2.3.4"))));
}

// What the start-up log says of a store folder that cannot serve and of a
// port that cannot be taken (port 0 would listen where no workstation looks).
TEST_F(ServerSettingsFile, TheStoreFolderAndThePortAreCheckedAtStart)
{
    const QString store = dir.filePath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkpath(store));
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString missing = dir.filePath(QStringLiteral("没有"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Takes away the right to read while the folder still exists, so the loader has to tell
    // "cannot be read" from "does not exist".
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // The ports lie on both sides of each limit: 1 and 65535 are taken, while 0, 65536 and -1 fall
    // back to 100. A path below a plain file counts as missing, but the plain file itself is
    // reported as not being a folder. With two faults both are reported, the folder first.
    const struct {
        QString options;
        quint16 port;
        QStringList problems;
    } rows[] = {
        {QStringLiteral("dir=") + store, 100, {}},
        {QStringLiteral("dir="), 100, {QStringLiteral("没有设置DICOM目录，不提供任何文件")}},
        {QStringLiteral("dir=") + missing, 100, {QStringLiteral("DICOM目录不存在：") + missing}},
        {QStringLiteral("dir=") + file + QStringLiteral("/P1"), 100, {QStringLiteral("DICOM目录不存在：") + file + QStringLiteral("/P1")}},
        {QStringLiteral("dir=") + file, 100, {QStringLiteral("DICOM目录不是文件夹：") + file}},
        {QStringLiteral("dir=") + store + QStringLiteral("\r\nport=1"), 1, {}},
        {QStringLiteral("dir=") + store + QStringLiteral("\r\nport=65535"), 65535, {}},
        {QStringLiteral("dir=") + store + QStringLiteral("\r\nport=0"), 100, {QStringLiteral("端口设置无效：0，使用端口100")}},
        {QStringLiteral("dir=") + store + QStringLiteral("\r\nport=65536"), 100, {QStringLiteral("端口设置无效：65536，使用端口100")}},
        {QStringLiteral("dir=") + store + QStringLiteral("\r\nport=-1"), 100, {QStringLiteral("端口设置无效：-1，使用端口100")}},
        {QStringLiteral("dir=") + missing + QStringLiteral("\r\nport=0"), 100,
         {QStringLiteral("DICOM目录不存在：") + missing, QStringLiteral("端口设置无效：0，使用端口100")}},
    };
    for (const auto &row : rows) {
        write(QStringLiteral("[input]\r\n") + row.options + QStringLiteral("\r\n"));
        const ServerSettings s = LoadServerSettings(ini);
        EXPECT_EQ(s.port, row.port) << row.options.toStdString();
        EXPECT_EQ(s.problems, row.problems) << row.options.toStdString();
    }
    // A folder Seridan's account may not read (root reads every folder).
    if (::geteuid() != 0) {
        write(QStringLiteral("[input]\r\ndir=") + locked + QStringLiteral("\r\n"));
        // The reason in brackets is the system's own text for EACCES, so it is built with strerror
        // here and does not depend on the language of the machine.
        EXPECT_EQ(LoadServerSettings(ini).problems,
                  QStringList{QStringLiteral("DICOM目录无法读取：%1（%2）").arg(locked, QString::fromLocal8Bit(std::strerror(EACCES)))});
    }
    // Gives the owner full access again before the fixture removes the temporary folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ServerSettingsFile, LongAllowListIsReadWholeAndALongDirRefusesEveryClient)
{

    // 144 bytes: cut at 143 the last range would read "100.64.0.0/1", half of all addresses.
    QString allow = QStringLiteral("10.0.0.1");
    // Ten characters are added per turn and 14 are kept for a comma and the 13 of the last range.
    // The length goes from 8 to 128, and the next line adds a comma, two blanks and the range: 128
    // + 1 + 2 + 13 = 144.
    while (allow.size() + 10 + 14 <= 144)
        allow += QStringLiteral(", 10.0.0.1");
    allow += QStringLiteral(",") + QString(144 - allow.size() - 14, QLatin1Char(' ')) + QStringLiteral("100.64.0.0/10");
    ASSERT_EQ(allow.size(), 144);
    write(QStringLiteral("[input]\r\ndir=") + dir.path() + QStringLiteral("\r\nallow=") + allow
          + QStringLiteral(", 192.168.7.7\r\n"));
    ServerSettings s = LoadServerSettings(ini);
    EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join('\n').toStdString();
    EXPECT_TRUE(s.allow.allows(QHostAddress(QStringLiteral("100.64.1.1"))));
    EXPECT_FALSE(s.allow.allows(QHostAddress(QStringLiteral("100.200.1.1"))));
    EXPECT_FALSE(s.allow.allows(QHostAddress(QStringLiteral("8.8.8.8"))));
    EXPECT_TRUE(s.allow.allows(QHostAddress(QStringLiteral("192.168.7.7")))); // after the cut

    // A folder longer than the settings reader keeps (143 bytes) refuses every client.
    const QString longDir = QStringLiteral("/data/") + QString(70, QChar(0x5F71)); // 146 bytes
    write(QStringLiteral("[input]\r\ndir=") + longDir + QStringLiteral("\r\n"));
    s = LoadServerSettings(ini);
    EXPECT_EQ(s.storeDir, longDir);
    // The length is the one problem reported, although the folder does not exist either. The full
    // path is still returned, and the list turns active although no allow line was written.
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].contains(QStringLiteral("拒绝所有连接"))) << s.problems[0].toStdString();
    EXPECT_TRUE(s.allow.isActive());
    EXPECT_FALSE(s.allow.allows(QHostAddress(QStringLiteral("127.0.0.1"))));

    // Exactly at the limit the path is handled like any other: only the missing folder is
    // reported, and clients are not refused.
    const QString fitting = QStringLiteral("/d") + QString(141, QLatin1Char('x')); // 143 bytes
    write(QStringLiteral("[input]\r\ndir=") + fitting + QStringLiteral("\r\n"));
    s = LoadServerSettings(ini);
    EXPECT_EQ(s.storeDir, fitting);
    EXPECT_EQ(s.problems, QStringList{QStringLiteral("DICOM目录不存在：") + fitting});
    EXPECT_FALSE(s.allow.isActive());
}

} // namespace
