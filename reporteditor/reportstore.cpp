/*
 * Checks the typed fields of a report, writes them to its row together with images and source
 * marks, and deletes such a row again. ValidateReportFields comes first; SaveReport relies on it
 * and turns the text into column values through SharedColumns. An update compares the stored row
 * with the accepted one, and a change found there ends the transaction, asks the user and starts
 * over. A step that fails inside a transaction is rolled back before its message appears, in the
 * save and the delete alike. SaveOutcome hands back the row as stored, ready to be the next
 * request's baseline.
 */
#include "reportstore.h"

#include <QFile>
#include <QRegularExpression>

#include "clock.h"
#include "db.h"
#include "numeric.h"
#include "userprompt.h"
#include "workliststore.h"

namespace {

struct FieldInfo {
    const char *name;
    int position;
};
// The rows stand in the order of EditorField, as the two lookups below index the table with the
// enum's number. A new enum value without a row here still compiles and leaves a null name and
// position 0. The pairing of field and column is written a second time in SharedColumns (Text1
// with obligate5, for example), so a change to one needs the same change in the other.
const FieldInfo kFields[kEditorFieldCount] = {
    {"Text1", ReportPos::Obligate5},      {"Text2", ReportPos::Brname},
    {"Text3", ReportPos::Sex},            {"Text4", ReportPos::Age},
    {"ComboAge", ReportPos::Ageunit},     {"Text5", ReportPos::Bedid},
    {"Text6", ReportPos::Sectionoffice},  {"Text7", ReportPos::Utpatientid},
    {"Text17", ReportPos::Obligate2},     {"Text8", ReportPos::Inpatientid},
    {"Text18", ReportPos::Obligate3},     {"Text9", ReportPos::Pgdate},
    {"Text10", ReportPos::Obligate1},     {"Text12", ReportPos::Rpdr},
    {"Text11", ReportPos::Pgdr},          {"Text13", ReportPos::Times},
    {"Combopart", ReportPos::Part},       {"Text19", ReportPos::Obligate4},
    {"Text14", ReportPos::Checkname},     {"Combojs", ReportPos::Checktechnique},
    {"Text15", ReportPos::Checksymptom},  {"Text16", ReportPos::Checkconclusion},
};

using F = EditorField;

// Text columns: the text unchanged, empty as Null.
QVariant TextValue(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Number columns (validation has accepted the text).
QVariant NumberValue(const QString &text, const QVariant &whenEmpty)
{
    if (text.isEmpty())
        return whenEmpty;
    double v = 0;
    // Text that is no number also ends as whenEmpty, without a message from here, so the complaint
    // to the user has to come from ValidateReportFields beforehand.
    if (!IsNumeric(text, &v))
        return whenEmpty;
    return QVariant(v);
}

// A Null that still carries the byte-array type, for the parameters of the rptimage columns; a
// plain QVariant() has no type at all.
QVariant BytesNull() { return QVariant(QMetaType::fromType<QByteArray>()); }

// The 23 column values that insert and update share, in the insert's order
// (rpdate and obligate6 excluded); `rpdate` is put in by the insert.
struct Column {
    const char *name;
    QVariant value;
};
// Name and value travel as a pair, so the insert and the update can both be built from this one
// list. As rpdate and obligate6 are missing here, an update leaves both as the insert stored them.
QList<Column> SharedColumns(const SaveRequest &r)
{
    const ReportFields &f = r.fields;
    // The machine name does not pass through TextValue, so an empty one is not turned into Null.
    // An empty Text13 becomes 0, while an empty Text4 or Text10 becomes Null. The date is read by
    // the same function as in the validation, so both accept the same spellings.
    return {
        {"brname", TextValue(f[F::Text2])},
        {"sex", TextValue(f[F::Text3])},
        {"age", NumberValue(f[F::Text4], QVariant())},
        {"ageunit", TextValue(f[F::ComboAge])},
        {"bedid", TextValue(f[F::Text5])},
        {"sectionoffice", TextValue(f[F::Text6])},
        {"utpatientid", TextValue(f[F::Text7])},
        {"inpatientid", TextValue(f[F::Text8])},
        {"pgdate", f[F::Text9].isEmpty() ? QVariant() : QVariant(ReadReportDate(f[F::Text9]))},
        {"pgdr", TextValue(f[F::Text11])},
        {"rpdr", TextValue(f[F::Text12])},
        {"facility", QVariant(r.machineName.isNull() ? QStringLiteral("") : r.machineName)},
        {"times", NumberValue(f[F::Text13], QVariant(0.0))},
        {"part", TextValue(f[F::Combopart])},
        {"checktechnique", TextValue(f[F::Combojs])},
        {"checkname", TextValue(f[F::Text14])},
        {"checksymptom", TextValue(f[F::Text15])},
        {"checkconclusion", TextValue(f[F::Text16])},
        {"obligate1", NumberValue(f[F::Text10], QVariant())},
        {"obligate2", TextValue(f[F::Text17])},
        {"obligate3", TextValue(f[F::Text18])},
        {"obligate4", TextValue(f[F::Text19])},
        {"obligate5", TextValue(f[F::Text1])},
    };
}

// Values compared as the same stored value whatever type the driver chose.
bool SameValue(const QVariant &a, const QVariant &b)
{
    // A Null equals only another Null, so an age of 0 and a missing age count as different.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Must come before the text fallback: image data turned into a QString could make different
    // bytes look alike.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    const auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // An integer on one side and a double on the other still match: 3 and 3.0 both become 3.0.
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    // A plain date becomes midnight of its day, so the date 2024-03-05 equals the date-time
    // 2024-03-05 00:00 but not 08:30 of that day.
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDate
        || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

void ShowError(const QueryResult &r, const QString &title)
{
    AskUser(r.errorText, Msg::OKOnly | Msg::Critical, title);
}

// Rolls back after a failed step and shows the failing step's message.
void Fail(const QueryResult &r, const QString &title)
{
    // The rollback goes first because the message box waits for the user, and the open transaction
    // must not wait with it.
    RollbackTransaction();
    ShowError(r, title);
}

bool ReadWorkingFile(int slot, QByteArray *bytes)
{
    // The slot number starts at 1 here, while the arrays of SaveRequest start at 0; the caller
    // passes i + 1.
    QFile f(ImageWorkingFile(slot));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    // readAll returns what it got even when reading broke off, so the error state is what tells a
    // cut image from a whole one.
    return f.error() == QFile::NoError;
}

// The row of `ctid` inside the transaction: 0 found, kErrNoRows gone, else
// the failure (shown and rolled back by the caller).
QueryResult ReadRow(qlonglong ctid, ReportRecord *row)
{
    return LoadReportRecord(QString::number(ctid), row);
}

// The row of `ctid` but its four image columns (left Null).
QueryResult ReadRowWithoutImages(qlonglong ctid, ReportRecord *row)
{
    // Built on the first call and kept for later ones. The names follow the order of the column
    // table, which the loop below relies on.
    static const QString statement = [] {
        QStringList names;
        for (int i = 0; i < ReportPos::kColumnCount; ++i)
            if (ReportColumnAt(i).kind != ReportColumnKind::Bytes)
                names << QString::fromLatin1(ReportColumnAt(i).name);
        return QStringLiteral("select %1 from MR_reports where ctid=?").arg(names.join(QLatin1Char(',')));
    }();
    QueryResult q = QueryRecordset(statement, {QVariant(ctid)});
    if (q.ok() && q.data) {
        *row = ReportRecord();
        // i runs over the record's positions, field over the columns of the select. If position 2
        // were the first Bytes column, position 3 would be filled from field 2.
        for (int i = 0, field = 0; i < ReportPos::kColumnCount; ++i)
            if (ReportColumnAt(i).kind != ReportColumnKind::Bytes)
                row->values[i] = q.data->Fields(field++);
    }
    return q;
}

}  // namespace

QString EditorFieldName(EditorField field)
{
    const int i = static_cast<int>(field);
    return (i >= 0 && i < kEditorFieldCount) ? QString::fromLatin1(kFields[i].name) : QString();
}

// Gives -1 for a value outside the table, EditorField::Count included; test for it before using
// the result as a position.
int EditorFieldPosition(EditorField field)
{
    const int i = static_cast<int>(field);
    return (i >= 0 && i < kEditorFieldCount) ? kFields[i].position : -1;
}

QDate ReadReportDate(const QString &text)
{
    // The \2 repeats the separator found first, so "2024-3-5" and "2024/03/05" match but
    // "2024-3/5" does not.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    // The pattern checks only the shape; QDate decides whether the day exists. 2024-02-30 gives an
    // invalid date just as a mismatch does, so testing isValid() covers both.
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// This form is one that ReadReportDate accepts.
QString TodayText() { return CurrentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QString TextReportGone() { return QStringLiteral("此报告已被删除，不能保存"); }
QString TextReportChanged() { return QStringLiteral("此报告已被其他工作站修改，保存将覆盖其修改，是否保存？"); }

// The checks run in a fixed order and stop at the first failure, so the user gets one message at a
// time. For a field with two checks, emptiness comes before format: an empty age is check 4, an
// age that is no number is check 5 with its text selected for retyping. Blanks alone fail checks 1
// and 2; the later emptiness tests take the text as typed.
ValidationFault ValidateReportFields(const ReportFields &f)
{
    // A fault built here moves the focus unless told otherwise. A default ValidationFault has
    // check 0 and moveFocus false, which is what the last return gives for a pass.
    auto fault = [](int check, const char *message, EditorField focus, bool selectAll = false,
                    bool infoPage = false, bool moveFocus = true) {
        ValidationFault v;
        v.check = check;
        v.message = QString::fromUtf8(message);
        v.focus = focus;
        v.selectAll = selectAll;
        v.infoPage = infoPage;
        v.moveFocus = moveFocus;
        return v;
    };
    if (f[F::Text1].trimmed().isEmpty())
        return fault(1, "检查号不能为空", F::Text1);
    if (f[F::Text2].trimmed().isEmpty())
        return fault(2, "病人姓名不能为空", F::Text2);
    if (f[F::Text3].isEmpty())
        return fault(3, "病人姓别不能为空", F::Text3);
    if (f[F::Text4].isEmpty())
        return fault(4, "年龄不能为空", F::Text4);
    if (!IsNumeric(f[F::Text4]))
        return fault(5, "年龄应该为数字", F::Text4, true);
    const QString unit = f[F::ComboAge];
    if (unit.isEmpty())
        return fault(6, "年龄单位不能为空", F::ComboAge);
    // These are the same three units that StudyAgeText can fill in from a study.
    if (unit != QStringLiteral("天") && unit != QStringLiteral("月") && unit != QStringLiteral("岁"))
        return fault(7, "年龄单位不正确，请重新填写", F::ComboAge, true);
    if (f[F::Text9].isEmpty())
        return fault(8, "报告日期不能为空", F::Text9);
    if (!ReadReportDate(f[F::Text9]).isValid())
        return fault(9, "报告日期格式不正确，请按照“yyyy-mm-dd”填写", F::Text9, true);
    if (f[F::Text10].isEmpty())
        return fault(10, "检查次数不能为空", F::Text10);
    if (!IsNumeric(f[F::Text10]))
        return fault(11, "检查次数应该为数字", F::Text10, true);
    if (f[F::Text12].isEmpty())
        return fault(12, "报告医师不能为空", F::Text12, false, false, false);
    // May stay empty; SharedColumns then stores 0.
    if (!f[F::Text13].isEmpty() && !IsNumeric(f[F::Text13]))
        return fault(13, "收费金额应该为数字", F::Text13, true);
    // The last three checks set infoPage, so that the page with the field is shown before the
    // focus goes there.
    if (f[F::Combopart].isEmpty())
        return fault(14, "检查部位不能为空", F::Combopart, false, true);
    if (f[F::Text15].isEmpty())
        return fault(15, "MR征象不能为空", F::Text15, false, true);
    if (f[F::Text16].isEmpty())
        return fault(16, "诊断意见不能为空", F::Text16, false, true);
    return ValidationFault();
}

bool SameReportRow(const ReportRecord &a, const ReportRecord &b)
{
    // value(i) gives a null variant for a position the record does not have, so a short or empty
    // record compares as Nulls and is not read out of range.
    for (int i = 0; i < ReportPos::kColumnCount; ++i)
        if (!SameValue(a.values.value(i), b.values.value(i)))
            return false;
    return true;
}

// Expects fields that passed ValidateReportFields and does not check them again. Images and ctid
// are settled before the first transaction, so those early refusals have nothing to roll back.
// Once a transaction has begun, a return must be preceded by a commit or a rollback; keep this
// when adding a step.
SaveOutcome SaveReport(const SaveRequest &r)
{
    SaveOutcome out;
    const QString errorTitle = QStringLiteral("错误");

    // The working files first: nothing is written unless every flagged image
    // can go with the report.
    std::array<QByteArray, ReportPos::kImageSlots> images;
    for (int i = 0; i < ReportPos::kImageSlots; ++i) {
        if (!r.slotUsed[i])
            continue;
        // The bytes stay in memory for the whole save, so a second pass of the loop writes the
        // same images without reading the files again.
        if (!ReadWorkingFile(i + 1, &images[i])) {
            AskUser(QStringLiteral("报告图像%1的工作文件无法读取，报告未保存：\n%2")
                        .arg(i + 1)
                        .arg(ImageWorkingFile(i + 1)),
                    Msg::OKOnly | Msg::Critical, errorTitle);
            return out;
        }
    }

    qlonglong updateCtid = 0;
    if (!r.insert) {
        bool ok = false;
        // Text that is no number cannot name a stored row, so it is answered like a deleted
        // report, without a query.
        updateCtid = r.updateId.trimmed().toLongLong(&ok);
        if (!ok) {
            AskUser(TextReportGone(), Msg::OKOnly | Msg::Critical, errorTitle);
            return out;
        }
    }

    const QList<Column> columns = SharedColumns(r);
    // The row this save may overwrite: the editor's baseline, or the row the
    // user agreed to overwrite after the question.
    ReportRecord accepted = r.baseline ? *r.baseline : ReportRecord();
    // Without a baseline there is nothing to compare with: the row is read, which shows that it
    // still exists, and is then overwritten without the question.
    bool haveAccepted = r.baseline != nullptr;

    // Usually a single pass. Only the user's consent to overwrite a changed row leads to another
    // one; the other branches return.
    for (;;) {
        QueryResult q = BeginTransaction();
        if (!q.ok()) {
            ShowError(q, errorTitle);
            return out;
        }
        qlonglong ctid = updateCtid;
        ReportRecord current;   // the stored row an update overwrites
        if (r.insert) {
            QStringList names;
            QStringList markers;
            DbParams params;
            for (const Column &c : columns) {
                names << QString::fromLatin1(c.name);
                params << c.value;
                // The size is 9 just once, right after pgdate is added; rpdate itself takes it to
                // 10.
                if (names.size() == 9) {   // rpdate follows pgdate
                    names << QStringLiteral("rpdate");
                    params << QVariant(CurrentDate());
                }
            }
            names << QStringLiteral("obligate6");
            params << QVariant(static_cast<qlonglong>(r.patientUid));
            // One marker for each name: 23 shared columns, rpdate and obligate6 make 25, with
            // params filled in the same order.
            for (int i = 0; i < names.size(); ++i)
                markers << QStringLiteral("?");
            q = InsertReturningId(QStringLiteral("insert into MR_reports (%1) values (%2)")
                                      .arg(names.join(QLatin1Char(',')), markers.join(QLatin1Char(','))),
                                  params, &ctid);
            if (!q.ok()) {
                Fail(q, errorTitle);
                return out;
            }
        } else {
            q = ReadRow(updateCtid, &current);
            // Has to be tested before ok(), because a missing row gets its own message instead of
            // the database's error text.
            if (q.errorNumber == kErrNoRows) {
                RollbackTransaction();
                AskUser(TextReportGone(), Msg::OKOnly | Msg::Critical, errorTitle);
                return out;
            }
            if (!q.ok()) {
                Fail(q, errorTitle);
                return out;
            }
            // The comparison includes the images, so a picture replaced elsewhere is enough to
            // raise the question.
            if (haveAccepted && !SameReportRow(current, accepted)) {
                // Nothing is held while the user thinks it over.
                RollbackTransaction();
                if (AskUser(TextReportChanged(), Msg::YesNo | Msg::Information, QStringLiteral("提示")) != Msg::Yes)
                    return out;
                // The consent covers just the row read in this pass. If another station saves
                // again while the question is open, the next pass finds a new difference and asks
                // once more.
                accepted = current;
                continue;   // again, against the row just agreed to
            }
            QStringList sets;
            DbParams params;
            for (const Column &c : columns) {
                sets << QString::fromLatin1(c.name) + QStringLiteral("=?");
                params << c.value;
            }
            // The ctid goes last because its marker stands in the where clause, after the
            // assignments.
            params << QVariant(updateCtid);
            q = ExecuteSql(QStringLiteral("update MR_reports set %1 where ctid=?").arg(sets.join(QLatin1Char(','))),
                           params);
            if (!q.ok()) {
                Fail(q, errorTitle);
                return out;
            }
        }

        // The link to the source the report was made from (new reports only).
        if (r.insert && r.updateTable) {
            // At most one mark is set. Mode 2 with patientUid 0, or mode 3 with a blank
            // appointment id, saves the report without a link.
            if (r.listMode == 2 && r.patientUid != 0) {
                q = Worklist::MarkStudyReported(r.patientUid, ctid);
                if (!q.ok()) {
                    Fail(q, errorTitle);
                    return out;
                }
                out.studyLinked = true;
            } else if (r.listMode == 3 && !r.appointmentId.trimmed().isEmpty()) {
                q = Worklist::MarkAppointmentReported(r.appointmentId, ctid);
                if (!q.ok()) {
                    Fail(q, errorTitle);
                    return out;
                }
                out.appointmentLinked = true;
            }
        }

        // The image columns, one update; a kept slot keeps what is stored.
        QStringList sets;
        DbParams params;
        for (int i = 0; i < ReportPos::kImageSlots; ++i) {
            // keepStored counts only for an update. A new row has no stored image to keep, so an
            // insert writes all four slots.
            if (!r.insert && r.keepStored[i])
                continue;
            sets << QStringLiteral("dicompic%1=?").arg(i + 1);
            // Path and frame share one column: "a/b.dcm" and "2" are stored as "a/b.dcm|2". An
            // unused slot is set to Null, which also clears an image that was stored there before.
            params << (r.slotUsed[i] ? QVariant(r.dicomPath[i] + QLatin1Char('|') + r.dicomFrame[i]) : QVariant());
        }
        // A second loop with the same skip rule, each value appended in step with its assignment.
        // An insert ends up with eight assignments, an update that keeps one slot with six.
        for (int i = 0; i < ReportPos::kImageSlots; ++i) {
            if (!r.insert && r.keepStored[i])
                continue;
            sets << QStringLiteral("rptimage%1=?").arg(i + 1);
            params << (r.slotUsed[i] ? QVariant(images[i]) : BytesNull());
        }
        // An update that keeps all four slots has nothing to set, and an empty set list would not
        // be valid SQL.
        if (!sets.isEmpty()) {
            params << QVariant(ctid);
            q = ExecuteSql(QStringLiteral("update MR_reports set %1 where ctid=?").arg(sets.join(QLatin1Char(','))),
                           params);
            if (!q.ok()) {
                Fail(q, errorTitle);
                return out;
            }
        }

        // The row as saved: the baseline of the next save. The images are
        // the bytes just written (or kept), so they are not read back.
        ReportRecord stored;
        // Read back instead of rebuilt from the fields, so the values have the form the database
        // returns and the next comparison sees no false change. It happens before the commit, so a
        // failed read still undoes the save.
        q = ReadRowWithoutImages(ctid, &stored);
        if (!q.ok()) {
            Fail(q, errorTitle);
            return out;
        }
        for (int i = 0; i < ReportPos::kImageSlots; ++i) {
            QVariant &image = stored.values[ReportPos::Rptimage1 + i];
            // The same choice as in the image update: a kept slot takes the bytes of the row read
            // in this pass, a used one those of its working file, and an unused one stays Null.
            if (!r.insert && r.keepStored[i])
                image = current.values.value(ReportPos::Rptimage1 + i);
            else if (r.slotUsed[i])
                image = QVariant(images[i]);
        }
        q = CommitTransaction();
        if (!q.ok()) {
            Fail(q, errorTitle);
            return out;
        }
        // Reached only after a successful commit; the earlier returns leave saved false and ctid
        // 0.
        out.saved = true;
        out.ctid = ctid;
        out.stored = stored;
        return out;
    }
}

bool DeleteReportRows(const QString &ctidText, QStringList *appointmentIds)
{
    const QString systemError = QStringLiteral("系统错误");
    bool ok = false;
    const qlonglong ctid = ctidText.trimmed().toLongLong(&ok);
    // Text that is no number is passed on as it stands, and the statements decide what it matches.
    const QVariant id = ok ? QVariant(ctid) : QVariant(ctidText);
    QueryResult q = BeginTransaction();
    if (!q.ok()) {
        ShowError(q, systemError);
        return false;
    }
    QStringList yyids;
    // Must run before the marks are cleared below, since those marks are what ties the
    // appointments to the report.
    q = Worklist::ReadAppointmentsOfReport(id, &yyids);
    // kErrNoRows only means that no appointment points at the report, so the delete goes on.
    if (!q.ok() && q.errorNumber != kErrNoRows) {
        Fail(q, QStringLiteral("错误"));
        return false;
    }
    q = ExecuteSql(QStringLiteral("delete from MR_reports where ctid=?"), {id});
    if (!q.ok()) {
        Fail(q, systemError);
        return false;
    }
    q = Worklist::ClearStudyMarks(ctidText.trimmed());
    if (!q.ok()) {
        Fail(q, systemError);
        return false;
    }
    q = Worklist::ClearAppointmentMarks(id);
    if (!q.ok()) {
        Fail(q, QStringLiteral("错误"));
        return false;
    }
    q = CommitTransaction();
    if (!q.ok()) {
        Fail(q, systemError);
        return false;
    }
    // Filled after the commit, so a failed delete leaves the caller's list untouched.
    if (appointmentIds)
        *appointmentIds = yyids;
    return true;
}
