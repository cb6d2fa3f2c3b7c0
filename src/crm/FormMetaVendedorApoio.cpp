/*
 * Adapts the shared goal grid to the table meta_vendedor_apoio, mostly by describing it rather
 * than by code of its own. DesenhoTabela names the table, its key and its goal fields;
 * DesenhoGrade embeds that description and adds titles and listing settings, and the constructor
 * hands the result to the base. SQLLinhas supplies the rows, and FormShow loads them when the grid
 * is still closed.
 */
#include "crm/FormMetaVendedorApoio.h"

#include "platform/db/TQuery.h"
#include "registrations/MontagemTela.h"

QPointer<TFormMetaVendedorApoio> FormMetaVendedorApoio;

const TDesenhoMetaParceiro &TFormMetaVendedorApoio::DesenhoTabela()
{
    // Built on the first call and shared by later ones. The values are positional, so their order
    // must follow the members of the struct.
    static const TDesenhoMetaParceiro d = {
        QStringLiteral("meta_vendedor_apoio"),
        QStringLiteral("mva_rcaparcod"),
        {QStringLiteral("mva_valor_ativo"), QStringLiteral("mva_valor_passivo"),
         QStringLiteral("mva_mix_ativo"), QStringLiteral("mva_mix_passivo"),
         QStringLiteral("mva_bonus_valor_ativo"), QStringLiteral("mva_bonus_valor_passivo"),
         QStringLiteral("mva_bonus_mix_ativo"), QStringLiteral("mva_bonus_mix_passivo")},
        {QStringLiteral("mva_mix_ativo"), QStringLiteral("mva_mix_passivo")},
        true};
    return d;
}

const TDesenhoGradeMeta &TFormMetaVendedorApoio::DesenhoGrade()
{
    // The ten column titles run in the order of the columns SQLLinhas selects: code, name, then
    // the eight goals as listed in DesenhoTabela. A goal added or moved has to change in all three
    // places.
    static const TDesenhoGradeMeta d = {
        QStringLiteral("FormMetaVendedorApoio"),
        Txt("Manutenção de Meta Vendedor Apoio"),
        Txt("DEFINIÇÃO DE META VENDEDOR APOIO"),
        Txt("Parâmetros"),
        QStringLiteral("rcaparcod"),
        {Txt("Código"), QStringLiteral("Nome"), QStringLiteral("Mt.Valor.Ativo"),
         QStringLiteral("Mt.Valor.Passivo"), QStringLiteral("Mt.Mix.Ativo"),
         QStringLiteral("Mt.Mix.Passivo"), QStringLiteral("Bonus.Valor.Ativo"),
         QStringLiteral("Bonus.Valor.Passivo"), QStringLiteral("Bonus.Mix.Ativo"),
         QStringLiteral("Bonus.Mix.Passivo")},
        QStringLiteral("METAS DOS R.C.A.s"),
        QStringLiteral("R.C.A.s "),
        QStringLiteral("Metas dos R.C.A.s"),
        false,
        DesenhoTabela(),
        2,
        // Under "QTD MIX " the active mix goal, whole.
        {QStringLiteral("mva_valor_ativo"), QStringLiteral("mva_mix_ativo")},
        // A page is broken before a line once 64 lines are counted on it.
        63,
        // The mix goals are whole numbers.
        true};
    return d;
}

TFormMetaVendedorApoio::TFormMetaVendedorApoio(QWidget *parent)
    : TGradeMetaParceiro(DesenhoGrade(), parent)
{
    // The select below takes no filter, so the filter area has nothing to offer.
    AreaFiltros()->hide();
}

QString TFormMetaVendedorApoio::SQLLinhas(QList<Variant> &) const
{
    // The left join keeps a representative who has no goal row yet, with null goals, so that goals
    // can be entered for him. The code as second sort key gives equal names a fixed order. There
    // are no placeholders, so the parameter list stays untouched.
    return QStringLiteral(
        "select rcaparcod,pardes,mva_valor_ativo,mva_valor_passivo,mva_mix_ativo,"
        "mva_mix_passivo,mva_bonus_valor_ativo,mva_bonus_valor_passivo,mva_bonus_mix_ativo,"
        "mva_bonus_mix_passivo from rca join par on rcaparcod=parcod and parsit='A' "
        "left join meta_vendedor_apoio on rcaparcod=mva_rcaparcod order by pardes,rcaparcod");
}

void TFormMetaVendedorApoio::FormShow(QObject *sender)
{
    TGradeMetaParceiro::FormShow(sender);
    // Checked after the base has done its own showing; a query that is already open keeps its
    // rows.
    if (!QMCLI->Active())
        Seleciona();
}
