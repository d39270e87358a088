#pragma once
// The application object of a windowed program. Without a graphical desktop
// (no display, e.g. a log-in over ssh) Qt would abort with a misleading text
// about reinstalling; the program instead says on standard error that it
// needs a graphical desktop and ends with exit code 1.
#include <QApplication>
#include <memory>

std::unique_ptr<QApplication> CreateGuiApplication(int &argc, char **argv, const char *programName);

// Loads Qt's own Chinese translations (qtbase_zh_CN from Qt's translations
// folder) into the application, so that Qt's dialogs (the file dialog among
// them) speak the programs' language; false when they could not be loaded.
// CreateGuiApplication does this for every program.
bool InstallQtChineseTranslations(QCoreApplication *app);
