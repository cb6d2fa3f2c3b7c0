/*
 * Explains to the user, step by step, how the price of a product was reached. ExplicaPrecoProduto
 * creates the form, has Explica fill the memos, hides the panels left empty and shows the rest
 * modally. The price book is settled first because both later steps depend on it; a promotion is
 * then tried, and the price column is consulted only when there is none. Each step writes its
 * reasoning into its own memo and returns the value the next one needs, so the memos carry only
 * text and no step reads them back for calculation.
 */
#include "sales/FormDuvida.h"

#include "core/data/ConsultaSQL.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Valores.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "products/PrecoTabelaCanal.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <utility>

namespace {

// A panel of the explanation: a title and its read-only memo.
TPanel *PainelExplicacao(QWidget *pai, const QString &nome, const QString &titulo,
                         const QString &nomeMemo, TMemo *&memo)
{
    // The memo comes back through the reference parameter, because callers need it as well as the
    // panel. It takes all the spare height below the title.
    auto *painel = new TPanel(pai);
    painel->SetName(nome);
    painel->SetCaption(QString());
    auto *l = new QVBoxLayout(painel);
    l->setContentsMargins(6, 4, 6, 6);
    l->addWidget(new TLabel(titulo, painel));
    memo = new TMemo(painel);
    memo->SetName(nomeMemo);
    memo->SetReadOnly(true);
    l->addWidget(memo, 1);
    return painel;
}

QString CodigoTexto(int codigo)
{
    return QString::number(codigo);
}

QString NomeParceiro(int parcod)
{
    return RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"), parcod)
        .AsString();
}

QString DescricaoLivro(int livro)
{
    return RetornaValorSQL(QStringLiteral("select lpdes from lp where lpcod=:0"), livro).AsString();
}

// The column of tabelas_preco whose price the book line shows.
QString ColunaPrecoLivroCanal(const QString &canal)
{
    // Any text other than "TL" and "BL", an empty one included, falls through to the sales force
    // column.
    if (canal == QLatin1String("TL"))
        return QStringLiteral("tp_preco_venda_telem");
    if (canal == QLatin1String("BL"))
        return QStringLiteral("tp_preco_venda_balcao");
    return QStringLiteral("tp_preco_venda_forca");
}

QString TextoCanal(const QString &canal)
{
    // Must keep the same cases as ColunaPrecoLivroCanal, or the memo would name one channel and
    // show the price of another.
    if (canal == QLatin1String("TL"))
        return QStringLiteral("Canal : Telemarketing. ");
    if (canal == QLatin1String("BL"))
        return QStringLiteral("Canal : Balcão. ");
    return QStringLiteral("Canal : Força de Vendas. ");
}

} // namespace

TFormDuvida::TFormDuvida(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormDuvida"));
    SetCaption(QStringLiteral("Informações sobre o Preço do Produto."));
    // An ordinary top-level window: it keeps its own taskbar button (a Qt tool window has none).
    SetKeyPreview(true);
    resize(560, 600);

    auto *v = new QVBoxLayout(this);
    PanelLivro = PainelExplicacao(this, QStringLiteral("PanelLivro"), QStringLiteral("Livro"),
                                  QStringLiteral("MemoLivro"), MemoLivro);
    v->addWidget(PanelLivro, 3);
    PanelPromocao =
        PainelExplicacao(this, QStringLiteral("PanelPromocao"), QStringLiteral("Promoção"),
                         QStringLiteral("MemoPromo"), MemoPromo);
    v->addWidget(PanelPromocao, 3);
    PanelColuna = PainelExplicacao(this, QStringLiteral("PanelColuna"), QStringLiteral("Coluna"),
                                   QStringLiteral("MemoCol"), MemoCol);
    PanelInfo = new TPanel(PanelColuna);
    PanelInfo->SetName(QStringLiteral("PanelInfo"));
    PanelInfo->SetCaption(QString());
    PanelInfo->SetColor(clYellow);
    auto *i = new QVBoxLayout(PanelInfo);
    i->setContentsMargins(4, 4, 4, 4);
    MemoINFO = new TMemo(PanelInfo);
    MemoINFO->SetName(QStringLiteral("MemoINFO"));
    MemoINFO->SetReadOnly(true);
    MemoINFO->SetColor(clYellow);
    MemoINFO->setMaximumHeight(60);
    i->addWidget(MemoINFO);
    // The warning goes into the layout PainelExplicacao made for the panel, below the column memo.
    // As a child of PanelColuna it also disappears whenever that panel is hidden.
    PanelColuna->layout()->addWidget(PanelInfo);
    PanelInfo->SetVisible(false);
    v->addWidget(PanelColuna, 3);
    PanelPrecoFinal =
        PainelExplicacao(this, QStringLiteral("PanelPrecoFinal"), QStringLiteral("Preço Final"),
                         QStringLiteral("MemoPreco"), MemoPreco);
    v->addWidget(PanelPrecoFinal, 2);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    bbOk = new TBitBtn(this);
    bbOk->SetName(QStringLiteral("bbOk"));
    bbOk->SetCaption(QStringLiteral("&OK"));
    // The button needs no click handler: its modal result ends ShowModal.
    bbOk->SetModalResult(mrOk);
    rodape->addWidget(bbOk);
    v->addLayout(rodape);

    OnShow = {this, &TFormDuvida::FormShow};
    OnKeyDown = {this, &TFormDuvida::FormKeyDown};
}

void TFormDuvida::FormShow(QObject *)
{
    // The bar depends on the number of lines, so it is decided when the form is shown, after the
    // memos are filled: seven lines get none, eight get a vertical one.
    for (TMemo *memo : {MemoLivro, MemoCol, MemoPreco})
        memo->SetScrollBars(memo->Lines().Count() >= 8 ? ssVertical : ssNone);
}

// Relies on the key preview set in the constructor, without which a focused memo would receive the
// key instead of the form. Zeroing the key stops it from being handled again further on.
void TFormDuvida::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
    }
}

// Call it after Explica, since a panel is kept only if its memo has text. When a promotion decided
// the price, MemoCol is empty and the column panel goes away; without a promotion it is the
// promotion panel that is hidden.
void TFormDuvida::AjustaPaineis()
{
    for (auto [painel, memo] :
         {std::pair{PanelLivro, MemoLivro}, std::pair{PanelPromocao, MemoPromo},
          std::pair{PanelColuna, MemoCol}, std::pair{PanelPrecoFinal, MemoPreco}})
        painel->SetVisible(!memo->Text().isEmpty());
}

// Looks for the book in order of precedence: the representative's, then the client's, then that of
// the client's locality. Zero means that the level names no book. With 0 on the representative and
// 7 on the client the result is 7 and the locality is not queried. The book is returned for the
// later steps; the price read here is only shown and does not enter the final one.
int TFormDuvida::ExplicaLivro(int rca, const QString &canal, int cliente, int produto)
{
    int livro = RetornaValorSQL(QStringLiteral("select rcalpcod from rca where rcaparcod=:0"), rca)
                    .AsInteger();
    if (livro != 0) {
        MemoLivro->Lines().Add(QStringLiteral("Livro especial ") + CodigoTexto(livro) +
                               QStringLiteral(" - ") + DescricaoLivro(livro) +
                               QStringLiteral(" obtido através do RCA ") + CodigoTexto(rca) +
                               QStringLiteral(" - ") + NomeParceiro(rca));
    } else {
        livro =
            RetornaValorSQL(QStringLiteral("select clilpcod from cli where cliparcod=:0"), cliente)
                .AsInteger();
        if (livro != 0) {
            MemoLivro->Lines().Add(
                QStringLiteral("Livro ") + CodigoTexto(livro) + QStringLiteral(" - ") +
                DescricaoLivro(livro) + QStringLiteral(" obtido através do Cliente ") +
                CodigoTexto(cliente) + QStringLiteral(" - ") + NomeParceiro(cliente));
        } else {
            // The query returns several columns, read below by position: 0 and 1 are the book's
            // code and description, 2 and 3 the locality's. Changing the select list means
            // changing these indexes.
            const Variant loc = RetornaValorSQL(
                QStringLiteral("select lpcod, lpdes, loccod, locdes from loc join cli on "
                               "loccod=cliloccod join lp on loclpcod=lpcod where cliparcod=:0"),
                cliente);
            livro = loc[0].AsInteger();
            MemoLivro->Lines().Add(QStringLiteral("Livro ") + CodigoTexto(livro) +
                                   QStringLiteral(" - ") + loc[1].AsString() +
                                   QStringLiteral(" obtido através da Localidade ") +
                                   loc[2].AsString() + QStringLiteral(" - ") + loc[3].AsString());
        }
    }
    // The column name comes from the fixed list above, never from the channel's text.
    const double precoLivro =
        RetornaValorSQL(QStringLiteral("select ") + ColunaPrecoLivroCanal(canal) +
                            QStringLiteral(" from tabelas_preco where tp_lp_codigo=:0 and "
                                           "tp_pro_codigo=:1"),
                        VarArrayOf({Variant(livro), Variant(produto)}))
            .AsFloat();
    MemoLivro->Lines().Add(TextoCanal(canal));
    MemoLivro->Lines().Add(QStringLiteral("Preço obtido no livro: ") + FormataValor(precoLivro));
    MemoLivro->Lines().Add(QString());
    return livro;
}

// Returns the promotional price, or nullopt when no promotion applies, which sends Explica on to
// the column. An optional is used so that a promotional price of zero is not mistaken for the
// absence of a promotion. Nothing is written to the memo before a promotion is confirmed, so its
// panel stays hidden otherwise.
std::optional<double> TFormDuvida::ExplicaPromocao(int livro, int produto, int embalagem, int rca,
                                                   const QString &canal, int plano, int cliente)
{
    // Parameters by first occurrence: book, product, packaging, then the channel of the join.
    auto q = AbreConsultaSQL(
        QStringLiteral("select popcod, tp.") + ColunaBasePrecoCanal(canal) +
            QStringLiteral(" as preco, valor_promo, uvepercdifvv, uvemult, popdescricao, "
                           "pop_tipo from tabelas_preco tp join pro on procod = tp.tp_pro_codigo "
                           "and tp.tp_lp_codigo = :0 and tp.tp_pro_codigo = :1 and tp.tp_disp = "
                           "'S' join uve on uveestprocod = procod and uvessegcod = :2") +
            MontaJoinPromocao(CodigoTexto(plano), CodigoTexto(cliente), CodigoTexto(rca)),
        VarArrayOf({Variant(livro), Variant(produto), Variant(embalagem), Variant(canal)}));
    // A query without rows and a row without a positive popcod are treated alike: the product may
    // be in the book and available, yet have no promotion.
    const int promocao = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("popcod")).AsInteger();
    if (promocao <= 0)
        return std::nullopt;
    const TField &mult = q->FieldByName(QStringLiteral("uvemult"));
    // A missing multiplier counts as 1; as a zero it would wipe out the calculated price.
    const double multiplicador = mult.IsNull() ? 1 : mult.AsFloat();
    const double dif = q->FieldByName(QStringLiteral("uvepercdifvv")).AsFloat();
    // The meaning of valor_promo depends on pop_tipo: zero makes it a discount percentage, any
    // other type the price itself. For a percentage, with a base price of 10, multiplier 12,
    // packaging difference 5 and discount 10, the result is 10 * 12 * 1.05 * 0.90 = 113.40. For a
    // fixed price the multiplier and difference are listed in the memo but do not change the
    // result.
    const double valorPromo = q->FieldByName(QStringLiteral("valor_promo")).AsFloat();
    const bool fixa = q->FieldByName(QStringLiteral("pop_tipo")).AsInteger() != 0;
    // A fixed-price promotion charges its value (RetornaPrecoItemTabela): shown as it is.
    const double preco = fixa ? valorPromo
                              : q->FieldByName(QStringLiteral("preco")).AsFloat() * multiplicador *
                                    (1 + dif / 100) * (1 - valorPromo / 100);
    MemoPromo->Lines().Add(QStringLiteral("Promoção encontrada: ") + CodigoTexto(promocao) +
                           QStringLiteral(" - ") +
                           q->FieldByName(QStringLiteral("popdescricao")).AsString());
    MemoPromo->Lines().Add(QStringLiteral("Multiplicador: ") + FloatToStr(multiplicador));
    MemoPromo->Lines().Add(QStringLiteral("Perc. Dif. Embalagem: ") + FormataValor(dif));
    if (!fixa)
        MemoPromo->Lines().Add(QStringLiteral("Perc. Desc. Promoção: ") + FormataValor(valorPromo));
    MemoPromo->Lines().Add(QStringLiteral("Preço obtido na Promoção: ") + FormataValor(preco));
    MemoPromo->Lines().Add(QString());
    return preco;
}

// Takes the column from the client's special arrangement for this plan and, when that is zero,
// from the plan itself. The chosen column is then priced within the book found by ExplicaLivro.
double TFormDuvida::ExplicaColuna(int livro, int produto, int embalagem, const QString &canal,
                                  int plano, int cliente)
{
    const QString descPlano =
        RetornaValorSQL(QStringLiteral("select ppdes from pp where ppcod=:0"), plano).AsString();
    int coluna = RetornaValorSQL(QStringLiteral("select clippclpcod from clipp where "
                                                "clippppcod=:0 and clippcliparcod=:1"),
                                 VarArrayOf({Variant(plano), Variant(cliente)}))
                     .AsInteger();
    const auto descColuna = [](int c) {
        return RetornaValorSQL(QStringLiteral("select clpdes from clp where clpcod=:0"), c)
            .AsString();
    };
    if (coluna != 0) {
        MemoCol->Lines().Add(QStringLiteral("Coluna ") + CodigoTexto(coluna) +
                             QStringLiteral(" - ") + descColuna(coluna) +
                             QStringLiteral(" obtida através do Plano especial ") +
                             CodigoTexto(plano) + QStringLiteral(" - ") + descPlano +
                             QStringLiteral(" do Cliente ") + CodigoTexto(cliente) +
                             QStringLiteral(" - ") + NomeParceiro(cliente));
    } else {
        coluna = RetornaValorSQL(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano)
                     .AsInteger();
        MemoCol->Lines().Add(QStringLiteral("Coluna ") + CodigoTexto(coluna) +
                             QStringLiteral(" - ") + descColuna(coluna) +
                             QStringLiteral(" obtida através do Plano ") + CodigoTexto(plano) +
                             QStringLiteral(" - ") + descPlano);
    }
    // A column that is not linked to the book only raises the yellow warning; the price is still
    // looked up and shown, since a zero there is just what the warning explains.
    const bool noLivro = ExisteRegistroSQL(
        QStringLiteral("SELECT lpclplpcod FROM LPCLP WHERE lpclplpcod =:0 AND lpclpclpcod =:1 "),
        VarArrayOf({Variant(livro), Variant(coluna)}));
    MemoINFO->Clear();
    if (!noLivro) {
        MemoINFO->Lines().Add(
            QStringLiteral("A coluna ") + CodigoTexto(coluna) +
            QStringLiteral(" utilizada pelo plano não foi encontrada no livro: ") +
            CodigoTexto(livro));
        MemoINFO->Lines().Add(QStringLiteral("Os preços podem aparecer zerados."));
    }
    PanelInfo->SetVisible(!noLivro);
    // This price is returned as it comes from RetornaPrecoColunaTabela; the multiplier read next
    // goes only into the memo.
    const double preco = RetornaPrecoColunaTabela(livro, produto, embalagem,
                                                  TabelaPrecoCanal(canal, cliente), coluna);
    const double multiplicador =
        RetornaValorSQL(QStringLiteral("select uvemult from uve where uvessegcod=:0 limit 1"),
                        embalagem)
            .AsFloat();
    MemoCol->Lines().Add(QStringLiteral("Multiplicador: ") + FloatToStr(multiplicador));
    MemoCol->Lines().Add(QStringLiteral("Preço obtido na coluna: ") + FormataValor(preco));
    MemoCol->Lines().Add(QString());
    return preco;
}

void TFormDuvida::Explica(int produto, int embalagem, int rca, const QString &canal, int plano,
                          int cliente)
{
    // Every memo is emptied first, because the steps only add lines: a second call on the same
    // form would otherwise mix two explanations, and AjustaPaineis would keep panels that no
    // longer apply.
    for (TMemo *memo : {MemoLivro, MemoPromo, MemoCol, MemoINFO, MemoPreco})
        memo->Clear();
    PanelInfo->SetVisible(false);
    const int livro = ExplicaLivro(rca, canal, cliente, produto);
    const std::optional<double> promocao =
        ExplicaPromocao(livro, produto, embalagem, rca, canal, plano, cliente);
    // A promotion replaces the column price entirely, even if it is higher; the two are not
    // compared.
    const double preco =
        promocao ? *promocao : ExplicaColuna(livro, produto, embalagem, canal, plano, cliente);
    MemoPreco->Lines().Add(QStringLiteral("Preço Final: ") + FormataValor(preco));
    MemoPreco->Lines().Add(QString());
}

// Blocks until the user closes the explanation. An error during the queries does not suppress the
// window: what was gathered up to that point is shown first and the error reaches the caller
// afterwards.
void ExplicaPrecoProduto(int produto, int embalagem, int rca, const QString &canal, int plano,
                         int cliente)
{
    // The modal loop processes events, and the form could be destroyed while it runs. The QPointer
    // would then be null, and the test after ShowModal avoids deleting it twice.
    QPointer<TFormDuvida> duvida = CreateForm<TFormDuvida>();
    std::exception_ptr erro;
    try {
        duvida->Explica(produto, embalagem, rca, canal, plano, cliente);
    } catch (...) {
        // Kept rather than rethrown here, so that the form is still shown and released before the
        // exception leaves the function.
        erro = std::current_exception();
    }
    duvida->AjustaPaineis();
    duvida->ShowModal();
    if (duvida)
        delete duvida.data();
    // Comes last on purpose: thrown any earlier, it would skip the delete and leave the form
    // allocated.
    if (erro)
        std::rethrow_exception(erro);
}
