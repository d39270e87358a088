#include "frmserver.h"
#include "frmserverabout.h"
#include "guiapp.h"
#include "msgbox.h"
#include "seridanstartup.h"
#include "singleinstance.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // The log's large text buffers are renewed a few times per second while
    // files are served. With glibc's own sliding threshold they come to live
    // in the heap, which keeps their pages after they are freed; mapped apart,
    // they go back to the system at once, and the program's memory stays near
    // what the log actually holds.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const auto app = CreateGuiApplication(argc, argv, "seridan");
    // What the libraries below the windows ask the user shows in message boxes.
    InstallMsgBoxPrompt();
    app->setApplicationName(QStringLiteral("seridan"));
    // The server window hides to the tray; the program ends on 退出 (and when
    // an about box left open after it is closed), not when no window shows.
    app->setQuitOnLastWindowClosed(false);

    SingleInstance instance(QStringLiteral("seridan"));
    FrmServer *server = StartSeridan(instance);
    if (!server)
        return 0;
    QObject::connect(server, &FrmServer::unloaded, app.get(), [] {
        if (FrmServerAbout *about = FrmServerAbout::current())
            QObject::connect(about, &QObject::destroyed, qApp, &QCoreApplication::quit);
        else
            QCoreApplication::quit();
    });
    return app->exec();
}
