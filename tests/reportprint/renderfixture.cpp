/*
 * Builds the fixed report that rendering tests start from, and turns an unexpected message box
 * into a test failure. The fixture fills the renderer's settings, slots and values, connects both
 * recording surfaces and pins the clock, so a test changes what it studies and then renders.
 */
#include "renderfixture.h"

#include <gtest/gtest.h>

NoMessageBoxes::NoMessageBoxes()
{
    SetMsgBoxResponder([](const MsgBoxRequest &r) {
        ADD_FAILURE() << "message box: " << r.text.toStdString();
        // ADD_FAILURE does not end the test, so the default answer lets the pass run on.
        return DefaultAnswer(r);
    });
}

RenderFixture::RenderFixture(const QString &hospital)
{
    r.HospitalName = hospital;
    PrintSettings &s = r.settings;
    s.PrintableWidth = 200;
    s.PrintableHeight = 280;
    s.bLeft = 15;
    s.bRight = 15;
    s.bTop = 10;
    s.bBotton = 10;
    s.hjj = 2;
    s.hjj2 = 1;
    s.djj1 = s.djj2 = s.djj3 = s.djj4 = 3;
    s.PicWidth = 40;
    s.Zoom = 1;
    s.LineColor = 0x808080;
    s.rptfoot = QStringLiteral("仅供临床参考");
    // Element 0 is a filler, because fonts are numbered from 1.
    const float sizes[10] = {0, 16, 14, 10, 10, 12, 10, 10, 10, 8};
    for (int n = 1; n <= 9; ++n) {
        s.fonts[n].mFontname = QStringLiteral("宋体");
        s.fonts[n].mFontsize = sizes[n];
    }
    for (int slot = 1; slot <= 20; ++slot)
        setSlot(slot, QStringLiteral("C%1").arg(slot), QString::number(slot));
    setSlot(22, QStringLiteral("所见"), QStringLiteral("21"));
    setSlot(26, QStringLiteral("报告医师"), QStringLiteral("23"));
    setSlot(27, QStringLiteral("审核医师"), QStringLiteral("24"));
    setSlot(28, QStringLiteral("报告日期"), QStringLiteral("10"));
    for (int i = 1; i <= 24; ++i)
        r.ReportValues[i] = QStringLiteral("v%1").arg(i);
    r.ReportValues[21] = QStringLiteral("正常。");
    r.printerSurface = &printer;
    r.previewSurface = &preview;
    r.now = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 30)); };
}

