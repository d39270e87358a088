#include "pathrules.h"

#include <QFile>

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool forbiddenChar(QChar c)
{
    switch (c.unicode()) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case 0x7f:
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

QByteArray realPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

// A regular file opened below the folder by a lookup the kernel keeps inside
// it: no "..", no link leading out, no absolute link, no /proc link. A few
// system calls against the walk's many; what it cannot open is left to the
// walk, whose outcome it never changes.
int openBeneath(const QByteArray &base, const QByteArray &relative, qint64 *size, HeldFolder *held)
{
    static std::atomic<bool> unsupported{false}; // a kernel before 5.6
    if (unsupported.load(std::memory_order_relaxed) || base.size() + 1 + relative.size() >= PATH_MAX)
        return -1;
    HeldFolder own; // released on return where the caller holds none
    const int dir = (held ? held : &own)->open(base);
    if (dir < 0)
        return -1;
    struct stat st;
    int fd = -1;
    // Looked at before it is opened: opening a device can act on it.
    if (::fstatat(dir, relative.constData(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
        open_how how{};
        how.flags = kReadFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        fd = int(::syscall(SYS_openat2, dir, relative.constData(), &how, sizeof how));
        if (fd < 0 && errno == ENOSYS)
            unsupported.store(true, std::memory_order_relaxed);
    }
    // Another file may have taken its place since it was looked at.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0)
        *size = st.st_size;
    return fd;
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
    qsizetype start = 0;
    for (qsizetype i = 0; i <= relative.size(); ++i) {
        if (i == relative.size() || relative[i] == QLatin1Char('\\') || relative[i] == QLatin1Char('/')) {
            parts->append(relative.mid(start, i - start));
            start = i + 1;
        }
    }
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

int HeldFolder::open(const QByteArray &base)
{
    if (fd_ >= 0 && base == base_)
        return fd_;
    release();
    fd_ = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    base_ = base;
    return fd_;
}

void HeldFolder::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int OpenRegularFileInsideFolder(const QString &base, const QStringList &parts, qint64 *size, int *error,
                                HeldFolder *held)
{
    *size = 0;
    *error = 0;
    if (base.trimmed().isEmpty() || parts.isEmpty())
        return -1;
    QByteArray relative;
    for (const QString &p : parts) {
        if (!IsSafePathPart(p))
            return -1;
        if (!relative.isEmpty())
            relative += '/';
        relative += QFile::encodeName(p);
    }
    int fd = openBeneath(QFile::encodeName(base), relative, size, held);
    if (fd >= 0)
        return fd;

    const QByteArray file = QFile::encodeName(RegularFileInsideFolder(base, parts));
    if (file.isEmpty())
        return -1;
    fd = ::open(file.constData(), kReadFlags);
    if (fd < 0) {
        if (errno != ENOENT)
            *error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

int OpenRegularFileInsideFolder(const QString &base, const QString &relative, qint64 *size, int *error,
                                HeldFolder *held)
{
    QStringList parts;
    if (!SplitRelativePath(relative, &parts)) {
        *size = 0;
        *error = 0;
        return -1;
    }
    return OpenRegularFileInsideFolder(base, parts, size, error, held);
}
