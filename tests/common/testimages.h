#pragma once
// Pictures as the database stores them, made on the fly for tests.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// The JPEG bytes of a `width` x `height` picture of one colour.
inline QByteArray SolidJpeg(int width, int height, const QColor &colour)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes;
}
