#pragma once
// The entry panel's rules without the window: what Save accepts of the fee and
// the age, the values an appointment is stored from, and the refusals before a
// change.
#include <QString>

namespace Tavolo {

// The entry panel's texts as typed; the fee after Save's normalisation.
struct AppointmentValues {
    QString brid, brname, sex, age, ageunit, bedid, sectionoffice, utpatientid, inpatientid, pgdate, lxfs, rpdr,
        fee, sqdoctor, lczd;
    int type = 0;   // the window's type: a new appointment's
};

// Save's fee rule: a number is rewritten "0.00", an empty field gives
// "0.00"; false for anything else.
bool NormaliseFee(const QString &typed, QString *normalised);
// Why an age field is refused, empty when it is accepted: an empty field or
// a plain decimal number (ASCII digits with at most one point) that the
// stored number gives back passes; any other form of a number (exponent,
// sign, blanks), or more digits than the stored number holds, would not read
// back as typed.
QString AgeRefusal(const QString &typed);

// A refusal: its text and title (critical icon).
struct Refusal {
    QString text, title;
    bool refused() const { return !text.isEmpty(); }
};
QString OwnerRefusalText(const QString &registrar);   // "本预约为 [...] 创建，..."

} // namespace Tavolo
