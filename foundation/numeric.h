#pragma once
#include <QString>

// Whether a typed or stored text reads as a number: blanks around it, a sign,
// digits with a decimal point and an exponent are accepted ("  -1.5e3 ",
// ".5", "7."); an empty text, "nan", "inf", thousands separators, a number
// too large for a double and anything else are not. The format is fixed (a
// point for decimals), whatever the machine's locale. When it reads and
// `value` is given, the number is stored there.
bool IsNumeric(const QString &text, double *value = nullptr);
