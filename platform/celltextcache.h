#pragma once
// One line of text drawn in a box exactly as QPainter::drawText(box, alignment
// | Qt::TextSingleLine, text) draws it, with the text's layout kept for the
// next time: grids repaint the same cell texts over and over, and laying them
// out (shaping) is about half of a cell's cost.
#include <QFont>
#include <QRect>
#include <QString>
#include <list>
#include <memory>
#include <unordered_map>

class QPainter;
class QTextLayout;

class CellTextCache {
public:
    CellTextCache();
    ~CellTextCache();

    // In the painter's font and pen; the painter's clip may be narrowed.
    void Draw(QPainter *p, const QRect &box, Qt::Alignment align, const QString &text);

private:
    const QTextLayout &Get(const QString &text, const QFont &font, int dpiX, int dpiY);

    struct Face {
        QFont font;
        int dpiX, dpiY;   // a layout is for one resolution
        std::unordered_map<QString, std::unique_ptr<QTextLayout>> texts;
    };
    std::list<Face> faces_;
    int count_ = 0;
};
