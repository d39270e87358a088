#pragma once
// Small parts of the main windows of both workstations: the client area that
// runs the window's layout on resize, the program icon, and showing a main
// window maximised.
#include <QIcon>
#include <QRgb>
#include <QWidget>
#include <functional>

// A container whose resize runs the window's layout step.
class ClientArea : public QWidget {
public:
    std::function<void()> onResize;
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The program's icon from the icon theme, else a tile with one letter.
QIcon ProgramIcon(const QString &themeName, QRgb tile, const QString &letter);

// Shows a main window maximised, mapped at its designed size and centred, so
// that a window manager restores it to that size. Without a window manager
// the maximised state alone does not size the window: it then gets the
// screen's area.
void ShowMaximizedCentred(QWidget *window);
