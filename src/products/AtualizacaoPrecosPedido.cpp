/*
 * Reprices sales orders of the session's company inside one transaction. AtualizaPrecosPedidos
 * locks the orders, reads their lines, then walks the caller's list and decides per order whether
 * it is skipped, priced or left unchanged. Prices are looked up during that walk, while the
 * resulting updates are queued in one command batch that runs after the last order. Log lines are
 * buffered per order together with batch indexes, so that a final total or a failed statement can
 * be matched to its order afterwards.
 */
#include "products/AtualizacaoPrecosPedido.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "products/PrecoTabelaCanal.h"
#include "products/TotaisPedidoVenda.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <map>

namespace {

// An order as locked, with what its pricing needs.
struct TPedidoRepreco
{
    // AtualizaPrecosPedidos fills this struct by position from the lock query, so a field added or
    // moved here needs the same change in that initialiser.
    QString Status;
    // Zero means that nobody holds the order; the query turns a null mark into 0.
    int Marca = 0;
    QString UsuarioMarca;
    int Cliente = 0;
    int Plano = 0;
    int Vendedor = 0;
    QString Canal;
};

// One line of an order.
struct TLinhaRepreco
{
    // Also filled by position. Seq finds the line again in the update, while Produto and Embalagem
    // select its price.
    int Seq = 0;
    int Produto = 0;
    int Embalagem = 0;
    QString Descricao;
    bool Lida = false; // its product has a brand and its packaging exists
};

// Builds a PostgreSQL array literal, sent as one text parameter and cast to integer[] by the
// statement: 7 and 12 give {7,12}, no values give {}.
QString ArrayInteirosRepreco(const std::vector<int> &valores)
{
    QStringList l;
    for (int v : valores)
        l << QString::number(v);
    return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString ArrayNumerosRepreco(const std::vector<double> &valores)
{
    QStringList l;
    // QString::number ignores the locale and writes a dot, so 10.5 becomes 10.5000; a decimal
    // comma would be read as an element separator.
    for (double v : valores)
        l << QString::number(v, 'f', 4);
    return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The repriced lines of one order: unit values, line total and ST. Parameters in order of
// appearance: company, book, order, sequences, prices.
const QString SQLLinhasRepreco = QStringLiteral(
    "update pvi set pvivv = n.preco, pvivlven = n.preco, pvi_val_vendido = n.preco, "
    "pvivltotal = round(cast(coalesce(pviqtde, 0) as numeric) * n.preco, 2), pvivlst = "
    "coalesce((select st.frrstvlst from f_retornar_st(cast(:0 as integer), cast(:1 as integer), "
    "pviprocod, round(cast(coalesce(pviqtde, 0) as numeric) * n.preco, 4), "
    "round(cast(coalesce(pviqtde, 0) as numeric), 4)) st), 0) "
    "from unnest(cast(:2 as integer[]), cast(:3 as numeric[])) as n(seq, preco) "
    "where pvipvempparcod = cast(:0 as integer) and pvipvcod = cast(:4 as integer) and pviseq = "
    "n.seq");

} // namespace

QString SQLPrecosLinhasPedido()
{
    return SQLLinhasRepreco;
}

// Trims before comparing, so a padded TA also becomes TL; other channels come back trimmed but
// otherwise as they are.
QString CanalPrecoPedido(const QString &canal)
{
    const QString c = canal.trimmed();
    if (c == QLatin1String("TA") || c == QLatin1String("TP"))
        return QStringLiteral("TL");
    return c;
}

// Orders are handled in the sequence of pedidos although they are locked by code, and a code
// listed twice is handled and counted twice. An order that passes the checks but gets no new price
// counts neither as Atualizados nor as Ignorados. The log callback is called only once the batch
// has run or something has failed.
TResultadoPrecosPedido AtualizaPrecosPedidos(const std::vector<int> &pedidos,
                                             const TRegistroLog &log, const void *dono)
{
    TResultadoPrecosPedido resultado;
    // An empty list returns zero counts before a transaction is opened.
    if (pedidos.empty())
        return resultado;
    const int empresa = Sessao.CodigoEmpresa;
    const Variant lista(ArrayInteirosRepreco(pedidos));
    TEscopoTransacao transacao(dono);

    // Every listed order locked at once, in code order (the program's lock order), with its
    // status and in-use mark as they stand now.
    std::map<int, TPedidoRepreco> travados;
    {
        // The row locks last until the transaction ends, so the status and mark tested below
        // cannot change before the writes. Locking in code order keeps two runs over the same
        // orders from deadlocking.
        auto q = AbreConsultaSQL(
            QStringLiteral("select pvcod, coalesce(pvsta, '') as pvsta, "
                           "coalesce(pvusuparcodalterando, 0) as marca, coalesce((select pardes "
                           "from par where parcod = pvusuparcodalterando), '') as usuario, "
                           "coalesce(pvcliparcod, 0) as cliente, coalesce(pvplpgcod, 0) as plano, "
                           "coalesce(pvrcaparcod, 0) as vendedor, coalesce(pvcanal, '') as canal "
                           "from pv where pvempparcod = :0 and pvcod = any (cast(:1 as "
                           "integer[])) order by pvcod for update"),
            VarArrayOf({Variant(empresa), lista}));
        for (q->First(); !q->Eof(); q->Next()) {
            auto c = [&q](const char *nome) -> const TField & {
                return q->FieldByName(QString::fromLatin1(nome));
            };
            travados[c("pvcod").AsInteger()] = {c("pvsta").AsString().trimmed(),
                                                c("marca").AsInteger(),
                                                c("usuario").AsString().trimmed(),
                                                c("cliente").AsInteger(),
                                                c("plano").AsInteger(),
                                                c("vendedor").AsInteger(),
                                                c("canal").AsString()};
        }
    }

    // The lines of every listed order in one read; a line is priced only when its product has a
    // brand and its packaging exists (the joins of the product's description).
    std::map<int, std::vector<TLinhaRepreco>> linhas;
    {
        // Left joins keep lines whose product data is incomplete, and lida then tells them apart.
        // A missing segment does not make a line unreadable; it just leaves that part of the
        // description blank.
        auto q = AbreConsultaSQL(
            QStringLiteral("select pvipvcod, pviseq, pviprocod, coalesce(pviuvecod, 0) as "
                           "pviuvecod, cast(coalesce(segdes, '') || ' ' || coalesce(marcasdes, "
                           "'') || ' ' || coalesce(ssegdes, '') as varchar(254)) as prodes, "
                           "(marcascod is not null and ssegcod is not null) as lida from pvi "
                           "left join pro on procod = pviprocod left join seg on segcod = "
                           "prosegcod left join marcas on marcascod = promarcascod left join "
                           "sseg on ssegcod = pviuvecod where pvipvempparcod = :0 and pvipvcod "
                           "= any (cast(:1 as integer[])) order by pvipvcod, pviseq"),
            VarArrayOf({Variant(empresa), lista}));
        for (q->First(); !q->Eof(); q->Next()) {
            auto c = [&q](const char *nome) -> const TField & {
                return q->FieldByName(QString::fromLatin1(nome));
            };
            linhas[c("pvipvcod").AsInteger()].push_back(
                {c("pviseq").AsInteger(), c("pviprocod").AsInteger(), c("pviuvecod").AsInteger(),
                 c("prodes").AsString().trimmed(), c("lida").AsBoolean()});
        }
    }

    // The client's book and the plan's column are the same for every order of a client and plan.
    QHash<int, int> livros;
    QHash<QPair<int, int>, int> colunas;
    const QString separador(76, QLatin1Char('-'));
    // Each order's log lines, kept until its writes ran: the writes of every order go to the
    // server together at the end (one round trip per thousand statements), after the last price.
    struct TLogPedido
    {
        QStringList Linhas;
        int PrimeiraEscrita = -1; // index of its first statement in the batch; -1: none
        int Total = -1;           // index of the statement reading its new total
    };
    std::vector<TLogPedido> logs;
    TCommandBatch escrita(dbvux());
    try {
        for (int pedido : pedidos) {
            // The entry is added before anything can throw for this order, so the failure path
            // shows its lines too. The reference stays valid because logs grows again only on the
            // next pass.
            logs.emplace_back();
            QStringList &linhasLog = logs.back().Linhas;
            linhasLog << QStringLiteral("Atualizando pedido: ") + QString::number(pedido);
            const auto it = travados.find(pedido);
            // A code the lock query did not return is treated like a changed status; testing it
            // first keeps the end iterator from being dereferenced.
            if (it == travados.end() ||
                !QStringList{QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("FN")}
                     .contains(it->second.Status)) {
                linhasLog << QStringLiteral("Pedido ") + QString::number(pedido) +
                                 QStringLiteral(" não atualizado: situação alterada.");
                ++resultado.Ignorados;
                continue;
            }
            const TPedidoRepreco &pv = it->second;
            // The session user's own mark does not block: for user 5, marks 0 and 5 pass and mark
            // 8 is skipped.
            if (pv.Marca != 0 && pv.Marca != Sessao.CodigoUsuario) {
                linhasLog << QStringLiteral("Pedido ") + QString::number(pedido) +
                                 QStringLiteral(" não atualizado: em uso por ") + pv.UsuarioMarca +
                                 QStringLiteral(".");
                ++resultado.Ignorados;
                continue;
            }
            // The book is asked from the server once per client; a cached 0 counts as known.
            if (!livros.contains(pv.Cliente))
                livros.insert(pv.Cliente, RetornaValorSQL(QStringLiteral("select "
                                                                         "f_livro_do_cliente(:0)"),
                                                          pv.Cliente)
                                              .AsInteger());
            const int livro = livros.value(pv.Cliente);
            const QPair<int, int> chave(pv.Cliente, pv.Plano);
            if (!colunas.contains(chave))
                colunas.insert(chave, RetornaColunaPrecoPlano(pv.Cliente, pv.Plano));
            const int coluna = colunas.value(chave);

            // lidas, itens and precos run in parallel: index i is the same line in each, which is
            // how a price gets back to its sequence number.
            std::vector<const TLinhaRepreco *> lidas;
            std::vector<TItemPrecoTabela> itens;
            for (const TLinhaRepreco &l : linhas[pedido])
                if (l.Lida) {
                    lidas.push_back(&l);
                    itens.push_back({l.Produto, l.Embalagem});
                }
            const std::vector<double> precos =
                RetornaPrecosItensTabela(CanalPrecoPedido(pv.Canal), pv.Cliente, livro, coluna,
                                         pv.Plano, pv.Vendedor, true, itens);
            std::vector<int> seqs;
            std::vector<double> valores;
            for (size_t i = 0; i < lidas.size(); ++i) {
                const TLinhaRepreco &l = *lidas[i];
                linhasLog << QStringLiteral("produto: ") + QString::number(l.Produto) +
                                 QStringLiteral(" - ") + l.Descricao;
                // Rounding comes before the test, so 0.00004 becomes 0 and counts as no price.
                const double preco = SimpleRoundTo(precos[i], -4);
                // The negated comparison also catches NaN, which a plain test for zero or less
                // would let through.
                if (!(preco > 0)) {
                    linhasLog << QStringLiteral("preço: sem preço no livro, mantido");
                    continue;
                }
                linhasLog << QStringLiteral("preço: ") +
                                 FormatFloat(QStringLiteral("#,##0.00"), preco);
                // Both vectors must grow together, because unnest pairs them by position in the
                // update.
                seqs.push_back(l.Seq);
                valores.push_back(preco);
            }
            // Nothing is queued here, so the entry keeps its -1 indexes and no final total is
            // logged for it.
            if (seqs.empty()) {
                linhasLog << QStringLiteral("Pedido ") + QString::number(pedido) +
                                 QStringLiteral(" sem itens atualizados.");
                continue;
            }
            // The values follow the placeholder numbers: company, book, sequences, prices, order.
            // With quantity 3 and price 10.1234 the line total becomes 30.37, while the ST
            // function receives 30.3702.
            logs.back().PrimeiraEscrita = escrita.Add(
                SQLLinhasRepreco,
                VarArrayOf({Variant(empresa), Variant(livro), Variant(ArrayInteirosRepreco(seqs)),
                            Variant(ArrayNumerosRepreco(valores)), Variant(pedido)}));
            // The totals must be queued after the lines they add up and before the select that
            // reads them. The first repriced order thus takes indexes 0 to 2, the second 3 to 5.
            escrita.Add(SQLAtualizaTotaisPedidoVenda(),
                        VarArrayOf({Variant(empresa), Variant(pedido)}));
            logs.back().Total = escrita.Add(
                QStringLiteral("select pvvltotal from pv where pvempparcod = :0 and pvcod = :1"),
                VarArrayOf({Variant(empresa), Variant(pedido)}));
            ++resultado.Atualizados;
        }
        escrita.Execute();
    } catch (...) {
        // The log as far as it came: every order read, or up to the one whose writes were
        // refused.
        const int falha = escrita.FailedIndex();
        for (const TLogPedido &l : logs) {
            for (const QString &linha : l.Linhas)
                log(linha);
            // If statement 4 fails, the order with indexes 0 to 2 is logged in full, and the one
            // with 3 to 5 is the last logged, without a separator. A failure outside the batch
            // statements has no index to stop at, so each buffered order is logged.
            if (falha >= 0 && l.PrimeiraEscrita >= 0 && l.Total >= falha)
                break;
            log(separador);
        }
        throw;
    }
    for (const TLogPedido &l : logs) {
        for (const QString &linha : l.Linhas)
            log(linha);
        // The total can be read only now, as its select ran with the batch.
        if (l.Total >= 0)
            log(QStringLiteral("preço final do pedido: ") +
                FormatFloat(QStringLiteral("#,##0.00"), escrita.Value(l.Total).AsFloat()));
        log(separador);
    }
    // Comes last, so an exception anywhere above leaves the transaction unconfirmed.
    transacao.Confirmar();
    return resultado;
}
