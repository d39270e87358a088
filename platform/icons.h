#pragma once
// Icons of both workstations' main windows (tool bars, menu tags, panels):
// from the installed freedesktop icon theme where it has one, else a small
// drawing of our own (a coloured tile with one glyph).
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>

// The icon for a tool bar button, menu tag or panel picture, by its caption
// (blanks in it do not count).
QIcon MainWindowIcon(const QString &caption);
// The same as a pixmap of the given size.
QPixmap MainWindowPixmap(const QString &caption, int size);
// The mark the menus draw for a checked entry that has no icon (the skin entries).
QIcon MenuCheckIcon();
// An icon made once per program under `key`: `make` runs on the first request
// (and again after the application's style changes). Windows created over and
// over ask for the same icons each time.
QIcon CachedIcon(const QString &key, const std::function<QIcon()> &make);
