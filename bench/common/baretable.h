#pragma once
// The bare baseline of the list benchmarks: the same cell texts in a plain Qt
// table (QStandardItemModel in a QTableView), filled the fast way.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QVector>

// A new model filled before the view sees it (captions, one item per cell),
// then shown with the columns' widths (twips), the previous model dropped and
// the view painted. `columns` holds items with `caption` and `width`.
// Returns the milliseconds taken.
template <class Columns>
double BareTableFill(QTableView &view, const Columns &columns, const QVector<QStringList> &texts)
{
    QElapsedTimer t;
    t.start();
    auto *model = new QStandardItemModel(texts.size(), columns.size());
    QStringList captions;
    for (const auto &c : columns)
        captions << c.caption;
    model->setHorizontalHeaderLabels(captions);
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < texts[r].size(); ++c)
            model->setItem(r, c, new QStandardItem(texts[r][c]));
    QAbstractItemModel *old = view.model();
    view.setModel(model);
    delete old;
    for (int c = 0; c < columns.size(); ++c)
        view.setColumnWidth(c, columns[c].width / 15);
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}
