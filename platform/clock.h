#pragma once
// The program's one clock: every "today" and "now" a window shows or stores
// comes from here, so that one day holds throughout a test however long it
// runs.
#include <QDate>
#include <QDateTime>
#include <functional>

QDateTime CurrentDateTime();
QDate CurrentDate();   // the date of CurrentDateTime()
// Replaces the system clock (tests); an empty function brings it back.
// Returns the clock it replaces, for a test to put back.
std::function<QDateTime()> SetClock(std::function<QDateTime()> clock);
