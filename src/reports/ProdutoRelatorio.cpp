#include "reports/ProdutoRelatorio.h"

#include "platform/rtl/Exceptions.h"

// A choice by index among `n` items counted from 0; anything else refuses the report.
int Escolha0(const TParametrosRelatorio &p, const QString &nome, int n)
{
    const int i = p.Indice(nome, 0);
    if (i >= n)
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                        QStringLiteral(": ") + nome + QLatin1Char('=') + p.Bruto(nome) +
                        QLatin1Char('.'));
    return i;
}

void SituacaoParceiro(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &nome)
{
    const int situacao = Escolha0(p, nome, 3);
    if (situacao == 1)
        c.Condicao(QStringLiteral("coalesce(p.parsit, 'A') <> 'I'"));
    else if (situacao == 2)
        c.Condicao(QStringLiteral("p.parsit = 'I'"));
}

// The names of a product's classification, brand and family, and of its principal supplier in
// the company (the main supplier-product row, else the lowest supplier code), over pro `p` and
// the company column `empresa`.
QString JuncoesProduto(const QString &empresa)
{
    return QStringLiteral(
               " left join depp on deppcod = p.prodeppcod left join secp on secpcod = "
               "p.prosecpcod left join cat on catcod = p.procatcod left join scat on scatcod = "
               "p.proscatcod left join marcas on marcascod = p.promarcascod left join fam on "
               "famcod = p.profamcod\n left join lateral (select x.fpeforparcod as forn_cod, "
               "x.fpecodproforn as forn_codpro from fpe x where x.fpeempparcod = %1 and "
               "x.fpeprocod = p.procod order by x.fpetipo = 'P' desc, x.fpeforparcod limit 1) fo "
               "on true left join par fp on fp.parcod = fo.forn_cod")
        .arg(empresa);
}

const char *const kColunasProduto =
    "p.procod, p.prodes, fo.forn_cod, fo.forn_codpro, coalesce(fp.pardes, 'SEM FORNECEDOR') as "
    "forn_des, p.prodeppcod as depp_cod, coalesce(deppdes, '') as depp_des, p.prosecpcod as "
    "secp_cod, coalesce(secpdes, '') as secp_des, p.procatcod as cat_cod, coalesce(catdes, '') "
    "as cat_des, p.proscatcod as scat_cod, coalesce(scatdes, '') as scat_des, p.promarcascod as "
    "marca_cod, coalesce(marcasdes, '') as marca_des, p.profamcod as fam_cod, coalesce(famdes, "
    "'') as fam_des";

// The groupings of the stock listings, "Geral" first.
QList<TAgrupamentoRelatorio> AgrupamentosProduto()
{
    return {{"Geral", "", "", ""},
            {"Fornecedor", "forn_cod", "forn_des", "forn_des, forn_cod"},
            {"Departamento", "depp_cod", "depp_des", "depp_des, depp_cod"},
            {"Seção", "secp_cod", "secp_des", "secp_des, secp_cod"},
            {"Categoria", "cat_cod", "cat_des", "cat_des, cat_cod"},
            {"Subcategoria", "scat_cod", "scat_des", "scat_des, scat_cod"},
            {"Marca", "marca_cod", "marca_des", "marca_des, marca_cod"}};
}

QList<TFiltroRelatorio> FiltrosLinhaProduto()
{
    return {{"P_EMP", "Empresa", {}}, {"P_FORN", "Fornecedor", {}}, {"P_DEPP", "Departamento", {}},
            {"P_SECP", "Seção", {}},  {"P_CAT", "Categoria", {}},   {"P_SCAT", "Subcategoria", {}},
            {"P_MARCA", "Marca", {}}, {"P_FAM", "Família", {}},     {"P_APP", "Aplicação", {}},
            {"P_PRO", "Produto", {}}};
}

// The product filters: classification, brand, family, product over pro `p`; the application
// over the stock row `e` when given.
void FiltrosProduto(TConsultaRelatorio &c, const TParametrosRelatorio &p, bool comApp)
{
    c.Igual(QStringLiteral("p.prodeppcod"), p.Inteiro(QStringLiteral("P_DEPP")));
    c.Igual(QStringLiteral("p.prosecpcod"), p.Inteiro(QStringLiteral("P_SECP")));
    c.Igual(QStringLiteral("p.procatcod"), p.Inteiro(QStringLiteral("P_CAT")));
    c.Igual(QStringLiteral("p.proscatcod"), p.Inteiro(QStringLiteral("P_SCAT")));
    c.Igual(QStringLiteral("p.promarcascod"), p.Inteiro(QStringLiteral("P_MARCA")));
    c.Igual(QStringLiteral("p.profamcod"), p.Inteiro(QStringLiteral("P_FAM")));
    c.Igual(QStringLiteral("p.procod"), p.Inteiro(QStringLiteral("P_PRO")));
    if (comApp)
        c.Igual(QStringLiteral("e.estappcod"), p.Inteiro(QStringLiteral("P_APP")));
}

// The supplier: any of the product's suppliers in the company, only the principal one
// ("P_TIPOFORN" 1) or only the alternative ones (2).
void FiltroFornecedor(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &empresa)
{
    const auto forn = p.Inteiro(QStringLiteral("P_FORN"));
    const int tipo = Escolha0(p, QStringLiteral("P_TIPOFORN"), 3);
    if (!forn)
        return;
    const QString tipos[] = {QString(), QStringLiteral(" and y.fpetipo = 'P'"),
                             QStringLiteral(" and coalesce(y.fpetipo, '') <> 'P'")};
    c.Condicao(QStringLiteral("exists (select 1 from fpe y where y.fpeempparcod = ") + empresa +
               QStringLiteral(" and y.fpeprocod = p.procod and y.fpeforparcod = ") +
               c.Valor(*forn) + tipos[tipo] + QLatin1Char(')'));
}
