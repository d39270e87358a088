/*
 * Moves a report row between the database and memory, and its images between memory and the
 * working files. Rows are copied by column position, so the tables here, the ReportPos values and
 * the table's column order have to agree. The editor and print loaders share the same clearing and
 * writing steps, and only the editor's version also keeps slot flags. Out-of-range positions and
 * slots give empty results instead of failing.
 */
#include "reportrecord.h"

#include <QDir>
#include <QFile>

#include "ini.h"

namespace {
using K = ReportColumnKind;
// The index is the record position, so the entries must stay in ReportPos order. The last number
// is the inverse of kItemFieldMap: "obligate5" at position 24 has item 1, and the map's first
// entry is 24. Change both tables together.
const ReportColumn kColumns[ReportPos::kColumnCount] = {
    {"ctid", K::Identity, 0},
    {"brname", K::Text, 2},
    {"sex", K::Text, 3},
    {"age", K::Number, 4},
    {"ageunit", K::Text, 0},
    {"bedid", K::Text, 5},
    {"sectionoffice", K::Text, 6},
    {"utpatientid", K::Text, 7},
    {"inpatientid", K::Text, 9},
    {"pgdate", K::Date, 11},
    {"rpdate", K::Date, 23},
    {"pgdr", K::Text, 14},
    {"rpdr", K::Text, 13},
    {"facility", K::Text, 22},
    {"times", K::Number, 15},
    {"part", K::Text, 17},
    {"checktechnique", K::Text, 18},
    {"checkname", K::Text, 21},
    {"checksymptom", K::Text, 19},
    {"checkconclusion", K::Text, 20},
    {"obligate1", K::Number, 12},
    {"obligate2", K::Text, 8},
    {"obligate3", K::Text, 10},
    {"obligate4", K::Text, 16},
    {"obligate5", K::Text, 1},
    {"dicompic1", K::Text, 0},
    {"dicompic2", K::Text, 0},
    {"dicompic3", K::Text, 0},
    {"dicompic4", K::Text, 0},
    {"rptimage1", K::Bytes, 0},
    {"rptimage2", K::Bytes, 0},
    {"rptimage3", K::Bytes, 0},
    {"rptimage4", K::Bytes, 0},
    {"obligate6", K::WholeNumber, 0},
};
// A static object, because ReportColumnAt returns a reference that must outlive the call.
const ReportColumn kNoColumn = {"", K::Text, 0};

// List position 1..23 -> record position.
const int kItemFieldMap[ReportPos::kReportItems] = {24, 1, 2, 3, 5, 6, 7, 21, 8, 22, 9, 20,
                                                     12, 11, 14, 23, 15, 16, 18, 19, 17, 13, 10};
} // namespace

const ReportColumn &ReportColumnAt(int position)
{
    if (position < 0 || position >= ReportPos::kColumnCount)
        return kNoColumn;
    return kColumns[position];
}

int ItemFieldMap(int listPosition)
{
    if (listPosition < 1 || listPosition > ReportPos::kReportItems)
        return -1;
    // Item numbers start at 1 and the array at 0: item 8 reads element 7, which is 21, the bed
    // number.
    return kItemFieldMap[listPosition - 1];
}

bool ReportRecord::isNull(int position) const
{
    // The bounds tests come first, so at() is reached only with a valid index.
    return position < 0 || position >= values.size() || values.at(position).isNull();
}

QString ReportRecord::text(int position) const
{
    if (isNull(position))
        return QString();
    const QVariant &v = values.at(position);
    // Text columns that arrive as raw bytes are decoded as UTF-8.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QByteArray ReportRecord::image(int slot) const
{
    if (slot < 1 || slot > ReportPos::kImageSlots)
        return QByteArray();
    // Slot 3 gives 29 + 3 - 1 = 31, the third image column. This needs the four columns to stay
    // adjacent.
    const int pos = ReportPos::Rptimage1 + slot - 1;
    return isNull(pos) ? QByteArray() : values.at(pos).toByteArray();
}

QString ReportRecord::imageReference(int slot) const
{
    if (slot < 1 || slot > ReportPos::kImageSlots)
        return QString();
    return text(ReportPos::Dicompic1 + slot - 1);
}

ReportRecord ReportRecord::FromRecordset(const Recordset &rows)
{
    ReportRecord r;
    // A result with fewer columns leaves the remaining values null, and extra columns are ignored.
    const int n = std::min(rows.FieldCount(), ReportPos::kColumnCount);
    for (int i = 0; i < n; ++i)
        r.values[i] = rows.Fields(i);
    return r;
}

QueryResult LoadReportRecord(const QString &ctid, ReportRecord *out)
{
    bool ok = false;
    const qlonglong id = ctid.trimmed().toLongLong(&ok);
    // An id that does not parse gets the same error as a missing row, without a query being sent.
    if (!ok) {
        QueryResult none;
        none.errorNumber = kErrNoRows;
        none.errorText = TextNoRows();
        return none;
    }
    QueryResult r = QueryRecordset(QStringLiteral("select * from MR_reports where ctid=?"), {QVariant(id)});
    // On failure *out keeps what it held, so callers must check the result first.
    if (r.ok() && r.data && out)
        *out = ReportRecord::FromRecordset(*r.data);
    return r;
}

QString ImageFolder()
{
    return ProgramFile(QStringLiteral("img"));
}

QString ImageWorkingFile(int slot)
{
    // The name depends on the slot alone, so loading another report replaces the files of the one
    // before.
    return ImageFolder() + QStringLiteral("/image%1.jpg").arg(slot);
}

void ClearReportImages()
{
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    QDir().mkpath(ImageFolder());
    for (int n = 1; n <= ReportPos::kImageSlots; ++n) {
        const QString f = ImageWorkingFile(n);
        if (QFile::exists(f))
            QFile::remove(f);
    }
}

void ClearImageCache(ImageSlotFlags &slotUsed)
{
    ClearReportImages();
    slotUsed.fill(false);
}

std::array<QString, ReportPos::kImageSlots> WriteReportImages(const ReportRecord &record,
                                                               QList<int> *failedSlots,
                                                               QStringList *failureReasons)
{
    std::array<QString, ReportPos::kImageSlots> paths;
    QDir().mkpath(ImageFolder());
    for (int n = 1; n <= ReportPos::kImageSlots; ++n) {
        const QByteArray bytes = record.image(n);
        // A skipped slot keeps its empty path and is not listed as failed.
        if (bytes.isEmpty())
            continue;
        const QString path = ImageWorkingFile(n);
        QFile f(path);
        // A file that cannot be written fully leaves no half image behind.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size()
            && f.flush()) {
            f.close();
            paths[n - 1] = path;
        } else {
            // The reason is read before close, which can reset the error text. The file is closed
            // before removal because Windows does not normally delete an open file.
            const QString reason = f.errorString();
            f.close();
            QFile::remove(path);
            if (failedSlots)
                failedSlots->append(n);
            if (failureReasons)
                failureReasons->append(reason);
        }
    }
    return paths;
}

std::array<QString, ReportPos::kImageSlots> LoadReportImagesForEditor(const ReportRecord &record,
                                                                       ImageSlotFlags &slotUsed,
                                                                       QList<int> *failedSlots)
{
    ClearImageCache(slotUsed);
    auto paths = WriteReportImages(record, failedSlots);
    // Flags follow the paths, so a slot whose write failed stays unflagged even though the record
    // has bytes for it.
    for (int i = 0; i < ReportPos::kImageSlots; ++i)
        slotUsed[i] = !paths[i].isEmpty();
    return paths;
}

std::array<QString, ReportPos::kImageSlots> LoadReportImagesForPrint(const ReportRecord &record,
                                                                      QList<int> *failedSlots,
                                                                      QStringList *failureReasons)
{
    ClearReportImages();
    return WriteReportImages(record, failedSlots, failureReasons);
}
