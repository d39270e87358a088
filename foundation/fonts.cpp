#include "fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // 宋体 is a Song (serif) face, 黑体 a Hei (sans) face.
    const QString song = QStringLiteral("Noto Serif CJK SC");
    const QString hei = QStringLiteral("Noto Sans CJK SC");
    for (const char *name : {"宋体", "SimSun", "新宋体", "NSimSun"})
        QFont::insertSubstitution(QString::fromUtf8(name), song);
    for (const char *name : {"黑体", "SimHei"})
        QFont::insertSubstitution(QString::fromUtf8(name), hei);
    // Chinese text in an Arial font takes its glyphs from the Hei face on
    // every machine, whatever the system's own fallback would pick.
    QFont::insertSubstitutions(QStringLiteral("Arial"), QStringList{QStringLiteral("Liberation Sans"), hei});
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

QFont SongFont(double points, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
