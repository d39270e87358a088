// The keyed tree: adding, lookup by key, duplicate refusal and its events.
#include "eventually.h"
#include "treeview.h"
#include "twips.h"

#include <gtest/gtest.h>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QTest>

namespace {
// The study tree as the viewer windows get it: top, two series, three images.
void FillStudy(TreeView &tree)
{
    TreeNodes &n = tree.Nodes();
    ASSERT_TRUE(n.Add(QStringLiteral("top70000"), QStringLiteral("图象信息"), 1));
    n.Item(QStringLiteral("top70000"))->SetExpanded(true);
    for (const char *s : {"1.2.1", "1.2.2"}) {
        Node *series = n.Add(QStringLiteral("top70000"), tvwChild, QStringLiteral("root") + QLatin1String(s),
                             QStringLiteral("序列 ") + QLatin1String(s), 2);
        ASSERT_TRUE(series);
        series->SetExpanded(true);
    }
    const char *images[][2] = {{"1.2.1", "P1\\MR.1"}, {"1.2.1", "P1\\MR.2"}, {"1.2.2", "P1\\MR.3"}};
    int i = 1;
    for (const auto &im : images) {
        ASSERT_TRUE(n.Add(QStringLiteral("root") + QLatin1String(im[0]), tvwChild, QLatin1String(im[1]),
                          QStringLiteral("Image%1").arg(i++), 3));
    }
}
} // namespace

TEST(TreeViewTest, KeysOrderAndRelations)
{
    TreeView tree;
    FillStudy(tree);
    TreeNodes &n = tree.Nodes();
    EXPECT_EQ(n.Count(), 6);
    Node *img = n.Item(QStringLiteral("P1\\MR.3"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Index(), 6);
    EXPECT_EQ(img->Text(), QStringLiteral("Image3"));
    EXPECT_EQ(img->Image(), 3);
    EXPECT_EQ(img->Parent()->Key(), QStringLiteral("root1.2.2"));
    EXPECT_EQ(n.Item(1)->Key(), QStringLiteral("top70000"));
    EXPECT_EQ(n.Item(4)->Key(), QStringLiteral("P1\\MR.1"));   // images after all series
    EXPECT_EQ(n.Item(QStringLiteral("root1.2.1"))->Child()->Key(), QStringLiteral("P1\\MR.1"));
    EXPECT_EQ(n.Item(QStringLiteral("root1.2.1"))->Children(), 2);
    EXPECT_TRUE(n.Item(QStringLiteral("top70000"))->Expanded());
    EXPECT_FALSE(n.Item(QStringLiteral("root1.2.2"))->Child()->Expanded());
    EXPECT_EQ(n.Item(QStringLiteral("p1\\mr.3")), nullptr);   // keys compare exactly
    EXPECT_EQ(n.Item(0), nullptr);
    EXPECT_EQ(n.Item(7), nullptr);
    EXPECT_EQ(tree.SelectedItem(), nullptr);
}

TEST(TreeViewTest, DuplicateKeyAndUnknownRelativeRefused)
{
    TreeView tree;
    FillStudy(tree);
    TreeNodes &n = tree.Nodes();
    struct Case {
        const char *relative, *key;
        const char *errorHas;
    } cases[] = {
        {"root1.2.1", "P1\\MR.2", "P1\\MR.2"},   // duplicate image key
        {"", "top70000", "top70000"},             // duplicate root key
        {"root9", "P1\\MR.9", "root9"},           // relative not in the tree
    };
    for (const Case &c : cases) {
        Node *added = n.Add(QString::fromUtf8(c.relative), tvwChild, QString::fromUtf8(c.key),
                            QStringLiteral("x"), 3);
        EXPECT_EQ(added, nullptr) << c.key;
        EXPECT_TRUE(n.LastError().contains(QString::fromUtf8(c.errorHas))) << qPrintable(n.LastError());
        EXPECT_EQ(n.Count(), 6) << c.key;
    }
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(n.Item(QStringLiteral("P1\\MR.2"))->Text(), QStringLiteral("Image2"));   // the first stays
    // Nodes without a key do not collide.
    EXPECT_TRUE(n.Add(QString(), QStringLiteral("a")));
    EXPECT_TRUE(n.Add(QString(), QStringLiteral("b")));
    EXPECT_TRUE(n.LastError().isEmpty());
    n.Clear();
    EXPECT_EQ(n.Count(), 0);
    EXPECT_EQ(n.Item(QStringLiteral("top70000")), nullptr);
    EXPECT_TRUE(n.Add(QStringLiteral("top70000"), QStringLiteral("图象信息"), 1));   // free again
    EXPECT_EQ(n.Item(1)->Index(), 1);
}

TEST(TreeViewTest, EventsPerAction)
{
    QWidget window;
    auto *tree = new TreeView(&window);
    tree->resize(300, 300);
    window.show();
    QList<QString> nodeClicks;
    int clicks = 0;
    QObject::connect(tree, &TreeView::NodeClick, [&](Node *node) { nodeClicks.append(node->Key()); });
    QObject::connect(tree, &TreeView::Click, [&] { ++clicks; });

    struct Step {
        const char *action;
        std::function<void()> run;
        QList<QString> nodeClicks;
        int clicks;
        const char *selected;   // key afterwards, "" none
    };
    auto clickOn = [&](const char *key) {
        Node *node = tree->Nodes().Item(QString::fromUtf8(key));
        QTreeWidgetItem *item = tree->findItems(node->Text(), Qt::MatchExactly | Qt::MatchRecursive).first();
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    };
    const std::vector<Step> steps = {
        {"nodes added by code", [&] { FillStudy(*tree); }, {}, 0, ""},
        {"selected by code", [&] { tree->SetSelectedItem(tree->Nodes().Item(5)); }, {}, 0, "P1\\MR.2"},
        {"click on an image", [&] { clickOn("P1\\MR.1"); }, {QStringLiteral("P1\\MR.1")}, 1, "P1\\MR.1"},
        {"click on the same node", [&] { clickOn("P1\\MR.1"); }, {QStringLiteral("P1\\MR.1")}, 1, "P1\\MR.1"},
        {"click on a series' expand mark",
         [&] {
             Node *series = tree->Nodes().Item(QStringLiteral("root1.2.1"));
             QTreeWidgetItem *item = tree->topLevelItem(0)->child(0);
             const QRect r = tree->visualItemRect(item);
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() - tree->indentation() / 2, r.center().y()));
             EXPECT_FALSE(series->Expanded());
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() - tree->indentation() / 2, r.center().y()));
             EXPECT_TRUE(series->Expanded());
         },
         {}, 2, "P1\\MR.1"},
        {"arrow down", [&] { tree->setFocus(); QTest::keyClick(tree, Qt::Key_Down); }, {QStringLiteral("P1\\MR.2")}, 0, "P1\\MR.2"},
        {"click below the nodes",
         [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3)); },
         {}, 1, "P1\\MR.2"},
        {"EnsureVisible and Expanded by code",
         [&] {
             tree->Nodes().Item(QStringLiteral("root1.2.2"))->SetExpanded(false);
             tree->Nodes().Item(QStringLiteral("P1\\MR.3"))->EnsureVisible();
         },
         {}, 0, "P1\\MR.2"},
        {"cleared by code", [&] { tree->Nodes().Clear(); }, {}, 0, ""},
    };
    for (const Step &s : steps) {
        nodeClicks.clear();
        clicks = 0;
        s.run();
        EXPECT_EQ(nodeClicks, s.nodeClicks) << s.action;
        EXPECT_EQ(clicks, s.clicks) << s.action;
        Node *sel = tree->SelectedItem();
        EXPECT_EQ(sel ? sel->Key() : QString(), QString::fromUtf8(s.selected)) << s.action;
    }
}

TEST(TreeViewTest, ImageListOfItsOwn)
{
    TreeView tree;
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    tree.Nodes().Add(QStringLiteral("a"), QStringLiteral("a"), 2);
    tree.Nodes().Add(QStringLiteral("b"), QStringLiteral("b"), 5);   // beyond the list: no icon
    tree.SetImageList({QIcon(red), QIcon(blue)});
    const QImage a = tree.topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(a.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(tree.topLevelItem(1)->icon(0).isNull());
}

// Labels show whole: the column grows with the widest shown label and the
// tree scrolls sideways when that is wider than the view, as the classic tree
// does; the study tree of the viewer windows is 1830 twips wide.
TEST(TreeViewTest, LabelsWholeWithHorizontalScrollBar)
{
    QWidget window;
    auto *tree = new TreeView(&window);
    tree->setGeometry(TwipsRect(0, 0, 1830, 3420));
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    tree->SetImageList({QIcon(icon), QIcon(icon), QIcon(icon)});
    FillStudy(*tree);
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar *bar = tree->horizontalScrollBar();
    // Keys of the shown nodes whose label does not fit the room it gets, and
    // where the widest label ends in the column. The view lays itself out
    // after the events of a change: the checks wait for it.
    int widest = 0;
    auto cut = [&] {
        QStringList keys;
        widest = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QModelIndex index = tree->indexFromItem(*it);
            const QRect room = tree->visualRect(index);
            if (!room.isValid())
                continue;   // in a collapsed node
            const int need = tree->sizeHintForIndex(index).width();
            if (room.width() < need)
                keys.append(tree->NodeOf(*it)->Key());
            widest = qMax(widest, room.left() + bar->value() + need);
        }
        return keys.join(QLatin1Char(' '));
    };
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    EXPECT_EVENTUALLY_EQ(cut(), QString());

    // A label far wider than the view: a scroll bar that brings its end in.
    Node *third = tree->Nodes().Item(QStringLiteral("P1\\MR.3"));
    const QString longText = QStringLiteral("Image3 1.3.12.2.1107.5.2.30.25245.2013090911204968374");
    third->SetText(longText);
    EXPECT_EVENTUALLY_EQ(cut(), QString());
    EXPECT_EVENTUALLY_TRUE(bar->isVisible());
    // The bar moved to its end (again once the view has taken the new
    // width) brings the label's end into view.
    const auto endInView = [&] {
        bar->setValue(bar->maximum());
        return cut().isEmpty() && widest - bar->value() == tree->viewport()->width();
    };
    EXPECT_EVENTUALLY_TRUE(endInView());
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(cut(), QString());
    EXPECT_EQ(widest - bar->value(), tree->viewport()->width());

    // A wide tree: no scroll bar for short labels, and a click right of a
    // label on its row still chooses the node; narrow again, the column
    // shrinks to the widest label.
    third->SetText(QStringLiteral("Image3"));
    tree->resize(400, 228);
    EXPECT_EVENTUALLY_FALSE(bar->isVisible());
    EXPECT_EQ(cut(), QString());
    QList<QString> clicked;
    QObject::connect(tree, &TreeView::NodeClick, [&](Node *node) { clicked.append(node->Key()); });
    const QRect row = tree->visualItemRect(tree->topLevelItem(0)->child(0)->child(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(tree->viewport()->width() - 4, row.center().y()));
    EXPECT_EQ(clicked, QList<QString>{QStringLiteral("P1\\MR.2")});

    // Only shown labels count: collapsing the series of the long one drops
    // the scroll bar, expanding it brings it back.
    third->SetText(longText + longText);
    EXPECT_EVENTUALLY_TRUE(bar->isVisible());
    tree->Nodes().Item(QStringLiteral("root1.2.2"))->SetExpanded(false);
    EXPECT_EVENTUALLY_FALSE(bar->isVisible());
    tree->Nodes().Item(QStringLiteral("root1.2.2"))->SetExpanded(true);
    EXPECT_EVENTUALLY_TRUE(bar->isVisible());
    EXPECT_EVENTUALLY_EQ(cut(), QString());
    third->SetText(QStringLiteral("Image3"));
    tree->resize(Twips(1830), 228);
    // Shrunk back: as wide as the widest label, or the view.
    EXPECT_EVENTUALLY_TRUE(cut().isEmpty() && tree->columnWidth(0) == qMax(widest, tree->viewport()->width()));
    EXPECT_EQ(cut(), QString());
    EXPECT_EQ(tree->columnWidth(0), qMax(widest, tree->viewport()->width()));
}

// The tree follows a selection made in code a view's height at a time: the
// selected node is always in view, and stepping node by node through a long
// series scrolls once a page, forward and back.
TEST(TreeViewTest, SelectionInCodeScrollsAPageAtATime)
{
    TreeView tree;
    tree.resize(144, 228);
    TreeNodes &n = tree.Nodes();
    n.Add(QStringLiteral("top1"), QStringLiteral("图象信息"), 1);
    n.Add(QStringLiteral("top1"), tvwChild, QStringLiteral("root1"), QStringLiteral("序列 1"), 2);
    constexpr int kImages = 200;
    for (int i = 1; i <= kImages; ++i)
        n.Add(QStringLiteral("root1"), tvwChild, QStringLiteral("P1\\MR.%1").arg(i), QStringLiteral("Image%1").arg(i), 3);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QScrollBar *bar = tree.verticalScrollBar();
    const int rowsShown = tree.viewport()->height() / tree.visualItemRect(tree.topLevelItem(0)).height();
    ASSERT_GT(rowsShown, 3);
    for (int pass = 0; pass < 2; ++pass) {
        int scrolls = 0, last = bar->value();
        for (int k = 0; k < kImages; ++k) {
            const int i = pass == 0 ? 3 + k : 2 + kImages - k;   // forward, then back
            Node *node = n.Item(i);
            tree.SetSelectedItem(node);
            ASSERT_EQ(tree.SelectedItem(), node);
            const QRect r = tree.visualItemRect(tree.currentItem());
            ASSERT_TRUE(r.top() >= 0 && r.bottom() < tree.viewport()->height()) << i;
            scrolls += bar->value() != last;
            last = bar->value();
        }
        SCOPED_TRACE(pass);
        EXPECT_LE(scrolls, kImages / (rowsShown - 1) + 1);
        EXPECT_GE(scrolls, kImages / (2 * rowsShown));
    }
}
