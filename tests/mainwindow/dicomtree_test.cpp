/*
 * Loads a patient's image tree from a demo database into a TreeView and checks two results: the
 * nodes, and the returned flag telling whether an image file is missing locally. The fixture takes
 * the image folder from the options.ini kept with the database. Tests then change table rows and
 * files and call LoadDicomTree again on the same tree, which is rebuilt at each call. The nodes
 * come from the database alone, while the flag also depends on the files in the image folder, so
 * the two are checked separately.
 */
#include "db.h"
#include "demofixture.h"
#include "dicomtree.h"
#include "ini.h"
#include "msgbox.h"
#include "treeview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Series of this study add ".1" or ".2" to it, and images one more number, so ".2.3" is the third
// image of the second series.
const QString kStudy1001 = QStringLiteral("1.2.826.0.1.3680043.9.7001.1001");

// The test framework makes a new fixture object for each test, so rows, files and nodes changed in
// one test do not reach the next.
class DicomTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        // The same setting that LoadDicomTree goes by, so files put below `dcm` are the ones it
        // looks for. A failed ASSERT in SetUp keeps the test body from running.
        dcm = ReadIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), db.file(QStringLiteral("options.ini")));
        ASSERT_FALSE(dcm.isEmpty());
        tree.SetImageList(DicomTreeImages());
    }

    void exec(const QString &sql, const DbParams &params = {})
    {
        // A failed statement marks the test as failed and prints the SQL, but the ASSERT leaves
        // only this helper and the test goes on.
        ASSERT_EQ(ExecuteSql(sql, params).errorNumber, 0) << qPrintable(sql);
    }
    // A local DICOM file below the image folder (slash-separated path).
    void putFile(const QString &relative)
    {
        const QString path = dcm + QLatin1Char('/') + relative;
        // Creates the patient's folder when it is not there yet, since opening a file for writing
        // does not create folders.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("DICM");
    }
    void putAllOf1001()
    {
        // Writes the six files the demo study needs, named modality, dot, image UID and ".dcm" in
        // the patient's folder. Files already there are simply written again.
        for (const char *s : {".1.1", ".1.2", ".1.3", ".2.1", ".2.2", ".2.3"})
            putFile(QStringLiteral("MR1001/MR.") + kStudy1001 + QString::fromLatin1(s) + QStringLiteral(".dcm"));
    }
    // Every node as "parent key > key | text | image | expanded", in order of addition.
    QStringList shape() const
    {
        QStringList out;
        // Nodes are numbered from 1, in the order they were added.
        for (int i = 1; i <= tree.Nodes().Count(); ++i) {
            const Node *n = tree.Nodes().Item(i);
            // The first arg() fills %1 to %3 in one go, so a percent sign in a key cannot disturb
            // the other texts. The later calls fill %4 and %5. The top node has no parent and its
            // line starts with " > ".
            out << QStringLiteral("%1 > %2 | %3 | %4 | %5")
                       .arg(n->Parent() ? n->Parent()->Key() : QString(), n->Key(), n->Text())
                       .arg(n->Image())
                       .arg(n->Expanded() ? 1 : 0);
        }
        return out;
    }

    DemoDatabase db;
    QString dcm;
    TreeView tree;
};

TEST_F(DicomTreeTest, DemoStudyAndItsLocalFiles)
{
    ScopedMsgBoxAnswers answers;
    bool downloadNeeded = LoadDicomTree(&tree, 1001);
    const QString s = kStudy1001;
    // Both series come before the first image, and image numbers run on across series: the second
    // one starts with Image4. Keys use a backslash and leave out ".dcm", unlike the file paths.
    const QStringList expected{
        QStringLiteral(" > top1001 | 图象信息 | 1 | 1"),
        QStringLiteral("top1001 > root%1.1 | 序列 1 | 2 | 1").arg(s),
        QStringLiteral("top1001 > root%1.2 | 序列 2 | 2 | 1").arg(s),
        QStringLiteral("root%1.1 > MR1001\\MR.%1.1.1 | Image1 | 3 | 0").arg(s),
        QStringLiteral("root%1.1 > MR1001\\MR.%1.1.2 | Image2 | 3 | 0").arg(s),
        QStringLiteral("root%1.1 > MR1001\\MR.%1.1.3 | Image3 | 3 | 0").arg(s),
        QStringLiteral("root%1.2 > MR1001\\MR.%1.2.1 | Image4 | 3 | 0").arg(s),
        QStringLiteral("root%1.2 > MR1001\\MR.%1.2.2 | Image5 | 3 | 0").arg(s),
        QStringLiteral("root%1.2 > MR1001\\MR.%1.2.3 | Image6 | 3 | 0").arg(s),
    };
    EXPECT_EQ(shape(), expected);
    EXPECT_TRUE(downloadNeeded);   // no file is local yet

    putAllOf1001();
    downloadNeeded = LoadDicomTree(&tree, 1001);
    EXPECT_EQ(shape(), expected);   // rebuilt, not added twice
    EXPECT_FALSE(downloadNeeded);

    // One missing file anywhere; a folder in a file's place is no file.
    const QString last = dcm + QStringLiteral("/MR1001/MR.") + s + QStringLiteral(".2.3.dcm");
    // This is the last image in the tree, so the check has to get through all six to notice that
    // it is missing.
    ASSERT_TRUE(QFile::remove(last));
    EXPECT_TRUE(LoadDicomTree(&tree, 1001));
    ASSERT_TRUE(QDir().mkpath(last));
    EXPECT_TRUE(LoadDicomTree(&tree, 1001));
    // Covers all four loads: a missing file is reported by the return value, not by a message.
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(DicomTreeTest, LargePatientUidPaddedIdSeriesInTextOrderAndNumbersAcrossSeries)
{
    // Two studies of the patient: only the first row counts. Series "x.10"
    // (number 1) sorts before "x.9" (number 2) by text.
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('x', 40000, '  P 40000  ')"));
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('y', 40000, 'other')"));
    // The rows go in as x.9 before x.10, so the order of the nodes cannot come from the order of
    // insertion. By text x.10 is first, because "1" sorts before "9".
    exec(QStringLiteral("insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber)"
                        " values ('x.9', 'x', 2), ('x.10', 'x', 1), ('y.1', 'y', 1)"));
    exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality) values"
                        " ('x.9.1', 'x.9', 'x', 'MR'), ('x.10.2', 'x.10', 'x', 'MR'), ('x.10.1', 'x.10', 'x', 'MR'),"
                        " ('y.1.1', 'y.1', 'y', 'MR')"));
    // Only study x gets files. As y.1.1 has none, a false result also shows that the second
    // study's images are not counted.
    putFile(QStringLiteral("P 40000/MR.x.9.1.dcm"));
    putFile(QStringLiteral("P 40000/MR.x.10.1.dcm"));
    putFile(QStringLiteral("P 40000/MR.x.10.2.dcm"));
    const bool downloadNeeded = LoadDicomTree(&tree, 40000);
    EXPECT_EQ(shape(), (QStringList{
                           QStringLiteral(" > top40000 | 图象信息 | 1 | 1"),
                           QStringLiteral("top40000 > rootx.10 | 序列 1 | 2 | 1"),
                           QStringLiteral("top40000 > rootx.9 | 序列 2 | 2 | 1"),
                           QStringLiteral("rootx.10 > P 40000\\MR.x.10.1 | Image1 | 3 | 0"),
                           QStringLiteral("rootx.10 > P 40000\\MR.x.10.2 | Image2 | 3 | 0"),
                           QStringLiteral("rootx.9 > P 40000\\MR.x.9.1 | Image3 | 3 | 0"),
                       }));
    EXPECT_FALSE(downloadNeeded);
}

TEST_F(DicomTreeTest, HostilePatientIdCountsAsMissingAndReachesNoOtherFile)
{
    // The naive path dir\..\MR.h.1.1.dcm names a file that exists, outside the folder.
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('h', 50000, '..')"));
    exec(QStringLiteral("insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber) values ('h.1', 'h', 1)"));
    exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                        " values ('h.1.1', 'h.1', 'h', 'MR')"));
    // Lies beside the image folder, exactly where ".." as a patient folder would lead. Opening and
    // closing it is enough to create it.
    QFile outside(QFileInfo(dcm).path() + QStringLiteral("/MR.h.1.1.dcm"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    bool downloadNeeded = LoadDicomTree(&tree, 50000);
    ASSERT_EQ(tree.Nodes().Count(), 3);
    // The node still appears, with the ID in its key as stored. Only the search for the file
    // refuses the path.
    EXPECT_EQ(tree.Nodes().Item(3)->Key(), QStringLiteral("..\\MR.h.1.1"));
    EXPECT_TRUE(downloadNeeded);

    // A Modality holding separators is refused the same way, although the
    // naive path dir/P5/MR/../MR.h.1.1.dcm names a file that exists.
    exec(QStringLiteral("update Study set PatientID = 'P5' where PatientUID = 50000"));
    exec(QStringLiteral("update dcmImage set Modality = 'MR/../MR' where StudyInstanceUID = 'h'"));
    // Creates the folder P5/MR, because "MR/.." resolves only when MR exists. Without it the file
    // would be out of reach anyway and the test would prove nothing.
    putFile(QStringLiteral("P5/MR/x"));
    putFile(QStringLiteral("P5/MR.h.1.1.dcm"));
    downloadNeeded = LoadDicomTree(&tree, 50000);
    // The key joins "P5", a backslash, the modality "MR/../MR" and ".h.1.1", again unchanged.
    EXPECT_EQ(tree.Nodes().Item(3)->Key(), QStringLiteral("P5\\MR/../MR.h.1.1"));
    EXPECT_TRUE(downloadNeeded);
}

TEST_F(DicomTreeTest, NoStudyOrphanImagesAndEmptyFolderSetting)
{
    // No Study row: the top node only, nothing to download.
    bool downloadNeeded = LoadDicomTree(&tree, 99);
    EXPECT_EQ(shape(), QStringList{QStringLiteral(" > top99 | 图象信息 | 1 | 1")});
    EXPECT_FALSE(downloadNeeded);

    // An image whose series has no row gets no node but its file is still needed.
    exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                        " values ('orphan', 'nosuch', ?, 'MR')"),
         {kStudy1001});
    putAllOf1001();
    downloadNeeded = LoadDicomTree(&tree, 1001);
    // The top node, two series and six images. The orphan gets neither a node nor a number, so the
    // last one is still Image6.
    EXPECT_EQ(tree.Nodes().Count(), 9);
    EXPECT_EQ(tree.Nodes().Item(9)->Text(), QStringLiteral("Image6"));
    EXPECT_TRUE(downloadNeeded);
    // With the orphan's file added the flag turns false, so that file alone was the one missing.
    putFile(QStringLiteral("MR1001/MR.orphan.dcm"));
    EXPECT_FALSE(LoadDicomTree(&tree, 1001));

    // An empty [input] dir finds no local file.
    WriteIniString(QStringLiteral("input"), QStringLiteral("dir"), QString(), db.file(QStringLiteral("options.ini")));
    // The files are still in place and only the setting has changed, so the setting must be read
    // again at each load.
    EXPECT_TRUE(LoadDicomTree(&tree, 1001));
}

// The last image's local name in each state it can be found in: only a file,
// or a link to one inside the image folder, counts as present.
TEST_F(DicomTreeTest, EveryLocalStateOfAnImageFile)
{
    // A second temporary folder, apart from the image folder, to hold the targets of links that
    // lead out.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.filePath(QStringLiteral("other.dcm"));
    QFile(outsideFile).open(QIODevice::WriteOnly);
    putFile(QStringLiteral("elsewhere/other.dcm"));
    const QString inside = dcm + QStringLiteral("/elsewhere");
    const QString last = dcm + QStringLiteral("/MR1001/MR.") + kStudy1001 + QStringLiteral(".2.3.dcm");
    // `put` brings the last image's name into one state, and `needed` is the flag expected for it.
    struct Row {
        const char *name;
        std::function<void()> put;
        bool needed;
    };
    const QList<Row> rows = {
        {"absent", [] {}, true},
        {"present", [&] { putFile(QStringLiteral("MR1001/MR.") + kStudy1001 + QStringLiteral(".2.3.dcm")); }, false},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(last)); }, true},
        {"a link to a file inside", [&] { ASSERT_TRUE(QFile::link(inside + QStringLiteral("/other.dcm"), last)); }, false},
        {"a link to a file outside", [&] { ASSERT_TRUE(QFile::link(outsideFile, last)); }, true},
        {"a link to a folder inside", [&] { ASSERT_TRUE(QFile::link(inside, last)); }, true},
        {"a dangling link", [&] { ASSERT_TRUE(QFile::link(dcm + QStringLiteral("/gone.dcm"), last)); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clears whatever the previous row left. Otherwise a leftover folder would block the file
        // and a leftover link would be written through to its target.
        QDir(dcm + QStringLiteral("/MR1001")).removeRecursively();
        putAllOf1001();
        // The other five files stay, so the flag depends on this one name alone.
        ASSERT_TRUE(QFile::remove(last));
        row.put();
        EXPECT_EQ(LoadDicomTree(&tree, 1001), row.needed);
    }

    // The patient folder itself: a link to a folder inside is followed, one
    // leading out is not.
    putAllOf1001();
    const QString moved = dcm + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().rename(dcm + QStringLiteral("/MR1001"), moved));
    ASSERT_TRUE(QFile::link(moved, dcm + QStringLiteral("/MR1001")));
    EXPECT_FALSE(LoadDicomTree(&tree, 1001));
    // Removes the link, not the folder it points to, which is moved next.
    ASSERT_TRUE(QFile::remove(dcm + QStringLiteral("/MR1001")));
    // A folder can be renamed only within one file system, so this needs both temporary folders on
    // the same one.
    ASSERT_TRUE(QDir().rename(moved, outside.filePath(QStringLiteral("MR1001"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("MR1001")), dcm + QStringLiteral("/MR1001")));
    // All six files can be read through the link, yet they count as missing because the folder
    // lies outside.
    EXPECT_TRUE(LoadDicomTree(&tree, 1001));
}

TEST_F(DicomTreeTest, PatientUidsPast2To31)
{
    exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID) values ('big', 3000000000, 'PB')"));
    exec(QStringLiteral("insert into Series (SeriesInstanceUID, ReferencedStudyComponent, SeriesNumber) values ('big.1', 'big', 1)"));
    exec(QStringLiteral("insert into dcmImage (SOPInstanceUID, SeriesInstanceUID, StudyInstanceUID, Modality)"
                        " values ('big.1.1', 'big.1', 'big', 'MR')"));
    // 3000000000 is above 2147483647, the largest signed 32-bit number. Cut to 32 bits it would
    // become -1294967296, and neither the Study row nor the key "top3000000000" would match.
    const bool downloadNeeded = LoadDicomTree(&tree, 3000000000LL);
    EXPECT_EQ(shape(), (QStringList{
                           QStringLiteral(" > top3000000000 | 图象信息 | 1 | 1"),
                           QStringLiteral("top3000000000 > rootbig.1 | 序列 1 | 2 | 1"),
                           QStringLiteral("rootbig.1 > PB\\MR.big.1.1 | Image1 | 3 | 0"),
                       }));
    EXPECT_TRUE(downloadNeeded);
    putFile(QStringLiteral("PB/MR.big.1.1.dcm"));
    EXPECT_FALSE(LoadDicomTree(&tree, 3000000000LL));
}

TEST_F(DicomTreeTest, QueryFailureIsShownAndEndsTheLoad)
{
    // With the files in place, a missing file plays no part in the result after the failure.
    putAllOf1001();
    // Study and Series can still be read, so the load gets as far as the images before a query
    // fails.
    exec(QStringLiteral("drop table dcmImage"));
    ScopedMsgBoxAnswers answers;
    const bool downloadNeeded = LoadDicomTree(&tree, 1001);
    // One message for the whole load: it stops at the failed query and does not go on to further
    // errors.
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
    EXPECT_FALSE(answers.requests()[0].text.isEmpty());
    // Nodes added before the failure stay in the tree.
    EXPECT_EQ(tree.Nodes().Count(), 3);   // the top node and the two series
    // After a failure the flag is false as well, so a caller cannot take false alone as proof that
    // the files are there.
    EXPECT_FALSE(downloadNeeded);
}

} // namespace
