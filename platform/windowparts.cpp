/*
 * Lets a window hook its layout step into a child's resize, finds or draws the program icon, and
 * opens a main window maximised.
 */
#include "windowparts.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>

void ClientArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // onResize may be unset, and calling an empty std::function throws.
    if (onResize)
        onResize();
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
        // Centres the window's present size: 1000 x 700 on a free area of 1920 x 1040 moves to
        // (460, 170).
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
