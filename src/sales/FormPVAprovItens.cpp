// TFormPVAprov: the item entry of an order under review. The rules are the counter/wholesale
// screen's (ItemPVVarejo.h) with channel "TL": the product search, its data and price, the
// stock notice, the line's checks; this file holds what is this screen's own (its edits, its
// weight and served lists, its grid). Lines are written into the cached QueryPVI and reach the
// database with the order's save.
#include "sales/FormPVAprov.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/EntradaItemPV.h"
#include "sales/FormDuvida.h"
#include "sales/ItemPVVarejo.h"
#include "sales/Protegido.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"

#include <QApplication>

#include <algorithm>

namespace {
namespace aprovitens {

// Empty or non-numeric text gives 0, which the callers take as no product or no promotion.
int Inteiro(const TCustomEdit *e)
{
    return StrToIntDef(e->Text().trimmed(), 0);
}

double Valor(const TCustomEdit *e)
{
    return ExtraiValor(e->Text());
}

int Campo(const TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsInteger();
}

double Numero(const TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

QString F(const char *mascara, double v)
{
    return FormatFloat(QString::fromLatin1(mascara), v);
}

// Four decimals is the precision at which a line's prices are written: 1.23456 becomes 1.2346.
double QuatroCasas(double v)
{
    return SimpleRoundTo(v, -4);
}

// The structure carries pointers to this form's own edits, not their texts, so what the shared TL
// routines write through it appears on the screen at once.
TEditsItemVarejo Edits(const TFormPVAprov &t)
{
    TEditsItemVarejo e;
    e.Codigo = t.EditProCod;
    e.Embalagem = t.EditUveCod;
    e.Descricao = t.EditProDes;
    e.ValorUnidade = t.EditValorUnitario;
    e.Valor = t.EditValor;
    e.Venda = t.EditValorVenda;
    e.Desconto = t.EditDesconto;
    return e;
}

} // namespace aprovitens
} // namespace

void TFormPVAprov::LigaItens()
{
    EditProCod->OnEnter = {this, &TFormPVAprov::EditProCodEnter};
    EditProCod->OnExit = {this, &TFormPVAprov::EditProCodExit};
    // The description and packaging belong to the former code, so they go as soon as it changes;
    // an old packaging can then not be saved with a new product.
    EditProCod->OnChange = [this](QObject *) {
        EditProDes->Clear();
        EditUveCod->Clear();
    };
    bbPro->OnClick = {this, &TFormPVAprov::bbProClick};
    EditValorVenda->OnExit = {this, &TFormPVAprov::EditValorVendaExit};
    EditDesconto->OnExit = {this, &TFormPVAprov::EditDescontoExit};
    // Enter includes the line, and the key is blanked so that nothing handles it further. Any
    // other key goes through the minus sign refusal first and reaches the decimal filter only when
    // that did not take it.
    EditQtde->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            Protegido([this] { IncluiItem(); });
            return;
        }
        if (!RecusaSinalNegativo(k))
            FiltraTeclaDecimal(k, EditQtde->Text(), false, false);
    };
    DBGridItens->OnDblClick = {this, &TFormPVAprov::DBGridItensDblClick};
    bbDuvida->OnClick = {this, &TFormPVAprov::bbDuvidaClick};
    // The group's exit: focus moving from the entry to another control of this window (a
    // message box or a list on top of it is no exit).
    saidaGrupoItens_ = LigaSaidaGrupoItemTL(this, GroupBoxItens, [this] { GroupBoxItensExit(); });
    // OnChanging runs before the page changes, so ActivePage is still the page being left. The
    // entry gets the same cleaning as when focus leaves the group, and the change itself is never
    // refused here.
    PageControl1->OnChanging = [this](QObject *, bool &) {
        if (PageControl1->ActivePage() == tsItens)
            GroupBoxItensExit();
    };
}

// Built anew at each call from the screen's current state, product code included, so a context
// kept from before a product was chosen would carry the wrong code.
TContextoVarejo TFormPVAprov::ContextoItens() const
{
    const TContextoLookupAprov l = ContextoLookup();
    TContextoVarejo c;
    c.Canal = QStringLiteral("TL");
    c.Empresa = l.Empresa;
    c.Cliente = l.Cliente;
    c.RCA = l.RCA;
    // With the order query closed there is no plan to read, and 0 stands for none; likewise the
    // price column stays 0 until there is a customer.
    c.Plano = QueryPV->Active() ? aprovitens::Campo(*QueryPV, "pvppcod") : 0;
    c.Livro = LivroPrecoCliente;
    c.LivroCliente = LivroPrecoCliente;
    c.ColunaPreco = c.Cliente > 0 ? RetornaColunaPrecoPlano(c.Cliente, c.Plano) : 0;
    c.Layout = LayoutListaProdutos;
    c.StatusOperacao = l.StatusOperacao;
    c.FiltroOperacaoCPF = l.FiltroOperacaoCPF;
    c.Produto = aprovitens::Inteiro(EditProCod);
    c.RestricaoRCA = RestricaoProdutoRCA;
    return c;
}

// ---- Product ----

void TFormPVAprov::EditProCodEnter(QObject *sender)
{
    DestacaControle(sender);
    // Remembered without leading zeros so that the exit can tell whether the code really changed:
    // 007 and 7 count as the same product.
    codigoProdutoEntrada_ = RemoveZerosEsquerda(EditProCod->Text().trimmed());
}

// Runs the whole chain for a typed code: seller and customer present, product search, repeated
// line, product data. Each step may stop it, and the order matters because the prices depend on
// the customer and the repeated line check needs the packaging the search fills in.
void TFormPVAprov::EditProCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    const QString codigo = RemoveZerosEsquerda(EditProCod->Text().trimmed());
    // An unchanged code must not reload the product, since that would overwrite a sale value or
    // discount already typed.
    if (codigo.isEmpty() || codigo == codigoProdutoEntrada_)
        return;
    Protegido([&] {
        if (!VendedorEClienteInformados("pvparcod", EditProCod, tsPedido, DBEditRcaCod,
                                        DBEditCliCod))
            return;
        if (!BuscaProduto())
            return;
        // Taken again from the edit because the search may have put another code there; leaving
        // the edit once more then does not repeat the search.
        codigoProdutoEntrada_ = RemoveZerosEsquerda(EditProCod->Text().trimmed());
        if (!VerificaItemRepetido())
            return;
        CarregaDadosProduto();
        // A stock refusal inside CarregaDadosProduto empties the entry and returns focus to the
        // code, so the quantity is focused only when a product remains.
        if (!EditProCod->Text().isEmpty())
            FocaControle(EditQtde);
    });
}

bool TFormPVAprov::BuscaProduto()
{
    // The context is passed as a function, not a value, so it is built when the search asks for it
    // and reflects the edits at that moment.
    return BuscaProdutoItemTL(aprovitens::Edits(*this), bbPro->Caption(),
                              EditProCod->Text().trimmed(), [this] { return ContextoItens(); });
}

// Same chain as the code's exit, but the product comes from the list, so there is no comparison
// with the code remembered on entry: choosing the same product again reloads it.
void TFormPVAprov::bbProClick(QObject *)
{
    if (!Editando())
        return;
    Protegido([&] {
        if (!VendedorEClienteInformados("pvparcod", EditProCod, tsPedido, DBEditRcaCod,
                                        DBEditCliCod))
            return;
        if (!ListaProdutosItemTL(aprovitens::Edits(*this), ContextoItens()))
            return;
        codigoProdutoEntrada_ = RemoveZerosEsquerda(EditProCod->Text().trimmed());
        if (!VerificaItemRepetido())
            return;
        CarregaDadosProduto();
        FocaControle(EditQtde);
    });
}

// Returns true when the caller should go on to load the product's data, either because the line is
// new or because the user chose to alter it. Deleting or cancelling ends in a cleared entry and
// false.
bool TFormPVAprov::VerificaItemRepetido()
{
    const int produto = aprovitens::Inteiro(EditProCod);
    const int embalagem = aprovitens::Inteiro(EditUveCod);
    // An empty answer means no repeated line. For the others, the fields below are read from the
    // current record of QueryPVI, which therefore has to be the repeated line.
    const QString resposta = PerguntaItemRepetidoTL(*QueryPVI, produto, embalagem);
    if (resposta.isEmpty())
        return true;
    if (resposta == QLatin1String("mrAlterar")) {
        // What stays of the line is its quantity: the product's data that follow bring the
        // current prices.
        EditValorUnitario->SetText(
            aprovitens::F("#0.00", aprovitens::Numero(*QueryPVI, "ValorUnit")));
        EditValor->SetText(aprovitens::F("#0.00", aprovitens::Numero(*QueryPVI, "pvivv")));
        EditValorVenda->SetText(aprovitens::F("#0.00", aprovitens::Numero(*QueryPVI, "pvivvate")));
        ExibeQtdeEdit(*EditQtde, aprovitens::Numero(*QueryPVI, "pviqtde"));
        EditPromocao->SetText(QueryPVI->FieldByName(QStringLiteral("pvipopcod")).AsString());
        return true;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The weight is looked up here because DadosProduto still holds the previously loaded
        // product; this one is loaded only after this method returns true.
        const double peso = PesoBrutoEmbalagemTL(produto, embalagem);
        // Takes the line's share out of the running weight: with 120.5 in total and 10 packagings
        // of 2.5, 95.5 remains.
        PesoTotal = aprovitens::QuatroCasas(PesoTotal) -
                    aprovitens::QuatroCasas(aprovitens::Numero(*QueryPVI, "pviqtde") * peso);
        TField &total = QueryPV->FieldByName(QStringLiteral("pvvt"));
        total.SetAsFloat(
            ArredondaDuasCasas(total.AsFloat() - aprovitens::Numero(*QueryPVI, "pviqtde") *
                                                     aprovitens::Numero(*QueryPVI, "pvivvate")));
        ZeraAtendimentoItem(AtendimentoPV, produto, embalagem);
        // The weight, the order total and the served list are adjusted before this, because after
        // Delete the current record is no longer the line whose quantity and price they need.
        QueryPVI->Delete();
        TField &itens = QueryPV->FieldByName(QStringLiteral("pvqtdetitens"));
        itens.SetAsInteger(itens.AsInteger() - 1);
        MostraItensEPeso();
    }
    LimpaItem();
    FocaControle(EditProCod);
    return false;
}

// Fills the entry for the chosen product and packaging. It leaves two results for later steps:
// produtoCarregado_, used by the line's checks and its costs, and DadosProduto, used for unit,
// multiplier, divisor and weight when the line is written.
void TFormPVAprov::CarregaDadosProduto()
{
    const int produto = aprovitens::Inteiro(EditProCod);
    const int embalagem = aprovitens::Inteiro(EditUveCod);
    if (produto <= 0)
        return;
    produtoCarregado_ =
        CarregaDadosProdutoPV(ContextoItens(), OperacaoPedido.Status, OperacaoPedido.TipoOperacao,
                              produto, embalagem, true);
    const TDadosProdutoPV &d = produtoCarregado_;
    DadosProduto.Multiplicador = d.Multiplicador;
    DadosProduto.Unidade = d.Unidade;
    DadosProduto.Divisor = d.Divisor;
    DadosProduto.PesoBruto = d.PesoBruto;
    // Negative stock counts as none: -5 becomes 0. The reservation and served lists then adjust it
    // per packaging, which is skipped when the multiplier is 0.
    double disponivel = std::max(0.0, d.Disponivel);
    if (d.Multiplicador != 0)
        disponivel = CalculaDisponivelItemPV(
            OperacaoPedido.Status, QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(),
            ReservaPV, AtendimentoPV, produto, embalagem, d.Multiplicador, disponivel);
    ExibeQtdeEdit(*EditEstoque, disponivel);
    TAvisoEstoquePV aviso =
        AvisoEstoqueItemPV(OperacaoPedido.Status, RadioGroupSituacao->ItemIndex() == 0,
                           aprovitens::Valor(EditEstoque), disponivel, true);
    // A refusal stands only if the company's setting is S; otherwise the notice is still shown but
    // the product stays in the entry. The setting is read only when there is a refusal to confirm.
    if (aviso.Recusa)
        aviso.Recusa = RetornaValorSQL(QStringLiteral("select conftravaprodutosemestoque from "
                                                      "conf where confempparcod = :0"),
                                       Sessao.CodigoEmpresa)
                           .AsString() == QLatin1String("S");
    if (!aviso.Texto.isEmpty()) {
        MostraMensagem(aviso.Texto, aviso.Informacao ? MENS_INFORMACAO : MENS_ADVERTENCIA);
        if (aviso.Recusa) {
            LimpaItem();
            FocaControle(EditProCod);
            return;
        }
    }
    // The list value without the promotion, the sale value with it.
    EditValor->SetText(aprovitens::F("#0.00", d.PrecoSemPromocao));
    EditValorVenda->SetText(aprovitens::F("#0.00", d.Preco));
    EditValorVenda->SelectAll();
    if (EditValorVenda->Text().trimmed().isEmpty())
        EditValorVenda->SetText(QStringLiteral("0"));
    // Read back from the edit, so the discount is worked out on the two-decimal values the user
    // sees. List 50.00 and sale 45.00 give 10.00; a list value of 0 gives 0 instead of a division
    // by zero.
    const double lista = aprovitens::Valor(EditValor);
    EditDesconto->SetText(aprovitens::F(
        "#0.00", lista != 0 ? (lista - aprovitens::Valor(EditValorVenda)) * 100 / lista : 0));
    // Only an empty quantity becomes 1; the quantity brought back from a line being altered must
    // survive this load.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditPromocao->SetText(QString::number(d.Promocao));
    EditPercDescTabela->SetText(aprovitens::F("#0.00", d.DescontoProduto));
    EditPercAumTabela->SetText(aprovitens::F("#0.00", d.AcrescimoProduto));
    // A promotion's price and discount cannot be changed.
    const bool promocao = d.Promocao >= 1;
    // Set in both directions, because the product loaded before may have been a promotion and left
    // these edits locked.
    for (TEdit *e : {EditValorVenda, EditDesconto}) {
        e->SetReadOnly(promocao);
        e->SetColor(promocao ? clInfoBk : clWindow);
    }
    // Comes last because it needs the values just placed in the edits and the divisor of this
    // product.
    AtualizaValorUnidade();
}

void TFormPVAprov::AtualizaValorUnidade()
{
    MostraValorUnidadeItemTL(aprovitens::Edits(*this), DadosProduto.Divisor);
}

void TFormPVAprov::EditValorVendaExit(QObject *sender)
{
    RestauraCorControle(sender);
    VendaDigitadaItemTL(aprovitens::Edits(*this), DadosProduto.Divisor);
}

void TFormPVAprov::EditDescontoExit(QObject *sender)
{
    RestauraCorControle(sender);
    DescontoDigitadoItemTL(aprovitens::Edits(*this), DadosProduto.Divisor);
}

// ---- The line ----

bool TFormPVAprov::ValidaItem()
{
    // The discount's range is checked before the shared rules run, with the cursor sent back to
    // that edit on refusal.
    const QString faixa =
        RecusaPercentualLinha(EditDesconto->Text(), QStringLiteral("Desconto (%)"), true);
    if (!faixa.isEmpty()) {
        MostraRecusaLinha(faixa, false, EditDesconto);
        return false;
    }
    // A copy of the edits' texts: whatever is corrected from here on has to be changed both in the
    // edit and in item, or the check and the screen would disagree.
    TItemDigitadoPV item{
        EditProCod->Text(),   EditUveCod->Text(), EditValor->Text(),   EditValorVenda->Text(),
        EditDesconto->Text(), EditQtde->Text(),   EditEstoque->Text(), QString()};
    TRegrasItemPV r;
    r.Canal = QStringLiteral("TL");
    r.Promocao = aprovitens::Inteiro(EditPromocao);
    r.Cliente = aprovitens::Campo(*QueryPV, "pvcliparcod");
    r.Plano = aprovitens::Campo(*QueryPV, "pvppcod");
    r.Livro = LivroPrecoCliente;
    r.DescontoCategoriaUsuario = DescontoCategoriaUsuario;
    r.DescontoCategoriaRCA = DescontoCategoriaRCA;
    r.DescontoPlanoCliente = DescontoPlanoCliente;
    r.TemComissao = produtoCarregado_.TemComissao;
    r.TemTributacao = produtoCarregado_.TemTributacao;
    // An empty discount counts as 0, an empty quantity as 0 (and is shown so).
    if (!(item.Venda.trimmed().isEmpty() && item.Desconto.trimmed().isEmpty()) &&
        item.Desconto.trimmed().isEmpty()) {
        // Done only when a sale value is present. With both empty, both stay empty and
        // ValidaItemPV decides on them as they are.
        EditDesconto->SetText(QStringLiteral("0"));
        item.Desconto = QStringLiteral("0");
    }
    if (item.Qtde.trimmed().isEmpty() && !item.Produto.trimmed().isEmpty() &&
        !item.Embalagem.trimmed().isEmpty()) {
        // Limited to entries with product and packaging, so that an incomplete entry does not gain
        // a 0 the user never typed.
        EditQtde->SetText(QStringLiteral("0"));
        item.Qtde = QStringLiteral("0");
    }
    const TRecusaItemPV recusa = ValidaItemPV(item, r);
    if (!recusa)
        return true;
    // The edit of each TFocoItemPV (this screen has no basket edit).
    QWidget *const focos[] = {nullptr, EditProCod, EditValorVenda, EditDesconto, EditQtde, nullptr};
    // The position in focos is the numeric value of TFocoItemPV, so 2 focuses EditValorVenda and 0
    // focuses nothing. A value added to that enumeration needs an entry at the same position, or
    // the index runs past the array.
    MostraRecusaLinha(recusa.Texto, recusa.Informacao, focos[int(recusa.Foco)]);
    return false;
}

void TFormPVAprov::IncluiItem()
{
    if (!ValidaItem() || !Editando())
        return;
    GravaItem();
    FocaControle(EditProCod);
}

// Writes the entry into the cached lines and keeps the order's total, weight, item count and
// served list in step with it. It does no checking of its own; IncluiItem calls it only after
// ValidaItem has accepted the entry.
void TFormPVAprov::GravaItem()
{
    const int produto = aprovitens::Inteiro(EditProCod);
    const int embalagem = aprovitens::Inteiro(EditUveCod);
    const double peso = DadosProduto.PesoBruto;
    TField &total = QueryPV->FieldByName(QStringLiteral("pvvt"));
    if (!QueryPVI->Active())
        QueryPVI->Open();
    // Product and packaging together identify a line, so entering the same pair again replaces
    // that line, while another packaging of the product gets its own.
    if (QueryPVI->Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                         VarArrayOf({produto, embalagem}))) {
        // The old line's weight and value leave the totals before PreencheItem overwrites the
        // fields they are read from. With a total of 100.00, changing 2 at 10.00 into 5 at 9.50
        // goes to 80.00 and then to 127.50.
        PesoTotal -= aprovitens::Numero(*QueryPVI, "pviqtde") * peso;
        total.SetAsFloat(total.AsFloat() - aprovitens::Numero(*QueryPVI, "pviqtde") *
                                               aprovitens::Numero(*QueryPVI, "pvivvate"));
        QueryPVI->Edit();
        PreencheItem();
    } else {
        QueryPVI->Append();
        PreencheItem();
        TField &itens = QueryPV->FieldByName(QStringLiteral("pvqtdetitens"));
        // Counted only for an appended line; an altered one is already in the count.
        itens.SetAsInteger(itens.AsInteger() + 1);
    }
    // Read from the record, not from the edit, so the totals use exactly the values stored, the
    // price at four decimals. A later alteration or deletion subtracts the same figures.
    const double qtde = aprovitens::Numero(*QueryPVI, "pviqtde");
    total.SetAsFloat(
        ArredondaDuasCasas(total.AsFloat() + qtde * aprovitens::Numero(*QueryPVI, "pvivvate")));
    PesoTotal += qtde * peso;
    // Needs the stock still shown in EditEstoque, so it must run before LimpaItem empties that
    // edit.
    AcumulaAtendimentoItem(AtendimentoPV, produto, embalagem,
                           aprovitens::Numero(*QueryPVI, "pviuvemult"), qtde,
                           aprovitens::Valor(EditEstoque));
    QueryPVI->Post();
    MostraItensEPeso();
    LimpaItem();
}

// Expects QueryPVI to be in edit or append state already and leaves the Post to GravaItem, which
// still reads the filled fields for its totals.
void TFormPVAprov::PreencheItem()
{
    TDataSet &i = *QueryPVI;
    auto campo = [&i](const char *nome) -> TField & {
        return i.FieldByName(QString::fromLatin1(nome));
    };
    campo("pviprocod").SetAsInteger(aprovitens::Inteiro(EditProCod));
    campo("pviuvessegcod").SetAsInteger(aprovitens::Inteiro(EditUveCod));
    campo("pvivv").SetAsFloat(aprovitens::QuatroCasas(aprovitens::Valor(EditValor)));
    campo("pvivvate").SetAsFloat(aprovitens::QuatroCasas(aprovitens::Valor(EditValorVenda)));
    // Copied from the field just set, so both columns hold the same rounded price.
    campo("pvi_val_vendido").SetAsFloat(campo("pvivvate").AsFloat());
    // Unit and multiplier come from the last product loaded, not from an edit, so
    // CarregaDadosProduto must have run for this product and packaging.
    campo("pviuveun").SetAsString(DadosProduto.Unidade);
    campo("pviuvemult").SetAsFloat(DadosProduto.Multiplicador);
    campo("pviqtde").SetAsFloat(aprovitens::Valor(EditQtde));
    campo("pvipopcod").SetAsInteger(aprovitens::Inteiro(EditPromocao));
    CarregaCustosItem();
}

void TFormPVAprov::CarregaCustosItem()
{
    // Read with the product's data, rounded to 2 decimals there.
    const char *colunas[] = {"pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"};
    // The two arrays are paired by position: Custos[0] goes to pvivcre and Custos[4] to pvivccb.
    // Reordering one without the other would store costs in the wrong columns without any error.
    for (int i = 0; i < 5; ++i)
        QueryPVI->FieldByName(QString::fromLatin1(colunas[i]))
            .SetAsFloat(produtoCarregado_.Custos[i]);
}

void TFormPVAprov::LimpaItem()
{
    for (TEdit *e :
         {EditProCod, EditProDes, EditUveCod, EditValorUnitario, EditValor, EditValorVenda,
          EditDesconto, EditQtde, EditPromocao, EditPercDescTabela, EditPercAumTabela, EditEstoque})
        e->Clear();
    // Without this, typing the same code again while focus stays in the edit would look unchanged,
    // and the product would not be loaded.
    codigoProdutoEntrada_.clear();
    produtoCarregado_ = TDadosProdutoPV();
    for (TEdit *e : {EditValorVenda, EditDesconto}) {
        // Lifts the lock a promotion may have left, so the next product starts with editable price
        // and discount.
        e->SetReadOnly(false);
        e->SetColor(Editando() ? clWindow : clBtnFace);
    }
}

// Shows running figures that other methods maintain: the item count from the order's field and the
// weight from PesoTotal. It has to be called after they are updated, as the deletion and GravaItem
// both do.
void TFormPVAprov::MostraItensEPeso()
{
    StatusBar1->Panels()[0].SetText(
        QStringLiteral("Qtde de Ítens: ") +
        QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsString());
    StatusBar1->Panels()[2].SetText(QStringLiteral("PESO TOTAL: ") + FloatToStr(PesoTotal));
    EditSubTotal->SetText(aprovitens::F("#,##0.00", SubTotalItens()));
}

void TFormPVAprov::DBGridItensDblClick(QObject *)
{
    // The row's product and packaging into the entry, then the product code's exit (which offers
    // alter, delete or cancel).
    if (!Editando() || !TrazLinhaItemTL(aprovitens::Edits(*this), *QueryPVI))
        return;
    // Emptied so that the exit called next cannot take the row's code for an unchanged one and
    // return before asking what to do with the line.
    codigoProdutoEntrada_.clear();
    EditProCodExit(EditProCod);
}

// Discards a half-typed entry and decides whether seller, customer and operation may still be
// changed. They open only while editing an order without lines, because lines already entered were
// priced and checked for that customer and seller.
void TFormPVAprov::GroupBoxItensExit()
{
    LimpaItem();
    // Active is tested first, so IsEmpty is asked only of an open query; a closed one counts as
    // having no lines.
    const bool semItens = !QueryPVI->Active() || QueryPVI->IsEmpty();
    for (QWidget *w : {PanelRCA, PanelCliente, PanelOpnf})
        w->setEnabled(Editando() && semItens);
}

void TFormPVAprov::bbDuvidaClick(QObject *)
{
    Protegido([&] {
        // With no order open, the seller, customer and plan go as 0. There is no editing check
        // here because the explanation writes nothing into the order's fields.
        const int rca = QueryPV->Active() ? aprovitens::Campo(*QueryPV, "pvparcod") : 0;
        const int cliente = QueryPV->Active() ? aprovitens::Campo(*QueryPV, "pvcliparcod") : 0;
        const int plano = QueryPV->Active() ? aprovitens::Campo(*QueryPV, "pvppcod") : 0;
        const int produto = aprovitens::Inteiro(EditProCod);
        const int embalagem = aprovitens::Inteiro(EditUveCod);
        ExplicaPrecoItemTL(rca, cliente, plano, produto, embalagem, QStringLiteral("TL"));
    });
}
