#include "receiving/TravasEntradaPedido.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <set>

namespace entrada {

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
    if (!falta->Fields(0).IsNull())
        ExecutaSQL(QStringLiteral("select f_estoque_travar(:0, :1)"),
                   VarArrayOf({t.Empresa, falta->Fields(0).AsInteger()}));
    return numero;
}

} // namespace entrada
