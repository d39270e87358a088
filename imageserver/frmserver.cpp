#include "frmserver.h"
#include "frmserverabout.h"
#include "ini.h"
#include "serversettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

const QString FrmServer::kLogHeader = QString(39, QLatin1Char('=')) + QStringLiteral("服务器日志")
                                      + QString(38, QLatin1Char('='));
const QString FrmServer::kTrayTip = QStringLiteral("文件服务器正在运行中");

template <typename Job>
void FrmServer::onServerThread(Job job) const
{
    if (serverThread_.isRunning())
        QMetaObject::invokeMethod(server_, job, Qt::BlockingQueuedConnection);
}

FrmServer::FrmServer(bool trayAvailable, QWidget *parent)
    : QWidget(parent), trayAvailable_(trayAvailable)
{
    setObjectName(QStringLiteral("frmServer"));
    setWindowTitle(QStringLiteral("TCP Server"));
    setWindowIcon(SeridanIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 480);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Textlog = new QPlainTextEdit(Frame1);
    Textlog->setObjectName(QStringLiteral("Textlog"));
    Textlog->setReadOnly(true);
    Textlog->setLineWrapMode(QPlainTextEdit::NoWrap);
    Textlog->setUndoRedoEnabled(false);
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(Textlog);

    Picmsg1 = new QFrame(this);
    Picmsg1->setObjectName(QStringLiteral("Picmsg1"));
    Picmsg1->setFrameShape(QFrame::StyledPanel);
    lblStatus = new QLabel(QStringLiteral("No Connection"), Picmsg1);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *msgLayout = new QVBoxLayout(Picmsg1);
    msgLayout->setContentsMargins(4, 2, 4, 2);
    msgLayout->addWidget(lblStatus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Frame1, 1);
    layout->addWidget(Picmsg1);
    // Wide enough that the log's header line shows whole.
    const int headerWidth = Textlog->fontMetrics().horizontalAdvance(kLogHeader) + 40;
    resize(qMax(width(), headerWidth), height());

    mnuTray = new QMenu(this);
    mnuTray->setObjectName(QStringLiteral("mnuTray"));
    mnuAbout = mnuTray->addAction(QStringLiteral("关于..."));
    mnuTray->addSeparator();
    mnuExit = mnuTray->addAction(QStringLiteral("退出"));
    connect(mnuAbout, &QAction::triggered, this, &FrmServer::menuAbout);
    connect(mnuExit, &QAction::triggered, this, &FrmServer::menuExit);

    logRefresh_ = new QTimer(this);
    logRefresh_->setSingleShot(true);
    connect(logRefresh_, &QTimer::timeout, this, &FrmServer::showPendingLog);

    // Load.
    const ServerSettings settings = LoadServerSettings(ProgramFile(QStringLiteral("options.ini")));
    server_ = new FileServer;
    server_->setStoreDir(settings.storeDir);
    server_->setAllowList(settings.allow);
    server_->moveToThread(&serverThread_);
    // Deleted on its own thread as that ends, after its last connection.
    connect(&serverThread_, &QThread::finished, server_, &QObject::deleteLater);
    connect(server_, &FileServer::logLine, this, &FrmServer::receiveLine, Qt::DirectConnection);
    connect(server_, &FileServer::statusChanged, lblStatus, &QLabel::setText);
    serverThread_.setObjectName(QStringLiteral("file server"));
    if (trayAvailable_) {
        tray_.AddTrayIcon(this, mnuTray);
        tray_.SetTrayTip(kTrayTip);
    }
    exitRequested_ = false;
    logLines_.assign(1, kLogHeader);
    unshownLines_ = 0;
    Textlog->setPlainText(kLogHeader);
    if (!trayAvailable_) {
        // Without a tray the window itself must stay reachable and offer the menu.
        for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(Textlog)}) {
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(w, &QWidget::customContextMenuRequested, this,
                    [this, w](const QPoint &pos) { mnuTray->popup(w->mapToGlobal(pos)); });
        }
        appendLog(QStringLiteral("桌面没有系统托盘：关闭窗口时窗口最小化，右键单击窗口打开菜单（关于、退出）"));
    }
    for (const QString &problem : settings.problems)
        appendLog(problem);
    serverThread_.start();
    // Listening (or its failure logged) before the window goes on; the status
    // line shows at once rather than on the next turn of the event loop.
    const quint16 port = settings.port;
    QString status;
    onServerThread([this, port, &status] {
        server_->start(port);
        status = server_->statusText();
    });
    lblStatus->setText(status);
}

FrmServer::~FrmServer()
{
    stopServer();
    serverThread_.quit();
    serverThread_.wait();
    tray_.RemoveTrayIcon();
}

void FrmServer::stopServer()
{
    onServerThread([this] { server_->stop(); });
}

bool FrmServer::serverListening() const
{
    bool listening = false;
    onServerThread([this, &listening] { listening = server_->isListening(); });
    return listening;
}

quint16 FrmServer::serverPort() const
{
    quint16 port = 0;
    onServerThread([this, &port] { port = server_->port(); });
    return port;
}

int FrmServer::serverBusyCount() const
{
    int busy = 0;
    onServerThread([this, &busy] { busy = server_->busyCount(); });
    return busy;
}

// Called on whichever thread logged the line. The server's lines wait in
// `arrived_`; the first of a batch wakes the window, which takes them all at
// its next refresh, so a steady stream costs the server no more than a lock
// per line.
void FrmServer::receiveLine(const QString &line)
{
    if (QThread::currentThread() == thread()) {
        takeArrivedLines(); // keeps the order of lines
        appendLog(line);
        return;
    }
    bool first = false;
    {
        QMutexLocker lock(&arrivedMutex_);
        first = arrived_.empty();
        arrived_.push_back(line);
        if (int(arrived_.size()) > kMaxLogLines)
            arrived_.pop_front();
    }
    if (first)
        QMetaObject::invokeMethod(this, &FrmServer::scheduleLogRefresh, Qt::QueuedConnection);
}

void FrmServer::takeArrivedLines()
{
    std::deque<QString> lines;
    {
        QMutexLocker lock(&arrivedMutex_);
        lines.swap(arrived_);
    }
    for (const QString &line : lines)
        keepLine(line);
}

void FrmServer::keepLine(const QString &line)
{
    logLines_.push_back(line);
    if (int(logLines_.size()) > kMaxLogLines)
        logLines_.pop_front();
    unshownLines_ = qMin(unshownLines_ + 1, kMaxLogLines);
}

void FrmServer::appendLog(const QString &line)
{
    keepLine(line);
    scheduleLogRefresh();
}

void FrmServer::scheduleLogRefresh()
{
    if (logRefresh_->isActive())
        return;
    // The first line after a quiet spell shows on the next turn of the event
    // loop; a steady stream is shown in batches.
    const qint64 since = lastLogRefresh_.isValid() ? lastLogRefresh_.elapsed() : kLogRefreshMs;
    logRefresh_->start(int(qMax<qint64>(0, kLogRefreshMs - since)));
}

void FrmServer::showPendingLog()
{
    takeArrivedLines();
    if (unshownLines_ == 0)
        return;
    lastLogRefresh_.start();
    // A window in the tray or minimised lays out no text (the server mostly
    // runs that way, all day); it catches up as it shows again.
    if (!isVisible() || isMinimized())
        return;
    // The batch as one text, with its line breaks, sized once.
    const size_t first = logLines_.size() - size_t(unshownLines_);
    qsizetype length = 0;
    for (size_t i = first; i < logLines_.size(); ++i)
        length += logLines_[i].size() + 1;
    QString text;
    text.reserve(length);
    for (size_t i = first; i < logLines_.size(); ++i) {
        text += QLatin1Char('\n');
        text += logLines_[i];
    }
    unshownLines_ = 0;

    // One insertion for the batch, and the oldest lines beyond the maximum
    // cut by position: the text box's own maximum would lay out every line it
    // drops. A view at the end follows the new lines; a view scrolled back
    // stays on the lines it shows.
    QScrollBar *bar = Textlog->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    const int top = bar->value();
    QTextDocument *doc = Textlog->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    const int excess = doc->blockCount() - kMaxLogLines;
    if (excess > 0) {
        cursor.setPosition(0);
        cursor.setPosition(doc->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    bar->setValue(atEnd ? bar->maximum() : qMax(0, top - qMax(0, excess)));
}

int FrmServer::logLineCount()
{
    takeArrivedLines();
    return int(logLines_.size());
}

QString FrmServer::logText()
{
    takeArrivedLines();
    QString text;
    for (size_t i = 0; i < logLines_.size(); ++i) {
        if (i > 0)
            text += QStringLiteral("\r\n");
        text += logLines_[i];
    }
    return text;
}

void FrmServer::menuAbout()
{
    FrmServerAbout::showAbout();
}

void FrmServer::menuExit()
{
    exitRequested_ = true;
    close();
}

void FrmServer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    logRefresh_->start(0);
}

void FrmServer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && logRefresh_ && !isMinimized())
        logRefresh_->start(0);
}

void FrmServer::closeEvent(QCloseEvent *event)
{
    if (!exitRequested_) {
        event->ignore();
        if (trayAvailable_)
            hide();
        else
            showMinimized(); // no tray to bring it back from
        return;
    }
    stopServer();
    tray_.RemoveTrayIcon();
    event->accept();
    emit unloaded();
}
