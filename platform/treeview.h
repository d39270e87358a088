#pragma once
// The tree view with keyed nodes. Nodes are added through Nodes().Add with a
// relative node's key and a relationship (no relative: a root node; tvwChild:
// the relative's last child), their own key (unique in the tree, compared
// exactly; empty for a node without key), a text and an image of the tree's
// own image list (1-based, 0 none). Nodes are numbered 1, 2, ... in the order
// of addition (Index), which neighbouring-node walks rely on.
//
// A key that is already in the tree, or a relative key that is not, is
// refused: Add returns null, adds nothing and LastError() says why.
//
// NodeClick(node) runs when the user clicks a node or moves the selection with
// the keyboard; Click after every mouse click on the tree, on a node or not.
// Neither runs while code adds, selects, expands or clears nodes.
#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QHash>
#include <memory>
#include <vector>

class TreeView;

class Node {
public:
    QString Key() const { return key_; }
    QString Text() const;
    void SetText(const QString &text);
    int Image() const { return image_; }
    // Position in the order of addition, from 1.
    int Index() const { return index_; }
    Node *Parent() const { return parent_; }
    // The first child, or null.
    Node *Child() const;
    int Children() const;
    bool Expanded() const;
    void SetExpanded(bool expanded);
    bool Selected() const;
    // Selecting in code raises no event.
    void SetSelected(bool selected);
    // Expands the node's ancestors and scrolls the node into view.
    void EnsureVisible();

private:
    friend class TreeNodes;
    friend class TreeView;
    Node(TreeView *tree, QTreeWidgetItem *item, Node *parent, QString key, int image, int index)
        : tree_(tree), item_(item), parent_(parent), key_(std::move(key)), image_(image), index_(index) {}
    TreeView *tree_;
    QTreeWidgetItem *item_;
    Node *parent_;
    QString key_;
    int image_;
    int index_;
};

// Relationships of Add.
enum TreeRelationship { tvwChild = 4 };

class TreeNodes {
public:
    // Adds a node; see the file's head. Returns the node, or null when refused.
    Node *Add(const QString &relative, int relationship, const QString &key,
              const QString &text, int image = 0);
    // A root node.
    Node *Add(const QString &key, const QString &text, int image = 0)
    {
        return Add(QString(), 0, key, text, image);
    }
    // The node with this key, or null.
    Node *Item(const QString &key) const { return byKey_.value(key, nullptr); }
    // Node number `index` (1 to Count()), or null.
    Node *Item(int index) const;
    bool Exists(const QString &key) const { return byKey_.contains(key); }
    int Count() const { return int(nodes_.size()); }
    // Removes every node; pointers to them are no longer valid.
    void Clear();
    // Why the last refused Add was refused (empty after a successful one).
    QString LastError() const { return lastError_; }

private:
    friend class TreeView;
    explicit TreeNodes(TreeView *tree) : tree_(tree) {}
    TreeView *tree_;
    std::vector<std::unique_ptr<Node>> nodes_;
    QHash<QString, Node *> byKey_;
    QString lastError_;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent = nullptr);
    ~TreeView() override;

    TreeNodes &Nodes() { return nodes_; }
    const TreeNodes &Nodes() const { return nodes_; }

    // The selected node, or null; setting it raises no event.
    Node *SelectedItem() const;
    void SetSelectedItem(Node *node);

    // The tree's own image list: image i (from 1) is images[i - 1].
    void SetImageList(const QList<QIcon> &images);
    QList<QIcon> ImageList() const { return images_; }

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // The node shown on `item` (for tests and the widget's own events).
    Node *NodeOf(const QTreeWidgetItem *item) const;

    // The column's width: the widest shown label, at least the view's width.
    int sizeHintForColumn(int column) const override;

signals:
    void NodeClick(Node *node);
    void Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TreeNodes;
    friend class Node;
    QIcon IconOf(int image) const;

    TreeNodes nodes_;
    QList<QIcon> images_;
    QTreeWidgetItem *pressed_ = nullptr;
    bool pressedOnItem_ = false;
};
