#pragma once
// How MR_users.userpassword is stored and tested. A stored value is Null (the
// empty password), a password record, or plain text (older rows).
//
// Password record: pbkdf2-sha256$<iterations>$<salt>$<key>
//   iterations  decimal digits (new records: kPasswordIterations)
//   salt        16 random bytes as 32 lower-case hex digits
//   key         PBKDF2-HMAC-SHA-256 of the password's UTF-8 bytes, 32 bytes as
//               64 lower-case hex digits
// With six iteration digits the record is 118 characters. Only a value of
// exactly this shape is a record; any other text is a plain password.
#include <QByteArray>
#include <QString>
#include <QVariant>

inline constexpr int kPasswordIterations = 100000;
// Records whose count lies outside this range match nothing.
inline constexpr int kMinPasswordIterations = 1000;
inline constexpr int kMaxPasswordIterations = 10000000;

// True when `typed` matches `stored` (a null QVariant is Null): Null matches
// only the empty password; a record matches the password that derives its
// key (compared in constant time) when its iteration count lies within
// kMinPasswordIterations..kMaxPasswordIterations; plain text must be equal character for
// character. The empty password matches nothing but Null.
bool VerifyPassword(const QString &typed, const QVariant &stored);

// A new record for a non-empty password, with a fresh random salt. Returns the
// empty string when the system's random source fails (nothing must be stored).
QString MakePasswordRecord(const QString &password);

// True when `stored` has the exact shape of a password record.
bool IsPasswordRecord(const QString &stored);

// PBKDF2 with HMAC-SHA-256; empty on failure.
QByteArray Pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations,
                            int keyLength);
