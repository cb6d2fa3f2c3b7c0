/*
 * Builds the queries behind the screens that take orders or invoices off a loading, and carries
 * out the two removals. Each removal runs its body through RepeteSeConflito, opens a transaction
 * there and locks the loading row with TravaCarregamento before judging its status. The remaining
 * locks, updates and checks travel in one batch whose statement order is also the lock order, and
 * results are picked up by the index Add returned. Order removal settles an emptied loading inside
 * that batch, while invoice removal reads the answer first and closes the loading with a second
 * batch. A throw before Confirmar leaves the database as it was.
 */
#include "transport/loadings/ServicoRetiradaCarregamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "products/GravacaoPreco.h"
#include "transport/loadings/ListaCodigos.h"

#include <QStringList>

namespace {

// An invoice still has a receivable instalment open: `nf` is the invoice's alias.
QString CondicaoParcelaAberta(const QString &nf)
{
    // Being an `exists`, this never multiplies the invoice: one with three open instalments still
    // gives one row. The four %1 marks all take `nf`, which must be the name the surrounding query
    // gives the invoice table.
    return QStringLiteral("exists (select 1 from cpr join cprpg on cprpgcprempparcod = "
                          "cprempparcod and cprpgcprcod = cprcod where cprdocnum = %1.nfnum and "
                          "cprdocserie = %1.nfserie and cprdevparcod = %1.nfparcod and "
                          "cprempparcod = %1.nfempparcod and cprpgsta = 'A')")
        .arg(nf);
}

// The loading row locked; its status (Null: no such loading).
Variant TravaCarregamento(TDatabase &b, int carregamento, int empresa)
{
    // The row lock lasts until the transaction ends, so the caller must have opened its
    // transaction first; otherwise the status returned could change before it is acted on.
    TCommandBatch trava(b);
    const int i = trava.Add(QStringLiteral("select carsta from car where carcod = :0 and "
                                           "carempparcod = :1 for update"),
                            VarArrayOf({Variant(carregamento), Variant(empresa)}));
    trava.Read();
    return trava.Value(i);
}

} // namespace

const QString TServicoRetiradaCarregamento::TextoCarregamentoIndisponivel =
    QStringLiteral("Carregamento alterado por outro usuário: não está mais disponível para a "
                   "retirada.");
// The text ends in a colon and a space so that the order codes can follow it.
const QString TServicoRetiradaCarregamento::TextoPedidosFaturadosMantidos =
    QStringLiteral("Pedido(s) faturado(s) mantido(s) no carregamento: ");
// Stored in the closing status row by RetirarNotas, so a change here alters what is recorded in
// the history from then on.
const QString TServicoRetiradaCarregamento::ObservacaoCarregamentoSemNotas =
    QStringLiteral("Carregamento excluido em 'Retirar nota de Carregamento'. Não há mais notas "
                   "nesse carregamento.");

QString TServicoRetiradaCarregamento::SqlBuscaCarregamentoPedidos()
{
    // The code is compared as text, so the pattern "12%" finds 12, 120 and 1234, yet the rows are
    // sorted by the number, 1234 first. The search is not limited to one company: carempparcod
    // comes back with each loading because the removal needs both values as its key.
    return QStringLiteral("select carcod, carempparcod, carcadhorario, carsta from car where "
                          "carsta = 'MT' and cast(carcod as text) like :0 order by carcod desc");
}

// Both conditions on related rows use `exists`, so a loading appears once however many status rows
// or invoices it has. The current status is tested apart from the "FT" history row, because an
// excluded loading can still have that row from earlier. With the company written in as a number,
// :0 remains the single parameter.
QString TServicoRetiradaCarregamento::SqlBuscaCarregamentoNotas(int empresa)
{
    // The company is a number of the session; the typed pattern is bound by the search.
    return QStringLiteral("select carcod, carempparcod, carcadhorario, carsta from car where "
                          "carempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" and carsta <> 'EX' and exists (select 1 from cars "
                          "where carscarcod = carcod and carscarempparcod = carempparcod and "
                          "carscarsta = 'FT') and exists (select 1 from nf n where n.nfpvcarcod "
                          "= carcod and ") +
           CondicaoParcelaAberta(QStringLiteral("n")) +
           QStringLiteral(") and cast(carcod as text) like :0 order by carcod desc");
}

QString TServicoRetiradaCarregamento::SqlCabecalho(bool semExcluidos)
{
    // The left joins keep the header when the carrier or the vehicle is missing. The driver is
    // reached through the vehicle, so a loading without a vehicle shows none. The where clause has
    // to stay last, since the optional status test is appended to it.
    return QStringLiteral("select carempparcod, carcod, carsta, carparcod, t.pardes as transpdes, "
                          "veimotcod, m.pardes as motdes, veides from car left join par t on "
                          "t.parcod = carparcod left join vei on veicod = carveicod left join "
                          "par m on m.parcod = veimotcod where carcod = :0") +
           (semExcluidos ? QStringLiteral(" and carsta <> 'EX'") : QString());
}

QString TServicoRetiradaCarregamento::SqlPedidos()
{
    // The "check" column starts as one blank, in a type wide enough for a one-character mark.
    // Invoiced orders are listed as well; RetirarPedidos is what holds them back.
    return QStringLiteral("select cast(' ' as varchar(1)) as \"check\", pvcod, pvcliparcod, "
                          "pardes as clides, pvempparcod, pvcadhorario as pvdtlan, pvsta from pv "
                          "left join par on parcod = pvcliparcod where pvcarcod = :0 order by "
                          "pvcod");
}

QString TServicoRetiradaCarregamento::SqlNotas()
{
    // The table has no alias here, so its own name goes into the instalment condition. Sorting by
    // nfcod after the number gives a fixed order to invoices that share a number.
    return QStringLiteral("select cast(' ' as varchar(1)) as \"check\", nfcod, nfnum, nfserie, "
                          "nfparcod, pardes as clides, nfdemi, nfempparcod from nf left join "
                          "par on parcod = nfparcod where nfpvcarcod = :0 and ") +
           CondicaoParcelaAberta(QStringLiteral("nf")) + QStringLiteral(" order by nfnum, nfcod");
}

TResultadoRetiradaPedidos TServicoRetiradaCarregamento::RetirarPedidos(int carregamento,
                                                                       int empresa,
                                                                       const QList<int> &pedidos,
                                                                       TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    TResultadoRetiradaPedidos r;
    RepeteSeConflito(b, [&] {
        // The body can run more than once, so each attempt starts from an empty result and nothing
        // from an uncommitted attempt reaches the caller.
        r = TResultadoRetiradaPedidos();
        TEscopoTransacaoEm transacao(b);
        // A loading that does not exist yields Null rather than "MT" and is refused here too.
        if (TravaCarregamento(b, carregamento, empresa).AsString() != QLatin1String("MT"))
            throw Exception(TextoCarregamentoIndisponivel);
        const Variant chave =
            VarArrayOf({Variant(carregamento), Variant(empresa), Variant(ListaInteiros(pedidos))});
        // The first statement locks all the company's orders on the loading, not just the marked
        // ones, because the last statement depends on whether any remain. Its outer count returns
        // a single row while the inner query still locks in code order.
        TCommandBatch lote(b);
        // Its orders in code order, then the marked ones leave it unless invoiced.
        lote.Add(QStringLiteral("select count(*) from (select 1 from pv where pvcarcod = :0 and "
                                "pvempparcod = :1 order by pvcod for update) t"),
                 VarArrayOf({Variant(carregamento), Variant(empresa)}));
        // Codes marked but in neither result were no longer on the loading. With 10 in "MT" and 11
        // in "FT" on it, and 10, 11 and 12 marked, this gives "11", the next statement gives "10",
        // and 12 is left out of both.
        const int iFat = lote.Add(
            QStringLiteral("select coalesce(string_agg(pvcod::text, ',' order by pvcod), '') "
                           "from pv where pvcarcod = :0 and pvempparcod = :1 and pvcod = "
                           "any(cast(:2 as integer[])) and pvsta = 'FT'"),
            chave);
        // The coalesce lets an order with a null status leave: a bare comparison with 'FT' would
        // be null and the order would stay without being named. `returning` reports the rows
        // really changed, not those asked for.
        const int iRet = lote.Add(
            QStringLiteral("with m as (update pv set pvsta = case when (select conf_usa_bloq_pv "
                           "from conf where confempparcod = pvempparcod) = 'S' then 'AB' else "
                           "'AA' end, "
                           "pvcarcod = null where pvcarcod = :0 and pvempparcod = :1 and pvcod = "
                           "any(cast(:2 as integer[])) and coalesce(pvsta, '') <> 'FT' returning "
                           "pvcod) select coalesce(string_agg(pvcod::text, ',' order by pvcod), "
                           "'') from m"),
            chave);
        // This has to be a statement of its own after the update, since parts of one statement
        // share a snapshot and would still see the orders that left. An invoiced order that
        // stayed, such as 11 above, keeps the loading from taking "EX"; a loading that already had
        // no orders takes it even when nothing was removed.
        const int iVazio = lote.Add(
            QStringLiteral("with m as (update car set carsta = 'EX' where carcod = :0 and "
                           "carempparcod = :1 and not exists (select 1 from pv where pvcarcod = "
                           ":0 and pvempparcod = :1) returning 1) select count(*) from m"),
            VarArrayOf({Variant(carregamento), Variant(empresa)}));
        lote.Read();
        r.Faturados = CodigosDeLista(lote.Value(iFat).AsString());
        r.Retirados = CodigosDeLista(lote.Value(iRet).AsString());
        r.CarregamentoExcluido = lote.Value(iVazio).AsInteger() > 0;
        transacao.Confirmar();
    });
    return r;
}

bool TServicoRetiradaCarregamento::RetirarNotas(int carregamento, int empresa,
                                                const QList<int> &notas, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    bool excluido = false;
    RepeteSeConflito(b, [&] {
        TEscopoTransacaoEm transacao(b);
        const Variant status = TravaCarregamento(b, carregamento, empresa);
        // Unlike the removal of orders, this accepts statuses other than "MT"; what stops it is an
        // excluded loading or a null status.
        if (status.IsNull() || status.AsString() == QLatin1String("EX"))
            throw Exception(TextoCarregamentoIndisponivel);
        // The subselect built from these two values is repeated in the statements below, so an
        // invoice that has since left this loading is skipped without an error.
        const Variant chave = VarArrayOf({Variant(carregamento), Variant(ListaInteiros(notas))});
        // The invoices still on the loading; the orders of their items (code order), then the
        // invoices themselves (code order).
        const QString notasDoCarregamento =
            QStringLiteral("select nfcod from nf where nfpvcarcod = :0 and nfcod = any(cast(:1 as "
                           "integer[]))");
        TCommandBatch lote(b);
        // An item points to its order by nfippcod together with the invoice's company, and both
        // must match. Items with a zero or null code have no order and drop out, and an order
        // named by several items is taken once.
        lote.Add(QStringLiteral("select count(*) from (select 1 from pv where (pvcod, "
                                "pvempparcod) in (select nfippcod, nfempparcod from nfi join nf "
                                "on nfcod = nfinfcod where nfcod in (") +
                     notasDoCarregamento +
                     QStringLiteral(") and nfippcod > 0) order by pvcod, pvempparcod for "
                                    "update) t"),
                 chave);
        lote.Add(QStringLiteral("select count(*) from (select 1 from nf where nfcod in (") +
                     notasDoCarregamento + QStringLiteral(") order by nfcod for update) t"),
                 chave);
        // Every order of each invoice leaves the loading, keeping its status.
        lote.Add(QStringLiteral("update pv set pvcarcod = null where (pvcod, pvempparcod) in "
                                "(select nfippcod, nfempparcod from nfi join nf on nfcod = "
                                "nfinfcod where nfcod in (") +
                     notasDoCarregamento + QStringLiteral(") and nfippcod > 0)"),
                 chave);
        // The order update must come before this one: the subselect finds the invoices through
        // nfpvcarcod, which is cleared here, so in the reverse order no order would leave the
        // loading.
        lote.Add(QStringLiteral("update nf set nfpvcarcod = null, nftranspcod = null, nfveicod = "
                                "null, nfmotcod = null, nf_car_ordenacao = null where nfcod in (") +
                     notasDoCarregamento + QStringLiteral(")"),
                 chave);
        // A loading left without invoices of its company is removed, its history closed.
        const int iVazio =
            lote.Add(QStringLiteral("select not exists (select 1 from nf where nfpvcarcod = :0 and "
                                    "nfempparcod = :1)"),
                     VarArrayOf({Variant(carregamento), Variant(empresa)}));
        lote.Read();
        // The check ran after the updates in the same batch, so it sees their effect: with
        // invoices 5 and 6 on the loading and 5 removed, 6 remains and this is false.
        excluido = lote.Value(iVazio).AsBoolean();
        if (excluido) {
            TCommandBatch fim(b);
            const Variant p =
                VarArrayOf({Variant(carregamento), Variant(empresa), Variant(Sessao.CodigoUsuario),
                            Variant(ObservacaoCarregamentoSemNotas)});
            const Variant chaveCar = VarArrayOf({Variant(carregamento), Variant(empresa)});
            // Open status rows are closed before the "EX" row is inserted; done afterwards, this
            // update would close the new row too. Within one transaction now() is constant, so the
            // old row ends at the very moment the new one begins.
            fim.Add(QStringLiteral("update cars set carsdhf = now() where carscarcod = :0 and "
                                   "carscarempparcod = :1 and carsdhf is null"),
                    chaveCar);
            fim.Add(QStringLiteral("update car set carsta = 'EX' where carcod = :0 and "
                                   "carempparcod = :1"),
                    chaveCar);
            // No carsdhf is given, which leaves this row as the open one in the history.
            fim.Add(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carsparcod, "
                                   "carsobs, carscarsta, carsdhi) values (:0, :1, :2, :3, 'EX', "
                                   "now())"),
                    p);
            fim.Execute();
        }
        transacao.Confirmar();
    });
    return excluido;
}
