/*
 * Builds loadings out of orders and takes them apart again, moving the status and loading code of
 * the orders along with the loading row. Each writing method runs its transaction inside a retry
 * block, decides under row locks and confirms last, so an exception on the way leaves nothing
 * written. The check of free orders writes nothing and relies on its caller's transaction to hold
 * the locks. Removing a loading directly or through its last live counter order ends in the same
 * update.
 */
#include "sales/ServicoCarregamento.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "products/GravacaoPreco.h"
#include "sales/ServicoExclusaoPV.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QStringList>

namespace {

// The first column of the first row of one statement on `banco` (Null: no row).
Variant ValorCarregamento(TDatabase &banco, const QString &sql, const Variant &params)
{
    // A `for update` query sent through here keeps its row lock until the caller's transaction
    // ends, which is why ExcluirPedidoBalcao calls this once and drops the result.
    TCommandBatch leitura(banco);
    const int i = leitura.Add(sql, params);
    leitura.Read();
    return leitura.Value(i);
}

void ExecutaCarregamento(TDatabase &banco, const QString &sql, const Variant &params)
{
    TCommandBatch escrita(banco);
    escrita.Add(sql, params);
    escrita.Execute();
}

// Both callers must pass reason, user, loading and company in this order. The row stays in car,
// marked 'EX', and now() gives the server's time.
const QString SqlCarregamentoExcluido =
    QStringLiteral("update car set carsta='EX',cartmecod=:0,caraltusuparcod=:1,caralthorario=now(),"
                   "caracao='EXCLUSÃO' where carcod=:2 and carempparcod=:3");

} // namespace

TServicoCarregamento::TServicoCarregamento(int carregamento, int empresa)
    : carregamento_(carregamento), empresa_(empresa)
{
}

void TServicoCarregamento::ExcluirCarregamento(int motivo, TDatabase *banco) const
{
    TDatabase &b = banco ? *banco : dbvux();
    // The block can run more than once, so the locks, the checks and the values they rest on are
    // all taken afresh inside it.
    RepeteSeConflito(b, [&] {
        TEscopoTransacaoEm transacao(b);
        const Variant chave = VarArrayOf({Variant(carregamento_), Variant(empresa_)});
        // The loading first, its availability decided under its lock.
        const Variant disponivel = ValorCarregamento(
            b,
            QStringLiteral("select case when carsta = 'EX' then false "
                           "when carsta = 'FT' then false "
                           "when carsta = 'MP' then coalesce((select confexccarmap from conf "
                           "where confempparcod = carempparcod), '') = 'S' "
                           "else true end from car where carcod = :0 and carempparcod = :1 "
                           "for update"),
            chave);
        // Null means no such loading in that company. An 'MP' loading with confexccarmap 'N', or
        // with no conf row (coalesced to ''), gives false and is refused; 'MT' falls to the else
        // and passes.
        if (disponivel.IsNull() || !disponivel.AsBoolean())
            throw Exception(QStringLiteral("Exclusão Cancelada! Este carregamento não mais está "
                                           "disponível para exclusão."));
        // Then its orders (code order), then the invoices of those billed.
        TCommandBatch travas(b);
        // PostgreSQL does not accept `for update` beside an aggregate, so the rows are locked in
        // the subquery and the outer count only shrinks the reply to one row. The counts
        // themselves are not used.
        travas.Add(QStringLiteral("select count(*) from (select 1 from pv where pvcarcod = :0 "
                                  "order by pvcod, pvempparcod for update) t"),
                   carregamento_);
        travas.Add(QStringLiteral("select count(*) from (select 1 from nf join pv on nfpvcod = "
                                  "pvcod and nfempparcod = pvempparcod where pvcarcod = :0 and "
                                  "pvsta = 'FT' and nfcarcod is not null order by nfcod for "
                                  "update of nf) t"),
                   carregamento_);
        travas.Read();
        TCommandBatch escrita(b);
        escrita.Add(SqlCarregamentoExcluido,
                    VarArrayOf({Variant(motivo), Variant(Sessao.CodigoUsuario),
                                Variant(carregamento_), Variant(empresa_)}));
        // Must run before the orders are updated: it finds the invoices through pvcarcod and 'FT',
        // and the next statement clears the first and may change the second, after which no
        // invoice would match.
        escrita.Add(QStringLiteral("update nf set nfcarcod = null from pv where nfpvcod = pvcod "
                                   "and nfempparcod = pvempparcod and pvcarcod = :0 and pvsta = "
                                   "'FT' and nfcarcod is not null"),
                    carregamento_);
        // The mode is read from the order's own company, the blocking switch (:0) from the logged
        // user's. SQL assignments see the row as it was, so an order in loading 57 with mode 'A'
        // ends as 'AA' with pvcarcodorig 57 and pvcarcod null.
        escrita.Add(
            QStringLiteral(
                "update pv set        pvsta=case        when (select confcarregpvsta from conf "
                "where confempparcod=pvempparcod)='A' then 'AA'        when (select "
                "confcarregpvsta from conf where confempparcod=pvempparcod)='M' then 'MP'        "
                "when (select confcarregpvsta from conf where confempparcod=pvempparcod)='F' then "
                "'FT'        else case when (select conf_usa_bloq_pv from conf where "
                "confempparcod = :0) = 'S' then 'AB' else 'AA' end        end,        "
                "pvcarcodorig=pvcarcod,        pvcarcod=null where pvcarcod = :1"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(carregamento_)}));
        escrita.Execute();
        transacao.Confirmar();
    });
}

TCarregamentoMontado TServicoCarregamento::MontarCarregamento(const TDadosCarregamento &dados,
                                                              const QList<int> &pedidos,
                                                              TDatabase *banco)
{
    // Without this check an empty list would pass TravarPedidosLivres with no refusals and leave a
    // loading without orders.
    if (pedidos.isEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos um pedido."));
    TDatabase &b = banco ? *banco : dbvux();
    TCarregamentoMontado montado;
    RepeteSeConflito(b, [&] {
        TEscopoTransacaoEm transacao(b);
        // The new loading: its code from the one series, its number from the company's.
        TCommandBatch insercao(b);
        // Inserted before the orders are locked, which keeps the loading first in the lock order.
        // A later refusal undoes the row, but a sequence value already drawn is not given back, so
        // loading codes can have gaps.
        const int iCar = insercao.Add(
            QStringLiteral("insert into car (carcod, carempparcod, carsta, caracao, cartf, carobs, "
                           "carveicod, carmotparcod, carconferenteparcod, car_conf_cega_liberado, "
                           "carcadusuparcod, carcadhorario) values (nextval('car_carcod_seq'), "
                           ":0, 'MT', 'CARREGAMENTO VIA PEDIDO BALCAO', 'F', :1, :2, :3, :4, 'N', "
                           ":5, :6) returning carcod, carnum"),
            VarArrayOf({Variant(dados.Empresa), Variant(dados.Observacao), dados.Veiculo,
                        dados.Motorista, dados.Conferente, Variant(Sessao.CodigoUsuario),
                        Variant(dados.Cadastro)}));
        insercao.Execute();
        // Then the marked orders, locked in code order, checked under their locks.
        TRegraPedidosLivres regra;
        // StatusDoModo and ConferenciaCega stay false: the orders must be 'AA' whatever the
        // company's loading mode, and no blind check is asked for.
        regra.Empresa = dados.Empresa;
        const QList<int> recusados = TravarPedidosLivres(b, pedidos, regra);
        // One refused order stops the whole loading: with 10, 11 and 12 marked and 11 already in
        // another loading, the message names 11 and the new car row is rolled back.
        if (!recusados.isEmpty()) {
            QStringList codigos;
            for (int c : recusados)
                codigos << QString::number(c);
            throw Exception(QStringLiteral("Pedidos não mais disponíveis para o carregamento: ") +
                            codigos.join(QStringLiteral(", ")));
        }
        const QString lista = ListaInteiros(pedidos);
        montado.Codigo = insercao.Value(iCar, 0).AsInteger();
        montado.Numero = insercao.Value(iCar, 1).AsInteger();
        TCommandBatch escrita(b);
        // The value is summed per order from its pvi rows: 3 at 10.00 and 2 at 5.00 give 40.00. An
        // order without lines gets null, as a sum over no rows does.
        const int iPv = escrita.Add(
            QStringLiteral("update pv set pvaltusuparcod = :0, pvalthorario = :1, pvsta = 'MT', "
                           "pvcarcod = :2, pvvltotalatecar = (select sum(pvivlven * "
                           "pviqtdeatecar) from pvi where pvipvcod = pvcod) where pvempparcod = "
                           ":3 and pvcod = any(cast(:4 as integer[]))"),
            VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(dados.Cadastro),
                        Variant(montado.Codigo), Variant(dados.Empresa), Variant(lista)}));
        escrita.Execute();
        // Counts updated rows, so a code listed twice in `pedidos` counts once.
        montado.Pedidos = escrita.RowsAffected(iPv);
        transacao.Confirmar();
    });
    return montado;
}

QString CondicaoStatusCarregavel(const QString &prefixo)
{
    // The case has no else: another mode or a missing conf row makes the whole comparison NULL,
    // not false. A caller that negates it has to coalesce first, as TravarPedidosLivres does.
    return prefixo +
           QStringLiteral("pvsta = case (select confcarregpvsta from conf where "
                          "confempparcod = ") +
           prefixo +
           QStringLiteral("pvempparcod) when 'A' then 'AA' when 'M' then 'MP' when 'F' then 'FT' "
                          "end");
}

QString CondicaoConferenciaCega(const QString &prefixo)
{
    // An order without an operation has opnfsta NULL, which is not 'C', so it takes the else and
    // needs its own release.
    return QStringLiteral("(case when ") + prefixo +
           QStringLiteral("opnfsta = 'C' then true else ") + prefixo +
           QStringLiteral("pv_conf_cega_liberado = 'S' end)");
}

QList<int> TServicoCarregamento::TravarPedidosLivres(TDatabase &banco, const QList<int> &pedidos,
                                                     const TRegraPedidosLivres &regra)
{
    if (pedidos.isEmpty())
        return {};
    const QString status = regra.StatusDoModo ? CondicaoStatusCarregavel(QStringLiteral("t."))
                                              : QStringLiteral("t.pvsta = 'AA'");
    const QString cega = regra.ConferenciaCega ? QStringLiteral(" and ") +
                                                     CondicaoConferenciaCega(QStringLiteral("t."))
                                               : QString();
    TCommandBatch travas(banco);
    // The right join keeps every requested code, even one with no order. For such a code t.pvsta
    // is NULL, the condition becomes NULL, coalesce makes it false and `not` reports the code as
    // refused. Only pv is locked, because PostgreSQL cannot lock the nullable side of the left
    // join with opnf.
    const int i = travas.Add(
        QStringLiteral("select string_agg(p::text, ',' order by p) from (select pvcod, pvsta, "
                       "pvempparcod, pvcarcod, pvbloq, pv_conf_cega_liberado, opnfsta from pv "
                       "left join opnf on opnfcod = pvopnfcod where (cast(:0 as integer) is null "
                       "or pvempparcod = :0) and pvcod = any(cast(:1 as integer[])) order by "
                       "pvcod for update of pv) t right join unnest(cast(:1 as integer[])) p on "
                       "t.pvcod = p where not coalesce(") +
            status +
            QStringLiteral(" and coalesce(t.pvcarcod, 0) = 0 and coalesce(t.pvbloq, "
                           "'N') = 'N'") +
            cega + QStringLiteral(", false)"),
        VarArrayOf({regra.Empresa, Variant(ListaInteiros(pedidos))}));
    travas.Read();
    const Variant lidos = travas.Value(i);
    QList<int> recusados;
    // string_agg over no rows is NULL, which means that no order was refused; "11,12" becomes the
    // list 11, 12.
    if (!lidos.IsNull())
        for (const QString &c : lidos.AsString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            recusados << c.toInt();
    return recusados;
}

void TServicoCarregamento::ExcluirPedidoBalcao(int pedido, int empresa, int motivo,
                                               const QString &texto, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    RepeteSeConflito(b, [&] {
        TEscopoTransacaoEm transacao(b);
        const Variant chave = VarArrayOf({Variant(pedido), Variant(empresa)});
        // An order without loading (NULL, or a stored 0) has none to remove.
        const Variant lido =
            ValorCarregamento(b,
                              QStringLiteral("select coalesce(pvcarcod, 0) from pv where pvcod = "
                                             ":0 and pvempparcod = :1 "),
                              chave);
        const int carregamento = lido.IsNull() || lido.IsEmpty() ? 0 : lido.AsInteger();
        // The read above takes no row lock, so the loading is still locked before the order, as in
        // ExcluirCarregamento. The opposite order could deadlock with a removal of the same
        // loading.
        if (carregamento > 0)
            ValorCarregamento(b,
                              QStringLiteral("select carcod from car where carcod = :0 and "
                                             "carempparcod = :1 for update"),
                              VarArrayOf({Variant(carregamento), Variant(empresa)}));
        const bool podeAlterarMapeado =
            ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMapeado);
        // Works on the same connection, so the loading's lock is still held while the order is
        // deleted. The lambda takes the place of the default status rules there.
        TServicoExclusaoPV::Excluir(pedido, empresa, motivo, texto, &b,
                                    [podeAlterarMapeado](const QString &sta) {
                                        return RecusaStatusPedidoBalcao(
                                            sta, QStringLiteral("exclusão"), podeAlterarMapeado);
                                    });
        // The order itself is left out of the count by its code, and a NULL status counts as live.
        // With orders 10 and 11 in the loading, deleting 10 counts 1 and keeps it; deleting 11
        // afterwards counts 0 and removes it.
        if (carregamento > 0 &&
            ValorCarregamento(
                b,
                QStringLiteral("select count(pvcod) from pv where pvcarcod = :0 and "
                               "pvcod <> :1 and pvempparcod = :2 and pvsta "
                               "is distinct from 'EX'"),
                VarArrayOf({Variant(carregamento), Variant(pedido), Variant(empresa)}))
                    .AsInteger() == 0)
            ExecutaCarregamento(b, SqlCarregamentoExcluido,
                                VarArrayOf({Variant(motivo), Variant(Sessao.CodigoUsuario),
                                            Variant(carregamento), Variant(empresa)}));
        transacao.Confirmar();
    });
}

QString RecusaStatusPedidoBalcao(const QString &sta, const QString &acao, bool podeAlterarMapeado)
{
    QString motivo;
    // With the privilege, 'MP' fails this test and matches no later branch, so it is allowed like
    // any status not listed here.
    if (sta == QLatin1String("MP") && !podeAlterarMapeado)
        motivo = QStringLiteral("Pedido já foi Separado.");
    else if (sta == QLatin1String("CX"))
        motivo = QStringLiteral("Pedido já foi pro Caixa.");
    else if (sta == QLatin1String("FT"))
        motivo = QStringLiteral("Pedido já foi Faturado.");
    if (motivo.isEmpty())
        return QString();
    return motivo + QStringLiteral(" Solicite ao supervisor a ") + acao +
           QStringLiteral(" do pedido.");
}
