// Text widths on the painting surfaces: a line measured again after every
// character it gains must measure exactly as the whole line does, and the
// preview measures exactly as the printer.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>

#include "fonts.h"
#include "reportsurface.h"

TEST(SurfaceWidths, GrowingLineMeasuresAsTheWholeLine)
{
    InstallFontSubstitutions();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("w.pdf")));
    PrinterSurface paper(&printer);
    PreviewSurface screen(96);

    const QStringList texts = {
        QStringLiteral("头颅：左侧基底节区见多发斑片状长T1长T2信号影，FLAIR序列呈高信号。"),
        QStringLiteral("AVAV To Ta WAVE office ffi fl"),   // kerning and ligatures
        QStringLiteral("a\tbb\tccc\td x\ny"),                 // tab stops, a lone line feed
        QString::fromUtf8("e\xCC\x81" "e \xF0\x9F\x98\x80 ab"),  // combining mark, surrogate pair
    };
    for (const char *family : {"宋体", "Arial"}) {
        SurfaceFont font;
        font.family = QString::fromUtf8(family);
        font.pointSize = 11;
        for (ReportSurface *s : {static_cast<ReportSurface *>(&paper), static_cast<ReportSurface *>(&screen)}) {
            s->setFont(font);
            const double dpmm = s->dotsPerMm();
            QPaintDevice *device = s == &paper ? static_cast<QPaintDevice *>(&printer)
                                               : static_cast<QPaintDevice *>(const_cast<QImage *>(&screen.image()));
            const QFontMetricsF fm(ToQFont(font), device);
            for (const QString &text : texts) {
                QString line;
                for (QChar c : text) {
                    line.append(c);
                    EXPECT_DOUBLE_EQ(s->textWidth(line), fm.horizontalAdvance(line) / dpmm)
                        << family << " " << line.toStdString();
                }
                // Another text in between, then the same line again.
                s->textWidth(QStringLiteral("报告医师: "));
                EXPECT_DOUBLE_EQ(s->textWidth(line), fm.horizontalAdvance(line) / dpmm);
            }
        }
        // The preview measures as the printer does, so it breaks where the printout breaks.
        paper.setFont(font);
        screen.setFont(font);
        for (const QString &text : texts) {
            EXPECT_DOUBLE_EQ(screen.textWidth(text), paper.textWidth(text)) << family << " " << text.toStdString();
            EXPECT_DOUBLE_EQ(screen.textHeight(text), paper.textHeight(text));
        }
    }
}
