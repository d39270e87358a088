#pragma once
// A worklist held in memory, handed to the commands in place of the main
// window's: rows of cell texts (by the lists' column names), the selected
// row, the day shown. Without rows it is an empty list with no window, as
// a command sees nothing to act on.
#include <QDate>
#include <QStringList>
#include <QVector>

#include "loginstate.h"
#include "worklistselection.h"

class MemoryWorklist final : public WorklistSelection {
public:
    QVector<QStringList> rows;   // row n of the list is rows[n - 1]
    int row = 0;                 // the current and selected row; 0 none
    QDate day;
    QWidget *window = nullptr;
    Mmain::Session ownSession;   // no user, no rights, no skin
    Mmain::Session *session = &ownSession;   // the session commands read
    int daysShown = 0;           // ShowDay calls

    QWidget *Window() const override { return window; }
    Mmain::Session &Session() const override { return *session; }
    bool IsEmpty() const override { return rows.isEmpty(); }
    int CurrentRow() const override { return row; }
    QString SelectedCell(int column) const override
    {
        return row >= 1 && row <= rows.size() ? rows[row - 1].value(column) : QString();
    }
    QDate Day() const override { return day; }

    void ShowDay(const QDate &d) override
    {
        day = d;
        ++daysShown;
    }
    void RemoveSelectedRow() override
    {
        if (row >= 1 && row <= rows.size())
            rows.remove(row - 1);
        row = rows.isEmpty() ? 0 : std::min<int>(row, rows.size());
    }
    void AppendReport(const QStringList &cells) override
    {
        rows.append(cells);
        row = rows.size();
    }
    void RefreshSelectedRow(const QMap<int, QString> &cells) override
    {
        for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell)
            Set(row, cell.key(), cell.value());
    }
    void ShowSelectedStudyReport(const QString &ctid) override
    {
        Set(row, Worklist::StudyColumn::State, ctid.isEmpty() ? QStringLiteral("新") : QStringLiteral("完成"));
        Set(row, Worklist::StudyColumn::ReportId, ctid);
    }
    void ShowAppointmentsReported(const QStringList &appointmentIds, bool reported) override
    {
        for (int r = 1; r <= rows.size(); ++r)
            if (appointmentIds.contains(rows[r - 1].value(Worklist::AppointmentColumn::AppointmentId)))
                Set(r, Worklist::AppointmentColumn::State, reported ? QStringLiteral("完成") : QString());
    }

private:
    void Set(int r, int column, const QString &text)
    {
        if (r < 1 || r > rows.size() || column < 0)
            return;
        QStringList &cells = rows[r - 1];
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
    }
};
