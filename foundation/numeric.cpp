#include "numeric.h"

#include <QRegularExpression>
#include <cmath>

bool IsNumeric(const QString &text, double *value)
{
    // Spelled out, so that "inf", "nan" and hexadecimal never slip through a
    // conversion routine's own extensions.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}
