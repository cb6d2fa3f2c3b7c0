// TFormNF: the items of a new entry numbered, keyed and costed inside the save's transaction,
// their stock moved through the stock functions and the last-entry data of their stock rows.
#include "receiving/FormNF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Panel.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"
#include "receiving/EstoqueItemEntrada.h"
#include "receiving/ItensEntradaNF.h"
#include "receiving/ServicoSugestaoPreco.h"
#include "receiving/TravasEntradaPedido.h"
#include "sales/TravaEstoque.h"

#include <algorithm>
#include <set>

std::vector<int> TFormNF::ProdutosItens()
{
    // Holds one code per item line, repeats included. The walk moves the cursor of QueryNFI, and
    // FinalizaItensNota calls this only before its own loop over the same dataset.
    std::vector<int> produtos;
    TControlesDesligados desligados(QueryNFI);
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        produtos.push_back(QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger());
    return produtos;
}

std::shared_ptr<void> TFormNF::LePostagensItens()
{
    postagensItens_ =
        std::make_shared<QHash<int, TPostagemItemNF>>(TServicoItensEntradaNF::LePostagens(
            Sessao.CodigoEmpresa, ProdutosItens(), CampoNF("nfparcod").AsInteger(),
            CampoNF("nfopnfcod").AsInteger()));
    // The returned handle carries no object, only a deleter, which shared_ptr runs even for a null
    // pointer. The caller must keep it while the items post: dropping it clears postagensItens_ at
    // once. It captures this, so it must not outlive the form.
    return std::shared_ptr<void>(nullptr, [this](void *) { postagensItens_.reset(); });
}

void TFormNF::TravaEstoqueEntrada()
{
    const std::vector<int> itens = ProdutosItens();
    // Collects everything into one distinct, ascending list for a single lock call. Items 9, 4, 9
    // with order products 4 and 6 give 4, 6, 9, and two saves that share products pass them in the
    // same order.
    std::set<int> produtos(itens.begin(), itens.end());
    if (marcaPedido_)
        for (int p : entrada::ProdutosPedido(CampoNF("nfpccod").AsInteger()))
            produtos.insert(p);
    if (!produtos.empty())
        TravaEstoqueProdutos(Sessao.CodigoEmpresa,
                             std::vector<int>(produtos.begin(), produtos.end()));
}

void TFormNF::FinalizaItensNota()
{
    if (!QueryNFI->Active() || !QueryNFI->UpdatesPending())
        return;
    TControlesDesligados desligados(QueryNFI);
    // The stock statements and suggestions of every item go together after the items.
    TCommandBatch lote(dbvux());
    // loteItens_ points at a local batch, so this guard resets it on every way out, exceptions
    // included. Declared after the batch, it is destroyed first, and the member never points at a
    // dead object.
    struct TLote
    {
        TCommandBatch *&membro;
        ~TLote() { membro = nullptr; }
    } guarda{loteItens_};
    loteItens_ = &lote;
    const int nfcod = CampoNF("nfcod").AsInteger();
    // The supplier's rates of every product (when the header check did not read them) and the
    // posts' reads, once for all the items.
    const int fornecedor = CampoNF("nfparcod").AsInteger();
    // Rates already held are reused only for the same supplier.
    if (opnf_.CalculaCusto && (!taxasCusto_ || taxasCusto_->CodFornecedor() != fornecedor))
        taxasCusto_ = std::make_shared<const TTaxasCustoFornecedor>(fornecedor, ProdutosItens());
    const std::shared_ptr<void> postagens = LePostagensItens();
    // Drops the rates when the method ends, so a later save does not start from these.
    const std::shared_ptr<void> taxas(nullptr, [this](void *) { taxasCusto_.reset(); });
    int seq = 1;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        AvancaProgresso();
        QueryNFI->Edit();
        auto item = [this](const char *nome) -> TField & {
            return QueryNFI->FieldByName(QString::fromLatin1(nome));
        };
        item("nfiseq").SetAsInteger(seq++);
        for (const auto &[i, n] : {std::pair{"nfinfcod", "nfcod"},
                                   {"nfinfnum", "nfnum"},
                                   {"nfinfserie", "nfserie"},
                                   {"nfinfparcod", "nfparcod"},
                                   {"nfinfempparcod", "nfempparcod"},
                                   {"nficadhorario", "nfcadhorario"},
                                   {"nficadusuparcod", "nfcadusuparcod"}})
            item(i).SetValue(CampoNF(n).Value());
        const int produto = item("nfiprocod").AsInteger();
        // [purchase, accounting]: as the header check computed them, else now.
        const int linha = seq - 2;
        Variant custos;
        // The earlier costs are matched by position, so they count only when there is one for each
        // item; otherwise every item is computed here.
        if (custosItens_.size() == size_t(QueryNFI->RecordCount()))
            custos = custosItens_[size_t(linha)];
        else
            CalculaCustoEntradaItem(DsNF, DsNFI, nfcod, produto, QChar('T'), 0, custos, 0,
                                    taxasCusto_.get());
        // Both costs must be set before LancaEstoqueItem, whose last step derives the suggested
        // sale value from nficustoreal. That call also writes item fields, so it has to stay
        // between Edit and Post.
        item("nficustocompra").SetAsFloat(custos[0].AsFloat());
        item("nficustoreal").SetAsFloat(custos[1].AsFloat());
        LancaEstoqueItem();
        QueryNFI->Post();
        // Turns the line's cost into a cost per unit: 5 packagings of 12 are 60 units, so a cost
        // of 300 gives 5. Zero units give 0 instead of a division by zero.
        const double unidades = item("nfiuvemult").AsFloat() * item("nfiqtde").AsFloat();
        TServicoLancarSugestaoPreco::InsereSugestao(
            nfcod, item("nfiseq").AsInteger(), produto, item("nfiuvecod").AsInteger(),
            unidades != 0 ? item("nficustoreal").AsFloat() / unidades : 0,
            item("nfinfempparcod").AsInteger(), &lote);
    }
    // Reached only after every item has posted; an exception in the loop skips the queued
    // statements.
    lote.Execute();
}

void TFormNF::LancaEstoqueItem()
{
    // Only an exact "N" lets stock move. Leaving here also skips the cost parts and the suggested
    // sale value, so those fields keep what they held.
    if (opnf_.TipoOperacao == QLatin1String("EF") ||
        opnf_.NaoMovimentaEstoque != QLatin1String("N"))
        return;
    TField &pendente = QueryNFI->FieldByName(QStringLiteral("nfiqtdedevolpend"));
    // With "S" the whole quantity becomes pending; otherwise the field keeps its value, and that
    // value goes to the stock call below.
    if (opnf_.EstoquePendente == QLatin1String("S"))
        pendente.SetAsFloat(QueryNFI->FieldByName(QStringLiteral("nfiqtde")).AsFloat());
    entrada::TEntradaEstoque entrada = entrada::EntradaEstoqueDaNota(
        *QueryNF, opnf_, HorarioGravacao().date(), PanelTitulo->Caption());
    entrada.FornecedorCustos = entrada.Fornecedor;
    // A borrowed pointer: taxasCusto_ must stay alive through the call below, and it is null when
    // no rates were loaded.
    entrada.Taxas = taxasCusto_.get();
    entrada.CreditoICMSEfetivo = true;
    const entrada::TCustosUnitariosEntrada custos =
        entrada::LancaEstoqueItemEntrada(*QueryNFI, entrada, pendente.AsFloat(), loteItens_);
    if (opnf_.CalculaCusto) {
        const std::pair<const char *, double> partes[] = {
            {"nfivlfretecusto", custos.Frete},
            {"nfivlipicusto", custos.IPI},
            {"nfivlicmsstcusto", custos.ST},
            {"nfivloutrasdespcusto", custos.OutrasDespesas},
            {"nfivloutrasdespforncusto", custos.OutrasDespesasFornecedor}};
        for (const auto &[coluna, valor] : partes)
            QueryNFI->FieldByName(QString::fromLatin1(coluna)).SetAsFloat(valor);
    }
    CalculaValorVendaSugerido();
}

// The accounting cost per packaging: the line's own accounting cost, computed by
// FinalizaItensNota from the same values.
void TFormNF::CalculaValorVendaSugerido()
{
    // This is per packaging, not per unit: a cost of 300 for 5 packagings gives 60, whatever each
    // one contains. Four decimals are kept, so 100 over 3 gives 33.3333.
    const double qtde = QueryNFI->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
    const double custo = QueryNFI->FieldByName(QStringLiteral("nficustoreal")).AsFloat();
    QueryNFI->FieldByName(QStringLiteral("nfivlvensug"))
        .SetAsFloat(qtde != 0 ? RoundTo(custo / qtde, -4) : 0);
}
