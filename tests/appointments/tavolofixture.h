/*
 * Gives a test a connected database, a recorder for message boxes and a session that the test can
 * hand to windows. The members are built anew for each test, and SetUp then checks the connection
 * and installs a main window opener that merely counts. Tests put rows in through exec and
 * addUser, run the code under test and read the result back. The opener and the failure injector
 * live outside the fixture, so TearDown has to reset both.
 */
#pragma once
// A fresh demo database and a fresh session for one Tavolo test, with message
// boxes answered; windows left open are closed afterwards.
#include "db.h"
#include "demofixture.h"
#include "failstatements.h"
#include "msgbox.h"
#include "startup.h"
#include "tavolostate.h"
#include "theme.h"

#include <memory>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

class TavoloTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected());
        SetMainWindowOpener([this] { ++mainWindowsOpened; });
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        // Objects released with deleteLater wait for an event loop that no longer runs here, so
        // their deletion is forced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The opener captured this fixture, which is about to be destroyed.
        SetMainWindowOpener(nullptr);
        SetFailureInjector(nullptr);
    }
    void exec(const QString &sql, const DbParams &params = {})
    {
        const QueryResult r = ExecuteSql(sql, params);
        // A failure leaves this helper but not the calling test, which runs on.
        ASSERT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);
    }
    // The session's user, as a log-in sets it.
    void logIn(const QString &id, const QString &name, std::int32_t right)
    {
        session->CurrentUserId = id;
        session->CurrentUserName = name;
        session->CurrentUserRight = right;
    }
    void addUser(const QString &id, const QVariant &name, const QVariant &password, const QVariant &right)
    {
        exec(QStringLiteral("insert into yyuser values (?,?,?,?)"), {id, name, password, right});
    }
    QVariant storedPassword(const QString &id)
    {
        QueryResult r = QueryRecordset(QStringLiteral("select * from yyuser where userid=?"), {id});
        EXPECT_EQ(r.errorNumber, 0);
        // Tells a missing user from one whose password is Null.
        return r.data ? r.data->Fields(2) : QVariant(QStringLiteral("<missing>"));
    }
    // Every statement fails as a missing table would.
    static void failStatements()
    {
        FailStatements([](const QString &) { return true; }, QStringLiteral("42S02"), 208,
                       QStringLiteral("Invalid object name."));
    }

    DemoDatabase db;
    ScopedMsgBoxAnswers answers;
    std::shared_ptr<Tavolo::TavoloSession> session = std::make_shared<Tavolo::TavoloSession>();
    int mainWindowsOpened = 0;
};
