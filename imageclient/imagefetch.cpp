#include "imagefetch.h"

#include "codepage.h"

#include <QDir>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

const QByteArray ImageFetcher::kEndMarker("ENDTRANS");

namespace {
constexpr int kMarkerSize = 8;
constexpr int kHeldBack = kMarkerSize - 1;
}

ImageFetcher::ImageFetcher(QObject *parent) : QObject(parent)
{
    stall_ = new QTimer(this);
    stall_->setSingleShot(true);
    connect(stall_, &QTimer::timeout, this, &ImageFetcher::onStallTime);
}

ImageFetcher::~ImageFetcher() { abort(); }

QString ImageFetcher::DescribeSocketError(QAbstractSocket::SocketError error, const QString &systemText)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("找不到主机");
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("连接被拒绝");
    case QAbstractSocket::NetworkError: return QStringLiteral("网络不可达");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("连接超时");
    default: return systemText;
    }
}

bool ImageFetcher::isConnected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void ImageFetcher::start(const QString &host, quint16 port, const QStringList &requests,
                         const QStringList &localPaths)
{
    abort();
    requests_ = requests;
    localPaths_ = localPaths;
    index_ = 0;
    held_.clear();
    cutFile_.clear();
    running_ = true;
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &ImageFetcher::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &ImageFetcher::onReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &ImageFetcher::onError);
    connect(socket_, &QTcpSocket::disconnected, this, &ImageFetcher::onDisconnected);
    connect(socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState)
            emit statusChanged(QStringLiteral("正在连接..."));
    });
    emit statusChanged(QStringLiteral("正在搜索主机..."));
    moved_ = 0;
    stall_->start(stallMs_);
    socket_->connectToHost(host, port);
}

void ImageFetcher::dropSocket()
{
    stall_->stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

void ImageFetcher::abort()
{
    dropSocket();
    dropPart();
    running_ = false;
}

void ImageFetcher::onConnected()
{
    emit statusChanged(QStringLiteral("Connected"));
    index_ = 0;
    sendRequest();
}

void ImageFetcher::sendRequest()
{
    held_.clear();
    moved_ = 0;
    stall_->start(stallMs_);
    socket_->write(ToCodePage936(requests_.value(index_)));
}

void ImageFetcher::onReadyRead()
{
    if (!running_ || !socket_)
        return;
    const QByteArray data = socket_->readAll();
    moved_ += data.size();
    takeArrival(data);
}

bool ImageFetcher::takeArrival(const QByteArray &data)
{
    if (data.isEmpty())
        return running_;
    const qint64 n = data.size();
    // The marker is looked for at the end of everything received for this
    // request (the held bytes, then this arrival), so one split over two
    // arrivals is still found. The arrival itself is not copied.
    const qint64 heldSize = held_.size();
    const qint64 total = heldSize + n;
    const QByteArray last = n >= kMarkerSize ? data.right(kMarkerSize) : (held_ + data).right(kMarkerSize);
    const bool ended = total >= kMarkerSize && last == kEndMarker;
    const qint64 keep = ended ? kMarkerSize : qMin<qint64>(kHeldBack, total);
    const qint64 fileBytes = total - keep;
    const QByteArray nextHeld = ended ? QByteArray() : (n >= keep ? data.right(keep) : (held_ + data).right(keep));
    if (fileBytes > 0) {
        const qint64 fromHeld = qMin(fileBytes, heldSize);
        if (fromHeld > 0 && !writeFileBytes(held_.constData(), fromHeld))
            return false;
        if (fileBytes > fromHeld && !writeFileBytes(data.constData(), fileBytes - fromHeld))
            return false;
    }
    held_ = nextHeld;
    if (!ended || n > kMarkerSize)
        emit arrival(n);
    if (ended)
        return endReply();
    return true;
}

bool ImageFetcher::writeFileBytes(const char *data, qint64 size)
{
    const QString local = localPaths_.value(index_);
    if (!part_.isOpen()) {
        // Made new, never followed: a stale ".part" (or a link put in its
        // place) is removed and the file made again.
        const QString partPath = local + QStringLiteral(".part");
        part_.setFileName(partPath);
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
        if (!part_.open(mode) && !(QFile::remove(partPath) && part_.open(mode))) {
            finish(Outcome::WriteFailed, QDir::toNativeSeparators(local));
            return false;
        }
    }
    if (part_.write(data, size) != size) {
        finish(Outcome::WriteFailed, QDir::toNativeSeparators(local));
        return false;
    }
    return true;
}

bool ImageFetcher::endReply()
{
    if (part_.isOpen()) {
        const QString local = localPaths_.value(index_);
        const bool flushed = part_.flush();
        part_.close();
        const bool closed = part_.error() == QFileDevice::NoError;
        // rename() replaces a file that appeared under the final name meanwhile.
        if (!flushed || !closed
            || std::rename(QFile::encodeName(part_.fileName()).constData(), QFile::encodeName(local).constData())
                   != 0) {
            QFile::remove(part_.fileName());
            cutFile_ = QDir::toNativeSeparators(local);
            finish(Outcome::WriteFailed, QDir::toNativeSeparators(local));
            return false;
        }
    }
    if (index_ + 1 < requests_.size()) {
        ++index_;
        sendRequest();
        return true;
    }
    finish(Outcome::Done, QString());
    return false;
}

void ImageFetcher::onError(QAbstractSocket::SocketError error)
{
    if (!running_)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    finish(Outcome::SocketError, DescribeSocketError(error, socket_ ? socket_->errorString() : QString()));
}

void ImageFetcher::onDisconnected()
{
    if (!running_)
        return;
    // Bytes that came before the close are still this reply's.
    if (socket_ && socket_->bytesAvailable() > 0 && !takeArrival(socket_->readAll()))
        return;
    finish(Outcome::ClosedByServer, QString());
}

// The end of a span of the stall time: a reply that moved a piece in it goes
// on for another span; anything less fails the file as a time-out would.
void ImageFetcher::onStallTime()
{
    if (!running_)
        return;
    if (isConnected() && moved_ >= kStallBytes) {
        moved_ = 0;
        stall_->start(stallMs_);
        return;
    }
    finish(Outcome::SocketError, DescribeSocketError(QAbstractSocket::SocketTimeoutError, QString()));
}

void ImageFetcher::dropPart()
{
    if (!part_.isOpen())
        return;
    cutFile_ = QDir::toNativeSeparators(localPaths_.value(index_));
    part_.close();
    part_.remove();
}

void ImageFetcher::finish(Outcome outcome, const QString &text)
{
    if (!running_)
        return;
    running_ = false;
    dropSocket();
    dropPart();
    emit finished(outcome, text);
}
