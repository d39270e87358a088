/*
 * Runs the reads behind the query windows through QueryRecordset: whole-table selects for the
 * choice lists, with the users table as the fallback, and the built report query.
 */
#include "querystore.h"

QueryResult ReadQueryChoiceList(QueryChoiceList list)
{
    switch (list) {
    case QueryChoiceList::Departments: return QueryRecordset(QStringLiteral("select * from section"));
    case QueryChoiceList::Parts: return QueryRecordset(QStringLiteral("select * from MR_bodypart"));
    case QueryChoiceList::Users: break;
    }
    return QueryRecordset(QStringLiteral("select * from MR_users"));
}

QueryResult RunReportQuery(const ReportQueryStatement &query)
{
    return QueryRecordset(query.statement, query.params);
}
