/*
 * Callers queue rows with addRow and read them through one cursor that starts on the first row;
 * ResultOf wraps the set in a QueryResult. Cursor moves are unchecked: the bounds test sits in
 * Fields, which answers a null QVariant outside the rows or columns.
 */
#pragma once
// Rows held in memory behind the data layer's Recordset interface, for
// feeding the worklist fillers without a database.
#include "db.h"

#include <QVector>

class MemoryRecordset : public Recordset {
public:
    explicit MemoryRecordset(int fieldCount) : fieldCount_(fieldCount) {}
    void addRow(QVector<QVariant> row)
    {
        // Pads a short row with null QVariants and cuts a long one, so Fields can test position
        // against fieldCount_ alone.
        row.resize(fieldCount_);
        rows_.append(std::move(row));
    }

    int RecordCount() const override { return rows_.size(); }
    int FieldCount() const override { return fieldCount_; }
    QString FieldName(int) const override { return QString(); }
    const QVariant &Fields(int position) const override
    {
        // Static because Fields returns a reference, which must outlive the call.
        static const QVariant null;
        if (current_ < 0 || current_ >= rows_.size() || position < 0 || position >= fieldCount_)
            return null;
        return rows_[current_][position];
    }
    void MoveNext() override { ++current_; }
    void MoveFirst() override { current_ = 0; }
    bool EOF_() const override { return current_ >= rows_.size(); }
    int AbsolutePosition() const override { return current_; }
    void SetField(int position, const QVariant &value) override { rows_[current_][position] = value; }
    QueryResult Update() override { return {}; }

private:
    int fieldCount_;
    int current_ = 0;
    QVector<QVector<QVariant>> rows_;
};

inline QueryResult ResultOf(std::shared_ptr<Recordset> rows)
{
    QueryResult r;
    r.data = std::move(rows);
    return r;
}
