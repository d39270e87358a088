#pragma once
// Where a DICOM file ends, told from its bytes as they pass. The image file
// exchange ends each reply with a marker that a file may hold itself; a DICOM
// file's own structure says whether the bytes before a marker are the whole
// file. No widgets.
#include <QByteArray>
#include <QtGlobal>

#include <vector>

// Follows a file's bytes in order and reads only the element headers, skipping
// every value, so it costs next to nothing beside receiving them (DCMTK's full
// parse takes longer than fetching a small file). What it cannot follow (a
// deflated data set, a structure it does not recognise) it leaves to DCMTK.
class DicomEndTracker {
public:
    enum class Verdict {
        NoDicom,   // no preamble and "DICM" (or fewer than 132 bytes so far)
        Whole,     // the data set ends exactly at the last byte fed
        Cut,       // the last byte fed is inside an element or a sequence
        Unknown,   // ask DicomFileIsWhole
    };

    void reset();
    void feed(const char *data, qint64 size);
    Verdict verdict() const;
    qint64 size() const { return fed_; }

private:
    struct Frame {
        bool sequence;   // a sequence of undefined length (else an item of undefined length)
        bool explicitVr;
        bool bigEndian;
    };
    enum class Phase { Preamble, Walk, NoDicom, Unwalkable };

    // Reads the header at `h` (`have` bytes at hand, 8 or more) and returns
    // its length, or 0 when it needs more bytes or the walk cannot go on.
    int parseHeader(const unsigned char *h, int have);
    bool startDataSet();

    Phase phase_ = Phase::Preamble;
    qint64 fed_ = 0;
    char magic_[4] = {};
    unsigned char head_[12] = {};
    int headHave_ = 0;       // bytes of a divided header gathered so far
    quint64 skip_ = 0;        // value bytes still to pass
    bool meta_ = true;        // still in the file meta group
    bool capture_ = false;    // the value passing is the transfer syntax
    QByteArray syntax_;
    bool dataExplicit_ = true;
    bool dataBig_ = false;
    std::vector<Frame> stack_;
};

// DCMTK's word on the file at `path` (a name DCMTK can open): true when it
// reads as a DICOM file whose data set ends exactly at the file's end.
bool DicomFileIsWhole(const QByteArray &path);
