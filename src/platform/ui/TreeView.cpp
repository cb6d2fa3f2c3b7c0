/*
 * Gives a QTreeWidget the calls of a node tree: TTreeNode moves between siblings, parents and
 * children, TTreeNodes adds, counts and removes, and TTreeView reports the change of selection.
 * GetNext is the base of the whole-tree work, since Count, Item, AbsoluteIndex and SetImages all
 * walk with it from the first node. The static casts hold only while every item in the tree is a
 * TTreeNode, so items must not be added as plain QTreeWidgetItem.
 */
#include "platform/ui/TreeView.h"

#include "platform/ui/ImageList.h"

TTreeNode::TTreeNode(const QString &text) : QTreeWidgetItem(QStringList{text}) {}

void TTreeNode::SetImageIndex(int index)
{
    imageIndex_ = index;
    UpdateImage();
}

void TTreeNode::UpdateImage()
{
    TTreeView *tree = TreeView();
    // A node outside a tree, or in a tree without images, gets an empty icon; imageIndex_ is kept,
    // and SetImages draws it later for the nodes then in the tree.
    setIcon(0, tree && tree->Images() ? tree->Images()->Icon(imageIndex_) : QIcon());
}

void TTreeNode::SetChecked(bool checked)
{
    setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

int TTreeNode::Level() const
{
    int level = 0;
    for (QTreeWidgetItem *p = parent(); p; p = p->parent())
        ++level;
    return level;
}

// A node without a parent is looked up among the top-level items; one that is in no tree gives -1.
// The casts only satisfy Qt's non-const parameter.
int TTreeNode::Index() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TTreeNode *>(this));
    return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TTreeNode *>(this)) : -1;
}

TTreeNode *TTreeNode::GetNextSibling() const
{
    const int index = Index();
    // Past the last sibling, child and topLevelItem return null, which ends the walk.
    if (parent())
        return static_cast<TTreeNode *>(parent()->child(index + 1));
    return treeWidget() ? static_cast<TTreeNode *>(treeWidget()->topLevelItem(index + 1)) : nullptr;
}

TTreeNode *TTreeNode::GetPrevSibling() const
{
    const int index = Index();
    if (index <= 0)
        return nullptr;
    if (parent())
        return static_cast<TTreeNode *>(parent()->child(index - 1));
    return treeWidget() ? static_cast<TTreeNode *>(treeWidget()->topLevelItem(index - 1)) : nullptr;
}

// Goes down to the first child if there is one, otherwise climbs until a node on the way has a
// next sibling. With A holding B and C, and D after A, the order is A, B, C, D: from C it climbs
// to A and finds D.
TTreeNode *TTreeNode::GetNext() const
{
    if (childCount() > 0)
        return Item(0);
    for (const TTreeNode *node = this; node; node = node->Parent()) {
        if (TTreeNode *sibling = node->GetNextSibling())
            return sibling;
    }
    return nullptr;
}

// Counts from the first node on every call, so the cost grows with the tree; TTreeNodes::Item does
// the same in reverse.
int TTreeNode::AbsoluteIndex() const
{
    TTreeView *tree = TreeView();
    if (!tree)
        return -1;
    int index = 0;
    for (TTreeNode *node = tree->Items().GetFirstNode(); node; node = node->GetNext(), ++index)
        if (node == this)
            return index;
    return -1;
}

void TTreeNode::Expand(bool recurse)
{
    setExpanded(true);
    if (recurse)
        for (int i = 0; i < childCount(); ++i)
            Item(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    setExpanded(false);
    if (recurse)
        for (int i = 0; i < childCount(); ++i)
            Item(i)->Collapse(true);
}

void TTreeNode::Delete()
{
    // The item's destructor takes it out of its tree and deletes its children too, so no pointer
    // to this node or to those below it may be used afterwards.
    delete this;
}

void TTreeNode::DeleteChildren()
{
    // takeChildren detaches the children before they are deleted; this node itself stays.
    qDeleteAll(takeChildren());
}

TTreeView *TTreeNode::TreeView() const
{
    return qobject_cast<TTreeView *>(treeWidget());
}

// ---------------------------------------------------------------------------------------------

int TTreeNodes::Count() const
{
    int count = 0;
    for (TTreeNode *node = GetFirstNode(); node; node = node->GetNext())
        ++count;
    return count;
}

TTreeNode *TTreeNodes::Item(int absoluteIndex) const
{
    int index = 0;
    for (TTreeNode *node = GetFirstNode(); node; node = node->GetNext(), ++index)
        if (index == absoluteIndex)
            return node;
    return nullptr;
}

TTreeNode *TTreeNodes::GetFirstNode() const
{
    return static_cast<TTreeNode *>(tree_->topLevelItem(0));
}

TTreeNode *TTreeNodes::Add(TTreeNode *sibling, const QString &text)
{
    // The new node goes after the last sibling, not right after the given one.
    return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

TTreeNode *TTreeNodes::AddFirst(TTreeNode *sibling, const QString &text)
{
    return AddChildFirst(sibling ? sibling->Parent() : nullptr, text);
}

// The new node takes the sibling's index and pushes the sibling one place down. Without a sibling
// it goes to the end of the top level.
TTreeNode *TTreeNodes::Insert(TTreeNode *sibling, const QString &text)
{
    if (!sibling)
        return Add(nullptr, text);
    auto *node = new TTreeNode(text);
    if (TTreeNode *parent = sibling->Parent())
        parent->insertChild(sibling->Index(), node);
    else
        tree_->insertTopLevelItem(sibling->Index(), node);
    return node;
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *parent, const QString &text)
{
    auto *node = new TTreeNode(text);
    if (parent)
        parent->addChild(node);
    else
        tree_->addTopLevelItem(node);
    return node;
}

TTreeNode *TTreeNodes::AddChildFirst(TTreeNode *parent, const QString &text)
{
    auto *node = new TTreeNode(text);
    if (parent)
        parent->insertChild(0, node);
    else
        tree_->insertTopLevelItem(0, node);
    return node;
}

void TTreeNodes::Delete(TTreeNode *node)
{
    delete node;
}

void TTreeNodes::Clear()
{
    tree_->clear();
}

void TTreeNodes::BeginUpdate()
{
    // A plain switch, not a counter: the first EndUpdate turns painting on again, even after two
    // calls of BeginUpdate.
    tree_->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate()
{
    tree_->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------

TTreeView::TTreeView(QWidget *parent) : TQtControl<QTreeWidget>(parent), nodes_(this)
{
    setHeaderHidden(true);
    setColumnCount(1);
    SetReadOnly(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // SetSelected raises OnChange itself; without this check its change would be reported
        // twice.
        if (selecting_)
            return;
        UserEvent([this, current] { NodeChanged(static_cast<TTreeNode *>(current)); });
    });
}

void TTreeView::SetImages(TImageList *images)
{
    images_ = images;
    if (images)
        setIconSize(QSize(images->Width(), images->Height()));
    for (TTreeNode *node = nodes_.GetFirstNode(); node; node = node->GetNext())
        node->UpdateImage();
}

TTreeNode *TTreeView::Selected() const
{
    return static_cast<TTreeNode *>(currentItem());
}

// Selecting the current node again raises nothing. NodeChanged is called directly, outside
// UserEvent, as the change comes from code; a null node is passed on to OnChange as null.
void TTreeView::SetSelected(TTreeNode *node)
{
    if (node == Selected())
        return;
    selecting_ = true;
    setCurrentItem(node);
    selecting_ = false;
    NodeChanged(node);
}

TTreeNode *TTreeView::GetNodeAt(const QPoint &position) const
{
    return static_cast<TTreeNode *>(itemAt(position));
}

void TTreeView::FullExpand()
{
    expandAll();
}

void TTreeView::FullCollapse()
{
    collapseAll();
}

void TTreeView::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void TTreeView::NodeChanged(TTreeNode *node)
{
    if (OnChange)
        OnChange(this, node);
}
