// Body text wrapping, page breaks and images on the recording surface.
#include <gtest/gtest.h>

#include <QImage>

#include "msgbox.h"
#include "renderfixture.h"
#include "tempfolder.h"

namespace {
// The title under the hospital line on every page.
const QString kReportTitle = QStringLiteral("MR 检 查 报 告 单");
const QString kHospital = QStringLiteral("测试医院");
using P = RecordingSurface::Primitive;

QString numberedLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("行%1").arg(i, 3, 10, QLatin1Char('0'));
    return lines.join(QStringLiteral("\r\n"));
}

// Body text lines drawn on `page` (font 6 texts between the rules and the footer).
QList<P> bodyLines(const RecordingSurface &s, int page)
{
    QList<P> out;
    for (const P &p : s.texts(page))
        if (p.text.startsWith(QStringLiteral("行")) || p.text.startsWith(QLatin1Char('X')))
            out.append(p);
    return out;
}

int count(const RecordingSurface &s, const QString &t, int page)
{
    int n = 0;
    for (const P &p : s.texts(page))
        n += p.text == t;
    return n;
}
class Paging : public ::testing::Test {
protected:
    NoMessageBoxes noBoxes;
};
} // namespace

TEST_F(Paging, HundredFiftyNumberedLinesAllPrintedWithHeadAndFootOnEveryPage)
{
    RenderFixture f{kHospital};
    f.r.ReportValues[21] = numberedLines(150);
    f.renderPrint();
    const RecordingSurface &s = f.printer;
    // 28 lines on page 1, 30 on each following page: 6 pages.
    ASSERT_EQ(s.pageCount(), 6);
    EXPECT_EQ(f.r.PageCount, 6);
    QStringList seen;
    for (int page = 1; page <= 6; ++page) {
        EXPECT_EQ(count(s, kReportTitle, page), 1) << page;
        EXPECT_EQ(count(s, QStringLiteral("打印日期： 2026/12/17 09:05     仅供临床参考"), page), 1) << page;
        EXPECT_EQ(s.lines(page).size(), 3) << page;
        for (const P &p : bodyLines(s, page)) {
            seen << p.text;
            // No body line starts inside the footer reserve.
            EXPECT_LE(p.y, 280 - f.r.geometry.FooterReserve) << p.text.toStdString();
            EXPECT_GE(p.y, 67) << p.text.toStdString();
        }
    }
    EXPECT_EQ(seen, numberedLines(150).split(QStringLiteral("\r\n")));
    EXPECT_EQ(bodyLines(s, 1).size(), 28);
    EXPECT_EQ(bodyLines(s, 2).size(), 30);
    // A break caused by a carriage return continues LineGap below the head.
    EXPECT_DOUBLE_EQ(bodyLines(s, 2).first().y, 67 + 1);
    EXPECT_DOUBLE_EQ(bodyLines(s, 1).last().y, 80 + 27 * 6);
    int newPages = 0;
    for (const P &p : s.items)
        newPages += p.kind == RecordingSurface::Kind::NewPage;
    EXPECT_EQ(newPages, 5);
    EXPECT_EQ(s.items.last().kind, RecordingSurface::Kind::EndDocument);
}

TEST_F(Paging, WrappedLinesBreakAtTheLimitAndContinueAtTheHeadsEnd)
{
    RenderFixture f{kHospital};
    // Limit 200 - 30 - 2 = 168 mm; 3.5 mm a character: 48 characters a line.
    f.r.ReportValues[21] = QString(48 * 30 + 5, QLatin1Char('X'));
    f.renderPrint();
    const RecordingSurface &s = f.printer;
    const QList<P> page1 = bodyLines(s, 1);
    ASSERT_EQ(page1.size(), 28);
    for (const P &p : page1)
        EXPECT_EQ(p.text.size(), 48);
    const QList<P> page2 = bodyLines(s, 2);
    ASSERT_EQ(page2.size(), 3);
    EXPECT_DOUBLE_EQ(page2.first().y, 67);
    EXPECT_EQ(page2.last().text.size(), 5);
}

TEST_F(Paging, LineBreaksAndLoneLineFeeds)
{
    RenderFixture f{kHospital};
    f.r.ReportValues[21] = QStringLiteral("XA\r\nXB\r\rXC\nD");
    f.renderPrint();
    QList<P> texts;
    bool inBody = false;
    for (const P &p : f.printer.texts()) {
        if (p.text == QStringLiteral("所见: ")) { inBody = true; continue; }
        if (p.text.startsWith(QStringLiteral("报告医师"))) break;
        if (inBody) texts.append(p);
    }
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0].text, QStringLiteral("XA"));
    EXPECT_EQ(texts[1].text, QStringLiteral("XB"));
    EXPECT_EQ(texts[2].text, QString());
    EXPECT_EQ(texts[3].text, QStringLiteral("XC\nD"));
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(texts[i].y, 80 + 6 * i);
}

TEST_F(Paging, NoWidthForTextDrawsOneCharacterPerLineAndEnds)
{
    // The margins leave a millimetre of the 200 mm width, less than the slack.
    RenderFixture f{kHospital};
    f.r.settings.bLeft = 99.5f;
    f.r.settings.bRight = 99.5f;
    f.r.ReportValues[21] = QStringLiteral("XXX\r\nXX") + QString(200, QLatin1Char('X'));
    f.renderPrint();
    QString all;
    int lines = 0;
    for (int page = 1; page <= f.printer.pageCount(); ++page)
        for (const P &p : bodyLines(f.printer, page)) {
            EXPECT_EQ(p.text.size(), 1);
            all += p.text;
            ++lines;
        }
    EXPECT_EQ(lines, 205);
    EXPECT_EQ(all, QStringLiteral("XXXXX") + QString(200, QLatin1Char('X')));
    EXPECT_EQ(f.printer.items.last().kind, RecordingSurface::Kind::EndDocument);
}

TEST_F(Paging, CharactersOutsideTheBasicPlaneAreNeverSplit)
{
    // Names may hold characters of CJK Extension B (two UTF-16 units each).
    const QString ji = QStringLiteral("𠮷");
    ASSERT_EQ(ji.size(), 2);
    for (const QString &body : {ji.repeated(400), QStringLiteral("X") + ji.repeated(399) + QStringLiteral("X")}) {
        RenderFixture f{kHospital};
        f.r.ReportValues[21] = body;
        f.renderPrint();
        QString all;
        int lines = 0;
        for (int page = 1; page <= f.printer.pageCount(); ++page)
            for (const P &p : f.printer.texts(page))
                if (p.text.contains(ji) || p.text == QStringLiteral("X")) {
                    EXPECT_FALSE(p.text.front().isLowSurrogate()) << lines;
                    EXPECT_FALSE(p.text.back().isHighSurrogate()) << lines;
                    all += p.text;
                    ++lines;
                }
        EXPECT_GT(lines, 1);   // it did wrap
        EXPECT_EQ(all, body);
    }
}

TEST_F(Paging, PreviewPassesStopAtTheWantedPage)
{
    RenderFixture f{kHospital};
    f.r.ReportValues[21] = numberedLines(70);   // 28 + 30 + 12: three pages
    f.r.RenderReport(RenderTarget::Preview, 0);
    EXPECT_EQ(f.r.PageNo, 3);
    EXPECT_EQ(f.r.PageCount, 3);
    EXPECT_EQ(f.preview.pageCount(), 3);
    // The picture holds page 3 with its foot.
    EXPECT_EQ(f.preview.texts(3).last().text.left(4), QStringLiteral("打印日期"));

    RenderFixture g{kHospital};
    g.r.ReportValues[21] = numberedLines(70);
    g.r.PageCount = 7;
    g.r.RenderReport(RenderTarget::Preview, 2);
    EXPECT_EQ(g.r.PageNo, 3);
    EXPECT_EQ(g.r.PageCount, 7);
    EXPECT_EQ(g.preview.pageCount(), 2);
    EXPECT_EQ(g.preview.texts(2).last().text.left(4), QStringLiteral("打印日期"));

    RenderFixture h{kHospital};
    h.r.ReportValues[21] = numberedLines(70);
    h.r.RenderReport(RenderTarget::Preview, 5);
    EXPECT_EQ(h.r.PageCount, 3);
    // The preview paper has the page's size inside the sheet.
    bool laidOut = false;
    for (const P &p : h.preview.items)
        if (p.kind == RecordingSurface::Kind::PaperLayout) {
            laidOut = true;
            EXPECT_DOUBLE_EQ(p.x2, 200);
            EXPECT_DOUBLE_EQ(p.y2, 280);
        }
    EXPECT_TRUE(laidOut);
}

TEST_F(Paging, ImagesOnFirstPageOnly)
{
    TempProgramFolder folder;
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::darkGray);
    QStringList paths;
    for (int n = 1; n <= 4; ++n) {
        paths << folder.file(QStringLiteral("image%1.jpg").arg(n));
        ASSERT_TRUE(img.save(paths.last(), "JPG"));
    }
    {
        RenderFixture f{kHospital};
        f.r.settings.bpic = true;
        for (int n = 1; n <= 4; ++n)
            f.r.ImagePath[n] = paths[n - 1];
        f.r.ReportValues[21] = numberedLines(60);
        f.renderPrint();
        const QList<P> images = f.printer.images(1);
        ASSERT_EQ(images.size(), 4);
        for (int n = 0; n < 4; ++n) {
            EXPECT_DOUBLE_EQ(images[n].x, 15 + n * 41);
            EXPECT_DOUBLE_EQ(images[n].y, 67);
            EXPECT_DOUBLE_EQ(images[n].x2, 40);
            EXPECT_DOUBLE_EQ(images[n].y2, 40);
            EXPECT_EQ(images[n].imageSize, QSize(64, 48));
        }
        ASSERT_GE(f.printer.pageCount(), 2);
        EXPECT_TRUE(f.printer.images(2).isEmpty());
        EXPECT_DOUBLE_EQ(f.printer.findText(QStringLiteral("所见: "))->y, 67 + 40 + 2 + 3);
    }
    {
        // Only images 2 and 4: image 4 directly right of image 2.
        RenderFixture f{kHospital};
        f.r.settings.bpic = true;
        f.r.ImagePath[2] = paths[1];
        f.r.ImagePath[4] = paths[3];
        f.renderPrint();
        const QList<P> images = f.printer.images();
        ASSERT_EQ(images.size(), 2);
        EXPECT_DOUBLE_EQ(images[0].x, 15);
        EXPECT_DOUBLE_EQ(images[1].x, 15 + 41);
    }
    {
        // A working file rewritten between two passes: the second draws the new picture.
        const QString path = folder.file(QStringLiteral("rewritten.jpg"));
        ASSERT_TRUE(img.save(path, "JPG"));
        RenderFixture f{kHospital};
        f.r.settings.bpic = true;
        f.r.ImagePath[1] = path;
        f.renderPrint();
        ASSERT_TRUE(QImage(32, 32, QImage::Format_RGB32).save(path, "JPG"));
        f.renderPrint();
        const QList<P> images = f.printer.images();
        ASSERT_EQ(images.size(), 2);
        EXPECT_EQ(images[0].imageSize, QSize(64, 48));
        EXPECT_EQ(images[1].imageSize, QSize(32, 32));
    }
    {
        // Paths set, files missing: nothing drawn, the body still moves down.
        RenderFixture f{kHospital};
        f.r.settings.bpic = true;
        f.r.ImagePath[1] = folder.file(QStringLiteral("missing.jpg"));
        f.renderPrint();
        EXPECT_TRUE(f.printer.images().isEmpty());
        EXPECT_DOUBLE_EQ(f.printer.findText(QStringLiteral("所见: "))->y, 67 + 40 + 2 + 3);
    }
    {
        // bpic off: no images and no room for them.
        RenderFixture f{kHospital};
        f.r.ImagePath[1] = paths[0];
        f.renderPrint();
        EXPECT_TRUE(f.printer.images().isEmpty());
        EXPECT_DOUBLE_EQ(f.printer.findText(QStringLiteral("所见: "))->y, 67 + 2 + 3);
    }
    {
        // A file that is no picture ends the pass with a message.
        QFile bad(folder.file(QStringLiteral("bad.jpg")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        ScopedMsgBoxAnswers answers;
        RenderFixture f{kHospital};
        f.r.settings.bpic = true;
        f.r.ImagePath[1] = bad.fileName();
        f.renderPrint();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("481:无效图片"));
        EXPECT_EQ(f.r.PageCount, 0);
    }
}

TEST_F(Paging, LabelAtTheLimitStaysAndItsTextStartsOnTheNextPage)
{
    // Slot 22's label ends where RowGap crosses the limit: the text moves on.
    RenderFixture f{kHospital};
    f.setSlot(21, QStringLiteral("技术"), QStringLiteral("22"));
    const double limit = 280 - 36;   // PageHeight - FooterReserve
    // Body from 69: slot 21's label 69..75, its 27 lines from 77, the last
    // ending at 238; slot 22: gap to 241 (passes), label to 247, RowGap 249.
    QStringList lines;
    for (int i = 0; i < 27; ++i)
        lines << QStringLiteral("T%1").arg(i);
    f.r.ReportValues[22] = lines.join(QStringLiteral("\r\n"));
    f.renderPrint();
    const P *label = f.printer.findText(QStringLiteral("所见: "));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->page, 1);
    EXPECT_LE(label->y, limit);
    const P *body = f.printer.findText(QStringLiteral("正常。"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->page, 2);
    EXPECT_DOUBLE_EQ(body->y, 67);
}

TEST_F(Paging, PrinterThatCannotStartTheNextSheetEndsThePassOnce)
{
    ScopedMsgBoxAnswers answers;
    RenderFixture f{kHospital};
    f.printer.failNewPage = true;
    f.r.ReportValues[21] = numberedLines(150);
    f.renderPrint();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.requests()[0].text, QStringLiteral("482:打印机错误"));
    EXPECT_TRUE(f.r.lastPassFailed());
    EXPECT_EQ(f.r.PageCount, 0);
}

TEST_F(Paging, PreviewPictureHoldsTheLastPageWithZoomedRules)
{
    PreviewSurface picture(96);
    RenderFixture f{kHospital};
    f.r.previewSurface = &picture;
    f.r.settings.Zoom = 1.5f;
    f.r.settings.PrinterOffsetX = 4;
    f.r.settings.PrinterOffsetY = 6;
    f.r.settings.LineColor = 0;
    f.r.ReportValues[21] = numberedLines(150);
    f.r.RenderReport(RenderTarget::Preview, 0);
    ASSERT_FALSE(f.r.lastPassFailed());
    EXPECT_GT(f.r.PageCount, 1);
    const PageGeometry &g = f.r.geometry;
    // The page is shown 1.5 times its size, at 96 pixels to the inch.
    const double dpmm = 1.5 * 96 / 25.4;
    const QImage &img = picture.image();
    EXPECT_EQ(img.width(), int(std::lround(200 * dpmm)));
    EXPECT_EQ(img.height(), int(std::lround(280 * dpmm)));
    EXPECT_DOUBLE_EQ(picture.frameWidth, 1.5 * (200 + 2 * 4));
    EXPECT_DOUBLE_EQ(picture.frameHeight, 1.5 * (280 + 2 * 6));
    EXPECT_DOUBLE_EQ(picture.paperLeft, 1.5 * 4);
    EXPECT_DOUBLE_EQ(picture.paperTop, 1.5 * 6);
    // Three rules across the text width, 3 pixels each at 150 %.
    QList<int> rows;
    for (int y = 0; y < img.height(); ++y) {
        bool all = true;
        for (double x = g.MarginLeft + 1; x < g.PageWidth - g.MarginRight - 1 && all; x += 0.5)
            all = qGray(img.pixel(int(x * dpmm), y)) < 100;
        if (all)
            rows << y;
    }
    int rules = 0;
    for (int i = 0; i < rows.size(); ++i)
        rules += i == 0 || rows[i] != rows[i - 1] + 1;
    EXPECT_EQ(rules, 3);
    EXPECT_EQ(rows.size(), 9);
    // The picture shows the last page: its first body line is not line 1.
    QImage before = img.copy();
    f.r.RenderReport(RenderTarget::Preview, 1);
    EXPECT_NE(picture.image(), before);
}

TEST_F(Paging, MarginsThatLeaveNoLineBelowTheHeadPrintNothing)
{
    // The head ends 57 mm below the top margin; the body may start down to
    // 280 - 36 = 244 mm (the footer's reserve with the signature slots).
    {
        // The head ends just at the limit: one line a page still fits.
        NoMessageBoxes none;
        RenderFixture f{kHospital};
        f.r.settings.bTop = 187;
        f.r.ReportValues[21] = numberedLines(3);
        f.renderPrint();
        EXPECT_FALSE(f.r.lastPassFailed());
        QStringList perPage;
        for (int page = 1; page <= f.r.PageCount; ++page) {
            QStringList texts;
            for (const P &p : bodyLines(f.printer, page))
                texts << p.text;
            perPage << texts.join(QLatin1Char(','));
        }
        // Page 1 ends after the head, the paragraph gap and the label take a
        // page each, then one line a page.
        EXPECT_EQ(perPage.join(QLatin1Char('|')), QStringLiteral("|||行001|行002|行003"));
    }
    for (const RenderTarget target : {RenderTarget::Print, RenderTarget::Preview}) {
        ScopedMsgBoxAnswers answers;
        RenderFixture f{kHospital};
        f.r.settings.bTop = 187.5f;
        f.r.ReportValues[21] = numberedLines(120);
        f.r.RenderReport(target, target == RenderTarget::Print ? 1 : 0);
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("380：页边距超出纸张范围"));
        EXPECT_EQ(answers.requests()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(answers.requests()[0].icon(), Msg::Critical);
        EXPECT_TRUE(f.r.lastPassFailed());
        EXPECT_EQ(f.r.PageCount, 0);
        // Nothing drawn: no text, no rule, no page handed over.
        const RecordingSurface &s = target == RenderTarget::Print ? f.printer : f.preview;
        EXPECT_TRUE(s.texts().isEmpty());
        EXPECT_TRUE(s.lines().isEmpty());
        for (const P &p : s.items)
            EXPECT_NE(p.kind, RecordingSurface::Kind::EndDocument);
    }
}
