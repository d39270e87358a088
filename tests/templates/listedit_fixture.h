#pragma once
// The maintenance dialogs on a fresh demo database, their message boxes
// answered and recorded.
#include "basedatadialogs.h"
#include "combobox.h"
#include "db.h"
#include "demofixture.h"
#include "flexgrid.h"
#include "hvbutton.h"
#include "loginstate.h"
#include "msgbox.h"
#include "templatedialogs.h"
#include "theme.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

class ListEditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.connected());
    }
    void TearDown() override
    {
        SetFailureInjector(nullptr);
    }

    // The skin the dialogs are opened in: the first unless a test chooses.
    int skinId = 1;
    WindowSkin Skin() const { return {ColorsOfSkin(skinId)}; }

    // Opens a dialog (loading runs) and keeps it for the test.
    template <typename T> T *Open(T *dialog)
    {
        dialogs_.emplace_back(dialog);
        dialog->show();
        return dialog;
    }

    static qlonglong Count(const QString &table)
    {
        return ScalarText(QStringLiteral("select count(*) from ") + table).toLongLong();
    }
    static void Exec(const QString &sql, const DbParams &params = {})
    {
        const QueryResult r = ExecuteSql(sql, params);
        ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    }

    // Types `values` into the enabled boxes, in order; in a list box the
    // entry of that text is chosen, as a user picks it.
    static void Type(ListEditDialog *d, const QStringList &values)
    {
        int v = 0;
        for (int i = 0; i < d->BoxCount() && v < values.size(); ++i) {
            if (!d->Box(i)->isEnabled())
                continue;
            const QString value = values[v++];
            if (ComboBox *list = d->ListBox(i)) {
                list->SetListIndex(list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
                continue;
            }
            d->SetBoxText(i, value);
        }
    }

    static bool Enabled(HvButton *b) { return b && b->isEnabled(); }
    // New, Update, Delete, Save as "1"/"0" ("-" for a missing button).
    static std::string Buttons(ListEditDialog *d)
    {
        std::string s;
        for (HvButton *b : {d->ButtnNew, d->ButtnUpdate, d->ButtnDel, d->ButtnSave})
            s += b ? (b->isEnabled() ? '1' : '0') : '-';
        return s;
    }
    std::string LastMessage() const
    {
        return answers_.requests().isEmpty() ? std::string() : answers_.requests().last().text.toStdString();
    }

    // The session the template manager, the editor and the main window of a
    // test are opened in; it outlives them.
    Mmain::Session session_;
    DemoDatabase db_;
    ScopedMsgBoxAnswers answers_;
    std::vector<std::unique_ptr<ListEditDialog>> dialogs_;
};
