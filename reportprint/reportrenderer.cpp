/*
 * Lays a report out page by page on a printer or preview surface, and turns a stored record into
 * the strings it prints. RenderReport runs the pass: geometry, footer reserve, a check that the
 * head fits, then head, images, text sections and footer. CurrentX and CurrentY are a shared pen
 * position that the drawing steps read and move, so their order matters. CheckPageBreak closes a
 * full page and opens the next. Errors travel as RenderError to the page head or to the pass,
 * which show them.
 */
#include "reportrenderer.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <cmath>

#include "fonts.h"
#include "reportrecord.h"
#include "userprompt.h"

namespace {
// An error that ends a step; caught by the header or by the pass and shown.
struct RenderError {
    int number;
    QString description;
    QString message = QString();   // shown as it stands instead of number and description
};

// A number not listed ends up as 482, which DrawPageHeader does not keep to itself but passes on
// to end the pass.
[[noreturn]] void fail(int number)
{
    switch (number) {
    case 6: throw RenderError{6, QStringLiteral("溢出")};
    case 9: throw RenderError{9, QStringLiteral("下标越界")};
    case 11: throw RenderError{11, QStringLiteral("除数为零")};
    case 13: throw RenderError{13, QStringLiteral("类型不匹配")};
    case 481: throw RenderError{481, QStringLiteral("无效图片")};
    default: throw RenderError{482, QStringLiteral("打印机错误")};
    }
}

// The printer's error, with the printer's reason on a line of its own.
[[noreturn]] void failPrinter(const ReportSurface *s)
{
    throw RenderError{482, PrinterErrorText(s->errorString())};
}

void showError(const RenderError &e)
{
    AskUser(e.message.isEmpty() ? QString::number(e.number) + QLatin1Char(':') + e.description : e.message,
            Msg::OKOnly | Msg::Critical, QStringLiteral("错误"));
}

// Measures on another surface and draws nothing: a dry run of the page head.
class MeasuringSurface : public ReportSurface {
public:
    // Fonts and measurements go to the real surface, so a dry run gets the same sizes as the
    // drawing. The font set last therefore stays on the real surface afterwards.
    explicit MeasuringSurface(ReportSurface &inner) : inner_(inner) {}
    void setFont(const SurfaceFont &font) override { inner_.setFont(font); }
    double textWidth(const QString &text) override { return inner_.textWidth(text); }
    double textHeight(const QString &text) override { return inner_.textHeight(text); }
    void drawText(double, double, const QString &) override {}
    void setPen(std::int32_t, int) override {}
    void drawLine(double, double, double, double) override {}
    void drawImage(double, double, double, double, const QImage &) override {}
    double dotsPerMm() const override { return inner_.dotsPerMm(); }

private:
    ReportSurface &inner_;
};

// Both characters are measured for the height of a line and never printed.
const QString kAt = QStringLiteral("@");
const QString kGuo = QStringLiteral("国");
} // namespace

void ShowPrinterError(const QString &reason)
{
    showError(RenderError{482, PrinterErrorText(reason)});
}

const QString ReportRenderer::kTitle = QStringLiteral("MR 检 查 报 告 单");

void ReportRenderer::ResetPageState()
{
    // Stays 0 until a pass runs to its end; a pass that fails or stops at a wanted page does not
    // set it.
    PageCount = 0;
    PageNo = 1;
    PreviewPage = 1;
}

ReportSurface *ReportRenderer::surface(RenderTarget t) const
{
    return t == RenderTarget::Print ? printerSurface : previewSurface;
}

void ReportRenderer::SetPrintFont(ReportSurface *s, int n, RenderTarget)
{
    // The preview surface scales the page itself: fonts keep their size.
    const PrintFont &f = settings.fonts[n];
    SurfaceFont sf;
    sf.family = f.mFontname;
    sf.pointSize = double(f.mFontsize);
    sf.color = f.mforecolor;
    sf.bold = f.mFontBold;
    sf.italic = f.mFontItalic;
    sf.strikeout = f.mFontStrikethru;
    sf.underline = f.mFontUnderline;
    s->setFont(sf);
}

// Equal sizes give 4: 14 and 12 return 3, 12 and 12 return 4.
int ReportRenderer::K34() const
{
    return settings.fonts[3].mFontsize > settings.fonts[4].mFontsize ? 3 : 4;
}

// Footer slots print their label in font 7 and their value in font 8. Measuring with the larger of
// the two leaves room for either.
int ReportRenderer::K78() const
{
    return settings.fonts[7].mFontsize > settings.fonts[8].mFontsize ? 7 : 8;
}

// Either part is enough here, while SlotShown needs both. A slot with only a caption is not drawn,
// yet it keeps its row of the grid from being folded away in DrawGridRow.
bool ReportRenderer::SlotConfigured(int slot) const
{
    return !settings.SlotCaption[slot].isEmpty() || !settings.SlotField[slot].isEmpty();
}

bool ReportRenderer::SlotShown(int slot) const
{
    return !settings.SlotCaption[slot].isEmpty() && !settings.SlotField[slot].isEmpty();
}

// The field setting is text that holds an index into ReportValues. It is rounded before the range
// check, halves going to the even number by default: "2.5" reads entry 2, "3.5" entry 4 and "25.4"
// entry 25. "26" fails with error 9, and text that is no number with 13.
QString ReportRenderer::SlotValue(int slot) const
{
    bool ok = false;
    const double d = settings.SlotField[slot].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(13);
    const double n = std::nearbyint(d);
    if (n < 0 || n > 25)
        fail(9);
    return ReportValues[int(n)];
}

void ReportRenderer::PrintLine(ReportSurface *s, const QString &text)
{
    s->drawText(CurrentX, CurrentY, text);
    CurrentY += s->textHeight(text);
    // Goes back to 0 and not to the left margin, so whoever prints next has to set CurrentX first.
    CurrentX = 0;
}

void ReportRenderer::ComputePageGeometry(RenderTarget target)
{
    // One layout for both targets: the preview shows the printer's page,
    // scaled by its surface, so it breaks lines and pages as the printout.
    PageGeometry &g = geometry;
    const PrintSettings &p = settings;
    // Width and height are those of the printable area, and the margins are measured inside it.
    g.PageWidth = p.PrintableWidth;
    g.PageHeight = p.PrintableHeight;
    g.MarginLeft = p.bLeft;
    g.MarginRight = p.bRight;
    g.MarginTop = p.bTop;
    g.MarginBottom = p.bBotton;
    g.RowGap = p.hjj;
    g.LineGap = p.hjj2;
    g.ParaGap1 = p.djj1;
    g.ParaGap2 = p.djj2;
    g.ParaGap3 = p.djj3;
    g.ParaGap4 = p.djj4;
    g.ImageEdge = p.PicWidth;
    // A print pass leaves the offsets of an earlier preview in place; RenderReport reads them for
    // the preview only.
    if (target == RenderTarget::Preview) {
        g.PreviewOffsetX = p.PrinterOffsetX;
        g.PreviewOffsetY = p.PrinterOffsetY;
    }
}

// Adds up the space that body text must leave free at the bottom: margin, a line of font 9, a line
// of font 6 and the signature lines. Slot 26 has a line of its own above 27 and 28, so it counts
// two lines. With margin 10, lines of 4 and 5, h78 of 5 and a RowGap of 2, a configured slot 26
// gives 10 + 4 + 5 + 10 + 7 = 36.
void ReportRenderer::ComputeFooterReserve(RenderTarget target)
{
    PageGeometry &g = geometry;
    ReportSurface *s = surface(target);
    double r = g.MarginBottom;
    SetPrintFont(s, 9, target);
    r += s->textHeight(kGuo);
    SetPrintFont(s, 6, target);
    r += s->textHeight(kGuo);
    SetPrintFont(s, K78(), target);
    const double h78 = s->textHeight(kGuo);
    const auto &cap = settings.SlotCaption;
    const auto &fld = settings.SlotField;
    if (!fld[26].isEmpty() || !cap[26].isEmpty())
        r += 2 * h78 + 3.5 * g.RowGap;
    else if (!fld[27].isEmpty() || !cap[27].isEmpty() || !cap[28].isEmpty() || !fld[28].isEmpty())
        r += h78 + 2.5 * g.RowGap;
    else
        r += 1.5 * g.RowGap;
    g.FooterReserve = r;
}

// Prints label and value side by side and leaves CurrentY one label line lower. With one-line
// texts, a label height of 6, a value height of 4 and a start at 100, the label is drawn at 100,
// the value at 102, and CurrentY ends at 106, so both share their lower edge. The step to the
// right is the label's width measured in the value font.
void ReportRenderer::PlaceSlot(RenderTarget target, int slot, int labelFont, int valueFont, double x)
{
    const QString label = settings.SlotCaption[slot] + QStringLiteral(": ");
    SetPrintFont(s_, labelFont, target);
    CurrentX = x;
    PrintLine(s_, label);
    SetPrintFont(s_, valueFont, target);
    CurrentX = x + s_->textWidth(label);
    CurrentY -= s_->textHeight(kAt);
    PrintLine(s_, SlotValue(slot));
}

void ReportRenderer::DrawGridRow(RenderTarget target, int row)
{
    const PageGeometry &g = geometry;
    const double q = (g.PageWidth - g.MarginLeft - g.MarginRight) / 4;
    // With a width of 210 and side margins of 10, q is 47.5 and the columns start at 10, 57.5, 105
    // and 147.5; the last one begins 5 before its quarter.
    const double x[4] = {g.MarginLeft, g.MarginLeft + q, g.MarginLeft + 2 * q, g.MarginLeft + 3 * q - 5};
    // Row 1 holds slots 1 to 4, row 5 slots 17 to 20.
    const int first = 4 * row - 3;
    if (row > 1)
        CurrentY += g.RowGap;
    if (SlotShown(first)) {
        PlaceSlot(target, first, 3, 4, x[0]);
    } else {
        // An empty first column still moves down one line, because the other columns step back up
        // by one.
        SetPrintFont(s_, 3, target);
        CurrentY += s_->textHeight(kAt);
    }
    for (int c = 1; c < 4; ++c) {
        if (!SlotShown(first + c))
            continue;
        SetPrintFont(s_, 3, target);
        // The row has already moved down by a label line. Going back up puts this column level
        // with the first, and PlaceSlot moves down again.
        CurrentY -= s_->textHeight(kAt);
        PlaceSlot(target, first + c, 3, 4, x[c]);
    }
    bool anyConfigured = false;
    for (int c = 0; c < 4; ++c)
        anyConfigured = anyConfigured || SlotConfigured(first + c);
    // A row without any configured slot takes no space, so its line and gap are taken back: with a
    // gap of 2 and a line of 6, row 2 goes down 8 and up 8. Row 1 added no gap and gives none
    // back.
    if (!anyConfigured) {
        SetPrintFont(s_, 3, target);
        CurrentY -= s_->textHeight(kAt) + (row > 1 ? g.RowGap : 0);
    }
}

void ReportRenderer::DrawPageHeaderSteps(RenderTarget target, bool newPage)
{
    const PageGeometry &g = geometry;
    if (target == RenderTarget::Preview) {
        // The preview draws its pages over one another on the same surface, so each begins by
        // clearing it. In print, the first sheet asks for no new page.
        s_->clear();
    } else if (newPage) {
        if (!s_->newPage())
            failPrinter(s_);
    }
    CurrentX = 0;
    CurrentY = 0;

    // The placeholder is for the page only; the hospital name stays as set.
    QString hospital = HospitalName;
    // An empty name or one of one or two blanks counts as not set; three blanks are printed as
    // they are.
    if (hospital.size() < 3 && hospital.count(QLatin1Char(' ')) == hospital.size())
        hospital = kTitle;
    SetPrintFont(s_, 1, target);
    CurrentX = (g.PageWidth - s_->textWidth(hospital)) / 2;
    CurrentY = g.MarginTop;
    PrintLine(s_, hospital);

    SetPrintFont(s_, 2, target);
    CurrentX = (g.PageWidth - s_->textWidth(kTitle)) / 2;
    CurrentY += g.RowGap;
    PrintLine(s_, kTitle);
    CurrentY += g.RowGap;

    DrawGridRow(target, 1);

    // The preview's line grows with the zoom: 1.5 gives 3. The lower bound keeps a small zoom
    // visible, as 0.2 would otherwise round to 0. The footer uses the same width.
    if (target == RenderTarget::Print)
        penWidth_ = 10;
    else
        penWidth_ = settings.Zoom < 0.5f ? 1 : int(std::nearbyint(double(settings.Zoom) * 2));
    s_->setPen(settings.LineColor, penWidth_);
    CurrentX = g.MarginLeft;
    CurrentY += g.RowGap / 2;
    s_->drawLine(g.MarginLeft, CurrentY, g.PageWidth - g.MarginRight, CurrentY);

    for (int row = 2; row <= 5; ++row)
        DrawGridRow(target, row);

    s_->setPen(settings.LineColor, penWidth_);
    CurrentY += g.RowGap;
    CurrentX = g.MarginLeft;
    s_->drawLine(g.MarginLeft, CurrentY, g.PageWidth - g.MarginRight, CurrentY);

    CurrentX = g.MarginLeft;
    CurrentY += g.RowGap;
    SetPrintFont(s_, 6, target);
}

// Runs the head's own steps on a measuring surface to learn where the head would end, which keeps
// the check in step with the drawing. A head that fails counts as 0, so the fit check does not
// reject it and the real drawing reports the error.
double ReportRenderer::HeadEnd(RenderTarget target)
{
    ReportSurface *surface = s_;
    MeasuringSurface dry(*surface);
    s_ = &dry;
    double end = 0;
    try {
        DrawPageHeaderSteps(target, false);
        end = CurrentY;
    } catch (const RenderError &) {
        // The head's own errors are shown when it is drawn.
    }
    // dry ends with this function, so s_ has to be back on the real surface, after an error too.
    s_ = surface;
    CurrentX = CurrentY = 0;
    return end;
}

void ReportRenderer::DrawPageHeader(RenderTarget target, bool newPage)
{
    // The head shows its own errors; the page goes on without the rest of it.
    try {
        DrawPageHeaderSteps(target, newPage);
    } catch (const RenderError &e) {
        // A printer that cannot start the next sheet ends the job with one
        // message rather than one for every line that follows.
        if (e.number == 482)
            throw;
        // CurrentY stays where the failing step left it, and the page continues from there.
        showError(e);
    }
}

void ReportRenderer::DrawPageFooter(RenderTarget target)
{
    const PageGeometry &g = geometry;
    const double q = (g.PageWidth - g.MarginLeft - g.MarginRight) / 4;
    const double v = (g.PageWidth - g.MarginLeft - g.MarginRight) / 5;

    SetPrintFont(s_, K78(), target);
    double block = 2 * s_->textHeight(kAt);
    SetPrintFont(s_, 9, target);
    block += s_->textHeight(kAt);
    // Counted up from the page's bottom. With height 280, margin 10, RowGap 2, signature lines of
    // 5 and a last line of 4, the footer starts at 251, the rule falls at 265 and the date line
    // ends at 270, right on the margin.
    CurrentY = g.PageHeight - (2.5 * g.RowGap + block + g.MarginBottom);

    SetPrintFont(s_, 7, target);
    // A missing slot 26 or 27 still moves down by its line, so the rule and the date line stay in
    // place whatever is shown.
    if (SlotShown(26))
        PlaceSlot(target, 26, 7, 8, g.MarginLeft + 3 * q);
    else
        CurrentY += s_->textHeight(kAt);

    SetPrintFont(s_, 7, target);
    if (SlotShown(27)) {
        CurrentY += g.RowGap;
        PlaceSlot(target, 27, 7, 8, g.MarginLeft + 2 * v);
    } else {
        CurrentY += g.RowGap + s_->textHeight(kAt);
    }

    if (SlotShown(28)) {
        SetPrintFont(s_, 7, target);
        // Slot 28 shares the line of slot 27, so the step down made above is taken back first.
        CurrentY -= s_->textHeight(kAt);
        PlaceSlot(target, 28, 7, 8, g.MarginLeft + 3 * q);
    }

    s_->setPen(settings.LineColor, penWidth_);
    CurrentX = g.MarginLeft;
    CurrentY += g.RowGap;
    s_->drawLine(g.MarginLeft, CurrentY, g.PageWidth - g.MarginRight, CurrentY);

    SetPrintFont(s_, 9, target);
    CurrentX = g.MarginLeft;
    CurrentY += g.RowGap / 2;
    PrintLine(s_, QStringLiteral("打印日期： ") + now().toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                      + QStringLiteral("     ") + settings.rptfoot);
}

// Returns true only when the preview has finished its wanted page, and the caller must then stop
// at once. PageNo has moved on by then: stopping at page 2 leaves 3. A wantedPage of 0 never stops
// the pass. A position exactly on the limit still fits: with height 280 and a reserve of 36, 244
// stays on the page.
bool ReportRenderer::CheckPageBreak(RenderTarget target, int wantedPage)
{
    if (CurrentY <= geometry.PageHeight - geometry.FooterReserve)
        return false;
    DrawPageFooter(target);
    if (target == RenderTarget::Preview && wantedPage != 0 && wantedPage == PageNo) {
        ++PageNo;
        return true;
    }
    DrawPageHeader(target, true);
    ++PageNo;
    return false;
}

bool ReportRenderer::PrintWrappedText(const QString &source, int lineLimit, RenderTarget target,
                                      int wantedPage, int font)
{
    const PageGeometry &g = geometry;
    // A millimetre of slack on either side, on paper and in the preview alike.
    const double limit = g.PageWidth - g.MarginLeft - g.MarginRight - 2;
    QString text = source;
    // Only CR ends a line below. Without this step the LF of a CRLF pair would become the first
    // character of the next line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    const QChar cr(13);
    const int len = int(text.size());
    int i = 0;
    int lines = 0;
    while (i < len) {
        // Set again for each line, since a page break after the previous one draws footer and head
        // in other fonts.
        SetPrintFont(s_, font, target);
        // Running into the line limit returns false, because true is kept for a pass that must
        // stop. A limit of 0 means none.
        if (lineLimit > 0 && lines >= lineLimit)
            return false;
        // Every line takes at least one character, so a width without room
        // for one still moves through the text instead of looping. A
        // character outside the basic plane (two UTF-16 units) is never cut.
        QString line;
        // The width is tested before a character is added, so a full line ends with the one that
        // reaches the limit. At a limit of 100 and 3 per character, 99 still takes one more and
        // the line is 102 wide.
        while (i < len && text.at(i) != cr && (line.isEmpty() || s_->textWidth(line) < limit)) {
            const int units = text.at(i).isHighSurrogate() && i + 1 < len && text.at(i + 1).isLowSurrogate() ? 2 : 1;
            line.append(text.mid(i, units));
            i += units;
        }
        PrintLine(s_, line);
        const bool atBreak = i < len && text.at(i) == cr;
        // A full line that is followed by a CR is left to the branch below, so that it moves down
        // once and not twice. A short last line takes neither branch.
        if (!atBreak && s_->textWidth(line) >= limit) {
            CurrentX = g.MarginLeft;
            CurrentY += g.LineGap;
            if (CheckPageBreak(target, wantedPage))
                return true;
            ++lines;
        }
        if (atBreak) {
            if (CheckPageBreak(target, wantedPage))
                return true;
            CurrentX = g.MarginLeft;
            CurrentY += g.LineGap;
            ++i;
            ++lines;
        }
    }
    return false;
}

// A path counts even when its file is gone. RenderReport then draws no image for it but keeps the
// row's height, so the text below does not move.
double ReportRenderer::ImageRowHeight() const
{
    if (!settings.bpic)
        return 0;
    for (int n = 1; n <= 4; ++n)
        if (!ImagePath[n].isEmpty())
            return geometry.ImageEdge;
    return 0;
}

const QImage &ReportRenderer::SlotImage(int n, const QString &path)
{
    DecodedImage &d = decoded_[n];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d = DecodedImage();
        fail(481);
    }
    const QByteArray bytes = file.readAll();
    // The file is read on each call but decoded only when path or content differ, which catches a
    // working file rewritten under the same name. A failure empties the entry, so an old image is
    // never returned for a bad file. The reference holds until the next call for the same n.
    if (d.image.isNull() || d.path != path || d.bytes != bytes) {
        d = DecodedImage();
        if (!d.image.loadFromData(bytes))
            fail(481);
        d.path = path;
        d.bytes = bytes;
    }
    return d.image;
}

// Without a surface the pass does nothing and shows no error. The early returns inside the try are
// stops at the preview's wanted page; CheckPageBreak has already drawn that page's footer, so they
// skip the one at the end and leave PageCount as it was.
void ReportRenderer::RenderReport(RenderTarget target, int wantedPage)
{
    failed_ = false;
    s_ = surface(target);
    if (!s_)
        return;
    InstallFontSubstitutions();
    const PageGeometry &g = geometry;
    try {
        PageNo = 1;
        ComputePageGeometry(target);
        // A printer that names no paper gives no page to lay out on.
        if (!(g.PageWidth > 0 && g.PageHeight > 0))
            throw RenderError{482, PrinterErrorText(NoPapersText())};
        // Needs the margins and RowGap just copied, and must come before anything that compares
        // with FooterReserve.
        ComputeFooterReserve(target);
        if (target == RenderTarget::Preview) {
            s_->setScale(settings.Zoom);
            // The sheet is the printable area plus the same offset on both sides: 200 wide with an
            // offset of 5 makes 210.
            s_->setPaperLayout(g.PageWidth + 2 * g.PreviewOffsetX, g.PageHeight + 2 * g.PreviewOffsetY,
                               g.PreviewOffsetX, g.PreviewOffsetY, g.PageWidth, g.PageHeight);
        }
        // Margins that put the page off the sheet, or leave no room below the
        // head and the images for a body line above the signatures, print
        // nothing: the preview shows a blank sheet.
        if (!MarginsOnSheet(g.PageWidth, g.PageHeight, g.MarginTop, g.MarginBottom, g.MarginLeft, g.MarginRight)
            || HeadEnd(target) + ImageRowHeight() > g.PageHeight - g.FooterReserve)
            throw RenderError{380, QString(), MarginsBeyondPaperText()};
        DrawPageHeader(target, false);

        if (settings.bpic) {
            for (int n = 1; n <= 4; ++n) {
                const QString &path = ImagePath[n];
                // A missing file is passed over, whereas one that cannot be read or decoded ends
                // the whole pass with error 481. CurrentX moves only after an image is drawn, so a
                // skipped one leaves no hole in the row.
                if (path.isEmpty() || !QFile::exists(path))
                    continue;
                s_->drawImage(CurrentX, CurrentY, g.ImageEdge, g.ImageEdge, SlotImage(n, path));
                CurrentX += g.ImageEdge + g.RowGap / 2;
            }
            CurrentY += ImageRowHeight();
        }
        CurrentY += g.RowGap;
        if (CheckPageBreak(target, wantedPage))
            return;
        CurrentX = g.MarginLeft;

        // Indexed by slot - 21: slot 22 takes ParaGap1 and slot 25 ParaGap4, while slot 21 has no
        // gap before it. A slot that is not shown drops its gap as well.
        const double gaps[] = {0, g.ParaGap1, g.ParaGap2, g.ParaGap3, g.ParaGap4};
        for (int slot = 21; slot <= 25; ++slot) {
            if (!SlotShown(slot))
                continue;
            if (slot > 21) {
                CurrentY += gaps[slot - 21];
                if (CheckPageBreak(target, wantedPage))
                    return;
                CurrentX = g.MarginLeft;
            }
            SetPrintFont(s_, 5, target);
            PrintLine(s_, settings.SlotCaption[slot] + QStringLiteral(": "));
            CurrentX = g.MarginLeft;
            CurrentY += g.RowGap;
            if (CheckPageBreak(target, wantedPage))
                return;
            SetPrintFont(s_, 6, target);
            // No line limit: a report text is printed whole, however long.
            if (PrintWrappedText(SlotValue(slot), 0, target, wantedPage, 6))
                return;
        }
        DrawPageFooter(target);
        if (target == RenderTarget::Print && !s_->endDocument())
            failPrinter(s_);
        PageCount = PageNo;
    } catch (const RenderError &e) {
        // Set for errors that end the pass. One that DrawPageHeader has already shown and
        // swallowed does not count.
        failed_ = true;
        showError(e);
    }
}

// ---------------------------------------------------------------- values

namespace {
// A number as the classic Str() writes it: a leading blank when not negative,
// no leading zero before the decimal point.
QString numberText(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        return v.toString();
    // 45 becomes " 45", 0.5 becomes " .5" and -0.5 becomes "-.5". Text that is no number was
    // returned unchanged above, without the blank.
    QString t = QString::number(d, 'g', 15);
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return d >= 0 ? QLatin1Char(' ') + t : t;
}

QString dateText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return QString();
    // Ten characters cut off a time of day: "2024-03-05 10:20:00" gives "2024-03-05", and so does
    // "2024/03/05". Text that fits neither pattern is returned whole, only trimmed.
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : t;
}
} // namespace

// Entries are indexed by field position. 0 and 25 lie outside the loop and stay empty, though
// SlotValue accepts both.
std::array<QString, 26> BuildReportValues(const ReportRecord &record)
{
    std::array<QString, 26> values;
    for (int pos = 1; pos <= 24; ++pos) {
        const QVariant v = record.isNull(pos) ? QVariant() : record.values.at(pos);
        switch (pos) {
        case ReportPos::Age:
            // Age and unit form one string: 45 with unit "Y" gives " 45Y". A null age leaves just
            // the unit.
            values[pos] = (v.isNull() ? QString() : numberText(v)) + record.text(ReportPos::Ageunit);
            break;
        case ReportPos::Pgdate:
        case ReportPos::Rpdate:
            values[pos] = dateText(v);
            break;
        case ReportPos::Times:
        case ReportPos::Obligate1:
            values[pos] = v.isNull() ? QString() : numberText(v);
            break;
        default:
            values[pos] = record.text(pos);
        }
    }
    return values;
}
