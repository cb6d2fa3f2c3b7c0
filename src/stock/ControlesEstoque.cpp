/*
 * Creates the edits and list buttons of the stock screens and steps through the product search
 * modes.
 */
#include "stock/ControlesEstoque.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

TEdit *EditEstoque(QWidget *pai, const QString &nome, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    // A maximum of 0 would make the edit vanish, so 0 or less leaves the width unlimited.
    if (largura > 0)
        e->setMaximumWidth(largura);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

TSpeedButton *BotaoEstoque(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(nome);
    b->SetCaption(texto.isEmpty() ? QStringLiteral("...") : texto);
    return b;
}

QString ProximoModoProduto(const QString &modo)
{
    // An unknown or empty mode also leads to "Pro.".
    return modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
           : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                           : QStringLiteral("Pro.");
}
