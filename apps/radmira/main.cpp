// Radmira: refuses a second copy, opens the database, loads its settings and
// shows the log-in dialog; lives as long as one of its windows is open.
#include "basedatadialogs.h"
#include "fonts.h"
#include "frmdcmdownload.h"
#include "frmdcmview.h"
#include "frmmain.h"
#include "frmprintset.h"
#include "guiapp.h"
#include "maincommands.h"
#include "previewopener.h"
#include "querywindow.h"
#include "reportopeners.h"
#include "startup.h"
#include "templatedialogs.h"
#include "windowparts.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "radmira");
    // The program's title: message boxes without a title of their own show it.
    QCoreApplication::setApplicationName(QStringLiteral("Radmira"));
    QApplication::setWindowIcon(ProgramIcon(QStringLiteral("accessories-text-editor"), 0x1E5A9C, QStringLiteral("R")));
    InstallFontSubstitutions();

    InstallReportEditorCommands();
    InstallReportPreviewOpener();
    InstallTemplateCommands();
    InstallBaseDataCommands();
    InstallImageClientCommands();
    InstallImageDownloadCommands();
    // The main window has counted the printers; its command ignores Bset.
    SetMainCommandHandler(MainCommand::PrintSettings, [] { ShowFrmprintset(MainForm()); });
    InstallQueryCommands();
    SetMainWindowOpener([] { OpenMainWindow(); });

    if (!RunStartup())
        return 1;
    return app->exec();
}
