#pragma once

#include "platform/ui/Control.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

class TImageList;
class TTreeView;

// A node of a tree view: text, image index (from the tree's image list), check mark and a
// value of the caller's (Data).
class TTreeNode : public QTreeWidgetItem
{
public:
    explicit TTreeNode(const QString &text = QString());

    QString Text() const { return text(0); }
    void SetText(const QString &text) { setText(0, text); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index) { selectedIndex_ = index; }
    QVariant Data() const { return data_; }
    void SetData(const QVariant &data) { data_ = data; }
    // The check mark shown before the text (none until one is set).
    bool Checked() const { return checkState(0) == Qt::Checked; }
    void SetChecked(bool checked);

    TTreeNode *Parent() const { return static_cast<TTreeNode *>(parent()); }
    int Count() const { return childCount(); }
    TTreeNode *Item(int index) const { return static_cast<TTreeNode *>(child(index)); }
    bool HasChildren() const { return childCount() > 0; }
    int Level() const;
    int Index() const; // among its siblings
    int AbsoluteIndex() const;
    TTreeNode *GetFirstChild() const { return Item(0); }
    TTreeNode *GetLastChild() const { return Item(childCount() - 1); }
    TTreeNode *GetNextSibling() const;
    TTreeNode *GetPrevSibling() const;
    TTreeNode *GetNext() const; // the next node in depth-first order
    bool Expanded() const { return isExpanded(); }
    void SetExpanded(bool expanded) { setExpanded(expanded); }
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const { return isSelected(); }
    void Delete();
    void DeleteChildren();
    TTreeView *TreeView() const;
    void UpdateImage();

private:
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    QVariant data_;
};

// The nodes of a tree view.
class TTreeNodes
{
public:
    explicit TTreeNodes(TTreeView *tree) : tree_(tree) {}

    int Count() const; // every node
    TTreeNode *Item(int absoluteIndex) const;
    TTreeNode *GetFirstNode() const;
    // A node after the last sibling of `sibling` (top level when nullptr).
    TTreeNode *Add(TTreeNode *sibling, const QString &text);
    TTreeNode *AddFirst(TTreeNode *sibling, const QString &text);
    // A node inserted before `sibling`.
    TTreeNode *Insert(TTreeNode *sibling, const QString &text);
    TTreeNode *AddChild(TTreeNode *parent, const QString &text);
    TTreeNode *AddChildFirst(TTreeNode *parent, const QString &text);
    void Delete(TTreeNode *node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    TTreeView *tree_;
};

using TTVChangedEvent = TEvent<void(QObject *Sender, TTreeNode *Node)>;

// A tree of nodes. OnChange runs when the selected node changes (by the user or by code).
class TTreeView : public TQtControl<QTreeWidget>
{
    Q_OBJECT
public:
    explicit TTreeView(QWidget *parent = nullptr);

    TTVChangedEvent OnChange;

    TTreeNodes &Items() { return nodes_; }
    TImageList *Images() const { return images_; }
    void SetImages(TImageList *images);
    TTreeNode *Selected() const;
    void SetSelected(TTreeNode *node);
    TTreeNode *GetNodeAt(const QPoint &position) const;
    void FullExpand();
    void FullCollapse();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // Raises OnChange with the node.
    virtual void NodeChanged(TTreeNode *node);
    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

private:
    TTreeNodes nodes_;
    TImageList *images_ = nullptr;
    bool readOnly_ = true;
    bool selecting_ = false;
};
