#pragma once

class FrmServer;
class SingleInstance;

// Seridan's start: one running copy only, then the server window shown (its
// load adds the tray icon and starts listening). Returns nullptr, after
// telling the user, when another copy already runs.
FrmServer *StartSeridan(SingleInstance &instance);
