#pragma once
// Tavolo's appointment window on a fresh demo database, with helpers to write
// yyxx rows and read the grid.
#include "clock.h"
#include "combobox.h"
#include "db.h"
#include "flexgrid.h"
#include "frmyy.h"
#include "ini.h"
#include "tavolofixture.h"

#include <QDate>
#include <QVariantMap>
#include <memory>

using Tavolo::Frmyy;

namespace {

// The day the demo rows were written for, which the program's clock shows
// throughout each test (set by FrmyyTest), however long the run takes.
QDate today;
// With a fraction of a second, which stored moments leave out.
const QTime kNoon(12, 0, 0, 250);

inline QString ts(const QDate &day, const char *time)
{
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time);
}

inline QStringList ComboItems(const ComboBox *c)
{
    QStringList items;
    for (int i = 0; i < c->ListCount(); ++i)
        items << c->List(i);
    return items;
}

inline QStringList GridRow(const MSHFlexGrid &g, int row)
{
    QStringList cells;
    for (int c = 0; c < g.Cols(); ++c)
        cells << g.TextMatrix(row, c);
    return cells;
}

class FrmyyTest : public TavoloTest {
protected:
    void SetUp() override
    {
        TavoloTest::SetUp();
        const QueryResult demo = QueryRecordset(QStringLiteral("select max(yydate) from yyxx"));
        ASSERT_TRUE(demo.ok() && demo.data) << qPrintable(demo.errorText);
        today = QDate::fromString(demo.data->Fields(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(today.isValid());
        heldClock = SetClock([] { return QDateTime(today, kNoon); });
        logIn(QStringLiteral("admin"), QStringLiteral("管理员"), 1);
        setType(QStringLiteral("3"));
    }
    void TearDown() override
    {
        window.reset();
        SetClock(heldClock);
        TavoloTest::TearDown();
    }
    QString options() const { return db.file(QStringLiteral("options.ini")); }
    void setType(const QString &value)
    {
        WriteIniString(QStringLiteral("system"), QStringLiteral("yylx"), value, options());
        Tavolo::LoadAppointmentType(*session);
    }
    Frmyy &open()
    {
        window = std::make_unique<Frmyy>(session);
        window->Form_Load();
        window->show();
        return *window;
    }
    // A yyxx row with the columns given (others Null); returns its yyid.
    qlonglong insert(const QString &brid, int type, const QString &yydate, const QVariantMap &more = {})
    {
        QStringList columns{QStringLiteral("brid"), QStringLiteral("yylx"), QStringLiteral("yydate")};
        DbParams values{brid, type, yydate};
        for (auto it = more.begin(); it != more.end(); ++it) {
            columns << it.key();
            values << it.value();
        }
        qlonglong id = 0;
        const QueryResult r = InsertReturningId(
            QStringLiteral("insert into yyxx (%1) values (%2)")
                .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(',')),
            values, &id);
        EXPECT_EQ(r.errorNumber, 0) << qPrintable(r.errorText);
        return id;
    }
    void clearAppointments() { exec(QStringLiteral("delete from yyxx")); }

    std::unique_ptr<Frmyy> window;
    std::function<QDateTime()> heldClock;   // the clock before this test's
};

} // namespace
