#pragma once
#include "fileserver.h"
#include "trayicon.h"

#include <QElapsedTimer>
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

    FileServer &server() { return server_; }
    TrayIcon &tray() { return tray_; }
    bool exitRequested() const { return exitRequested_; }
    bool trayAvailable() const { return trayAvailable_; }
    // The log: its lines (the newest kMaxLogLines) joined by CR LF, including
    // lines not yet shown in Textlog.
    QString logText() const;
    int logLineCount() const { return int(logLines_.size()); }

    void menuAbout();
    void menuExit();

signals:
    // The window has finally unloaded (after 退出).
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void appendLog(const QString &line);
    void showPendingLog();

    FileServer server_;
    TrayIcon tray_;
    std::deque<QString> logLines_; // the newest lines, oldest first
    int unshownLines_ = 0;         // the last lines of logLines_ not yet in Textlog
    QTimer *logRefresh_ = nullptr;
    QElapsedTimer lastLogRefresh_;
    bool exitRequested_ = false;
    bool trayAvailable_ = false;
};
