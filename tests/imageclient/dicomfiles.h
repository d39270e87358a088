#pragma once
// DICOM files written by the tests with DCMTK (and OpenJPEG for JPEG 2000).
#include <QString>
#include <vector>
#include <cstdint>

struct TestImage {
    int rows = 512;
    int columns = 512;
    int frames = 1;
    int bits = 16;                 // 8 or 16 (bits allocated and stored)
    QString photometric = QStringLiteral("MONOCHROME2");   // MONOCHROME1, RGB
    std::vector<std::uint16_t> samples;   // rows x columns x samples x frames, interleaved
    bool withWindow = false;
    double center = 0;
    double width = 0;
    double spacing = 0;            // Pixel Spacing in mm (both), 0 none
    int samplesPerPixel() const { return photometric == QStringLiteral("RGB") ? 3 : 1; }
};

// A 16-bit ramp across: value x * 8, window 2048 / 4096, 0.5 mm pixels.
TestImage Ramp16(int rows = 512, int columns = 512);
// Frame f of n differs: value (x + y + f * 40) % 256, 8 bits.
TestImage Frames8(int frames, int rows = 64, int columns = 64);
// An RGB image: red across, green down, blue 77.
TestImage Rgb8(int rows = 64, int columns = 64);

// Transfer syntaxes the tests write.
enum class Syntax { Native, Deflate, JpegLossless, JpegBaseline, JpegLs, Rle, J2kLossless, J2kLossy, Mpeg2 };

// Writes the image as a DICOM file; false when the encoder refused.
bool WriteDicom(const QString &path, const TestImage &image, Syntax syntax = Syntax::Native);
// The decoded samples of a DICOM file (any syntax a registered decoder reads).
bool ReadSamples(const QString &path, std::vector<std::uint16_t> *samples);
