#pragma once
#include <QString>

// The folder of the running program: options.ini, fwqxx.ini and img/ live there.
QString ProgramFolder();
// Tests point the program folder at a temporary folder.
void SetProgramFolder(const QString &folder);
// Full path of a file in the program folder.
QString ProgramFile(const QString &name);

// Longest value, in bytes of code page 936, that ReadIniString hands back.
constexpr int kIniValueMaxBytes = 143;

// Reads one key of an INI file (full path). Missing file, section or key, or an
// empty value, gives `defaultValue`. Section and key names match without regard
// to case; the value is cut at kIniValueMaxBytes bytes of code page 936.
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file);
// The same without the cut, for keys of this system's own whose values may be
// longer and must not be shortened silently.
QString ReadIniStringWhole(const QString &section, const QString &key, const QString &defaultValue,
                           const QString &file);

// Sets one key, creating the file, section or key as needed. Failures are silent.
void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file);
