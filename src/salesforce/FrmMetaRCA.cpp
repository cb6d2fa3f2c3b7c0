/*
 * Builds the representative variant of the target grid, again by passing a fixed description to
 * the base class. It has no filters: the filter area is hidden, the statement takes no values, and
 * the rows are selected when the form is shown instead of waiting for the button.
 */
#include "salesforce/FrmMetaRCA.h"

#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registrations/MontagemTela.h"

QPointer<TFrmMetaRCA> FrmMetaRCA;

const TDesenhoGradeMeta &TFrmMetaRCA::DesenhoRCA()
{
    static const TDesenhoGradeMeta d = {QStringLiteral("FrmMetaRCA"),
                                        Txt("Manutenção de Meta Vendedor"),
                                        Txt("DEFINIÇÃO DE META VENDEDOR"),
                                        Txt("Parâmetros"),
                                        QStringLiteral("rcaparcod"),
                                        {Txt("Código"), QStringLiteral("Nome"),
                                         QStringLiteral("Mt.Valor"), QStringLiteral("Mt.Mix"),
                                         QStringLiteral("Bonus.Mt.Valor"),
                                         QStringLiteral("Bonus.Mt.Mix")},
                                        QStringLiteral("METAS DOS R.C.A.s"),
                                        QStringLiteral("R.C.A.s "),
                                        QStringLiteral("Metas dos R.C.A.s"),
                                        false,
                                        DesenhoMetaRCA(),
                                        2,
                                        {QStringLiteral("mr_valor"), QStringLiteral("mr_mix")}};
    return d;
}

TFrmMetaRCA::TFrmMetaRCA(QWidget *parent) : TGradeMetaParceiro(DesenhoRCA(), parent)
{
    AreaFiltros()->hide();
}

// Leaves the parameter list untouched, since the statement has no placeholders. The left join
// keeps an active representative who has no target row yet, with null targets.
QString TFrmMetaRCA::SQLLinhas(QList<Variant> &) const
{
    return QStringLiteral("select rcaparcod,pardes,mr_valor,mr_mix,mr_bonus_valor,mr_bonus_mix "
                          "from rca join par on rcaparcod=parcod and parsit='A' "
                          "left join meta_rca on rcaparcod=mr_rcaparcod "
                          "order by pardes,rcaparcod");
}

void TFrmMetaRCA::FormShow(QObject *sender)
{
    TGradeMetaParceiro::FormShow(sender);
    // Runs after the base class has handled the event. A query that is already open is left alone,
    // so showing the form again does not replace the rows loaded before.
    if (!QMCLI->Active())
        Seleciona();
}
