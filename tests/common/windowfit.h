#pragma once
// Which controls of a window are cut off by its edges.
#include <QStringList>
#include <QWidget>
#include <string>

// The visible controls of `window` (at any depth) that do not lie whole
// inside its client area, each as "class name (x,y wxh)" in window
// coordinates, joined by "; " (empty when all fit).
inline std::string ControlsCutOff(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(r))
            cut << QStringLiteral("%1 %2 (%3,%4 %5x%6)")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return cut.join(QStringLiteral("; ")).toStdString();
}
