#pragma once
// The columns of the main window's three worklists by name, in their order
// on the grid. Whoever reads or writes a cell of the main window's grid
// names its column here, so that a change of the layout cannot silently move
// a cell under another caption.

namespace Worklist {

namespace ReportColumn {
enum : int {
    ExamNumber,         // "MR号"
    PatientName,        // "病人姓名"
    Sex,                // "性别"
    Age,                // "年龄", the number and its unit
    Department,         // "科室"
    ReportDate,         // "报告日期"
    ReportDoctor,       // "报告医师", the author's user name
    Conclusion,         // "诊断意见"
    RequestingDoctor,   // "申请医师"
    InpatientNumber,    // "住院号"
    ReportId,           // "序号" (hidden)
    Count
};
}
namespace StudyColumn {
enum : int {
    PatientUid,     // "编号"
    PatientId,      // "病人ID"
    PatientName,    // "病人姓名"
    Sex,            // "性别"
    Age,            // "年龄"
    ReceivedDate,   // "接收日期"
    ReceivedTime,   // "接收时间"
    Modality,       // "检查类型"
    State,          // "状态": "新" or "完成"
    ReportId,       // "报告ID" (hidden), the report made from the study
    Count
};
}
namespace AppointmentColumn {
enum : int {
    Time,                // "预约时间"
    AppointmentId,       // "预约编号"
    ExamNumber,          // "检查号"
    PatientName,         // "病人姓名"
    Sex,                 // "性别"
    Age,                 // "年龄", the number and its unit
    Department,          // "科别"
    Bed,                 // "床号"
    InpatientNumber,     // "住院号"
    OutpatientNumber,    // "门诊号"
    ExamDate,            // "检查日期" (hidden)
    Contact,             // "联系方式" (hidden)
    AppointmentDoctor,   // "预约医师" (hidden)
    Fee,                 // "收费金额" (hidden)
    Registrar,           // "登记人" (hidden)
    RequestingDoctor,    // "申请医师" (hidden)
    ClinicalDiagnosis,   // "临床诊断"
    State,               // "状态": "完成" once a report is written
    Count
};
}

} // namespace Worklist
