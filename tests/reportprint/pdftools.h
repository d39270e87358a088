#pragma once
// Reading real PDF files with poppler's tools.
#include <QList>
#include <QString>
#include <QStringList>

// Runs a tool and returns its output; "" when it failed.
QString RunTool(const QString &program, const QStringList &args);

// One word of a PDF (pdftotext -bbox): 1-based page, top-left in millimetres.
struct PdfWord {
    int page;
    double x, y;
    QString text;
};
// Every word of `pdf`, through the scratch file `html`.
QList<PdfWord> PdfWords(const QString &pdf, const QString &html);
