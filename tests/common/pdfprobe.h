#pragma once
// Measuring printed PDF files with poppler's tools (poppler-utils).
#include <QList>
#include <QString>
#include <QStringList>

// Runs a tool and returns its standard output; empty when it fails or is missing.
QString RunTool(const QString &program, const QStringList &args);

// One word as pdftotext -bbox places it: page (from 1), top-left corner in
// millimetres from the sheet's top-left corner, and its text (radicals folded).
struct PdfWord {
    int page;
    double x, y;
    QString text;
};
// Every word of `pdf`; `html` is the scratch file pdftotext writes.
QList<PdfWord> PdfWords(const QString &pdf, const QString &html);

// Text read out of a PDF (pdftotext) as the characters that were printed.
// Qt's PDF writer names each glyph by the lowest code point that shows it, and
// the Noto CJK faces share glyphs between a radical (U+2E80..U+2FDF) and its
// ideograph, so a reader sees e.g. "一" as "⼀": each such radical is folded
// back to the ideograph whose glyph it shares.
QString FoldPdfRadicals(const QString &text);

// True when pdffonts lists a font whose name contains `name` as embedded.
bool PdfEmbedsFont(const QString &pdf, const QString &name, QString *fontList = nullptr);
