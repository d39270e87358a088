#pragma once
// Seridan's FileServer without its window, in a process of its own (as the
// program and a bare server are: threads of one process wake each other more
// cheaply than processes do). The benchmark starts itself again with
// kServeHeadless and a store folder; that copy prints its port and serves.
#include "fileserver.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

inline constexpr const char *kServeHeadless = "--serve-headless";

// True when this run is the serving copy: main then returns ServeHeadless.
inline bool IsServeHeadless(int argc, char **argv)
{
    return argc == 3 && std::strcmp(argv[1], kServeHeadless) == 0;
}

// Serves argv[2] until terminated, after printing the port listened on.
inline int ServeHeadless(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    FileServer server;
    server.setStoreDir(QString::fromLocal8Bit(argv[2]));
    if (!server.start(0))
        return 1;
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The serving copy over `store`, listening once made (else the benchmark
// ends), terminated when destroyed.
class HeadlessFileServer {
public:
    explicit HeadlessFileServer(const QString &store)
    {
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kServeHeadless), store});
        if (process_.waitForStarted(10000))
            while (!process_.canReadLine() && process_.waitForReadyRead(15000)) {
            }
        port_ = quint16(process_.readLine().trimmed().toUInt());
        if (port_ == 0) {
            std::fprintf(stderr, "the headless FileServer did not start listening\n");
            std::exit(1);
        }
    }
    ~HeadlessFileServer()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    HeadlessFileServer(const HeadlessFileServer &) = delete;
    HeadlessFileServer &operator=(const HeadlessFileServer &) = delete;

    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};
