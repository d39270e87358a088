#include "windowparts.h"

#include "vbcolor.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>

void ClientArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (onResize)
        onResize();
}

QWidget *MakeLine(QWidget *parent, const QRect &geometry, std::uint32_t color)
{
    auto *line = new QWidget(parent);
    line->setGeometry(geometry);
    line->setAutoFillBackground(true);
    SetLineColor(line, color);
    return line;
}

void SetLineColor(QWidget *line, std::uint32_t color)
{
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, VbColor(color));
    line->setPalette(pal);
    line->update();
}

QFont SongFont(double points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    return f;
}

QIcon ProgramIcon(const QString &themeName, QRgb tile, const QString &letter)
{
    QIcon icon = QIcon::fromTheme(themeName);
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(tile));
    QPainter p(&pixmap);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"), 16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

void ShowMaximizedCentred(QWidget *window)
{
    QScreen *screen = window->screen();
    if (screen) {
        QRect normal(QPoint(), window->size());
        normal.moveCenter(screen->availableGeometry().center());
        window->move(normal.topLeft());
    }
    window->showMaximized();
    if (screen) {
        window->setGeometry(screen->availableGeometry());
        // A new geometry drops the maximised state.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}
