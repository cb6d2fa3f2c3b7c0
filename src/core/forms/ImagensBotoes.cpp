/*
 * Builds the shared list of 16 × 16 toolbar images. Some come from the Qt style through Padrao;
 * the others are painted by one function each, which hands its strokes to Desenho. Buttons refer
 * to images by position, so the order of the Add calls is a contract and a new image belongs at
 * the end.
 */
#include "core/forms/ImagensBotoes.h"

#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>

namespace {

QPixmap Desenho(const std::function<void(QPainter &)> &desenha)
{
    // Drawn on a 24-pixel grid and scaled by the list to its size.
    QPixmap pixmap(24, 24);
    // A new QPixmap has undefined content, so it is cleared or the background would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    desenha(painter);
    return pixmap;
}

// The picture follows the application's current style, so the QApplication must exist by then.
QPixmap Padrao(QStyle::StandardPixmap icone)
{
    return QApplication::style()->standardIcon(icone).pixmap(16, 16);
}

// Painting order makes the overlaps: the body (from y 9) covers the foot of the upper sheet (3 to
// 10), and the lower sheet (from 15) covers the body.
QPixmap Impressora()
{
    return Desenho([](QPainter &p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 15, 10, 6));
    });
}

QPixmap Lapis()
{
    return Desenho([](QPainter &p) {
        // The pencil is drawn lying along the x axis around the origin. Moving to the centre
        // before rotating turns it about the middle of the grid, and -45 degrees points the tip to
        // the upper right.
        p.translate(12, 12);
        p.rotate(-45);
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(240, 190, 40));
        p.drawRect(QRectF(-9, -2.5, 14, 5));
        p.setBrush(QColor(230, 200, 160));
        QPainterPath ponta;
        ponta.moveTo(5, -2.5);
        ponta.lineTo(10, 0);
        ponta.lineTo(5, 2.5);
        ponta.closeSubpath();
        p.drawPath(ponta);
    });
}

QPixmap Ajuda()
{
    return Desenho([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 200));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QFont fonte = p.font();
        fonte.setBold(true);
        fonte.setPixelSize(16);
        p.setFont(fonte);
        // Text is drawn with the pen, which was switched off to leave the disc without an outline.
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QPixmap Sair()
{
    return Desenho([](QPainter &p) {
        p.setPen(QPen(QColor(90, 60, 30), 1.2));
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(4, 3, 11, 18));
        // The arrow comes after the door so that its shaft, from x 11 to 21, crosses over the
        // door's edge at 15.
        p.setPen(QPen(QColor(0, 130, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(11, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 8), QPointF(21, 12));
        p.drawLine(QPointF(17, 16), QPointF(21, 12));
    });
}

QPixmap Copia()
{
    return Desenho([](QPainter &p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 11, 13));
        // The second sheet is filled, so it hides the corner of the first where they overlap.
        p.drawRect(QRectF(9, 8, 11, 13));
    });
}

} // namespace

TImageList *ImagensBotoes()
{
    // The application object owns the list and deletes it at exit; the guarded pointer then
    // becomes null instead of dangling.
    static QPointer<TImageList> lista;
    if (lista)
        return lista;
    lista = new TImageList(QCoreApplication::instance());
    lista->SetName(QStringLiteral("ImButtons"));
    lista->SetSize(16, 16);
    lista->Add(Padrao(QStyle::SP_FileIcon));               // 0 new
    lista->Add(Padrao(QStyle::SP_DialogSaveButton));       // 1 save
    lista->Add(Ajuda());                                   // 2 help
    lista->Add(Sair());                                    // 3 exit
    lista->Add(Padrao(QStyle::SP_FileDialogContentsView)); // 4 search
    lista->Add(Lapis());                                   // 5 alter
    lista->Add(Padrao(QStyle::SP_TrashIcon));              // 6 delete
    lista->Add(Padrao(QStyle::SP_FileDialogListView));     // 7 list
    lista->Add(Impressora());                              // 8 print
    lista->Add(Padrao(QStyle::SP_MediaSkipBackward));      // 9 first
    lista->Add(Padrao(QStyle::SP_MediaSeekBackward));      // 10 previous
    lista->Add(Padrao(QStyle::SP_MediaSeekForward));       // 11 next
    lista->Add(Copia());                                   // 12 copy
    return lista;
}
