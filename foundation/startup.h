#pragma once
// Start-up of the report workstation, the hook that opens its main window,
// and re-login.
#include <QString>
#include <functional>

class QWidget;

namespace Mmain {
struct Session;
}

// What a successful log-in calls to show the main window modeless. The program
// sets it before start-up (the real main window, or a stand-in).
using MainWindowOpener = std::function<void()>;
void SetMainWindowOpener(MainWindowOpener opener);
// Runs the opener (nothing when none is set).
void ShowMainWindow();

// The start-up steps in their order: refuse a second copy ("此程式已经在执行中！",
// "对不起"), open the database (its failure handler reports and ends the
// program), load skin, hospital name and list mode from options.ini, show the
// log-in dialog modeless; `session` takes the settings and the log-in and
// must outlive the windows. Returns false when the program must end; true when
// the log-in dialog is showing and the event loop should run.
// `programName` keys the single-instance lock.
bool RunStartup(Mmain::Session &session, const QString &programName = QStringLiteral("radmira"));

// Re-login, called by the main window's command: closes `mainWindow` (its
// unload, run from its close event, closes the database; nothing is closed
// when it is null), opens the database again and shows the log-in dialog
// modeless. The program does not end while the windows are swapped. The main
// window must not be deleted at once (WA_DeleteOnClose defers it): Relogin may
// be called from one of its own handlers.
void Relogin(QWidget *mainWindow, Mmain::Session &session);

// Gives up the single-instance lock taken by RunStartup (tests).
void ReleaseSingleInstanceForTests();
