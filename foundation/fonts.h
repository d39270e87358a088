#pragma once
// The windows name the fonts "宋体", "黑体" and Arial; they map once, at
// start-up, to fonts of the Debian packages fonts-arphic-uming,
// fonts-wqy-zenhei, fonts-hanazono and fonts-liberation (AR PL UMing CN,
// WenQuanYi Zen Hei, HanaMinA/HanaMinB for rare ideographs, Liberation Sans),
// so screens and printed pages are the same everywhere.
void InstallFontSubstitutions();

#include <QFont>
// The windows' "宋体" at a point size, optionally bold.
QFont SongFont(double points, bool bold = false);
