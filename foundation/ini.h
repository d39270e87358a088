#pragma once
#include <QList>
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
// Whether a value reads back whole: in code page 936 it takes at most
// kIniValueMaxBytes bytes.
bool IniValueReadsWhole(const QString &value);

// Why these keys cannot be kept by a settings file, empty when they can: a
// value holds characters that code page 936 cannot hold (they would be lost
// silently), the message naming them; or a value is longer than a reader
// takes (kIniValueMaxBytes), the message showing it.
QString IniValuesRefusal(const QList<IniEntry> &entries);

// The outcome of a settings save: empty `message` when every key is written;
// otherwise what the dialog shows (critical icon, title "错误"), and the file
// is as it was.
struct IniSaveOutcome {
    QString message;
    bool saved() const { return message.isEmpty(); }
};
// What every settings dialog's save runs: refuses the whole save when
// IniValuesRefusal has a reason, else WriteIniStrings; a file that cannot be
// written gives "设置保存失败：" and the file's path.
IniSaveOutcome SaveIniSettings(const QString &file, const QList<IniEntry> &entries);
