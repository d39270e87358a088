#pragma once
// One MRI report is one row of MR_reports, read whole and by column position.
// This header is the one place that fixes those positions and the report image
// working files (img/image1.jpg .. img/image4.jpg in the program folder) that
// carry a report's key images between the database, the editor and printing.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

#include "db.h"

namespace ReportPos {
// Column positions of a MR_reports row (the table is created in this order).
enum : int {
    Ctid = 0,
    Brname = 1,           // patient name
    Sex = 2,
    Age = 3,              // number
    Ageunit = 4,          // "岁", "月" or "天"
    Bedid = 5,            // contact
    Sectionoffice = 6,    // requesting department
    Utpatientid = 7,      // requesting doctor
    Inpatientid = 8,
    Pgdate = 9,           // examination date
    Rpdate = 10,          // report date
    Pgdr = 11,            // reviewing doctor
    Rpdr = 12,            // report doctor (owner)
    Facility = 13,        // workstation that saved last
    Times = 14,           // fee, number
    Part = 15,            // examined parts joined by ","
    Checktechnique = 16,
    Checkname = 17,       // scan sequences
    Checksymptom = 18,    // findings
    Checkconclusion = 19, // diagnosis
    Obligate1 = 20,       // number of examinations
    Obligate2 = 21,       // bed number
    Obligate3 = 22,       // outpatient number
    Obligate4 = 23,       // contrast agent
    Obligate5 = 24,       // examination number
    Dicompic1 = 25,       // image references "path|frame", slots 1..4 at 25..28
    Rptimage1 = 29,       // JPEG bytes, slots 1..4 at 29..32
    Obligate6 = 33,       // PatientUID of the source study, 0 none
};
inline constexpr int kColumnCount = 34;
inline constexpr int kImageSlots = 4;
inline constexpr int kReportItems = 23;
}

enum class ReportColumnKind { Identity, Text, Number, Date, Bytes, WholeNumber };

struct ReportColumn {
    const char *name;       // column name in MR_reports
    ReportColumnKind kind;
    int item;               // report item number (list position in MR_bgxm, 1..23); 0 none
};

// Column at `position` (0..33); positions outside give a column named "".
const ReportColumn &ReportColumnAt(int position);

// The fixed map from report item list position (1..23) to record position;
// -1 for a number outside 1..23.
int ItemFieldMap(int listPosition);

// One MR_reports row. Null values are null QVariants.
struct ReportRecord {
    QVector<QVariant> values = QVector<QVariant>(ReportPos::kColumnCount);

    bool isNull(int position) const;
    // The value as text; Null (and a position outside the row) reads as "".
    QString text(int position) const;
    // Bytes of the JPEG column of image slot 1..4 (empty for Null).
    QByteArray image(int slot) const;
    // Image reference of slot 1..4 ("path|frame"; "" for Null).
    QString imageReference(int slot) const;

    // Copies the current row of a "select * from MR_reports ..." result.
    static ReportRecord FromRecordset(const Recordset &rows);
};

// Reads the report whose ctid is `ctid` (blanks around it do not matter) with
// "select * from MR_reports where ctid=?". Returns the layer's result; on
// "错误号" 0 `*out` holds the row. An id that is not a whole number finds no
// row (1000, "没有符合条件的数据返回").
QueryResult LoadReportRecord(const QString &ctid, ReportRecord *out);

// --- Image working files -------------------------------------------------

// <program folder>/img
QString ImageFolder();
// <program folder>/img/image<slot>.jpg for slot 1..4.
QString ImageWorkingFile(int slot);

// Which slots hold an image of the report an editor shows, to be stored by its
// next save; index 0..3 for slots 1..4. Each editor keeps its own set.
using ImageSlotFlags = std::array<bool, ReportPos::kImageSlots>;

// Makes sure img/ exists and deletes the four working files where present;
// the flags stay as they are (the print preview's step).
void ClearReportImages();

// ClearReportImages, then clears all four of `slotUsed` (every report
// loader's first step).
void ClearImageCache(ImageSlotFlags &slotUsed);

// Writes the working file of each slot whose JPEG column is neither Null nor
// empty (exactly its bytes). Returns the full paths by slot ("" for a slot
// without an image, or whose file could not be written; `failedSlots` then
// lists those 1-based slots and `failureReasons` why, in the same order).
// Does not clear first and touches no flag.
std::array<QString, ReportPos::kImageSlots> WriteReportImages(const ReportRecord &record,
                                                               QList<int> *failedSlots = nullptr,
                                                               QStringList *failureReasons = nullptr);

// The editor loaders' image step: ClearImageCache, then WriteReportImages and
// the flag in `slotUsed` of each slot written. Returns the paths as
// WriteReportImages does.
std::array<QString, ReportPos::kImageSlots> LoadReportImagesForEditor(const ReportRecord &record,
                                                                       ImageSlotFlags &slotUsed,
                                                                       QList<int> *failedSlots = nullptr);

// The print preview's image step: ClearReportImages, then WriteReportImages;
// the flags are left alone.
std::array<QString, ReportPos::kImageSlots> LoadReportImagesForPrint(const ReportRecord &record,
                                                                      QList<int> *failedSlots = nullptr,
                                                                      QStringList *failureReasons = nullptr);
