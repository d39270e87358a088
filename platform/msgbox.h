#pragma once
// Message boxes with the classic style flags: buttons + icon + default button.
// The flags, the request and the test responders are in userprompt.h, shared
// with the logic that asks without windows.
#include "userprompt.h"

#include <QString>

class QWidget;

// Shows a modal message box and returns the button pressed (Msg::Result).
// An empty title shows the program's title.
int MsgBox(const QString &text, int style = Msg::OKOnly, const QString &title = QString(),
           QWidget *parent = nullptr);

// The box MsgBox shows for a request, built but not shown (MsgBox runs it
// modal; tests look at it). Each button holds its Msg::Result in the property
// "msgResult". Escape and the window's close button answer Cancel, or the only
// button; a box with more buttons and no Cancel has neither.
class QMessageBox;
QMessageBox *BuildMsgBox(const MsgBoxRequest &request, QWidget *parent = nullptr);

// Installs the message boxes as the program's prompt (userprompt.h): what the
// logic asks shows as MsgBox shows it, and a window counts as open while a
// top-level widget is visible. The windowed programs and the tests' main call
// it at start-up.
void InstallMsgBoxPrompt();
