/*
 * Records an opinion on discount requests and brings their orders into line with it, in one
 * transaction. RegistraParecerDesconto first locks the orders, then the stock rows of their
 * products company by company, then writes the requests, and only then runs AtualizaPedido on each
 * order, which recounts that order's requests from the table. The order of these steps matters:
 * the locks precede the writes, and the recount must see the new opinions. Confirmar comes last,
 * so an exception on the way does not reach it.
 */
#include "sales/ParecerDesconto.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "products/TotaisPedidoVenda.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravasPedido.h"

#include <QStringList>

QString ListaInteirosSQL(const std::vector<int> &codigos)
{
    QStringList lista;
    for (int c : codigos)
        lista << QString::number(c);
    return QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}');
}

namespace {

void AtualizaPedido(int pedido)
{
    // Coalesced so that a missing status or channel reads as an empty text and simply matches none
    // of the codes compared below.
    const auto pv = AbreConsultaSQL(
        QStringLiteral("select pvempparcod, coalesce(pvsta, '') as pvsta, coalesce(pvcanal, '') "
                       "as pvcanal from pv where pvcod = :0 for update"),
        pedido);
    if (pv->IsEmpty())
        return;
    const QString status = pv->FieldByName(QStringLiteral("pvsta")).AsString();
    if (status == QLatin1String("EX") || status == QLatin1String("FT") ||
        status == QLatin1String("MT"))
        return;
    const int empresa = pv->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    const QString canal = pv->FieldByName(QStringLiteral("pvcanal")).AsString();

    // Three aggregates in one row: denied requests, requests without an authoriser, and the joined
    // notes. Without a group by, a row comes back even if no request matches. The left join keeps
    // a request whose product is not found, its name left empty.
    const Variant resumo = RetornaValorSQL(
        QStringLiteral(
            "select count(*) filter (where coalesce(d.descpvparecerusuparcod, 0) > 0 and "
            "d.descpvparecer = 'N'), count(*) filter (where coalesce(d.descpvparecerusuparcod, 0) "
            "= 0), coalesce(string_agg(coalesce(p.prodes, '') || ' - ' || d.descpvparecerobs, ' ' "
            "order by d.descpvcod) filter (where coalesce(d.descpvparecerobs, '') <> ''), '') "
            "from descpv d left join pro p on p.procod = d.descpvpviprocod "
            "where d.descpvpvcod = :0"),
        pedido);
    // What the order's lines hold of the kept reservation, before its status changes (its
    // products' stock rows are locked by the caller).
    {
        TCommandBatch guarda(dbvux());
        AdicionaGuardaReservaPedido(guarda, empresa, pedido);
        guarda.Execute();
    }
    // All requests of the order count, not just those of this call: with two approved now and one
    // still pending, the counts are 0 and 1 and the order is marked as blocked.
    const bool liberado = resumo[0].AsInteger() < 1 && resumo[1].AsInteger() < 1;
    const QString observacao = liberado ? QString() : resumo[2].AsString();
    ExecutaSQL(
        QStringLiteral("update pv set pvbloqobs = :0, pvbloq = :1, pvsta = :2 where pvcod "
                       "= :3"),
        VarArrayOf(
            {Variant(observacao), Variant(liberado ? QStringLiteral("N") : QStringLiteral("S")),
             Variant(canal == QLatin1String("BL") ? QStringLiteral("MP") : QStringLiteral("AA")),
             Variant(pedido)}));
    // The totals as the order screen computes them (the routine every writer of lines shares).
    AtualizaTotaisPedidoVenda(empresa, pedido);
    // The status may now hold stock: the kept reservation moves by what the lines hold now.
    TCommandBatch ajuste(dbvux());
    AdicionaAjusteReservaPedido(ajuste, empresa, pedido);
    ajuste.Execute();
}

} // namespace

void RegistraParecerDesconto(const std::vector<int> &requisicoes, bool aprovar,
                             const QString &parecer, const void *dono)
{
    // Tested before the empty list, so a denial without text raises even with no requests. Blanks
    // alone count as no text, though an accepted text is stored untrimmed.
    if (!aprovar && parecer.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe uma observação do parecer"));
    if (requisicoes.empty())
        return;
    const Variant lista(ListaInteirosSQL(requisicoes));
    TEscopoTransacao transacao(dono);
    // Every order of the list, then their products' stock rows (by company), locked in the
    // program's order before anything is written: two authorisers, or an authoriser and a save
    // or a deletion, never deadlock.
    const auto pedidos = AbreConsultaSQL(
        QStringLiteral("select distinct descpvpvcod from descpv where descpvcod = any (cast(:0 "
                       "as integer[])) order by descpvpvcod"),
        lista);
    // Distinct in the query: an order with several requests in the list is updated once.
    std::vector<int> codigos;
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
        codigos.push_back(pedidos->Fields(0).AsInteger());
    TTravasPedido travas;
    travas.Pedidos = codigos;
    travas.Trava(dbvux());
    const auto empresas = AbreConsultaSQL(
        QStringLiteral("select distinct pvempparcod from pv where pvcod = any (cast(:0 as "
                       "integer[])) order by pvempparcod"),
        Variant(ListaInteirosSQL(codigos)));
    // One set of locks for each company, in ascending code, with the codes of all the orders given
    // every time.
    for (empresas->First(); !empresas->Eof(); empresas->Next()) {
        TTravasPedido estoque;
        estoque.Empresa = empresas->Fields(0).AsInteger();
        estoque.Pedidos = codigos;
        estoque.ProdutosDosPedidos = true;
        estoque.Trava(dbvux());
    }
    // Approving stores an empty text even when one was passed in, so it adds nothing to the
    // order's note.
    ExecutaSQL(QStringLiteral("update descpv set descpvparecer = :0, descpvparecerusuparcod = :1, "
                              "descpvparecerhorario = :2, descpvparecerobs = :3 where descpvcod = "
                              "any (cast(:4 as integer[]))"),
               VarArrayOf({Variant(aprovar ? QStringLiteral("A") : QStringLiteral("N")),
                           Variant(Sessao.CodigoUsuario), Variant(Now()),
                           Variant(aprovar ? QString() : parecer), lista}));
    for (int pedido : codigos)
        AtualizaPedido(pedido);
    transacao.Confirmar();
}
