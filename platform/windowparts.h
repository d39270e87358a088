#pragma once
// Small parts of the main windows of both workstations: the client area that
// runs the window's layout on resize, line controls, the "宋体" font of the
// designs, the program icon, and showing a main window maximised.
#include <QFont>
#include <QIcon>
#include <QRgb>
#include <QWidget>
#include <cstdint>
#include <functional>

// A container whose resize runs the window's layout step.
class ClientArea : public QWidget {
public:
    std::function<void()> onResize;
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A line control: a one-pixel strip in its line colour (a colour value,
// system colours allowed).
QWidget *MakeLine(QWidget *parent, const QRect &geometry, std::uint32_t color);
void SetLineColor(QWidget *line, std::uint32_t color);

// The designs' "宋体" at the given point size.
QFont SongFont(double points);

// The program's icon from the icon theme, else a tile with one letter.
QIcon ProgramIcon(const QString &themeName, QRgb tile, const QString &letter);

// Shows a main window maximised, mapped at its designed size and centred, so
// that a window manager restores it to that size. Without a window manager
// the maximised state alone does not size the window: it then gets the
// screen's area.
void ShowMaximizedCentred(QWidget *window);
