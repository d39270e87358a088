/*
 * Checks the rules that keep a requested relative path below a store folder. IsSafePathPart judges
 * one part and SplitRelativePath cuts a request into parts; RegularFileInsideFolder and
 * PathInsideFolder then resolve present files and files still to be written, and
 * OpenRegularFileInsideFolder returns a descriptor. The folder tests share a fixture with a store
 * and a folder beside it that must stay out of reach. The resolving calls accept links that end
 * inside the store, while opening accepts no link below it, which the last test proves with a
 * second thread swapping entries during the opens.
 */
#include "pathrules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(PathRules, PartsTable)
{
    struct Case { QString part; bool safe; };
    // A part of three dots or with a leading dot is an ordinary name; the two special names are
    // the single and double dot. Backslash, colon and wildcards are refused although Linux allows
    // them in file names. The null character is put in through arg, which keeps it as a real
    // character of the string.
    const Case cases[] = {
        {QStringLiteral("P1"), true},           {QStringLiteral("MR.1.2.840.5.dcm"), true},
        {QStringLiteral("张三 001"), true},      {QStringLiteral(" P1 "), true},
        {QStringLiteral("..."), true},          {QStringLiteral(".hidden"), true},
        {QString(), false},                     {QStringLiteral("."), false},
        {QStringLiteral(".."), false},          {QStringLiteral("a\\b"), false},
        {QStringLiteral("a/b"), false},         {QStringLiteral("C:"), false},
        {QStringLiteral("a*"), false},          {QStringLiteral("a?"), false},
        {QStringLiteral("a\"b"), false},        {QStringLiteral("a<b"), false},
        {QStringLiteral("a>b"), false},         {QStringLiteral("a|b"), false},
        {QStringLiteral("a\x01"), false},       {QStringLiteral("a\tb"), false},
        {QString(QStringLiteral("a%1b")).arg(QChar(0)), false}, {QStringLiteral("a\x7f"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSafePathPart(c.part), c.safe) << qPrintable(c.part);

    QStringList parts;
    EXPECT_TRUE(SplitRelativePath(QStringLiteral("P1\\MR.1.dcm"), &parts));
    EXPECT_EQ(parts, (QStringList{QStringLiteral("P1"), QStringLiteral("MR.1.dcm")}));
    // Both separators cut, even mixed in one request: this one yields a, b and c.
    EXPECT_TRUE(SplitRelativePath(QStringLiteral("a/b\\c"), &parts));
    EXPECT_EQ(parts.size(), 3);
    // A leading, trailing or doubled separator leaves an empty part, and an empty part is refused
    // like any other bad one.
    for (const char *bad : {"", "\\P1", "P1\\", "P1\\\\x", "P1\\..\\x", "C:\\x"})
        EXPECT_FALSE(SplitRelativePath(QString::fromLatin1(bad), &parts)) << bad;
}

// Gives each test a fresh root holding two sibling folders, store with P1/MR.1.dcm and outside
// with secret.dcm. Being siblings, they make a climb of one level out of the store followed by the
// name outside lead to a real file, so a refusal cannot be explained by a missing target.
class PathRulesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps googletest from running the test body, so the tests can rely
        // on the folders being there.
        ASSERT_TRUE(root.isValid());
        store = root.filePath(QStringLiteral("store"));
        outside = root.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1")));
        ASSERT_TRUE(QDir().mkpath(outside));
        write(store + QStringLiteral("/P1/MR.1.dcm"));
        write(outside + QStringLiteral("/secret.dcm"));
    }
    // Returns void because the ASSERT macros leave the function with a plain return. The file is
    // flushed and closed when f goes out of scope, so size and content can be read back right
    // after the call. The default content is one byte, which later size checks count on.
    static void write(const QString &path, const char *content = "x")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Expected paths go through the same link resolution as the results; otherwise a temporary
    // folder that itself lies behind a link would make equal files compare unequal. An empty
    // argument gives the resolved store folder.
    QString canonical(const QString &relative) const
    {
        return QFileInfo(store + QLatin1Char('/') + relative).canonicalFilePath();
    }

    // Removes the whole tree when the fixture is destroyed, including the links and pipes that
    // tests add.
    QTemporaryDir root;
    QString store, outside;
};

// A table of requests against the walk: a link that stays inside is followed.
TEST_F(PathRulesFolder, ServerRequestTable)
{
    // Three kinds of link: a folder link leading out, a file link leading out, and one that ends
    // on the store's own file. The first two must be refused and the third followed.
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.dcm"), store + QStringLiteral("/P1/leak.dcm")));
    ASSERT_TRUE(QFile::link(store + QStringLiteral("/P1/MR.1.dcm"), store + QStringLiteral("/P1/alias.dcm")));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/P1/dir.dcm")));
    // A pipe and a folder with file-like names show that the kind of entry counts, not its name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(store + QStringLiteral("/P1/fifo.dcm")).constData(), 0600), 0);

    // Requests that would end on the good file after tidying, such as the one that leaves P1 and
    // comes back, are refused as well: the parts are judged as written and never normalised first.
    const QStringList refused{
        QStringLiteral("..\\outside\\secret.dcm"),
        QStringLiteral("P1\\..\\..\\outside\\secret.dcm"),
        QStringLiteral("P1/../P1/MR.1.dcm"),
        QStringLiteral("\\P1\\MR.1.dcm"),
        QStringLiteral("/P1/MR.1.dcm"),
        outside + QStringLiteral("/secret.dcm"),
        QStringLiteral("C:\\P1\\MR.1.dcm"),
        QStringLiteral("P1\\\\MR.1.dcm"),
        QStringLiteral(".\\P1\\MR.1.dcm"),
        QStringLiteral("P1\\.\\MR.1.dcm"),
        QStringLiteral("P1\\MR.*.dcm"),
        QStringLiteral("P1\\MR.?.dcm"),
        QStringLiteral("P1\\MR\x01.1.dcm"),
        QString(QStringLiteral("P1\\MR.1%1.dcm")).arg(QChar(0)),
        QStringLiteral("out\\secret.dcm"),
        QStringLiteral("P1\\leak.dcm"),
        QStringLiteral("P1\\dir.dcm"),
        QStringLiteral("P1\\fifo.dcm"),
        QStringLiteral("P1"),
        QStringLiteral("P1\\missing.dcm"),
        QString(),
    };
    for (const QString &request : refused)
        EXPECT_EQ(RegularFileInsideFolder(store, request), QString()) << qPrintable(request);
    // The link alias.dcm must come back as the path of the file it leads to, so all three
    // spellings share one expected result.
    const QString file = canonical(QStringLiteral("P1/MR.1.dcm"));
    for (const char *request : {"P1\\MR.1.dcm", "P1/MR.1.dcm", "P1\\alias.dcm"})
        EXPECT_EQ(RegularFileInsideFolder(store, QString::fromLatin1(request)), file) << request;
    // A blank, missing or non-folder base serves nothing.
    for (const QString &base : {QString(), QStringLiteral("  "), root.filePath(QStringLiteral("none")),
                                store + QStringLiteral("/P1/MR.1.dcm")})
        EXPECT_EQ(RegularFileInsideFolder(base, QStringLiteral("P1\\MR.1.dcm")), QString()) << qPrintable(base);
}

TEST_F(PathRulesFolder, PathsOfFilesStillToBeWritten)
{
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/out")));
    // The target gone.dcm is never created. Writing through such a link would create the file
    // outside the store, so the link may not be mistaken for a free name.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/gone.dcm"), store + QStringLiteral("/P1/dangling.dcm")));
    const QString base = canonical(QString());
    // A new file in a present folder, in a folder still to be made, and by parts.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P1\\MR.2.dcm")), base + QStringLiteral("/P1/MR.2.dcm"));
    // P2 does not exist here, so the path has to be built from the resolved store plus the
    // remaining parts instead of being resolved as a whole.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P2\\MR.1.dcm")), base + QStringLiteral("/P2/MR.1.dcm"));
    EXPECT_EQ(PathInsideFolder(store, QStringList{QStringLiteral("P2"), QStringLiteral("MR.1.dcm")}),
              base + QStringLiteral("/P2/MR.1.dcm"));
    // A present file resolves as it is.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P1\\MR.1.dcm")), base + QStringLiteral("/P1/MR.1.dcm"));
    // Through a link that leads out, or into a dangling link: refused.
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("out\\new.dcm")), QString());
    EXPECT_EQ(PathInsideFolder(store, QStringLiteral("P1\\dangling.dcm")), QString());
    // A part that holds a separator is one bad part, not two good ones.
    EXPECT_EQ(PathInsideFolder(store, QStringList{QStringLiteral("P1\\..\\.."), QStringLiteral("x.dcm")}), QString());
    // Split at the backslash, this would give two harmless parts; taken as a single part it is
    // refused.
    EXPECT_EQ(PathInsideFolder(store, QStringList{QStringLiteral("a\\b"), QStringLiteral("x.dcm")}), QString());
    EXPECT_EQ(PathInsideFolder(store, QStringList{}), QString());
}

// Opening serves regular files below the folder and follows no link there,
// not even one that stays inside: a link can be turned outwards at any moment.
TEST_F(PathRulesFolder, OpeningTakesRegularFilesAndNoLink)
{
    const QString p1 = store + QStringLiteral("/P1/");
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.dcm"), p1 + QStringLiteral("leak.dcm")));
    ASSERT_TRUE(QFile::link(p1 + QStringLiteral("MR.1.dcm"), p1 + QStringLiteral("alias.dcm")));
    // The next links vary how a target is written: relative to the same folder, out of the store
    // and back in, out to the other folder, through /proc to an open descriptor, to a sibling
    // folder, and to the folder itself. P1\self\self\MR.1.dcm therefore names the good file and is
    // still refused.
    ASSERT_TRUE(QFile::link(QStringLiteral("MR.1.dcm"), p1 + QStringLiteral("near.dcm")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../store/P1/MR.1.dcm"), p1 + QStringLiteral("roundabout.dcm")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../outside/secret.dcm"), p1 + QStringLiteral("up.dcm")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/fd/0"), p1 + QStringLiteral("magic.dcm")));
    ASSERT_TRUE(QFile::link(QStringLiteral("P1"), store + QStringLiteral("/P2")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), p1 + QStringLiteral("self")));
    ASSERT_TRUE(QDir().mkpath(p1 + QStringLiteral("dir.dcm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(p1 + QStringLiteral("fifo.dcm")).constData(), 0600), 0);

    const char *refused[] = {
        "P1\\alias.dcm", "P1\\near.dcm", "P1\\roundabout.dcm", "P2\\MR.1.dcm", "P2\\near.dcm",
        "P1\\self\\self\\MR.1.dcm", "P1\\leak.dcm", "P1\\up.dcm", "P1\\magic.dcm", "out\\secret.dcm",
        "P2\\up.dcm", "P1\\dir.dcm", "P1\\fifo.dcm", "P1", "P1\\self", "P1\\missing.dcm", "P3\\MR.1.dcm",
        "P1\\MR.1.dcm\\x", "..\\outside\\secret.dcm", "P1\\..\\P1\\MR.1.dcm", "\\P1\\MR.1.dcm",
        "P1\\\\MR.1.dcm", ".\\P1\\MR.1.dcm", "P1\\MR.*.dcm", "",
    };
    for (const char *text : refused) {
        // Both outputs start at -1, so the zeros expected below must have been written by the
        // call. A refusal reports error 0, also for a missing file or a file used as a folder.
        qint64 size = -1;
        int error = -1;
        EXPECT_EQ(OpenRegularFileInsideFolder(store, QString::fromLatin1(text), &size, &error), -1) << text;
        EXPECT_EQ(error, 0) << text;
        EXPECT_EQ(size, 0) << text;
    }
    // Device and inode identify the file whatever path led to it, so the descriptor can be
    // compared with the file itself.
    struct stat want;
    ASSERT_EQ(::stat(QFile::encodeName(p1 + QStringLiteral("MR.1.dcm")).constData(), &want), 0);
    HeldFolder held;
    for (const char *text : {"P1\\MR.1.dcm", "P1/MR.1.dcm"}) {
        // The cast gives both list elements the same type; a bare nullptr beside a HeldFolder
        // pointer would not compile in this loop.
        for (HeldFolder *h : {static_cast<HeldFolder *>(nullptr), &held}) {
            qint64 size = -1;
            int error = -1;
            const int fd = OpenRegularFileInsideFolder(store, QString::fromLatin1(text), &size, &error, h);
            // Fatal, because everything below uses the descriptor.
            ASSERT_GE(fd, 0) << text;
            struct stat got;
            ASSERT_EQ(::fstat(fd, &got), 0);
            EXPECT_TRUE(got.st_dev == want.st_dev && got.st_ino == want.st_ino) << text;
            EXPECT_EQ(size, 1) << text;
            // Opening a pipe for reading without this flag waits until a writer appears, so a
            // request for fifo.dcm could hang. The flag is expected to remain set on the
            // descriptor handed back.
            EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK) << text;
            // Keeps a program started later from inheriting the open file.
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << text;
            ::close(fd);
        }
    }
    for (const QString &base : {QString(), QStringLiteral("  "), root.filePath(QStringLiteral("none")),
                                store + QStringLiteral("/P1/MR.1.dcm")}) {
        qint64 size = -1;
        int error = -1;
        EXPECT_EQ(OpenRegularFileInsideFolder(base, QStringLiteral("P1\\MR.1.dcm"), &size, &error), -1);
        EXPECT_EQ(error, 0);
    }
}

// The folder is looked up on every call: a folder link moved between two
// requests serves from where it leads now.
TEST_F(PathRulesFolder, OpeningFollowsAMovedFolderLink)
{
    const QString other = root.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/P1")));
    // Two bytes against the one byte in the store, so the reported size tells which folder served
    // the request.
    write(other + QStringLiteral("/P1/MR.1.dcm"), "yy");
    const QString link = root.filePath(QStringLiteral("current"));
    qint64 size = 0;
    int error = 0;
    // Going back to the store on the third round also catches a lookup that remembers the folder
    // it found before.
    for (const QString &target : {store, other, store}) {
        // Removes the link and not the folder behind it. On the first round there is nothing to
        // remove, so the result is ignored.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        const int fd = OpenRegularFileInsideFolder(link, QStringLiteral("P1\\MR.1.dcm"), &size, &error);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(size, target == store ? 1 : 2);
    }
    QFile::remove(link);
    EXPECT_EQ(OpenRegularFileInsideFolder(link, QStringLiteral("P1\\MR.1.dcm"), &size, &error), -1);
}

// A store entry flipped between what it is and a link leading out, while
// files are opened below the store: whatever the timing, what is opened is
// the store's own file, never the one outside.
TEST_F(PathRulesFolder, AnEntryFlippedToALinkOutsideNeverOpensTheOutsideFile)
{
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/P1")));
    write(outside + QStringLiteral("/P1/MR.1.dcm"), "outside");
    // Taken before any swapping starts, while the path is sure to name the store's own file.
    struct stat inside{};
    ASSERT_EQ(::stat(QFile::encodeName(store + QStringLiteral("/P1/MR.1.dcm")).constData(), &inside), 0);

    struct Case {
        const char *name;
        QString entry, spare, target; // the entry trades places with a link to the target
    };
    // The first row swaps the file itself, the second the folder above it, since a check of the
    // last part alone would miss a link higher up. In the second row the outside folder holds a
    // file of the same name, so following the link would succeed.
    const Case cases[] = {
        {"file", store + QStringLiteral("/P1/MR.1.dcm"), store + QStringLiteral("/P1/spare"),
         outside + QStringLiteral("/secret.dcm")},
        {"folder", store + QStringLiteral("/P1"), store + QStringLiteral("/spare"), outside + QStringLiteral("/P1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::link(c.target, c.spare));
        const QByteArray a = QFile::encodeName(c.entry), b = QFile::encodeName(c.spare);
        std::atomic<bool> stop{false};
        std::atomic<long> flips{0};
        // RENAME_EXCHANGE swaps the two names in one step, so the entry exists at every moment and
        // a refusal means the link was met, not a gap. If a swap fails, the thread ends, the
        // refusals stay away and the count check below fails after the deadline.
        std::thread flipper([&] {
            while (!stop && ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
                ++flips;
        });
        HeldFolder held;
        int opened = 0, refused = 0, outsideOpened = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Until both outcomes have come often, so the flips did meet the opens.
        while ((opened < 500 || refused < 500) && std::chrono::steady_clock::now() < deadline) {
            qint64 size = 0;
            int error = 0;
            // Odd attempts pass the holder and even ones pass null, so both ways of calling meet
            // the swaps.
            const int fd = OpenRegularFileInsideFolder(store, QStringLiteral("P1\\MR.1.dcm"), &size, &error,
                                                       (opened + refused) % 2 ? &held : nullptr);
            if (fd < 0) {
                EXPECT_EQ(error, 0);
                ++refused;
                // Done after refused and successful attempts alike, because the same holder is
                // passed again two attempts later.
                held.release();
                continue;
            }
            struct stat got{};
            // Longer than either file's content, so pread returns the full length: 1 for the
            // store's file and 7 for the outside one of the folder case. In the file case
            // secret.dcm also holds a single x, and there just the device and inode tell the two
            // apart.
            char content[16] = {};
            const bool same = ::fstat(fd, &got) == 0 && got.st_dev == inside.st_dev && got.st_ino == inside.st_ino
                              && ::pread(fd, content, sizeof content, 0) == 1 && content[0] == 'x';
            ::close(fd);
            ++opened;
            outsideOpened += same ? 0 : 1;
            held.release();
        }
        // The thread uses locals of this loop by reference and must be joined before they go.
        // Nothing between its start and the join may leave the function, which is why the loop
        // above uses EXPECT and no ASSERT: destroying a running thread ends the program.
        stop = true;
        flipper.join();
        EXPECT_EQ(outsideOpened, 0) << "of " << opened << " opened, " << refused << " refused, " << flips << " flips";
        EXPECT_GE(opened, 500);
        EXPECT_GE(refused, 500);
        // Back as it was, for the next case.
        struct stat st{};
        // After an odd number of swaps the link sits at the entry's place, and one more swap puts
        // the real entry back. lstat looks at the link itself, where stat would report its target.
        if (::lstat(a.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            ASSERT_EQ(::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE), 0);
        }
        // The spare name holds the link by now, so this removes the link and leaves its target
        // alone.
        ASSERT_TRUE(QFile::remove(c.spare));
    }
}

} // namespace
