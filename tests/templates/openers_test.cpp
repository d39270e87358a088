// Each maintenance entry of the main window opens its dialog, modal.
#include "listedit_fixture.h"

#include "formskin.h"
#include "frmmain.h"
#include "maincommands.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

// Triggers ten main window actions in turn and looks at each dialog from within its own modal
// loop. Since trigger() returns only once such a dialog is closed, a timer queued beforehand
// copies what it sees into locals and closes the dialog, and the checks follow. The commands are
// installed and the user is logged in before the window opens. Each round ends with the dialog
// deleted, so the next one starts with the main window alone.
TEST_F(ListEditFixture, EachMainWindowEntryOpensItsDialog)
{
    InstallTemplateCommands();
    InstallBaseDataCommands();
    const bool all[8] = {true, true, true, true, true, true, true, true};
    SetLoggedInUser(session_, QStringLiteral("admin"), QStringLiteral("系统管理员"), all);
    session_.ListMode = 1;
    session_.SkinId = 1;
    OpenMainWindow(session_);
    frmMain *w = MainForm();
    ASSERT_TRUE(w);
    // Off the screen's centre, so that centring on it shows.
    w->showNormal();
    w->setGeometry(20, 30, 900, 700);
    const struct { const char *entry, *dialog, *caption; } entries[] = {
        {"检查部位设置", "FrmMBpart", "检查部位设置"},
        {"部位分类设置", "FrmMBassort", "检查部位分类设置"},
        {"词库维护", "Frmck", "词库维护"},
        {"报告项目设置", "Frmbgxm", "报告项目名称设置"},
        {"用户设置", "FrmJCdoctor", "用户管理"},
        {"科室设置", "FrmJCsection", "科室设置"},
        {"开单医师设置", "FrmJCbgdc", "申请医师设置"},
        {"扫描技术设置", "FrmJCsmjs", "扫描技术设置"},
        {"扫描序列设置", "FrmJCsmxl", "扫描序列设置"},
        {"造影剂设置", "FrmJCzyj", "设置造影剂"},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        QString seen, caption;
        bool modal = false, loaded = false, attached = false;
        QPoint centre;
        QTimer::singleShot(0, [&] {
            QWidget *m = QApplication::activeModalWidget();
            // With no modal dialog up, the locals keep their empty and false values and the checks
            // below fail.
            if (!m)
                return;
            seen = m->objectName();
            caption = m->windowTitle();
            modal = m->isModal();
            centre = m->geometry().center();
            attached = session_.FormSkin && session_.FormSkin->AttachedForms().contains(m);
            // The cast gives null for any other kind of widget, which leaves loaded false.
            auto *d = qobject_cast<ListEditDialog *>(m);
            loaded = d && d->MSHFlexGrid1->HighLight() == 1;
            m->close();
        });
        QAction *a = w->Action(QString::fromUtf8(e.entry));
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_EQ(seen, QString::fromLatin1(e.dialog));
        EXPECT_EQ(caption, QString::fromUtf8(e.caption));
        EXPECT_TRUE(modal);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(attached);
        // The doctors and users dialogs are centred on the main window.
        if (seen == QLatin1String("FrmJCbgdc") || seen == QLatin1String("FrmJCdoctor")) {
            const QPoint owner = w->frameGeometry().center();
            // The distance is the horizontal plus the vertical offset: 25 and 15 make 40 and pass,
            // 30 and 11 make 41 and fail.
            EXPECT_LE((centre - owner).manhattanLength(), 40) << centre.x() << "," << centre.y();
        }
        // Deferred deletes wait for an event loop that is not running here, so they are sent by
        // hand; otherwise the closed dialog could still be found as a child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w->findChildren<ListEditDialog *>().isEmpty());
        EXPECT_EQ(session_.FormSkin->AttachedForms().size(), 1);   // the main window alone
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
