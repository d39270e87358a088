// Where a DICOM file ends: the walk over its element headers against DCMTK's
// own reading, at every length a reply could be cut at, for each encoding.
#include "dicomend.h"
#include "dicomfiles.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the image again in `xfer`, with a nested sequence and the lengths
// of sequences and items as `lengths` says.
bool Rewrite(const QString &from, const QString &to, E_TransferSyntax xfer, E_EncodingType lengths)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(from).constData()).bad())
        return false;
    DcmDataset *ds = file.getDataset();
    DcmItem *item = nullptr;
    if (ds->findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2).bad())
        return false;
    item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.4");
    DcmItem *inner = nullptr;
    if (item->findOrCreateSequenceItem(DCM_PurposeOfReferenceCodeSequence, inner, -2).bad())
        return false;
    inner->putAndInsertString(DCM_CodeValue, "121311");
    ds->findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2);   // a second item
    item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.5");
    if (ds->chooseRepresentation(xfer, nullptr).bad())
        return false;
    return file.saveFile(QFile::encodeName(to).constData(), xfer, lengths).good();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DicomEndTest, TheWalkAgreesWithDcmtkAtEveryLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.dcm"));
    ASSERT_TRUE(WriteDicom(plain, Ramp16(8, 8)));
    const QString jpeg = dir.filePath(QStringLiteral("jpeg.dcm"));
    ASSERT_TRUE(WriteDicom(jpeg, Ramp16(8, 8), Syntax::JpegLossless));
    const QString rle = dir.filePath(QStringLiteral("rle.dcm"));
    ASSERT_TRUE(WriteDicom(rle, Frames8(2, 8, 8), Syntax::Rle));
    const QString deflate = dir.filePath(QStringLiteral("deflate.dcm"));
    ASSERT_TRUE(WriteDicom(deflate, Ramp16(8, 8), Syntax::Deflate));
    struct Row {
        const char *name;
        QString path;
        bool walked;   // else DCMTK has the word once the data set begins
    };
    QList<Row> rows = {
        {"explicit little endian", plain, true},
        {"JPEG lossless, encapsulated", jpeg, true},
        {"RLE, two fragments", rle, true},
        {"deflated", deflate, false},
    };
    const struct {
        const char *name;
        E_TransferSyntax xfer;
        E_EncodingType lengths;
    } rewritten[] = {
        {"explicit little endian, sequences of undefined length", EXS_LittleEndianExplicit, EET_UndefinedLength},
        {"explicit little endian, sequences of defined length", EXS_LittleEndianExplicit, EET_ExplicitLength},
        {"implicit little endian, sequences of undefined length", EXS_LittleEndianImplicit, EET_UndefinedLength},
        {"explicit big endian, sequences of undefined length", EXS_BigEndianExplicit, EET_UndefinedLength},
    };
    for (const auto &r : rewritten) {
        const QString path = dir.filePath(QString::fromLatin1(r.name) + QStringLiteral(".dcm"));
        ASSERT_TRUE(Rewrite(plain, path, r.xfer, r.lengths)) << r.name;
        rows.append({r.name, path, true});
    }

    const QString cut = dir.filePath(QStringLiteral("cut.dcm"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = Read(row.path);
        ASSERT_GT(bytes.size(), 132);
        // Cut shorter and shorter (a file emptied and written again is
        // flushed to disk at once on some file systems).
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        for (int length = int(bytes.size()); length >= 0; --length) {
            // Fed in uneven pieces, as arrivals come.
            DicomEndTracker walk;
            for (int at = 0, piece = 1; at < length; at += piece, piece = piece % 13 + 5)
                walk.feed(bytes.constData() + at, qMin(piece, length - at));
            ASSERT_EQ(walk.size(), length);
            const DicomEndTracker::Verdict v = walk.verdict();
            if (length < 132) {   // DCMTK would read some of these as bare data sets
                ASSERT_EQ(v, DicomEndTracker::Verdict::NoDicom) << length;
                continue;
            }
            ASSERT_TRUE(f.resize(length));
            const bool dcmtk = DicomFileIsWhole(QFile::encodeName(cut));
            if (length == bytes.size()) {
                ASSERT_TRUE(dcmtk);
                ASSERT_EQ(v, row.walked ? DicomEndTracker::Verdict::Whole : DicomEndTracker::Verdict::Unknown);
                continue;
            }
            if (row.walked && length == bytes.size() - 1) {   // the last value lacks a byte
                ASSERT_EQ(v, DicomEndTracker::Verdict::Cut);
            }
            if (v == DicomEndTracker::Verdict::Whole) {
                // Never whole where DCMTK finds the data set unfinished. (The
                // other way round DCMTK is laxer: it takes a sequence that the
                // file ends right after its header as empty.)
                ASSERT_TRUE(dcmtk) << "whole at " << length << " of " << bytes.size();
            }
        }
    }
}

TEST(DicomEndTest, FilesWithoutPreambleAndMagicAreNoDicomFiles)
{
    QByteArray bytes(600, '\0');
    bytes.replace(128, 4, "DICX");
    DicomEndTracker walk;
    walk.feed(bytes.constData(), bytes.size());
    EXPECT_EQ(walk.verdict(), DicomEndTracker::Verdict::NoDicom);
    walk.reset();
    walk.feed("DICM", 4);
    EXPECT_EQ(walk.verdict(), DicomEndTracker::Verdict::NoDicom);
    EXPECT_EQ(walk.size(), 4);
}
