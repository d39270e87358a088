#include "celltextcache.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {
constexpr int kLimit = 4096;   // texts kept; a grid scrolled through many rows starts over

// The texts laid out here: one line with no blank at either end. For these
// the painter's own placing is what Draw repeats; the rest go to the painter.
bool Suits(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.category() == QChar::Separator_Line
            || ch.category() == QChar::Separator_Paragraph)
            return false;
    return true;
}
}  // namespace

CellTextCache::CellTextCache() = default;
CellTextCache::~CellTextCache() = default;

void CellTextCache::Draw(QPainter *p, const QRect &box, Qt::Alignment align, const QString &text)
{
    if (!Suits(text)) {
        p->drawText(box, static_cast<int>(align) | Qt::TextSingleLine, text);
        return;
    }
    const QTextLine line = Get(text, p->font(), p->device()->logicalDpiX(), p->device()->logicalDpiY()).lineAt(0);
    // As the painter does: the line's own height (QTextLine::height() is
    // rounded up), the box cuts a line that does not fit by its natural width,
    // and the line is placed by its advance.
    const qreal advance = line.horizontalAdvance(), natural = line.naturalTextWidth();
    const qreal height = line.ascent() + line.descent();
    qreal x = 0, y = 0, fitX = 0;
    if (align & Qt::AlignRight) {
        x = box.width() - advance;
        fitX = box.width() - natural;
    } else if (align & Qt::AlignHCenter) {
        x = (box.width() - advance) / 2;
        fitX = (box.width() - natural) / 2;
    }
    if (align & Qt::AlignBottom)
        y = box.height() - height;
    else if (align & Qt::AlignVCenter)
        y = (box.height() - height) / 2;
    if (!QRectF(box).contains(QRectF(box.x() + fitX, box.y() + y, natural, height)))
        p->setClipRect(box, Qt::IntersectClip);
    line.draw(p, QPointF(box.x() + x, box.y() + y));
}

const QTextLayout &CellTextCache::Get(const QString &text, const QFont &font, int dpiX, int dpiY)
{
    auto face = std::find_if(faces_.begin(), faces_.end(),
                             [&](const Face &f) { return f.font == font && f.dpiX == dpiX && f.dpiY == dpiY; });
    if (face == faces_.end()) {
        faces_.push_back({font, dpiX, dpiY, {}});
        face = std::prev(faces_.end());
    }
    auto it = face->texts.find(text);
    if (it != face->texts.end())
        return *it->second;
    if (++count_ > kLimit) {
        for (Face &f : faces_)
            f.texts.clear();
        count_ = 1;
    }
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);   // aligned when drawn
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);   // no wrapping
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return *face->texts.emplace(text, std::move(layout)).first->second;
}
