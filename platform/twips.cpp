#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void SetFixedClientSizeTwips(QWidget *window, int widthTwips, int heightTwips)
{
    window->setFixedSize(Twips(widthTwips), Twips(heightTwips));
}

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void ShowMaximisedAtDesignSize(QWidget *window)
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
