/*
 * Moves orders through separation by status: from "AA" to "MP", back to "AA" or "AB", or on to
 * "MT" once the quantities to load are known. Mapear and Devolver differ in the update they pass
 * to MudaStatus, which locks the orders, runs it and sorts the codes into moved and refused, so
 * part of a list may succeed. ConfirmarPedido treats one order and either writes everything or
 * throws. The other methods give the screens their queries, parameters and messages;
 * SqlListaPedidos and ParametrosLista must be called with the same `mapeados`.
 */
#include "transport/loadings/ServicoSeparacaoPedido.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "products/GravacaoPreco.h"
#include "sales/PVControle.h"
#include "transport/loadings/ListaCodigos.h"

#include <QStringList>

#include <algorithm>

namespace {

// Locks the company's orders of the list in code order, then runs `mudanca` (a data-changing
// statement over pv returning pvcod, with :0 the company and :1 the codes) and tells which
// moved and which did not.
TResultadoSeparacao MudaStatus(int empresa, const QList<int> &pedidos, const QString &mudanca,
                               TDatabase *banco)
{
    TResultadoSeparacao r;
    // An empty list returns before any transaction is opened, with both result lists empty.
    if (pedidos.isEmpty())
        return r;
    TDatabase &b = banco ? *banco : dbvux();
    const Variant params = VarArrayOf({Variant(empresa), Variant(ListaInteiros(pedidos))});
    TEscopoTransacaoEm transacao(b);
    TCommandBatch lote(b);
    // An update over a list of codes locks rows in whatever order it meets them, so two
    // workstations with overlapping lists could deadlock. Locking in code order first prevents
    // that between callers of this function.
    lote.Add(QStringLiteral("select count(*) from (select pvcod from pv where pvempparcod = :0 "
                            "and pvcod = any(cast(:1 as integer[])) order by pvcod for update) "
                            "t"),
             params);
    // `mudanca` is wrapped in a `with`, so it must be a bare update with no `returning` of its
    // own. The codes collected are those whose conditions still held once the locks were taken.
    const int i = lote.Add(QStringLiteral("with m as (") + mudanca +
                               QStringLiteral(" returning pvcod) select coalesce(string_agg("
                                              "pvcod::text, ',' order by pvcod), '') from m"),
                           params);
    lote.Read();
    r.Movidos = CodigosDeLista(lote.Value(i).AsString());
    transacao.Confirmar();
    QList<int> pedidosOrdenados = pedidos;
    std::sort(pedidosOrdenados.begin(), pedidosOrdenados.end());
    // Asked for 9, 4, 9 and 7 with only 7 moved, this gives 4 and 9: the sorted copy sets the
    // order, and the second test drops the repeated 9.
    for (int p : pedidosOrdenados)
        if (!r.Movidos.contains(p) && !r.Recusados.contains(p))
            r.Recusados << p;
    return r;
}

} // namespace

bool TServicoSeparacaoPedido::SeparaPorPedido(int empresa)
{
    // The company separates by order only on an exact "S"; another value means no.
    return RetornaValorSQL(QStringLiteral("select confmappv from conf where confempparcod = :0"),
                           empresa)
               .AsString() == QStringLiteral("S");
}

QString TServicoSeparacaoPedido::SqlListaPedidos(bool mapeados)
{
    // The client's rows in par and cli are required, so an order lacking either is not listed;
    // locality, route, representative and payment plan may be missing. An empty trade name falls
    // back to the full name.
    QString sql = QStringLiteral(
        "select cast(' ' as varchar(1)) as \"check\", pvcadhorario as pvdtlan, pvcod, "
        "round(pvvltotalate, 2) as "
        "pvvltotalate, plpgdes, pvcliparcod as clicod, coalesce(nullif(c.parfan, ''), c.pardes) "
        "as clides, locdes, rotades, pvrcaparcod as vencod, coalesce(nullif(v.parfan, ''), "
        "v.pardes) as vendes from pv join par c on c.parcod = pvcliparcod join cli on cliparcod "
        "= pvcliparcod left join loc on loccod = cliloccod left join rota on rotacod = "
        "locrotacod left join par v on v.parcod = pvrcaparcod left join plpg on plpgcod = "
        "pvplpgcod where pvempparcod = :0 and pvbloq = 'N' and pvsit = '");
    // The literal above ends inside an open quote, which is closed here after the status text.
    sql += SituacaoPVParaTexto(1) + QStringLiteral("' ");
    // The parentheses keep :3 from cancelling the status test: when true, it lifts just the date
    // range. Entry moments are cut to dates, so an order entered at 23:50 on the last day still
    // counts. In the other branch, an order without a scheduled date is left out.
    if (mapeados)
        sql += QStringLiteral("and pvsta = 'MP' and (cast(pvcadhorario as date) between "
                              "cast(:1 as date) and cast(:2 as date) or cast(:3 as boolean)) ");
    else
        sql += QStringLiteral("and pvsta = 'AA' and cast(pvdtprog as date) <= current_date ");
    return sql + QStringLiteral("order by pvcadhorario desc, pvcod desc");
}

Variant TServicoSeparacaoPedido::ParametrosLista(bool mapeados, int empresa, const QDate &de,
                                                 const QDate &ate, bool qualquerData)
{
    // The list in "AA" has :0 alone, so the dates are not sent. For the other list the defaults
    // leave "any date" on, which makes the unset dates irrelevant.
    if (!mapeados)
        return VarArrayOf({Variant(empresa)});
    return VarArrayOf({Variant(empresa), Variant(de), Variant(ate), Variant(qualquerData)});
}

QString TServicoSeparacaoPedido::ListaMapa(const QList<int> &pedidos)
{
    // The leading zero keeps the result from being an empty string: no orders give "0", while 12
    // and 15 give "0,12,15".
    QStringList lista{QStringLiteral("0")};
    for (int p : pedidos)
        lista << QString::number(p);
    return lista.join(QLatin1Char(','));
}

TResultadoSeparacao TServicoSeparacaoPedido::Mapear(int empresa, const QList<int> &pedidos,
                                                    TDatabase *banco)
{
    // The conditions of the list are tested again because it may be out of date by the time the
    // user acts. An order blocked or moved meanwhile fails them and ends up in Recusados.
    return MudaStatus(empresa, pedidos,
                      QStringLiteral("update pv set pvsta = 'MP' where pvempparcod = :0 and "
                                     "pvcod = any(cast(:1 as integer[])) and pvsta = 'AA' and "
                                     "pvbloq = 'N' and pvsit = '") +
                          SituacaoPVParaTexto(1) +
                          QStringLiteral("' and cast(pvdtprog as date) <= current_date"),
                      banco);
}

TResultadoSeparacao TServicoSeparacaoPedido::Devolver(int empresa, const QList<int> &pedidos,
                                                      TDatabase *banco)
{
    // Only the status is tested, so an order that was blocked while in "MP" can still be returned.
    // A company with no conf row falls to "AA".
    return MudaStatus(empresa, pedidos,
                      QStringLiteral("update pv set pvsta = case when (select conf_usa_bloq_pv "
                                     "from conf where confempparcod = :0) = 'S' then 'AB' else "
                                     "'AA' end, pvcarcod = null where pvempparcod = :0 and pvcod "
                                     "= any(cast(:1 as integer[])) and pvsta = 'MP'"),
                      banco);
}

void TServicoSeparacaoPedido::ConfirmarPedido(int empresa, int pedido,
                                              const QList<TQtdeCarregar> &itens,
                                              const Variant &usuario, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    const Variant chave = VarArrayOf({Variant(empresa), Variant(pedido)});
    TEscopoTransacaoEm transacao(b);
    {
        // The lock goes in a batch of its own because the status must be known before any write is
        // queued. An order that does not exist is refused like one that has left "MP".
        TCommandBatch trava(b);
        trava.Add(QStringLiteral("select pvsta from pv where pvempparcod = :0 and pvcod = :1 for "
                                 "update"),
                  chave);
        trava.Read();
        if (trava.Value(0).AsString() != QStringLiteral("MP"))
            throw Exception(TextoForaDeSeparacao());
    }
    QList<TQtdeCarregar> linhas = itens;
    // Lines are updated in ascending sequence whatever order the caller gives, so their row locks
    // are taken in a fixed order as well.
    std::sort(linhas.begin(), linhas.end(), [](const TQtdeCarregar &a, const TQtdeCarregar &b) {
        return a.Sequencia < b.Sequencia;
    });
    TCommandBatch escrita(b);
    // The range test sits in the where clause, so a bad quantity matches no row and is refused
    // with the text given to Add. With 10 attended, 10 passes but 10.5 and -1 do not; a null
    // attended quantity admits just 0. A sequence not on the order matches nothing either.
    for (const TQtdeCarregar &l : linhas)
        escrita.Add(QStringLiteral("update pvi set pviqtdeatecar = cast(:0 as double precision) "
                                   "where pvipvempparcod = :1 and pvipvcod = :2 and pviseq = :3 "
                                   "and cast(:0 as double precision) between 0 and "
                                   "coalesce(pviqtdeate, 0)"),
                    VarArrayOf({Variant(l.Quantidade), Variant(empresa), Variant(pedido),
                                Variant(l.Sequencia)}),
                    TextoQuantidadeAcima());
    // This comes after the lines because the sum reads the quantities just written: 3 at 10.00 and
    // 2 at 5.50 give 41.00. Lines not passed in keep their stored quantity and count too. The
    // status needs no second test, as the order has been locked since it was read.
    escrita.Add(QStringLiteral("update pv set pvusuparcod = :0, pvhorarioacao = "
                               "localtimestamp, pvsta = 'MT', pvvltotalatecar = (select "
                               "coalesce(sum(pvivlven * pviqtdeatecar), 0) from pvi where "
                               "pvipvempparcod = pvempparcod and pvipvcod = pvcod) where "
                               "pvempparcod = :1 and pvcod = :2"),
                VarArrayOf({usuario, Variant(empresa), Variant(pedido)}));
    escrita.Execute();
    transacao.Confirmar();
}

QString TServicoSeparacaoPedido::SqlBuscaPedidoSeparacao(int empresa)
{
    // The company is a number of the session; the client's name is bound by the search.
    return QStringLiteral("Select pvcod,pvempparcod,pvcliparcod,pardes as Descrição,parfan as "
                          "Fantasia,pvca,pvvtate from pv join par on pvempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" and pvsta = 'MP' and pvcliparcod = parcod and pardes like :0 order "
                          "by pardes desc");
}

TServicoSeparacaoPedido::TCabecalhoPedido TServicoSeparacaoPedido::CabecalhoPedido(int pedido,
                                                                                   int empresa)
{
    // Each name comes from its own subselect, so a missing representative or operation leaves that
    // value null instead of losing the header.
    const Variant r = RetornaValorSQL(
        QStringLiteral("Select (select pardes from par where parcod=pvparcod) as rca,(select "
                       "pardes from par where parcod=pvcliparcod) as cli,(select parcnpjcpf from "
                       "par where parcod=pvcliparcod) as cnpj,(select opnfdes from opnf where "
                       "opnfcod=pvopnfcod) From pv Where pvcod = :0 and pvempparcod = :1"),
        VarArrayOf({Variant(pedido), Variant(empresa)}));
    // Values are taken by position, so the select list must keep the field order of
    // TCabecalhoPedido.
    return {r[0].AsString(), r[1].AsString(), r[2].AsString(), r[3].AsString()};
}

QString TServicoSeparacaoPedido::TextoIndisponiveis(const QList<int> &pedidos, bool devolucao)
{
    // Suited to the Recusados of either change: 12 and 15 with `devolucao` false end the message
    // with "mapeamento: 12, 15". Codes appear in the order received.
    QStringList codigos;
    for (int p : pedidos)
        codigos << QString::number(p);
    return QStringLiteral("Pedido(s) não mais disponível(is) para ") +
           (devolucao ? QStringLiteral("devolução: ") : QStringLiteral("mapeamento: ")) +
           codigos.join(QStringLiteral(", "));
}

QString TServicoSeparacaoPedido::TextoQuantidadeAcima()
{
    // ConfirmarPedido also gives this text for a negative quantity or an unknown line, since it
    // has one refusal for the whole line update.
    return QStringLiteral("A quantidade atendida no carregamento não pode ser maior que a qtde. "
                          "atendida no pedido.");
}

QString TServicoSeparacaoPedido::TextoForaDeSeparacao()
{
    return QStringLiteral("Este pedido não está mais em separação.");
}
