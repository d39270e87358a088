#pragma once
// The share of this machine's CPU time that its host took for others while a
// section ran ("steal" in /proc/stat). On a shared virtual machine a server
// and its baseline can run at a third of their speed during such spells, so
// the benchmarks print it beside their figures.
#include <QByteArray>
#include <QFile>
#include <QList>

class StealTime {
public:
    StealTime() { restart(); }

    void restart() { read(&steal_, &total_); }

    // Percent of all CPU time since the start that went to steal; -1 when
    // /proc/stat does not say.
    double percent() const
    {
        qint64 steal = 0, total = 0;
        if (!read(&steal, &total) || total <= total_)
            return -1;
        return 100.0 * double(steal - steal_) / double(total - total_);
    }

private:
    static bool read(qint64 *steal, qint64 *total)
    {
        *steal = *total = 0;
        QFile stat(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // "cpu  user nice system idle iowait irq softirq steal guest guest_nice";
        // guest time is counted in user time already.
        const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
        if (fields.size() < 9 || fields[0] != "cpu")
            return false;
        for (int i = 1; i <= 8; ++i)
            *total += fields[i].toLongLong();
        *steal = fields[8].toLongLong();
        return true;
    }

    qint64 steal_ = 0;
    qint64 total_ = 0;
};
