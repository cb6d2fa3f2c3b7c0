#pragma once

#include "platform/ui/Control.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

class QPainter;

// Images of one size, addressed by index (toolbar buttons, tree nodes, grid markers).
class TImageList : public QObject, public TComponent
{
    Q_OBJECT
public:
    explicit TImageList(QObject *owner = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    int Count() const { return int(images_.size()); }
    // Scaled to the list's size; returns the new index.
    int Add(const QPixmap &image);
    int AddIcon(const QIcon &icon);
    void Clear() { images_.clear(); }
    QIcon Icon(int index) const;     // a null icon for an index out of range
    QPixmap Pixmap(int index) const; // a null pixmap for an index out of range
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

private:
    QList<QIcon> images_;
    int width_ = 16;
    int height_ = 16;
};
