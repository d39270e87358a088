#pragma once
// The main window's three worklists without a window: the statements of a
// day's lists and their rows, and the deletion of a received study. Every
// day and id is bound; nothing here shows a message: callers get the data
// layer's result and show its "错误描述" themselves.
#include <QDate>
#include <QString>

#include "db.h"

namespace Worklist {

enum Mode { Reports = 1, ReceivedStudies = 2, Appointments = 3 };

// Positions of the received-study statement's rows.
namespace StudyRow {
enum : int { PatientUID = 0, PatientID, PatientsName, PatientsSex, PatientsAge, AccessDate, AccessTime, Modality, Status };
}

struct Statement {
    QString text;
    DbParams params;
};
// The select statement of list `mode` for `day` (the day bound as a value):
// the reports written that day; the studies received that day and every
// study still without a report; the MR appointments of the day. Empty for
// any other number.
Statement ListStatement(int mode, const QDate &day);
// The rows of a list's statement.
QueryResult ReadList(const Statement &statement);

// Deletes the Study and Patient rows of received study `patientUid`, both or
// neither (one transaction); its series, images and reports stay.
QueryResult DeleteReceivedStudy(qlonglong patientUid);

} // namespace Worklist
