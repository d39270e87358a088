#pragma once
#include "chvmenu.h"
#include "eventually.h"
#include "vbcolor.h"
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <gtest/gtest.h>

// Fixed fonts, so measured and grabbed pixels are the same on every machine.
inline void UseTestFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    f.setStyleStrategy(QFont::NoAntialias);   // exact text colours in grabs
    QApplication::setFont(f);
}

inline OleColor PixelAt(const QImage &img, int x, int y)
{
    return OleColor(ToVbColor(QColor(img.pixel(x, y))));
}

inline QImage Canvas(int w, int h, OleColor fill = 0x123456)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(VbColor(fill));
    return img;
}

// A host window: a menu bar with 文件 (新建, 扫描序列, a separator, a grayed
// and a checked item) and 编辑 (three items).
struct TestHost {
    QMainWindow window;
    QMenu *file = nullptr;
    QMenu *edit = nullptr;
    QAction *aNew = nullptr;
    QAction *aScan = nullptr;
    QAction *aSep = nullptr;
    QAction *aGray = nullptr;
    QAction *aCheck = nullptr;
    int triggeredNew = 0;

    TestHost()
    {
        UseTestFont();
        window.setFont(QApplication::font());
        window.resize(400, 300);
        file = window.menuBar()->addMenu(QStringLiteral("文件(&F)"));
        aNew = file->addAction(QStringLiteral("新建报告(&N)"));
        aNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        QObject::connect(aNew, &QAction::triggered, [this] { ++triggeredNew; });
        aScan = file->addAction(QStringLiteral("扫描序列(&S)"));
        aSep = file->addSeparator();
        aGray = file->addAction(QStringLiteral("删除报告(&D)"));
        aGray->setEnabled(false);
        aCheck = file->addAction(QStringLiteral("显示(&V)"));
        aCheck->setCheckable(true);
        aCheck->setChecked(true);
        window.addAction(aNew);
        edit = window.menuBar()->addMenu(QStringLiteral("编辑(&E)"));
        edit->addAction(QStringLiteral("复制(&C)"));
        edit->addAction(QStringLiteral("粘贴(&P)"));
        edit->addAction(QStringLiteral("清空(&L)"));
        window.show();
        QApplication::processEvents();
    }

    QImage grabBar() { QApplication::processEvents(); return window.menuBar()->grab().toImage(); }

    // Opens a pop-up, optionally selects an item, grabs it.
    QImage grabMenu(QMenu *menu, QAction *active = nullptr)
    {
        if (!menu->isVisible())
            menu->popup(window.mapToGlobal(QPoint(10, 30)));
        QApplication::processEvents();
        if (active)
            menu->setActiveAction(active);
        QApplication::processEvents();
        return menu->grab().toImage();
    }
};
