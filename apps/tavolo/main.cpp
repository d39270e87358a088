// Tavolo: opens the database, reads the appointment type and shows the log-in
// dialog; lives as long as one of its windows is open. Several copies may run.
#include "guiapp.h"
#include "tavoloapp.h"
#include "tavolologin.h"

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "tavolo");
    const auto session = AssembleTavolo();
    if (!Tavolo::RunStartup(session))
        return 1;
    return app->exec();
}
