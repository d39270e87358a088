#include "codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {

QByteArray convert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.resize(in.size() * 2 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        } else {
            // A character the target cannot hold, or a broken sequence: skip one byte.
            ++src;
            --srcLeft;
        }
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

// Code page 936 keeps ASCII as it is: such a text needs no converter (whose
// opening costs more than the conversion of a file name).
bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QByteArray ToCodePage936(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    return convert("GBK", "UTF-8", text.toUtf8());
}

QString FromCodePage936(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes));
}

QStringList CharactersOutsideCodePage936(const QString &text)
{
    QStringList outside;
    if (isAscii(text))
        return outside;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString one = text.mid(i, length);
        i += length;
        if (one[0].unicode() < 0x80 || outside.contains(one))
            continue;
        // A character that converts one way only would read back as another.
        if (FromCodePage936(ToCodePage936(one)) != one)
            outside.append(one);
    }
    return outside;
}
