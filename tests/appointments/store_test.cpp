// Tavolo's stores without a window, on the demo database through the real
// driver: the guarded change and delete of an appointment in each state its
// row can be in, with the refusal read back after them; what an insert and a
// change store; the pick lists' names and the keys departments are looked up
// by; and what a read gives back when nothing is stored or its statement
// fails.
#include "appointmentstore.h"
#include "tavolodictionary.h"
#include "tavolofixture.h"
#include "tavolousers.h"
#include "yyxx.h"

#include <QDateTime>
#include <functional>

using namespace Tavolo;

namespace {

// The same name is stored as djz and passed in as the acting user. The guard compares it exactly:
// the case with a leading blank counts as somebody else's row.
const QString kRegistrar = QStringLiteral("登记员");

class StoreTest : public TavoloTest {
protected:
    // A yyxx row of type MR with the registrar and status given.
    qlonglong addAppointment(const QVariant &djz, const QVariant &zt)
    {
        qlonglong id = 0;
        const QueryResult r = InsertReturningId(
            QStringLiteral("insert into yyxx (brid, brname, yylx, yydate, djz, zt) values (?,?,?,?,?,?)"),
            {QStringLiteral("S1"), QStringLiteral("原名"), 3, QStringLiteral("2026-03-02 08:00:00"), djz, zt}, &id);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one. A failed insert is recorded and the test goes
        // on.
        EXPECT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);
        return id;
    }
    std::shared_ptr<Recordset> stored(qlonglong id)
    {
        const QueryResult r = ReadAppointment(id);
        // Null stands both for a failed read and for a row that is not there. Callers that
        // dereference the result must already know that the row exists.
        return r.ok() ? r.data : nullptr;
    }
};

// The name differs from the one addAppointment stores, so reading brname back tells whether the
// change reached the row.
AppointmentValues Renamed()
{
    AppointmentValues v;
    v.brname = QStringLiteral("新名");
    v.fee = QStringLiteral("0.00");
    return v;
}

} // namespace

// Each case gets its own row and runs in a fixed order: both refusals first, then the change, then
// the delete. The refusals come first because the delete may remove the row they read. A reported
// row is refused for its status even when it belongs to somebody else, so the status outranks the
// registrar.
TEST_F(StoreTest, ChangeAndDeleteLeaveReportedAndForeignAppointmentsAlone)
{
    const QString modifyReported = QStringLiteral("此预约已经完成并打印报告，不能进行修改操作！");
    const QString deleteReported = QStringLiteral("此预约已经完成并打印报告，不能进行删除操作！");
    // The stored registrar goes between the brackets as it is, blanks included. A Null registrar
    // gives empty brackets: "本预约为 [] 创建".
    auto owner = [](const QString &name) {
        return QStringLiteral("本预约为 [") + name + QStringLiteral("] 创建，你没有删除或者修改本预约的权限");
    };
    struct Case {
        const char *name;
        QVariant djz, zt;
        bool gone;          // deleted before the statements
        bool touched;       // the change and the delete reach the row
        // Before Modify and Delete.
        QString statusModify, statusDelete;
        // Read again after a statement that touched nothing (for a touched
        // row: what it says should the conditions hold again).
        QString modifyText, deleteText, title;
    } cases[] = {
        {"own, status 0", kRegistrar, 0, false, true, {}, {}, TextRowChanged(), TextRowChanged(),
         QStringLiteral("错误")},
        {"own, status Null", kRegistrar, QVariant(), false, true, {}, {}, TextRowChanged(), TextRowChanged(),
         QStringLiteral("错误")},
        {"own, status 2", kRegistrar, 2, false, true, {}, {}, TextRowChanged(), TextRowChanged(),
         QStringLiteral("错误")},
        {"own, reported", kRegistrar, 1, false, false, modifyReported, deleteReported, modifyReported,
         deleteReported, QStringLiteral("错误")},
        {"another's, reported", QStringLiteral("别人"), 1, false, false, modifyReported, deleteReported,
         modifyReported, deleteReported, QStringLiteral("错误")},
        {"another's", QStringLiteral("别人"), 0, false, false, {}, {}, owner(QStringLiteral("别人")),
         owner(QStringLiteral("别人")), QStringLiteral("操作无效")},
        {"no registrar", QVariant(), 0, false, false, {}, {}, owner(QString()), owner(QString()),
         QStringLiteral("操作无效")},
        {"registrar with blanks", QStringLiteral(" 登记员"), 0, false, false, {}, {},
         owner(QStringLiteral(" 登记员")), owner(QStringLiteral(" 登记员")), QStringLiteral("操作无效")},
        {"gone", kRegistrar, 0, true, false, {}, {}, QStringLiteral("没有符合条件的数据记录"),
         QStringLiteral("没有符合条件的数据记录"), QStringLiteral("错误")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qlonglong id = addAppointment(c.djz, c.zt);
        if (c.gone)
            exec(QStringLiteral("delete from yyxx where yyid=?"), {id});

        for (const bool forDelete : {false, true}) {
            // This check takes no user, so it answers for the status alone. Another's row with
            // status 0 gets no text here and is refused by UntouchedRefusal below. A row that is
            // gone gives no text either.
            const Refusal status = StatusRefusal(id, forDelete);
            EXPECT_EQ(status.text, forDelete ? c.statusDelete : c.statusModify) << forDelete;
            EXPECT_EQ(status.title, status.text.isEmpty() ? QString() : QStringLiteral("错误"));
            // Starts as the opposite of what is expected, so the check below fails if the call
            // leaves it unwritten.
            bool gone = !c.gone;
            const Refusal untouched = UntouchedRefusal(id, kRegistrar, forDelete, &gone);
            EXPECT_EQ(untouched.text, forDelete ? c.deleteText : c.modifyText) << forDelete;
            EXPECT_EQ(untouched.title, c.title);
            EXPECT_EQ(gone, c.gone);
        }

        // No statement reports -1 rows, so a count of 0 below has to come from the call itself.
        qlonglong rows = -1;
        QueryResult r = UpdateAppointment(Renamed(), id, kRegistrar, &rows);
        // A guard that matches nothing is no error. For "another's" the statement succeeds, rows
        // is 0 and the name stays 原名; the caller learns of the refusal from the count.
        ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
        EXPECT_EQ(rows, c.touched ? 1 : 0);
        // A deleted row has nothing to read, and stored() would give null here.
        if (!c.gone) {
            EXPECT_EQ(stored(id)->Fields(Yyxx::Brname).toString(),
                      c.touched ? QStringLiteral("新名") : QStringLiteral("原名"));
        }

        rows = -1;
        // The change has already run on this row, so a count of 1 also shows that it left the
        // registrar and the status in a state the guard still accepts.
        r = DeleteAppointmentRow(id, kRegistrar, &rows);
        ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
        EXPECT_EQ(rows, c.touched ? 1 : 0);
        // The row is left just where the guard held it back, as in "own, reported". It is missing
        // where it was gone from the start or has now been deleted.
        EXPECT_EQ(bool(stored(id)), !c.gone && !c.touched);
    }
    // Refusals are handed back as text and title; showing them is left to the caller.
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(StoreTest, InsertRegistersAndChangeKeepsTheRegistration)
{
    AppointmentValues v;
    v.brid = QStringLiteral("MR9001");
    // An apostrophe would end a quoted SQL string, so the name comes back whole only if it is
    // passed as a value or escaped.
    v.brname = QStringLiteral("O'Neil");
    v.sex = QStringLiteral("女");
    v.ageunit = QStringLiteral("岁");
    // The blanks on both sides are expected back below, so the store must not trim this field.
    v.bedid = QStringLiteral(" 骨科 ");
    v.fee = QStringLiteral("12.50");
    v.lczd = QStringLiteral("头痛\r\n一周");
    v.type = 2;
    qlonglong id = 0;
    // The 999 milliseconds tell cutting off from rounding: 09:30:15 is expected below, where
    // rounding would give 09:30:16.
    QueryResult r = InsertAppointment(v, kRegistrar, QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 999)), &id);
    ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
    ASSERT_GT(id, 0);
    // The concatenation makes the database return the date as text, so the check sees the stored
    // characters and not a date converted on the way. The same statement is used again after the
    // changes.
    const QString raw = QStringLiteral("select yydate || '', yylx, zt, ctid, age, djz from yyxx where yyid=?");
    QueryResult row = QueryRecordset(raw, {id});
    ASSERT_TRUE(row.ok() && row.data);
    EXPECT_EQ(row.data->Fields(0).toString(), QStringLiteral("2026-03-02 09:30:15"));   // to the second
    EXPECT_EQ(row.data->Fields(1).toInt(), 2);
    EXPECT_EQ(row.data->Fields(2).toInt(), 0);
    EXPECT_TRUE(row.data->IsNull(3));
    EXPECT_EQ(row.data->Fields(4).toDouble(), 0.0);   // no age given: 0 on a new appointment
    EXPECT_EQ(row.data->Fields(5).toString(), kRegistrar);
    auto s = stored(id);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Fields(Yyxx::Brname).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(s->Fields(Yyxx::Bedid).toString(), QStringLiteral(" 骨科 "));
    EXPECT_DOUBLE_EQ(s->Fields(Yyxx::Sfje).toDouble(), 12.5);
    EXPECT_EQ(s->Fields(Yyxx::Lczd).toString(), QStringLiteral("头痛\r\n一周"));
    // Nothing was given for these columns, and they must read as Null, not as empty text.
    for (int p : {Yyxx::Sectionoffice, Yyxx::Utpatientid, Yyxx::Inpatientid, Yyxx::Pgdate, Yyxx::Rpdr,
                  Yyxx::Sqdoctor, Yyxx::Lxfs})
        EXPECT_TRUE(s->IsNull(p)) << p;

    // A change under another type, with an age and then without one.
    v.type = 3;
    v.age = QStringLiteral("7.5");
    // The rest of v still holds what was inserted. Clearing the name shows that a change writes
    // empty values too: O'Neil becomes Null instead of being kept.
    v.brname.clear();
    qlonglong rows = 0;
    r = UpdateAppointment(v, id, kRegistrar, &rows);
    ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
    ASSERT_EQ(rows, 1);
    EXPECT_EQ(stored(id)->Fields(Yyxx::Age).toDouble(), 7.5);
    EXPECT_TRUE(stored(id)->IsNull(Yyxx::Brname));
    v.age.clear();
    r = UpdateAppointment(v, id, kRegistrar, &rows);
    ASSERT_TRUE(r.ok()) << qPrintable(r.errorText);
    EXPECT_TRUE(stored(id)->IsNull(Yyxx::Age));   // a change leaves an empty age Null
    row = QueryRecordset(raw, {id});
    ASSERT_TRUE(row.ok() && row.data);
    // UpdateAppointment is given no time, and the name passed to it says who is asking, so the
    // registration must come through both changes as it was inserted.
    EXPECT_EQ(row.data->Fields(0).toString(), QStringLiteral("2026-03-02 09:30:15"));
    EXPECT_EQ(row.data->Fields(1).toInt(), 2);   // the appointment keeps its type
    EXPECT_EQ(row.data->Fields(5).toString(), kRegistrar);
}

// Two departments here share the id 0, so the id cannot lead to their doctors. The key read with
// the department is passed on unchanged to ReadDoctorNamesOf, the way a caller has to do it.
TEST_F(StoreTest, DepartmentsKeepTheKeyTheirDoctorsAreFoundBy)
{
    exec(QStringLiteral("insert into section values ('K9', '康复科')"));
    // The key is all digits but lies above 2147483647, the largest value of a signed 32-bit int,
    // so the id becomes 0 as it does for K9.
    exec(QStringLiteral("insert into section values ('3000000000', '体检科')"));
    exec(QStringLiteral("insert into doctor values ('91', '周康', 'K9')"));
    exec(QStringLiteral("insert into doctor values ('92', '吴检', '3000000000')"));
    struct Expected {
        QString name;
        int id;
        QString key;
        QStringList doctors;
    };
    const QVector<Expected> expected = {
        {QStringLiteral("放射科"), 1, QStringLiteral("1"), {}},
        {QStringLiteral("神经内科"), 2, QStringLiteral("2"), {QStringLiteral("张明"), QStringLiteral("刘洋")}},
        {QStringLiteral("骨科"), 3, QStringLiteral("3"), {QStringLiteral("赵强")}},
        {QStringLiteral("普外科"), 4, QStringLiteral("4"), {QStringLiteral("王芳")}},
        {QStringLiteral("急诊科"), 5, QStringLiteral("5"), {QStringLiteral("孙磊")}},
        // No whole number for the item data: found by the key as stored.
        {QStringLiteral("康复科"), 0, QStringLiteral("K9"), {QStringLiteral("周康")}},
        {QStringLiteral("体检科"), 0, QStringLiteral("3000000000"), {QStringLiteral("吴检")}},
    };
    const DepartmentList list = ReadDepartments();
    ASSERT_EQ(list.errorNumber, 0) << qPrintable(list.errorText);
    // Stops on a different count, as the loop indexes both lists with the same i. The order of the
    // departments is part of the check.
    ASSERT_EQ(list.departments.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(list.departments[i].name, expected[i].name);
        EXPECT_EQ(list.departments[i].id, expected[i].id);
        EXPECT_EQ(list.departments[i].key, expected[i].key);
        const NameList doctors = ReadDoctorNamesOf(list.departments[i].key);
        // 放射科 has no doctors: its list is empty, and that must not count as a failure.
        EXPECT_FALSE(doctors.failed());
        EXPECT_EQ(doctors.names, expected[i].doctors);
    }
    // Without a key the doctors of the various departments come in one list, with the two added
    // above at its end.
    EXPECT_EQ(ReadDoctorNames().names,
              (QStringList{QStringLiteral("张明"), QStringLiteral("刘洋"), QStringLiteral("赵强"),
                           QStringLiteral("王芳"), QStringLiteral("孙磊"), QStringLiteral("周康"),
                           QStringLiteral("吴检")}));
}

TEST_F(StoreTest, BookingDoctorsComeFromTheWorkstationOfTheType)
{
    const QStringList ct = {QStringLiteral("陈志远"), QStringLiteral("林晓燕")};
    const QStringList xr = {QStringLiteral("何建平"), QStringLiteral("马丽娟")};
    const QStringList mr = {QStringLiteral("系统管理员"), QStringLiteral("王建国"), QStringLiteral("李淑芬")};
    // The types 0 and 4 are none of the three named ones and get the same names as MR.
    const struct {
        int type;
        QStringList names;
    } cases[] = {{Yyxx::CT, ct}, {Yyxx::XRay, xr}, {Yyxx::MR, mr}, {0, mr}, {4, mr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const NameList users = ReadWorkstationUserNames(c.type);
        EXPECT_EQ(users.errorNumber, 0) << qPrintable(users.errorText);
        EXPECT_EQ(users.names, c.names);
    }
}

TEST_F(StoreTest, ReadsTellNothingStoredFromAFailure)
{
    // The reads return different types, so each lambda copies the names out and hands back the
    // outcome part alone. That lets one loop check them in the same way.
    struct Read {
        const char *table;
        std::function<ReadOutcome(QStringList *names)> run;
    };
    const Read reads[] = {
        {"section",
         [](QStringList *names) {
             const DepartmentList l = ReadDepartments();
             for (const Department &d : l.departments)
                 *names << d.name;
             return ReadOutcome(l);
         }},
        {"doctor",
         [](QStringList *names) {
             const NameList l = ReadDoctorNames();
             *names = l.names;
             return ReadOutcome(l);
         }},
        {"doctor",
         [](QStringList *names) {
             const NameList l = ReadDoctorNamesOf(QStringLiteral("2"));
             *names = l.names;
             return ReadOutcome(l);
         }},
        {"CT_users",
         [](QStringList *names) {
             const NameList l = ReadWorkstationUserNames(Yyxx::CT);
             *names = l.names;
             return ReadOutcome(l);
         }},
    };
    // The deletes below are not undone between entries. The second entry empties doctor, so the
    // third finds it empty from the start and its failing half is told by the error number and
    // text.
    for (const Read &read : reads) {
        SCOPED_TRACE(read.table);
        // The search for " from " and the table name is case-sensitive. A store statement spelled
        // with FROM would slip past it, and the read would succeed instead of failing.
        const QString table = QString::fromLatin1(read.table);
        // The statement fails: the driver's number and text, no names.
        FailStatements([&](const QString &s) { return s.contains(QStringLiteral(" from ") + table); },
                       QStringLiteral("42S02"), 208, QStringLiteral("Invalid object name '%1'.").arg(table));
        QStringList names;
        ReadOutcome outcome = read.run(&names);
        // Must go before the delete below: "delete from section" also contains " from section" and
        // would be failed in the same way.
        SetFailureInjector(nullptr);
        EXPECT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.errorNumber, 208);
        EXPECT_TRUE(outcome.errorText.contains(QStringLiteral("Invalid object name '%1'.").arg(table)))
            << qPrintable(outcome.errorText);
        EXPECT_TRUE(names.isEmpty());
        // Nothing stored is no failure.
        exec(QStringLiteral("delete from ") + table);
        // The first lambda appends to the list while the others replace it, so it is emptied
        // between the two runs.
        names.clear();
        outcome = read.run(&names);
        EXPECT_FALSE(outcome.failed());
        // An empty table still carries a number of its own, so failed() is what tells a failure
        // from having no rows.
        EXPECT_EQ(outcome.errorNumber, kErrNoRows);
        EXPECT_TRUE(names.isEmpty());
    }
    EXPECT_TRUE(answers.requests().isEmpty());   // the stores show nothing
}
