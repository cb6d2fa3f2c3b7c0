/*
 * Builds the statements for two order screens and runs their reads and writes: one edits the
 * volumes and weights of a single order, the other the carrier, freight and delivery date of many.
 * Both show weights through PesoProposto, so an order without its own weight gets one computed
 * from its items. For the list, RetornaSQL gives the fixed text and Parametros the values in
 * matching order, with the status codes coming from FiltroStatus. Both writes put their conditions
 * in the update itself and pass a message for the case where no row meets them. Nothing is kept
 * between calls.
 */
#include "transport/volumes/ServicoVolumesPedido.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QStringList>

#include <algorithm>

namespace {

// The sum over an order's items of a packaging weight column times the attended quantity, each
// item by its own packaging (code and product); the outer row's pv columns name the order.
QString SomaPesoItens(const char *colunaPeso)
{
    // The left join and the coalesces let an item without packaging, weight or attended quantity
    // add 0 instead of turning the sum null. Two items of 1.5 x 4 and 0.5 x 10 give 11. The text
    // refers to pv.pvempparcod and pv.pvcod, so the enclosing statement must expose the order
    // table under the name pv.
    return QStringLiteral("(select coalesce(sum(coalesce(u.%1, 0) * coalesce(i.pviqtdeate, 0)), "
                          "0) from pvi i left join uve u on u.uvecod = i.pviuvecod and "
                          "u.uveprocod = i.pviprocod where i.pvipvempparcod = pv.pvempparcod and "
                          "i.pvipvcod = pv.pvcod)")
        .arg(QLatin1String(colunaPeso));
}

QString PesoProposto(const char *colunaPedido, const char *colunaEmbalagem)
{
    // An own weight above 0 wins; null, 0 or a negative one gives way to the item sum. With items
    // adding up to 11, an order weight of 12 shows 12 and an order weight of 0 shows 11.
    return QStringLiteral("case when coalesce(pv.%1, 0) > 0 then pv.%1 else %2 end")
        .arg(QLatin1String(colunaPedido), SomaPesoItens(colunaEmbalagem));
}

} // namespace

QString TServicoVolumesPedido::SqlPedido()
{
    return QStringLiteral("select pvcod, pvcadhorario, pvempparcod, pvcanal, pvsta, pvcliparcod, "
                          "pvvltotal, pvvol, pvpesobruto, pvpesoliq, ") +
           PesoProposto("pvpesobruto", "uvepesobruto") + QStringLiteral(" as f_pvpesobruto, ") +
           PesoProposto("pvpesoliq", "uvepesoliq") +
           QStringLiteral(" as f_pvpesoliq from pv where pvcod = :0 and pvempparcod = :1");
}

TVolumesPedido TServicoVolumesPedido::LerPedido(int pedido, int empresa)
{
    TVolumesPedido v;
    auto q = AbreConsultaSQL(SqlPedido(), VarArrayOf({Variant(pedido), Variant(empresa)}));
    // An order that is not found returns the default record, so Pedido = 0 tells the caller there
    // is none.
    if (q->IsEmpty())
        return v;
    v.Pedido = q->FieldByName(QStringLiteral("pvcod")).AsInteger();
    v.Empresa = q->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    v.Cliente = q->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    v.Status = q->FieldByName(QStringLiteral("pvsta")).AsString();
    v.ValorTotal = q->FieldByName(QStringLiteral("pvvltotal")).AsFloat();
    v.Volumes = q->FieldByName(QStringLiteral("pvvol")).AsFloat();
    // The weights come from the proposed f_ columns, not from the stored pvpesobruto and
    // pvpesoliq, so a computed weight looks the same to the caller as a stored one.
    v.PesoBruto = q->FieldByName(QStringLiteral("f_pvpesobruto")).AsFloat();
    v.PesoLiquido = q->FieldByName(QStringLiteral("f_pvpesoliq")).AsFloat();
    return v;
}

QString TServicoVolumesPedido::SqlBuscaPedidos(int empresa)
{
    // The company is a number of the session; the typed pattern is bound by the search.
    return QStringLiteral("select pvcod, pvempparcod, pvcliparcod, pardes as razao, pvcadhorario "
                          "as dt, pvvltotal from pv join par on parcod = pvcliparcod and "
                          "pvempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and not pvsta in "
                          "('FT', 'EX') where cast(pvcod as varchar(254)) like :0 order by pvcod");
}

QString TServicoVolumesPedido::SqlItens()
{
    // Lines with the same product name keep a stable order through pviseq. The left join keeps
    // items whose packaging is not registered, with a null uvedes.
    return QStringLiteral("select pviprocod as procod, prodes, uvedes, pviqtde, pvivlven, "
                          "pvivltotal from pvi join pro on procod = pviprocod left join uve on "
                          "uvecod = pviuvecod and uveprocod = pviprocod where pvipvcod = :0 and "
                          "pvipvempparcod = :1 order by prodes, pviseq");
}

void TServicoVolumesPedido::GravarVolumes(int pedido, int empresa, double volumes, double pesoBruto,
                                          double pesoLiquido, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    TCommandBatch lote(b);
    // The status is tested in the update itself, so an order invoiced or deleted after it was read
    // matches no row and the message is raised. The coalesce makes a null status count as open;
    // without it the condition would be null and the order would be refused.
    lote.Add(QStringLiteral("update pv set pvvol = :0, pvpesobruto = :1, pvpesoliq = :2 where "
                            "pvcod = :3 and pvempparcod = :4 and not coalesce(pvsta, '') in "
                            "('FT', 'EX')"),
             VarArrayOf({Variant(volumes), Variant(pesoBruto), Variant(pesoLiquido),
                         Variant(pedido), Variant(empresa)}),
             TextoPedidoIndisponivel());
    lote.Execute();
}

QString TServicoVolumesPedido::TextoPedidoIndisponivel()
{
    return QStringLiteral("Este pedido foi faturado ou excluído e não pode mais ser alterado.");
}

// The text is the same for every filter, and the numbering must stay in step with the array built
// in Parametros. Casting to date drops the time, so both ends of the period are included in full.
// An order without a delivery date never falls inside a delivery-date period. For :5 = 2 the test
// (2 = 1) is false, which equals "is not null" only where the date is null; for :5 = 1 it is the
// reverse.
QString TServicoVolumesPedido::RetornaSQL(const TFiltroTranspPedido &)
{
    // :0 any date, :1 the period is of the delivery date, :2 and :3 the period, :4 the carrier
    // (0 any), :5 the delivery date filter (0 all, 1 given, 2 not given), :6 the statuses.
    return QStringLiteral(
               "select pv.pvcod, pv.pvcliparcod, c.pardes as clides, locdes, pv.pvvltotal, ") +
           PesoProposto("pvpesobruto", "uvepesobruto") + QStringLiteral(" as pesobruto, ") +
           PesoProposto("pvpesoliq", "uvepesoliq") +
           QStringLiteral(
               " as pesoliq, tccod, tcdes, tctdoc, pv.pvtranspparcod, t.pardes as transpdes, "
               "pv.pvvlfreteentrega, pv.pvdtentrega, opnfcod, opnftopnfcod, pv.pvcadhorario, "
               "pv.pvempparcod, loccod from pv join opnf on opnfcod = pv.pvopnfcod and opnfnat = "
               "'S' and not pv.pvsta in ('EX') join par c on c.parcod = pv.pvcliparcod join cli "
               "on cliparcod = pv.pvcliparcod left join loc on loccod = cliloccod left join tc on "
               "tccod = pv.pvtccod left join par t on t.parcod = pv.pvtranspparcod where exists "
               "(select 1 from pvi where pvipvempparcod = pv.pvempparcod and pvipvcod = "
               "pv.pvcod) and (cast(:0 as boolean) or cast(case when cast(:1 as boolean) then "
               "pv.pvdtentrega else pv.pvcadhorario end as date) between cast(:2 as date) and "
               "cast(:3 as date)) and (cast(:4 as integer) = 0 or pv.pvtranspparcod = cast(:4 as "
               "integer)) and (cast(:5 as integer) = 0 or (cast(:5 as integer) = 1) = "
               "(pv.pvdtentrega is not null)) and pv.pvsta = any(cast(:6 as text[])) order by "
               "pv.pvcod, pv.pvempparcod");
}

// FiltroStatus cuts the code out of these captions, so each must keep its code followed by " -";
// the code is then compared with pvsta.
QStringList TServicoVolumesPedido::ItensStatus()
{
    return {QStringLiteral("AP  - Aceito Pendente "), QStringLiteral("AA  - Aceito Aprovado"),
            QStringLiteral("MP - Mapeado"), QStringLiteral("MT - Montado"),
            QStringLiteral("FT  - Faturado")};
}

QList<QString> TServicoVolumesPedido::FiltroStatus(const QStringList &marcados)
{
    QList<QString> codigos;
    for (const QString &item : marcados) {
        // In "AP  - Aceito Pendente " the mark is found at position 3, leaving "AP " and, once
        // trimmed, "AP". A text without the mark is used whole as the code.
        const qsizetype fim = item.indexOf(QStringLiteral(" -"));
        codigos << (fim < 0 ? item : item.left(fim)).trimmed();
    }
    return codigos;
}

Variant TServicoVolumesPedido::Parametros(const TFiltroTranspPedido &filtro)
{
    // An array literal of quoted codes: a code never breaks out of its element.
    QStringList status;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would itself be doubled and the quote would end the element early.
    for (QString s : filtro.Status)
        status << QLatin1Char('"') +
                      s.trimmed()
                          .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                          .replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                      QLatin1Char('"');
    // The position in this array is the parameter number in RetornaSQL. The enum goes as its
    // integer, 0 to 2 in declaration order. The codes AP and MT become {"AP","MT"}; with no code
    // the text is {}, which matches no order.
    return VarArrayOf(
        {Variant(filtro.QualquerData), Variant(filtro.PorEntrega), Variant(filtro.De),
         Variant(filtro.Ate), Variant(filtro.Transportadora), Variant(int(filtro.DataEntrega)),
         Variant(QLatin1Char('{') + status.join(QLatin1Char(',')) + QLatin1Char('}'))});
}

void TServicoVolumesPedido::GravarTransporte(const QList<TTransportePedido> &linhas,
                                             TDatabase *banco)
{
    if (linhas.isEmpty())
        return;
    // Sorting a copy makes every save update its orders in the same sequence, so two stations
    // saving overlapping orders wait for one another instead of deadlocking. Orders (10, 2), (9,
    // 1) and (10, 1) are written as (9, 1), (10, 1), (10, 2).
    QList<TTransportePedido> ordem = linhas;
    std::sort(ordem.begin(), ordem.end(),
              [](const TTransportePedido &a, const TTransportePedido &b) {
                  return a.Pedido != b.Pedido ? a.Pedido < b.Pedido : a.Empresa < b.Empresa;
              });
    TDatabase &b = banco ? *banco : dbvux();
    TEscopoTransacaoEm transacao(b);
    TCommandBatch lote(b);
    // Each update matches only while the three columns still hold the values read. "is not
    // distinct from" treats two nulls as equal, where "=" would never match an empty carrier,
    // freight or date. If the freight was read as null and another station has since stored 25, no
    // row matches and the message names that order. The casts give a null parameter a definite
    // type.
    for (const TTransportePedido &l : ordem)
        lote.Add(QStringLiteral(
                     "update pv set pvtranspparcod = cast(:0 as integer), pvvlfreteentrega = "
                     "cast(:1 as numeric), pvdtentrega = cast(:2 as timestamp) where pvcod = :3 "
                     "and pvempparcod = :4 and pvtranspparcod is not distinct from cast(:5 as "
                     "integer) and pvvlfreteentrega is not distinct from cast(:6 as numeric) and "
                     "pvdtentrega is not distinct from cast(:7 as timestamp)"),
                 VarArrayOf({l.Transportadora, l.Frete, l.Entrega, Variant(l.Pedido),
                             Variant(l.Empresa), l.LidoTransportadora, l.LidoFrete, l.LidaEntrega}),
                 TextoAlteradoOutraEstacao(l.Pedido));
    lote.Execute();
    // Reached only when every row was accepted; an exception from Execute skips it, so the rows
    // before the refused one are not committed either.
    transacao.Confirmar();
}

QString TServicoVolumesPedido::TextoAlteradoOutraEstacao(int pedido)
{
    return QStringLiteral("O pedido %1 foi alterado por outra estação desde que foi listado. "
                          "Selecione os pedidos novamente.")
        .arg(pedido);
}

QString TServicoVolumesPedido::SqlTransportadora()
{
    // The same conditions as in SqlListaTransportadoras, so a typed code is accepted exactly when
    // the listing could offer it; change both together.
    return QStringLiteral("select pardes from forn join par on forparcod = parcod and parsit = "
                          "'A' and fortforcod = 'TR' and parcod = :0");
}

QString TServicoVolumesPedido::SqlListaTransportadoras()
{
    return QStringLiteral("select forparcod as Codigo, pardes as Descricao from forn join par on "
                          "forparcod = parcod and parsit = 'A' and fortforcod = 'TR' and pardes "
                          "like :0 order by pardes");
}
