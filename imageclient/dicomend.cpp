/*
 * Walks a DICOM stream header by header, passing over values, to tell whether the bytes so far
 * stop where a data set may end. feed() drives a phase machine: it checks the mark after the
 * preamble, then parseHeader() turns a header into a count of bytes to skip or a change to the
 * stack of open sequences and items. This state outlives a call, so the input may be cut at any
 * byte, and verdict() just reads it. DicomFileIsWhole() puts the same question to DCMTK's parser
 * for a file on disk.
 */
#include "dicomend.h"

#include "dicomcodecs.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kPreamble = 128;
constexpr qint64 kHead = kPreamble + 4;   // preamble and "DICM"
constexpr quint32 kUndefined = 0xFFFFFFFFu;

constexpr int Code(const char *name) { return name[0] << 8 | name[1]; }

bool Is(const unsigned char *vr, const char *name) { return (vr[0] << 8 | vr[1]) == Code(name); }

// The length form of each value representation by its two letters: 0 none
// known, 1 a 2-byte length, 2 a 4-byte length after 2 reserved bytes.
struct VrForms {
    // Indexed by first letter times 26 plus second: "AE" is 0 * 26 + 4 = 4. Pairs not listed below
    // keep 0.
    unsigned char form[26 * 26] = {};
    constexpr VrForms()
    {
        for (const char *name : {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN", "SH",
                                 "SL", "SS", "ST", "TM", "UI", "UL", "US"})
            form[(name[0] - 'A') * 26 + (name[1] - 'A')] = 1;
        for (const char *name : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
            form[(name[0] - 'A') * 26 + (name[1] - 'A')] = 2;
    }
};
constexpr VrForms kVrForms;

int Form(const unsigned char *vr)
{
    // As unsigned, a byte below 'A' wraps to a huge number, so the one test against 26 also
    // rejects spaces, digits and zero bytes before the table is indexed.
    const unsigned a = vr[0] - 'A', b = vr[1] - 'A';
    return a < 26 && b < 26 ? kVrForms.form[a * 26 + b] : 0;
}

} // namespace

void DicomEndTracker::reset() { *this = DicomEndTracker(); }

namespace {

quint16 U16(const unsigned char *p, bool big) { return big ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]); }

quint32 U32(const unsigned char *p, bool big)
{
    if (big)
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

} // namespace

void DicomEndTracker::feed(const char *data, qint64 size)
{
    while (size > 0) {
        switch (phase_) {
        case Phase::NoDicom:
        case Phase::Unwalkable:
            fed_ += size;
            return;
        case Phase::Preamble: {
            const qint64 take = std::min(size, kHead - fed_);
            if (fed_ + take > kPreamble) {   // bytes of "DICM" among them
                // With 130 bytes fed and 2 taken, from is 130: they go to magic_ + 2, read from
                // data + 0. A first chunk of 200 gives from = 128 and copies the 4 bytes at data +
                // 128.
                const qint64 from = std::max(fed_, kPreamble);
                std::memcpy(magic_ + (from - kPreamble), data + (from - fed_), size_t(fed_ + take - from));
            }
            fed_ += take;
            data += take;
            size -= take;
            if (fed_ == kHead)
                phase_ = std::memcmp(magic_, "DICM", 4) == 0 ? Phase::Walk : Phase::NoDicom;
            break;
        }
        case Phase::Walk: {
            if (capture_) {   // the transfer syntax's value
                const qint64 take = qint64(std::min<quint64>(quint64(size), skip_));
                // At most 64 bytes are kept, whatever length the header claims; the others are
                // passed and counted.
                if (syntax_.size() < 64)
                    syntax_.append(data, int(std::min<qint64>(take, 64 - syntax_.size())));
                skip_ -= quint64(take);
                capture_ = skip_ > 0;
                fed_ += take;
                data += take;
                size -= take;
                break;
            }
            // Values passed over and whole headers read in place, in one go.
            const char *const start = data;
            while (size > 0 && phase_ == Phase::Walk && !capture_) {
                if (skip_ > 0) {
                    const qint64 take = qint64(std::min<quint64>(quint64(size), skip_));
                    skip_ -= quint64(take);
                    data += take;
                    size -= take;
                } else if (headHave_ == 0 && size >= 12) {
                    // Twelve bytes are the longest header, so a 0 here cannot mean that more are
                    // needed: the phase is then Unwalkable, which ends this loop.
                    const int used = parseHeader(reinterpret_cast<const unsigned char *>(data), 12);
                    data += used;
                    size -= used;
                } else {
                    break;
                }
            }
            fed_ += data - start;
            if (size == 0 || phase_ != Phase::Walk || capture_ || skip_ > 0)
                break;
            // A header divided between arrivals: gathered first.
            const int want = headHave_ < 8 ? 8 : 12;
            // Eight bytes first, since a delimiter or a short header may be the last thing in the
            // file and a wait for 12 would leave it unread. If 5 bytes are left over, 3 more
            // complete the 8; for an "OB" header parseHeader() then returns 0, and the next round
            // gathers 4 more.
            const qint64 take = std::min<qint64>(size, want - headHave_);
            std::memcpy(head_ + headHave_, data, size_t(take));
            headHave_ += int(take);
            fed_ += take;
            data += take;
            size -= take;
            if (headHave_ == want && parseHeader(head_, headHave_) > 0)
                headHave_ = 0;
            break;
        }
        }
    }
}

// The data set's encoding after the file meta group, from its transfer syntax.
bool DicomEndTracker::startDataSet()
{
    // Values have an even length, so a UID may carry a padding byte that would defeat the
    // comparisons.
    QByteArray uid = syntax_;
    while (!uid.isEmpty() && (uid.endsWith('\0') || uid.endsWith(' ')))
        uid.chop(1);
    if (uid == "1.2.840.10008.1.2") {
        dataExplicit_ = false;
    } else if (uid == "1.2.840.10008.1.2.2") {
        // Big endian is explicit too, so dataExplicit_ keeps its default. A compressed syntax that
        // matches no branch is walked as explicit little endian.
        dataBig_ = true;
    } else if (uid == "1.2.840.10008.1.2.1.99" || uid == "1.2.840.10008.1.2.4.95"
               || !uid.startsWith("1.2.840.10008.1.2.")) {
        return false;   // deflated, or no syntax this walk knows
    }
    meta_ = false;
    return true;
}

int DicomEndTracker::parseHeader(const unsigned char *h, int have)
{
    // The file meta group is explicit little endian; the first element of
    // another group begins the data set.
    if (stack_.empty() && meta_ && U16(h, false) != 0x0002 && !startDataSet()) {
        phase_ = Phase::Unwalkable;
        return 0;
    }
    const bool inFrame = !stack_.empty();
    const bool ex = inFrame ? stack_.back().explicitVr : (meta_ || dataExplicit_);
    const bool big = inFrame ? stack_.back().bigEndian : (!meta_ && dataBig_);
    const quint16 group = U16(h, big);
    const quint16 element = U16(h + 2, big);

    if (group == 0xFFFE) {   // items and delimiters: tag and length, no VR
        const quint32 length = U32(h + 4, big);
        // A sequence of known length is skipped as one value, so an item tag outside an open frame
        // does not belong here.
        if (!inFrame) {
            phase_ = Phase::Unwalkable;
            return 0;
        }
        const Frame frame = stack_.back();
        // Frames alternate: a sequence holds items, an item holds elements. An item of known
        // length is skipped whole; an open one is pushed with its sequence's encoding and closed
        // by its own delimiter.
        if (element == 0xE000 && frame.sequence) {
            if (length == kUndefined)
                stack_.push_back({false, frame.explicitVr, frame.bigEndian});
            else
                skip_ = length;
        } else if ((element == 0xE00D && !frame.sequence) || (element == 0xE0DD && frame.sequence)) {
            stack_.pop_back();
        } else {
            phase_ = Phase::Unwalkable;
        }
        return 8;
    }
    if (inFrame && stack_.back().sequence) {   // a sequence holds items only
        phase_ = Phase::Unwalkable;
        return 0;
    }
    quint32 length = 0;
    int used = 8;
    const unsigned char *vr = h + 4;
    if (ex) {
        switch (Form(vr)) {
        case 1:
            length = U16(h + 6, big);
            break;
        case 2:
            // Nothing but meta_ and the encoding may have changed by now, as the same header is
            // parsed again from the start once 12 bytes are there.
            if (have < 12)
                return 0;   // 2 reserved bytes and a 4-byte length follow
            length = U32(h + 8, big);
            used = 12;
            break;
        default:
            phase_ = Phase::Unwalkable;
            return 0;
        }
    } else {
        length = U32(h + 4, big);
    }
    if (length == kUndefined) {
        // A sequence, or encapsulated pixel data (items of fragments); the
        // items of an unknown VR are implicit little endian.
        if (!ex)
            stack_.push_back({true, false, big});
        else if (Is(vr, "SQ") || Is(vr, "OB") || Is(vr, "OW"))
            stack_.push_back({true, true, big});
        else if (Is(vr, "UN"))
            stack_.push_back({true, false, false});
        else
            phase_ = Phase::Unwalkable;
        return used;
    }
    skip_ = length;
    if (meta_ && !inFrame && group == 0x0002 && element == 0x0010) {
        syntax_.clear();
        capture_ = length > 0;
    }
    return used;
}

DicomEndTracker::Verdict DicomEndTracker::verdict() const
{
    switch (phase_) {
    case Phase::Preamble:
    case Phase::NoDicom:
        return Verdict::NoDicom;
    case Phase::Unwalkable:
        return Verdict::Unknown;
    case Phase::Walk:
        break;
    }
    // A header half gathered, a value not yet passed or an open frame means Cut, as does a file
    // ending right after "DICM". The gap between two top-level elements counts as Whole, so the
    // answer matters where the caller expects the end.
    return fed_ > kHead && headHave_ == 0 && skip_ == 0 && stack_.empty() ? Verdict::Whole : Verdict::Cut;
}

bool DicomFileIsWhole(const QByteArray &path)
{
    RegisterDicomCodecs();   // also keeps DCMTK's log quiet: a cut file is expected here
    DcmInputFileStream stream(path.constData());
    if (!stream.good())
        return false;
    DcmFileFormat file;
    file.transferInit();
    // Values longer than this are passed over, not read.
    const OFCondition read = file.read(stream, EXS_Unknown, EGL_noChange, 256);
    file.transferEnd();
    // A read without error is not enough: bytes left in the stream mean that the data set ended
    // before the file did.
    return read.good() && stream.eos();
}
