#pragma once
// The classic key-press code of a key event: 13 for Enter, 8 for Backspace, 27
// for Escape, else the typed character's code; 0 when the key types nothing
// (or is pressed with Ctrl or Alt).
class QKeyEvent;

int KeyAsciiOf(const QKeyEvent *event);
