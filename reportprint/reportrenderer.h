#pragma once
// The report page renderer: one report drawn in millimetres, on the printer, a
// PDF file or the preview paper, from its first page on. Every page gets the head
// (hospital line, title, information grid, rules) and the foot (signatures,
// rule, print date and footer note); page 1 gets the report images; the five
// report texts wrap character by character over as many pages as they need.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <array>
#include <functional>

#include "clock.h"
#include "pagesurface.h"
#include "printoptions.h"

enum class RenderTarget { Print, Preview };   // "打印", "预览"

// The working geometry of one pass, in millimetres of the page: the same for
// the printer and the preview, which shows the page scaled by its zoom.
struct PageGeometry {
    double PageWidth = 0, PageHeight = 0;
    double MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
    double RowGap = 0, LineGap = 0;
    double ParaGap1 = 0, ParaGap2 = 0, ParaGap3 = 0, ParaGap4 = 0;
    double ImageEdge = 0;
    double PreviewOffsetX = 0, PreviewOffsetY = 0;
    double FooterReserve = 0;
};

class ReportRenderer {
public:
    static const QString kTitle;   // "MR 检 查 报 告 单"

    // Settings (loaded with ReadPrintSettings; the page's printable area with
    // ReadPrintableArea, from the printer or a page layout handed in).
    PrintSettings settings;
    // The report's values by MR_reports position (1..24 filled).
    std::array<QString, 26> ReportValues;
    // Working file of image slot 1..4 (index 1..4), "" when the report has none.
    std::array<QString, 5> ImagePath;
    // The hospital line at the top of every page (options.ini [system] hname,
    // handed by the caller); blank or empty prints the title there instead.
    QString HospitalName;

    // Page state.
    int PageNo = 1;
    int PageCount = 0;
    int PreviewPage = 1;
    PageGeometry geometry;
    double CurrentX = 0, CurrentY = 0;

    // The two targets; a pass on a target without a surface does nothing.
    ReportSurface *printerSurface = nullptr;
    ReportSurface *previewSurface = nullptr;

    // Clock of the footer's print date (tests fix it).
    std::function<QDateTime()> now = [] { return CurrentDateTime(); };

    // PageCount 0, PageNo 1, PreviewPage 1 (after every settings load).
    void ResetPageState();

    // One render pass. Preview: wantedPage 0 draws every page and sets
    // PageCount; n >= 1 stops once page n is complete. The printer pass draws
    // every page and ends the job. Errors are shown through the installed
    // prompt (a message box, "错误") and end the pass; nothing is thrown.
    void RenderReport(RenderTarget target, int wantedPage);

    // How the last pass ended: true when an error ended it.
    bool lastPassFailed() const { return failed_; }

private:
    ReportSurface *surface(RenderTarget t) const;
    void SetPrintFont(ReportSurface *s, int n, RenderTarget mode);
    void ComputePageGeometry(RenderTarget target);
    void ComputeFooterReserve(RenderTarget target);
    void DrawPageHeader(RenderTarget target, bool newPage);
    void DrawPageHeaderSteps(RenderTarget target, bool newPage);
    // Where a body line would start below the head, measured without drawing.
    double HeadEnd(RenderTarget target);
    // How far the images of page 1 move the body down (a slot with a path
    // counts, whether or not its file is there).
    double ImageRowHeight() const;
    void DrawGridRow(RenderTarget target, int row);
    void PlaceSlot(RenderTarget target, int slot, int labelFont, int valueFont, double x);
    void DrawPageFooter(RenderTarget target);
    bool CheckPageBreak(RenderTarget target, int wantedPage);
    bool PrintWrappedText(const QString &text, int lineLimit, RenderTarget target, int wantedPage,
                          int font);
    void PrintLine(ReportSurface *s, const QString &text);
    bool SlotShown(int slot) const;
    bool SlotConfigured(int slot) const;
    QString SlotValue(int slot) const;
    int K34() const;
    int K78() const;

    const QImage &SlotImage(int n, const QString &path);

    ReportSurface *s_ = nullptr;   // surface of the running pass
    bool failed_ = false;
    int penWidth_ = 1;   // rule width the head set, in device pixels
    // The picture of each image slot (index 1..4) as an earlier pass decoded
    // it, with the path and the file bytes it came from: the preview redraws
    // from page 1 at every step.
    struct DecodedImage {
        QString path;
        QByteArray bytes;
        QImage image;
    };
    std::array<DecodedImage, 5> decoded_;
};

// Shows a printer error as a pass does ("482:" and the text, critical, "错误").
void ShowPrinterError(const QString &reason);

// The report's values as the renderer prints them, by MR_reports position:
// texts as stored, the age with a leading blank for a non-negative number and
// its unit, dates "yyyy-mm-dd", fee and examination count with a leading blank.
struct ReportRecord;
std::array<QString, 26> BuildReportValues(const ReportRecord &record);
