/*
 * Handles the item line typed above an order's grid: settles the product, shows its stock, checks
 * the values, writes them to the dataset row and brings a row back. The edits themselves hold the
 * line's state, and the routines read and write them directly. Both product searches query first
 * and fall back to a listing that fills the same edits, then judge the outcome by whether code and
 * packaging are positive numbers. In the telesales line, sale value and discount are each derived
 * from the other over the list value, and the unit's value follows.
 */
#include "sales/EntradaItemPV.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Edit.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/FormDuvida.h"
#include "sales/FormPVLinhas.h"
#include "sales/FormPedidoVenda.h"

#include <QApplication>

using LinhasPV::Inteiro;

namespace {
namespace entradaitem {

// A product the search found: its code and description into the line; one sellable packaging
// settles it (true), several open the packaging listing.
bool MostraProdutoEncontrado(const TEditsItemVarejo &e, const TProdutoBuscadoPV &p,
                             const TContextoVarejo &contexto)
{
    e.Codigo->SetText(QString::number(p.Produto));
    e.Descricao->SetText(p.Descricao);
    // Any count other than one, zero included, goes on to the packaging listing.
    if (p.QtdeEmbalagens == 1) {
        e.Embalagem->SetText(QString::number(p.Embalagem));
        e.Descricao->SetText(p.Descricao + QLatin1Char(' ') + p.DescricaoEmbalagem);
        return true;
    }
    // The product is set on a copy, so the caller's context stays unchanged. False is returned
    // even when a packaging is chosen; the callers look at the edits afterwards to find out.
    TContextoVarejo c = contexto;
    c.Produto = p.Produto;
    MostraListagem(nullptr, {e.Codigo, e.Embalagem}, true, true, false,
                   SQLBuscaVarejo(TLookupVarejo::Embalagens, 2, c), {e.Descricao});
    return false;
}

QString F(double v)
{
    return FormatFloat(QStringLiteral("#0.00"), v);
}

// Walks up the parents, so the container itself counts as inside and a null widget does not.
bool Dentro(const QWidget *w, const QWidget *pai)
{
    for (; w; w = w->parentWidget())
        if (w == pai)
            return true;
    return false;
}

bool ListaProdutos(const TEditsItemVarejo &e, const TContextoVarejo &contexto)
{
    return MostraListagemDestaqueCache(nullptr, {e.Codigo, e.Embalagem}, true, clGreen,
                                       QStringLiteral("S"), QStringLiteral("Tem_Promocao"), true,
                                       false, SQLBuscaVarejo(TLookupVarejo::Produtos, 2, contexto),
                                       {e.Descricao});
}

} // namespace entradaitem
} // namespace

bool BuscaProdutoItemPV(const TEditsItemVarejo &e, const QString &modo,
                        const TContextoVarejo &contexto, const QString &sqlProdutos,
                        bool listagemResolve)
{
    // A search entered again while a listing is open would work on the very edits that listing
    // fills and could open another, so it leaves with nothing changed.
    if (ListagemAberta)
        return false;
    QString texto = e.Codigo->Text().trimmed();
    if (modo == QLatin1String("Pro.") && !texto.isEmpty()) {
        // A pasted code with letters: refused as typed ones are.
        QString digitos;
        for (const QChar c : texto)
            if (c.isDigit())
                digitos += c;
        // A pasted 12A-34 becomes 1234 in the edit as well. Text without a single digit becomes
        // empty and takes the empty-code path below.
        if (digitos != texto) {
            texto = digitos;
            e.Codigo->SetText(texto);
        }
    }
    if (texto.isEmpty()) {
        // A packaging left behind would make the next code typed look settled, because a filled
        // packaging skips the search.
        e.Embalagem->Clear();
        e.Descricao->Clear();
        LookupConcluido = true;
        return false;
    }
    // A filled packaging is taken as belonging to the code, with no search to confirm it. Whoever
    // changes the code must empty the packaging first.
    if (!e.Embalagem->Text().trimmed().isEmpty()) {
        e.Descricao->SetText(DescricaoProdutoEmbalagem(Inteiro(e.Codigo), Inteiro(e.Embalagem)));
        return true;
    }
    const TProdutoBuscadoPV p = BuscaProdutoPV(modo, texto, contexto);
    // Stays true when the choice comes from the packaging listing; only the product listing leaves
    // the decision to `listagemResolve`.
    bool resolve = true;
    if (p.Encontrado) {
        if (entradaitem::MostraProdutoEncontrado(e, p, contexto))
            return true;
    } else {
        MostraListagem(nullptr, {e.Codigo, e.Embalagem}, true, true, false, sqlProdutos,
                       {e.Descricao});
        resolve = listagemResolve;
    }
    // The edits are read again because a listing may have filled them. With `listagemResolve`
    // false a chosen product stays in the line although false is returned, and the next call finds
    // its packaging and returns true.
    if (Inteiro(e.Codigo) > 0 && Inteiro(e.Embalagem) > 0)
        return resolve;
    // Nothing settled: no text that is not a product stays in the line.
    e.Codigo->Clear();
    return false;
}

bool MostraEstoqueItemPV(const TEditsItemVarejo &e, double disponivel,
                         const QString &statusOperacao, bool aprovado, bool fracionada,
                         bool travaSemEstoque)
{
    e.Estoque->SetText(FormatFloat(fracionada ? QStringLiteral("#,##0.00") : QStringLiteral("#0"),
                                   disponivel < 0 ? 0 : disponivel));
    // For -3 packages the edit shows 0, and the rule receives both that displayed figure and the
    // raw -3.
    const TAvisoEstoquePV aviso = AvisoEstoqueItemPV(
        statusOperacao, aprovado, LinhasPV::Valor(e.Estoque), disponivel, travaSemEstoque);
    if (aviso.Texto.isEmpty())
        return true;
    MostraMensagem(aviso.Texto, aviso.Informacao ? MENS_INFORMACAO : MENS_ADVERTENCIA);
    // A warning that is not a refusal leaves the line filled and lets the entry go on.
    if (!aviso.Recusa)
        return true;
    LimpaItemPV(e);
    TFormPedidoVenda::FocaControle(e.Codigo);
    return false;
}

bool ConfereItemPV(const TEditsItemVarejo &e, const TRegrasItemPV &regras)
{
    // The percentage's range is tested on the typed text before anything is filled in, so
    // ValidaItemPV runs only after it has passed.
    const QString faixa = TFormPedidoVenda::RecusaPercentualLinha(
        e.Desconto->Text(), QStringLiteral("Desconto (%)"), true);
    if (!faixa.isEmpty()) {
        TFormPedidoVenda::MostraRecusaLinha(faixa, false, e.Desconto);
        return false;
    }
    TItemDigitadoPV item{e.Codigo->Text(),  e.Embalagem->Text(), e.Valor->Text(),
                         e.Venda->Text(),   e.Desconto->Text(),  e.Qtde->Text(),
                         e.Estoque->Text(), e.Cesta->Text()};
    // An empty discount is 0; an empty quantity 0 too (refused below).
    if (!(item.Venda.trimmed().isEmpty() && item.Desconto.trimmed().isEmpty()) &&
        item.Desconto.trimmed().isEmpty()) {
        // Reached when the discount is empty beside a filled sale value; with both empty neither
        // is touched. The edit and the copy in `item` are both set because the copy was taken
        // earlier.
        e.Desconto->SetText(QStringLiteral("0"));
        item.Desconto = QStringLiteral("0");
    }
    if (item.Qtde.trimmed().isEmpty() && !item.Produto.trimmed().isEmpty()) {
        e.Qtde->SetText(QStringLiteral("0"));
        // Selected so that the next digit typed replaces the 0 instead of joining it.
        e.Qtde->SelectAll();
        item.Qtde = QStringLiteral("0");
    }
    const TRecusaItemPV recusa = ValidaItemPV(item, regras);
    if (!recusa)
        return true;
    // The edit of each TFocoItemPV.
    QWidget *const focos[] = {nullptr, e.Codigo, e.Venda, e.Desconto, e.Qtde, e.Cesta};
    // The focus value is used as an index, so the array must follow the order of TFocoItemPV, and
    // a value added there needs its edit at the same position. Position 0 has no edit.
    TFormPedidoVenda::MostraRecusaLinha(recusa.Texto, recusa.Informacao, focos[int(recusa.Foco)]);
    return false;
}

void LimpaItemPV(const TEditsItemVarejo &e)
{
    // The named edits are used without a null test, so a screen must supply them all; Extras may
    // be empty.
    for (TEdit *x : {e.Codigo, e.Descricao, e.Embalagem, e.Estoque, e.ValorUnidade, e.Promocao,
                     e.Valor, e.Desc, e.Aum, e.Venda, e.Desconto, e.Qtde, e.Cesta})
        x->Clear();
    for (TEdit *x : e.Extras)
        x->Clear();
}

// The row must already be in insert or edit, and posting it is left to the caller.
void PreencheLinhaItemPV(TDataSet &itens, const TEditsItemVarejo &e, const TDadosProdutoPV &d,
                         double qtde)
{
    auto campo = [&itens](const char *nome) -> TField & {
        return itens.FieldByName(QString::fromLatin1(nome));
    };
    campo("pviprocod").SetAsInteger(Inteiro(e.Codigo));
    campo("pviuvessegcod").SetAsInteger(Inteiro(e.Embalagem));
    LinhasPV::DefinePreco(campo("pvivv"), LinhasPV::Valor(e.Valor));
    LinhasPV::DefinePreco(campo("pvivvate"), LinhasPV::Valor(e.Venda));
    // Taken from the field just set, not from the edit again, so both sale prices start from the
    // same stored value. It has to come after pvivvate.
    LinhasPV::DefinePreco(campo("pvi_val_vendido"), campo("pvivvate").AsFloat());
    campo("pviuveun").SetAsString(d.Unidade);
    campo("pviuvemult").SetAsFloat(d.Multiplicador);
    campo("pviqtde").SetAsFloat(qtde);
    campo("pviqtdeate").SetAsFloat(qtde);
    if (const int cesta = Inteiro(e.Cesta); cesta > 0)
        campo("pvi_cesta_id").SetAsInteger(cesta);
    else
        campo("pvi_cesta_id").Clear();
    campo("pvipopcod").SetAsInteger(Inteiro(e.Promocao));
    // Read with the product's data, rounded to two decimals there.
    const char *custos[] = {"pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"};
    // Names and values are paired by position, so the list above must keep the order of d.Custos.
    for (int i = 0; i < 5; ++i)
        campo(custos[i]).SetAsFloat(d.Custos[i]);
}

// Takes `texto` as given, without the digit filter or the empty test of BuscaProdutoItemPV, and a
// product chosen in the listing settles the line at once.
bool BuscaProdutoItemTL(const TEditsItemVarejo &e, const QString &modo, const QString &texto,
                        const std::function<TContextoVarejo()> &contexto)
{
    if (!e.Embalagem->Text().trimmed().isEmpty()) {
        e.Descricao->SetText(DescricaoProdutoEmbalagem(Inteiro(e.Codigo), Inteiro(e.Embalagem)));
        return true;
    }
    // Asked once, so the search and any listing after it work with the same values.
    const TContextoVarejo c = contexto();
    const TProdutoBuscadoPV p = BuscaProdutoPV(modo, texto, c);
    if (p.Encontrado) {
        if (entradaitem::MostraProdutoEncontrado(e, p, c))
            return true;
    } else {
        entradaitem::ListaProdutos(e, c);
    }
    if (Inteiro(e.Codigo) > 0 && Inteiro(e.Embalagem) > 0)
        return true;
    e.Codigo->Clear();
    return false;
}

bool ListaProdutosItemTL(const TEditsItemVarejo &e, const TContextoVarejo &contexto)
{
    const bool escolheu = entradaitem::ListaProdutos(e, contexto);
    // Leaving the listing without a choice still gives true when the line already had a packaging.
    return escolheu || !e.Embalagem->Text().trimmed().isEmpty();
}

QMetaObject::Connection LigaSaidaGrupoItemTL(QWidget *tela, QWidget *grupo,
                                             std::function<void()> saida)
{
    // Tied to `tela`, so Qt drops the connection when the screen is destroyed; the returned handle
    // lets the caller end it sooner.
    return QObject::connect(
        qApp, &QApplication::focusChanged, tela,
        [tela, grupo, saida = std::move(saida)](QWidget *antes, QWidget *agora) {
            // Moving between two edits of the group does not count as leaving. Neither does focus
            // going to another window, or to none, as when the application loses it.
            if (agora && agora->window() == tela && entradaitem::Dentro(antes, grupo) &&
                !entradaitem::Dentro(agora, grupo))
                saida();
        });
}

void MostraValorUnidadeItemTL(const TEditsItemVarejo &e, double divisor)
{
    // Without a positive divisor the edit keeps what it showed. A sale value of 36.00 over 12
    // shows 3.00.
    if (divisor > 0)
        e.ValorUnidade->SetText(entradaitem::F(LinhasPV::Valor(e.Venda) / divisor));
}

void VendaDigitadaItemTL(const TEditsItemVarejo &e, double divisor)
{
    const double lista = LinhasPV::Valor(e.Valor);
    // The list value is the divisor of the percentage below, so it must be above zero.
    if (Inteiro(e.Codigo) <= 0 || !(lista > 0))
        return;
    if (e.Venda->Text().trimmed().isEmpty())
        e.Venda->SetText(QStringLiteral("0"));
    // A list value of 200.00 sold at 170.00 gives 15.00; sold at 210.00 it gives -5.00, an
    // increase shown as a negative discount.
    e.Desconto->SetText(entradaitem::F((lista - LinhasPV::Valor(e.Venda)) * 100 / lista));
    MostraValorUnidadeItemTL(e, divisor);
}

void DescontoDigitadoItemTL(const TEditsItemVarejo &e, double divisor)
{
    const double lista = LinhasPV::Valor(e.Valor);
    if (Inteiro(e.Codigo) <= 0 || !(lista > 0))
        return;
    if (e.Desconto->Text().trimmed().isEmpty())
        e.Desconto->SetText(QStringLiteral("0"));
    // The sale value is rounded to two decimals and the typed discount is not recomputed: 10 over
    // 9.99 gives 8.99, from which VendaDigitadaItemTL would derive 10.01.
    e.Venda->SetText(entradaitem::F(lista * (1 - LinhasPV::Valor(e.Desconto) / 100)));
    MostraValorUnidadeItemTL(e, divisor);
}

QString PerguntaItemRepetidoTL(TDataSet &itens, int produto, int embalagem)
{
    // Locate leaves the cursor on the matching line, so the caller can apply the answer to the
    // current row.
    if (!itens.Active() ||
        !itens.Locate(QStringLiteral("pviprocod;pviuvessegcod"), VarArrayOf({produto, embalagem})))
        return QString();
    return PerguntaRegistroExistente();
}

double PesoBrutoEmbalagemTL(int produto, int embalagem)
{
    // The parameters are positional: company, product and packaging must keep this order.
    return RetornaValorSQL(QStringLiteral("select uvepesob from uve where uveestempparcod=:0 and "
                                          "uveestprocod=:1 and uvessegcod=:2"),
                           VarArrayOf({Sessao.CodigoEmpresa, produto, embalagem}))
        .AsFloat();
}

bool TrazLinhaItemTL(const TEditsItemVarejo &e, TDataSet &itens)
{
    if (!itens.Active() || itens.IsEmpty())
        return false;
    // Only the two codes come back. With the packaging filled, the next BuscaProdutoItemTL skips
    // the search and fetches just the description.
    e.Codigo->SetText(itens.FieldByName(QStringLiteral("pviprocod")).AsString());
    e.Embalagem->SetText(itens.FieldByName(QStringLiteral("pviuvessegcod")).AsString());
    return true;
}

void ExplicaPrecoItemTL(int rca, int cliente, int plano, int produto, int embalagem,
                        const QString &canal)
{
    // `canal` is not among the data tested here; it is only passed on to the explanation.
    const QString falta = FaltaDadoExplicacaoPreco(rca, cliente, plano, produto, embalagem);
    if (!falta.isEmpty()) {
        MostraMensagem(falta, MENS_ADVERTENCIA);
        return;
    }
    ExplicaPrecoProduto(produto, embalagem, rca, canal, plano, cliente);
}
