#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TColumn;
class TDBGrid;
class TDataSource;
class TEdit;
class TLabel;
class TPanel;
class TQuery;
class TRadioGroup;

// "Lista de Preço por Produto": the read-only price catalogue of the company's default price
// book. Enter in EditParametro (or a click on rgEstoque) lists, through "f_preco", the products
// whose barcode, code, reference or description holds the typed text (200 at most, highest
// codes first) with their packaging, stock, price, unit price, IPI rate and price with IPI.
// Typing in the grid narrows the list by the current column (AlteraSQL rewrites the statement
// for it); a title click searches and sorts by that column (SelecionaColunaBusca).
// Opened by the form key "formlistaprecoproduto" and the main form's "Catalogo de Produtos";
// one instance (FormListaPrecoProduto).
class TFormListaPrecoProduto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormListaPrecoProduto(QWidget *parent = nullptr);
    ~TFormListaPrecoProduto() override;

    TPanel *PanelTitulo;
    TLabel *LabelParametro;
    TEdit *EditParametro;
    TRadioGroup *rgEstoque;
    TQuery *QueryListaPreco;
    TDataSource *DsListaPreco;
    TDBGrid *DBGridPreco;

    // The grid's typed search text (status panel 1).
    QString TextoBusca() const { return textoBusca_; }
    // Whether the company shows the barcode and the IPI columns (read at creation).
    bool ExibeCodigoBarras() const { return exibeCodigoBarras_; }
    bool ExibeIPI() const { return exibeIPI_; }

    // The search: the statement rebuilt for the typed text and the stock choice, opened with
    // every row of the price function; a warning when nothing is listed.
    void Pesquisar();
    // The statement of the search for a stock choice (0 all, 1 with stock, 2 without).
    static QString MontaSQL(int estoque);
    // Rewrites the statement to search and sort by the column (ascending) and sets the grid's
    // key filter by its field's kind.
    void AlteraSQL(TColumn *coluna);

    void FormKeyPress(QObject *sender, QChar &key) override;
    void rgEstoqueClick(QObject *sender);
    void DBGridPrecoKeyPress(QObject *sender, QChar &key);
    void DBGridPrecoTitleClick(TColumn *coluna);

private:
    void Reabre(const QString &padrao);

    QString textoBusca_;
    int colunaAlteraSQL_ = -1;
    bool exibeCodigoBarras_ = true;
    bool exibeIPI_ = true;
};

extern QPointer<TFormListaPrecoProduto> FormListaPrecoProduto;
