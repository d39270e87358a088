#pragma once
// Characters that code page 936 (the settings files' code page) cannot hold,
// for the settings dialogs' tests: each value, and the message a save of it
// is refused with.
#include <QString>
#include <vector>

struct OutsideCodePage936 {
    const char *value;
    const char *named;   // the characters as the message names them
};

inline const std::vector<OutsideCodePage936> &OutsideCodePage936Values()
{
    static const std::vector<OutsideCodePage936> values = {
        {"仁和医院😀", "😀 (U+1F600)"},                // an emoji
        {"DWI b=1000 s/mm²", "² (U+00B2)"},            // a superscript
        {"王䶮", "䶮 (U+4DAE)"},                       // an ideograph beyond GBK, in the basic plane
        {"𠮷野", "𠮷 (U+20BB7)"},                      // an ideograph beyond the basic plane
        {"©™ ©", "© (U+00A9)、™ (U+2122)"},           // several, each named once
    };
    return values;
}

inline QString CodePage936Refusal(const OutsideCodePage936 &c)
{
    return QStringLiteral("设置文件不能保存以下字符：") + QString::fromUtf8(c.named)
           + QStringLiteral("\r\n请改用其他字符，设置没有保存。");
}
