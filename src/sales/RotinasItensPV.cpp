/*
 * Serves the item line of an order: it lays out controls, looks up products and discount bands in
 * the database, and checks what a line still lacks. The free functions share no state; each works
 * on its arguments, and a search that finds nothing is reported through Encontrado rather than an
 * error. SQLFaixasDescontoQtde gives the statement whose rows, once opened by the caller,
 * FaixasDescontoQtdePV turns into a vector in the same order. TAlvoCestaPedidoPV keeps references
 * to the caller's two datasets and weight, so those must outlive it.
 */
#include "sales/RotinasItensPV.h"

#include "core/data/ConsultaSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "sales/FormPVLinhas.h"
#include "sales/ValidadorItemPV.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TEdit *NovoEditItemPV(QWidget *pai, const QString &nome, bool exibicao)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    if (exibicao) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    return e;
}

void LinhaControlesPV(QVBoxLayout *grupo, QWidget *pai,
                      std::initializer_list<TControleLinhaPV> itens, bool esticaNoFim)
{
    // The layout is created without a parent and becomes the group's child only at addLayout,
    // which also takes over its ownership.
    auto *h = new QHBoxLayout;
    for (const auto &[texto, controle, largura] : itens) {
        if (texto)
            h->addWidget(new TLabel(QString::fromUtf8(texto), pai));
        if (largura > 0)
            controle->setFixedWidth(largura);
        h->addWidget(controle, largura > 0 ? 0 : 1);
    }
    // A control of width 0 already has stretch 1, and a second stretch would take half of its free
    // space. So widths {60, 200} get the trailing stretch and {60, 0} do not. An empty list counts
    // as all fixed.
    if (esticaNoFim && std::all_of(itens.begin(), itens.end(),
                                   [](const TControleLinhaPV &i) { return std::get<2>(i) > 0; }))
        h->addStretch(1);
    grupo->addLayout(h);
}

void MostraRecusaCabecalhoItemPV(TPageControl *paginas, TEdit *codigo, const TExcecaoDataSet &e)
{
    paginas->SetActivePageIndex(0);
    codigo->Clear();
    MostraExcecaoDataSet(e, paginas);
}

TProdutoEmbalagemPV LeProdutoEmbalagemPV(int produto, int embalagem)
{
    TProdutoEmbalagemPV r;
    // The values go in the order packaging, product, the reverse of the function's arguments. Both
    // must match, so a packaging that belongs to another product finds no row.
    const Variant p = RetornaValorSQL(
        QStringLiteral("select prodes, uvedes, uveun, proembmaster from pro join uve on "
                       "uveprocod = procod where uvecod=:0 and procod=:1"),
        VarArrayOf({embalagem, produto}));
    if (!p.IsArray())
        return r;
    r.Encontrado = true;
    r.Descricao = p[0].AsString();
    r.DescricaoEmbalagem = p[1].AsString();
    r.Unidade = p[2].AsString();
    r.Master = p[3].AsString();
    return r;
}

// ColunaBusca is set before any query, so it is filled even when nothing is found. The caption is
// compared exactly, dot included, and whatever is neither "Pro." nor "Ref." is searched as a bar
// code.
TProdutoDigitadoPV BuscaProdutoDigitadoPV(const QString &modo, const QString &digitado, int empresa,
                                          const QString &juncaoVendedor, int vendedorLista)
{
    TProdutoDigitadoPV r;
    QString condicao;
    QString contaCodigoBarras;
    Variant chave = digitado;
    if (modo == QLatin1String("Pro.")) {
        condicao = QStringLiteral("procod=:0");
        r.ColunaBusca = QStringLiteral("procod");
        int codigo = 0;
        // Only a whole number can be a product code.
        chave = TryStrToInt(digitado, codigo) ? Variant(codigo) : Variant::Null();
    } else if (modo == QLatin1String("Ref.")) {
        // The cast keeps this a comparison of texts, so leading zeros in what was typed count.
        condicao = QStringLiteral("proref = Cast(:0 as VarChar(254))");
        r.ColunaBusca = QStringLiteral("proref");
    } else {
        condicao = QStringLiteral("uvecodbar = Cast(:0 as VarChar(254))");
        r.ColunaBusca = QStringLiteral("uvecodbar");
        // Reuses :0, so the list of values stays the same. For a product with three sellable
        // packagings of which one has the typed code, the count is 1 here and 3 in the other two
        // modes.
        contaCodigoBarras = QStringLiteral("u.uvecodbar = Cast(:0 as VarChar(254)) and ");
    }
    // A text such as "12a" in "Pro." mode ends here without a query.
    if (chave.IsNull())
        return r;
    // Parameters take their values in the order they first occur: :0, then :1, then :2.
    const QString filtroVendedor =
        vendedorLista <= 0
            ? QString()
            : QStringLiteral(" and exists (select 1 from rcapro where rcaproprocod = procod and "
                             "rcaprorcaparcod = :2)");
    // `juncaoVendedor` stands before the condition, so it must bring no parameter of its own: in
    // the "Pro." and "Ref." modes it would come ahead of :0 and shift the values. The limit takes
    // one packaging without an order, so a QtdeEmbalagens above 1 means others could have been
    // returned.
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select prodes, uvecod, uvedes, (select cast(count(u.uvecod) as integer) "
                       "from uve as u where u.uveprocod = procod and ") +
            contaCodigoBarras +
            QStringLiteral("u.uvedispven = 'S') as qtde, procod, proembmaster, uveun from pro "
                           "join uve on uveprocod = procod and uvedispven = 'S' "
                           "join est on estprocod = uveprocod and estdispven = 'S' ") +
            juncaoVendedor + QStringLiteral(" where ") + condicao +
            QStringLiteral(" and estempparcod = :1") + filtroVendedor + QStringLiteral(" limit 1"),
        filtroVendedor.isEmpty() ? VarArrayOf({chave, empresa})
                                 : VarArrayOf({chave, empresa, vendedorLista}));
    if (!linha.IsArray() || linha[4].AsInteger() <= 0)
        return r;
    r.Encontrado = true;
    r.Descricao = linha[0].AsString();
    r.Embalagem = linha[1].AsString();
    r.DescricaoEmbalagem = linha[2].AsString();
    r.QtdeEmbalagens = linha[3].AsInteger();
    r.Produto = linha[4].AsInteger();
    r.Master = linha[5].AsString();
    r.Unidade = linha[6].AsString();
    return r;
}

// Only an exact "N" fails a check; an empty flag passes. With "S", "N", "N" the federal warning is
// returned and the NCM one is not reached. The state and NCM code are queried only when the ICMS
// warning is built.
QString AvisoTributacaoItemPV(const QString &temTribEst, const QString &temTribFed,
                              const QString &temNcm, int cliente, int produto)
{
    if (temTribEst == QLatin1String("N"))
        return QStringLiteral("Produto sem Tributação ICMS.\r\nEstado :") +
               RetornaValorSQL(QStringLiteral("select munufsigla from par join mun on "
                                              "parmuncod=muncod where parcod = :0"),
                               cliente)
                   .AsString() +
               QStringLiteral("\r\nNCM:    ") +
               RetornaValorSQL(QStringLiteral("select proncm from pro where procod = :0"), produto)
                   .AsString();
    if (temTribFed == QLatin1String("N"))
        return QStringLiteral("Produto sem Tributação Federal.");
    if (temNcm == QLatin1String("N"))
        return QStringLiteral("Produto sem NCM.");
    return QString();
}

std::vector<TFaixaDescontoQtde> FaixasDescontoQtdePV(TDataSet &faixas)
{
    std::vector<TFaixaDescontoQtde> r;
    // A closed dataset gives an empty vector, and leaves before the controls are disabled, so
    // there is nothing to enable again.
    if (!faixas.Active())
        return r;
    // Tested once, before the loop, because the column is optional; without it each band gets the
    // value 0.
    const bool comValor = faixas.FindField(QStringLiteral("dqivl")) != nullptr;
    faixas.DisableControls();
    for (faixas.First(); !faixas.Eof(); faixas.Next())
        r.push_back({faixas.FieldByName(QStringLiteral("dqcod")).AsInteger(),
                     faixas.FieldByName(QStringLiteral("dqiqtde")).AsFloat(),
                     faixas.FieldByName(QStringLiteral("dqiqtate")).AsFloat(),
                     faixas.FieldByName(QStringLiteral("dqitaxa")).AsFloat(),
                     comValor ? faixas.FieldByName(QStringLiteral("dqivl")).AsFloat() : 0});
    faixas.First();
    faixas.EnableControls();
    return r;
}

// Reads the current row of `pedido`. A code of 0 or less counts as not chosen, and the first gap
// wins: with the seller set and both client and plan at 0, the client is asked for.
QString PendenciaOrigemPrecoPV(TDataSet &pedido, const QString &produto, const QString &embalagem)
{
    for (const auto &[campo, mensagem] :
         std::initializer_list<std::pair<const char *, const char *>>{
             {"pvrcaparcod", "Selecione o RCA."},
             {"pvcliparcod", "Selecione o Cliente."},
             {"pvplpgcod", "Selecione o plano de pagamento."}})
        if (pedido.FieldByName(QString::fromLatin1(campo)).AsInteger() <= 0)
            return QString::fromUtf8(mensagem);
    if (produto.isEmpty())
        return QStringLiteral("Selecione o Produto.");
    if (embalagem.isEmpty())
        return QStringLiteral("Selecione a Embalagem.");
    return QString();
}

// ---- The order as the basket's target ----

TAlvoCestaPedidoPV::TAlvoCestaPedidoPV(TDataSet &pedido, TDataSet &itens, double &peso,
                                       std::function<void(double)> mostraPeso)
    : pedido_(pedido), itens_(itens), peso_(peso), mostraPeso_(std::move(mostraPeso))
{
    // These names let the basket code find its columns in this order. pvvltotal is a column of the
    // order's header, unlike the pvi ones before it.
    colunas_.Embalagem = QStringLiteral("pviuvecod");
    colunas_.ValorBruto = QStringLiteral("pvivltab");
    colunas_.ValorVenda = QStringLiteral("pvivlven");
    colunas_.CustoReal = QStringLiteral("pvicustoreal");
    colunas_.Total = QStringLiteral("pvvltotal");
    // The screens count their lines themselves.
    colunas_.QtdeItens.clear();
}

// The walk over the lines is not cut short; the test inside keeps the first basket above 0. Lines
// with 0, 7 and 9 give 7, and no basket gives 0.
int TAlvoCestaPedidoPV::CestaLancada() const
{
    int cesta = 0;
    LinhasPV::ParaCadaLinha(itens_, [&] {
        if (cesta <= 0)
            cesta = itens_.FieldByName(QStringLiteral("pvi_cesta_id")).AsInteger();
    });
    return cesta;
}

int TAlvoCestaPedidoPV::CodigoPedido(const char *campo) const
{
    return pedido_.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

int TAlvoCestaPedidoPV::ProximaSequenciaCesta(int maiorGravada) const
{
    int maior = maiorGravada;
    LinhasPV::ParaCadaLinha(itens_, [&] {
        maior = std::max(maior, itens_.FieldByName(QStringLiteral("pviseq")).AsInteger());
    });
    return maior + 1;
}

// A restriction left null or at 0 in the band applies to every order, so a general band and a
// specific one can both come back. A band with dqatepzmedio 30 accepts an average term of 28 and
// refuses 45; both end dates are included. For FaixasDescontoQtdePV, `colunas` must bring dqcod,
// dqiqtde, dqiqtate and dqitaxa.
QString SQLFaixasDescontoQtde(const QString &colunas)
{
    return QStringLiteral("select ") + colunas +
           QStringLiteral(" from descqtde join descqtdei on dqcod = dqidqcod "
                          "where dqprocod = :0 and dquvecod = :1 and dqsta = 'A' "
                          "and cast(now() as date) between dqdtini and dqdtfim "
                          "and (coalesce(dqempparcod,0) <= 0 or dqempparcod = :2) "
                          "and (coalesce(dqloccod,0) <= 0 or dqloccod = :3) "
                          "and (coalesce(dqplpgcod,0) <= 0 or dqplpgcod = :4) "
                          "and (coalesce(dqpraccod,0) <= 0 or dqpraccod = :5) "
                          "and (coalesce(dqlpcod,0) <= 0 or dqlpcod = :6) "
                          "and (coalesce(dqatepzmedio,0) <= 0 or dqatepzmedio >= :7) "
                          "order by dqiqtde,dqiqtate");
}
