#pragma once
#include <QList>
#include <QString>

class QWidget;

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

// Sets one key, creating the file, section or key as needed. False when the
// file could not be written; it is then left as it was.
bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file);

// One key of a settings save.
struct IniEntry {
    QString section;
    QString key;
    QString value;
};
// Sets the keys in order, as that many WriteIniString calls would, but writes
// the file once: all of them or, when it cannot be written, none (false).
bool WriteIniStrings(const QString &file, const QList<IniEntry> &entries);
// What a settings dialog's save runs: WriteIniStrings, and when the file could
// not be written the user is told ("设置保存失败：" and the file's path,
// critical icon, title "错误") and false comes back, so the dialog can stay
// open instead of behaving as saved.
bool SaveIniSettings(const QString &file, const QList<IniEntry> &entries, QWidget *parent = nullptr);
