#pragma once
// The report editor's database work, kept apart from its window: the checks
// before a save, the save itself (all or nothing, in one transaction) and the
// delete of a report with the marks that tie an appointment or a study to it
// (one routine for the editor and the main window's list).
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "reportrecord.h"

// The editor's 22 field controls, in the order of its field map.
enum class EditorField : int {
    Text1, Text2, Text3, Text4, ComboAge, Text5, Text6, Text7, Text17, Text8, Text18, Text9, Text10,
    Text12, Text11, Text13, Combopart, Text19, Text14, Combojs, Text15, Text16,
    Count
};
inline constexpr int kEditorFieldCount = static_cast<int>(EditorField::Count);

// Design name of a field control ("Text1", "ComboAge", ...).
QString EditorFieldName(EditorField field);
// The report position a field shows and saves.
int EditorFieldPosition(EditorField field);

struct ReportFields {
    std::array<QString, kEditorFieldCount> values;
    QString &operator[](EditorField f) { return values[static_cast<int>(f)]; }
    const QString &operator[](EditorField f) const { return values[static_cast<int>(f)]; }
};

// Readings of typed text.
// A date: year-month-day with "-" or "/", one or two digits for month and
// day, blanks around allowed; it must be a real day. Invalid QDate otherwise.
QDate ReadReportDate(const QString &text);
// Today as the editor shows and stores dates.
QString TodayText();

// The first failing check of the save's validation; check 0 means all passed.
struct ValidationFault {
    int check = 0;                          // 1..16
    QString message;
    EditorField focus = EditorField::Text1;
    bool moveFocus = false;                 // check 12 leaves the focus where it is
    bool selectAll = false;                 // the whole text of the focus field selected
    bool infoPage = false;                  // switch to the report information page first
};
ValidationFault ValidateReportFields(const ReportFields &fields);

// Everything the save needs of the editor.
struct SaveRequest {
    ReportFields fields;
    bool insert = true;                     // Savebj "insert"; otherwise "update"
    QString updateId;                       // the report's ctid for an update
    QString machineName;                    // stored in facility, never Null
    std::int64_t patientUid = 0;            // source study from the tree's top node; 0 none
    QString appointmentId;                  // yyid of the source appointment; "" none
    bool updateTable = false;               // opened from the main window's list
    int listMode = 0;
    // Image slots 0..3: flagged slots are stored from their working files;
    // a kept slot's columns are left as stored (its file could not be written
    // when the report was opened); the rest are stored as Null.
    std::array<bool, ReportPos::kImageSlots> slotUsed{};
    std::array<bool, ReportPos::kImageSlots> keepStored{};
    std::array<QString, ReportPos::kImageSlots> dicomPath;
    std::array<QString, ReportPos::kImageSlots> dicomFrame;
    // The row the editor was filled from or last saved (update only); null
    // values of an empty record mean "not known".
    const ReportRecord *baseline = nullptr;
};

struct SaveOutcome {
    bool saved = false;
    qlonglong ctid = 0;                     // the row written
    ReportRecord stored;                    // the row as it stands after the save
    bool studyLinked = false;               // Study.Status now holds ctid
    bool appointmentLinked = false;         // yyxx zt/ctid now point at ctid
};

// Texts of the save and delete.
QString TextReportGone();        // "此报告已被删除，不能保存"
QString TextReportChanged();     // "此报告已被其他工作站修改，保存将覆盖其修改，是否保存？"

// The save after a passed validation: reads every flagged slot's working
// file first (one that cannot be read is named in a message and nothing is
// written), then runs the insert or update, the link to the remembered source
// (insert only, from the main window's list) and one update of the image
// columns in one transaction. An update first checks the stored row against
// the baseline: gone is refused, changed asks before overwriting. Every
// failure rolls back and shows its "错误描述" ("错误"); `saved` is then false.
SaveOutcome SaveReport(const SaveRequest &request);

// Deletes report `ctid` with its marks in one transaction: the MR_reports row,
// Study.Status and the appointment's zt/ctid. A failure rolls back and shows
// the statement's "错误描述" ("系统错误"; "错误" for the appointment statement).
// On success `appointmentIds` lists the yyid of every appointment that
// pointed at the report.
bool DeleteReportRows(const QString &ctid, QStringList *appointmentIds = nullptr);

// Two readings of a row are the same report (images compared byte by byte).
bool SameReportRow(const ReportRecord &a, const ReportRecord &b);
