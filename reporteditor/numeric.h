#pragma once
// TEMPORARY stand-in until foundation's numeric test lands; never to be landed.
#include <QString>
#include <cmath>
inline bool ReadNumber(const QString &text, double *value)
{
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}
inline bool IsNumericText(const QString &text) { return ReadNumber(text, nullptr); }
