#pragma once
// Measuring printed PDF files with poppler's tools (poppler-utils).
#include <QList>
#include <QString>
#include <QStringList>

// Runs a tool and returns its standard output; empty when it fails or is missing.
QString RunTool(const QString &program, const QStringList &args);

// One word as pdftotext -bbox places it: page (from 1), top-left corner in
// millimetres from the sheet's top-left corner, and its text as read back.
struct PdfWord {
    int page;
    double x, y;
    QString text;
};
// Every word of `pdf`; `html` is the scratch file pdftotext writes.
QList<PdfWord> PdfWords(const QString &pdf, const QString &html);

// True when pdffonts lists a font whose name contains `name` as embedded.
bool PdfEmbedsFont(const QString &pdf, const QString &name, QString *fontList = nullptr);
