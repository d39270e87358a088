#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Conversion between the program's text and the ANSI code page 936 (GBK)
// that the settings files are stored in.
QByteArray ToCodePage936(const QString &text);
QString FromCodePage936(const QByteArray &bytes);

// The characters of `text` that code page 936 cannot hold (they would be lost
// on the way to a settings file), each once, in the order they first appear;
// empty when the whole text converts and reads back as it is.
QStringList CharactersOutsideCodePage936(const QString &text);
