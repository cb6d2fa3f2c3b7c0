/*
 * Saves the exchange of items on the orders of a loading and tells a screen how many whole
 * packages are free. The save checks the quantities first, then does the rest in one transaction:
 * it locks the loading, its orders and the stock rows, compares the units asked with the free
 * stock, and only then writes. Status rows come before order lines, and the reservation and loaded
 * totals come last because they are computed from those lines. An exception at any step leaves
 * before the confirmation is reached.
 */
#include "transport/loadings/ServicoTrocaItem.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "products/EstoqueDisponivel.h"
#include "products/GravacaoPreco.h"
#include "sales/TravaEstoque.h"

#include <QSet>

#include <cmath>

// Ends with a colon and a space because Gravar appends the description of the refused product.
const QString TServicoTrocaItem::TextoEstoqueInsuficiente =
    QStringLiteral("Estoque insuficiente para o produto: ");
const QString TServicoTrocaItem::TextoQuantidadeInteira =
    QStringLiteral("A quantidade deve ser um número inteiro de embalagens.");
const QString TServicoTrocaItem::TextoCarregamentoIndisponivel =
    QStringLiteral("Carregamento alterado por outro usuário: não está mais disponível para a "
                   "troca de itens.");

namespace {

// The replaced line's columns a new substitute line copies.
const char *const ColunasCopiadas =
    "pvivv, pvivvate, pvivcre, pvivcfi, pvivcme, pvivcmf, pvivccb, pvicrceperccom, "
    "pvicrcepercdesc, pvicrcepercded, pvivtab, pvi_qtde_bon, pvi_val_vendido, pvi_cesta_id, "
    "pvicrtcperccom, pvicrtcpercdesc, pvicrtcpercded";

// Runs one select in a batch of its own and returns its value, picked by the index Add gave.
// Callers pass the connection that holds the transaction, so the read sees that transaction's own
// writes and runs under its locks. They treat a null result as "no such row".
Variant Valor(TDatabase &b, const QString &sql, const Variant &params)
{
    TCommandBatch leitura(b);
    const int i = leitura.Add(sql, params);
    leitura.Read();
    return leitura.Value(i);
}

} // namespace

// Takes no lock, so the figure can be out of date by the time the user saves. Gravar therefore
// compares the stock again under its locks instead of relying on this result.
int TServicoTrocaItem::EstoqueDisponivel(int empresa, int produto, int embalagem, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    // The quantity is cut to whole packages: 50 free units in a packaging of 12 give trunc(4.17) =
    // 4. A packaging with a null or zero multiplier is filtered out, which keeps it away from the
    // division and yields no row.
    const Variant v = Valor(
        b,
        QStringLiteral("select greatest(trunc(") + ExprQtdeDisponivelEmbalagem() +
            QStringLiteral("), 0) from uve join est on estprocod = uveestprocod and estempparcod "
                           "= uveestempparcod where uveestempparcod = :0 and uveestprocod = :1 "
                           "and uvessegcod = :2 and coalesce(uvemult, 0) <> 0"),
        VarArrayOf({Variant(empresa), Variant(produto), Variant(embalagem)}));
    return v.IsNull() ? 0 : int(v.AsFloat());
}

void TServicoTrocaItem::Gravar(int carregamento, int empresa,
                               const QList<TSubstitutoTroca> &substitutos, TDatabase *banco)
{
    // Runs before any transaction is opened, so a bad quantity costs no lock. For 1.5 the floor is
    // 1, which differs and is refused; 0 and negative values fall to the first test.
    for (const TSubstitutoTroca &s : substitutos)
        if (s.Quantidade <= 0 || std::floor(s.Quantidade) != s.Quantidade)
            throw Exception(TextoQuantidadeInteira);
    TDatabase &b = banco ? *banco : dbvux();
    // Distinct codes: an order listed for three substitutes gets one status row, and a product
    // asked in several packagings is compared with its stock once, as a sum.
    QList<int> produtos, pedidos;
    for (const TSubstitutoTroca &s : substitutos) {
        if (!produtos.contains(s.Produto))
            produtos << s.Produto;
        if (!pedidos.contains(s.Pedido))
            pedidos << s.Pedido;
    }
    // Puts the products in one fixed order, whatever order the screen collected them in.
    std::sort(produtos.begin(), produtos.end());
    const Variant chaveCar = VarArrayOf({Variant(carregamento), Variant(empresa)});
    // The lists captured here are not changed inside the body, so each run of it starts from the
    // same input and opens its own transaction.
    RepeteSeConflito(b, [&] {
        TEscopoTransacaoEm transacao(b);
        // The loading, then its orders, then the stock rows of the substitutes.
        const Variant disponivel = Valor(
            b,
            QStringLiteral("select carsta <> 'EX' and not exists (select 1 from cars where "
                           "carscarcod = carcod and carscarempparcod = carempparcod and "
                           "carscarsta = 'FT') from car where carcod = :0 and carempparcod = :1 "
                           "for update"),
            chaveCar);
        // Null covers a loading that does not exist and one whose status is null; false covers
        // status "EX" or a "cars" row "FT". The row stays locked until the transaction ends, so
        // the answer holds for the rest of the save.
        if (disponivel.IsNull() || !disponivel.AsBoolean())
            throw Exception(TextoCarregamentoIndisponivel);
        // Sent after the loading's lock is held, which keeps the lock order. The counts are not
        // used: wrapping the "for update" selects in count(*) locks the rows while returning a
        // single value. Orders are locked by ascending pvcod so that two saves meet them in the
        // same sequence.
        TCommandBatch travas(b);
        travas.Add(QStringLiteral("select count(*) from (select 1 from pv where pvcarcod = :0 and "
                                  "pvempparcod = :1 order by pvcod for update) t"),
                   chaveCar);
        if (!produtos.isEmpty())
            travas.Add(QStringLiteral("select count(*) from (") + SqlTravaEstoqueProdutos() +
                           QStringLiteral(") t"),
                       VarArrayOf({Variant(empresa), Variant(ListaInteiros(produtos))}));
        travas.Read();

        // Under the locks: the units asked per product against what is free now.
        for (int produto : produtos) {
            // Sums in base units over every packaging of the product: 2 packages of 12 and 5 of 1
            // ask for 24 + 5 = 29 units. Checking each substitute alone would let two of them
            // share the same free stock.
            double unidades = 0;
            for (const TSubstitutoTroca &s : substitutos)
                if (s.Produto == produto)
                    unidades +=
                        s.Quantidade *
                        Valor(
                            b,
                            QStringLiteral("select coalesce(uvemult, 0) from uve where "
                                           "uveestempparcod = :0 and uveestprocod = :1 and "
                                           "uvessegcod = :2"),
                            VarArrayOf({Variant(empresa), Variant(produto), Variant(s.Embalagem)}))
                            .AsFloat();
            const Variant livre = Valor(
                b,
                QStringLiteral("select estqtde - estqtderes - estqtdebloq - estqtdepend - "
                               "estqtdediverg from est where estempparcod = :0 and estprocod = "
                               ":1"),
                VarArrayOf({Variant(empresa), Variant(produto)}));
            // The small tolerance absorbs floating-point rounding, so asking exactly what is free
            // passes: 29 against 29 is accepted, 30 is not. A product without a stock row is
            // refused as well.
            if (livre.IsNull() || unidades > livre.AsFloat() + 1e-9)
                throw Exception(
                    TextoEstoqueInsuficiente +
                    Valor(b, QStringLiteral("select prodes from pro where procod = :0"), produto)
                        .AsString());
        }

        TCommandBatch escrita(b);
        // One "TROCADO" status row per order, in its current status.
        const auto semTroca = [](const char *e, const char *p) {
            // The parameter names are arguments because the two statements below number their
            // parameters differently, :0 and :1 in the update, :1 and :2 in the insert.
            return QStringLiteral("not exists (select 1 from pvs where pvspvempparcod = %1 and "
                                  "pvspvcod = %2 and pvsobs = 'TROCADO')")
                .arg(QLatin1String(e), QLatin1String(p));
        };
        const auto ultimo = [](const char *e, const char *p) {
            // The newest row by start time, with the higher pvscod deciding between rows of the
            // same moment.
            return QStringLiteral("(select pvspvsta from pvs where pvspvempparcod = %1 and "
                                  "pvspvcod = %2 order by pvsdhi desc, pvscod desc limit 1)")
                .arg(QLatin1String(e), QLatin1String(p));
        };
        for (int pedido : pedidos) {
            // Must come before the insert of the same order. Once the "TROCADO" row exists, the
            // guard is false and the old status rows would stay open.
            escrita.Add(QStringLiteral("update pvs set pvsdhf = now() where pvspvempparcod = :0 "
                                       "and pvspvcod = :1 and pvspvsta = ") +
                            ultimo(":0", ":1") + QStringLiteral(" and ") + semTroca(":0", ":1"),
                        VarArrayOf({Variant(empresa), Variant(pedido)}));
            // Repeats the current status, or the order's own pvsta when it has no history. Since
            // it selects from pv under the same guard, a second exchange on the order adds no
            // further row.
            escrita.Add(
                QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                               "pvspvsta, pvsdhi, pvsobs, pvspvtccod, pvspvppcod) select "
                               "pvempparcod, pvcod, :0, coalesce(") +
                    ultimo(":1", ":2") +
                    QStringLiteral(", pvsta), now(), 'TROCADO', pvtccod, pvppcod from pv "
                                   "where pvempparcod = :1 and pvcod = :2 and ") +
                    semTroca(":1", ":2"),
                VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(empresa), Variant(pedido)}));
        }
        if (escrita.Count() > 0)
            escrita.Execute();

        for (const TSubstitutoTroca &s : substitutos) {
            // A line of the order with the substitute: the first one grows, by its key.
            TCommandBatch aumento(b);
            // Without such a line min(pviseq) is null, the comparison matches nothing and no row
            // is affected, which is the signal tested below. The coalesce calls matter because
            // null plus a quantity would stay null.
            const int i = aumento.Add(
                QStringLiteral("update pvi set pviqtde = pviqtde + :0, pviqtdeate = "
                               "coalesce(pviqtdeate, 0) + :0, pviqtdeatecar = "
                               "coalesce(pviqtdeatecar, 0) + :0, pviqtdest = coalesce(pviqtdest, "
                               "0) + :0 where pvipvempparcod = :1 and pvipvcod = :2 and pviseq = "
                               "(select min(pviseq) from pvi where pvipvempparcod = :1 and "
                               "pvipvcod = :2 and pviprocod = :3 and pviuvessegcod = :4)"),
                VarArrayOf({Variant(s.Quantidade), Variant(empresa), Variant(s.Pedido),
                            Variant(s.Produto), Variant(s.Embalagem)}));
            aumento.Execute();
            if (aumento.RowsAffected(i) > 0)
                continue;
            // Otherwise a new line from the replaced one.
            const QString colunas = QString::fromLatin1(ColunasCopiadas);
            TCommandBatch insercao(b);
            // The same column list serves the insert and the select, which keeps both sides
            // aligned. If the replaced product is on several lines, the one with the lowest pviseq
            // is copied. A second substitute with the same product and packaging then finds this
            // line in its own pass and grows it: 2 and then 3 packages end as one line of 5.
            insercao.Add(
                QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, ") + colunas +
                    QStringLiteral(", pviprocod, pviuvessegcod, pviuveun, pviuvemult, pviqtde, "
                                   "pviqtdeate, pviqtdeatecar, pviqtdest, pviprocodst, "
                                   "pviuvessegcodst) select pvipvempparcod, pvipvcod, ") +
                    colunas +
                    QStringLiteral(", :0, :1, u.uveun, round(u.uvemult), :2, :2, :2, :2, "
                                   "pviprocod, pviuvessegcod from pvi join uve u on "
                                   "u.uveestempparcod = pvipvempparcod and u.uveestprocod = :0 "
                                   "and u.uvessegcod = :1 where pvipvempparcod = :3 and pvipvcod "
                                   "= :4 and pviprocod = :5 and pviuvessegcod = :6 order by "
                                   "pviseq limit 1"),
                VarArrayOf({Variant(s.Produto), Variant(s.Embalagem), Variant(s.Quantidade),
                            Variant(empresa), Variant(s.Pedido), Variant(s.ProdutoSubstituido),
                            Variant(s.EmbalagemSubstituida)}),
                QStringLiteral("Item substituído não encontrado no pedido %1.").arg(s.Pedido));
            insercao.Execute();
        }

        // Both statements depend on the order lines, so they run after the loop. The value is
        // summed again for every order of the loading, also when the list of substitutes is empty;
        // an order without lines gets 0.
        TCommandBatch fim(b);
        if (!produtos.isEmpty())
            fim.Add(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                    VarArrayOf({Variant(empresa), Variant(ListaInteiros(produtos))}));
        fim.Add(QStringLiteral("update pv set pvvtatecar = (select coalesce(sum(pvivvate * "
                               "pviqtdeatecar), 0) from pvi where pvipvempparcod = pvempparcod "
                               "and pvipvcod = pvcod) where pvcarcod = :0 and pvempparcod = :1"),
                chaveCar);
        fim.Execute();
        transacao.Confirmar();
    });
}
