#include "serversettings.h"
#include "codepage.h"
#include "ini.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace {

// Four decimal numbers of 0 to 255 joined by dots; leading zeros are only
// zeros. No other form of an IPv4 address is taken (no octal, no hex, no
// fewer parts): read the way the C library reads them, 010.1.0.1 would admit
// 8.1.0.1 and 10.1 would admit 10.0.0.1.
bool parseDottedQuad(QStringView text, quint32 *address)
{
    const QList<QStringView> parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (QStringView part : parts) {
        if (part.isEmpty())
            return false;
        uint n = 0;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            n = qMin(n * 10 + uint(c.unicode() - '0'), 256u);
        }
        if (n > 255)
            return false;
        value = value << 8 | n;
    }
    *address = value;
    return true;
}

// An address (IPv4 as a dotted quad, or IPv6) alone, or a range written as
// an address, "/" and the length of its prefix in decimal (or, for IPv4, a
// mask as a dotted quad). False for anything else.
bool parseEntry(QStringView entry, QPair<QHostAddress, int> *range)
{
    const qsizetype slash = entry.indexOf(QLatin1Char('/'));
    const QStringView addressText = slash < 0 ? entry : entry.left(slash);
    QHostAddress address;
    quint32 v4 = 0;
    if (addressText.contains(QLatin1Char(':'))) {
        if (!address.setAddress(addressText.toString()) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    } else if (parseDottedQuad(addressText, &v4)) {
        address.setAddress(v4);
    } else {
        return false;
    }
    const int bits = address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
    int prefix = bits;
    if (slash >= 0) {
        const QStringView prefixText = entry.mid(slash + 1);
        quint32 mask = 0;
        if (!prefixText.isEmpty() && prefixText.size() <= 3
            && std::all_of(prefixText.begin(), prefixText.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; })) {
            prefix = prefixText.toInt();
            if (prefix > bits)
                return false;
        } else if (bits == 32 && parseDottedQuad(prefixText, &mask)) {
            // A mask's ones come first.
            prefix = qPopulationCount(mask);
            if (mask != (prefix == 0 ? 0u : ~0u << (32 - prefix)))
                return false;
        } else {
            return false;
        }
    }
    *range = {address, prefix};
    return true;
}

} // namespace

AllowList AllowList::parse(const QString &text, QStringList *bad)
{
    AllowList list;
    const QStringList entries =
        text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return list;
    // A list that is present but not wholly readable lets nobody in rather
    // than everybody or a guess at what was meant.
    list.active_ = true;
    bool allRead = true;
    for (const QString &entry : entries) {
        QPair<QHostAddress, int> range;
        if (!parseEntry(entry, &range)) {
            allRead = false;
            if (bad)
                bad->append(entry);
            continue;
        }
        list.ranges_.append(range);
    }
    if (!allRead)
        list.ranges_.clear();
    return list;
}

AllowList AllowList::nobody()
{
    AllowList list;
    list.active_ = true;
    return list;
}

bool AllowList::allows(const QHostAddress &peer) const
{
    if (!active_)
        return true;
    // An IPv4 address and its IPv4-mapped IPv6 form (::ffff:a.b.c.d, as a
    // dual-stack listener reports IPv4 clients) are one address: the peer is
    // compared in both forms, so an entry written either way matches it.
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    QHostAddress forms[2] = {peer, QHostAddress()};
    if (isV4) {
        forms[0] = QHostAddress(v4);
        Q_IPV6ADDR mapped{};
        mapped[10] = mapped[11] = 0xff;
        for (int i = 0; i < 4; ++i)
            mapped[12 + i] = quint8(v4 >> (24 - 8 * i));
        forms[1] = QHostAddress(mapped);
    }
    for (const auto &range : ranges_)
        for (const QHostAddress &address : forms)
            if (!address.isNull() && address.isInSubnet(range))
                return true;
    return false;
}

namespace {

// What is wrong with the store folder as it stands: not set, missing, no
// folder, or not readable; empty when it can serve.
QString StoreDirProblem(const QString &storeDir)
{
    if (storeDir.trimmed().isEmpty())
        return QStringLiteral("没有设置DICOM目录，不提供任何文件");
    const QByteArray path = QFile::encodeName(storeDir);
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return QStringLiteral("DICOM目录不存在：") + storeDir;
        return QStringLiteral("DICOM目录无法读取：%1（%2）").arg(storeDir, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("DICOM目录不是文件夹：") + storeDir;
    // Files are looked up in it (search) and it is listed nowhere, but a
    // folder that cannot be read is not the store it was meant to be.
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        return QStringLiteral("DICOM目录无法读取：%1（%2）").arg(storeDir, QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

} // namespace

ServerSettings LoadServerSettings(const QString &iniFile)
{
    ServerSettings s;
    // Both keys are read whole: a value cut short would name another folder or
    // another range of addresses than the one written.
    s.storeDir = ReadIniStringWhole(QStringLiteral("input"), QStringLiteral("dir"), QString(), iniFile);
    bool refuseAll = false;
    if (ToCodePage936(s.storeDir).size() > kIniValueMaxBytes) {
        refuseAll = true;
        s.problems.append(QStringLiteral("DICOM目录设置过长（超过%1字节），拒绝所有连接：%2")
                              .arg(kIniValueMaxBytes)
                              .arg(s.storeDir));
    } else {
        const QString problem = StoreDirProblem(s.storeDir);
        if (!problem.isEmpty())
            s.problems.append(problem);
    }

    const QString port =
        ReadIniString(QStringLiteral("input"), QStringLiteral("port"), QString(), iniFile).trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        // Port 0 would listen on a port the system picks, which no workstation can find.
        if (ok && value > 0 && value <= 65535)
            s.port = quint16(value);
        else
            s.problems.append(QStringLiteral("端口设置无效：%1，使用端口%2").arg(port).arg(s.port));
    }

    const QString allow =
        ReadIniStringWhole(QStringLiteral("input"), QStringLiteral("allow"), QString(), iniFile);
    QStringList bad;
    s.allow = AllowList::parse(allow, &bad);
    for (const QString &entry : bad)
        s.problems.append(QStringLiteral("允许地址设置无效，拒绝所有连接：%1").arg(entry));
    if (refuseAll)
        s.allow = AllowList::nobody();
    return s;
}
