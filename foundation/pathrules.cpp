#include "pathrules.h"

#include <QFile>

#include <sys/stat.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// What a failed look-up below the folder means: 0 where the file is simply
// not there to be served (missing, no folder, a link), else the error.
int lookupError(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? 0 : error;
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

bool FolderInside::open(const QString &base, const QStringList &parts)
{
    close();
    const QByteArray folder = QFile::encodeName(PathInsideFolder(base, parts));
    QByteArray root = realPath(QFile::encodeName(base));
    if (folder.isEmpty() || root.isEmpty())
        return false;
    // The path is canonical: a link put in its place since is not followed.
    fd_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    if (!root.endsWith('/'))
        root += '/';
    root_ = root;
    path_ = folder;
    return true;
}

void FolderInside::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    root_.clear();
    path_.clear();
    read_ = false;
    names_.clear();
}

FolderEntry FolderInside::entry(const QString &name) const
{
    if (fd_ < 0 || !IsSafePathPart(name))
        return FolderEntry::Taken;
    if (!read_) {
        read_ = true;
        const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir && fd >= 0)
            ::close(fd);
        if (dir) {
            while (const dirent *e = ::readdir(dir))
                names_.insert(QByteArray(e->d_name), e->d_type);
            ::closedir(dir);
        }
    }
    const QByteArray encoded = QFile::encodeName(name);
    const auto found = names_.constFind(encoded);
    if (found == names_.constEnd())
        return FolderEntry::Missing;
    unsigned char type = *found;
    struct stat st;
    if (type == DT_UNKNOWN) { // a file system that does not say
        if (::fstatat(fd_, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? FolderEntry::Missing : FolderEntry::Taken;
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_DIR;
    }
    if (type == DT_REG)
        return FolderEntry::File;
    if (type != DT_LNK)
        return FolderEntry::Taken;
    // A link is a file only where it leads to one inside the base folder.
    const QByteArray target = realPath(path_ + '/' + encoded);
    if (target.isEmpty() || !target.startsWith(root_) || ::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return FolderEntry::Taken;
    return FolderEntry::File;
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
    for (const QString &p : parts)
        if (!IsSafePathPart(p))
            return -1;
    HeldFolder own; // released on return where the caller holds none
    const int root = (held ? held : &own)->open(QFile::encodeName(base));
    if (root < 0)
        return -1;

    // Each part is looked up in the folder opened before it and never
    // followed if it is a link, so what is opened lies below the folder
    // whatever is renamed or relinked meanwhile: nothing is looked up by name
    // twice.
    int dir = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(dir, QFile::encodeName(parts[i]).constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int failure = errno;
        if (dir != root)
            ::close(dir);
        if (next < 0) {
            *error = lookupError(failure); // a link or a file here is ENOTDIR
            return -1;
        }
        dir = next;
    }
    const QByteArray name = QFile::encodeName(parts.last());
    struct stat st;
    int fd = -1;
    // Looked at before it is opened: opening a device can act on it.
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        *error = lookupError(errno);
    else if (S_ISREG(st.st_mode) && (fd = ::openat(dir, name.constData(), kReadFlags | O_NOFOLLOW)) < 0)
        *error = lookupError(errno); // it became a link meanwhile: ELOOP
    if (dir != root)
        ::close(dir);
    // Another file may have taken its place since it was looked at.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0)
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
