/*
 * Bills orders into invoices, either a list of orders or one whole loading, by calling the
 * database's own billing functions within a single transaction. Both entry points first check bank
 * slips, dates and NCM and put their questions to the clerk, then open the transaction, lock the
 * rows, validate, bill and confirm. Leaving before the confirmation undoes the database work of
 * the run. The screen takes part through the callbacks Registra, Pergunta and MostraResultado,
 * which may be unset. iniciou_ turns true once the checks have passed, so the caller can tell a
 * refused run from one that began.
 */
#include "invoicing/billing/ServicoFaturamentoPedidos.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Texto.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/MenuDispatcher.h"

#include <QStringList>

#include <memory>

// The key of the sender module, which IniciaEnviadorNFe passes on to start it.
const QString TServicoFaturamentoPedidos::EnviadorNFe = QStringLiteral("orvalek-nfe");

namespace {

// Returns the query already open and owned by the caller. Where a call is chained straight to
// Fields(0), the query dies at the end of that statement, so the value has to be converted within
// it.
std::unique_ptr<TQuery> ConsultaFaturamento(TDatabase &banco, const QString &sql,
                                            const Variant &params)
{
    auto q = std::make_unique<TQuery>(&banco);
    q->SQL().SetText(sql);
    q->Params().SetValues(params);
    q->Open();
    return q;
}

// A batch of one command on the same database, so a write made after the transaction opens is
// confirmed or undone with it.
void ExecutaFaturamento(TDatabase &banco, const QString &sql, const Variant &params)
{
    TCommandBatch escrita(banco);
    escrita.Add(sql, params);
    escrita.Execute();
}

// Writes the codes as a PostgreSQL array literal, so a list of any length travels as one
// parameter: 12 and 15 become "{12,15}", which the statements cast to integer[].
QString ListaPedidosFaturamento(const QList<int> &codigos)
{
    QStringList partes;
    for (int c : codigos)
        partes << QString::number(c);
    return QStringLiteral("{") + partes.join(QLatin1Char(',')) + QStringLiteral("}");
}

// The orders a run bills, as a condition on `pv` with ":0" the company and ":1" the list or
// the loading.
const QString PedidosDaLista = QStringLiteral("pvempparcod = :0 and pvcod = any(cast(:1 as "
                                              "integer[]))");
// Takes its parameters in the same positions as the list's condition, which lets ConfereBoleto and
// Travas serve both kinds of run unchanged.
const QString PedidosDoCarregamento = QStringLiteral("pvempparcod = :0 and pvcarcod = :1");

} // namespace

// A null banco selects the default database. A null dono is accepted too: the transaction is then
// opened in the name of the service object itself.
TServicoFaturamentoPedidos::TServicoFaturamentoPedidos(const TDadosFaturamento &dados,
                                                       TDatabase *banco, const void *dono)
    : dados_(dados), banco_(banco ? banco : &dbvux()), dono_(dono)
{
}

// Asks the database for the date, so the date checks do not depend on the workstation's clock.
QDate TServicoFaturamentoPedidos::Hoje() const
{
    return ConsultaFaturamento(*banco_, QStringLiteral("select current_date"), Variant())
        ->Fields(0)
        .AsDateTime()
        .date();
}

// Without a listener the line is dropped and billing goes on.
void TServicoFaturamentoPedidos::Log(const QString &linha) const
{
    if (Registra)
        Registra(linha);
}

// Throws at the first rule broken. With today the 10th, the exit must be the 10th or later, the
// issue the 9th or later, and the exit from zero to five days after the issue.
void TServicoFaturamentoPedidos::ConfereDatas(const QDate &hoje, const QDate &emissao,
                                              const QDate &saida)
{
    if (saida < hoje)
        throw Exception(QStringLiteral("A data de saída não pode ser anterior à data atual."));
    if (hoje.addDays(-1) > emissao)
        throw Exception(QStringLiteral("A data de emissão não pode ser anterior à data de ontem."));
    if (saida < emissao)
        throw Exception(QStringLiteral("A data de Saída não pode ser anterior à data de Emissão."));
    // Exactly five days still pass: an issue on the 10th allows an exit on the 15th and refuses
    // one on the 16th.
    if (emissao.daysTo(saida) > 5)
        throw Exception(QStringLiteral(
            "A data de Saída não pode ser cinco dias a mais do que data de Emissão."));
}

// With a bank slip billing chosen there is nothing to check. Otherwise it counts the orders whose
// type is 'BO' with no bank, where zero and null both mean none; a single one stops the run.
void TServicoFaturamentoPedidos::ConfereBoleto(const QString &condicao,
                                               const Variant &parametro) const
{
    if (dados_.Boleto > 0)
        return;
    const auto q = ConsultaFaturamento(
        *banco_,
        QStringLiteral("select count(pvcod) from pv join tc on tccod = pvtccod where tctdoc = "
                       "'BO' and (tcban = 0 or tcban is null) and ") +
            condicao,
        VarArrayOf({Variant(dados_.Empresa), parametro}));
    // Thrown as its own type so that the screen can tell it from other failures and lead the clerk
    // to the field to fill in.
    if (q->Fields(0).AsInteger() > 0)
        throw TExcecaoBoleto(QStringLiteral("Selecione uma cobrança boleto vinculada à um banco "
                                            "para os possíveís boletos genéricos."));
}

// filtro is appended to an existing condition, so it starts with " and" and names its value ":1".
// All the problem lines are logged one by one and then thrown together, so the clerk sees the
// whole list at once.
void TServicoFaturamentoPedidos::ConfereNCM(const QString &filtro, const Variant &parametro) const
{
    const QStringList linhas = LinhasNCMPedidos(*banco_, dados_.Empresa, filtro, parametro);
    if (linhas.isEmpty())
        return;
    for (const QString &l : linhas)
        Log(l);
    throw Exception(linhas.join(QStringLiteral("\r\n")));
}

// Has to run inside the transaction, since row locks last until it ends. Both kinds of run take
// the tables in this one order, and each select sorts its rows, so two runs that share rows wait
// for each other instead of deadlocking. A change to the order here has to hold for the other code
// that locks these tables.
void TServicoFaturamentoPedidos::Travas(const QString &pedidos, const Variant &parametros,
                                        int carregamento) const
{
    // The program's lock order: the loading, its orders (code order), their clients, the
    // number sequences of their operations' layouts, their products' stock rows.
    TCommandBatch travas(*banco_);
    // Zero means that the orders are billed from a list, with no existing loading to lock.
    if (carregamento > 0)
        travas.Add(QStringLiteral("select 1 from car where carcod = :0 and carempparcod = :1 for "
                                  "update"),
                   VarArrayOf({Variant(carregamento), Variant(dados_.Empresa)}));
    travas.Add(QStringLiteral("select 1 from pv where ") + pedidos +
                   QStringLiteral(" order by pvcod for update"),
               parametros);
    travas.Add(QStringLiteral("select 1 from cli where cliparcod in (select pvcliparcod from pv "
                              "where ") +
                   pedidos + QStringLiteral(") order by cliparcod for update"),
               parametros);
    travas.Add(QStringLiteral("select 1 from el where (elempparcod, ellaycod) in (select "
                              "eolempparcod, eollaycod from eol join pv on eolopnfcod = "
                              "pvopnfcod and eolempparcod = pvempparcod where ") +
                   pedidos + QStringLiteral(") order by elempparcod, ellaycod for update"),
               parametros);
    // ":0" is used twice, for the stock rows and again inside the orders' condition; both need the
    // company, so the one parameter list fits.
    travas.Add(QStringLiteral("select 1 from est where estempparcod = :0 and estprocod in (select "
                              "pviprocod from pvi join pv on pvipvempparcod = pvempparcod and "
                              "pvipvcod = pvcod where ") +
                   pedidos + QStringLiteral(") order by estprocod for update"),
               parametros);
    // The batch sends its statements here; until this call nothing is locked.
    travas.Read();
}

// Bills one order through f_realizar_faturamento and adds to r. It opens no transaction of its own
// and relies on the caller's, so an exception here also undoes the invoices of the orders billed
// before it.
void TServicoFaturamentoPedidos::FaturaPedido(int pedido, const QDateTime &agora,
                                              TResultadoFaturamento &r) const
{
    TQuery q(banco_);
    q.SQL().SetText(QStringLiteral("select * from f_realizar_faturamento(:0,:1,:2,:3,:4,:5,:6,:7,"
                                   ":8) limit 1"));
    // The values follow the order of the function's nine parameters. agora comes from the caller,
    // so all the invoices of a run carry the same moment.
    q.Params().SetValues(VarArrayOf({dados_.Funcionario, Variant(dados_.Empresa), Variant(pedido),
                                     Variant(dados_.Boleto), Variant(agora),
                                     Variant(dados_.MomentoSaida()), Variant(dados_.Transportadora),
                                     Variant(dados_.Veiculo), Variant(dados_.Motorista)}));
    q.Open();
    // The three values are copied out before the query closes, because its fields cannot be read
    // afterwards.
    const int resultado = q.Fields(0).AsInteger();
    const QString numero = q.Fields(1).AsString();
    const QString mensagem = q.Fields(3).AsString();
    q.Close();
    ExecutaFaturamento(*banco_, QStringLiteral("select f_tratar_reserva(:0)"),
                       Variant(dados_.Empresa));
    // Zero or a negative result means failure, and the function's message is passed on with the
    // order's number. It is tested after f_tratar_reserva has run, so that call is made on both
    // outcomes.
    if (resultado <= 0)
        throw Exception(QStringLiteral("Erro no Faturamento do Pedido: ") +
                        QString::number(pedido) + QStringLiteral(" - ") + mensagem);
    ++r.Notas;
    Log(QStringLiteral("Nota Fiscal: ") + numero + QStringLiteral(" - ") + mensagem);
}

// Bills the orders in the sequence given, each with its own loading when the company's setting
// asks for one. An order with validation messages is passed over and the rest go on, while an
// exception from billing undoes them all.
TResultadoFaturamento TServicoFaturamentoPedidos::FaturarPedidos(const QList<int> &pedidos)
{
    if (pedidos.isEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos um pedido para ser faturado."));
    const Variant lista(ListaPedidosFaturamento(pedidos));
    const Variant chave = VarArrayOf({Variant(dados_.Empresa), lista});
    ConfereBoleto(PedidosDaLista, lista);
    ConfereDatas(Hoje(), dados_.Emissao, dados_.Saida);
    ConfereNCM(QStringLiteral(" and pvcod = any(cast(:1 as integer[]))"), lista);
    // Set after the three checks and before the questions: a run that the clerk stops at a
    // question also counts as begun.
    iniciou_ = true;

    // The overdue-titles questions, all before the transaction: no lock waits on the clerk.
    {
        const auto clientes = ConsultaFaturamento(
            *banco_,
            QStringLiteral("select p.pvcod, p.pvcliparcod, coalesce(c.pardes, '') as pardes, "
                           "(select count(doccod) from doc where docempparcod = p.pvempparcod "
                           "and docdevparcod = p.pvcliparcod and docsta not in "
                           "('FT','EX','BA','RN') and docdvenc < now()) as atrasados from pv p "
                           "left join par c on c.parcod = p.pvcliparcod where p.pvempparcod = :0 "
                           "and p.pvcod = any(cast(:1 as integer[]))"),
            chave);
        // Keyed by order so that the questions follow the caller's sequence and not that of the
        // select. An order not found there yields a count of zero and raises no question. Two
        // orders of the same late client ask twice.
        QHash<int, QPair<QString, int>> porPedido;
        for (clientes->First(); !clientes->Eof(); clientes->Next())
            porPedido.insert(clientes->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                             {clientes->FieldByName(QStringLiteral("pardes")).AsString(),
                              clientes->FieldByName(QStringLiteral("atrasados")).AsInteger()});
        for (int p : pedidos) {
            const auto c = porPedido.value(p);
            // A missing Pergunta counts as a refusal, so without anyone to answer, overdue titles
            // stop the run.
            if (c.second > 0 && !(Pergunta && Pergunta(QStringLiteral("O cliente: ") + c.first +
                                                       QStringLiteral(" cliente possui títulos "
                                                                      "em atraso, deseja "
                                                                      "continuar?"))))
                throw EAbort(QStringLiteral("Operation aborted"));
        }
    }

    // Only 'A' and 'M' make the run create loadings; a null setting becomes empty and creates
    // none.
    const QString situacaoCarregamento =
        ConsultaFaturamento(*banco_,
                            QStringLiteral("select coalesce(confcarregpvsta, '') from conf where "
                                           "confempparcod = :0"),
                            Variant(dados_.Empresa))
            ->Fields(0)
            .AsString();
    const bool criaCarregamento =
        situacaoCarregamento == QLatin1String("A") || situacaoCarregamento == QLatin1String("M");

    TResultadoFaturamento r;
    // Opened after the last question. Leaving this scope without Confirmar, by exception or by
    // return, rolls back what follows.
    TEscopoTransacaoEm transacao(*banco_, dono_ ? dono_ : this);
    Travas(PedidosDaLista, chave, 0);
    // Taken once from the server, then passed to each invoice and to the closing of the loadings.
    const QDateTime agora =
        ConsultaFaturamento(*banco_, QStringLiteral("select localtimestamp"), Variant())
            ->Fields(0)
            .AsDateTime();
    bool resultadoVisivel = false;
    for (int pedido : pedidos) {
        // Checked under the order's lock, also against the list's own condition: an order put
        // on a loading since the list was read is the loading's, never moved out of it here.
        const auto mensagens = ConsultaFaturamento(
            *banco_, QStringLiteral("select f_validar_faturamento(:0, :1, true) as mensagem"),
            VarArrayOf({Variant(dados_.Empresa), Variant(pedido)}));
        // Rows here are reasons not to bill. They are logged and this order alone is skipped,
        // before a loading is made for it.
        if (!mensagens->IsEmpty()) {
            for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
                Log(mensagens->Fields(0).AsString());
            continue;
        }
        // The result page is brought up once, at the first order that passes validation. When none
        // passes, it is not called for.
        if (!resultadoVisivel && MostraResultado)
            MostraResultado();
        resultadoVisivel = true;
        int carregamento = 0;
        if (criaCarregamento) {
            // The loading's number comes from the company's series (the trigger on car).
            const auto novo = ConsultaFaturamento(
                *banco_,
                QStringLiteral(
                    "insert into car (carcadusuparcod, carcadhorario, caracao, carempparcod, "
                    "carcod, carsta, cartmecod, cartf, carparcod, carveicod, carmotparcod, "
                    "car_conf_cega_liberado, carobs) select :0, now(), ' INSERT - FATURAMENTO "
                    "DE PEDIDO.', :1, nextval('car_carcod_seq'), 'MT', null, 'F', null, null, "
                    "null, 'N', :2 || ' - CARREGAMENTO VIA FATURAMENTO DE PEDIDO.' returning "
                    "carcod"),
                VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(dados_.Empresa),
                            Variant(ExtraiAlfanumericos(
                                ConsultaFaturamento(*banco_,
                                                    QStringLiteral("select coalesce(pardes, '') "
                                                                   "from pv join par on parcod "
                                                                   "= pvcliparcod where pvcod = "
                                                                   ":0"),
                                                    Variant(pedido))
                                    ->Fields(0)
                                    .AsString()))}));
            // The number is read from what the insert returned and not assumed from the sequence
            // in its text, since the trigger may set another. The order is then placed on the
            // loading before it is billed.
            carregamento = novo->Fields(0).AsInteger();
            ExecutaFaturamento(*banco_,
                               QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                               VarArrayOf({Variant(carregamento), Variant(pedido)}));
            // Kept for the end of the run: the loading can be closed only when the order and any
            // order derived from it have been billed.
            r.Carregamentos << carregamento;
            Log(QStringLiteral("Carregamento: ") + QString::number(carregamento) +
                QStringLiteral(" gerado com sucesso."));
        }
        FaturaPedido(pedido, agora, r);
        // An order whose pvindice is not above zero is finished here. The others give rise to a
        // second order, generated and billed below.
        if (ConsultaFaturamento(*banco_,
                                QStringLiteral("select pvcod from pv where pvindice > 0 and "
                                               "pvcod = :0 and pvempparcod = :1"),
                                VarArrayOf({Variant(pedido), Variant(dados_.Empresa)}))
                ->IsEmpty())
            continue;
        const int derivado =
            ConsultaFaturamento(*banco_, QStringLiteral("select f_gerar_pedido_indice(:0)"),
                                Variant(pedido))
                ->Fields(0)
                .AsInteger();
        // The derived order joins the same loading, so the closing step also waits for it to be
        // billed.
        if (carregamento > 0)
            ExecutaFaturamento(*banco_,
                               QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1"),
                               VarArrayOf({Variant(carregamento), Variant(derivado)}));
        FaturaPedido(derivado, agora, r);
    }
    for (int carregamento : r.Carregamentos)
        FechaCarregamentoFaturado(carregamento, agora);
    // Nothing above is permanent until this call, the loadings included.
    transacao.Confirmar();
    return r;
}

// One statement does the whole closing. The loading turns 'FT' unless it is already 'FT' or 'EX'
// or still has an order in another state: orders 'FT' and 'EX' let it close, one 'AA' holds it
// open. The row returned by that update feeds the other two steps, so when it changes nothing no
// history is written either. PostgreSQL runs all the steps on the same snapshot, so ending the
// open history row does not touch the one being inserted.
void TServicoFaturamentoPedidos::FechaCarregamentoFaturado(int carregamento,
                                                           const QDateTime &agora) const
{
    if (carregamento <= 0)
        return;
    // The loading's row is this transaction's: locked by the billing of a loading, or made by
    // the billing of an order.
    ExecutaFaturamento(
        *banco_,
        QStringLiteral(
            "with faturado as (update car set carsta = 'FT' where carcod = :0 and carempparcod = "
            ":1 and coalesce(carsta, '') not in ('FT', 'EX') and not exists (select 1 from pv "
            "where pvcarcod = :0 and pvempparcod = :1 and coalesce(pvsta, '') not in ('FT', "
            "'EX')) returning carcod, carempparcod), fim as (update cars set carsdhf = :2 from "
            "faturado where carscarcod = carcod and carscarempparcod = carempparcod and carsdhf "
            "is null) insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, "
            "carsobs, carsparcod) select carcod, carempparcod, 'FT', :2, 'Carregamento "
            "faturado.', :3 from faturado"),
        VarArrayOf({Variant(carregamento), Variant(dados_.Empresa), Variant(agora),
                    Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null()}));
}

// All or nothing: a validation message on one order of the loading stops the whole, unlike
// FaturarPedidos, which skips that order. r.Validacao tells the caller that this was the reason.
TResultadoFaturamento TServicoFaturamentoPedidos::FaturarCarregamento(int carregamento)
{
    const Variant chave = VarArrayOf({Variant(dados_.Empresa), Variant(carregamento)});
    ConfereBoleto(PedidosDoCarregamento, Variant(carregamento));
    ConfereDatas(Hoje(), dados_.Emissao, dados_.Saida);
    // Going on without a carrier needs an explicit yes; a missing Pergunta counts as a no.
    if (dados_.Transportadora <= 0 &&
        !(Pergunta && Pergunta(QStringLiteral("Esse faturamento não tem uma transportadora, deseja "
                                              "continuar mesmo assim?"))))
        throw Exception(QStringLiteral("Informe a transportadora para continuar."));
    ConfereNCM(QStringLiteral(" and pvcarcod = :1"), Variant(carregamento));
    iniciou_ = true;
    // Counts the overdue titles of all the loading's clients together, so there is one question
    // for the loading and not one per order.
    const int atrasados =
        ConsultaFaturamento(*banco_,
                            QStringLiteral("select count(doccod) from doc where docempparcod = "
                                           ":0 and docdevparcod in (select pvcliparcod from pv "
                                           "where pvcarcod = :1) and docsta not in "
                                           "('FT','EX','BA','RN') and docdvenc < now()"),
                            chave)
            ->Fields(0)
            .AsInteger();
    if (atrasados > 0 &&
        !(Pergunta && Pergunta(QStringLiteral("O carregamento: ") + QString::number(carregamento) +
                               QStringLiteral(" possui clientes com títulos em atraso, deseja "
                                              "continuar?"))))
        throw EAbort(QStringLiteral("Operation aborted"));

    TResultadoFaturamento r;
    TEscopoTransacaoEm transacao(*banco_, dono_ ? dono_ : this);
    // The loading's own row is locked first, then its orders. The same company and loading pair
    // serves as parameters for the locks and for the selects that follow.
    Travas(PedidosDoCarregamento, chave, carregamento);
    const QDateTime agora =
        ConsultaFaturamento(*banco_, QStringLiteral("select localtimestamp"), Variant())
            ->Fields(0)
            .AsDateTime();
    // Run after the locks, so the orders validated are in the state in which they will be billed.
    // An order without messages contributes no row, and an empty result means that all of them
    // pass.
    const auto mensagens = ConsultaFaturamento(
        *banco_,
        QStringLiteral("select f_validar_faturamento(pvempparcod,pvcod) as mensagem from pv "
                       "where pvempparcod = :0 and pvcarcod = :1"),
        chave);
    if (!mensagens->IsEmpty()) {
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
            Log(mensagens->Fields(0).AsString());
        r.Validacao = true;
        return r; // the transaction rolls back: nothing billed
    }
    if (MostraResultado)
        MostraResultado();
    // Both lists are complete before the first invoice, because billing changes the very table
    // being read. An order with pvindice above zero enters both: 21 and 22, with an index on 22
    // alone, give pedidos 21, 22 and derivados 22.
    QList<int> pedidos, derivados;
    {
        const auto q = ConsultaFaturamento(*banco_,
                                           QStringLiteral("select pvcod, coalesce(pvindice, 0) > "
                                                          "0 from pv where pvempparcod = :0 and "
                                                          "pvcarcod = :1 order by pvcod"),
                                           chave);
        for (q->First(); !q->Eof(); q->Next()) {
            pedidos << q->Fields(0).AsInteger();
            if (q->Fields(1).AsBoolean())
                derivados << q->Fields(0).AsInteger();
        }
    }
    for (int pedido : pedidos)
        FaturaPedido(pedido, agora, r);
    // The derived orders are generated and billed after all the loading's own orders, whereas in a
    // list each one follows the order it came from.
    for (int pedido : derivados)
        FaturaPedido(ConsultaFaturamento(*banco_,
                                         QStringLiteral("select f_gerar_pedido_indice(:0)"),
                                         Variant(pedido))
                         ->Fields(0)
                         .AsInteger(),
                     agora, r);
    // Has to come after the billing, since it leaves the loading open while one of its orders is
    // still unbilled.
    FechaCarregamentoFaturado(carregamento, agora);
    transacao.Confirmar();
    return r;
}

void TServicoFaturamentoPedidos::IniciaEnviadorNFe()
{
    IniciaModuloSeParado(EnviadorNFe);
}
