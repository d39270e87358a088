/*
 * Turns worklist rows into cell texts and puts them into the main window's grid, for reports,
 * received studies and appointments. FillWorklist lays the grid out empty, reads the statement's
 * rows and has RowCells translate each of them by the list's mode. The grid's highlight setting
 * doubles as the empty-list mark: PrepareGrid sets it, filling or appending clears it, and
 * removing the last row sets it again. An empty list still has a blank row under the caption,
 * which the first real row takes over.
 */
#include "worklist.h"

#include "flexgrid.h"
#include "msgbox.h"
#include "reportrecord.h"
#include "theme.h"
#include "yyxx.h"

#include <iterator>
#include <type_traits>

namespace Worklist {

namespace {
constexpr int kCentre = MSHFlexGrid::flexAlignCenterCenter;
constexpr int kLeft = MSHFlexGrid::flexAlignLeftCenter;

namespace St = StudyRow;

QString Trimmed(const QString &s) { return s.trimmed(); }

}  // namespace

// Surrounding blanks are dropped before the comparison, so "M " still gives 男. Case counts, and
// any other code, such as "O", gives an empty text.
QString DicomSexText(const QVariant &code)
{
    if (code.isNull())
        return QString();
    QString c = Trimmed(code.toString());
    if (c == QLatin1String("M"))
        return QStringLiteral("男");
    if (c == QLatin1String("F"))
        return QStringLiteral("女");
    return QString();
}

const QVector<Column> &Columns(int mode)
{
    // In the order of the lists' column names (worklist.h).
    static const Column reportColumns[] = {
        {QStringLiteral("MR号"), 1100, kCentre},     {QStringLiteral("病人姓名"), 1000, kCentre},
        {QStringLiteral("性别"), 660, kCentre},      {QStringLiteral("年龄"), 660, kCentre},
        {QStringLiteral("科室"), 1000, kCentre},     {QStringLiteral("报告日期"), 1200, kCentre},
        {QStringLiteral("报告医师"), 1000, kCentre}, {QStringLiteral("诊断意见"), 3500, kLeft},
        {QStringLiteral("申请医师"), 1200, kCentre}, {QStringLiteral("住院号"), 1490, kCentre},
        {QStringLiteral("序号"), 0, kCentre},
    };
    // Columns of width 0 stay in the grid with their texts, so a hidden cell such as ReportId can
    // still be read from the selected row.
    static const Column studyColumns[] = {
        {QStringLiteral("编号"), 1200, kCentre},     {QStringLiteral("病人ID"), 1200, kCentre},
        {QStringLiteral("病人姓名"), 1800, kCentre}, {QStringLiteral("性别"), 1000, kCentre},
        {QStringLiteral("年龄"), 1000, kCentre},     {QStringLiteral("接收日期"), 1800, kCentre},
        {QStringLiteral("接收时间"), 1800, kCentre}, {QStringLiteral("检查类型"), 1450, kLeft},
        {QStringLiteral("状态"), 1550, kCentre},     {QStringLiteral("报告ID"), 0, kCentre},
    };
    static const Column appointmentColumns[] = {
        {QStringLiteral("预约时间"), 2300, kCentre}, {QStringLiteral("预约编号"), 900, kCentre},
        {QStringLiteral("检查号"), 900, kCentre},    {QStringLiteral("病人姓名"), 1000, kCentre},
        {QStringLiteral("性别"), 700, kCentre},      {QStringLiteral("年龄"), 700, kCentre},
        {QStringLiteral("科别"), 1000, kCentre},     {QStringLiteral("床号"), 700, kCentre},
        {QStringLiteral("住院号"), 900, kCentre},    {QStringLiteral("门诊号"), 900, kCentre},
        {QStringLiteral("检查日期"), 0, kCentre},    {QStringLiteral("联系方式"), 0, kCentre},
        {QStringLiteral("预约医师"), 0, kCentre},    {QStringLiteral("收费金额"), 0, kCentre},
        {QStringLiteral("登记人"), 0, kCentre},      {QStringLiteral("申请医师"), 0, kCentre},
        {QStringLiteral("临床诊断"), 1690, kCentre}, {QStringLiteral("状态"), 1100, kCentre},
    };
    // A column added to the enum but not to its table, or the reverse, stops the build here. Two
    // swapped columns have the same count and pass, so the order needs checking by eye.
    static_assert(std::extent_v<decltype(reportColumns)> == ReportColumn::Count);
    static_assert(std::extent_v<decltype(studyColumns)> == StudyColumn::Count);
    static_assert(std::extent_v<decltype(appointmentColumns)> == AppointmentColumn::Count);
    // Static, because callers receive a reference that must outlast the call.
    static const QVector<Column> reports(std::begin(reportColumns), std::end(reportColumns));
    static const QVector<Column> studies(std::begin(studyColumns), std::end(studyColumns));
    static const QVector<Column> appointments(std::begin(appointmentColumns), std::end(appointmentColumns));
    static const QVector<Column> none;
    switch (mode) {
    case Reports: return reports;
    case ReceivedStudies: return studies;
    case Appointments: return appointments;
    default: return none;
    }
}

QStringList ReportRowCells(const Recordset &row)
{
    using namespace ReportPos;
    namespace C = ReportColumn;
    // Sized up front and filled by column name, so the order of the assignments below does not
    // matter.
    QStringList cells(C::Count);
    cells[C::ExamNumber] = CellText(row.Fields(Obligate5));
    cells[C::PatientName] = CellText(row.Fields(Brname));
    cells[C::Sex] = CellText(row.Fields(Sex));
    cells[C::Age] = AgeText(row.Fields(Age), row.Fields(Ageunit));
    cells[C::Department] = CellText(row.Fields(Sectionoffice));
    cells[C::ReportDate] = DateText(row.Fields(Rpdate));
    cells[C::ReportDoctor] = CellText(row.Fields(Rpdr));
    cells[C::Conclusion] = CellText(row.Fields(Checkconclusion));
    cells[C::RequestingDoctor] = CellText(row.Fields(Utpatientid));
    cells[C::InpatientNumber] = CellText(row.Fields(Inpatientid));
    cells[C::ReportId] = NumberText(row.Fields(Ctid));
    return cells;
}

QStringList StudyRowCells(const Recordset &row)
{
    namespace C = StudyColumn;
    QVariant status = row.Fields(St::Status);
    // The Status field holds the ID of the report made from the study. Empty means "新" with no ID;
    // a status of 57 gives "完成" and a ReportId cell of "57".
    bool noReport = IsNullOrEmpty(status);
    QStringList cells(C::Count);
    cells[C::PatientUid] = NumberText(row.Fields(St::PatientUID));
    cells[C::PatientId] = CellText(row.Fields(St::PatientID));
    cells[C::PatientName] = CellText(row.Fields(St::PatientsName));
    cells[C::Sex] = DicomSexText(row.Fields(St::PatientsSex));
    cells[C::Age] = CellText(row.Fields(St::PatientsAge));
    cells[C::ReceivedDate] = CellText(row.Fields(St::AccessDate));
    cells[C::ReceivedTime] = CellText(row.Fields(St::AccessTime));
    cells[C::Modality] = CellText(row.Fields(St::Modality));
    cells[C::State] = noReport ? QStringLiteral("新") : QStringLiteral("完成");
    cells[C::ReportId] = noReport ? QString() : CellText(status);
    return cells;
}

namespace {
// The worklist's status: "完成" once a report is made, otherwise empty.
QString DoneText(const QVariant &zt)
{
    // Compared as text after NumberText; only "1" counts as done, so 0 and Null both give an empty
    // cell.
    return !zt.isNull() && NumberText(zt) == QLatin1String("1") ? QStringLiteral("完成") : QString();
}
} // namespace

QStringList AppointmentRowCells(const Recordset &row)
{
    // The two functions are passed in as the formatters for numbers and for the status.
    return Yyxx::ListCells(row, NumberText, DoneText);
}

QStringList RowCells(int mode, const Recordset &row)
{
    switch (mode) {
    case Reports: return ReportRowCells(row);
    case ReceivedStudies: return StudyRowCells(row);
    case Appointments: return AppointmentRowCells(row);
    default: return {};
    }
}

void PrepareGrid(MSHFlexGrid &grid, int mode, const SkinColors &colors)
{
    const QVector<Column> &cols = Columns(mode);
    grid.Clear();
    // The fixed row is given up first so that the row count can fall to 0, which drops the old
    // rows. The grid then gets two rows, the caption and one blank row.
    grid.SetFixedRows(0);
    grid.SetRows(0);
    grid.SetRows(2);
    grid.SetFixedRows(1);
    grid.SetCols(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        grid.SetTextMatrix(0, c, cols[c].caption);
        grid.SetColWidth(c, cols[c].width);
        grid.SetColAlignment(c, cols[c].alignment);
        grid.SetFixedAlignment(c, MSHFlexGrid::flexAlignCenterCenter);
    }
    // This is the mark IsEmptyList looks for; whoever adds rows must switch it off.
    grid.SetHighLight(MSHFlexGrid::flexHighlightNever);
    grid.SetGridColor(kEmptyGridColor);
    grid.SetRowHeight(0, colors.BarHeight * 15);
    // The report list puts its column selection on the hidden ReportId column. The other lists put
    // the current row on the caption, row 0, which ReceivedStudySelected takes as no row chosen.
    if (mode == Reports) {
        grid.SetCol(ReportColumn::ReportId);
        grid.SetColSel(ReportColumn::ReportId);
    } else {
        grid.SetRowSel(0);
        grid.SetRow(0);
    }
}

int FillWorklistFromResult(MSHFlexGrid &grid, int mode, const QueryResult &result)
{
    if (result.errorNumber != 0) {
        // An empty result is an ordinary outcome and gets no message, but its number is still
        // returned.
        if (result.errorNumber != kErrNoRows)
            MsgBox(result.errorText, Msg::OKOnly | Msg::Critical, QStringLiteral("系统错误"));
        return result.errorNumber;
    }
    Recordset *data = result.data.get();
    int count = data ? data->RecordCount() : 0;
    // The error number is 0 at this point, so a return of 0 does not prove that the list has rows;
    // IsEmptyList tells.
    if (!data || count <= 0)
        return result.errorNumber;
    // One more than the results, for the caption: 3 records need 4 rows, with data in 1 to 3.
    grid.SetRows(count + 1);
    grid.SetHighLight(MSHFlexGrid::flexHighlightAlways);
    grid.SetGridColor(kRowsGridColor);
    data->MoveFirst();
    // Stops at whichever comes first, the counted rows or the end of the recordset.
    for (int i = 1; i <= count && !data->EOF_(); ++i) {
        const QStringList cells = RowCells(mode, *data);
        for (int c = 0; c < cells.size(); ++c)
            grid.SetTextMatrix(i, c, cells[c]);
        data->MoveNext();
    }
    // Filling leaves these lists with no row chosen, as PrepareGrid did.
    if (mode != Reports) {
        grid.SetRowSel(0);
        grid.SetRow(0);
    }
    return 0;
}

int FillWorklist(MSHFlexGrid &grid, int mode, const Statement &statement, const SkinColors &colors)
{
    // Laid out before the read, so a failed statement shows an empty list and not the previous
    // one's rows.
    PrepareGrid(grid, mode, colors);
    return FillWorklistFromResult(grid, mode, ReadList(statement));
}

bool IsEmptyList(const MSHFlexGrid &grid) { return grid.HighLight() == 0; }

void AppendListRow(MSHFlexGrid &grid, const QStringList &cells)
{
    // An empty list already has its blank row 1, so only the look changes and that row is filled.
    // With 3 reports the grid has 4 rows, grows to 5, and the new report goes into row 4. The
    // columns selected below are the report list's, so this suits that list only.
    if (IsEmptyList(grid)) {
        grid.SetHighLight(MSHFlexGrid::flexHighlightAlways);
        grid.SetGridColor(0x8000000F);
    } else {
        grid.SetRows(grid.Rows() + 1);
    }
    const int row = grid.Rows() - 1;
    for (int c = 0; c < cells.size(); ++c)
        grid.SetTextMatrix(row, c, cells[c]);
    grid.SetRow(row);
    grid.SetRowSel(row);
    // The row's visible cells.
    grid.SetCol(ReportColumn::ExamNumber);
    grid.SetColSel(ReportColumn::InpatientNumber);
}

void RemoveListRow(MSHFlexGrid &grid, int row)
{
    // Two rows mean the caption and a single data row. A spare row is added first, so that after
    // the removal a blank row remains under the caption. With the mark set again, the next
    // AppendListRow reuses that row.
    if (grid.Rows() == 2) {
        grid.SetRows(3);
        grid.RemoveItem(row);
        grid.SetHighLight(MSHFlexGrid::flexHighlightNever);
        grid.SetGridColor(kEmptyGridColor);
    } else {
        grid.RemoveItem(row);
    }
}

} // namespace Worklist
