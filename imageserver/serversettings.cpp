#include "serversettings.h"
#include "codepage.h"
#include "ini.h"

#include <QRegularExpression>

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
        if (entry.contains(QLatin1Char('/'))) {
            range = QHostAddress::parseSubnet(entry);
        } else {
            const QHostAddress address(entry);
            range = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        if (range.first.isNull() || range.second < 0) {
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
    }

    const QString port =
        ReadIniString(QStringLiteral("input"), QStringLiteral("port"), QString(), iniFile).trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        if (ok && value <= 65535)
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
