#include "singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder only this user can enter: owned by the user, no access for others.
bool IsPrivateFolder(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    return !path.isEmpty() && ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

// The user's runtime folder; else a private folder of the user's own in the
// temporary folder; else the user's cache folder. A name in a folder other
// users can write could be taken by one of them first.
QString LockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime;
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-%1").arg(qulonglong(::geteuid())));
    const QByteArray ownName = QFile::encodeName(own);
    struct stat st {};
    if (::mkdir(ownName.constData(), 0700) != 0 && ::lstat(ownName.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid())
        ::chmod(ownName.constData(), 0700);
    if (IsPrivateFolder(own))
        return own;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    return cache;
}
} // namespace

SingleInstance::SingleInstance(const QString &programName)
{
    QString name = programName;
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    path_ = QDir(LockFolder()).filePath(QStringLiteral("%1.lock").arg(name));
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);   // only a dead owner makes the lock stale
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire()
{
    if (lock_->isLocked())
        return true;
    return lock_->tryLock(0);
}

bool SingleInstance::Held() const
{
    return lock_->isLocked();
}
