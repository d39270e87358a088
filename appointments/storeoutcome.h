#pragma once
// What a read of Tavolo's stores gives back beside its rows: the data layer's
// error number and text. Nothing stored (kErrNoRows) is no failure: the rows
// are then empty.
#include <QString>
#include <QStringList>

#include "db.h"

namespace Tavolo {

struct ReadOutcome {
    int errorNumber = 0;   // "错误号"
    QString errorText;     // "错误描述"
    // A failure the user is told of.
    bool failed() const { return errorNumber != 0 && errorNumber != kErrNoRows; }
    void takeOutcome(const QueryResult &r)
    {
        errorNumber = r.errorNumber;
        errorText = r.errorText;
    }
};

// The names of a pick list, in stored order.
struct NameList : ReadOutcome {
    QStringList names;
};

// The texts of column 1 (a dictionary's name) of every row a read gave, with
// its outcome.
NameList NamesOf(const QueryResult &read);

} // namespace Tavolo
