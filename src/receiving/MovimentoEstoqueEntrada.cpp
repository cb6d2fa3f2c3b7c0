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
#include "receiving/ItensEntradaNF.h"
#include "receiving/ServicoSugestaoPreco.h"
#include "receiving/TravasEntradaPedido.h"
#include "sales/TravaEstoque.h"

#include <algorithm>
#include <set>

namespace {

const QString HistoricoEntrada = QStringLiteral("LANCAMENTO ENTRADA DE MERCADORIA");

} // namespace

std::vector<int> TFormNF::ProdutosItens()
{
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
    return std::shared_ptr<void>(nullptr, [this](void *) { postagensItens_.reset(); });
}

void TFormNF::TravaEstoqueEntrada()
{
    const std::vector<int> itens = ProdutosItens();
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
    if (opnf_.CalculaCusto && (!taxasCusto_ || taxasCusto_->CodFornecedor() != fornecedor))
        taxasCusto_ = std::make_shared<const TTaxasCustoFornecedor>(fornecedor, ProdutosItens());
    const std::shared_ptr<void> postagens = LePostagensItens();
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
        if (custosItens_.size() == size_t(QueryNFI->RecordCount()))
            custos = custosItens_[size_t(linha)];
        else
            CalculaCustoEntradaItem(DsNF, DsNFI, nfcod, produto, QChar('T'), 0, custos, 0,
                                    taxasCusto_.get());
        item("nficustocompra").SetAsFloat(custos[0].AsFloat());
        item("nficustoreal").SetAsFloat(custos[1].AsFloat());
        LancaEstoqueItem();
        QueryNFI->Post();
        const double unidades = item("nfiuvemult").AsFloat() * item("nfiqtde").AsFloat();
        TServicoLancarSugestaoPreco::InsereSugestao(
            nfcod, item("nfiseq").AsInteger(), produto, item("nfiuvecod").AsInteger(),
            unidades != 0 ? item("nficustoreal").AsFloat() / unidades : 0,
            item("nfinfempparcod").AsInteger(), &lote);
    }
    lote.Execute();
}

void TFormNF::LancaEstoqueItem()
{
    if (opnf_.TipoOperacao == QLatin1String("EF") ||
        opnf_.NaoMovimentaEstoque != QLatin1String("N"))
        return;
    auto item = [this](const char *nome) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(nome));
    };
    const auto executa = [this](const QString &sql, const Variant &valores) {
        if (loteItens_)
            loteItens_->Add(sql, valores);
        else
            ExecutaSQLPreparado(sql, valores);
    };
    const int empresa = CampoNF("nfempparcod").AsInteger();
    const int produto = item("nfiprocod").AsInteger();
    const QString origem = PanelTitulo->Caption();
    const QList<Variant> comuns{empresa,
                                produto,
                                item("nfiuvecod").Value(),
                                item("nfiuvedes").AsString(),
                                item("nfiuveun").AsString(),
                                item("nfiuvemult").AsFloat(),
                                opnf_.Natureza,
                                opnf_.Status};
    QList<Variant> mv = comuns;
    mv << item("nfiqtde").AsFloat() << origem << HistoricoEntrada << CampoNF("nfnum").AsInteger()
       << Sessao.CodigoUsuario << CampoNF("nfparcod").AsInteger()
       << CampoNF("nfopnfcod").AsInteger() << QStringLiteral("ENTRADA MERCADORIA");
    executa(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                           "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as "
                           "text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                           "text),:11,:12,:13,:14,cast(:15 as text))"),
            VarArrayOf(mv));
    if (opnf_.EstoquePendente == QLatin1String("S"))
        item("nfiqtdedevolpend").SetAsFloat(item("nfiqtde").AsFloat());
    if (item("nfiqtdedevolpend").AsFloat() > 0) {
        QList<Variant> pend = comuns;
        pend << item("nfiqtdedevolpend").AsFloat() << origem << HistoricoEntrada
             << CampoNF("nfnum").AsInteger() << Sessao.CodigoUsuario;
        executa(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as "
                               "text),cast(:4 as text),cast(:5 as numeric),cast(:6 as "
                               "text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                               "text),cast(:10 as text),:11,:12)"),
                VarArrayOf(pend));
    }

    // The stock row: one bound statement, its columns chosen by the operation only.
    const double qtde = item("nfiqtde").AsFloat();
    const double q = qtde * item("nfiuvemult").AsFloat();
    QString sql = QStringLiteral("update est set estappcod = estappcod");
    QList<Variant> valores;
    auto coluna = [&](const char *nome, const Variant &valor) {
        sql += QStringLiteral(", ") + QString::fromLatin1(nome) + QStringLiteral(" = :") +
               QString::number(valores.size());
        valores << valor;
    };
    auto numero = [](double v) { return Variant(RoundTo(v, -4)); };
    auto porUnidade = [&](double v) { return numero(q != 0 ? v / q : 0); };
    const QString tipo = opnf_.TipoOperacao;
    if (opnf_.Status == QLatin1String("G") || opnf_.Status == QLatin1String("GC")) {
        if (opnf_.ConsistePedido) {
            sql += QStringLiteral(", estqtdecompra = estqtdecompra - cast(:") +
                   QString::number(valores.size()) + QStringLiteral(" as numeric)");
            valores << numero(q);
        }
        if (tipo != QLatin1String("AJ") && tipo != QLatin1String("PA")) {
            sql += QStringLiteral(", estqtdebloq = coalesce(estqtdebloq, 0) + cast(:") +
                   QString::number(valores.size()) + QStringLiteral(" as numeric)");
            valores << numero(q);
        }
    }
    if (opnf_.CalculaCusto) {
        coluna("estdtultentr", Variant(HorarioGravacao().date()));
        coluna("estnfultentr", CampoNF("nfnum").AsInteger());
        coluna("estforparcodultentr", CampoNF("nfparcod").AsInteger());
        coluna("estserieultentr", CampoNF("nfserie").AsString());
        coluna("estqtdeultentr", numero(q));
        coluna("estvlnfultentr", porUnidade(item("nfivl").AsFloat()));
        coluna("estvldescultentr", porUnidade(item("nfivldesc").AsFloat()));
        TFPECusto custo(produto, CampoNF("nfparcod").AsInteger(),
                        taxasCusto_ ? *taxasCusto_ : TTaxasCustoFornecedor(0, {}));
        custo.VlMercadoria = item("nfivl").AsFloat();
        custo.Qtde = qtde;
        custo.UveMult = item("nfiuvemult").AsFloat();
        custo.VlFrete = item("nfivlfrete").AsFloat();
        custo.VlIPI = item("nfivlipi").AsFloat();
        custo.VlST = item("nfivlicmsst").AsFloat();
        custo.VlOutrasDesp = item("nfivloutrasdesp").AsFloat();
        custo.VlDespNRat = item("nfivldespnrat").AsFloat();
        custo.VlSeguro = item("nfivlseguro").AsFloat();
        custo.VlOutrasDespForn = item("nfivloutrasdespforn").AsFloat();
        const std::pair<const char *, const char *> partes[] = {
            {"estvlfreteultentr", "nfivlfretecusto"},
            {"estvlipiultentr", "nfivlipicusto"},
            {"estvlstultentr", "nfivlicmsstcusto"},
            {"estvloutrosultentr", "nfivloutrasdespcusto"},
            {"estvloutrosdespfornultentr", "nfivloutrasdespforncusto"}};
        const double unitarios[] = {custo.FreteUnitario(), custo.IPIUnitario(), custo.STUnitario(),
                                    custo.OutrasDespUnitario(), custo.OutrasDespFornUnitario()};
        for (size_t i = 0; i < std::size(partes); ++i) {
            coluna(partes[i].first, numero(unitarios[i]));
            item(partes[i].second).SetAsFloat(RoundTo(unitarios[i], -4));
        }
        coluna("estperccredicmsultentr", numero(item("nfialiqicms").AsFloat()));
        coluna("estvlcredicmsultentr", porUnidade(item("nfivlicms").AsFloat()));
        coluna("estperccredicmsefetultentr", numero(item("nfialiqicmsefet").AsFloat()));
        // Per unit of stock, as every other last-entry value.
        coluna("estvlcredicmsefetultentr", porUnidade(item("nfivlicmsefet").AsFloat()));
        coluna("estperccredpiscofinsultentr",
               numero(item("nfialiqpis").AsFloat() + item("nfialiqcofins").AsFloat()));
        coluna("estvlcredpiscofinsultentr",
               porUnidade(item("nfivlpis").AsFloat() + item("nfivlcofins").AsFloat()));
    }
    sql += QStringLiteral(" where estprocod = :") + QString::number(valores.size());
    valores << produto;
    sql += QStringLiteral(" and estempparcod = :") + QString::number(valores.size());
    valores << item("nfinfempparcod").AsInteger();
    executa(sql, VarArrayOf(valores));
    CalculaValorVendaSugerido();
}

// The accounting cost per packaging: the line's own accounting cost, computed by
// FinalizaItensNota from the same values.
void TFormNF::CalculaValorVendaSugerido()
{
    const double qtde = QueryNFI->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
    const double custo = QueryNFI->FieldByName(QStringLiteral("nficustoreal")).AsFloat();
    QueryNFI->FieldByName(QStringLiteral("nfivlvensug"))
        .SetAsFloat(qtde != 0 ? RoundTo(custo / qtde, -4) : 0);
}
