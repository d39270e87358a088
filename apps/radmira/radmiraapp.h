#pragma once
// Radmira assembled: what its main installs before the start-up. Kept apart
// from main so that a test assembles the very same program.

namespace Mmain {
struct Session;
}

// The message boxes as the user prompt, the program's title and icon, the
// font substitutions, the opener of every command and window of every
// subsystem, and the main window's opener.
// `session` is the one the start-up fills and the main window works on.
void AssembleRadmira(Mmain::Session &session);
