#pragma once
// The main window's list as the commands see it, with its session: the selected row and its
// texts, the day shown, and what a feature changes on the list after its own
// work is stored (a row removed, a report's row added or refreshed, a study
// or an appointment shown as reported, another day shown). The main window
// implements it over its grid and hands it to every command it runs; a
// command hands it on to the windows it opens. Nothing here reads or writes
// the database.
#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "worklistcolumns.h"

class QWidget;

namespace Mmain {
struct Session;
}

class WorklistSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The window showing the list: what a command opens is shown over it.
    virtual QWidget *Window() const = 0;
    // The session of that window: the user a command acts for, with the
    // rights, hospital name, list mode and skin.
    virtual Mmain::Session &Session() const = 0;
    // True when the list shows its empty mark (it has no rows).
    virtual bool IsEmpty() const = 0;
    // The current row; 0, the caption row, when no row is chosen.
    virtual int CurrentRow() const = 0;
    // The text of `column` (a Worklist::*Column of the list shown) in the
    // selected row.
    virtual QString SelectedCell(int column) const = 0;
    // The day whose list is shown.
    virtual QDate Day() const = 0;

    // Shows the list of `day`, read again.
    virtual void ShowDay(const QDate &day) = 0;
    // Removes the selected row; the last one leaves the empty mark behind.
    virtual void RemoveSelectedRow() = 0;
    // The report list: a new report joins as the last row and is selected;
    // `cells` in the order of Worklist::ReportColumn.
    virtual void AppendReport(const QStringList &cells) = 0;
    // The report list: the selected row's cells of `cells` (by column) take
    // their new texts; the others stay.
    virtual void RefreshSelectedRow(const QMap<int, QString> &cells) = 0;
    // The received-study list: the selected study shows report `ctid` and
    // "完成"; with an empty `ctid` it shows no report and "新" again.
    virtual void ShowSelectedStudyReport(const QString &ctid) = 0;
    // The appointment list: every row of an appointment in `appointmentIds`
    // (yyid as the list shows it) shows "完成" when `reported`, else nothing.
    virtual void ShowAppointmentsReported(const QStringList &appointmentIds, bool reported) = 0;
};

// The checks every action on a received study makes: an empty list
// ("当前图像接收列表为空，操作取消", error icon, `emptyListTitle`: browsing says
// "错误", the other actions "提示") or no chosen row ("请选择相关图像记录再进行此操作",
// error icon, "提示") is reported over the list's window and gives false.
bool ReceivedStudySelected(const WorklistSelection &list, const QString &emptyListTitle);
// The selected received study's PatientUID; false when it is no whole number
// (of up to 64 bits).
bool SelectedPatientUid(const WorklistSelection &list, std::int64_t *uid);
