// The three worklists: cell texts from known rows, the grid layout, the
// empty-list look and the failing-statement message, on the demo database.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "flexgrid.h"
#include "memoryrecordset.h"
#include "msgbox.h"
#include "theme.h"
#include "worklist.h"

#include <gtest/gtest.h>

namespace {

// A fixed day keeps the expectations independent of the clock. The inserts and expected cells also
// spell it out as 2031-03-15, so both forms have to change together.
const QDate kDay(2031, 3, 15);

// Covers hidden columns too, so a whole-row comparison also checks the ids kept in zero-width
// columns.
QStringList GridRow(const MSHFlexGrid &g, int row)
{
    QStringList cells;
    for (int c = 0; c < g.Cols(); ++c)
        cells << g.TextMatrix(row, c);
    return cells;
}

// A failing ASSERT leaves only this helper, not the calling test: the test is marked as failed but
// runs on.
void Exec(const QString &sql, const DbParams &params = {})
{
    QueryResult r = ExecuteSql(sql, params);
    ASSERT_EQ(r.errorNumber, 0) << r.errorText.toStdString();
}

// Values are bound by position, one for each named column, with a null QVariant for NULL. Some
// columns carry something other than their name says: ReportListCellByCell expects utpatientid
// under the requesting doctor's caption and obligate5 under the MR number's.
qlonglong InsertReport(const DbParams &values)
{
    // ctid is the identity; 24 named columns follow in the save's order.
    qlonglong id = 0;
    QueryResult r = InsertReturningId(
        QStringLiteral("insert into MR_reports (brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, "
                       "inpatientid, pgdate, rpdate, pgdr, rpdr, facility, times, part, checktechnique, checkname, "
                       "checksymptom, checkconclusion, obligate1, obligate2, obligate3, obligate4, obligate5, obligate6) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        values, &id);
    EXPECT_EQ(r.errorNumber, 0) << r.errorText.toStdString();
    return id;
}

// The department goes into bedid and the bed into sectionoffice, and the list shows utpatientid as
// the inpatient number and inpatientid as the outpatient number. The expected cells of A1 depend
// on this pairing. The default yylx of 3 is the kind that the appointment list picks; zt 1 reads
// as done there, while 0 and NULL leave the state cell empty.
qlonglong InsertAppointment(const QString &brid, const QVariant &zt, const QString &yydate, int yylx = 3,
                            const QVariant &age = 30, const QVariant &unit = QStringLiteral("岁"))
{
    qlonglong id = 0;
    QueryResult r = InsertReturningId(
        QStringLiteral("insert into yyxx (brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, "
                       "inpatientid, pgdate, yylx, rpdr, sfje, yydate, ctid, zt, bz, djz, sqdoctor, lxfs, lczd) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {brid, QStringLiteral("王五"), QStringLiteral("女"), age, unit, QStringLiteral("神经内科"),
         QStringLiteral("12床"), QStringLiteral("Z100"), QStringLiteral("M200"), QStringLiteral("2031年3月15日"), yylx,
         QStringLiteral("赵医生"), 120.5, yydate, QVariant(), zt, QVariant(), QStringLiteral("登记员"),
         QStringLiteral("钱医生"), QStringLiteral("13800000000"), QStringLiteral("头痛待查")},
        &id);
    EXPECT_EQ(r.errorNumber, 0) << r.errorText.toStdString();
    return id;
}

// Adds one patient with one study, tied by PatientUID. The other keys are built from uid, so 30
// gives PatientID P30 and study UID 1.2.30, and a listed row can be traced back to its call. A
// null status and an empty one are different inputs, and the study list treats them differently.
void InsertStudy(int uid, const QVariant &sex, const QString &accessDate, const QVariant &status,
                 const QString &name = QStringLiteral("张三"))
{
    Exec(QStringLiteral("insert into Patient (PatientID, PatientUID, PatientsSex, PatientsName) values (?,?,?,?)"),
         {QStringLiteral("P%1").arg(uid), uid, sex, name});
    Exec(QStringLiteral("insert into Study (StudyInstanceUID, PatientUID, PatientID, PatientsAge, Modality, "
                        "AccessDate, AccessTime, Status) values (?,?,?,?,?,?,?,?)"),
         {QStringLiteral("1.2.%1").arg(uid), uid, QStringLiteral("P%1").arg(uid), QStringLiteral("045Y"),
          QStringLiteral("MR"), accessDate, QStringLiteral("10:20:30"), status});
}

// The empty look is the caption row plus one blank row, with the highlight off and the grid lines
// in 0xFFFFFF. A filled list has HighLight 1 and GridColor 0x80000010 instead, so these two values
// tell the states apart even where the row count does not: a list with one entry also has two
// rows.
void ExpectEmptyLook(const MSHFlexGrid &g, int cols)
{
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cols(), cols);
    EXPECT_EQ(g.HighLight(), 0);
    EXPECT_EQ(g.GridColor(), 0xFFFFFFu);
    EXPECT_EQ(GridRow(g, 1), QStringList(QVector<QString>(cols)));
}

}  // namespace

// --- cell texts without a database -------------------------------------------

TEST(WorklistCells, ConversionsTable)
{
    // Age and unit are joined with nothing between them, and a null part simply drops out: null
    // with 月 leaves 月, 3 with a null unit leaves 3, and two nulls give an empty text.
    struct Case {
        QVariant age, unit;
        QString expected;
    } ages[] = {
        {45, QStringLiteral("岁"), QStringLiteral("45岁")},
        {QVariant(), QVariant(), QString()},
        {QVariant(), QStringLiteral("月"), QStringLiteral("月")},
        {3, QVariant(), QStringLiteral("3")},
        {QStringLiteral("7"), QStringLiteral("天"), QStringLiteral("7天")},
    };
    for (const Case &c : ages)
        EXPECT_EQ(Worklist::AgeText(c.age, c.unit), c.expected);

    // Blanks around the code are ignored but its case is not: F between blanks gives 女, while a
    // lower-case f gives an empty text, just as an unlisted code, an empty text and null do.
    struct Sex {
        QVariant code;
        QString expected;
    } sexes[] = {
        {QStringLiteral("M"), QStringLiteral("男")}, {QStringLiteral("  F "), QStringLiteral("女")},
        {QStringLiteral("f"), QString()},           {QStringLiteral("O"), QString()},
        {QStringLiteral(""), QString()},            {QVariant(), QString()},
    };
    for (const Sex &s : sexes)
        EXPECT_EQ(Worklist::DicomSexText(s.code), s.expected) << s.code.toString().toStdString();

    // The same day has to read alike whether the variant carries a QDate, a text or a QDateTime.
    EXPECT_EQ(Worklist::DateText(QDate(2026, 12, 16)), QStringLiteral("2026-12-16"));
    EXPECT_EQ(Worklist::DateText(QStringLiteral("2026-12-16")), QStringLiteral("2026-12-16"));
    EXPECT_EQ(Worklist::DateText(QDateTime(QDate(2026, 12, 16), QTime(0, 0))), QStringLiteral("2026-12-16"));
    // A time of exactly midnight is dropped, so 00:00:00 leaves the date alone while 08:05:09 is
    // kept. A text loses its .000 fraction.
    EXPECT_EQ(Worklist::DateTimeText(QDateTime(QDate(2026, 12, 17), QTime(0, 0))), QStringLiteral("2026-12-17"));
    EXPECT_EQ(Worklist::DateTimeText(QDateTime(QDate(2026, 12, 17), QTime(8, 5, 9))),
              QStringLiteral("2026-12-17 08:05:09"));
    EXPECT_EQ(Worklist::DateTimeText(QStringLiteral("2026-12-17 08:05:09.000")), QStringLiteral("2026-12-17 08:05:09"));
    // Trailing zeros go, even when the number arrives as text: 120.50 gives 120.5 and 350.0 gives
    // 350. Null gives an empty text rather than 0.
    EXPECT_EQ(Worklist::NumberText(120.5), QStringLiteral("120.5"));
    EXPECT_EQ(Worklist::NumberText(350.0), QStringLiteral("350"));
    EXPECT_EQ(Worklist::NumberText(QStringLiteral("120.50")), QStringLiteral("120.5"));
    EXPECT_EQ(Worklist::NumberText(qlonglong(57)), QStringLiteral("57"));
    EXPECT_EQ(Worklist::NumberText(QVariant()), QString());
}

TEST(WorklistCells, StudyStatusAndSex)
{
    // Nine fields become ten cells, because the last field, the status, feeds both the state text
    // and the report id. Null and an empty text both give 新 with no id; 57 gives 完成 and 57.
    auto rows = std::make_shared<MemoryRecordset>(9);
    rows->addRow({1, QStringLiteral("P1"), QStringLiteral("甲"), QStringLiteral(" F "), QStringLiteral("045Y"),
                  QStringLiteral("2031-03-15"), QStringLiteral("10:00:00"), QStringLiteral("MR"), QVariant()});
    rows->addRow({2, QStringLiteral("P2"), QStringLiteral("乙"), QStringLiteral("f"), QStringLiteral("3M"),
                  QStringLiteral("2031-03-15"), QStringLiteral("11:00:00"), QStringLiteral("MR"), QStringLiteral("")});
    rows->addRow({3, QStringLiteral("P3"), QStringLiteral("丙"), QStringLiteral("M"), QStringLiteral("12D"),
                  QStringLiteral("2031-03-15"), QStringLiteral("12:00:00"), QStringLiteral("CT"), QStringLiteral("57")});
    rows->MoveFirst();
    EXPECT_EQ(Worklist::StudyRowCells(*rows),
              (QStringList{"1", "P1", "甲", "女", "045Y", "2031-03-15", "10:00:00", "MR", "新", ""}));
    rows->MoveNext();
    EXPECT_EQ(Worklist::StudyRowCells(*rows),
              (QStringList{"2", "P2", "乙", "", "3M", "2031-03-15", "11:00:00", "MR", "新", ""}));
    rows->MoveNext();
    EXPECT_EQ(Worklist::StudyRowCells(*rows),
              (QStringList{"3", "P3", "丙", "男", "12D", "2031-03-15", "12:00:00", "CT", "完成", "57"}));
}

TEST(WorklistCells, LayoutsMatchTheLists)
{
    // Entries stand in mode order, since the loop below picks expects[mode - 1]. A width of 0
    // means that the column must be hidden, and a leftColumn of -1 matches no column, so mode 3
    // has none aligned left.
    struct Expect {
        int mode;
        int cols;
        QStringList captions;
        QList<int> widths;
        int leftColumn;
    } expects[] = {
        {1, 11,
         {"MR号", "病人姓名", "性别", "年龄", "科室", "报告日期", "报告医师", "诊断意见", "申请医师", "住院号", "序号"},
         {1100, 1000, 660, 660, 1000, 1200, 1000, 3500, 1200, 1490, 0},
         7},
        {2, 10,
         {"编号", "病人ID", "病人姓名", "性别", "年龄", "接收日期", "接收时间", "检查类型", "状态", "报告ID"},
         {1200, 1200, 1800, 1000, 1000, 1800, 1800, 1450, 1550, 0},
         7},
        {3, 18,
         {"预约时间", "预约编号", "检查号", "病人姓名", "性别", "年龄", "科别", "床号", "住院号", "门诊号", "检查日期",
          "联系方式", "预约医师", "收费金额", "登记人", "申请医师", "临床诊断", "状态"},
         {2300, 900, 900, 1000, 700, 700, 1000, 700, 900, 900, 0, 0, 0, 0, 0, 0, 1690, 1100},
         -1},
    };
    MSHFlexGrid grid;
    // From the widest list to the narrowest: nothing of the previous list stays.
    for (int mode : {3, 2, 1}) {
        const Expect &e = expects[mode - 1];
        Worklist::PrepareGrid(grid, mode, ColorsOfSkin(1));
        ExpectEmptyLook(grid, e.cols);
        EXPECT_EQ(grid.RowHeight(0), 21 * 15);
        for (int c = 0; c < e.cols; ++c) {
            EXPECT_EQ(grid.TextMatrix(0, c), e.captions[c]) << mode << "/" << c;
            EXPECT_EQ(grid.ColWidth(c), e.widths[c]) << mode << "/" << c;
            // Alignment 1 is left and 4 is centred. The caption row stays centred even over the
            // left-aligned column, so for column 7 of modes 1 and 2 the effective alignment in row
            // 0 differs from the column's own.
            EXPECT_EQ(grid.ColAlignment(c), c == e.leftColumn ? 1 : 4) << mode << "/" << c;
            EXPECT_EQ(grid.EffectiveAlignment(0, c), 4) << mode << "/" << c;
            EXPECT_EQ(grid.isColumnHidden(c), e.widths[c] == 0);
        }
    }
}

// The names that the editor and the openers address cells by stand over
// their captions.
TEST(WorklistCells, ColumnNamesStandOverTheirCaptions)
{
    namespace R = Worklist::ReportColumn;
    namespace S = Worklist::StudyColumn;
    namespace A = Worklist::AppointmentColumn;
    // Each constant is used as an index into Columns(mode), so moving a column without its
    // constant, or the reverse, puts it under the wrong caption and fails.
    const struct {
        int mode;
        int count;
        QList<QPair<int, const char *>> names;
    } lists[] = {
        {1, R::Count,
         {{R::ExamNumber, "MR号"}, {R::PatientName, "病人姓名"}, {R::Sex, "性别"}, {R::Age, "年龄"},
          {R::Department, "科室"}, {R::ReportDate, "报告日期"}, {R::ReportDoctor, "报告医师"},
          {R::Conclusion, "诊断意见"}, {R::RequestingDoctor, "申请医师"}, {R::InpatientNumber, "住院号"},
          {R::ReportId, "序号"}}},
        {2, S::Count,
         {{S::PatientUid, "编号"}, {S::PatientId, "病人ID"}, {S::PatientName, "病人姓名"}, {S::Sex, "性别"},
          {S::Age, "年龄"}, {S::ReceivedDate, "接收日期"}, {S::ReceivedTime, "接收时间"}, {S::Modality, "检查类型"},
          {S::State, "状态"}, {S::ReportId, "报告ID"}}},
        {3, A::Count,
         {{A::Time, "预约时间"}, {A::AppointmentId, "预约编号"}, {A::ExamNumber, "检查号"},
          {A::PatientName, "病人姓名"}, {A::Sex, "性别"}, {A::Age, "年龄"}, {A::Department, "科别"},
          {A::Bed, "床号"}, {A::InpatientNumber, "住院号"}, {A::OutpatientNumber, "门诊号"},
          {A::ExamDate, "检查日期"}, {A::Contact, "联系方式"}, {A::AppointmentDoctor, "预约医师"},
          {A::Fee, "收费金额"}, {A::Registrar, "登记人"}, {A::RequestingDoctor, "申请医师"},
          {A::ClinicalDiagnosis, "临床诊断"}, {A::State, "状态"}}},
    };
    for (const auto &list : lists) {
        const QVector<Worklist::Column> &columns = Worklist::Columns(list.mode);
        ASSERT_EQ(columns.size(), list.count) << list.mode;
        // A column added to both the layout and Count but not to this table is caught here; the
        // loop below would pass over it silently.
        ASSERT_EQ(list.names.size(), list.count) << list.mode;
        for (const auto &[column, caption] : list.names)
            EXPECT_EQ(columns[column].caption, QString::fromUtf8(caption)) << list.mode << "/" << column;
    }
}

// --- on the demo database ---------------------------------------------------

class WorklistDb : public ::testing::Test {
protected:
    // GoogleTest skips the test body after a fatal failure in SetUp, so no test runs without a
    // connection. It also builds a new fixture for each test, so rows filled into grid_ do not
    // carry over from one test to the next.
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
    }
    DemoDatabase db_;
    MSHFlexGrid grid_;
};

TEST_F(WorklistDb, ReportListCellByCell)
{
    qlonglong full = InsertReport({QStringLiteral("李四"), QStringLiteral("男"), 1.5, QStringLiteral("岁"),
                                   QStringLiteral("138"), QStringLiteral("骨科"), QStringLiteral("孙医生"),
                                   QStringLiteral("Z001"), kDay, kDay, QStringLiteral("周审核"),
                                   QStringLiteral("吴报告"), QStringLiteral("WS1"), 300.0, QStringLiteral("头颅"),
                                   QStringLiteral("平扫"), QStringLiteral("T1"), QStringLiteral("所见"),
                                   QStringLiteral("未见异常"), 1, QStringLiteral("3床"), QStringLiteral("M1"),
                                   QStringLiteral("无"), QStringLiteral("MR0001"), 0});
    // Only the name, the dates, the reporting doctor, the MR number and obligate6 are set. The
    // NULL columns must come out as empty cells, and a null age with a null unit must not become
    // 0.
    qlonglong nulls = InsertReport({QStringLiteral("赵六"), QVariant(), QVariant(), QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant(), kDay, kDay, QVariant(), QStringLiteral("吴报告"),
                                    QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                    QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("MR0002"), 0});
    // Here pgdate is the listed day but rpdate is the day after. The row must stay out of the
    // list, which shows that the list selects by rpdate.
    InsertReport({QStringLiteral("别日"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                  QVariant(), kDay, kDay.addDays(1), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                  QStringLiteral("MR0003"), 0});

    // Stands before the fill, so that a message box raised during it is recorded in requests().
    ScopedMsgBoxAnswers answers;
    EXPECT_EQ(Worklist::FillWorklist(grid_, 1, Worklist::ListStatement(1, kDay), ColorsOfSkin(1)), 0);
    EXPECT_TRUE(answers.requests().isEmpty());
    ASSERT_EQ(grid_.Rows(), 3);
    EXPECT_EQ(grid_.HighLight(), 1);
    EXPECT_EQ(grid_.GridColor(), 0x80000010u);
    QList<QStringList> rows = {GridRow(grid_, 1), GridRow(grid_, 2)};
    // The order of the report list is not under test, so the rows are sorted by MR number before
    // they are compared.
    std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a[0] < b[0]; });
    EXPECT_EQ(rows[0], (QStringList{"MR0001", "李四", "男", "1.5岁", "骨科", "2031-03-15", "吴报告", "未见异常",
                                    "孙医生", "Z001", QString::number(full)}));
    EXPECT_EQ(rows[1], (QStringList{"MR0002", "赵六", "", "", "", "2031-03-15", "吴报告", "", "", "",
                                    QString::number(nulls)}));
    // The current cell is the hidden report id column.
    EXPECT_EQ(grid_.Col(), 10);
    EXPECT_EQ(grid_.ColSel(), 10);
}

TEST_F(WorklistDb, StudyListOfADayAndUnreportedStudies)
{
    // An unreported study is listed on every day, so one left over from the demo data would add
    // rows and upset the counts below.
    Exec(QStringLiteral("delete from Study"));
    Exec(QStringLiteral("delete from Patient"));
    // Inserted as 30, 10, 20, so the order 10, 20, 30 expected below cannot come from the
    // insertion order.
    InsertStudy(30, QStringLiteral(" F "), QStringLiteral("2031-03-15"), QStringLiteral("57"));
    InsertStudy(10, QStringLiteral("M"), QStringLiteral("2020-01-01"), QVariant());   // unreported, old
    InsertStudy(20, QStringLiteral("f"), QStringLiteral("2031-03-15"), QStringLiteral(""));
    InsertStudy(40, QVariant(), QStringLiteral("2031-03-16"), QStringLiteral(""));   // other day, empty status
    InsertStudy(50, QStringLiteral("O"), QStringLiteral("2031-03-16"), QStringLiteral("58"));   // other day, reported

    ScopedMsgBoxAnswers answers;
    Worklist::FillWorklist(grid_, 2, Worklist::ListStatement(2, kDay), ColorsOfSkin(1));
    // The captions and studies 10, 20 and 30. Study 10 is listed despite its old date because its
    // status is NULL. Study 40 is not, since an empty status does not count as unreported when
    // rows are selected, although study 20 shows that its state cell reads 新 as well.
    ASSERT_EQ(grid_.Rows(), 4);
    EXPECT_EQ(GridRow(grid_, 1), (QStringList{"10", "P10", "张三", "男", "045Y", "2020-01-01", "10:20:30", "MR", "新", ""}));
    EXPECT_EQ(GridRow(grid_, 2), (QStringList{"20", "P20", "张三", "", "045Y", "2031-03-15", "10:20:30", "MR", "新", ""}));
    EXPECT_EQ(GridRow(grid_, 3),
              (QStringList{"30", "P30", "张三", "女", "045Y", "2031-03-15", "10:20:30", "MR", "完成", "57"}));
    // The fill leaves the selection on the caption row, so no study counts as chosen.
    EXPECT_EQ(grid_.Row(), 0);
    EXPECT_EQ(grid_.RowSel(), 0);
    EXPECT_EQ(grid_.HighLight(), 1);

    // On the next day only the unreported old study and that day's studies.
    Worklist::FillWorklist(grid_, 2, Worklist::ListStatement(2, kDay.addDays(1)), ColorsOfSkin(1));
    ASSERT_EQ(grid_.Rows(), 4);
    EXPECT_EQ(grid_.TextMatrix(1, 0), "10");
    EXPECT_EQ(grid_.TextMatrix(2, 0), "40");
    EXPECT_EQ(grid_.TextMatrix(3, 0), "50");
    // Study 50 has the sex code O, which has no text of its own and leaves the cell empty.
    EXPECT_EQ(grid_.TextMatrix(3, 3), "");
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(WorklistDb, AppointmentListIncludesMidnightOfTheNextDay)
{
    qlonglong open = InsertAppointment(QStringLiteral("A1"), 0, QStringLiteral("2031-03-15 00:00:00"));
    qlonglong done = InsertAppointment(QStringLiteral("A2"), 1, QStringLiteral("2031-03-15 09:30:15"));
    qlonglong midnight = InsertAppointment(QStringLiteral("A3"), QVariant(), QStringLiteral("2031-03-16 00:00:00"),
                                           3, QVariant(), QVariant());
    InsertAppointment(QStringLiteral("CT"), 0, QStringLiteral("2031-03-15 10:00:00"), 1);   // not MR
    InsertAppointment(QStringLiteral("LATE"), 0, QStringLiteral("2031-03-16 00:00:01"));   // next day only

    ScopedMsgBoxAnswers answers;
    Worklist::FillWorklist(grid_, 3, Worklist::ListStatement(3, kDay), ColorsOfSkin(1));
    // The captions, A1, A2 and A3. The upper bound is included: A3 at 00:00:00 of the next day is
    // in, while LATE, one second later, is out. The CT row falls on the day but has yylx 1.
    ASSERT_EQ(grid_.Rows(), 4);
    // Keyed by the exam number in column 2. QMap hands out its keys sorted, so the comparison does
    // not depend on the row order, and three keys from three rows also rule out a duplicate.
    QMap<QString, QStringList> byBrid;
    for (int r = 1; r < grid_.Rows(); ++r)
        byBrid.insert(grid_.TextMatrix(r, 2), GridRow(grid_, r));
    ASSERT_EQ(byBrid.keys(), (QStringList{"A1", "A2", "A3"}));
    // A1 is booked for exactly midnight, so its time cell shows the date alone; A2 below keeps its
    // 09:30:15.
    EXPECT_EQ(byBrid["A1"], (QStringList{"2031-03-15", QString::number(open), "A1", "王五", "女", "30岁", "神经内科",
                                         "12床", "Z100", "M200", "2031年3月15日", "13800000000", "赵医生", "120.5",
                                         "登记员", "钱医生", "头痛待查", ""}));
    EXPECT_EQ(byBrid["A2"][0], "2031-03-15 09:30:15");
    EXPECT_EQ(byBrid["A2"][1], QString::number(done));
    EXPECT_EQ(byBrid["A2"][17], "完成");
    EXPECT_EQ(byBrid["A3"][0], "2031-03-16");
    EXPECT_EQ(byBrid["A3"][1], QString::number(midnight));
    EXPECT_EQ(byBrid["A3"][5], "");
    EXPECT_EQ(byBrid["A3"][17], "");
    EXPECT_EQ(grid_.Row(), 0);
    EXPECT_EQ(grid_.RowSel(), 0);

    // The midnight appointment also belongs to its own day.
    Worklist::FillWorklist(grid_, 3, Worklist::ListStatement(3, kDay.addDays(1)), ColorsOfSkin(1));
    ASSERT_EQ(grid_.Rows(), 3);
    QStringList next = {grid_.TextMatrix(1, 2), grid_.TextMatrix(2, 2)};
    next.sort();
    EXPECT_EQ(next, (QStringList{"A3", "LATE"}));
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(WorklistDb, EmptyListsShowTheEmptyLookWithoutMessage)
{
    // Reports and appointments are selected by date, so a day without entries is enough to empty
    // their lists. Unreported studies show on every day and have to be deleted.
    Exec(QStringLiteral("delete from Study"));
    const QDate emptyDay(2040, 1, 1);
    ScopedMsgBoxAnswers answers;
    for (int mode : {1, 2, 3}) {
        // An empty list returns kErrNoRows rather than 0, yet raises no message box; a driver
        // error does raise one. The grid is reused across the modes, so each fill also has to
        // replace the columns of the one before.
        EXPECT_EQ(Worklist::FillWorklist(grid_, mode, Worklist::ListStatement(mode, emptyDay), ColorsOfSkin(1)), kErrNoRows);
        ExpectEmptyLook(grid_, Worklist::Columns(mode).size());
        EXPECT_TRUE(Worklist::IsEmptyList(grid_));
    }
    EXPECT_TRUE(answers.requests().isEmpty());
}

TEST_F(WorklistDb, FailingStatementShowsSystemError)
{
    // Gives the day a real appointment, so the empty look below cannot be put down to a day
    // without entries.
    InsertAppointment(QStringLiteral("A1"), 0, QStringLiteral("2031-03-15 08:00:00"));
    ScopedMsgBoxAnswers answers;
    // Keeps the parameters of the real statement and changes only the text, which names a table
    // that is not there.
    Worklist::Statement broken{QStringLiteral("select * from yyxx_missing where yydate between ? and ?"),
                               Worklist::ListStatement(3, kDay).params};
    int err = Worklist::FillWorklist(grid_, 3, broken, ColorsOfSkin(1));
    // Neither success nor the code for an empty list, so a caller can tell a failed read from a
    // day without rows.
    EXPECT_NE(err, 0);
    EXPECT_NE(err, kErrNoRows);
    ASSERT_EQ(answers.requests().size(), 1);
    const MsgBoxRequest &box = answers.requests().first();
    EXPECT_EQ(box.title, QStringLiteral("系统错误"));
    EXPECT_EQ(box.icon(), int(Msg::Critical));
    EXPECT_EQ(box.buttons(), int(Msg::OKOnly));
    // The message opens with the statement as it was sent, markers included, so the box shows
    // which query failed.
    EXPECT_TRUE(box.text.startsWith(broken.text)) << box.text.toStdString();
    // The layout is applied even when the read fails: the 18 captions of mode 3 stand over the
    // blank row.
    ExpectEmptyLook(grid_, 18);
    EXPECT_EQ(grid_.TextMatrix(0, 0), QStringLiteral("预约时间"));
}

TEST(WorklistFill, InjectedDriverErrorGivesTheMessage)
{
    // A driver error from the layer's failure injector, on a real connection.
    DemoDatabase db;
    ASSERT_TRUE(db.connected());
    // Installed once the connection stands, so statements run while the demo database is being
    // opened are not hit. From here on, a statement that names MR_reports fails.
    FailStatements([](const QString &statement) { return statement.contains(QLatin1String("MR_reports")); },
                   QStringLiteral("42000"), 208, QStringLiteral("injected failure"));
    MSHFlexGrid grid;
    ScopedMsgBoxAnswers answers;
    Worklist::FillWorklist(grid, 1, Worklist::ListStatement(1, kDay), ColorsOfSkin(1));
    // The injector outlives the test unless it is cleared. It goes before the ASSERT below, whose
    // early return would otherwise leave it active for later tests.
    SetFailureInjector(nullptr);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_TRUE(answers.requests().first().text.contains(QLatin1String("injected failure")));
    EXPECT_EQ(grid.HighLight(), 0);
    EXPECT_EQ(grid.Cols(), 11);
}
