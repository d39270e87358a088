// Radmira: refuses a second copy, opens the database, loads its settings and
// shows the log-in dialog; lives as long as one of its windows is open.
#include "guiapp.h"
#include "loginstate.h"
#include "radmiraapp.h"
#include "startup.h"

int main(int argc, char **argv)
{
    const auto app = CreateGuiApplication(argc, argv, "radmira");
    Mmain::Session &session = Mmain::ProgramSession();
    AssembleRadmira(session);
    if (!RunStartup(session))
        return 1;
    return app->exec();
}
