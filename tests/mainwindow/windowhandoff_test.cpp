/*
 * Checks the registry that maps a window name to an opener callback: which names find an opener,
 * what the callback receives, and how an entry is replaced or removed. The openers capture locals
 * of their test by reference, so a test has to unregister its names with nullptr before it ends.
 */
#include "maincommands.h"

#include <gtest/gtest.h>
#include <QWidget>

namespace {

struct Opened {
    QString name;
    QWidget *owner;
    WindowArgs args;
};

TEST(WindowHandOff, OpenedByExactDesignNameThroughItsOpener)
{
    QList<Opened> opened;
    const QStringList names{QStringLiteral("DataRecord"), QStringLiteral("FrmDcmview"), QStringLiteral("FrmDcmdownload")};
    // Each opener keeps its own copy of name, so an entry in opened tells which registration ran,
    // not merely which name was asked for.
    for (const QString &name : names)
        SetWindowOpener(name, [&opened, name](QWidget *owner, const WindowArgs &args) {
            opened.append({name, owner, args});
        });

    QWidget owner;
    const WindowArgs download{{QStringLiteral("studyID"), QStringLiteral("40000")},
                              {QStringLiteral("nextForm"), QStringLiteral("DataRecord")}};
    struct Case { QString name; bool opens; };
    // The misses differ by case, by a trailing blank, or are empty or unregistered, so a lookup
    // that trims or folds case fails here.
    const Case cases[] = {
        {QStringLiteral("DataRecord"), true},      {QStringLiteral("FrmDcmview"), true},
        {QStringLiteral("FrmDcmdownload"), true},  {QStringLiteral("datarecord"), false},
        {QStringLiteral("FrmDcmView"), false},     {QStringLiteral("DataRecord "), false},
        {QString(), false},                        {QStringLiteral("FrmMain"), false},
    };
    for (const Case &c : cases) {
        opened.clear();
        EXPECT_EQ(HasWindowOpener(c.name), c.opens) << qPrintable(c.name);
        EXPECT_EQ(OpenWindowByName(c.name, &owner, download), c.opens) << qPrintable(c.name);
        // ASSERT, because opened[0] below would be out of range if no opener had run.
        ASSERT_EQ(opened.size(), c.opens ? 1 : 0) << qPrintable(c.name);
        if (c.opens) {
            EXPECT_EQ(opened[0].name, c.name);
            EXPECT_EQ(opened[0].owner, &owner);
            EXPECT_EQ(opened[0].args, download);
        }
    }

    // Removing an opener: the name opens nothing again.
    SetWindowOpener(QStringLiteral("FrmDcmview"), nullptr);
    opened.clear();
    EXPECT_FALSE(HasWindowOpener(QStringLiteral("FrmDcmview")));
    EXPECT_FALSE(OpenWindowByName(QStringLiteral("FrmDcmview")));
    EXPECT_TRUE(opened.isEmpty());
    for (const QString &name : names)
        SetWindowOpener(name, nullptr);
}

TEST(WindowHandOff, AnOpenerMayReplaceItselfWhileItRuns)
{
    int first = 0, second = 0;
    SetWindowOpener(QStringLiteral("DataRecord"), [&](QWidget *, const WindowArgs &) {
        ++first;
        // second is the test's own variable even through two lambdas, so the replacement stays
        // valid once the closure that installed it is gone.
        SetWindowOpener(QStringLiteral("DataRecord"), [&](QWidget *, const WindowArgs &) { ++second; });
    });
    EXPECT_TRUE(OpenWindowByName(QStringLiteral("DataRecord")));
    EXPECT_TRUE(OpenWindowByName(QStringLiteral("DataRecord")));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    SetWindowOpener(QStringLiteral("DataRecord"), nullptr);
}

} // namespace
