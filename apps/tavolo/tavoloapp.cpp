#include "tavoloapp.h"

#include "fonts.h"
#include "frmyy.h"
#include "msgbox.h"
#include "startup.h"
#include "theme.h"
#include "windowparts.h"

#include <QApplication>

std::shared_ptr<Tavolo::TavoloSession> AssembleTavolo()
{
    // What the libraries below the windows ask the user shows in message boxes.
    InstallMsgBoxPrompt();
    // The program's title: message boxes without a title of their own show it,
    // the connection failure among them.
    QCoreApplication::setApplicationName(QStringLiteral("Tavolo"));
    QApplication::setWindowIcon(ProgramIcon(QStringLiteral("x-office-calendar"), 0x2E7D32, QStringLiteral("T")));
    InstallFontSubstitutions();
    // The session the log-in fills in and the appointment window works on.
    auto session = std::make_shared<Tavolo::TavoloSession>();
    SetMainWindowOpener([session] { Tavolo::OpenAppointmentWindow(session); });
    return session;
}
