// Tavolo as its main assembles it, started and logged in as a user does:
// every command of the appointment window's tool bar and menus reaches its
// window or its action. Windows are offscreen; every modal window is closed
// as it shows and every question is declined.
#include "commandcoverage.h"
#include "db.h"
#include "demodb.h"
#include "demofixture.h"
#include "flexgrid.h"
#include "frmyy.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "msgbox.h"
#include "reportprinter.h"
#include "tavoloapp.h"
#include "tavolologin.h"
#include "windowwatch.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Tavolo::Frmyy;

namespace {

class TavoloAssembled : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.created());
        QString error;
        ASSERT_TRUE(LayOutProgramFolder(db_.folder(), db_.databaseFile(), ProgramSettings::Tavolo, &error))
            << error.toStdString();
        ASSERT_TRUE(printed_.isValid());
        InstallPdfPrinterAndDecline(printed_.path(), &asked_);

        ASSERT_TRUE(Tavolo::RunStartup(AssembleTavolo()));
        // The administrator logs in on the dialog showing.
        Tavolo::login *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<Tavolo::login *>(w); l && l->isVisible())
                dialog = l;
        ASSERT_NE(dialog, nullptr);
        dialog->Text1->SetText(QStringLiteral("admin"));
        dialog->Text2->SetText(QString());
        dialog->buttonlogin->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window_ = Tavolo::AppointmentWindow();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(window_->isVisible());
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMsgBoxResponder(nullptr);
        ClearTestPrinters();
    }

    // As a user runs it: the button clicked, the entry chosen.
    void Run(const QString &name)
    {
        for (HvButton *b : window_->ToolbarButtons())
            if (b->objectName() == name) {
                ASSERT_TRUE(b->isEnabled()) << name.toStdString();
                b->click();
                return;
            }
        QAction *a = window_->Action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        a->trigger();
    }
    // Picks the row of `brid` in the list, as a click on it does.
    void Pick(const QString &brid)
    {
        MSHFlexGrid *g = window_->MSHFlexGrid1;
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, 2) == brid) {
                g->SetRow(r);
                g->SetColSel(16);
                return;
            }
        FAIL() << "no row " << brid.toStdString();
    }
    int Printed() const { return QDir(printed_.path()).entryList(QDir::Files).size(); }

    DemoDatabase db_{false};
    QTemporaryDir printed_;
    QList<MsgBoxRequest> asked_;
    WindowWatch watch_;
    QPointer<Frmyy> window_;
};

// How the window stands when a command is run.
enum class Before {
    Browsing,   // the list as loaded
    Entering,   // a new appointment begun, a name typed
    OwnRow,     // the administrator's own appointment MR0004 picked
};

const struct Entry {
    const char *name;   // tool bar button or menu entry
    Before before;
    const char *shows;  // the window it opens: "design name 「caption」"
    const char *asks;   // or the question it asks (declined)
    const char *mode;   // the edit mode it leaves: "insert", "update" or ""
    bool reloads;       // it reloads the list
    bool emptiesName;   // it empties the name typed
    bool saves;         // the appointment typed is saved and listed
} kEntries[] = {
    {"ButtnNew", Before::Browsing, nullptr, nullptr, "insert", true, false, false},
    {"新建", Before::Browsing, nullptr, nullptr, "insert", true, false, false},
    {"ButtnClear", Before::Entering, nullptr, nullptr, "insert", false, true, false},
    {"清空", Before::Entering, nullptr, nullptr, "insert", false, true, false},
    {"ButtnSave", Before::Entering, nullptr, nullptr, "", false, false, true},
    {"保存", Before::Entering, nullptr, nullptr, "", false, false, true},
    {"ButtnUpdate", Before::OwnRow, nullptr, nullptr, "update", false, false, false},
    {"修改", Before::OwnRow, nullptr, nullptr, "update", false, false, false},
    {"ButtnDel", Before::OwnRow, nullptr, "提示: 你将删除编号为 # 的预约记录,删除后将不能恢复.\r\n请确认是否删除?", "",
     false, false, false},
    {"删除", Before::OwnRow, nullptr, "提示: 你将删除编号为 # 的预约记录,删除后将不能恢复.\r\n请确认是否删除?", "",
     false, false, false},
    {"ButtnFind", Before::Browsing, "Frmfind 「请输入查询条件」", nullptr, "", false, false, false},
    {"查询", Before::Browsing, "Frmfind 「请输入查询条件」", nullptr, "", false, false, false},
    {"ButtnRefresh", Before::Entering, nullptr, nullptr, "", true, false, false},
    {"数据刷新", Before::Entering, nullptr, nullptr, "", true, false, false},
    {"用户设置", Before::Browsing, "FrmUser 「用户设置」", nullptr, "", false, false, false},
    {"密码设置", Before::Browsing, "FrmPassword 「修改密码」", nullptr, "", false, false, false},
    {"打印设置", Before::Browsing, "FrmfindGrid 「打印设置」", nullptr, "", false, false, false},
    {"关于本软件", Before::Browsing, "FrmAbout 「关于本软件」", nullptr, "", false, false, false},
};

// The commands whose actions are checked on their own below.
const char *const kOwnChecks[] = {"列表打印", "退出系统"};

}  // namespace

TEST_F(TavoloAssembled, EveryCommandReachesItsWindowOrAction)
{
    Frmyy *w = window_;
    for (const Entry &e : kEntries) {
        SCOPED_TRACE(e.name);
        w->ReloadAppointmentList();
        QString ownId;
        if (e.before == Before::Entering) {
            w->NewAppointment();
            w->Text2->SetText(QStringLiteral("赵六"));
        } else if (e.before == Before::OwnRow) {
            Pick(QStringLiteral("MR0004"));
            ownId = QString::number(w->SelectedYyid);
            ASSERT_NE(w->SelectedYyid, 0);
        }
        MSHFlexGrid *g = w->MSHFlexGrid1;
        g->SetTextMatrix(1, 3, QStringLiteral("marker"));
        const int rows = g->Rows();
        watch_.clear();
        asked_.clear();
        Run(QString::fromUtf8(e.name));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(watch_.Seen(), e.shows ? e.shows : "");
        if (e.asks) {
            ASSERT_EQ(asked_.size(), 1);
            EXPECT_EQ(asked_[0].title + QStringLiteral(": ") + asked_[0].text,
                      QString::fromUtf8(e.asks).replace(QLatin1Char('#'), ownId));
        } else {
            EXPECT_TRUE(asked_.isEmpty()) << asked_.value(0).text.toStdString();
        }
        EXPECT_EQ(w->EditMode, QString::fromUtf8(e.mode));
        if (e.before == Before::Entering && !e.saves) {
            EXPECT_EQ(w->Text2->Text().isEmpty(), e.emptiesName);
        }
        EXPECT_EQ(g->TextMatrix(1, 3) != QStringLiteral("marker"), e.reloads);
        if (e.saves) {
            ASSERT_EQ(g->Rows(), rows + 1);
            EXPECT_EQ(g->TextMatrix(rows, 3), QStringLiteral("赵六"));
        }
        ASSERT_EQ(Tavolo::AppointmentWindow(), w);
        ASSERT_TRUE(w->isVisible());
    }
    // Every question was declined: the administrator's appointment is still there.
    EXPECT_TRUE(QueryRecordset(QStringLiteral("select yyid from yyxx where brid='MR0004'")).ok());

    // No command of the window is left out above.
    ExpectNoCommandLeftOut(w->ToolbarButtons(), w->TopMenus(), kEntries, kOwnChecks);
}

TEST_F(TavoloAssembled, ListPrintAndExit)
{
    // The list as shown, on the printer.
    Run(QStringLiteral("列表打印"));
    EXPECT_TRUE(asked_.isEmpty()) << asked_.value(0).text.toStdString();
    EXPECT_EQ(Printed(), 1);

    // Exit: the window closes without a question; no window of the program is left.
    Run(QStringLiteral("退出系统"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull() || !window_->isVisible());
    EXPECT_TRUE(asked_.isEmpty()) << asked_.value(0).text.toStdString();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}
