#pragma once
#include <QString>

// Makes every missing folder level of `path` (levels separated by slashes; a
// leading slash starts at the root). A level that cannot be made is passed
// over and the next one is tried; true only when no level failed. Nothing is
// made where something of that name (a file, a folder, a link) already is.
bool MakeDir(const QString &path);
