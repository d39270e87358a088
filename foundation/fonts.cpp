#include "fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // TrueType faces only: Qt's PDF writer gives the CFF outlines of other
    // CJK faces a text layer that reads back wrong (digits after Latin
    // letters vanish, ideographs become radicals). Each list goes on to the
    // Hanazono faces for the ideographs its first face lacks (HanaMinB: those
    // above the basic plane, HanaMinA: the rest of the basic plane), so the
    // system's own fallback is not asked for Chinese text.
    const QString song = QStringLiteral("AR PL UMing CN");
    const QString hei = QStringLiteral("WenQuanYi Zen Hei");
    const QStringList rare{QStringLiteral("HanaMinB"), QStringLiteral("HanaMinA")};
    // 宋体 is a Song (serif) face, 黑体 a Hei (sans) face; Hangul and the
    // like, which no Song face here has, come from the Hei face.
    const QStringList songList = QStringList{song} + rare + QStringList{hei};
    const QStringList heiList = QStringList{hei} + rare;
    for (const char *name : {"宋体", "SimSun", "新宋体", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), songList);
    for (const char *name : {"黑体", "SimHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), heiList);
    // Chinese text in an Arial font takes its glyphs from the Hei face on
    // every machine, whatever the system's own fallback would pick.
    QFont::insertSubstitutions(QStringLiteral("Arial"), QStringList{QStringLiteral("Liberation Sans")} + heiList);
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               QStringList{QStringLiteral("Liberation Serif")} + songList);
    QFont::insertSubstitutions(QStringLiteral("Courier New"), QStringList{QStringLiteral("Liberation Mono")} + songList);
}

QFont SongFont(double points, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
