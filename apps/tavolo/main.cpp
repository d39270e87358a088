// Tavolo: opens the database, reads the appointment type and shows the log-in
// dialog; lives as long as one of its windows is open. Several copies may run.
#include "fonts.h"
#include "frmyy.h"
#include "guiapp.h"
#include "startup.h"
#include "windowparts.h"
#include "tavolologin.h"
#include "theme.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "tavolo");
    // The program's title: message boxes without a title of their own show it,
    // the connection failure among them.
    QCoreApplication::setApplicationName(QStringLiteral("Tavolo"));
    QApplication::setWindowIcon(ProgramIcon(QStringLiteral("x-office-calendar"), 0x2E7D32, QStringLiteral("T")));
    InstallFontSubstitutions();
    // No skins: the shared about box draws in the first skin's colours.
    SetSkinColors(1);

    SetMainWindowOpener([] { Tavolo::OpenAppointmentWindow(); });
    if (!Tavolo::RunStartup())
        return 1;
    return app->exec();
}
