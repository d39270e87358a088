#include "frmserver.h"
#include "frmabout.h"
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
    connect(&server_, &FileServer::logLine, this, &FrmServer::appendLog);
    connect(&server_, &FileServer::statusChanged, lblStatus, &QLabel::setText);

    // Load.
    const ServerSettings settings = LoadServerSettings(ProgramFile(QStringLiteral("options.ini")));
    server_.setStoreDir(settings.storeDir);
    server_.setAllowList(settings.allow);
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
    server_.start(settings.port);
}

FrmServer::~FrmServer()
{
    server_.stop();
    tray_.RemoveTrayIcon();
}

void FrmServer::appendLog(const QString &line)
{
    logLines_.push_back(line);
    if (int(logLines_.size()) > kMaxLogLines)
        logLines_.pop_front();
    unshownLines_ = qMin(unshownLines_ + 1, kMaxLogLines);
    if (logRefresh_->isActive())
        return;
    // The first line after a quiet spell shows on the next turn of the event
    // loop; a steady stream is shown in batches.
    const qint64 since = lastLogRefresh_.isValid() ? lastLogRefresh_.elapsed() : kLogRefreshMs;
    logRefresh_->start(int(qMax<qint64>(0, kLogRefreshMs - since)));
}

void FrmServer::showPendingLog()
{
    if (unshownLines_ == 0)
        return;
    lastLogRefresh_.start();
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

QString FrmServer::logText() const
{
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
    FrmAbout::showAbout();
}

void FrmServer::menuExit()
{
    exitRequested_ = true;
    close();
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
    server_.stop();
    tray_.RemoveTrayIcon();
    event->accept();
    emit unloaded();
}
