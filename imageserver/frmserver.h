#pragma once
#include "fileserver.h"
#include "trayicon.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QWidget>

#include <deque>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;

// Seridan's working window "TCP Server": the log, the status line and the
// tray icon around the file server. Closing it hides it (minimises it where
// the desktop has no tray); the tray menu's 退出 ends the server.
// The file server runs on a thread of its own, so that laying out the log and
// repainting the window never hold up a transfer.
class FrmServer : public QWidget {
    Q_OBJECT
public:
    static const QString kLogHeader;
    static const QString kTrayTip;
    // The log keeps this many of the newest lines; older ones leave the window,
    // so no run and no client can make it grow without end.
    static constexpr int kMaxLogLines = 10000;
    // Lines are gathered and shown at most this often, never one repaint per line.
    static constexpr int kLogRefreshMs = 250;

    // Loads: reads options.ini of the program folder, adds the tray icon and
    // starts listening. `trayAvailable` says whether the desktop has a tray.
    explicit FrmServer(bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable(),
                       QWidget *parent = nullptr);
    ~FrmServer() override;

    QPlainTextEdit *Textlog;
    QFrame *Frame1;
    QFrame *Picmsg1;
    QLabel *lblStatus;
    QMenu *mnuTray;
    QAction *mnuAbout; // 关于
    QAction *mnuExit;  // 退出

    // The server lives on its thread: call it there (QMetaObject::invokeMethod)
    // or through the questions below, which wait for its answer.
    FileServer &server() { return *server_; }
    bool serverListening() const;
    quint16 serverPort() const;
    int serverBusyCount() const;
    TrayIcon &tray() { return tray_; }
    bool exitRequested() const { return exitRequested_; }
    bool trayAvailable() const { return trayAvailable_; }
    // The log: its lines (the newest kMaxLogLines) joined by CR LF, including
    // lines not yet shown in Textlog.
    QString logText();
    int logLineCount();

    void menuAbout();
    void menuExit();

signals:
    // The window has finally unloaded (after 退出).
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Runs `job` on the server's thread and waits for it.
    template <typename Job>
    void onServerThread(Job job) const;
    void receiveLine(const QString &line);
    void takeArrivedLines();
    void keepLine(const QString &line);
    void scheduleLogRefresh();
    void appendLog(const QString &line);
    void showPendingLog();
    void stopServer();

    QThread serverThread_;
    FileServer *server_ = nullptr;
    // Lines logged on the server's thread, not yet taken by the window (at
    // most kMaxLogLines: older ones would leave the log anyway).
    QMutex arrivedMutex_;
    std::deque<QString> arrived_;
    TrayIcon tray_;
    std::deque<QString> logLines_; // the newest lines, oldest first
    // The last lines of logLines_ not yet in Textlog: lines arrived since the
    // last refresh, or while the window was hidden or minimised.
    int unshownLines_ = 0;
    QTimer *logRefresh_ = nullptr;
    QElapsedTimer lastLogRefresh_;
    bool exitRequested_ = false;
    bool trayAvailable_ = false;
};
