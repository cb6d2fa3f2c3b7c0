/*
 * Converts quantities of source products into one final product within a single transaction. It
 * locks the products, reads and checks their stock, creates the production order through TDMOP,
 * then sends the movements, the new costs and the reservation update as one batch. Locking comes
 * before reading because the check is worthless if another sale can still take the stock. An
 * exception before Confirmar leaves the transaction unconfirmed.
 */
#include "stock/ConversaoEstoque.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"
#include "stock/DMOP.h"

#include <QHash>

#include <algorithm>

const QString OrigemConversao = QStringLiteral("CONVERSÃO DE ESTOQUE[v21.06.12.01]");

namespace {

// Shared by the outgoing and incoming movements, which differ in product data, direction (:6),
// quantity (:8) and text (:10). The casts give the server definite types with which to find the
// function.
const QString SqlMovimentoConversao = QStringLiteral(
    "select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
    "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),"
    ":11,:12,:13,:14,cast(:15 as text))");

// Stock and unit costs of one product in the current company; costs that are null in the table are
// read as 0.
struct TEstoqueOrigem
{
    QString Descricao;
    double Disponivel = 0;
    double CustoCompra = 0;
    double CustoReal = 0;
    double UltimaEntrada = 0;
};

} // namespace

// Returns the number of the new order, which also goes into every movement. Throws when no source
// has a quantity or when stock is short.
int GravaConversaoEstoque(const TProdutoFinalConversao &final,
                          const std::vector<TOrigemConversao> &todas)
{
    // Lines with a zero or negative quantity are ignored from here on.
    std::vector<TOrigemConversao> origens;
    for (const TOrigemConversao &o : todas)
        if (o.Quantidade > 0)
            origens.push_back(o);
    if (origens.empty())
        throw Exception(QStringLiteral("Informe a quantidade em pelo menos um dos itens"));
    const int empresa = Sessao.CodigoEmpresa;
    std::vector<int> produtos = {final.Produto};
    for (const TOrigemConversao &o : origens)
        produtos.push_back(o.Produto);
    // Each product is locked, read and passed on once, in an order that does not depend on the
    // input: 7, 3, 7 becomes 3, 7. The final product is included because its stock row changes
    // too.
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());

    TEscopoTransacao transacao(&origens);
    TravaEstoqueProdutos(empresa, produtos);
    QHash<int, TEstoqueOrigem> estoques;
    {
        // A product without a stock row in this company simply gets no entry, which the check
        // below treats as insufficient.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select e.estprocod, p.prodes, ") + ExprQtdeDisponivel() +
                QStringLiteral(", coalesce(e.estcustocompra, 0), coalesce(e.estcustoreal, 0), "
                               "coalesce(e.estvlnfultentr, 0) from est e join pro p on p.procod "
                               "= e.estprocod where e.estempparcod = :0 and e.estprocod = any "
                               "(cast(:1 as integer[]))"),
            VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
        for (; !q->Eof(); q->Next())
            estoques.insert(q->Fields(0).AsInteger(),
                            {q->Fields(1).AsString(), q->Fields(2).AsFloat(),
                             q->Fields(3).AsFloat(), q->Fields(4).AsFloat(),
                             q->Fields(5).AsFloat()});
    }
    // The same source twice counts once against its stock.
    QHash<int, double> pedidos;
    // Two lines of 6 against 10 available add up to 12 and are refused, although each would fit
    // alone.
    for (const TOrigemConversao &o : origens)
        pedidos[o.Produto] += o.Quantidade;
    double total = 0, compra = 0, real = 0, ultima = 0;
    for (const TOrigemConversao &o : origens) {
        const TEstoqueOrigem e = estoques.value(o.Produto);
        // value() yields zeros and an empty description for a missing product. The 1e-9 absorbs
        // rounding: 0.1 + 0.2 is slightly more than 0.3 in a double, yet must pass when 0.3 is
        // available.
        if (!estoques.contains(o.Produto) || pedidos.value(o.Produto) > e.Disponivel + 1e-9)
            throw Exception(QStringLiteral("Estoque disponível insuficiente para o produto: ") +
                            QString::number(o.Produto) + QStringLiteral(" - ") + e.Descricao +
                            QStringLiteral("."));
        // total counts final units, while the cost sums use source units. For 10 units with
        // Multiplicador 0.5 and purchase cost 4, total is 5 and compra 40, so a final unit costs
        // 40 / 5 = 8.
        total += o.Quantidade * o.Multiplicador;
        compra += o.Quantidade * e.CustoCompra;
        real += o.Quantidade * e.CustoReal;
        ultima += o.Quantidade * e.UltimaEntrada;
    }
    // Multipliers of zero can bring the total to 0 even with quantities given; the costs are
    // divided by it later.
    if (total <= 0)
        throw Exception(QStringLiteral("Informe a quantidade em pelo menos um dos itens"));

    // The conversion order, born produced.
    TDMOP dm;
    dm.Abre(0);
    dm.QOP->Append();
    dm.QOP->FieldByName(QStringLiteral("opsta")).SetAsString(QStringLiteral("PD"));
    dm.QOPI->Append();
    dm.QOPI->FieldByName(QStringLiteral("opiprocod")).SetAsInteger(final.Produto);
    // Both quantity fields get the full total, in line with an order that is already produced.
    dm.QOPI->FieldByName(QStringLiteral("opiqtde")).SetAsFloat(total);
    dm.QOPI->FieldByName(QStringLiteral("opiqtdeate")).SetAsFloat(total);
    dm.QOPI->Post();
    dm.QOP->Post();
    // The number is read only after the order is posted. The item was posted before that, so it is
    // edited again to receive it.
    const int opcod = dm.QOP->FieldByName(QStringLiteral("opcod")).AsInteger();
    dm.QOPI->Edit();
    dm.QOPI->FieldByName(QStringLiteral("opiopcod")).SetAsInteger(opcod);
    dm.QOPI->Post();
    // The order goes to the database before the item that refers to it.
    dm.QOP->ApplyUpdates();
    dm.QOPI->ApplyUpdates();

    // Uses dbvux() and runs before Confirmar, so the batch belongs to the same conversion as the
    // order.
    TCommandBatch lote(dbvux());
    for (const TOrigemConversao &o : origens)
        lote.Add(QStringLiteral("insert into opimp (opimpopiopcod,opimpopiprocod,opimpprocod,"
                                "opimpqtde) values (:0,:1,:2,:3) "),
                 VarArrayOf({opcod, final.Produto, o.Produto, o.Quantidade}));
    // One outgoing movement ("S") per source line, in the source's own units.
    for (const TOrigemConversao &o : origens)
        lote.Add(
            SqlMovimentoConversao,
            VarArrayOf({empresa, o.Produto, o.Embalagem, o.EmbalagemDes, o.Unidade, 1,
                        QStringLiteral("S"), QStringLiteral("GC"), o.Quantidade, OrigemConversao,
                        QStringLiteral("LANCAMENTO CONVERSÃO DE ESTOQUE  - Saida de Item de "
                                       "Conversão"),
                        opcod, Sessao.CodigoUsuario, empresa, 0,
                        QStringLiteral("CONVERSÃO DE ESTOQUE")}));
    // A single incoming movement ("E") for the converted total, in the final product's unit.
    lote.Add(SqlMovimentoConversao,
             VarArrayOf({empresa, final.Produto, final.Embalagem, final.EmbalagemDes, final.Unidade,
                         1, QStringLiteral("E"), QStringLiteral("GC"), total, OrigemConversao,
                         QStringLiteral("LANCAMENTO CONVERSÃO DE ESTOQUE  - Entrada de Item "
                                        "convertido"),
                         opcod, Sessao.CodigoUsuario, empresa, 0,
                         QStringLiteral("CONVERSÃO DE ESTOQUE")}));
    // Costs per final unit: each source's cost weighted by its converted quantity.
    lote.Add(QStringLiteral("update est set estcustocompra = :0, estcustoreal = :1, "
                            "estvlnfultentr = :2 where estprocod =:3 and estempparcod = :4"),
             VarArrayOf({compra / total, real / total, ultima / total, final.Produto, empresa}));
    // Comes after the movements, so the function sees the new stock of the sources and of the
    // final product.
    lote.Add(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
             VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
    lote.Execute();
    transacao.Confirmar();
    // The cached changes are dropped only once the transaction is confirmed; dropping them earlier
    // would mark them as saved even if the commit failed.
    dm.QOP->CommitUpdates();
    dm.QOPI->CommitUpdates();
    return opcod;
}
