/*
 * Covers the text stored for a password and the check of a typed entry against it.
 * MakePasswordRecord joins scheme, round count, salt and key with dollar signs, and VerifyPassword
 * compares an entry with a stored value that may be null, plain text or such a record.
 * IsPasswordRecord separates the last two, which decides whether a stored text can match itself.
 * Other round counts are tried by swapping the count inside a finished record or by building a
 * record from Pbkdf2HmacSha256.
 */
#include "password.h"

#include <gtest/gtest.h>

TEST(Password, Pbkdf2PublishedVector)
{
    // RFC 7914 section 11: P="passwd", S="salt", c=1, dkLen=64.
    const QByteArray key = Pbkdf2HmacSha256("passwd", "salt", 1, 64);
    EXPECT_EQ(key.toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST(Password, RecordShape)
{
    const QString record = MakePasswordRecord(QStringLiteral("秘密'pw"));
    ASSERT_FALSE(record.isEmpty());
    EXPECT_TRUE(record.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
    // 13 characters of scheme name, 6 of round count, 32 hex digits of salt, 64 of key and 3
    // dollar signs make 118.
    EXPECT_EQ(record.size(), 118);
    EXPECT_LE(record.size(), 128);
    EXPECT_TRUE(IsPasswordRecord(record));
    EXPECT_FALSE(record.contains(QStringLiteral("秘密")));
    // A fresh salt each time.
    EXPECT_NE(record, MakePasswordRecord(QStringLiteral("秘密'pw")));
}

TEST(Password, Matrix)
{
    const QString record = MakePasswordRecord(QStringLiteral("Secret1"));
    const QVariant null;
    struct Case { const char *what; QString typed; QVariant stored; bool ok; };
    // Null and empty stored values differ: null accepts an empty entry and nothing else, whereas a
    // stored empty text refuses even that. The last row makes sure a record is never compared as
    // plain text, or its own text would log in.
    const Case cases[] = {
        {"null, empty entry", QString(), null, true},
        {"null, any text", QStringLiteral("x"), null, false},
        {"plain, exact", QStringLiteral("abc"), QStringLiteral("abc"), true},
        {"plain, other case", QStringLiteral("ABC"), QStringLiteral("abc"), false},
        {"plain, empty entry", QString(), QStringLiteral("abc"), false},
        {"stored empty text, empty entry", QString(), QStringLiteral(""), false},
        {"plain with quote", QStringLiteral("a'b"), QStringLiteral("a'b"), true},
        {"record, right", QStringLiteral("Secret1"), record, true},
        {"record, other case", QStringLiteral("secret1"), record, false},
        {"record, empty entry", QString(), record, false},
        {"record text typed as password", record, record, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyPassword(c.typed, c.stored), c.ok) << c.what;
}

TEST(Password, OnlyTheExactShapeIsARecord)
{
    const QString good = MakePasswordRecord(QStringLiteral("pw"));
    // Each variant breaks one rule of the shape: the fields are missing, the key is a digit too
    // long, the count is empty or not all digits, or the scheme name is in the wrong case.
    const QStringList notRecords = {
        QStringLiteral("pbkdf2-sha256"),
        good + QStringLiteral("0"),
        QString(good).replace(QStringLiteral("$100000$"), QStringLiteral("$$")),
        QString(good).replace(QStringLiteral("$100000$"), QStringLiteral("$1e5$")),
        QString(good).replace(QStringLiteral("pbkdf2-sha256"), QStringLiteral("PBKDF2-SHA256")),
    };
    for (const QString &s : notRecords) {
        EXPECT_FALSE(IsPasswordRecord(s)) << qPrintable(s);
        // Text that is no record is a plain password: it matches itself.
        EXPECT_TRUE(VerifyPassword(s, s)) << qPrintable(s);
    }
    // A key in upper-case hex is no record either.
    const QString upperKey = good.left(good.size() - 64) + good.right(64).toUpper();
    // A key whose hex happens to hold digits alone has no letter to raise, so the text would still
    // be a valid record and the check is skipped.
    if (upperKey != good) {
        EXPECT_FALSE(IsPasswordRecord(upperKey));
    }
}

TEST(Password, RecordWithOtherIterationCountVerifiesWithinTheSaneRange)
{
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // Lays out a record by hand with a fixed 16-byte salt and a key truly derived with the given
    // count, so a refusal can come from the count alone and not from a wrong key.
    const auto record = [&](int iterations) {
        const QByteArray key = Pbkdf2HmacSha256("pw", salt, iterations, 32);
        return QStringLiteral("pbkdf2-sha256$%1$").arg(iterations) + QString::fromLatin1(salt.toHex())
            + QLatin1Char('$') + QString::fromLatin1(key.toHex());
    };
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw"), record(kMinPasswordIterations)));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("pW"), record(kMinPasswordIterations)));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw"), record(2000)));
    // Below the range: a true record of its count, still refused.
    EXPECT_TRUE(IsPasswordRecord(record(7)));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("pw"), record(7)));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("pw"), record(kMinPasswordIterations - 1)));
}

TEST(Password, AnyDigitCountIsARecord)
{
    const QString good = MakePasswordRecord(QStringLiteral("pw"));
    // Leading zeros are still the same count.
    const QString padded = QString(good).replace(QStringLiteral("$100000$"), QStringLiteral("$0100000$"));
    EXPECT_TRUE(IsPasswordRecord(padded));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw"), padded));
    // Counts outside the range (up to the largest the format allows) are
    // records that nothing matches, not even their own text, and they are
    // refused without deriving (a derivation of 2^31-1 rounds takes minutes).
    for (const char *count : {"$0$", "$999$", "$10000001$", "$2147483647$", "$99999999999$",
                              "$999999999999999999999999$"}) {
        // The key still belongs to 100000 rounds; the last two counts do not fit 32 bits, so
        // parsing them must not wrap into the accepted range.
        const QString odd = QString(good).replace(QStringLiteral("$100000$"), QString::fromLatin1(count));
        EXPECT_TRUE(IsPasswordRecord(odd)) << count;
        EXPECT_FALSE(VerifyPassword(odd, odd)) << count;
        EXPECT_FALSE(VerifyPassword(QStringLiteral("pw"), odd)) << count;
    }
}
