/*
 * Each lookup pairs two statements: one finds the description for an exact code, the other lists
 * the rows whose description matches a pattern. Both take the searched value through the
 * placeholder ":0", and ConsultasLookup turns the pair into the event that is returned. The texts
 * are fixed once the function returns, except for the products of the current company, whose event
 * rebuilds them at each call.
 */
#include "reports/LookupsEstoque.h"

#include "core/data/Sessao.h"
#include "products/CamposCadastroProduto.h"

TSQLLookupEvent ConsultaLivro()
{
    return ConsultasLookup(
        QStringLiteral("select lpdes from lp where lpcod = :0"),
        QStringLiteral("select lpcod as \"Código\", lpdes as \"Descrição\" from lp where lpdes "
                       "like :0 order by lpdes"));
}

// The listing searches opsta but sorts by code; the other listings here sort by the description
// they search.
TSQLLookupEvent ConsultaOrdemProducao()
{
    return ConsultasLookup(
        QStringLiteral("select opsta from op where opcod = :0"),
        QStringLiteral("select opcod as \"Código\", opsta as \"Descrição\" from op where opsta "
                       "like :0 order by opcod"));
}

TSQLLookupEvent ConsultaTipoFornecedor()
{
    return ConsultasLookup(
        QStringLiteral("select tfordes from tforn where tforcod = :0"),
        QStringLiteral("select tforcod as \"Código\", tfordes as \"Descrição\" from tforn where "
                       "tfordes like :0 order by tfordes"));
}

TSQLLookupEvent ConsultaMarcaEstoque(bool semEstoque)
{
    // Products in line; on the screens that say so also products without a stock row.
    const QString linha = semEstoque ? QStringLiteral("coalesce(estforalinha, 'N') = 'N'")
                                     : QStringLiteral("estforalinha = 'N'");
    // The left join gives a product without a stock row a null estforalinha: the coalesce reads it
    // as 'N' and keeps the product, while the plain comparison yields null and drops it. A stock
    // row with a null flag fares the same.
    const QString de = QStringLiteral(" from marcas join pro on promarcascod = marcascod left "
                                      "join est on estprocod = procod where ") +
                       linha;
    // The joins repeat a brand for each product and stock row: 3 products stocked in 2 companies
    // give 6 rows, which distinct folds into one.
    return ConsultasLookup(
        QStringLiteral("select distinct marcasdes") + de + QStringLiteral(" and marcascod = :0"),
        QStringLiteral("select distinct marcascod as \"Código\", marcasdes as \"Descrição\"") + de +
            QStringLiteral(" and marcasdes like :0 order by marcasdes"));
}

TSQLLookupEvent ConsultaProdutoEmpresa()
{
    // The session is read when the lookup runs, so a change of company counts from the next call.
    // The exists keeps a product with several suppliers to one row.
    return [](QObject *s, int tipo, QString &sql) {
        // The current company: a number of the session, not typed text.
        const QString de =
            QStringLiteral(" from pro where exists (select 1 from fpe where fpeprocod = procod "
                           "and fpeempparcod = %1)")
                .arg(Sessao.CodigoEmpresa);
        ConsultasLookup(
            QStringLiteral("select prodes") + de + QStringLiteral(" and procod = :0"),
            QStringLiteral("select procod as \"Código\", prodes as \"Descrição\", proref as "
                           "\"Referência\", (select uvedes from uve where uveprocod = procod "
                           "and uvetipo = 'P' limit 1) as \"Embalagem\", (select marcasdes from "
                           "marcas where marcascod = promarcascod) as \"Marca\"") +
                de + QStringLiteral(" and prodes like :0 order by prodes"))(s, tipo, sql);
    };
}

TSQLLookupEvent ConsultaProdutoReferencia()
{
    return ConsultasLookup(
        QStringLiteral("select prodes from pro where procod = :0"),
        QStringLiteral("select procod as \"Código\", prodes as \"Descrição\", proref as "
                       "\"Referência\" from pro where prodes like :0 order by prodes"));
}

// The left join to mun keeps suppliers without a municipality, with "Município" and "UF" null.
TSQLLookupEvent ConsultaFornecedorEstoque()
{
    return ConsultasLookup(
        QStringLiteral("select pardes from forn join par on parcod = forparcod where forparcod "
                       "= :0"),
        QStringLiteral("select forparcod as \"Código\", pardes as \"Descrição\", parfan as "
                       "\"Fantasia\", parcnpjcpf as \"CNPJ\", parierg as \"IE\", mundes as "
                       "\"Município\", munufsigla as \"UF\" from forn join par on parcod = "
                       "forparcod left join mun on muncod = parmuncod where pardes like :0 "
                       "order by pardes"));
}
