#include "treeview.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

QString Node::Text() const
{
    return item_->text(0);
}

void Node::SetText(const QString &text)
{
    item_->setText(0, text);
}

Node *Node::Child() const
{
    return item_->childCount() > 0 ? tree_->NodeOf(item_->child(0)) : nullptr;
}

int Node::Children() const
{
    return item_->childCount();
}

bool Node::Expanded() const
{
    return item_->isExpanded();
}

void Node::SetExpanded(bool expanded)
{
    item_->setExpanded(expanded);
}

bool Node::Selected() const
{
    return item_->isSelected();
}

void Node::SetSelected(bool selected)
{
    if (selected)
        tree_->SetSelectedItem(this);
    else
        item_->setSelected(false);
}

void Node::EnsureVisible()
{
    for (Node *p = parent_; p; p = p->parent_)
        p->item_->setExpanded(true);
    tree_->scrollToItem(item_);
}

Node *TreeNodes::Add(const QString &relative, int relationship, const QString &key,
                     const QString &text, int image)
{
    lastError_.clear();
    Node *parent = nullptr;
    if (!relative.isEmpty()) {
        parent = Item(relative);
        if (!parent) {
            lastError_ = QStringLiteral("没有关键字为“%1”的节点").arg(relative);
            return nullptr;
        }
        if (relationship != tvwChild) {
            lastError_ = QStringLiteral("不支持的节点关系 %1").arg(relationship);
            return nullptr;
        }
    }
    if (!key.isEmpty() && byKey_.contains(key)) {
        lastError_ = QStringLiteral("节点关键字“%1”已存在").arg(key);
        return nullptr;
    }
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, tree_->IconOf(image));
    const int index = int(nodes_.size()) + 1;
    nodes_.emplace_back(new Node(tree_, item, parent, key, image, index));
    Node *node = nodes_.back().get();
    item->setData(0, Qt::UserRole, index);
    const QSignalBlocker block(tree_);
    if (parent)
        parent->item_->addChild(item);
    else
        tree_->addTopLevelItem(item);
    if (!key.isEmpty())
        byKey_.insert(key, node);
    return node;
}

Node *TreeNodes::Item(int index) const
{
    return index >= 1 && index <= Count() ? nodes_[size_t(index - 1)].get() : nullptr;
}

void TreeNodes::Clear()
{
    const QSignalBlocker block(tree_);
    byKey_.clear();
    tree_->clear();   // deletes the items
    nodes_.clear();
    lastError_.clear();
}

TreeView::TreeView(QWidget *parent) : QTreeWidget(parent), nodes_(this)
{
    setColumnCount(1);
    header()->hide();
    // Labels show whole: the one column is as wide as the widest shown label
    // (at least the view's width, so a whole row takes clicks), and the tree
    // scrolls sideways when that is wider than the view.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setExpandsOnDoubleClick(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TreeView::~TreeView()
{
    // The items go with the widget; the node objects must not outlive them.
    nodes_.Clear();
}

Node *TreeView::NodeOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    return nodes_.Item(item->data(0, Qt::UserRole).toInt());
}

Node *TreeView::SelectedItem() const
{
    const QList<QTreeWidgetItem *> sel = selectedItems();
    return sel.isEmpty() ? nullptr : NodeOf(sel.first());
}

void TreeView::SetSelectedItem(Node *node)
{
    const QSignalBlocker block(this);
    if (!node) {
        clearSelection();
        return;
    }
    // The tree follows the selection a view's height at a time: a node out
    // of view is scrolled to the top (to the bottom when it lies above), so
    // stepping through a long series repaints the whole tree once a page,
    // not on every step.
    QTreeWidgetItem *item = node->item_;
    const QRect r = visualItemRect(item);
    if (!r.isValid() || r.top() < 0 || r.bottom() >= viewport()->height())
        scrollToItem(item, r.isValid() && r.bottom() < 0 ? PositionAtBottom : PositionAtTop);
    setCurrentItem(item);
    item->setSelected(true);
}

void TreeView::SetImageList(const QList<QIcon> &images)
{
    images_ = images;
    for (const auto &n : nodes_.nodes_)
        n->item_->setIcon(0, IconOf(n->image_));
}

int TreeView::sizeHintForColumn(int column) const
{
    // Qt's own measure asks the delegate about every shown row, on every
    // layout; a tree of a few hundred parts then opens markedly slower. The
    // font's advance finds the row that reaches farthest, and the delegate
    // measures that one row.
    const int rootIndent = rootIsDecorated() ? indentation() : 0;
    const QSize icons = iconSize().isValid() ? iconSize()
                                             : QSize(style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this),
                                                     0);
    QTreeWidgetItem *widest = nullptr;
    int widestX = -1;
    int widestIndent = 0;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        if (item->isHidden())
            return;
        const int indent = rootIndent + depth * indentation();
        const QVariant font = item->data(column, Qt::FontRole);
        const QFontMetrics fm(font.isValid() ? font.value<QFont>() : this->font());
        const int x = indent + fm.horizontalAdvance(item->text(column)) +
                      (item->icon(column).isNull() ? 0 : icons.width());
        if (x > widestX) {
            widestX = x;
            widest = item;
            widestIndent = indent;
        }
        if (item->isExpanded())
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i), 0);
    int width = 0;
    if (widest) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex index = indexFromItem(widest, column);
        width = itemDelegateForIndex(index)->sizeHint(option, index).width() + (column == 0 ? widestIndent : 0);
    }
    return qMax(width, viewport()->width());
}

QIcon TreeView::IconOf(int image) const
{
    return image >= 1 && image <= images_.size() ? images_[image - 1] : QIcon();
}

void TreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // A press on the expand mark is no click on the node.
    pressedOnItem_ = item && visualItemRect(item).contains(event->position().toPoint())
        && event->position().x() >= visualRect(indexFromItem(item)).left();
    pressed_ = item;
    if (!item) {
        // A click beside the nodes keeps the selection.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (item && item == pressed_ && pressedOnItem_) {
        if (!item->isSelected()) {
            const QSignalBlocker block(this);
            setCurrentItem(item);
            item->setSelected(true);
        }
        emit NodeClick(NodeOf(item));
    }
    pressed_ = nullptr;
    pressedOnItem_ = false;
    emit Click();
}

void TreeView::keyPressEvent(QKeyEvent *event)
{
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem *after = currentItem();
    if (after && after != before) {
        if (!after->isSelected()) {
            const QSignalBlocker block(this);
            after->setSelected(true);
        }
        emit NodeClick(NodeOf(after));
    }
}
