/*
 * Loads one toolbar picture into an image list owned by the module, which puts it at index 0.
 */
#include "reports/filters/DMBotao.h"

#include "core/forms/ImagensBotoes.h"
#include "platform/ui/ImageList.h"

namespace {
constexpr int ImagemLista = 7; // the list image of the toolbar's images
}

TDMBotao::TDMBotao(QObject *owner) : QObject(owner), ImButtons(new TImageList(this))
{
    ImButtons->SetName(QStringLiteral("ImButtons"));
    ImButtons->Add(ImagensBotoes()->Pixmap(ImagemLista));
}
