#pragma once
// The department and doctor dictionaries as Tavolo's entry panel and query
// dialog offer them: names in stored order, and for a department the key its
// doctors are looked up by. The rows are the base data store's.
#include <QString>
#include <QVector>

#include "storeoutcome.h"

namespace Tavolo {

struct Department {
    QString name;   // the list text (column 1)
    // ksid as whole-number item data; 0 when it is no whole number.
    int id = 0;
    // The ksid its doctors are looked up by: the whole number as digits, a
    // ksid that is no whole number as stored.
    QString key;
};
struct DepartmentList : ReadOutcome {
    QVector<Department> departments;
};

// Every section row.
DepartmentList ReadDepartments();
// The names of every doctor, or of the doctors of the department `key`.
NameList ReadDoctorNames();
NameList ReadDoctorNamesOf(const QString &key);

} // namespace Tavolo
