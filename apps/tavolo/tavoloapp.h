#pragma once
// Tavolo assembled: what its main installs before the start-up. Kept apart
// from main so that a test assembles the very same program.
#include "tavolostate.h"

#include <memory>

// The message boxes as the user prompt, the program's title and icon, the
// font substitutions, the skin colours of the shared dialogs and the
// appointment window's opener. Returns the program's session, which the
// start-up hands to the log-in dialog and the opener to the window.
std::shared_ptr<Tavolo::TavoloSession> AssembleTavolo();
