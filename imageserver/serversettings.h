#pragma once
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Client addresses that may connect. Inactive (no list configured) lets every
// client in; an active list lets in only the addresses and ranges it names.
class AllowList {
public:
    // Parses "127.0.0.1, 10.1.0.0/16": entries separated by commas, semicolons
    // or blanks, each an address or an address range (address/prefix length,
    // or an IPv4 address/mask), all read by one parser. An IPv4 address is
    // four decimal numbers (leading zeros allowed); an IPv6 address as Qt
    // reads it. An empty text is inactive. A list with an entry that cannot be
    // read fails closed: it lets nobody in, and the entries are handed back in
    // `bad`.
    static AllowList parse(const QString &text, QStringList *bad = nullptr);
    // A list that lets nobody in.
    static AllowList nobody();

    bool isActive() const { return active_; }
    bool allows(const QHostAddress &peer) const;

private:
    bool active_ = false;
    QList<QPair<QHostAddress, int>> ranges_;
};

struct ServerSettings {
    static constexpr quint16 kDefaultPort = 100;
    QString storeDir;            // [input] dir
    quint16 port = kDefaultPort; // [input] port, when present and valid
    AllowList allow;             // [input] allow
    QStringList problems;        // settings that could not be read, for the log
};

// Reads [input] dir, port and allow of the given options.ini. A `dir` longer
// than the settings reader keeps, or an allow list with an entry that cannot
// be read, refuses every client; a port of 0 or beyond 65535 is not taken
// (the default is used); `problems` says so, and names a store folder that
// is not set, does not exist or cannot be read.
ServerSettings LoadServerSettings(const QString &iniFile);
