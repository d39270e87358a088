/*
 * Grows the path one level at a time, so a parent is tried before its child.
 */
#include "makedir.h"

#include <QDir>
#include <QFileInfo>

bool MakeDir(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    bool ok = true;
    QString current;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty()) {   // the root, or a doubled or trailing slash
            if (i == 0)
                current = QStringLiteral("/");
            continue;
        }
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
            current += QLatin1Char('/');
        current += parts[i];
        const QFileInfo info(current);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to pass
        // over that too.
        if (info.exists() || info.isSymLink())
            continue;
        if (!QDir().mkdir(current))
            ok = false;
    }
    return ok;
}
