/*
 * Reads and writes INI files as lines of code page 936 bytes. A read walks the lines to the first
 * matching key of a matching section; a write loads all lines, changes them in memory and replaces
 * the file as a whole, so unrelated lines survive. Names and values are converted to bytes before
 * they are compared or measured, which makes the length limit a byte limit. Settings dialogs go
 * through SaveIniSettings, which checks the values first; WriteIniString and WriteIniStrings write
 * what they are given.
 */
#include "ini.h"
#include "codepage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QList>

namespace {

// A function-local static is built at first use, so the override works whatever the order in which
// other statics are initialised.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

QByteArray trimmed(const QByteArray &line)
{
    return line.trimmed();
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Accepts both LF and CRLF endings: "a\r\nb\r\n" splits into "a\r", "b\r" and "", and ends as "a",
// "b". Without dropping that last empty piece, each rewrite would add a blank line to the file.
QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Position of the ']' closing a "[name]" line, or -1. The second byte of a GBK
// character may be 0x5D, so double-byte characters are stepped over whole.
int closingBracket(const QByteArray &t)
{
    if (!t.startsWith('['))
        return -1;
    for (int i = 1; i < t.size(); ++i) {
        const uchar c = uchar(t[i]);
        if (c == ']')
            return i;
        if (c >= 0x81 && c <= 0xFE)
            ++i;
    }
    return -1;
}

// Section name of a "[name]" line, or null when the line is no section line.
QByteArray sectionName(const QByteArray &line)
{
    // Blanks around the line and inside the brackets are ignored, as is text after the bracket: "
    // [ system ] x" gives "system". For "[]" the bracket is at 1 and the name is empty, yet it
    // still counts as a section line.
    const QByteArray t = trimmed(line);
    const int end = closingBracket(t);
    if (end > 0)
        return t.mid(1, end - 1).trimmed();
    return QByteArray();
}

bool isSectionLine(const QByteArray &line)
{
    return closingBracket(trimmed(line)) > 0;
}

// Cuts GBK bytes at `limit` without splitting a double-byte character.
QByteArray cutGbk(const QByteArray &bytes, int limit)
{
    if (bytes.size() <= limit)
        return bytes;
    int i = 0;
    // With a limit of 143, 72 double-byte characters (144 bytes) stop at i = 142, because the next
    // step would reach 144; 142 bytes, or 71 characters, remain. The size check above keeps
    // bytes[i] in range.
    while (i < limit) {
        const int step = (uchar(bytes[i]) >= 0x81 && i + 1 < bytes.size()) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return bytes.left(i);
}

} // namespace

QString ProgramFolder()
{
    // An empty override means none, so setting an empty folder brings back the application's own
    // directory.
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString ProgramFile(const QString &name)
{
    return QDir(ProgramFolder()).filePath(name);
}

namespace {

// The value of a key, cut at `limit` bytes when limit >= 0.
QString readIniValue(const QString &section, const QString &key, const QString &defaultValue,
                     const QString &file, int limit)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray wantSection = ToCodePage936(section);
    const QByteArray wantKey = ToCodePage936(key);
    bool inSection = false;
    for (const QByteArray &line : splitLines(f.readAll())) {
        if (isSectionLine(line)) {
            // Set anew at each section line, so a section that appears twice is searched in both
            // places.
            inSection = sameName(sectionName(line), wantSection);
            continue;
        }
        if (!inSection)
            continue;
        // Searching by bytes is sound here: '=' is 0x3D, and the second byte of a GBK character
        // starts at 0x40. Later '=' signs belong to the value.
        const int eq = line.indexOf('=');
        if (eq < 0 || !sameName(trimmed(line.left(eq)), wantKey))
            continue;
        QByteArray value = trimmed(line.mid(eq + 1));
        // One matching pair of quotes is dropped, and blanks inside it are kept; the size test
        // stops a lone quote from matching itself. This comes before the cut, so the quotes do not
        // count towards the limit.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (limit >= 0)
            value = cutGbk(value, limit);
        // The first matching key decides: when it is empty the default is returned, even if the
        // key appears again further down.
        if (value.isEmpty())
            return defaultValue;
        return FromCodePage936(value);
    }
    return defaultValue;
}

} // namespace

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file)
{
    return readIniValue(section, key, defaultValue, file, kIniValueMaxBytes);
}

QString ReadIniStringWhole(const QString &section, const QString &key, const QString &defaultValue,
                           const QString &file)
{
    return readIniValue(section, key, defaultValue, file, -1);
}

namespace {

QList<QByteArray> readLines(const QString &file)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        return splitLines(f.readAll());
    // A missing file gives no lines, so the write that follows creates it from nothing.
    return {};
}

void setKey(QList<QByteArray> &lines, const QString &section, const QString &key, const QString &value)
{
    const QByteArray wantSection = ToCodePage936(section);
    const QByteArray wantKey = ToCodePage936(key);
    const QByteArray newLine = wantKey + '=' + ToCodePage936(value);

    // Only the first section of that name is changed. The reader also meets it first, so a key
    // added there is the one it returns.
    int sectionStart = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i]) && sameName(sectionName(lines[i]), wantSection)) {
            sectionStart = i;
            break;
        }
    }
    if (sectionStart < 0) {
        // Sets the new section off with one blank line, unless the file is empty or already ends
        // in one.
        if (!lines.isEmpty() && !trimmed(lines.last()).isEmpty())
            lines.append(QByteArray());
        lines.append('[' + wantSection + ']');
        lines.append(newLine);
        return;
    }
    int end = sectionStart + 1;
    for (; end < lines.size() && !isSectionLine(lines[end]); ++end) {
        const int eq = lines[end].indexOf('=');
        if (eq >= 0 && sameName(trimmed(lines[end].left(eq)), wantKey)) {
            // Keep the key as the file spells it; only the value changes.
            lines[end] = trimmed(lines[end].left(eq)) + '=' + ToCodePage936(value);
            return;
        }
    }
    // Steps back over the blank lines that end the section. With "[system]", "a=1", "", "[x]" the
    // scan ends at 3 and the key goes in at 2, so the blank line still separates the sections.
    int insertAt = end;
    while (insertAt > sectionStart + 1 && trimmed(lines[insertAt - 1]).isEmpty())
        --insertAt;
    lines.insert(insertAt, newLine);
}

bool writeLines(const QString &file, const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    if (QFile::exists(file) && !QFileInfo(file).isWritable())
        return false;
    // Write to a temporary file and rename, so a crash never leaves half a settings file.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Until commit() renames the temporary file, the old settings file is untouched; a short write
    // therefore gives up the temporary file only.
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace

bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file)
{
    QList<QByteArray> lines = readLines(file);
    setKey(lines, section, key, value);
    return writeLines(file, lines);
}

bool WriteIniStrings(const QString &file, const QList<IniEntry> &entries)
{
    QList<QByteArray> lines = readLines(file);
    // Applied in order to the same lines, so a key given twice ends with its later value.
    for (const IniEntry &e : entries)
        setKey(lines, e.section, e.key, e.value);
    return writeLines(file, lines);
}

bool IniValueReadsWhole(const QString &value)
{
    return ToCodePage936(value).size() <= kIniValueMaxBytes;
}

namespace {

// Every reader takes a value's first kIniValueMaxBytes bytes only, so a longer
// value would come back as another one.
QString tooLongRefusal(const QList<IniEntry> &entries)
{
    // Reports the first value that is too long. The value is the last arg(), so a "%1" inside it
    // is not taken for a placeholder.
    for (const IniEntry &e : entries)
        if (!IniValueReadsWhole(e.value))
            return QStringLiteral("设置文件每项只能保存%1个字节（约%2个汉字），以下内容太长：\r\n%3\r\n设置没有保存。")
                .arg(kIniValueMaxBytes)
                .arg(kIniValueMaxBytes / 2)
                .arg(e.value);
    return QString();
}

} // namespace

QString IniValuesRefusal(const QList<IniEntry> &entries)
{
    // Gathers each character once over all values. Lengths are checked only when this list is
    // empty, as the byte count means little for text that cannot be encoded.
    QStringList outside;
    for (const IniEntry &e : entries)
        for (const QString &c : CharactersOutsideCodePage936(e.value))
            if (!outside.contains(c))
                outside.append(c);
    if (outside.isEmpty())
        return tooLongRefusal(entries);
    QStringList named;
    // The code is padded to four hex digits: 0xF1 is shown as U+00F1.
    for (const QString &c : outside)
        named.append(c + QStringLiteral(" (U+") + QString::number(c.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0')
                     + QLatin1Char(')'));
    return QStringLiteral("设置文件不能保存以下字符：") + named.join(QStringLiteral("、"))
           + QStringLiteral("\r\n请改用其他字符，设置没有保存。");
}

IniSaveOutcome SaveIniSettings(const QString &file, const QList<IniEntry> &entries)
{
    // Checked before the file is touched, so one bad value stops the whole save.
    const QString refusal = IniValuesRefusal(entries);
    if (!refusal.isEmpty())
        return {refusal};
    if (!WriteIniStrings(file, entries))
        return {QStringLiteral("设置保存失败：") + QDir::toNativeSeparators(file)};
    return {};
}
