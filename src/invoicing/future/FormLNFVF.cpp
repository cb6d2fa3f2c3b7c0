/*
 * Narrows the base launch dialog to future sales: the dialog's mode decides the caption and,
 * through SQL conditions, whether sales or stored deliveries are listed.
 */
#include "invoicing/future/FormLNFVF.h"

#include "platform/ui/RadioGroup.h"

TFormLNFVF::TFormLNFVF(QWidget *parent) : TFormLNF(parent)
{
    setObjectName(QStringLiteral("FormLNFVF"));
    SetCaption(QStringLiteral("Lançamento de Venda Futura [v20.07.20.01]"));
}

void TFormLNFVF::AjustaModo()
{
    // The base runs first, so the captions set below have the last word; for a Modo other than 'L'
    // or 'N' nothing more is changed here.
    TFormLNF::AjustaModo();
    if (Modo == QLatin1Char('L'))
        SetCaption(QStringLiteral("Listando Notas de Venda Futura"));
    else if (Modo == QLatin1Char('N'))
        SetCaption(QStringLiteral("Lançamento de Venda Futura"));
}

QStringList TFormLNFVF::CondicoesModo() const
{
    QStringList r{QStringLiteral("and opnfusaentregafutura = 'S'")};
    if (SoEmissaoPropria)
        r << QStringLiteral("and nf.nftipoemissao = 'P'");
    if (Modo == QLatin1Char('N'))
        r << QStringLiteral("and opnftopnfcod in ('VE','VV','VI')");
    else
        r << QStringLiteral("and opnftopnfcod in ('SR')");
    r << QStringLiteral("and opnfnat = 'S' ");
    return r;
}

QString TFormLNFVF::OrdemNotas() const
{
    return QStringLiteral("order by nf.nfcadhorario desc, nf.nfnum desc");
}
