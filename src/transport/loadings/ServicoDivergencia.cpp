/*
 * Checks a divergence held in memory and writes it to the database. The two checks read only the
 * TDivergencia: one compares product totals with the order lines, the other compares each line
 * with its lots. Gravar does not call them, so a caller that depends on those rules must run them
 * first. Gravar takes its row locks, tests the loading and orders again under them, then queues
 * the updates in one batch, where later statements sum what earlier ones wrote. All of it runs
 * inside one transaction scope, confirmed at the very end.
 */
#include "transport/loadings/ServicoDivergencia.h"

#include "core/data/Conexao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "products/GravacaoPreco.h"

#include <algorithm>
#include <cmath>

namespace {

// Quantities are sums of doubles, so 0.1 + 0.2 is not exactly 0.3. The tolerance absorbs that,
// while a real difference of 0.01 still counts.
bool Iguais(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

} // namespace

// Lines are matched by product and packaging together, so one product in two packagings is checked
// as two entries. With a Total of 10 and lines of 4 and 5 the sum is 9, and that entry's index
// comes back. `texto` is written only on a mismatch; with -1 it keeps what the caller had in it.
int TServicoDivergencia::ProdutoQueNaoConfere(const TDivergencia &d, QString &texto)
{
    for (int i = 0; i < d.Produtos.size(); ++i) {
        const TProdutoAlterado &p = d.Produtos[i];
        double soma = 0;
        for (const TItemDivergencia &item : d.Itens)
            if (item.Produto == p.Produto && item.Embalagem == p.Embalagem)
                soma += item.Carregada;
        // A listed product with no matching line has a sum of 0, so it passes only when its Total
        // is 0 too.
        if (!Iguais(soma, p.Total)) {
            texto = QStringLiteral("O valor atendido no produto: \"") + p.Descricao +
                    QStringLiteral("\" não confere com a soma dos valores atendidos nos pedidos.");
            return i;
        }
    }
    return -1;
}

// Each line is compared with the lots of its own order, product and packaging. A line loaded with
// 12 whose lots hold 5 and 6 is reported with 12 against 11.
QString TServicoDivergencia::LotesQueNaoConferem(const TDivergencia &d,
                                                 const std::function<QString(int)> &descricao)
{
    // Product by product (the order of their first line), the mismatching lines together.
    QList<int> produtos;
    for (const TItemDivergencia &item : d.Itens)
        if (!produtos.contains(item.Produto))
            produtos << item.Produto;
    QString relatorio;
    for (int produto : produtos) {
        for (const TItemDivergencia &item : d.Itens) {
            if (item.Produto != produto)
                continue;
            bool temLotes = false;
            double lotes = 0;
            for (const TLoteDivergencia &l : d.Lotes)
                if (l.Pedido == item.Pedido && l.Produto == item.Produto &&
                    l.Embalagem == item.Embalagem) {
                    temLotes = true;
                    lotes += l.Carregada;
                }
            // Without temLotes, a line that has no lots would compare its quantity with 0 and be
            // reported although it has nothing to match.
            if (!temLotes || Iguais(lotes, item.Carregada))
                continue;
            // Each entry starts with its own line break, so a report that is not empty also begins
            // with one.
            relatorio += QStringLiteral("\r\nProduto :") + descricao(produto) +
                         QStringLiteral("\r\nQtde    :") +
                         FormatFloat(QStringLiteral("#,##0.00"), item.Carregada) +
                         QStringLiteral("\r\nLotes   :") +
                         FormatFloat(QStringLiteral("#,##0.00"), lotes);
        }
    }
    return relatorio;
}

void TServicoDivergencia::Gravar(const TDivergencia &d, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    // The scope has to open before the first lock is read, because PostgreSQL holds row locks only
    // until the transaction ends.
    TEscopoTransacaoEm transacao(b);
    QList<int> pedidos;
    for (const TItemDivergencia &item : d.Itens)
        if (!pedidos.contains(item.Pedido))
            pedidos << item.Pedido;
    // The order screen's order joins the list even when no line of it came in Itens, so that it is
    // locked and its status tested as well.
    if (d.Carregamento == 0 && d.Pedido > 0 && !pedidos.contains(d.Pedido))
        pedidos << d.Pedido;
    std::sort(pedidos.begin(), pedidos.end());
    const Variant listaPedidos(ListaInteiros(pedidos));

    TCommandBatch travas(b);
    int iCar = -1;
    // iCar stays -1 for a single order, which is what skips the loading's status test below.
    if (d.Carregamento > 0)
        iCar = travas.Add(QStringLiteral("select carsta from car where carcod = :0 and "
                                         "carempparcod = :1 for update"),
                          VarArrayOf({Variant(d.Carregamento), Variant(d.Empresa)}));
    // The loading's orders (or the order) in code order, then their lines.
    travas.Add(QStringLiteral("select count(*) from (select pvcod from pv where pvempparcod = :0 "
                              "and (pvcarcod = :1 or pvcod = any(cast(:2 as integer[]))) order "
                              "by pvcod for update) t"),
               VarArrayOf({Variant(d.Empresa), Variant(d.Carregamento), listaPedidos}));
    // The outer count(*) brings back a single row while the inner select still locks the lines it
    // finds. "for update of pvi" keeps this statement's lock to the lines, the orders being locked
    // by the statement before.
    travas.Add(QStringLiteral("select count(*) from (select pviseq from pvi join pv on "
                              "pvempparcod = pvipvempparcod and pvcod = pvipvcod where "
                              "pvempparcod = :0 and (pvcarcod = :1 or pvcod = any(cast(:2 as "
                              "integer[]))) order by pvcod, pviseq for update of pvi) t"),
               VarArrayOf({Variant(d.Empresa), Variant(d.Carregamento), listaPedidos}));
    // Under the locks: the loading still open to divergences and every order still on it (the
    // order screen: still in separation); the lines of an order invoiced or taken off meanwhile
    // are never changed.
    const int iFora = travas.Add(
        QStringLiteral("select coalesce(string_agg(p::text, ', ' order by p), '') from "
                       "unnest(cast(:0 as integer[])) p where not exists (select 1 from pv where "
                       "pvcod = p and pvempparcod = :1 and case when :2 > 0 then pvcarcod = :2 "
                       "else pvsta = 'MP' end)"),
        VarArrayOf({listaPedidos, Variant(d.Empresa), Variant(d.Carregamento)}));
    travas.Read();
    if (iCar >= 0) {
        const QString sta = travas.Value(iCar).AsString();
        if (sta != QStringLiteral("MP") && sta != QStringLiteral("MT"))
            throw Exception(QStringLiteral("Este carregamento não está mais disponível para o "
                                           "lançamento de divergências."));
    }
    // string_agg over no rows is null, turned into an empty text here, so empty means that every
    // order is still in place. If 11 of the orders 10, 11 and 12 was taken off, the text is "11".
    const QString fora = travas.Value(iFora).AsString();
    if (!fora.isEmpty())
        throw Exception(QStringLiteral("Pedido(s) não mais disponível(is) para o lançamento de "
                                       "divergências: ") +
                        fora);

    TCommandBatch escrita(b);
    for (const TItemDivergencia &item : d.Itens) {
        if (!item.Alterado)
            continue;
        // The quantity is bound once and used three times: as the new value, in the line total (3
        // at 2.50 gives 7.50) and in the range test. The limit is the pviqtdeate stored in the
        // table, not the Atendida held by the screen; a null one allows only 0. A quantity out of
        // range matches no row, the case the text passed along describes.
        escrita.Add(QStringLiteral("update pvi set pviqtdeatecar = cast(:0 as double precision), "
                                   "pvivltotal = round(cast(:0 as numeric) * pvivlven, 2), "
                                   "pvialtusuparcod = :1, pvialthorario = localtimestamp, "
                                   "pviacao = :2 where pvipvempparcod = :3 and pvipvcod = :4 and "
                                   "pviseq = :5 and cast(:0 as double precision) between 0 and "
                                   "coalesce(pviqtdeate, 0)"),
                    VarArrayOf({Variant(item.Carregada), d.Usuario, Variant(AcaoItem()),
                                Variant(d.Empresa), Variant(item.Pedido), Variant(item.Sequencia)}),
                    QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a "
                                   "qtde. atendida no pedido."));
    }
    for (const TLoteDivergencia &l : d.Lotes) {
        // A lot has its own Alterado flag, so it can be written even when its line is not.
        if (!l.Alterado)
            continue;
        escrita.Add(
            QStringLiteral("update pvilote set pviloteqtdeatecar = :0, "
                           "pvilotealtusuparcod = :1, pvilotealthorario = localtimestamp "
                           "where pvilotepvipvcod = :2 and pvilotepvempparcod = :3 and "
                           "pviloteprocod = :4 and pviloteuvecod = :5 and pvilotelotecod "
                           "= :6"),
            VarArrayOf({Variant(l.Carregada), d.Usuario, Variant(l.Pedido), Variant(d.Empresa),
                        Variant(l.Produto), Variant(l.Embalagem), Variant(l.Lote)}));
    }
    // The loaded value of every order a changed line belongs to (the order screen: the order).
    QList<int> alterados;
    for (const TItemDivergencia &item : d.Itens) {
        // Orders holding a product of the changed list are summed again even if their own line is
        // not marked. With product 5 changed and held by orders 10 and 11, both enter the list,
        // and order 12 without it stays out unless another of its lines counts.
        const bool produtoAlterado =
            std::any_of(d.Produtos.begin(), d.Produtos.end(), [&](const TProdutoAlterado &p) {
                return p.Produto == item.Produto && p.Embalagem == item.Embalagem;
            });
        if ((item.Alterado || produtoAlterado) && !alterados.contains(item.Pedido))
            alterados << item.Pedido;
    }
    if (d.Carregamento == 0 && d.Pedido > 0 && !alterados.contains(d.Pedido))
        alterados << d.Pedido;
    // This must stay after the line updates, since it reads the pviqtdeatecar they write. An order
    // without lines gets 0 instead of null.
    escrita.Add(QStringLiteral("update pv set pvvltotalatecar = (select coalesce(sum(pvivlven * "
                               "pviqtdeatecar), 0) from pvi where pvipvempparcod = pvempparcod "
                               "and pvipvcod = pvcod) where pvempparcod = :0 and pvcod = "
                               "any(cast(:1 as integer[]))"),
                VarArrayOf({Variant(d.Empresa), Variant(ListaInteiros(alterados))}));
    // This too depends on the new quantities, and it looks at the whole loading, not just the
    // changed orders. SQL assigns from the row's old values, so pvcarcodorig receives the
    // loading's code although pvcarcod is cleared in the same update. concat skips a null
    // pvobsmapa, where the || operator would make the result null.
    if (d.Carregamento > 0)
        escrita.Add(
            QStringLiteral("update pv set pvsta = 'AP', pvcarcodorig = pvcarcod, pvcarcod = "
                           "null, pvobsmapa = concat(pvobsmapa, cast(:0 as text)) where "
                           "pvempparcod = :1 and pvcarcod = :2 and coalesce(pvsta, '') not in "
                           "('AP', 'EX', 'FT', 'FN') and (select coalesce(sum(coalesce("
                           "pviqtdeatecar, 0)), 0) from pvi where pvipvempparcod = pvempparcod "
                           "and pvipvcod = pvcod) <= 0"),
            VarArrayOf({Variant(TextoRemovido()), Variant(d.Empresa), Variant(d.Carregamento)}));
    escrita.Execute();
    transacao.Confirmar();
}

// Appended to pvobsmapa with no separator added by the update, so the leading dash is what sets it
// off from earlier text.
QString TServicoDivergencia::TextoRemovido()
{
    return QStringLiteral("- Pedido removido automaticamente do carregamento  pela rotina de "
                          "lançamento de divergência.");
}

QString TServicoDivergencia::AcaoItem()
{
    return QStringLiteral("ALTERADO PELO LANCAMENTO DE DIVERGENCIAS");
}
