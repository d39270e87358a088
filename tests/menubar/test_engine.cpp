#include "menutestutil.h"
#include "ucHvmenuBarV2.h"
#include <QFontMetrics>
#include <QTest>

namespace {

ImageList TagList(const QStringList &tags)
{
    ImageList il(16);
    for (int i = 0; i < tags.size(); ++i) {
        QPixmap px(16, 16);
        px.fill(QColor(40 * i, 0, 200));
        il.Add(px, tags.at(i));
    }
    return il;
}

QString RecordKeyText(QAction *a) { return QString::number(Chvmenu::ItemKey(a)); }

} // namespace

TEST(MenuEngine, TagMatchingOverTheShorterLength)
{
    TestHost host;
    Chvmenu engine;
    const ImageList il = TagList({QStringLiteral("新建"), QStringLiteral("扫描技"), QStringLiteral("扫描序")});
    engine.Install(&host.window, &il, false, true);
    EXPECT_EQ(engine.GetButtonIndex(QStringLiteral("扫描序列")), 2);
    EXPECT_EQ(engine.GetButtonIndex(QStringLiteral("新建报告")), 0);
    EXPECT_EQ(engine.GetButtonIndex(QStringLiteral("扫描")), 1);   // "扫描技" begins with the caption
    EXPECT_EQ(engine.GetButtonIndex(QStringLiteral("打印")), -1);
    // Each tag is compared over its own shorter length, not one that earlier
    // shorter tags lowered.
    const ImageList il2 = TagList({QStringLiteral("新建"), QStringLiteral("图像接收...")});
    Chvmenu engine2;
    engine2.Install(&host.window, &il2, false, false);
    EXPECT_EQ(engine2.GetButtonIndex(QStringLiteral("图像接收设置")), -1);
    EXPECT_EQ(engine2.GetButtonIndex(QStringLiteral("图像接收...(&I)")), 1);
    // Letter case does not count; an empty tag takes every caption reaching it.
    const ImageList il3 = TagList({QStringLiteral("OPEN"), QString()});
    Chvmenu engine3;
    engine3.Install(&host.window, &il3, false, false);
    EXPECT_EQ(engine3.GetButtonIndex(QStringLiteral("&Open")), 1);
    EXPECT_EQ(engine3.GetButtonIndex(QStringLiteral("open file")), 0);
    Chvmenu none;
    none.Install(&host.window, nullptr, false, false);
    EXPECT_EQ(none.GetButtonIndex(QStringLiteral("新建")), -1);
}

TEST(MenuEngine, BarKeysThenPopupKeysComeAndGo)
{
    TestHost host;
    QMenuBar *bar = host.window.menuBar();
    bar->addMenu(QStringLiteral("查询"));
    bar->addMenu(QStringLiteral("设置"));
    bar->addMenu(QStringLiteral("帮助"));
    const ImageList il = TagList({QStringLiteral("文件"), QStringLiteral("复制")});
    Chvmenu engine;
    engine.Install(&host.window, &il, false, true);
    CItemDatas *items = engine.ItemDatas();
    ASSERT_EQ(items->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        QAction *a = bar->actions().at(i);
        EXPECT_EQ(Chvmenu::ItemKey(a), quint32(i + 1));
        auto r = items->Item(RecordKeyText(a));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->bMainMenu());
        EXPECT_EQ(r->iButton(), -1);   // the bar is converted before the images are known
    }
    EXPECT_EQ(engine.nPopupCount(), 0);

    host.grabMenu(host.edit);
    const QList<QAction *> editActions = host.edit->actions();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Chvmenu::ItemKey(editActions.at(i)), quint32(6 + i));
    EXPECT_EQ(items->Item(QStringLiteral("6"))->iButton(), 1);   // 复制 has an image
    EXPECT_FALSE(items->Item(QStringLiteral("6"))->bMainMenu());
    EXPECT_EQ(engine.nPopupCount(), 2);
    EXPECT_EQ(engine.PopupStack(), (QList<QMenu *>{nullptr, host.edit, nullptr}));
    EXPECT_EQ(engine.hCurPopup(), host.edit);
    // Only the end of menu tracking (flags -1, no menu) restores; a widget
    // that is no menu converts nothing.
    engine.OnMenuSelect(0, 0, nullptr);
    engine.OnMenuSelect(0, -1, host.edit);
    QWidget notAMenu;
    engine.ConvertMenu(&notAMenu, 0, false, true, false);
    engine.ConvertMenu(nullptr, 0, false, false, false);
    EXPECT_EQ(items->Count(), 8);
    EXPECT_EQ(Chvmenu::ItemKey(editActions.at(0)), 6u);

    host.edit->hide();
    EXPECT_EVENTUALLY_EQ(engine.nPopupCount(), 1);
    EXPECT_EQ(engine.hCurPopup(), nullptr);
    EXPECT_EQ(items->Count(), 5);
    EXPECT_EQ(Chvmenu::ItemKey(editActions.at(0)), 0u);

    host.grabMenu(host.edit);
    EXPECT_EQ(Chvmenu::ItemKey(editActions.at(2)), 8u);
    EXPECT_EQ(engine.nPopupCount(), 2);
    host.edit->hide();
}

TEST(MenuEngine, SubmenuIsPushedAndPopped)
{
    TestHost host;
    QMenu *sub = host.file->addMenu(QStringLiteral("导出"));
    sub->addAction(QStringLiteral("PDF"));
    Chvmenu engine;
    engine.Install(&host.window, nullptr, false, true);
    const QImage img = host.grabMenu(host.file);
    // The submenu's item carries an arrow in its text colour.
    const QRect g = host.file->actionGeometry(sub->menuAction());
    EXPECT_EQ(PixelAt(img, g.right() - 9 - 1, g.center().y()), 0u);
    sub->popup(host.window.mapToGlobal(QPoint(200, 40)));
    EXPECT_EVENTUALLY_EQ(engine.nPopupCount(), 3);
    EXPECT_EQ(engine.hCurPopup(), sub);
    sub->hide();
    EXPECT_EVENTUALLY_EQ(engine.nPopupCount(), 2);
    EXPECT_EQ(engine.hCurPopup(), host.file);
    host.file->hide();
    EXPECT_EVENTUALLY_EQ(engine.nPopupCount(), 1);
}

TEST(MenuEngine, ItemSizesFollowTheFormulas)
{
    TestHost host;
    Chvmenu engine;
    engine.ItemHeight = 22;
    engine.BitmapWidth = 16;
    engine.Install(&host.window, nullptr, false, true);
    host.grabMenu(host.edit);
    const QFontMetrics fm(host.edit->font());
    // w + 2 × 16 + 14 − 13: a 60-pixel text gives 93.
    QAction *copy = host.edit->actions().at(0);
    HvMeasureItem mis;
    mis.itemData = Chvmenu::ItemKey(copy);
    mis.menu = host.edit;
    ASSERT_TRUE(engine.OnMeasureItem(mis));
    const int w = fm.horizontalAdvance(QStringLiteral("复制(C)"));
    EXPECT_EQ(mis.itemWidth, w + 33);
    EXPECT_EQ(mis.itemHeight, 22);
    // The real menu lays its items out at that size inside a 3-pixel frame.
    int widest = 0;
    for (const QString &t : {QStringLiteral("复制(C)"), QStringLiteral("粘贴(P)"), QStringLiteral("清空(L)")})
        widest = qMax(widest, fm.horizontalAdvance(t) + 33 + 12);   // the menu adds 12
    const QRect g = host.edit->actionGeometry(copy);
    EXPECT_EQ(g.topLeft(), QPoint(3, 3));
    EXPECT_EQ(g.width(), widest);
    EXPECT_EQ(g.height(), 22);
    EXPECT_EQ(host.edit->width(), widest + 6);
    EXPECT_EQ(host.edit->height(), 3 * 22 + 6);
    host.edit->hide();

    // A separator: 0 wide, half the menu-bar height high.
    host.grabMenu(host.file);
    HvMeasureItem sep;
    sep.itemData = Chvmenu::ItemKey(host.aSep);
    ASSERT_TRUE(engine.OnMeasureItem(sep));
    EXPECT_EQ(sep.itemWidth, 0);
    EXPECT_EQ(sep.itemHeight, HvMetrics::CyMenu / 2);
    EXPECT_EQ(host.file->actionGeometry(host.aSep).height(), HvMetrics::CyMenu / 2);
    // With an accelerator the caption measures as text, a space and the
    // accelerator; the menu is as wide as its widest item.
    const int withKey = fm.horizontalAdvance(QStringLiteral("新建报告(N)")) + fm.horizontalAdvance(QLatin1Char(' '))
                        + fm.horizontalAdvance(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText));
    int widestFile = 0;
    for (QAction *a : host.file->actions())
        if (!a->isSeparator())
            widestFile = qMax(widestFile, fm.horizontalAdvance(QString(a->text()).remove(QLatin1Char('&'))) + 45);
    widestFile = qMax(widestFile, withKey + 45);
    EXPECT_EQ(host.file->width(), widestFile + 6);
    host.file->hide();

    // Bar items: their text width; each adds its width + 12 once.
    QMenuBar *bar = host.window.menuBar();
    const int w1 = fm.horizontalAdvance(QStringLiteral("文件(F)"));
    const int w2 = fm.horizontalAdvance(QStringLiteral("编辑(E)"));
    EXPECT_EQ(engine.nBarItemsWidth(), w1 + 12 + w2 + 12);
    // The bar keeps its standard height: 18-pixel items and the line under them.
    EXPECT_EQ(bar->actionGeometry(bar->actions().at(0)), QRect(0, 0, w1 + 12, HvMetrics::CyMenu - 1));
    EXPECT_EQ(bar->height(), HvMetrics::CyMenu);
    // A measure request for something that is not ours is passed on.
    HvMeasureItem other;
    EXPECT_FALSE(engine.OnMeasureItem(other));
    other.itemData = 99;
    other.CtlType = 3;
    EXPECT_FALSE(engine.OnMeasureItem(other));
}

TEST(MenuEngine, MenuCharacters)
{
    TestHost host;
    QMenu *m = host.window.menuBar()->addMenu(QStringLiteral("工具"));
    QAction *next = m->addAction(QStringLiteral("&Next"));
    QAction *newer = m->addAction(QStringLiteral("&new"));
    m->addAction(QStringLiteral("&Open"));
    int opened = 0;
    QObject::connect(m->actions().at(2), &QAction::triggered, [&] { ++opened; });
    Chvmenu engine;
    engine.Install(&host.window, nullptr, false, true);
    host.grabMenu(m);
    EXPECT_EQ(engine.OnMenuChar(QLatin1Char('o'), 0, m), (2 << 16) | 2);
    EXPECT_EQ(engine.OnMenuChar(QLatin1Char('x'), 0, m), 0);
    EXPECT_EQ(engine.OnMenuChar(QLatin1Char('N'), 0, m), (3 << 16) | 0);
    m->setActiveAction(newer);
    EXPECT_EQ(engine.OnMenuChar(QLatin1Char('n'), 0, m), (3 << 16) | 1);
    // Typed into the open menu: n keeps the highlighted match, o executes.
    QTest::keyClick(m, Qt::Key_N);
    EXPECT_EQ(m->activeAction(), newer);
    m->setActiveAction(nullptr);
    QTest::keyClick(m, Qt::Key_N);
    EXPECT_EQ(m->activeAction(), next);
    QTest::keyClick(m, Qt::Key_O);
    EXPECT_EVENTUALLY_EQ(opened, 1);
    EXPECT_EVENTUALLY_FALSE(m->isVisible());
}

TEST(MenuEngine, DrawRequestsThatAreNotOursArePassedOn)
{
    Chvmenu engine;
    HvDrawItem dis;
    QImage img = Canvas(10, 10);
    QPainter p(&img);
    dis.hDC = &p;
    EXPECT_FALSE(engine.OnDrawItem(dis));   // item data 0
    dis.itemData = 3;
    dis.CtlType = 4;                         // a list box
    EXPECT_FALSE(engine.OnDrawItem(dis));
}
