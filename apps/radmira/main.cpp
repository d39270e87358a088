// Radmira: refuses a second copy, opens the database, loads its settings and
// shows the log-in dialog; lives as long as one of its windows is open.
#include "db.h"
#include "fonts.h"
#include "guiapp.h"
#include "startup.h"
#include "windowparts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

#ifdef RADMIRA_HAS_MAINWINDOW
#include "frmmain.h"
#endif
#ifdef RADMIRA_HAS_REPORTEDITOR
#include "previewopener.h"
#include "reportopeners.h"
#endif
#ifdef RADMIRA_HAS_TEMPLATES
#include "templatedialogs.h"
#endif
#if defined(RADMIRA_HAS_MAINWINDOW) && defined(MAINWINDOW_HAVE_REPORTPRINT)
#include "frmprintset.h"
#include "maincommands.h"
#endif
#ifdef RADMIRA_HAS_BASEDATA
#include "basedatadialogs.h"
#endif
#ifdef RADMIRA_HAS_QUERY
#include "querywindow.h"
#endif
#ifdef RADMIRA_HAS_IMAGECLIENT
#include "frmdcmdownload.h"
#include "frmdcmview.h"
#endif

namespace {

#ifndef RADMIRA_HAS_MAINWINDOW
// Stand-in until the main window is built in: an empty window under its name
// whose unload closes the database, as the real one does.
class PlaceholderMain : public QMainWindow {
public:
    PlaceholderMain()
    {
        setObjectName(QStringLiteral("frmMain"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Radmira"));
        resize(800, 600);
    }
protected:
    void closeEvent(QCloseEvent *event) override
    {
        CloseDatabase();
        QMainWindow::closeEvent(event);
    }
};
#endif
} // namespace

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "radmira");
    // The program's title: message boxes without a title of their own show it.
    QCoreApplication::setApplicationName(QStringLiteral("Radmira"));
    QApplication::setWindowIcon(ProgramIcon(QStringLiteral("accessories-text-editor"), 0x1E5A9C, QStringLiteral("R")));
    InstallFontSubstitutions();

#ifdef RADMIRA_HAS_REPORTEDITOR
    InstallReportEditorCommands();
    InstallReportPreviewOpener();
#endif
#ifdef RADMIRA_HAS_TEMPLATES
    InstallTemplateCommands();
#endif
#ifdef RADMIRA_HAS_BASEDATA
    InstallBaseDataCommands();
#endif
#ifdef RADMIRA_HAS_IMAGECLIENT
    InstallImageClientCommands();
    InstallImageDownloadCommands();
#endif
#if defined(RADMIRA_HAS_MAINWINDOW) && defined(MAINWINDOW_HAVE_REPORTPRINT)
    // The main window has counted the printers; its command ignores Bset.
    SetMainCommandHandler(MainCommand::PrintSettings, [] { ShowFrmprintset(MainForm()); });
#endif
#ifdef RADMIRA_HAS_QUERY
    InstallQueryCommands();
#endif
#ifdef RADMIRA_HAS_MAINWINDOW
    SetMainWindowOpener([] { OpenMainWindow(); });
#else
    SetMainWindowOpener([] {
        auto *w = new PlaceholderMain;
        w->show();
    });
#endif

    if (!RunStartup())
        return 1;
    return app->exec();
}
