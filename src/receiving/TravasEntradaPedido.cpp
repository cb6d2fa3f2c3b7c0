/*
 * Guards and updates a purchase order while goods are received against it. TravaEntradaPedido runs
 * first and takes the locks, MarcaPedidoRecebido then closes the order, and EstornaPedidoRecebido
 * reopens it when the entry is deleted. All of them need the caller's open transaction, because
 * PostgreSQL releases row locks when it ends. ProdutosPedido supplies the order's products both to
 * the locking and to the later stock recomputation.
 */
#include "receiving/TravasEntradaPedido.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <QStringList>

#include <set>

namespace entrada {

// "for update" waits for another transaction holding the row. At PostgreSQL's default isolation, a
// second save of the same order then reads the "FT" left by the first and is refused. An order
// that does not exist is refused the same way.
void TravaPedidoAberto(int pedido)
{
    auto status =
        AbreConsultaSQL(QStringLiteral("select pcsta from pc where pccod = :0 for update"), pedido);
    if (status->Eof() || status->Fields(0).AsString() != QLatin1String("AA"))
        throw Exception(QStringLiteral("Este pedido de compra não está mais em aberto."));
}

std::vector<int> ProdutosPedido(int pedido)
{
    std::vector<int> produtos;
    auto q = AbreConsultaSQL(QStringLiteral("select distinct pciprocod from pci where pcipccod = "
                                            ":0 order by 1"),
                             pedido);
    for (q->First(); !q->Eof(); q->Next())
        produtos.push_back(q->Fields(0).AsInteger());
    return produtos;
}

TNumeroSerie TravaEntradaPedido(const TTravasEntradaPedido &t)
{
    // The set drops repeats and sorts, so entries listing products 7, 3 and 3, 7 both ask for 3,
    // 7. A common order keeps two saves from each waiting for the other.
    std::set<int> produtos(t.Produtos.begin(), t.Produtos.end());
    if (t.Pedido != 0) {
        TravaPedidoAberto(t.Pedido);
        for (int p : ProdutosPedido(t.Pedido))
            produtos.insert(p);
    }
    TNumeroSerie numero;
    if (t.OperacaoAjuste != 0) {
        auto q = AbreConsultaSQL(QStringLiteral("select f_elseqserie(:0, :1)"),
                                 VarArrayOf({t.Empresa, t.OperacaoAjuste}));
        const QString texto = q->Fields(0).AsString();
        // The function's text holds number and series around a semicolon: "120;1" gives Numero
        // "120" and Serie "1".
        const qsizetype separador = texto.indexOf(QLatin1Char(';'));
        numero = {texto.left(separador), texto.mid(separador + 1)};
    }
    if (produtos.empty())
        return numero;
    const std::vector<int> ordem(produtos.begin(), produtos.end());
    TravaEstoqueProdutos(t.Empresa, ordem);
    // A product without a stock row locked nothing: the stock function refuses it with its text.
    auto falta = AbreConsultaSQL(
        QStringLiteral("select min(p) from unnest(cast(:0 as integer[])) p where not exists "
                       "(select 1 from est where estempparcod = :1 and estprocod = p)"),
        VarArrayOf({ListaInteirosSQL(ordem), Variant(t.Empresa)}));
    // min() returns one row even when nothing matches, so null means that every product has its
    // stock row. With products 3, 7, 9 and rows only for 3 and 9, product 7 is passed on; of
    // several missing, the lowest.
    if (!falta->Fields(0).IsNull())
        ExecutaSQL(QStringLiteral("select f_estoque_travar(:0, :1)"),
                   VarArrayOf({t.Empresa, falta->Fields(0).AsInteger()}));
    return numero;
}

namespace {

// Both callers run this last, so the function works on the order's lines and status as already
// changed.
void AtualizaEstoqueCompra(int empresa, int pedido)
{
    ExecutaSQL(QStringLiteral("select f_tratar_estoquecompra(:0, cast(:1 as integer[]))"),
               VarArrayOf({Variant(empresa), ListaInteirosSQL(ProdutosPedido(pedido))}));
}

} // namespace

void MarcaPedidoRecebido(int empresa, int pedido, int usuario,
                         const std::vector<TRecebidoPedido> &recebidos)
{
    // The received quantities go as parallel arrays: one statement whatever the lines.
    QStringList produtos, embalagens, quantidades;
    for (const TRecebidoPedido &r : recebidos) {
        produtos << QString::number(r.Produto);
        embalagens << QString::number(r.Embalagem);
        // Seventeen significant digits carry a double over without loss, and QString::number
        // writes a point whatever the locale, so no decimal comma can split the array.
        quantidades << QString::number(r.Quantidade, 'g', 17);
    }
    const auto lista = [](const QStringList &l) {
        return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
    };
    ExecutaSQL(
        QStringLiteral(
            "update pci set pciqtdeent = coalesce((select sum(r.q) from unnest(cast(:0 "
            "as integer[]), cast(:1 as integer[]), cast(:2 as double precision[])) "
            "r(p, e, q) where r.p = pciprocod and r.e = coalesce(pciuvessegcod, 0)), 0), "
            "pcidue = current_date where pcipccod = :3 and pcipcempparcod = :4"),
        VarArrayOf({lista(produtos), lista(embalagens), lista(quantidades), pedido, empresa}));
    // Must follow the update above, because pcvtent is summed from the pciqtdeent just written: 7
    // at 2.50 adds 17.50. The count covers all the order's lines, including those with 0 received.
    ExecutaSQL(
        QStringLiteral("update pc set pcsta = 'FT', pc_pcsobs = :0, pcfunparcod = :1, "
                       "pcqtdetitensent = (select count(*) from pci where pcipccod = pccod and "
                       "pcipcempparcod = pcempparcod), pcvtent = (select coalesce(round(sum(cast("
                       "coalesce(pciqtdeent, 0) as numeric) * coalesce(pciprcompra, 0)), 2), 0) "
                       "from pci where pcipccod = pccod and pcipcempparcod = pcempparcod) where "
                       "pccod = :2 and pcempparcod = :3"),
        VarArrayOf({QStringLiteral("Pedido Faturado na tela de Entrada de Pedido de compra."),
                    usuario, pedido, empresa}));
    AtualizaEstoqueCompra(empresa, pedido);
}

// Restores "AA", the status TravaPedidoAberto demands, so the order can be received again.
void EstornaPedidoRecebido(int empresa, int pedido, int usuario)
{
    ExecutaSQL(QStringLiteral("update pci set pciqtdeent = 0 where pcipccod = :0 and "
                              "pcipcempparcod = :1"),
               VarArrayOf({pedido, empresa}));
    ExecutaSQL(QStringLiteral("update pc set pcsta = 'AA', pc_pcsobs = :0, pcfunparcod = :1, "
                              "pcqtdetitensent = 0, pcvtent = 0 where pccod = :2 and "
                              "pcempparcod = :3"),
               VarArrayOf({QStringLiteral("Pedido Estornado na Exclusão de nota de compra."),
                           usuario, pedido, empresa}));
    AtualizaEstoqueCompra(empresa, pedido);
}

} // namespace entrada
