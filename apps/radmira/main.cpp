// Radmira: refuses a second copy, opens the database, loads its settings and
// shows the log-in dialog; lives as long as one of its windows is open.
#include "guiapp.h"
#include "loginstate.h"
#include "radmiraapp.h"
#include "startup.h"

int main(int argc, char **argv)
{
    // The program's one session, made before the application so that it
    // outlives every window: the start-up fills it, the log-in sets its user,
    // and every window gets it from the one that opens it.
    Mmain::Session session;
    const auto app = CreateGuiApplication(argc, argv, "radmira");
    AssembleRadmira(session);
    if (!RunStartup(session))
        return 1;
    return app->exec();
}
