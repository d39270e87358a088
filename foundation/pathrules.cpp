#include "pathrules.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool forbiddenChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7f)
        return true;
    return QStringLiteral("\\/:*?\"<>|").contains(c);
}

QByteArray realPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

} // namespace

bool IsSafePathPart(const QString &part)
{
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    for (QChar c : part)
        if (forbiddenChar(c))
            return false;
    return true;
}

bool SplitRelativePath(const QString &relative, QStringList *parts)
{
    parts->clear();
    if (relative.isEmpty())
        return false;
    QString part;
    for (QChar c : relative) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/')) {
            parts->append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts->append(part);
    for (const QString &p : *parts)
        if (!IsSafePathPart(p))
            return false;
    return true;
}

QString PathInsideFolder(const QString &base, const QStringList &parts)
{
    if (base.trimmed().isEmpty() || parts.isEmpty())
        return {};
    for (const QString &p : parts)
        if (!IsSafePathPart(p))
            return {};
    QByteArray root = realPath(QFile::encodeName(base));
    struct stat st;
    if (root.isEmpty() || ::stat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    if (!root.endsWith('/'))
        root += '/';

    // The root is canonical now, so only the parts can hold a link: each is
    // looked at once, and only a link is resolved (a whole-path realpath would
    // look at every part of the root again, on every request).
    QByteArray file = root;
    file.chop(1);
    int i = 0;
    for (; i < parts.size(); ++i) {
        const QByteArray next = file + '/' + QFile::encodeName(parts[i]);
        if (::lstat(next.constData(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return {};
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            file = realPath(next);
            if (file.isEmpty())
                return {}; // a dangling or looping link
        } else {
            file = next;
        }
    }
    // The parts that do not exist are plain names (checked above) that cannot
    // lead anywhere once their parent is inside.
    for (; i < parts.size(); ++i)
        file += '/' + QFile::encodeName(parts[i]);
    if (!file.startsWith(root))
        return {};
    return QFile::decodeName(file);
}

QString PathInsideFolder(const QString &base, const QString &relative)
{
    QStringList parts;
    if (!SplitRelativePath(relative, &parts))
        return {};
    return PathInsideFolder(base, parts);
}

QString RegularFileInsideFolder(const QString &base, const QStringList &parts)
{
    const QString file = PathInsideFolder(base, parts);
    struct stat st;
    if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return file;
}

QString RegularFileInsideFolder(const QString &base, const QString &relative)
{
    QStringList parts;
    if (!SplitRelativePath(relative, &parts))
        return {};
    return RegularFileInsideFolder(base, parts);
}
