#pragma once
// Measuring printed PDF files with poppler's tools (poppler-utils).
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Runs a tool and returns its standard output; empty when it fails or is missing.
QString RunTool(const QString &program, const QStringList &args);

// One word as pdftotext -bbox places it: page (from 1), top-left corner in
// millimetres from the sheet's top-left corner, its text as read back, and
// its bottom-right corner.
struct PdfWord {
    int page;
    double x, y;
    QString text;
    double right, bottom;
};
// Every word of `pdf`; `html` is the scratch file pdftotext writes.
QList<PdfWord> PdfWords(const QString &pdf, const QString &html);

// One run of text as pdftohtml -xml gives it: its page (from 1), its text
// and the name of the PDF font it is drawn in.
struct PdfRun {
    int page;
    QString text;
    QString font;
};
QList<PdfRun> PdfTextRuns(const QString &pdf);

// The PostScript names of the faces that `font` draws `text` with on the
// screen, in their order, joined by "+": the names a PDF gives those faces.
QString FacePostScriptNames(const QFont &font, const QString &text);

// True when pdffonts lists a font whose name contains `name` as embedded.
bool PdfEmbedsFont(const QString &pdf, const QString &name, QString *fontList = nullptr);

// Page count and first page's size in points, rounded ("595 x 842"), as
// pdfinfo gives them; -1 and empty where it cannot tell.
// Its title and creator as pdfinfo prints them.
struct PdfInfo {
    int pages = -1;
    QString size;
    QString title, creator;
};
PdfInfo ReadPdfInfo(const QString &pdf);

// The lines of text pdftotext reads out of `pdf`, in its reading order; with
// `layout`, the page's lines with their texts set apart as on the page.
QStringList PdfTextLines(const QString &pdf, bool layout = false);

// Page `page` of `pdf` drawn in grey at `dpi` (pdftoppm); `prefix` names the
// scratch file. A null image when poppler cannot draw it.
QImage PdfPageImage(const QString &pdf, int page, int dpi, const QString &prefix);

// Texts a printed PDF must give back exactly as they were printed: Latin
// letters followed by digits, digits alone and in dates and sizes, ideographs
// that have radical look-alikes, punctuation, ideographs above the basic plane.
QStringList ReadBackSamples();
