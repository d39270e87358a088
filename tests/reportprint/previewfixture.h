#pragma once
// The report preview window opened on a report of the test's database, as
// the main window opens it. A fixture closes it in its TearDown, before its
// database goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>

#include "db.h"
#include "frmreport.h"

class ReportPreviewTest : public ::testing::Test {
protected:
    Frmreport &open(const QString &ctid, const QString &status = QStringLiteral("frmmain"))
    {
        preview = std::make_unique<Frmreport>(ColorsOfSkin(skinId));
        preview->OpenStatus = status;
        preview->ReportId = [ctid] { return ctid; };
        preview->Form_Load();
        preview->show();
        QApplication::processEvents();
        return *preview;
    }
    void setSymptom(int ctid, const QString &text)
    {
        ASSERT_EQ(ExecuteSql(QStringLiteral("update MR_reports set checksymptom=? where ctid=?"), {text, ctid})
                      .errorNumber,
                  0);
    }

    std::unique_ptr<Frmreport> preview;
    int skinId = 0;   // the skin the preview is opened in (0: none)
};
