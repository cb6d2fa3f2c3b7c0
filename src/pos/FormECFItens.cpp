/*
 * Takes a product from its typed or searched code to a posted row of QueryPVI and keeps the order
 * header's figures in step with the rows. Once identified, the product is looked for among the
 * rows already there, then its price and stock go into DadosProduto and ProdutoAtual, which
 * validation and the writing of the row read later; the price step must therefore come before the
 * confirmation. PesoTotal, AtendimentoPV and pvqtdetitens are running figures, adjusted as rows
 * come, change and go. The order discount can be given as an amount or a percentage: leaving one
 * field works out the other and spreads the result over the rows.
 */
#include "pos/FormECF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "sales/FormPVLinhas.h"
#include "sales/RotinasPedido.h"

// The coupon sale's item entry: the line typed in plain edits above the read-only grid (the
// counter screens' shared entry, EntradaItemPV.h), written into the cached lines on Enter in the
// quantity, the totals and the order discount. Nothing reaches the database before the save.

using namespace LinhasPV;

namespace {
namespace ecfitens {

double ValorCampo(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

} // namespace ecfitens
} // namespace

void TFormECF::LigaItens()
{
    EditCodPro->OnEnter = [this](QObject *s) { RegistraCodigoEntrada(s, {EditProDes, EditEmb}); };
    EditCodPro->OnChange = [this](QObject *s) { LimpaDescricoesCodigo(s, {EditProDes, EditEmb}); };
    EditCodPro->OnKeyPress = [this](QObject *, QChar &k) {
        // A space opens the product search instead of being typed; clearing the key keeps it out
        // of the code.
        if (k == QLatin1Char(' ')) {
            k = QChar();
            bbPro->Click();
            return;
        }
        TeclaCodigoProduto(k, bbPro->Caption());
    };
    EditCodPro->OnExit = {this, &TFormECF::EditCodProExit};
    bbPro->OnClick = {this, &TFormECF::bbProClick};
    for (TEdit *e : {EditVunvend, EditDesconto, EditQtde})
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditVunvend->OnExit = {this, &TFormECF::EditVunvendExit};
    EditDesconto->OnExit = {this, &TFormECF::EditDescontoExit};
    EditQtde->OnExit = [](QObject *s) { RestauraCorControle(s); };
    EditVunvend->OnKeyPress = [this](QObject *, QChar &k) {
        TeclaPrecoVenda(k, EditVunvend->Text());
    };
    EditDesconto->OnKeyPress = [this](QObject *, QChar &k) {
        FiltraTeclaDecimal(k, EditDesconto->Text(), true, false);
    };
    EditQtde->OnKeyPress = [this](QObject *, QChar &k) {
        // Enter is consumed here, before the digit filter, and is the keyboard's way to confirm
        // the line.
        if (k == QChar(13)) {
            k = QChar();
            ConfirmaItem();
            return;
        }
        FiltraTeclaNumerica(k);
    };
    EditCesta->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    DBGrid2->OnDblClick = {this, &TFormECF::DBGrid2DblClick};
    // Leaving the item group gives up the line being typed.
    GroupBoxItens->OnExit = [this](QObject *) { LimpaItem(); };

    DBEdit19->OnEnter = {this, &TFormECF::DBEdit19Enter};
    DBEdit19->OnExit = {this, &TFormECF::DBEdit19Exit};
    DBEdit19->OnKeyPress = [this](QObject *, QChar &k) {
        if (k != QChar(13)) {
            FiltraTeclaDecimal(k, DBEdit19->Text(), false, false);
            return;
        }
        k = QChar();
        // While the order is being edited, Enter moves on only if the header is complete; outside
        // editing it just moves to the next control.
        if (!Editando() || CabecalhoCompleto())
            SelectNext(DBEdit19);
    };
    Edit10->OnEnter = {this, &TFormECF::Edit10Enter};
    Edit10->OnExit = {this, &TFormECF::Edit10Exit};
    Edit10->OnKeyPress = [this](QObject *, QChar &k) {
        if (k != QChar(13)) {
            FiltraTeclaNumerica(k);
            return;
        }
        k = QChar();
        SelectNext(Edit10);
    };
    for (TDBEdit *e : {DBEdit5, DBEdit18, DBEdit17}) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
        // The edit is captured by value, so each handler filters against its own text and not the
        // loop's last one.
        e->OnKeyPress = [e](QObject *, QChar &k) {
            FiltraTeclaDecimal(k, e->Text(), false, false);
        };
    }
}

TEditsItemVarejo TFormECF::EditsItem() const
{
    return EditsItemDe(*this);
}

// ---- Product identification ----

void TFormECF::EditCodProExit(QObject *sender)
{
    // The steps depend on each other: seller and client first, then the product search, then the
    // existing row, then the price. Outside editing none of them runs and the lookup is simply
    // marked as concluded.
    RestauraCorControle(sender);
    if (!Editando()) {
        LookupConcluido = true;
        return;
    }
    if (!VendedorEClienteInformados("pvparcod", EditCodPro, nullptr, DBEdit1, DBEdit4))
        return;
    if (!BuscaProdutoPorCodigo())
        return;
    // This comes before the price step because its answer decides what is left in the entry. If
    // the codes no longer read above zero afterwards, CarregaPrecoEstoqueItem returns at once.
    VerificaItemExistente();
    CarregaPrecoEstoqueItem();
}

bool TFormECF::BuscaProdutoPorCodigo()
{
    return BuscaProdutoItemPV(EditsItem(), bbPro->Caption(), ContextoECF(), MontaSQLBusca(bbPro, 2),
                              false);
}

// The listing fills code, packaging and description by itself, so a choice here skips
// BuscaProdutoPorCodigo and joins the typed path at the existing row check.
void TFormECF::bbProClick(QObject *)
{
    if (!VendedorEClienteInformados("pvparcod", EditCodPro, nullptr, DBEdit1, DBEdit4))
        return;
    if (!Editando())
        return;
    // Promotions in green.
    if (MostraListagemDestaqueCache(nullptr, {EditCodPro, EditEmb}, true, clGreen,
                                    QStringLiteral("S"), QStringLiteral("Tem_Promocao"), true,
                                    false, MontaSQLBusca(bbPro, 2), {EditProDes})) {
        VerificaItemExistente();
        CarregaPrecoEstoqueItem();
    }
}

// Copies back only the product and packaging codes. The row's quantity, basket and prices are
// fetched by VerificaItemExistente, which finds the row again by the same pair.
void TFormECF::DBGrid2DblClick(QObject *)
{
    if (!QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    CodigoLookupAtual.clear();
    CarregaRegistroGridPrimeiroEdit(DsPVI, {EditCodPro, EditEmb}, false,
                                    {QStringLiteral("pviprocod"), QStringLiteral("pviuvessegcod")});
}

// A row is identified by product and packaging together, so the same product in another packaging
// is a separate row. Locate leaves the cursor on the row found, and the reads and the deletion
// below rely on that position. An answer other than mrAlterar ends with the entry cleared.
void TFormECF::VerificaItemExistente()
{
    const int produto = Inteiro(EditCodPro);
    const int embalagem = Inteiro(EditEmb);
    if (!QueryPVI->Active() || !QueryPVI->Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                                                 VarArrayOf({produto, embalagem})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    const TDataSet &i = *QueryPVI;
    if (resposta == QLatin1String("mrAlterar")) {
        // The price step that follows reloads the prices: the packaging, quantity and basket
        // are what stay of the line.
        EditEmb->SetText(i.FieldByName(QStringLiteral("pviuvessegcod")).AsString());
        EditVUn->SetText(F("#0.00", ecfitens::ValorCampo(i, "ValorUnit")));
        EditValor->SetText(F("#0.00", ecfitens::ValorCampo(i, "pvivv")));
        EditVunvend->SetText(F("#0.00", ecfitens::ValorCampo(i, "pvivvate")));
        EditDesconto->SetText(F("#0.00", ecfitens::ValorCampo(i, "Desconto")));
        ExibeQtdeEdit(*EditQtde, ecfitens::ValorCampo(i, "pviqtde"));
        const int cesta = i.FieldByName(QStringLiteral("pvi_cesta_id")).AsInteger();
        // A line without a basket shows a blank field, not 0.
        EditCesta->SetText(cesta > 0 ? QString::number(cesta) : QString());
        EditPromocao->SetText(i.FieldByName(QStringLiteral("pvipopcod")).AsString());
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The weight is queried here because ProdutoAtual may still describe an earlier product:
        // the price step has not run for this one yet.
        const double pesoBruto =
            RetornaValorSQL(QStringLiteral("select uvepesob from uve where uveestempparcod=:0 and "
                                           "uveestprocod=:1 and uvessegcod=:2"),
                            VarArrayOf({Sessao.CodigoEmpresa, produto, embalagem}))
                .AsFloat();
        const double qtde = ecfitens::ValorCampo(i, "pviqtde");
        // Both sides are rounded to four decimals before the subtraction, which keeps binary
        // residue from building up. With 12.5 in total and 3 units of 1.25, 8.75 remains.
        PesoTotal = SimpleRoundTo(PesoTotal, -4) - SimpleRoundTo(qtde * pesoBruto, -4);
        // The header total drops by the row's quantity times its sale price: 3 at 10.00 takes
        // 100.00 to 70.00. This and the lines up to the deletion must stay before Delete, since i
        // is the live dataset and would then stand on another row.
        DefineMoeda(QueryPV->FieldByName(QStringLiteral("pvvt")),
                    ecfitens::ValorCampo(*QueryPV, "pvvt") -
                        qtde * ecfitens::ValorCampo(i, "pvivvate"));
        ZeraAtendimentoItem(AtendimentoPV, produto, embalagem);
        QueryPVI->Delete();
        TField &itens = QueryPV->FieldByName(QStringLiteral("pvqtdetitens"));
        itens.SetAsInteger(itens.AsInteger() - 1);
        RecalculaTotais();
        MostraPesoEItens();
    }
    LimpaItem();
}

// ---- Price and stock ----

void TFormECF::CarregaPrecoEstoqueItem()
{
    // Without both codes there is nothing to price, and the fields stay as they are.
    const int produto = Inteiro(EditCodPro);
    const int embalagem = Inteiro(EditEmb);
    if (produto <= 0 || embalagem <= 0)
        return;
    TContextoVarejo c = ContextoECF();
    c.ColunaPreco = ColunaPrecoPlano;
    DadosProduto = CarregaDadosProdutoPV(c, OperacaoPedido.Status, OperacaoPedido.TipoOperacao,
                                         produto, embalagem, true);
    const TDadosProdutoPV &d = DadosProduto;
    ProdutoAtual = {d.Multiplicador, d.Unidade, d.PesoBruto, d.Divisor};
    // Negative availability counts as zero. It is then worked out again with ReservaPV and
    // AtendimentoPV, but only when the product has a multiplier.
    double disponivel = d.Disponivel < 0 ? 0 : d.Disponivel;
    if (d.Multiplicador != 0)
        disponivel = CalculaDisponivelItemPV(
            OperacaoPedido.Status, QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(),
            ReservaPV, AtendimentoPV, produto, embalagem, d.Multiplicador, disponivel);
    if (!MostraEstoqueItemPV(EditsItem(), disponivel, OperacaoPedido.Status, true, QtdeFracionada,
                             TravaSemEstoque)) {
        // When the stock step answers false, the product data is emptied and the price fields are
        // not filled.
        DadosProduto = TDadosProdutoPV();
        return;
    }
    // The sale price starts equal to the list price, with no discount, even for a row being
    // altered.
    EditValor->SetText(F("#0.00", d.Preco));
    EditVunvend->SetText(EditValor->Text());
    EditVunvend->SelectAll();
    EditDesconto->SetText(F("#0.00", 0));
    // Only a blank quantity becomes 1, so the one brought from an existing row survives.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditPromocao->SetText(QString::number(d.Promocao));
    EditDesc->SetText(F("#0.00", d.DescontoProduto));
    Editaum->SetText(F("#0.00", d.AcrescimoProduto));
    // Comes last because it divides the sale price set above.
    CalculaValorUnitario();
}

// Divides the sale price by the product's divisor: 24.00 with a divisor of 12 shows 2.00.
void TFormECF::CalculaValorUnitario()
{
    // Without a divisor there is no unit value (never a division by zero).
    if (ProdutoAtual.Divisor > 0)
        EditVUn->SetText(F("#0.00", Valor(EditVunvend) / ProdutoAtual.Divisor));
    else
        EditVUn->Clear();
}

// Derives the discount from the sale price. With a list price of 50.00, typing 45.00 gives (50 -
// 45) * 100 / 50 = 10.00, and typing 55.00 gives -10.00, a surcharge.
void TFormECF::EditVunvendExit(QObject *sender)
{
    RestauraCorControle(sender);
    const double tabela = Valor(EditValor);
    // Only over a list price (no division by zero).
    if (Inteiro(EditCodPro) <= 0 || !(tabela > 0))
        return;
    if (EditVunvend->Text().trimmed().isEmpty())
        EditVunvend->SetText(QStringLiteral("0"));
    EditDesconto->SetText(F("#0.00", (tabela - Valor(EditVunvend)) * 100 / tabela));
    CalculaValorUnitario();
}

// The reverse of EditVunvendExit: 10 percent over a list price of 50.00 gives 45.00. A blank
// discount counts as zero and brings back the list price.
void TFormECF::EditDescontoExit(QObject *sender)
{
    RestauraCorControle(sender);
    const double tabela = Valor(EditValor);
    if (Inteiro(EditCodPro) <= 0 || !(tabela > 0))
        return;
    if (EditDesconto->Text().trimmed().isEmpty())
        EditDesconto->SetText(QStringLiteral("0"));
    EditVunvend->SetText(F("#0.00", tabela * (1 - Valor(EditDesconto) / 100)));
    CalculaValorUnitario();
}

// ---- The line ----

bool TFormECF::ValidaItem()
{
    // The shared rules are built from the loaded product, the header's client and pvppcod, and the
    // current basket; the assignments after that are this screen's own choices and must follow the
    // call, or it would overwrite them.
    TRegrasItemPV r = RegrasItemDe(
        *this, DadosProduto, QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger(),
        QueryPV->FieldByName(QStringLiteral("pvppcod")).AsInteger(), CodigoCestaAtual);
    r.TextoQtdeZero = QStringLiteral("A quantidade deve ser maior que zero!");
    r.RecusaFracao = false;
    r.ExigeEstoque = true;
    r.TetoMaiorDesconto = true;
    return ConfereItemPV(EditsItem(), r);
}

// The totals are recalculated after the row is posted, so that they include it, and the focus
// returns to the code for the next item.
void TFormECF::ConfirmaItem()
{
    if (!ValidaItem() || !Editando())
        return;
    LancaItem();
    RecalculaTotais();
    FocaControle(EditCodPro);
}

// Typing a product and packaging already in the order edits that row instead of adding a second
// one.
void TFormECF::LancaItem()
{
    const int produto = Inteiro(EditCodPro);
    const int embalagem = Inteiro(EditEmb);
    if (QueryPVI->Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                         VarArrayOf({produto, embalagem}))) {
        // The old weight leaves the total before the fields are overwritten, and the new one
        // enters below. Going from 2 to 5 units of 1.5 takes off 3 and adds 7.5.
        PesoTotal -= ecfitens::ValorCampo(*QueryPVI, "pviqtde") * ProdutoAtual.PesoBruto;
        QueryPVI->Edit();
    } else {
        QueryPVI->Append();
        TField &itens = QueryPV->FieldByName(QStringLiteral("pvqtdetitens"));
        itens.SetAsInteger(itens.AsInteger() + 1);
    }
    // A blank description does not replace one already kept for this pair.
    if (!EditProDes->Text().isEmpty())
        descricoesItens_.insert({produto, embalagem}, EditProDes->Text());
    PreencheCamposItem();
    // The quantity is read back from the row, so weight and attendance use what was stored and not
    // the raw text.
    const double qtde = ecfitens::ValorCampo(*QueryPVI, "pviqtde");
    PesoTotal += qtde * ProdutoAtual.PesoBruto;
    AcumulaAtendimentoItem(AtendimentoPV, produto, embalagem, ProdutoAtual.Multiplicador, qtde,
                           Valor(EditEstoque));
    QueryPVI->Post();
    MostraPesoEItens();
    // The entry is cleared last because the steps above still read its edits and DadosProduto.
    LimpaItem();
}

void TFormECF::PreencheCamposItem()
{
    PreencheLinhaItemPV(*QueryPVI, EditsItem(), DadosProduto,
                        QtdeDigitadaPV(EditQtde->Text(), QtdeFracionada));
}

void TFormECF::LimpaItem()
{
    LimpaItemPV(EditsItem());
    // The product data goes together with the edits, so the next confirmation cannot be checked
    // against the previous product.
    DadosProduto = TDadosProdutoPV();
}

void TFormECF::MostraPesoEItens()
{
    StatusBar1->Panels()[2].SetText(QStringLiteral("PESO TOTAL: ") + FloatToStr(PesoTotal));
    StatusBar1->Panels()[3].SetText(
        QStringLiteral("Qtde de Ítens: ") +
        QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsString());
}

// ---- Totals and the order discount ----

void TFormECF::RecalculaTotais()
{
    // Edit11 is more than a display: the discount handlers read it back as the base of their sums,
    // so this must run after a change to the rows. The percentage stays blank when the order total
    // is zero or the rows give none.
    const TTotaisPV t = RecalculaTotaisPedidoPV(*QueryPV, *QueryPVI);
    Edit11->SetText(F("#,#0.00", t.Bruto));
    if (ecfitens::ValorCampo(*QueryPV, "pvvt") != 0 && t.TemPercentual)
        Edit10->SetText(FloatToStr(t.Percentual));
    else
        Edit10->Clear();
}

void TFormECF::DBEdit19Enter(QObject *sender)
{
    DestacaControle(sender);
    // The text on entry serves twice: to tell on exit whether the discount changed, and to restore
    // it if the new one is refused. Edit10 shares the same member.
    descontoEntrada_ = DBEdit19->Text();
}

void TFormECF::Edit10Enter(QObject *sender)
{
    DestacaControle(sender);
    descontoEntrada_ = Edit10->Text();
}

void TFormECF::DBEdit19Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    if (!QueryPVI->Active() || QueryPVI->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nenhum valor a ser descontado"), MENS_INFORMACAO);
        Edit10->Clear();
        return;
    }
    // An unchanged amount is not spread again over the rows.
    if (DBEdit19->Text() == descontoEntrada_) {
        descontoEntrada_.clear();
        return;
    }
    TField &desconto = QueryPV->FieldByName(QStringLiteral("pvdesc"));
    const double subtotal = Valor(Edit11);
    // The discount must be strictly below the gross total: on 100.00, 99.99 passes and 100.00 is
    // refused. Zero over a zero total is refused too, before the division.
    if (!(subtotal > desconto.AsFloat())) {
        MostraMensagem(
            QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"),
            MENS_INFORMACAO);
        desconto.SetAsFloat(ExtraiValor(descontoEntrada_));
        FocaControle(DBEdit19);
        return;
    }
    // 10.00 over 300.00 shows 3.33, and that rounded figure, read back from the edit, is the
    // percentage passed on with the exact amount.
    Edit10->SetText(F("#,##0.00", desconto.AsFloat() / subtotal * 100));
    RateiaDescontoPedido(desconto.AsFloat(), Valor(Edit10));
    descontoEntrada_.clear();
}

void TFormECF::Edit10Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    TField &desconto = QueryPV->FieldByName(QStringLiteral("pvdesc"));
    if (!QueryPVI->Active() || QueryPVI->IsEmpty()) {
        Edit10->Clear();
        // With no rows left, the header's discount is cleared too, not only the percentage shown.
        desconto.Clear();
        return;
    }
    if (Edit10->Text() == descontoEntrada_)
        return;
    const double percentual = Valor(Edit10);
    if (percentual >= 100) {
        MostraMensagem(QStringLiteral("Só é possível conceder um desconto menor que 100%"),
                       MENS_INFORMACAO);
        Edit10->SetText(descontoEntrada_);
        FocaControle(Edit10);
        return;
    }
    // The amount is rounded to cents, 7 percent of 99.90 being 6.993 and so 6.99, while the
    // percentage goes on as typed.
    desconto.SetAsFloat(ArredondaDuasCasas(percentual / 100 * Valor(Edit11)));
    RateiaDescontoPedido(desconto.AsFloat(), percentual);
    // The new text becomes the reference, so leaving again without a change does nothing.
    descontoEntrada_ = Edit10->Text();
}

void TFormECF::RateiaDescontoPedido(double valor, double percentual)
{
    RateiaDescontoGeralPV(*QueryPV, *QueryPVI, Valor(Edit11), valor, percentual);
}
