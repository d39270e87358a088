#include "demoimages.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

enum class Weighting { T1, T2 };

double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Inside (1) to outside (0) of a boundary at distance 0, softened over `w`.
double Inside(double distance, double w = 0.012)
{
    return 1 - Smooth(-w, w, distance);
}

double Mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Reproducible noise in -1..1 per pixel and seed.
double Noise(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 32767.5 - 1.0;
}

// Distance to an ellipse's edge in its own units (negative inside).
double Ellipse(double u, double v, double cu, double cv, double a, double b)
{
    const double du = (u - cu) / a, dv = (v - cv) / b;
    return std::sqrt(du * du + dv * dv) - 1;
}

// An axial head slice; `level` 0..1 moves from the ventricles' bodies down
// toward the basal ganglia (smaller ventricles, the lesion larger).
double Head(double u, double v, Weighting w, double level)
{
    const bool t2 = w == Weighting::T2;
    const double r = Ellipse(u, v, 0, 0.02, 0.76, 0.9) + 1;   // 1 at the scalp's outer edge
    const double theta = std::atan2(v, u);
    double value = 0;
    value = Mix(value, 0.82, Inside(r - 1.0));                 // scalp and fat
    value = Mix(value, 0.06, Inside(r - 0.945));               // skull
    value = Mix(value, t2 ? 0.9 : 0.14, Inside(r - 0.905));    // CSF around the brain
    // Cortex with its folds, white matter inside.
    const double fold = 0.025 * std::sin(13 * theta + 2 * std::sin(5 * theta)) + 0.012 * std::sin(29 * theta);
    value = Mix(value, t2 ? 0.56 : 0.44, Inside(r - 0.875 - fold));
    value = Mix(value, t2 ? 0.42 : 0.62, Inside(r - 0.76 - fold * 1.4, 0.03));
    // Sulci: thin CSF lines running in from the surface.
    const double sulcus = std::abs(std::sin(13 * theta + 2 * std::sin(5 * theta)));
    const double inBrain = 1 - Smooth(0.86, 0.89, r);
    value = Mix(value, t2 ? 0.8 : 0.2, (1 - Smooth(0.0, 0.12, sulcus)) * Smooth(0.76, 0.84, r) * inBrain * 0.7);
    // Midline fissure, front and back.
    value = Mix(value, t2 ? 0.85 : 0.18,
                (1 - Smooth(0.004, 0.012, std::abs(u))) * Smooth(0.3, 0.42, std::abs(v - 0.02)) * inBrain);
    // Lateral ventricles: two curved shapes beside the midline.
    const double vh = Mix(0.28, 0.16, level), vw = Mix(0.075, 0.05, level);
    for (double side : {-1.0, 1.0}) {
        const double bend = 0.06 * (v + 0.05) * (v + 0.05) / 0.09;
        value = Mix(value, t2 ? 0.92 : 0.12, Inside(Ellipse(u, v, side * (0.11 + bend), -0.02, vw, vh), 0.05));
    }
    // Basal ganglia: slightly darker grey nuclei.
    for (double side : {-1.0, 1.0})
        value = Mix(value, t2 ? 0.5 : 0.5, 0.6 * Inside(Ellipse(u, v, side * 0.24, 0.1, 0.07, 0.14), 0.06));
    // The lesion, in the patient's left basal ganglia (the image's right).
    const double lesion = Ellipse(u, v, 0.27, 0.08, Mix(0.05, 0.085, level), Mix(0.06, 0.1, level))
                          + 0.12 * std::sin(3 * std::atan2(v - 0.08, u - 0.27) + 1);
    value = Mix(value, t2 ? 0.88 : 0.28, Inside(lesion, 0.12));
    return value;
}

// A sagittal slice of the cervical spine: anterior to the left, the skull
// base at the top.
double Spine(double u, double v, Weighting w)
{
    const bool t2 = w == Weighting::T2;
    // The neck's outline: the throat curves in below the chin.
    const double front = -0.72 + 0.1 * std::exp(-std::pow((v - 0.1) / 0.35, 2));
    const double back = 0.78 - 0.08 * std::exp(-std::pow((v - 0.2) / 0.4, 2));
    const double neck = std::max(front - u, u - back);
    double value = 0;
    value = Mix(value, 0.72, Inside(neck, 0.03));                      // skin and fat
    value = Mix(value, t2 ? 0.3 : 0.36, Inside(neck + 0.05, 0.04));   // muscle
    value = Mix(value, 0.05, Inside(Ellipse(u, v, front + 0.16, 0.15, 0.05, 0.85), 0.03));   // airway
    // Brainstem and cerebellum above the canal, the occipital bone behind.
    value = Mix(value, t2 ? 0.55 : 0.5, Inside(Ellipse(u, v, 0.28, -1.02, 0.42, 0.3), 0.04));
    value = Mix(value, 0.1, Inside(Ellipse(u, v, 0.55, -0.72, 0.2, 0.05), 0.02));
    // Spinous processes behind the canal.
    for (int k = 0; k < 7; ++k) {
        const double cv = -0.62 + k * 0.22;
        value = Mix(value, t2 ? 0.36 : 0.5,
                    Inside(Ellipse(u, v, 0.42 + 0.015 * k, cv + 0.06, 0.15 - 0.008 * k, 0.04), 0.02));
    }
    // Spinal canal: CSF, then the cord, pressed at the degenerated levels.
    double press = 0;
    for (int k : {1, 2, 3})
        press += 0.03 * std::exp(-std::pow((v - (-0.62 + k * 0.22 + 0.11)) / 0.035, 2));
    value = Mix(value, t2 ? 0.9 : 0.16, Inside(std::abs(u - 0.15) - 0.08, 0.015) * Smooth(-0.95, -0.85, v));
    value = Mix(value, t2 ? 0.5 : 0.48,
                Inside(std::abs(u - 0.15 - press) - 0.04 + press * 0.4, 0.012) * Smooth(-1.0, -0.9, v));
    // Vertebral bodies C2..T1 with rounded corners, the discs between them.
    for (int k = 0; k < 7; ++k) {
        const double cv = -0.62 + k * 0.22;
        const double hh = k == 0 ? 0.13 : 0.078;   // C2 with its dens is taller
        const double du = std::abs(u + 0.16) - 0.13, dv = std::abs(v - cv + (k == 0 ? 0.05 : 0)) - hh;
        const double body = std::hypot(std::max(du, 0.0), std::max(dv, 0.0)) + std::min(std::max(du, dv), 0.0) - 0.02;
        value = Mix(value, 0.1, Inside(body, 0.008));   // cortical bone
        const double marrow = t2 ? 0.44 : 0.62;
        value = Mix(value, marrow * (0.9 + 0.1 * std::sin(37 * v + 11 * u) * std::sin(23 * u - 5 * v)),
                    Inside(body + 0.012, 0.008));
        if (k < 6) {
            const bool worn = k >= 1 && k <= 3;   // C3/4, C4/5, C5/6
            const double dc = cv + 0.11;
            const double bulge = worn ? 0.045 : 0.0;
            const double disc = Ellipse(u, v, -0.16 + bulge / 2, dc, 0.15 + bulge / 2, 0.022);
            value = Mix(value, t2 ? (worn ? 0.28 : 0.74) : 0.4, Inside(disc, 0.08));
        }
    }
    return value;
}

QImage Draw(const std::function<double(double, double)> &slice, std::uint32_t seed)
{
    constexpr int kSize = 256, kSub = 2;
    QImage image(kSize, kSize, QImage::Format_Grayscale8);
    for (int y = 0; y < kSize; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < kSize; ++x) {
            double sum = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double u = ((x + (sx + 0.5) / kSub) / kSize) * 2 - 1;
                    const double v = ((y + (sy + 0.5) / kSub) / kSize) * 2 - 1;
                    sum += slice(u * 1.1, v * 1.1);
                }
            double value = sum / (kSub * kSub);
            // MR noise: some on the tissue, a faint floor on the background.
            value += 0.035 * Noise(std::uint32_t(x), std::uint32_t(y), seed) * (0.4 + value);
            value = std::max(value, 0.02 + 0.02 * std::abs(Noise(std::uint32_t(y), std::uint32_t(x), seed + 7)));
            row[x] = uchar(std::clamp(int(std::lround(value * 235)), 0, 255));
        }
    }
    return image;
}

QByteArray Jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    return writer.write(image) ? bytes : QByteArray();
}

// The DICOM file of a demo image below the local DICOM folder, as the image
// list names it: "\<patient id>\MR.<SOP instance UID>.dcm".
QString Reference(const QString &patientId, int study, int series, int image, int frame)
{
    return QStringLiteral("\\%1\\MR.1.2.826.0.1.3680043.9.7001.%2.%3.%4.dcm|%5")
        .arg(patientId)
        .arg(study)
        .arg(series)
        .arg(image)
        .arg(frame);
}

} // namespace

QList<DemoKeyImage> DemoKeyImages()
{
    QList<DemoKeyImage> out;
    // Report 3: cervical spine, T1 and T2 of the middle sagittal slice.
    out.append({3, 1, Reference(QStringLiteral("MR1005"), 1005, 1, 2, 1),
                Jpeg(Draw([](double u, double v) { return Spine(u, v, Weighting::T1); }, 31))});
    out.append({3, 2, Reference(QStringLiteral("MR1005"), 1005, 2, 2, 1),
                Jpeg(Draw([](double u, double v) { return Spine(u, v, Weighting::T2); }, 32))});
    // Report 4: head, two levels in T1 and T2 through the lesion.
    int slot = 1;
    for (Weighting w : {Weighting::T1, Weighting::T2})
        for (int image : {2, 3}) {
            const double level = image == 2 ? 0.3 : 0.8;
            out.append({4, slot, Reference(QStringLiteral("MR1003"), 1003, w == Weighting::T1 ? 1 : 2, image, 1),
                        Jpeg(Draw([w, level](double u, double v) { return Head(u, v, w, level); },
                                  std::uint32_t(40 + slot)))});
            ++slot;
        }
    return out;
}
