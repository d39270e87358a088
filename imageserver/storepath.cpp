#include "storepath.h"
#include "pathrules.h"

#include <QFile>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

QString ServerPathText(const QString &storeDir, const QString &request)
{
    return storeDir + QLatin1Char('\\') + request;
}

QString ResolveStoreFile(const QString &storeDir, const QString &request)
{
    return RegularFileInsideFolder(storeDir, request);
}

int OpenStoreFile(const QString &storeDir, const QString &request, qint64 *size, int *error)
{
    *size = 0;
    *error = 0;
    const QByteArray file = QFile::encodeName(RegularFileInsideFolder(storeDir, request));
    if (file.isEmpty())
        return -1;
    // Not blocking: a named pipe must not hold the server up before it is refused.
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

bool RequestLooksComplete(const QByteArray &bytes)
{
    return bytes.size() >= 4 && bytes.right(4).compare(".dcm", Qt::CaseInsensitive) == 0;
}
