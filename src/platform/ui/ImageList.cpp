/*
 * Keeps icons in one list whose positions are the indexes handed to callers. Width and height
 * apply when a pixmap is added and again when one is fetched or drawn.
 */
#include "platform/ui/ImageList.h"

#include <QPainter>

TImageList::TImageList(QObject *owner) : QObject(owner), TComponent(this) {}

void TImageList::SetSize(int width, int height)
{
    // Images already added are not rescaled, so the size should be set before Add.
    width_ = width;
    height_ = height;
}

int TImageList::Add(const QPixmap &image)
{
    // The proportions are kept, so a 32x16 image in a 16x16 list is stored as 16x8.
    images_ << QIcon(image.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return int(images_.size()) - 1;
}

int TImageList::AddIcon(const QIcon &icon)
{
    // Stored as it is, unlike Add; the list's size is applied only when a pixmap is asked for.
    images_ << icon;
    return int(images_.size()) - 1;
}

QIcon TImageList::Icon(int index) const
{
    return images_.value(index);
}

QPixmap TImageList::Pixmap(int index) const
{
    if (index < 0 || index >= images_.size())
        return QPixmap();
    return images_[index].pixmap(width_, height_);
}

void TImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= images_.size())
        return;
    painter.drawPixmap(
        x, y,
        images_[index].pixmap(QSize(width_, height_), enabled ? QIcon::Normal : QIcon::Disabled));
}
