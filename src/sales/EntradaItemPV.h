#pragma once

#include "sales/ItemPVVarejo.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

class QWidget;
class TDataSet;
class TEdit;

// The counter screens' item line on its edits (the counter/wholesale order and the coupon sale
// type their lines alike above a read-only grid): the product settled from the typed text, the
// stock shown with its warning, the line's checks as Enter in the quantity runs them, and the
// line emptied. The rules themselves are ItemPVVarejo.h's; what differs between the screens
// comes in as values.
struct TEditsItemVarejo
{
    TEdit *Codigo = nullptr;
    TEdit *Embalagem = nullptr; // the packaging's code (hidden)
    TEdit *Descricao = nullptr;
    TEdit *Estoque = nullptr;
    TEdit *ValorUnidade = nullptr; // the sale price by the divisor
    TEdit *Valor = nullptr;        // the book's price
    TEdit *Promocao = nullptr;
    TEdit *Desc = nullptr; // the book's product discount (display)
    TEdit *Aum = nullptr;  // the book's product increase (display)
    TEdit *Venda = nullptr;
    TEdit *Desconto = nullptr;
    TEdit *Qtde = nullptr;
    TEdit *Cesta = nullptr;
    QList<TEdit *> Extras; // more edits the screen empties with the line
};

// The line's edits of a screen that names them as the counter screens do (EditCodPro, EditEmb,
// EditVunvend …).
template <class Tela> TEditsItemVarejo EditsItemDe(const Tela &t)
{
    TEditsItemVarejo e;
    e.Codigo = t.EditCodPro;
    e.Embalagem = t.EditEmb;
    e.Descricao = t.EditProDes;
    e.Estoque = t.EditEstoque;
    e.ValorUnidade = t.EditVUn;
    e.Valor = t.EditValor;
    e.Promocao = t.EditPromocao;
    e.Desc = t.EditDesc;
    e.Aum = t.Editaum;
    e.Venda = t.EditVunvend;
    e.Desconto = t.EditDesconto;
    e.Qtde = t.EditQtde;
    e.Cesta = t.EditCesta;
    return e;
}

// The line's check values a counter screen keeps under the same names (its order's client and
// plan, book, discounts and quantity switches) with what the price step read of the product
// (`d`) and the basket launched (`cesta`); the screen sets what differs.
template <class Tela>
TRegrasItemPV RegrasItemDe(const Tela &t, const TDadosProdutoPV &d, int cliente, int plano,
                           int cesta)
{
    TRegrasItemPV r;
    r.Cliente = cliente;
    r.Plano = plano;
    r.Livro = t.LivroPreco;
    r.DescontoCliente = t.DescontoCliente;
    r.DescontoCategoriaUsuario = t.DescontoCategoriaUsuario;
    r.DescontoCategoriaRCA = t.DescontoCategoriaRCA;
    r.DescontoPlanoCliente = t.DescontoPlanoCliente;
    r.QtdeFracionada = t.QtdeFracionada;
    r.TravaSemEstoque = t.TravaSemEstoque;
    r.TemComissao = d.TemComissao;
    r.TemTributacao = d.TemTributacao;
    r.CestaLancada = cesta;
    return r;
}

// The product typed in the line settled into its code and packaging: nothing while a listing is
// open; an empty code empties the packaging and description; a code with its packaging (a line
// brought back from the grid) takes its description; otherwise BuscaProdutoPV by the search
// mode `modo` (in "Pro." mode what is not a digit is dropped first, as the key filter drops it
// when typed). One sellable packaging settles the line; several open the packaging listing
// (settled when one is chosen); none opens the product listing `sqlProdutos`, whose choice
// settles the line only with `listagemResolve` (otherwise it is priced when the code is left
// again). A code that settled nothing is emptied. True when settled.
bool BuscaProdutoItemPV(const TEditsItemVarejo &e, const QString &modo,
                        const TContextoVarejo &contexto, const QString &sqlProdutos,
                        bool listagemResolve);

// The stock shown for the packaging (`disponivel` packages, a negative figure as 0, "#0" or with
// fractional quantities "#,##0.00") and AvisoEstoqueItemPV's warning; a refusal empties the
// line and focuses the code. False when refused.
bool MostraEstoqueItemPV(const TEditsItemVarejo &e, double disponivel,
                         const QString &statusOperacao, bool aprovado, bool fracionada,
                         bool travaSemEstoque);

// The line's checks as Enter in the quantity runs them: the discount percentage's range
// (RecusaPercentualLinha, "Desconto (%)"), an empty discount made 0, an empty quantity made "0"
// (selected), then ValidaItemPV with `regras`; a refusal is shown and its edit focused. True
// when the line passes.
bool ConfereItemPV(const TEditsItemVarejo &e, const TRegrasItemPV &regras);

// The current row of `itens` (inserted or edited) filled from the line: product, packaging,
// book and sale prices (the sold price as the sale price), unit and multiplier of `d`, the
// quantity `qtde` typed and served, the basket (NULL outside one: 0 is no basket's code), the
// promotion and the five costs of `d`.
void PreencheLinhaItemPV(TDataSet &itens, const TEditsItemVarejo &e, const TDadosProdutoPV &d,
                         double qtde);

// Every edit of the line emptied.
void LimpaItemPV(const TEditsItemVarejo &e);

// ---- The telesales item line (the order under review and the customer service's order) ----
// Over the same edits: Valor is the list value the discount is taken from, ValorUnidade the
// value of a unit.

// The product typed in the code. A packaging already in the line only takes its description;
// otherwise the search by `modo` (the search button's caption) over `texto`: a product with one
// sellable packaging fills the line, one with more lists its packagings, nothing found lists the
// products (promotions in green). `contexto` is asked only when a search runs. True when the
// line holds a product and a packaging; otherwise the code is cleared, so no text that is not a
// product stays in it.
bool BuscaProdutoItemTL(const TEditsItemVarejo &e, const QString &modo, const QString &texto,
                        const std::function<TContextoVarejo()> &contexto);

// The product button: the products listed (promotions in green). True when one was chosen or
// the line already holds a packaging.
bool ListaProdutosItemTL(const TEditsItemVarejo &e, const TContextoVarejo &contexto);

// `saida` when the focus leaves `grupo` for another control of `tela` (a message box or a list
// on top of it is no exit).
QMetaObject::Connection LigaSaidaGrupoItemTL(QWidget *tela, QWidget *grupo,
                                             std::function<void()> saida);

// The value of a unit: the sale value over `divisor` (nothing without one).
void MostraValorUnidadeItemTL(const TEditsItemVarejo &e, double divisor);
// The sale value typed: the discount it makes over the list value (an empty one as 0), and the
// unit's value. Nothing without a product or a list value.
void VendaDigitadaItemTL(const TEditsItemVarejo &e, double divisor);
// The discount typed: the sale value it makes over the list value (an empty one as 0), and the
// unit's value. Nothing without a product or a list value.
void DescontoDigitadoItemTL(const TEditsItemVarejo &e, double divisor);

// A product and packaging already on the order (`itens`, its lines): empty when not, otherwise
// the user's answer ("mrAlterar", "mrExcluir" or another), the line made current.
QString PerguntaItemRepetidoTL(TDataSet &itens, int produto, int embalagem);
// The gross weight of a packaging of the session's company.
double PesoBrutoEmbalagemTL(int produto, int embalagem);

// The current line of `itens` brought back into the entry (its product and packaging). False
// with no line.
bool TrazLinhaItemTL(const TEditsItemVarejo &e, TDataSet &itens);

// How the line's price was found, for the order's representative, client and plan; the data
// missing, a warning instead.
void ExplicaPrecoItemTL(int rca, int cliente, int plano, int produto, int embalagem,
                        const QString &canal);
