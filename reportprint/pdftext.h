#pragma once
// The text layer of the PDF files we print. Qt's PDF writer gives a glyph of
// an embedded font its text only when a character of the basic plane maps to
// it, so an ideograph above that plane (𠮷 U+20BB7, drawn from HanaMinB)
// prints without text: the PDF could be neither searched nor copied for it.
#include <QSet>
#include <QString>

// Gives such glyphs their characters: each is recognised by its outline
// among the installed face's glyphs of the characters above the basic plane
// that the document printed (`printed`; only those glyphs of the face are
// read), and the font's character map is replaced by an update appended to
// the file. Returns how many glyphs were given their text (0: nothing was
// missing or found, the file is untouched); -1 when the file cannot be read
// or written or is not laid out as Qt writes it, in which case it is left as
// it was (it prints the same, only without that text).
int AddTextOfRareGlyphs(const QString &pdfFile, const QSet<char32_t> &printed);
