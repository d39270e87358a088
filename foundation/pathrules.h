#pragma once
// The rules for paths made of parts that come from a database row or the
// network (patient folders, image file names, file requests): checked before
// they touch the disk, and kept inside the folder they are meant for.
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

// A part usable as one file or folder name: not empty, not "." or "..", no
// separator (backslash or slash), no drive colon, no wildcard or other
// character a Windows file name may not hold (:*?"<>|), no NUL or control
// character.
bool IsSafePathPart(const QString &part);

// Splits a relative path written with backslashes or slashes between its
// parts (as the database and the wire write it) and checks every part. False
// for an empty text or any part that fails.
bool SplitRelativePath(const QString &relative, QStringList *parts);

// The absolute, canonical path of the parts below `base`, or an empty text
// when a part fails, `base` is blank or no folder, or the path leaves `base`
// (symbolic links are resolved first, so one that leads out is refused; the
// path must lie strictly below `base`). Parts that do not exist yet are
// allowed (a file about to be written); a dangling link is refused.
QString PathInsideFolder(const QString &base, const QStringList &parts);
// The same for a relative path split by SplitRelativePath.
QString PathInsideFolder(const QString &base, const QString &relative);

// What stands under one name in a folder.
enum class FolderEntry {
    Missing, // nothing
    File,    // a regular file, or a link to one inside the base folder
    Taken,   // anything else: a folder, a link that leads out or nowhere, a device
};

// A folder below a base folder (PathInsideFolder), resolved once and held
// open, so that many names in it are looked at without resolving the whole
// path again for each: a study's thousands of images cost one look each.
class FolderInside {
public:
    FolderInside() = default;
    ~FolderInside() { close(); }
    FolderInside(const FolderInside &) = delete;
    FolderInside &operator=(const FolderInside &) = delete;

    // False when the parts are refused, lead out of `base`, or name no folder.
    bool open(const QString &base, const QStringList &parts);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The folder's canonical path and a descriptor for lookups below it
    // (O_PATH: good for the *at calls, not for reading).
    QString path() const { return QFile::decodeName(path_); }
    int fd() const { return fd_; }
    // What stands under `name` (one path part; a name that fails the part
    // rules counts as Taken). The folder's names are read once, at the first
    // look: one read of the folder costs less than a look-up per name, the
    // more so for names that are not there.
    FolderEntry entry(const QString &name) const;

private:
    int fd_ = -1;
    QByteArray root_; // the base folder, canonical, with a trailing slash
    QByteArray path_;
    mutable bool read_ = false;
    mutable QHash<QByteArray, unsigned char> names_; // name -> d_type
};

// PathInsideFolder, and the path names an existing regular file; else empty.
QString RegularFileInsideFolder(const QString &base, const QStringList &parts);
QString RegularFileInsideFolder(const QString &base, const QString &relative);

// A folder kept open (as a place to look up from, not for reading) through a
// burst of opens below it, so that each open skips looking the folder itself
// up. Release it after the burst: a moved folder link is then followed from
// the next burst on, and a removable store is not kept busy.
class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder() { release(); }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // The descriptor of `base` (encoded), opened on first use; -1 when it cannot be.
    int open(const QByteArray &base);
    void release();

private:
    int fd_ = -1;
    QByteArray base_;
};

// Opens the regular file the parts name below `base`, for reading, not
// blocking (a named pipe put there in the meantime cannot hold the caller up)
// and closed on exec. Below `base` no link is followed, at any part: a link
// leading out cannot be swapped in between a check and the open, since
// nothing is checked by name and opened again. Returns the descriptor and
// sets `size`, or returns -1: `error` is 0 when the path is refused (a bad
// part, a link, no regular file) or the file is missing, else the system's
// error number. `base` itself may be a link; it is looked up anew on every
// call, unless `held` holds it.
int OpenRegularFileInsideFolder(const QString &base, const QStringList &parts, qint64 *size, int *error,
                                HeldFolder *held = nullptr);
int OpenRegularFileInsideFolder(const QString &base, const QString &relative, qint64 *size, int *error,
                                HeldFolder *held = nullptr);
