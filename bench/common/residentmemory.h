#pragma once
// Resident memory of a process, for the benchmarks' growth figures.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// VmRSS of process `pid` (this process for 0), in MB; 0 when unreadable.
inline double ResidentMb(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
