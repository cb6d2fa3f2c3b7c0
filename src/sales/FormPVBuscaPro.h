#pragma once

#include "core/listings/FormListagem.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

class QVBoxLayout;
class TDataSource;
class TParams;
class TQuery;
class TCheckBox;

// What the product search reads of the order it searches for: the codes the prices depend on
// and the seller whose product list limits the search (0: every product may be sold).
struct TPedidoBuscaPro
{
    int Cliente = 0;       // pvcliparcod
    int Vendedor = 0;      // pvrcaparcod
    int Plano = 0;         // pvplpgcod
    int TipoCobranca = 0;  // pvtccod
    int VendedorLista = 0; // the seller when it has a product list (rcapro), else 0
};

// The product searches of the order screens (this one and the counter's), shown and closed alike:
// shown on `coluna` (`padrao` when it is not one of the grid's columns) with the column told and
// the grid focused and the typing timer on; closed with the timer off and the ascending order
// back, giving the column to keep for the next opening.
void MostraBuscaProdutoNaColuna(TFormListagem &busca, int coluna, int padrao);
// The search's statement opened again with the parameters `parametros` sets, the grid not
// following the closing and opening.
void ReabreBuscaProduto(TQuery &consulta, const std::function<void(TParams &)> &parametros);
int FechaBuscaProduto(TFormListagem &busca);

// The sales order's product search: the sellable packagings of the order's company with their
// free stock, the order's price and the promotion and campaign marks. The statement is built
// from parts (MontarSQL): the search column's expression comes from a fixed table of the
// result's columns, and every typed or given value is a bound parameter. The result stays in
// TDMPVBuscaPro's QueryPro after the dialog closes.
//
// Parameters of the statement: :0 the text given to f_preco (the exact value or the pattern),
// :1 the search pattern, :2 the client's price book, :3 to :6 seller, client, plan and
// collection type, :7 the exact value, :8 the seller of the product list.
class TFormPVBuscaPro : public TFormListagem
{
    Q_OBJECT
public:
    explicit TFormPVBuscaPro(QWidget *parent = nullptr);
    ~TFormPVBuscaPro() override;

    // Set by the caller before showing.
    QString ValorFiltro;
    QString CampoFiltro; // procod, proref or uvecodbar
    int CodEmpresa = 0;
    TPedidoBuscaPro Pedido;
    // Read by the caller after closing.
    bool Selecionado = false;

    TCheckBox *cbPromocao;
    TCheckBox *cbCampanha;
    TCheckBox *cbBrinde;
    TCheckBox *cbDescFlexivel;
    TCheckBox *cbSemEstoque;

    // The column under the cursor holds text; the grid column the statement was last
    // rewritten for (unset at creation and after Buscar).
    bool ColunaTexto() const { return tipoColuna_ == TTipoColunaBusca::Texto; }
    std::optional<int> ColunaFiltro;

    TQuery *Consulta() const override;
    TTipoColunaBusca &TipoColuna() override { return tipoColuna_; }

    // The statement for the current search column (the description until DefinirColunaBusca
    // chose another). Raises when CampoFiltro is not one of the three exact-filter columns.
    QString MontarSQL();
    // Rebuilds the statement on the description and opens it: :0 ValorFiltro when given, else
    // the pattern; :1 the pattern.
    void Buscar(const QString &padrao);
    // Rewrites the statement to filter and order by the column (ValorFiltro then emptied: its
    // exact condition stays in this statement only).
    void DefinirColunaBusca(TColumn *coluna);

    // The expression of a result column in the statement (empty for an unknown column).
    static QString ExpressaoColuna(const QString &campo);
    // The search's LIKE condition on the column `coluna` (the description when it has no
    // expression) and its order (descending when `decrescente`), the packaging's multiplier
    // last.
    static void FiltroOrdemBusca(const QString &coluna, bool decrescente, QString &filtro,
                                 QString &ordem);
    // The price parameters of the search's statement: the text given to f_preco (:0), the
    // pattern (:1), the company, the book and the order's seller, client, plan and collection
    // type, the exact value when the statement has it.
    static void DefineParametrosPreco(TParams &params, const QString &textoPreco,
                                      const QString &padrao, int empresa, int livro,
                                      const TPedidoBuscaPro &pedido, const QString &valorExato);

    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGridBKeyPress(QObject *sender, QChar &key);
    void DBGridBDblClick(QObject *sender);
    void DBGridBColEnter(QObject *sender);
    void DBGridBTitleClick(TColumn *coluna);
    void Timer1Timer(QObject *sender);
    void cbFiltroClick(QObject *sender);

protected:
    void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado) override;

private:
    QString PadraoDigitado() const;
    void Reabre(const QString &parametro0, const QString &padrao);

    TTipoColunaBusca tipoColuna_ = TTipoColunaBusca::Numerico;
    QString colunaBusca_; // field name; empty: the description's default filter and order
    QString valorExato_;  // the exact value of the statement built last (empty: none)
    int livro_ = 0;
};

// The colour of a search row: maroon without free stock, then blue (promotion), teal
// (campaign), green (gift), window text (flexible discount), else black.
TColor CorLinhaBuscaPro(double estdisp, double promocao, double campanha, double brinde,
                        double percdesc);

// The free stock of a search row in packages (est e, uve u), whole packages only.
extern const QString ExpressaoEstoqueLivreBuscaPro;

// A column of a product search's grid.
struct TColunaBuscaPro
{
    const char16_t *Campo;
    const char16_t *Titulo;
    int Largura;
};
void AdicionaColunasBuscaPro(TDBGrid &grade, std::span<const TColunaBuscaPro> colunas);

// The marks' legend of a product search, each box in its rows' colour, put at the top of
// `layout`: "Promoção", "Campanha", "Brinde", "%Desc Flexível" and "Sem estoque".
void MontaLegendaBuscaPro(QWidget *pai, QVBoxLayout *layout, TCheckBox *&promocao,
                          TCheckBox *&campanha, TCheckBox *&brinde, TCheckBox *&descFlexivel,
                          TCheckBox *&semEstoque);

// The frame both product searches share: a window of its own (its own taskbar button),
// 1000 × 480, key preview, the legend with the filter boxes at the top and the grid over `fonte`
// with `colunas` (`layout` the listing's own).
void MontaJanelaBuscaPro(TFormListagem &busca, QVBoxLayout *layout, const QString &nome,
                         const QString &titulo, TDataSource *fonte,
                         std::span<const TColunaBuscaPro> colunas, TCheckBox *&promocao,
                         TCheckBox *&campanha, TCheckBox *&brinde, TCheckBox *&descFlexivel,
                         TCheckBox *&semEstoque);

// Paints a search row's cell in the row's colour (CorLinhaBuscaPro of the open search).
void DesenhaCelulaBuscaPro(TDBGrid *grade, TQuery *consulta, TForm *tela, const QRect &rect,
                           TColumn *coluna, TGridDrawState estado);
