#pragma once
// A CUPS scheduler of the test's own: its configuration, spool and socket in
// a private folder, queues whose device is a file, ended with the test. The
// machine's own CUPS is not used. While it lives, libcups and Qt's printing
// talk to it (CUPS_SERVER points at its socket).
//
//     LocalCups cups;
//     if (!cups.skipReason().isEmpty()) GTEST_SKIP() << cups.skipReason();
//     ASSERT_TRUE(cups.AddDriverQueue("Ward"));
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class LocalCups {
public:
    LocalCups();
    ~LocalCups();
    LocalCups(const LocalCups &) = delete;
    LocalCups &operator=(const LocalCups &) = delete;

    // Why the scheduler cannot run here ("" when it runs).
    QString skipReason() const { return skip_; }

    // A queue with a PostScript driver: A4 (its default), A3, A5, Letter and
    // its own paper "Film 14x17in" with a 5 mm unprintable border.
    ::testing::AssertionResult AddDriverQueue(const QString &name);
    // A raw queue: no driver, so no papers and no printable area.
    ::testing::AssertionResult AddRawQueue(const QString &name);
    ::testing::AssertionResult SetDefault(const QString &name);
    // The queue refuses new jobs with this reason (cupsreject -r).
    ::testing::AssertionResult Reject(const QString &name, const QString &reason);
    // The queue is stopped (cupsdisable -r): it takes jobs and holds them.
    ::testing::AssertionResult Disable(const QString &name, const QString &reason);
    // The queue holds every new job until it is released (no filter runs).
    ::testing::AssertionResult HoldJobs(const QString &name);
    // Any CUPS command against this scheduler.
    ::testing::AssertionResult Admin(const QString &program, const QStringList &args);
    // Stops the scheduler; CUPS_SERVER keeps pointing at its socket.
    void Stop();

    QString root() const { return root_; }
    // The file a queue's device writes.
    QString DeviceFile(const QString &queue) const;
    // The document a job handed to the scheduler, as it was handed over.
    QByteArray Submitted(int jobId) const;
    // Jobs the queue holds or has printed, in order of their ids.
    QList<int> Jobs(const QString &queue) const;
    // The job's attributes as the scheduler keeps them, each as its text
    // ("media" -> "iso_a4_210x297mm"); an attribute the job lacks is absent.
    QMap<QString, QString> JobAttributes(int jobId) const;
    // The queue's output once its job has finished (the filters ran).
    QByteArray Output(const QString &queue, int jobId);
    QString Log() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_, socket_, skip_;
    QProcess cupsd_;
    QByteArray oldServer_;
    bool serverSet_ = false;
};
