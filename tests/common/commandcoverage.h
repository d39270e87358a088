#pragma once
// The check that a test of an assembled program left none of its window's
// commands out: every toolbar button and every menu command (submenus
// walked, separators left out), by object name, is one the test ran or
// checked on its own.
#include "hvbutton.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QString>
#include <QVector>
#include <gtest/gtest.h>

// `entries` hold the commands run, each with its `name`; `ownChecks` the
// names of the commands checked apart from them.
template <class Entries, class Names>
void ExpectNoCommandLeftOut(const QVector<HvButton *> &toolbar, QVector<QMenu *> menus, const Entries &entries,
                            const Names &ownChecks)
{
    QSet<QString> covered;
    for (const auto &e : entries)
        covered << QString::fromUtf8(e.name);
    for (const char *name : ownChecks)
        covered << QString::fromUtf8(name);
    QSet<QString> commands;
    for (HvButton *b : toolbar)
        commands << b->objectName();
    while (!menus.isEmpty()) {
        for (QAction *a : menus.takeFirst()->actions()) {
            if (a->menu())
                menus << a->menu();
            else if (!a->isSeparator())
                commands << a->objectName();
        }
    }
    EXPECT_EQ(commands, covered);
}
