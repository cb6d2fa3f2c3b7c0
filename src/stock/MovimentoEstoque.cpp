/*
 * Builds the stock-movement statements with their positional values and releases pending stock
 * with them. LiberaEstoquePendente goes from row locks to balances read under those locks, then to
 * the check of each product's total, and last to one batch of inserts. The placeholders and the
 * values of ValoresMovimento are tied by position alone, so both must change together.
 */
#include "stock/MovimentoEstoque.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <algorithm>

namespace {

const QString ArgumentosMovimento =
    QStringLiteral("(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),cast(:6 as "
                   "text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                   "text),:11,:12);");

// Ascending and without repeats, so locks are requested in product order and a product is read
// once; 7, 3, 7 gives 3, 7.
std::vector<int> ProdutosMovimentos(const std::vector<TMovimentoEstoque> &movimentos)
{
    std::vector<int> produtos;
    for (const TMovimentoEstoque &m : movimentos)
        produtos.push_back(m.Produto);
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    return produtos;
}

} // namespace

QString SqlInsertEstmv()
{
    return QStringLiteral("select f_insert_estmv") + ArgumentosMovimento;
}

QString SqlInsertEstpendmv()
{
    return QStringLiteral("select f_insert_estpendmv") + ArgumentosMovimento;
}

Variant ValoresMovimento(int empresa, const TMovimentoEstoque &m)
{
    return VarArrayOf({empresa, m.Produto, m.Embalagem, m.Descricao, m.Unidade, m.Multiplicador,
                       m.Natureza, m.Status, m.Quantidade, m.Origem, m.Historico, m.Documento,
                       m.Usuario});
}

QHash<int, TSaldoEstoque> LeSaldosEstoque(int empresa, const std::vector<int> &produtos)
{
    QHash<int, TSaldoEstoque> saldos;
    // A product without a stock row is absent from the result too, and callers using value() then
    // read zero balances.
    if (produtos.empty())
        return saldos;
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select estprocod, coalesce(estqtde,0), coalesce(estqtderes,0) + "
                       "coalesce(estqtdebloq,0) + coalesce(estqtdepend,0), coalesce(estqtdepend,0) "
                       "from est where estempparcod = :0 and estprocod = any (cast(:1 as "
                       "integer[]))"),
        VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
    for (; !q->Eof(); q->Next())
        saldos.insert(q->Fields(0).AsInteger(),
                      {q->Fields(1).AsFloat(), q->Fields(2).AsFloat(), q->Fields(3).AsFloat()});
    return saldos;
}

QString MensagemQuantidadePendente(double pendente, double contagem)
{
    return QStringLiteral("As quantidades não pode ser maior que que as quatidades pendentes do "
                          "produto.\r\nPendente: ") +
           FloatToStr(pendente) + QStringLiteral("\r\nContagem: ") + FloatToStr(contagem);
}

void LiberaEstoquePendente(int empresa, const std::vector<TMovimentoEstoque> &movimentos)
{
    if (movimentos.empty())
        return;
    // Opened before the locks, so that locking, reading, checking and writing share one
    // transaction; an exception leaves before Confirmar.
    TEscopoTransacao transacao(&movimentos);
    const std::vector<int> produtos = ProdutosMovimentos(movimentos);
    TravaEstoqueProdutos(empresa, produtos);
    const QHash<int, TSaldoEstoque> saldos = LeSaldosEstoque(empresa, produtos);
    // The same product twice adds up against one pending quantity.
    QHash<int, double> pedidos;
    // Summed in base units: 2 packages of 12 and 1 package of 6 of the same product ask for 30.
    for (const TMovimentoEstoque &m : movimentos)
        pedidos[m.Produto] += m.Quantidade * m.Multiplicador;
    for (const TMovimentoEstoque &m : movimentos) {
        // With no stock row the pending quantity is 0, so a positive request is refused. The 1e-9
        // absorbs rounding: 0.1 added three times comes out slightly above 0.3 and must still
        // pass.
        const double pendente = saldos.value(m.Produto).Pendente;
        if (pedidos.value(m.Produto) > pendente + 1e-9)
            throw Exception(MensagemQuantidadePendente(pendente, pedidos.value(m.Produto)));
    }
    TCommandBatch lote(dbvux());
    for (const TMovimentoEstoque &m : movimentos)
        lote.Add(SqlInsertEstpendmv(), ValoresMovimento(empresa, m));
    lote.Execute();
    transacao.Confirmar();
}
