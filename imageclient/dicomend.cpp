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

bool Upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

bool Is(const unsigned char *vr, const char *name) { return vr[0] == name[0] && vr[1] == name[1]; }

// Value representations whose length takes 4 bytes after 2 reserved ones.
bool LongForm(const unsigned char *vr)
{
    for (const char *name : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
        if (Is(vr, name))
            return true;
    return false;
}

bool ShortForm(const unsigned char *vr)
{
    for (const char *name : {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN", "SH",
                             "SL", "SS", "ST", "TM", "UI", "UL", "US"})
        if (Is(vr, name))
            return true;
    return false;
}

} // namespace

void DicomEndTracker::reset() { *this = DicomEndTracker(); }

quint16 DicomEndTracker::u16(int at, bool big) const
{
    return big ? quint16(head_[at] << 8 | head_[at + 1]) : quint16(head_[at + 1] << 8 | head_[at]);
}

quint32 DicomEndTracker::u32(int at, bool big) const
{
    if (big)
        return quint32(head_[at]) << 24 | quint32(head_[at + 1]) << 16 | quint32(head_[at + 2]) << 8 | head_[at + 3];
    return quint32(head_[at + 3]) << 24 | quint32(head_[at + 2]) << 16 | quint32(head_[at + 1]) << 8 | head_[at];
}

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
            for (qint64 i = 0; i < take; ++i)
                if (fed_ + i >= kPreamble)
                    magic_[fed_ + i - kPreamble] = data[i];
            fed_ += take;
            data += take;
            size -= take;
            if (fed_ == kHead)
                phase_ = std::memcmp(magic_, "DICM", 4) == 0 ? Phase::Walk : Phase::NoDicom;
            break;
        }
        case Phase::Walk: {
            if (skip_ > 0) {
                const qint64 take = qint64(std::min<quint64>(quint64(size), skip_));
                if (capture_ && syntax_.size() < 64)
                    syntax_.append(data, int(std::min<qint64>(take, 64 - syntax_.size())));
                skip_ -= quint64(take);
                if (skip_ == 0)
                    capture_ = false;
                fed_ += take;
                data += take;
                size -= take;
                break;
            }
            const qint64 take = std::min<qint64>(size, headNeed_ - headHave_);
            std::memcpy(head_ + headHave_, data, size_t(take));
            headHave_ += int(take);
            fed_ += take;
            data += take;
            size -= take;
            if (headHave_ == headNeed_)
                parseHeader();
            break;
        }
        }
    }
}

// The data set's encoding after the file meta group, from its transfer syntax.
bool DicomEndTracker::startDataSet()
{
    QByteArray uid = syntax_;
    while (!uid.isEmpty() && (uid.endsWith('\0') || uid.endsWith(' ')))
        uid.chop(1);
    if (uid == "1.2.840.10008.1.2") {
        dataExplicit_ = false;
    } else if (uid == "1.2.840.10008.1.2.2") {
        dataBig_ = true;
    } else if (uid == "1.2.840.10008.1.2.1.99" || uid == "1.2.840.10008.1.2.4.95"
               || !uid.startsWith("1.2.840.10008.1.2.")) {
        return false;   // deflated, or no syntax this walk knows
    }
    meta_ = false;
    return true;
}

void DicomEndTracker::parseHeader()
{
    // The file meta group is explicit little endian; the first element of
    // another group begins the data set.
    if (stack_.empty() && meta_ && u16(0, false) != 0x0002 && !startDataSet()) {
        phase_ = Phase::Unwalkable;
        return;
    }
    const bool inFrame = !stack_.empty();
    const bool ex = inFrame ? stack_.back().explicitVr : (meta_ || dataExplicit_);
    const bool big = inFrame ? stack_.back().bigEndian : (!meta_ && dataBig_);
    const quint16 group = u16(0, big);
    const quint16 element = u16(2, big);

    if (group == 0xFFFE) {   // items and delimiters: tag and length, no VR
        const quint32 length = u32(4, big);
        headHave_ = 0;
        headNeed_ = 8;
        if (!inFrame) {
            phase_ = Phase::Unwalkable;
            return;
        }
        const Frame frame = stack_.back();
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
        return;
    }
    if (inFrame && stack_.back().sequence) {   // a sequence holds items only
        phase_ = Phase::Unwalkable;
        return;
    }
    quint32 length = 0;
    const unsigned char *vr = head_ + 4;
    if (ex) {
        if (!Upper(vr[0]) || !Upper(vr[1])) {
            phase_ = Phase::Unwalkable;
            return;
        }
        if (LongForm(vr)) {
            if (headNeed_ == 8) {
                headNeed_ = 12;   // 2 reserved bytes and a 4-byte length follow
                return;
            }
            length = u32(8, big);
        } else if (ShortForm(vr)) {
            length = u16(6, big);
        } else {
            phase_ = Phase::Unwalkable;
            return;
        }
    } else {
        length = u32(4, big);
    }
    headHave_ = 0;
    headNeed_ = 8;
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
        return;
    }
    skip_ = length;
    if (meta_ && !inFrame && group == 0x0002 && element == 0x0010) {
        syntax_.clear();
        capture_ = length > 0;
    }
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
    return read.good() && stream.eos();
}
