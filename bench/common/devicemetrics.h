#pragma once
// Recording a print pass as it measures on a real printer.
#include "reportsurface.h"

#include <QFontMetricsF>
#include <QPaintDevice>

// Makes `rec` measure texts with `device`'s own font metrics, in millimetres
// at `dpmm` device pixels per millimetre. `device` must outlive the pass.
inline void MeasureOnDevice(RecordingSurface &rec, const QPaintDevice *device, double dpmm)
{
    rec.setMetrics(
        [device, dpmm](const SurfaceFont &f, const QString &t) {
            return QFontMetricsF(ToQFont(f), device).horizontalAdvance(t) / dpmm;
        },
        [device, dpmm](const SurfaceFont &f, const QString &) {
            return QFontMetricsF(ToQFont(f), device).height() / dpmm;
        });
}
