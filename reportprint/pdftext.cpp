/*
 * Finds the text of glyphs that a PDF's ToUnicode maps leave out by comparing shapes, and writes
 * it into the file. AddTextOfRareGlyphs loads the file into PdfFile, follows a Type0 font to its
 * embedded TrueType subset and lists the glyph numbers its map lacks. The family named in the
 * subset leads through face() to the installed font, where characterOf compares the outlines of
 * the printed characters' glyphs with the embedded one. A match becomes a bfchar entry in a copy
 * of the map. The changed maps go to the end of the file as an incremental update, so the bytes
 * already there keep their offsets.
 */
#include "pdftext.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

// ---------------------------------------------------------------- PDF objects

qint64 skipSpace(const QByteArray &d, qint64 i)
{
    // The cast keeps bytes of 0x80 and above from reaching isspace as negative values, for which
    // its behaviour is undefined.
    while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i])))
        ++i;
    return i;
}

// A decimal number at `i`; `i` moves past it. -1 when there is none.
qint64 readNumber(const QByteArray &d, qint64 &i)
{
    i = skipSpace(d, i);
    // -1 stands until a digit is seen, so "0" gives 0 while a missing number gives -1.
    qint64 v = -1;
    while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) {
        v = (v < 0 ? 0 : v * 10) + (d[i] - '0');
        // The limit of 2^40 stops the reading long before the multiplication by ten could
        // overflow. `i` then stays on the digit that went over.
        if (v > (qint64(1) << 40))
            return -1;
        ++i;
    }
    return v;
}

// One past the ">>" closing the dictionary that opens at `i`, or -1.
qint64 dictionaryEnd(const QByteArray &d, qint64 i)
{
    // `i` must stand on the opening "<<". For "<< /A << /B 1 >> >>" the depth runs 1, 2, 1, 0 and
    // the position after the last ">>" is returned. Strings are skipped whole, so that brackets
    // inside them do not count.
    int depth = 0;
    while (i < d.size()) {
        const char c = d[i];
        if (c == '(') {   // a literal string: balanced parentheses, backslash escapes
            int open = 0;
            for (; i < d.size(); ++i) {
                // An escaped character is stepped over, so "\)" does not close the string. The
                // opening parenthesis is counted by this same loop, which brings `open` to 1.
                if (d[i] == '\\')
                    ++i;
                else if (d[i] == '(')
                    ++open;
                else if (d[i] == ')' && --open == 0)
                    break;
            }
            ++i;
        } else if (c == '<' && i + 1 < d.size() && d[i + 1] == '<') {
            ++depth;
            i += 2;
        } else if (c == '<') {   // a hex string
            // Reached after the test for "<<", so a single "<" here opens a hex string and its end
            // is the next ">".
            const qint64 e = d.indexOf('>', i);
            if (e < 0)
                return -1;
            i = e + 1;
        } else if (c == '>' && i + 1 < d.size() && d[i + 1] == '>') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return -1;
}

// Unpacks zlib data in pieces of 64 KB. The result counts when zlib reports the end of the stream;
// data that is cut short or damaged gives nullopt, not the part unpacked so far.
std::optional<QByteArray> inflated(const QByteArray &in)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    QByteArray out;
    char buffer[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // Appended before the loop looks at `rc`, because the call that reports the end of the
        // stream can deliver data too.
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// A PDF file laid out as Qt writes it: objects found through classic
// cross-reference tables, the newest update first.
class PdfFile {
public:
    bool load(const QByteArray &data)
    {
        data_ = data;
        // Updates are added at the end of a PDF, so the last "startxref" points to the newest
        // table. From there the loop follows /Prev back to the oldest.
        const qint64 at = data_.lastIndexOf("startxref");
        if (at < 0)
            return false;
        qint64 i = at + 9;
        qint64 xref = readNumber(data_, i);
        // Kept because the update written later must name this table as its /Prev.
        newestXref_ = xref;
        QSet<qint64> seen;
        bool newest = true;
        while (xref >= 0) {
            // A table seen before means that the /Prev chain runs in a circle. The test for "xref"
            // also turns away files whose cross-reference is a stream, which starts with an object
            // number instead.
            if (seen.contains(xref) || xref >= data_.size() || data_.mid(xref, 4) != "xref")
                return false;
            seen.insert(xref);
            i = xref + 4;
            for (;;) {
                i = skipSpace(data_, i);
                if (data_.mid(i, 7) == "trailer")
                    break;
                // Heads a section of the table: "5 3" is followed by the entries of objects 5, 6
                // and 7. The two declarators are evaluated in order, so `first` is read before
                // `count`.
                const qint64 first = readNumber(data_, i), count = readNumber(data_, i);
                if (first < 0 || count < 0 || count > 1000000)
                    return false;
                for (qint64 k = 0; k < count; ++k) {
                    const qint64 offset = readNumber(data_, i);
                    if (offset < 0 || readNumber(data_, i) < 0)
                        return false;
                    // An entry is an offset, a generation and a letter, "n" for an object in use
                    // and "f" for a free one. Both numbers are already read here.
                    i = skipSpace(data_, i);
                    if (i >= data_.size())
                        return false;
                    const char kind = data_[i++];
                    const int n = int(first + k);
                    // A free entry is stored as -1 and not left out, so that an object freed by an
                    // update also hides the offset an older table gives it.
                    if (!offsets_.contains(n))   // an older table's entry yields to a newer one
                        offsets_.insert(n, kind == 'n' ? offset : -1);
                }
            }
            i = skipSpace(data_, i + 7);
            const qint64 end = dictionaryEnd(data_, i);
            if (end < 0)
                return false;
            const QByteArray trailer = data_.mid(i, end - i);
            // The first trailer met is the newest one. Its /Root, /Info and /Size are carried over
            // into the update.
            if (newest)
                trailer_ = trailer;
            newest = false;
            static const QRegularExpression prev(QStringLiteral(R"(/Prev\s+(\d+))"));
            const auto m = prev.match(QString::fromLatin1(trailer));
            // Without /Prev this is the oldest table, and -1 ends the loop.
            xref = m.hasMatch() ? m.captured(1).toLongLong() : -1;
        }
        return !trailer_.isEmpty();
    }

    // The numbers of the objects in use. They are sorted because a QHash has no fixed order, so
    // fonts are handled in the same order on every run.
    QList<int> objects() const
    {
        QList<int> out;
        for (auto it = offsets_.cbegin(); it != offsets_.cend(); ++it)
            if (it.value() >= 0)
                out << it.key();
        std::sort(out.begin(), out.end());
        return out;
    }

    // The dictionary that opens object n, "<<" to ">>"; empty when there is none.
    QByteArray dictionary(int n) const
    {
        qint64 start = 0;
        // `start` is set when the object opens with a dictionary; in the other cases the end is -1
        // and `start` is not used.
        const qint64 end = dictionarySpan(n, &start);
        return end < 0 ? QByteArray() : data_.mid(start, end - start);
    }

    // A number that object n holds alone (an indirect length).
    qint64 number(int n) const
    {
        qint64 i = bodyStart(n);
        return i < 0 ? -1 : readNumber(data_, i);
    }

    // The data of stream object n, inflated when it is compressed.
    std::optional<QByteArray> stream(int n) const
    {
        // Gives nullopt when the object has no dictionary, no stream or no usable length, or when
        // its data would run past the end of the file.
        qint64 start = 0;
        const qint64 end = dictionarySpan(n, &start);
        if (end < 0)
            return std::nullopt;
        const QString dict = QString::fromLatin1(data_.mid(start, end - start));
        qint64 i = skipSpace(data_, end);
        if (data_.mid(i, 6) != "stream")
            return std::nullopt;
        i += 6;
        // The line end after the keyword is not part of the data. Leaving it in would shift the
        // data against /Length and spoil the unpacking.
        if (data_.mid(i, 2) == "\r\n")
            i += 2;
        else if (i < data_.size() && data_[i] == '\n')
            ++i;
        static const QRegularExpression lengthRe(QStringLiteral(R"(/Length\s+(\d+)(?:\s+\d+\s+R)?)"));
        const auto m = lengthRe.match(dict);
        if (!m.hasMatch())
            return std::nullopt;
        // "/Length 345" gives the length itself. "/Length 12 0 R" ends in R, so 12 is an object
        // number and the length is read from that object.
        const qint64 length = m.captured(0).endsWith(QLatin1Char('R')) ? number(m.captured(1).toInt())
                                                                       : m.captured(1).toLongLong();
        if (length < 0 || i + length > data_.size())
            return std::nullopt;
        const QByteArray raw = data_.mid(i, length);
        if (dict.contains(QLatin1String("/FlateDecode")))
            return inflated(raw);
        // Data under another filter would come back still encoded, so it is refused. Data without
        // a filter is returned as it stands.
        if (dict.contains(QLatin1String("/Filter")))
            return std::nullopt;
        return raw;
    }

    QByteArray trailer() const { return trailer_; }
    qint64 newestXref() const { return newestXref_; }

private:
    // Where the content of object n starts, behind its "n 0 obj" header. The header is checked
    // against the table, so an offset that leads elsewhere gives -1 and not the content of another
    // object.
    qint64 bodyStart(int n) const
    {
        const qint64 at = offsets_.value(n, -1);
        if (at < 0 || at >= data_.size())
            return -1;
        qint64 i = at;
        // The order matters: the first call takes the object number and moves `i` on to the
        // generation, which the second call takes.
        if (readNumber(data_, i) != n || readNumber(data_, i) < 0)
            return -1;
        i = skipSpace(data_, i);
        if (data_.mid(i, 3) != "obj")
            return -1;
        return skipSpace(data_, i + 3);
    }

    // Returns the end of the dictionary and puts its first byte into `start`. Objects that hold a
    // number or an array give -1.
    qint64 dictionarySpan(int n, qint64 *start) const
    {
        const qint64 i = bodyStart(n);
        if (i < 0 || data_.mid(i, 2) != "<<")
            return -1;
        *start = i;
        return dictionaryEnd(data_, i);
    }

    QByteArray data_;
    // Object number to byte offset, -1 for a free object. load() fills it, and the lookups depend
    // on it.
    QHash<int, qint64> offsets_;
    QByteArray trailer_;
    qint64 newestXref_ = -1;
};

// The object number that `key` refers to in a dictionary ("/ToUnicode 12 0 R"), or -1.
int reference(const QByteArray &dict, const char *key)
{
    // The optional "[" lets "/DescendantFonts [7 0 R]" give 7 just as "/ToUnicode 7 0 R" does.
    // From an array the first reference is taken.
    const QRegularExpression re(QStringLiteral(R"(%1\s*\[?\s*(\d+)\s+\d+\s+R)")
                                    .arg(QRegularExpression::escape(QLatin1String(key))));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The character codes a ToUnicode map gives text to.
QSet<int> mappedCodes(const QByteArray &cmap)
{
    QSet<int> out;
    const QString text = QString::fromLatin1(cmap);
    // The short match ends each block at its own end keyword. Searching inside blocks keeps the
    // code space line of the map, which looks like a pair, from being taken for a mapping.
    static const QRegularExpression ranges(QStringLiteral(R"(beginbfrange(.*?)endbfrange)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression chars(QStringLiteral(R"(beginbfchar(.*?)endbfchar)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // The target may be one string or a list in brackets. It is matched but not kept, since the
    // source codes are what counts.
    static const QRegularExpression range(
        QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(?:<[0-9A-Fa-f]*>|\[[^\]]*\]))"));
    static const QRegularExpression single(QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<[0-9A-Fa-f]*>)"));
    for (auto blocks = ranges.globalMatch(text); blocks.hasNext();)
        for (auto it = range.globalMatch(blocks.next().captured(1)); it.hasNext();) {
            const auto m = it.next();
            const int from = m.captured(1).toInt(nullptr, 16), to = m.captured(2).toInt(nullptr, 16);
            // "<0003> <0005>" adds 3, 4 and 5. A range spanning more than 0x10000 codes adds
            // nothing, which bounds the loop.
            for (int c = from; c <= to && to - from < 0x10000; ++c)
                out.insert(c);
        }
    for (auto blocks = chars.globalMatch(text); blocks.hasNext();)
        for (auto it = single.globalMatch(blocks.next().captured(1)); it.hasNext();)
            out.insert(it.next().captured(1).toInt(nullptr, 16));
    return out;
}

// ---------------------------------------------------------------- TrueType outlines

struct Outline {
    // Contour count, bounds and point count are filled by each successful Glyphs::read; the three
    // lists need its `points` argument. contourEnds holds the index of each contour's last point,
    // so contours ending at 3 and 9 own the points 0 to 3 and 4 to 9.
    int contours = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int pointCount = 0;
    QList<QPoint> points;
    QList<bool> onCurve;
    QList<int> contourEnds;
};

// sfnt tables are big-endian. A read outside the data gives -1, which no stored value can be, so a
// missing table shows up as -1 in the caller's checks.
int u16(const QByteArray &d, qint64 at)
{
    if (at < 0 || at + 2 > d.size())
        return -1;
    return (uchar(d[at]) << 8) | uchar(d[at + 1]);
}
// Values from 0x8000 up are negative: 0xFFFE is 65534 - 65536 = -2. A read outside the data passes
// through as -1.
int s16(const QByteArray &d, qint64 at)
{
    const int v = u16(d, at);
    return v >= 0x8000 ? v - 0x10000 : v;
}
// The 64-bit result keeps -1 apart from the full unsigned range, and the top byte is widened
// before its shift because it could overflow an int.
qint64 u32(const QByteArray &d, qint64 at)
{
    if (at < 0 || at + 4 > d.size())
        return -1;
    return (qint64(uchar(d[at])) << 24) | (uchar(d[at + 1]) << 16) | (uchar(d[at + 2]) << 8) | uchar(d[at + 3]);
}

// The glyphs of a TrueType font, read from its tables.
class Glyphs {
public:
    // Takes the counts from fixed places in the tables and keeps the tables themselves without
    // copying their bytes. An absent table reads as -1, so a font without TrueType essentials is
    // turned down here.
    bool init(const QByteArray &head, const QByteArray &maxp, const QByteArray &hhea, const QByteArray &hmtx,
              const QByteArray &loca, const QByteArray &glyf)
    {
        unitsPerEm_ = u16(head, 18);
        longLoca_ = s16(head, 50) == 1;
        count_ = u16(maxp, 4);
        metrics_ = u16(hhea, 34);
        hmtx_ = hmtx;
        loca_ = loca;
        glyf_ = glyf;
        return unitsPerEm_ > 0 && count_ > 0 && metrics_ > 0;
    }
    int unitsPerEm() const { return unitsPerEm_; }
    int count() const { return count_; }
    // A font may store fewer widths than glyphs, and the glyphs beyond share the last one. With 3
    // entries, glyph 7 uses entry 2, at byte 8.
    int advance(int g) const { return u16(hmtx_, 4 * qint64(std::min(g, metrics_ - 1))); }

    // Contours and bounds; with `points`, the points too. False for an empty
    // glyph and for one built of others.
    bool read(int g, Outline *o, bool points) const
    {
        if (g < 0 || g >= count_)
            return false;
        // The short form of the table stores half the offset, hence the doubling. A failed read
        // then gives -2, which the test for a negative start still catches.
        const qint64 start = longLoca_ ? u32(loca_, 4 * qint64(g)) : 2 * qint64(u16(loca_, 2 * qint64(g)));
        // The table has one entry more than there are glyphs, so a glyph ends where the next one
        // starts. Equal offsets mean an empty glyph, such as a space.
        const qint64 end = longLoca_ ? u32(loca_, 4 * qint64(g) + 4) : 2 * qint64(u16(loca_, 2 * qint64(g) + 2));
        if (start < 0 || end <= start || end > glyf_.size())
            return false;
        // A glyph composed of other glyphs has a negative contour count and is refused together
        // with one of no contours.
        o->contours = s16(glyf_, start);
        if (o->contours <= 0)
            return false;
        o->xMin = s16(glyf_, start + 2);
        o->yMin = s16(glyf_, start + 4);
        o->xMax = s16(glyf_, start + 6);
        o->yMax = s16(glyf_, start + 8);
        // The last contour's end is the index of the last point, so one more is the number of
        // points. A failed read gives 0 and is refused below.
        const int n = u16(glyf_, start + 10 + 2 * qint64(o->contours - 1)) + 1;
        o->pointCount = n;
        if (n <= 0)
            return false;
        if (!points)
            return true;
        // The contour ends follow the ten bytes of the header. From here `p` moves through the
        // glyph's data in the order it is stored: ends, instructions, flags, all x, all y.
        qint64 p = start + 10;
        o->contourEnds.clear();
        for (int c = 0; c < o->contours; ++c, p += 2)
            o->contourEnds << u16(glyf_, p);
        const int instructions = u16(glyf_, p);
        if (instructions < 0 || o->contourEnds.last() + 1 != n)
            return false;
        p += 2 + instructions;
        QList<uchar> flags;
        while (flags.size() < n) {
            if (p >= end)
                return false;
            const uchar f = uchar(glyf_[p++]);
            int repeat = 1;
            // Bit 8 says that the next byte holds a repeat count. A flag followed by 4 thus stands
            // for five points, itself and four more.
            if (f & 8) {
                if (p >= end)
                    return false;
                repeat += uchar(glyf_[p++]);
            }
            for (int r = 0; r < repeat && flags.size() < n; ++r)
                flags << f;
        }
        // x with bits 1 (one byte) and 4 (sign or same), y with bits 2 and 5.
        auto coordinates = [&](uchar shortBit, uchar sameBit, QList<int> *out) {
            // Stored values are steps from the previous point, so `v` adds them up. With the short
            // bit the step is one byte and the other bit is its sign, set for plus. Without it,
            // the other bit set means no change, and clear means a signed two-byte step.
            int v = 0;
            for (uchar f : flags) {
                if (f & shortBit) {
                    if (p >= end)
                        return false;
                    const int d = uchar(glyf_[p++]);
                    v += (f & sameBit) ? d : -d;
                } else if (!(f & sameBit)) {
                    if (p + 2 > end)
                        return false;
                    v += s16(glyf_, p);
                    p += 2;
                }
                *out << v;
            }
            return true;
        };
        QList<int> xs, ys;
        // Both calls move the same `p`. The x values must be read first and in full, because the y
        // values start where they end.
        if (!coordinates(2, 16, &xs) || !coordinates(4, 32, &ys))
            return false;
        o->points.clear();
        o->onCurve.clear();
        for (int k = 0; k < n; ++k) {
            o->points << QPoint(xs[k], ys[k]);
            o->onCurve << bool(flags[k] & 1);
        }
        return true;
    }

private:
    int unitsPerEm_ = 0, count_ = 0, metrics_ = 0;
    bool longLoca_ = false;
    QByteArray hmtx_, loca_, glyf_;
};

// The tables of an sfnt font file.
QHash<QByteArray, QByteArray> sfntTables(const QByteArray &font)
{
    QHash<QByteArray, QByteArray> out;
    const int n = u16(font, 4);
    for (int i = 0; i < n; ++i) {
        // The directory starts after 12 bytes and has 16 bytes for each table: tag, checksum,
        // offset, length. The second table's record is therefore at byte 28.
        const qint64 entry = 12 + 16 * qint64(i);
        const qint64 offset = u32(font, entry + 8), length = u32(font, entry + 12);
        // One record that points outside the font discards them all, and Glyphs::init then fails
        // on the empty result.
        if (offset < 0 || length < 0 || offset + length > font.size())
            return {};
        out.insert(font.mid(entry, 4), font.mid(offset, length));
    }
    return out;
}

// Where a path along a glyph's outline starts: its first point, or when
// that is off the curve, the contour's last point or the middle of the two.
QPoint pathStart(const Outline &o)
{
    // The outline must have been read with its points. This is the last point of the first
    // contour, where the closed path returns to its start.
    const int last = o.contourEnds.first();
    if (o.onCurve[0])
        return o.points[0];
    return o.onCurve[last] ? o.points[last] : (o.points[0] + o.points[last]) / 2;
}

// What tells one glyph from another quickly.
struct Sketch {
    // In the units of the installed face; characterOf scales these values before it compares them.
    // `start` is set against the first point of the embedded outline.
    int contours = 0, points = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QPoint start;
};

// An installed face, its file mapped, not read: only the glyphs a document
// printed are ever looked at.
struct Face {
    QRawFont raw;
    // Must live as long as `glyphs`, whose tables point straight into this file's mapped memory.
    std::unique_ptr<QFile> file;
    Glyphs glyphs;
};

// The family an sfnt font's name table gives (in English where it has several).
QString familyName(const QByteArray &name)
{
    const int count = u16(name, 2), strings = u16(name, 4);
    QString found;
    for (int i = 0; i < count; ++i) {
        const qint64 r = 6 + 12 * qint64(i);
        const int platform = u16(name, r), language = u16(name, r + 4), id = u16(name, r + 6);
        const int length = u16(name, r + 8), offset = u16(name, r + 10);
        // Name 1 is the family. Records that are empty or reach past the table are passed over.
        if (id != 1 || length <= 0 || strings + offset + length > name.size())
            continue;
        const QByteArray raw = name.mid(strings + offset, length);
        // A Windows name in US English replaces whatever was found before and ends the search.
        // Other names count while nothing has been found yet.
        if (platform == 3 && (language == 0x409 || found.isEmpty())) {
            QString text;
            // Windows names are UTF-16 with the high byte first, so two bytes make one unit.
            for (int k = 0; k + 1 < raw.size(); k += 2)
                text += QChar(char16_t(u16(raw, k)));
            found = text;
            if (language == 0x409)
                break;
        } else if (platform == 1 && found.isEmpty()) {
            found = QString::fromLatin1(raw);
        }
    }
    return found;
}

// The tables of the sfnt face at `offset` of a mapped file (a collection's
// member, or the file itself), without copying them.
QHash<QByteArray, QByteArray> mappedTables(const uchar *data, qint64 size, qint64 offset)
{
    QHash<QByteArray, QByteArray> out;
    // Wraps the mapped bytes without copying. The tables returned point into the mapping as well
    // and are valid while it exists.
    const QByteArray all = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    const int n = u16(all, offset + 4);
    for (int i = 0; i < n; ++i) {
        const qint64 entry = offset + 12 + 16 * qint64(i);
        // Table offsets count from the start of the file even for a member of a collection, so
        // `offset` is added to the place of the directory but not here.
        const qint64 at = u32(all, entry + 8), length = u32(all, entry + 12);
        if (at < 0 || length < 0 || at + length > size)
            return {};
        out.insert(all.mid(entry, 4),
                   QByteArray::fromRawData(reinterpret_cast<const char *>(data + at), qsizetype(length)));
    }
    return out;
}

// The installed face of this family as Qt draws it, or null. Its file is
// found through fontconfig and mapped; it must hold the very face Qt loaded.
std::unique_ptr<Face> openFace(const QString &family)
{
    auto f = std::make_unique<Face>();
    f->raw = QRawFont::fromFont(QFont(family));
    // Qt puts another font in place of a family that is not installed. Comparing the name shows
    // this.
    if (!f->raw.isValid() || f->raw.familyName() != family)
        return nullptr;

    QByteArray path;
    int index = 0;
    if (FcPattern *pattern = FcPatternCreate()) {
        const QByteArray name = family.toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
        // fontconfig requires both substitutions before a match is asked for.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8 *file = nullptr;
            // The string belongs to `match`. Assigning it to `path` copies it, which has to happen
            // before the pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char *>(file);
            // The number of the face within a collection. It stays 0 when the pattern has none.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (path.isEmpty())
        return nullptr;
    f->file = std::make_unique<QFile>(QFile::decodeName(path));
    if (!f->file->open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = f->file->size();
    const uchar *data = f->file->map(0, size);
    if (!data)
        return nullptr;
    const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qMin<qint64>(size, 16));
    qint64 offset = 0;
    if (head.startsWith("ttcf")) {
        const QByteArray all = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
        if (index < 0 || index >= u32(all, 8))
            return nullptr;
        // A collection lists the offsets of its faces from byte 12, four bytes each, so face 2 is
        // found through byte 20.
        offset = u32(all, 12 + 4 * qint64(index));
    }
    const QHash<QByteArray, QByteArray> t = mappedTables(data, size, offset);
    // The same face as Qt's: the same header, byte for byte.
    if (t.value("head") != f->raw.fontTable("head")
        || !f->glyphs.init(t.value("head"), t.value("maxp"), t.value("hhea"), t.value("hmtx"), t.value("loca"),
                           t.value("glyf")))
        return nullptr;
    return f;
}

// Returns a pointer that stays valid, because the table holds the face itself through a shared
// pointer and nothing is ever removed from it.
const Face *face(const QString &family)
{
    // Kept for the process: every later document finds the face mapped.
    static QHash<QString, std::shared_ptr<Face>> faces;
    if (const auto it = faces.constFind(family); it != faces.constEnd())
        return it->get();
    std::shared_ptr<Face> f = openFace(family);
    // A null result is stored too, so a family that could not be opened is not searched for again.
    faces.insert(family, f);
    return f.get();
}

// One glyph of a face that the document may have printed: its characters
// among those printed, and its outline once read.
struct Candidate {
    QList<char32_t> characters;
    // `read` marks that the outline was tried and `usable` that it worked. Keeping them apart
    // saves trying an empty or composite glyph again for each missing glyph.
    bool read = false, usable = false;
    Sketch sketch;
    Outline outline;
};

constexpr int kTolerance = 3;   // rounding of the writer's outline, in its units

// Compares with the targets one by one, which suits the few probe points. shareNear builds a set
// first and is for whole outlines.
bool nearOne(const QPoint &p, const QList<QPoint> &targets)
{
    return std::any_of(targets.begin(), targets.end(), [&](const QPoint &t) {
        return std::abs(p.x() - t.x()) <= kTolerance && std::abs(p.y() - t.y()) <= kTolerance;
    });
}

// Share of `points` that lie near one of `targets` (each axis within the tolerance).
double shareNear(const QList<QPoint> &points, const QList<QPoint> &targets)
{
    if (points.isEmpty())
        return 0;
    // Packs a point into one number, x in the upper half and y in the lower. The conversion to
    // quint32 keeps the sign of a negative y out of the upper half.
    const auto key = [](int x, int y) { return (qint64(x) << 32) ^ quint32(y); };
    QSet<qint64> at;
    at.reserve(targets.size());
    for (const QPoint &t : targets)
        at.insert(key(t.x(), t.y()));
    int near = 0;
    for (const QPoint &p : points) {
        bool hit = false;
        // Looks up the 7 by 7 positions around the point instead of going through all targets. For
        // the point (10, 10) a target at (13, 7) is a hit at dx 3, dy -3.
        for (int dx = -kTolerance; dx <= kTolerance && !hit; ++dx)
            for (int dy = -kTolerance; dy <= kTolerance && !hit; ++dy)
                hit = at.contains(key(p.x() + dx, p.y() + dy));
        near += hit;
    }
    return double(near) / points.size();
}

// A face's outline in the units of an embedded one: its points, and the
// points a path through it passes (those between two off-curve points too).
struct Scaled {
    QList<QPoint> points, through;
};
Scaled scaled(const Outline &o, double scale)
{
    Scaled out;
    int first = 0;
    for (int end : o.contourEnds) {
        for (int k = first; k <= end; ++k) {
            // Multiplying a QPoint by a fraction rounds to whole units, one source of the small
            // differences that kTolerance allows for.
            const QPoint p = o.points[k] * scale;
            out.points << p;
            out.through << p;
            // A contour is closed, so its last point is followed by its first.
            const int next = k == end ? first : k + 1;
            // TrueType leaves out the on-curve point halfway between two control points. Halving
            // the scale gives the middle in one rounding: (0, 0) and (10, 6) at scale 2 give (10,
            // 6).
            if (!o.onCurve[k] && !o.onCurve[next])
                out.through << (o.points[k] + o.points[next]) * (scale / 2);
        }
        first = end + 1;
    }
    return out;
}

// The character that the embedded glyph `e` draws in `face`, or 0. The
// writer's outline of a glyph passes through the face's points within
// rounding, with its control points a little outside the face's bounds; it
// may leave out an on-curve point that lies between its neighbours.
char32_t characterOf(const Face &face, QHash<int, Candidate> &candidates, const Outline &e, int advance,
                     double scale)
{
    const auto near = [&](int a, int b, int tolerance) { return std::abs(a - qRound(b * scale)) <= tolerance; };
    // A few of its points, spread over the outline, to pass over other glyphs quickly.
    QList<QPoint> probe;
    // Takes evenly spread points: of 40 points the indices 0, 2, 5, 7 and so on. With fewer than
    // 16 some are taken twice, which does no harm. The outline must have at least one point.
    for (int k = 0; k < 16; ++k)
        probe << e.points[k * e.points.size() / 16];
    int found = -1;
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        const int g = it.key();
        Candidate &c = it.value();
        // Outlines are read when a glyph is first compared and kept in the candidate, so the next
        // missing glyph of the same font finds them ready.
        if (!c.read) {
            c.read = true;
            c.usable = face.glyphs.read(g, &c.outline, true);
            if (c.usable)
                c.sketch = {c.outline.contours, c.outline.pointCount, c.outline.xMin, c.outline.yMin,
                            c.outline.xMax,   c.outline.yMax,       pathStart(c.outline)};
        }
        const Sketch &b = c.sketch;
        // Cheap tests come first, since each missing glyph meets each candidate until two match.
        // The point counts may differ by about a factor of two: a glyph of 20 points in the face
        // accepts 6 to 48 embedded ones.
        if (!c.usable || b.contours != e.contours || !near(e.points[0].x(), b.start.x(), kTolerance)
            || !near(e.points[0].y(), b.start.y(), kTolerance) || !near(e.xMin, b.xMin, 16)
            || !near(e.yMin, b.yMin, 16) || !near(e.xMax, b.xMax, 16) || !near(e.yMax, b.yMax, 16)
            || std::abs(advance - qRound(face.glyphs.advance(g) * scale)) > 1
            || e.pointCount > 2 * b.points + 8 || b.points > 2 * e.pointCount + 8)
            continue;
        const Scaled sc = scaled(c.outline, scale);
        // One stray probe point is allowed; a second rules the glyph out before the full
        // comparison. At least 95 percent of the embedded points must then lie on the face's
        // outline. The other way round 80 percent is enough, because points of the face may be
        // missing from the embedded outline.
        if (std::count_if(probe.begin(), probe.end(), [&](const QPoint &p) { return !nearOne(p, sc.through); }) > 1
            || shareNear(e.points, sc.through) < 0.95 || shareNear(sc.points, e.points) < 0.8)
            continue;
        if (found >= 0)
            return 0;   // two glyphs look the same: which was printed is not known
        found = g;
    }
    if (found < 0)
        return 0;
    // A glyph of several characters: the one that is its own canonical form.
    const QList<char32_t> &chars = candidates[found].characters;
    // A compatibility ideograph such as U+2F803 normalises to U+20122, so when both share the
    // glyph, U+20122 is chosen.
    for (char32_t c : chars) {
        const QString s = QString::fromUcs4(&c, 1);
        if (s.normalized(QString::NormalizationForm_C) == s)
            return c;
    }
    // No character is its own canonical form, so the first one is taken. The caller sorted the
    // list, which makes it the lowest.
    return chars.value(0);
}

// Pads to the four digits of a two-byte code: 42 becomes "002A".
QByteArray hex16(int v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

// A character above the basic plane becomes a surrogate pair, as ToUnicode maps expect: U+1F600
// gives "D83DDE00".
QByteArray utf16Hex(char32_t c)
{
    QByteArray out;
    for (QChar q : QString::fromUcs4(&c, 1))
        out += hex16(q.unicode());
    return out;
}

} // namespace

// Returns the number of glyphs given text, 0 when there was nothing to add, and -1 when the file
// could not be read, understood or written. The file is replaced in the last step, so the earlier
// returns leave it as it was.
int AddTextOfRareGlyphs(const QString &pdfFile, const QSet<char32_t> &printed)
{
    QFile in(pdfFile);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = in.readAll();
    in.close();
    PdfFile pdf;
    if (!pdf.load(data))
        return -1;

    // A QMap keeps the object numbers ascending, and the update's table and objects are written in
    // that order.
    QMap<int, QByteArray> newMaps;   // ToUnicode object -> its new content
    int given = 0;
    for (int n : pdf.objects()) {
        const QByteArray font = pdf.dictionary(n);
        if (!font.contains("/Type0"))
            continue;
        const int toUnicode = reference(font, "/ToUnicode");
        const int descendant = reference(font, "/DescendantFonts");
        // Follows the font to its descendant, that one's descriptor and the embedded TrueType
        // file. A missing link gives -1, which is passed down the chain, and the font is skipped.
        const int descriptor = descendant < 0 ? -1 : reference(pdf.dictionary(descendant), "/FontDescriptor");
        const int file = descriptor < 0 ? -1 : reference(pdf.dictionary(descriptor), "/FontFile2");
        // With the identity mapping a character identifier is the glyph number itself. The codes
        // in the map can therefore be compared with glyph numbers further down.
        if (toUnicode < 0 || file < 0 || !pdf.dictionary(descendant).contains("/CIDToGIDMap /Identity"))
            continue;
        const auto cmap = pdf.stream(toUnicode);
        const auto embedded = pdf.stream(file);
        // A font of another kind is merely skipped, but a stream that cannot be read ends the run
        // before anything is written.
        if (!cmap || !embedded)
            return -1;
        const QHash<QByteArray, QByteArray> t = sfntTables(*embedded);
        Glyphs subset;
        if (!subset.init(t.value("head"), t.value("maxp"), t.value("hhea"), t.value("hmtx"), t.value("loca"),
                         t.value("glyf")))
            continue;
        const QSet<int> mapped = mappedCodes(*cmap);
        QList<int> missing;
        // Starts at 1 because glyph 0 is the font's sign for a missing character and has no text
        // of its own.
        for (int g = 1; g < subset.count(); ++g)
            if (!mapped.contains(g))
                missing << g;
        if (missing.isEmpty())
            continue;
        // The writer keeps the face's own name table in the subset.
        const QString family = familyName(t.value("name"));
        const Face *f = family.isEmpty() || printed.isEmpty() ? nullptr : face(family);
        if (!f)
            continue;
        // The face's glyphs of the characters printed: the only ones a
        // missing glyph can be.
        QHash<int, Candidate> candidates;
        for (char32_t c : printed) {
            if (!f->raw.supportsCharacter(uint(c)))
                continue;
            const QList<quint32> g = f->raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            // Keeps characters that the face draws with exactly one glyph; 0 would be the
            // missing-character glyph. Characters that share a glyph end up in the same candidate.
            if (g.size() == 1 && g[0] != 0)
                candidates[int(g[0])].characters << c;
        }
        // The order of a QSet varies between runs. Sorting makes the choice among characters of
        // one glyph repeatable.
        for (Candidate &c : candidates)
            std::sort(c.characters.begin(), c.characters.end());
        // Converts the face's units to those of the subset: 1000 units per em against 2048 gives
        // about 0.488.
        const double scale = double(subset.unitsPerEm()) / f->glyphs.unitsPerEm();
        QList<QByteArray> entries;
        for (int g : missing) {
            Outline e;
            // Empty and composite glyphs have no outline of their own to compare and stay without
            // text.
            if (!subset.read(g, &e, true))
                continue;
            // 0 means that no candidate fits or that more than one does; the glyph then gets no
            // entry, since no text is better than wrong text. A match for glyph 18 reads "<0012>
            // <D83DDE00>".
            if (const char32_t c = characterOf(*f, candidates, e, subset.advance(g), scale))
                entries << '<' + hex16(g) + "> <" + utf16Hex(c) + ">\n";
        }
        if (entries.isEmpty())
            continue;
        // Blocks of at most 100 entries.
        QByteArray blocks;
        // 250 entries become blocks of 100, 100 and 50, each headed by its own count.
        for (qsizetype i = 0; i < entries.size(); i += 100) {
            const QList<QByteArray> block = entries.mid(i, 100);
            blocks += QByteArray::number(block.size()) + " beginbfchar\n" + block.join() + "endbfchar\n";
        }
        QByteArray map = *cmap;
        // The entries have to stand inside the map, so they go in just before its closing keyword.
        // The text already in the map is kept.
        const qsizetype end = map.lastIndexOf("endcmap");
        if (end < 0)
            continue;
        map.insert(end, blocks);
        newMaps.insert(toUnicode, map);
        given += int(entries.size());
    }
    if (newMaps.isEmpty())
        return 0;

    // An update at the end of the file: the new maps and their cross-reference table.
    static const QRegularExpression rootRe(QStringLiteral(R"(/Root\s+\d+\s+\d+\s+R)"));
    static const QRegularExpression infoRe(QStringLiteral(R"(/Info\s+\d+\s+\d+\s+R)"));
    static const QRegularExpression sizeRe(QStringLiteral(R"(/Size\s+(\d+))"));
    const QString trailer = QString::fromLatin1(pdf.trailer());
    const auto root = rootRe.match(trailer), info = infoRe.match(trailer), size = sizeRe.match(trailer);
    // A trailer without /Root or /Size cannot be continued. /Info is optional and is carried over
    // when present.
    if (!root.hasMatch() || !size.hasMatch())
        return -1;
    QByteArray out = data;
    if (!out.endsWith('\n'))
        out += '\n';
    QByteArray table = "xref\n";
    for (auto it = newMaps.cbegin(); it != newMaps.cend(); ++it) {
        // The size of `out` is the offset at which the object is about to be written, so this line
        // must come before the object is appended. An entry is exactly 20 bytes long, as the
        // format demands, including the space before the line end.
        table += QByteArray::number(it.key()) + " 1\n" + QByteArray::number(out.size()).rightJustified(10, '0')
                 + " 00000 n \n";
        // Reuses the old object number, so the font's reference now leads to the new map without a
        // change to the font. The map is stored uncompressed, and /Length counts its bytes without
        // the line end before "endstream".
        out += QByteArray::number(it.key()) + " 0 obj\n<< /Length " + QByteArray::number(it.value().size())
               + " >>\nstream\n" + it.value() + "\nendstream\nendobj\n";
    }
    // Taken before the table is appended: this is the offset that "startxref" has to name.
    const qsizetype xref = out.size();
    // /Size stays the same because the update adds no new object numbers. /Prev names the former
    // newest table, through which readers find all the objects that did not change.
    out += table + "trailer\n<< /Size " + size.captured(1).toLatin1() + ' ' + root.captured(0).toLatin1() + ' '
           + (info.hasMatch() ? info.captured(0).toLatin1() + ' ' : QByteArray()) + "/Prev "
           + QByteArray::number(pdf.newestXref()) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the finished PDF as it was.
    QSaveFile save(pdfFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        return -1;
    return given;
}
