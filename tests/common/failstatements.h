#pragma once
// Driver errors injected into chosen statements of the data layer, on a real
// connection.
#include "db.h"

#include <QString>
#include <functional>
#include <utility>

// From now until SetFailureInjector(nullptr), every statement for which
// `matches` holds fails with the driver error `sqlState`, `nativeError`,
// `message`; every other step and statement runs as usual.
inline void FailStatements(std::function<bool(const QString &statement)> matches, const QString &sqlState,
                           int nativeError, const QString &message)
{
    SetFailureInjector([matches = std::move(matches), sqlState, nativeError, message](
                           DbStep step, const QString &statement, InjectedFailure *out) {
        if (step != DbStep::Statement || !matches(statement))
            return false;
        out->sqlState = sqlState;
        out->nativeError = nativeError;
        out->message = message;
        return true;
    });
}
