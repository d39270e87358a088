#pragma once
// The query and statistics windows on a fresh demo database whose reports are
// replaced by each test's own, with a PDF test printer named in [gridprint].
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include "db.h"
#include "demofixture.h"
#include "fonts.h"
#include "ini.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "reportprinter.h"
#include "theme.h"

inline const bool kAllRights[8] = {true, true, true, true, true, true, true, true};

class QueryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program does first: the windows' faces are the same everywhere.
        InstallFontSubstitutions();
        ASSERT_TRUE(db_.connected());
        ASSERT_TRUE(ExecuteSql(QStringLiteral("delete from MR_reports")).ok());
        ASSERT_TRUE(out_.isValid());
        TestPrinter pdf;
        pdf.name = QStringLiteral("PDF");
        pdf.papers = {StandardPaper(QPageSize::A4, 5)};
        pdf.outputFolder = out_.path();
        SetTestPrinters({pdf});
        const QString section = QStringLiteral("gridprint");
        const QList<IniEntry> keys = {
            {section, QStringLiteral("mPrinter"), QStringLiteral("PDF")},
            {section, QStringLiteral("mPaper"), QStringLiteral("9")},
            {section, QStringLiteral("mColor"), QStringLiteral("1")},
            {section, QStringLiteral("mDirection"), QStringLiteral("1")},
            {section, QStringLiteral("mQuality"), QStringLiteral("-4")},
            {section, QStringLiteral("bTop"), QStringLiteral("10")},
            {section, QStringLiteral("bBotton"), QStringLiteral("10")},
            {section, QStringLiteral("bLeft"), QStringLiteral("10")},
            {section, QStringLiteral("bRight"), QStringLiteral("10")},
        };
        ASSERT_TRUE(WriteIniStrings(db_.file(QStringLiteral("options.ini")), keys));
        SetLoggedInUser(session_, QStringLiteral("admin"), QStringLiteral("系统管理员"), kAllRights);
        session_.SkinId = 1;
        // The report editor is not shown modal here: each hand-off is recorded.
        SetWindowOpener(QStringLiteral("DataRecord"), [this](QWidget *owner, const WindowArgs &) {
            editorOwners_ << owner;
        });
    }
    void TearDown() override
    {
        SetFailureInjector(nullptr);
        SetWindowOpener(QStringLiteral("DataRecord"), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearTestPrinters();
    }

    // Inserts a report from column names and values; returns its ctid.
    qlonglong AddReport(const QVariantMap &values)
    {
        QStringList names, marks;
        DbParams params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            params << it.value();
        }
        qlonglong id = 0;
        const QueryResult r = InsertReturningId(
            QStringLiteral("insert into MR_reports (%1) values (%2)").arg(names.join(','), marks.join(',')), params,
            &id);
        EXPECT_TRUE(r.ok()) << r.errorText.toStdString();
        return id;
    }
    static qlonglong Count(const QString &sql)
    {
        const QueryResult r = QueryRecordset(sql);
        return r.ok() ? r.data->Fields(0).toLongLong() : -1;
    }
    // The PDF files the test printer wrote.
    QStringList Printed() const
    {
        QStringList files;
        for (const QString &f : QDir(out_.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            files << QDir(out_.path()).filePath(f);
        return files;
    }
    QString OutFile(const QString &name) const { return out_.filePath(name); }

    Mmain::Session session_;   // the program's session: administrator, skin 1
    DemoDatabase db_;
    QTemporaryDir out_;
    ScopedMsgBoxAnswers answers_;
    QList<QWidget *> editorOwners_;
};
