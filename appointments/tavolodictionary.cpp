/*
 * Reads departments and doctors for the pick lists, passing the read's outcome on with the rows.
 * Each department gets a name, an int id and a text key, while doctors are reduced to names by
 * NamesOf.
 */
#include "tavolodictionary.h"

#include "celltext.h"
#include "dictionarystore.h"
#include "numeric.h"

#include <cmath>

namespace Tavolo {

namespace {
// The ksid of a department row as whole-number item data, when it is one.
bool WholeNumber(const QVariant &value, int *out)
{
    // The range is tested before the cast, since converting a double outside int is undefined.
    double v = 0;
    if (value.isNull() || !IsNumeric(value.toString(), &v) || std::floor(v) != v || v < -2147483648.0
        || v > 2147483647.0)
        return false;
    *out = int(v);
    return true;
}
} // namespace

DepartmentList ReadDepartments()
{
    const QueryResult r = DictionaryStore(Dictionary::Departments)->ReadRows();
    DepartmentList list;
    list.takeOutcome(r);
    if (r.errorNumber == 0 && r.data) {
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext()) {
            const QVariant ksid = r.data->Fields(0);
            int id = 0;
            const bool whole = WholeNumber(ksid, &id);
            // A ksid of 12 gives id 12 and key "12"; 12.5 gives id 0 and keeps its own text as
            // key.
            list.departments.append({CellText(r.data->Fields(1)), whole ? id : 0,
                                     whole ? QString::number(id) : ksid.toString()});
        }
    }
    return list;
}

NameList ReadDoctorNames()
{
    return NamesOf(ReadDoctors());
}

NameList ReadDoctorNamesOf(const QString &key)
{
    return NamesOf(ReadDoctorsOfDepartment(key));
}

} // namespace Tavolo
