#include "datepicker.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>

#include "clock.h"

DTPicker::DTPicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    // The drop-down calendar names months and weekdays in the language of the
    // rest of the program, whatever the machine's locale.
    calendarWidget()->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setDate(CurrentDate());
    // The picker keeps its designed width (89 pixels with the drop-down
    // button); the edit's own side padding would cut the last digit.
    lineEdit()->setTextMargins(-2, 0, -2, 0);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &) {
        if (!settingByProgram_)
            emit Change();
    });
}

void DTPicker::SetValue(const QDate &day)
{
    settingByProgram_ = true;
    setDate(day);
    settingByProgram_ = false;
}
