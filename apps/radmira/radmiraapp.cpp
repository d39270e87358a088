#include "radmiraapp.h"

#include "basedatadialogs.h"
#include "fonts.h"
#include "frmdcmdownload.h"
#include "frmdcmview.h"
#include "frmmain.h"
#include "frmprintset.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "previewopener.h"
#include "querywindow.h"
#include "reportopeners.h"
#include "startup.h"
#include "templatedialogs.h"
#include "windowparts.h"
#include "worklistselection.h"

#include <QApplication>
#include <QIcon>

void AssembleRadmira(Mmain::Session &session)
{
    // What the libraries below the windows ask the user shows in message boxes.
    InstallMsgBoxPrompt();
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
    SetMainCommandHandler(MainCommand::PrintSettings, [](WorklistSelection &list) { ShowFrmprintset(list.Window(), list.Session().Colors()); });
    InstallQueryCommands();
    SetMainWindowOpener([&session] { OpenMainWindow(session); });
}
