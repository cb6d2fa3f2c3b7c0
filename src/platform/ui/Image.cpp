/*
 * Holds one picture and paints it according to three independent flags. The setters only store a
 * value and ask for a repaint; the size and place are worked out afresh at each paint, so the
 * flags can be set in any order.
 */
#include "platform/ui/Image.h"

#include "platform/rtl/Exceptions.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

TImage::TImage(QWidget *parent) : TQtControl<QWidget>(parent) {}

void TImage::SetPicture(const QImage &picture)
{
    picture_ = picture;
    // The size hint follows the picture, so layouts must ask for it again.
    updateGeometry();
    update();
}

void TImage::LoadFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    QImage image = reader.read();
    // The throw comes before SetPicture, so a failed load leaves the current picture in place.
    if (image.isNull())
        throw EInOutError(QStringLiteral("Não foi possível carregar a imagem \"%1\": %2.")
                              .arg(fileName, QFileInfo::exists(fileName)
                                                 ? reader.errorString()
                                                 : QStringLiteral("arquivo não encontrado")));
    SetPicture(image);
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void TImage::SetCenter(bool center)
{
    center_ = center;
    update();
}

void TImage::SetProportional(bool proportional)
{
    proportional_ = proportional;
    update();
}

QSize TImage::sizeHint() const
{
    return picture_.isNull() ? QSize(105, 105) : picture_.size();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = picture_.size();
    if (stretch_)
        size = rect().size();
    // Proportional alone only shrinks: a 200x100 picture in a 100x100 control becomes 100x50,
    // while a 50x25 one keeps its size unless Stretch is on.
    if (proportional_ && (stretch_ || size.width() > width() || size.height() > height()))
        size = picture_.size().scaled(rect().size(), Qt::KeepAspectRatio);
    QPoint origin(0, 0);
    // A picture larger than the control gets a negative origin, so both sides are cropped equally.
    if (center_)
        origin = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawImage(QRect(origin, size), picture_);
}
