#pragma once
// The report query's statements: the condition lists it offers and the query
// itself. The window shows what they hand back.
#include "db.h"
#include "reportquery.h"

// The lists of the condition boxes, each read as the whole table; the name
// stands in column 1.
enum class QueryChoiceList { Departments, Parts, Users };
QueryResult ReadQueryChoiceList(QueryChoiceList list);

// Runs a built report query with its bound values.
QueryResult RunReportQuery(const ReportQueryStatement &query);
