/*
 * Carries the query and statistics windows from command to close. InstallQueryCommands ties two
 * main commands to the functions that open them, MakeToolbarButtons fills a tool bar from a table,
 * and ShowQueryWindow runs a loaded form to its end. ViewFoundReport goes from a report id to a
 * filled editor, switches commands off by right and then shows it.
 */
#include "querywindow.h"

#include <QKeyEvent>

#include "datarecord.h"
#include "frmfind.h"
#include "frmhv.h"
#include "hvbutton.h"
#include "loginstate.h"
#include "maincommands.h"
#include "fonts.h"
#include "icons.h"
#include "twips.h"
#include "msgbox.h"
#include "reportopeners.h"
#include "windowparts.h"
#include "worklistselection.h"

void QueryDialog::keyPressEvent(QKeyEvent *event)
{
    // Accepting the key here keeps it from QDialog, where Escape would reject the dialog and Enter
    // could press a default button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MakeToolbarButtons(QWidget *toolbar, int topTwips, std::initializer_list<ToolbarButtonSpec> specs)
{
    for (const ToolbarButtonSpec &s : specs) {
        auto *b = new HvButton(toolbar);
        b->setObjectName(QString::fromLatin1(s.name));
        b->SetCaption(QString::fromUtf8(s.caption));
        b->SetTipText(QString::fromUtf8(s.tip));
        b->SetKeys(QString::fromLatin1(s.keys));
        b->SetPicture(MainWindowIcon(QString::fromUtf8(s.icon)));
        b->setIconSize(QSize(32, 32));
        b->setFont(SongFont(9));
        b->setGeometry(TwipsRect(s.left, topTwips, 870, 870));
        b->SetStyle(1);
        b->SetPictureShare(70);
        *s.member = b;
    }
}

// Takes over the form: it must come from new, and the caller's pointer is dead on return, since
// exec blocks until the window closes.
void ShowQueryWindow(QDialog *form)
{
    form->setWindowModality(Qt::ApplicationModal);
    ShowMaximizedCentred(form);
    form->exec();
    delete form;
}

void ViewFoundReport(QWidget *owner, const Mmain::Session &session, const QString &reportId)
{
    // Every view starts from a fresh editor, tied to no list: its saves and
    // deletes change no worklist.
    DataRecordOpening opening(session);
    opening.Savebj = QStringLiteral("update");
    QueryResult r;
    DataRecord *e = OpenStoredReport(reportId, opening, &r);
    if (!e) {
        MsgBox(r.errorText, Msg::Critical, QStringLiteral("系统错误"), owner);
        return;
    }
    if (!session.UserRights[1])
        for (HvButton *b : {e->ButtnNew, e->ButtnEnable, e->ButtnDel})
            b->setEnabled(false);
    // With its save button off the editor closes without asking about unsaved work; its New and
    // Modify commands turn saving on again.
    for (HvButton *b : {e->ButtnSave, e->Buttnmbzr, e->ButtnSwmb, e->ButtnClear})
        b->setEnabled(false);
    if (!OpenWindowByName(QStringLiteral("DataRecord"), owner))
        ShowDataRecord(owner);
}

void InstallQueryCommands()
{
    SetMainCommandHandler(MainCommand::ReportQuery, [](WorklistSelection &list) { ShowFrmfind(list.Window(), list.Session()); });
    SetMainCommandHandler(MainCommand::Statistics, [](WorklistSelection &list) { ShowFrmHv(list.Window(), list.Session()); });
}
