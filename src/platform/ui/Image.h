#pragma once

#include "platform/ui/Control.h"

#include <QImage>
#include <QWidget>

// A picture: drawn at its size from the top left, centred, stretched to the control, or scaled
// keeping its proportions.
class TImage : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    const QImage &Picture() const { return picture_; }
    void SetPicture(const QImage &picture);
    // Raises EInOutError naming the file when it cannot be read as an image.
    void LoadFromFile(const QString &fileName);
    void Clear() { SetPicture(QImage()); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool proportional);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
};
