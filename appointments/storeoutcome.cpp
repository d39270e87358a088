/*
 * Turns a query result into a list of names, carrying its error number and text along.
 */
#include "storeoutcome.h"

#include "celltext.h"

namespace Tavolo {

NameList NamesOf(const QueryResult &r)
{
    NameList list;
    list.takeOutcome(r);
    if (r.errorNumber == 0 && r.data)
        for (r.data->MoveFirst(); !r.data->EOF_(); r.data->MoveNext())
            list.names << CellText(r.data->Fields(1));
    return list;
}

} // namespace Tavolo
