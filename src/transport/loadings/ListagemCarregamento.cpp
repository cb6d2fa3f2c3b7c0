/*
 * Builds the SQL text of the loading listing and runs nothing itself. One statement finds the
 * loading, the next lists its clients, and the last lists the items of one of those clients, so
 * the results of each feed the parameters of the following one.
 */
#include "transport/loadings/ListagemCarregamento.h"

QString SqlCarregamentoListagem(bool listagem, int empresa)
{
    // One row per loading even when it was mapped more than once.
    // The company is the session's number, never typed text.
    const QString sql = QStringLiteral(
        "select carcod,carempparcod,carsta from car where %1 and carempparcod = %3 and carsta "
        "not in ('EX','EF') and exists (select 1 from cars where carscarsta='MP' and "
        "carscarempparcod=carempparcod and carscarcod=carcod)%2");
    // The three-argument arg() fills %1, %2 and %3 in one pass. By code the match is an exact
    // integer and no order is needed; the list compares the code as text, so :0 must be a string
    // there.
    return listagem ? sql.arg(QStringLiteral("(cast(carcod as varchar(254)) like :0)"),
                              QStringLiteral(" order by carcod desc"), QString::number(empresa))
                    : sql.arg(QStringLiteral("carcod = :0"), QString(), QString::number(empresa));
}

QString SqlClientesListagemCarregamento()
{
    // A client with several invoices on the loading would repeat without the distinct.
    return QStringLiteral("select distinct cliparcod, pardes from nf join cli on nfpvcarcod = :0 "
                          "and nfempparcod = :1 and nfparcod = cliparcod join par on parcod = "
                          "cliparcod order by cliparcod");
}

QString SqlItensListagemCarregamento()
{
    // The coalesce calls keep one missing part from turning the whole description NULL.
    return QStringLiteral(
        "select nfinfnum, nfinfserie, nfippcod, nfipprocod, proref, trim(coalesce(segdes, '') "
        "|| ' ' || coalesce(marcasdes, '') || ' ' || coalesce(ssegdes, '')) as descricao, "
        "nfipuveun, nfiqtde from nf join nfi on nfinfnum = nfnum and nfinfserie = nfserie and "
        "nfinfempparcod = nfempparcod and nfinfparcod = nfparcod join pro on procod = "
        "nfipprocod left join seg on segcod = prosegcod left join marcas on marcascod = "
        "promarcascod left join sseg on ssegcod = nfipuvessegcod where nfpvcarcod = :0 and "
        "nfparcod = :1 and nfempparcod = :2 order by nfinfnum, nfinfserie, nfiseq");
}
