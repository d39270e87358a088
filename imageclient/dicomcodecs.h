#pragma once
// The decoders of compressed DICOM pixel data, registered once per program:
// DCMTK's JPEG (baseline, extended, lossless), JPEG-LS and RLE decoders, and
// our JPEG 2000 decoder on OpenJPEG (DCMTK as packaged has none), so that
// every DICOM file is read on one path. Deflate is DCMTK's own, through zlib.
#include <QByteArray>
#include <QString>

void RegisterDicomCodecs();

// Decodes one JPEG 2000 code stream (or JP2 file) into interleaved samples of
// `bytesPerSample` (1 or 2, little-endian in memory order of the host) for an
// image of rows x columns x samples; false with `error` set when the stream
// cannot be decoded or its size differs. `out` must hold the whole frame.
bool DecodeJpeg2000(const unsigned char *data, size_t size, int rows, int columns, int samples,
                    int bytesPerSample, unsigned char *out, QString *error);
