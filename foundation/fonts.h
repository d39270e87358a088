#pragma once
// The windows name the fonts "宋体" and Arial; they map once, at start-up, to
// fonts every Debian machine has (WenQuanYi Zen Hei, Liberation Sans), so
// screens and printed pages are the same everywhere.
void InstallFontSubstitutions();

#include <QFont>
// The windows' "宋体" at a point size, optionally bold.
QFont SongFont(double points, bool bold = false);
