#include "frmabout.h"
#include "frmserver.h"
#include "guiapp.h"
#include "singleinstance.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "seridan");
    app->setApplicationName(QStringLiteral("seridan"));
    // The server window hides to the tray; the program ends on 退出 (and when
    // an about box left open after it is closed), not when no window shows.
    app->setQuitOnLastWindowClosed(false);

    SingleInstance instance(QStringLiteral("seridan"));
    FrmServer *server = StartSeridan(instance);
    if (!server)
        return 0;
    QObject::connect(server, &FrmServer::unloaded, app.get(), [] {
        if (FrmAbout *about = FrmAbout::current())
            QObject::connect(about, &QObject::destroyed, qApp, &QCoreApplication::quit);
        else
            QCoreApplication::quit();
    });
    return app->exec();
}
