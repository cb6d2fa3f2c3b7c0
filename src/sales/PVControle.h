#pragma once

#include <QObject>
#include <QString>

#include <vector>

class TCustomEdit;

// The order screen that keeps the order's discount value (pvvldesc) as the item control asks.
class IDescontoPedido
{
public:
    virtual ~IDescontoPedido() = default;
    virtual void DefineValorDesconto(double valor) = 0;
};

// One item of the control list.
struct TPVIBean
{
    int Produto = 0;          // pviprocod
    int Embalagem = 0;        // pviuvecod
    double ValorTabela = 0;   // pvivltab
    double ValorVenda = 0;    // pvivlven
    double QtdeCarregada = 0; // pviqtdeatecar

    // (table value − sold value) × loaded quantity.
    double ValorDesconto() const { return (ValorTabela - ValorVenda) * QtdeCarregada; }
};

// The counter screen's item control: the discount the order's items give away against the
// table price, kept in the order through IDescontoPedido, and the check of a general discount
// against the representative's flexible balance. At most one item per product and packaging.
class TPVControle
{
public:
    explicit TPVControle(IDescontoPedido *pedido);

    // The list becomes the lines of the order of `empresa` (the order's own company, which the
    // counter screen lets differ from the logged one); empty for a code ≤ 0.
    void CarregaItens(int pedido, int empresa);
    double TotalDesconto() const;
    const TPVIBean *LocalizaItem(int produto, int embalagem) const;
    void RemoveItem(int produto, int embalagem);
    // Replaces the item (appended at the end), then gives the order the total discount.
    void AtualizaItem(int produto, int embalagem, double valorTabela, double valorVenda,
                      double qtdeCarregada);
    // Removes the item, then gives the order the total discount.
    void ExcluiItem(int produto, int embalagem);
    // The balance covers the discount of `percentual` % over the items' table total, both
    // rounded to cents ("#,##0.00" and back).
    bool ValidaSaldoFlexivel(double saldo, double percentual) const;

    const std::vector<TPVIBean> &Itens() const { return itens_; }

private:
    IDescontoPedido *pedido_;
    std::vector<TPVIBean> itens_;
};

// Tells whether the user really changed the selling value or the discount of the item being
// entered: the two edits record their number when entered (after calling the OnEnter handler
// they had before), and the answers compare with it. Lives no longer than its parent.
class TPoliticaCalculoEditValorDesc : public QObject
{
    Q_OBJECT
public:
    TPoliticaCalculoEditValorDesc(TCustomEdit *valorProduto, TCustomEdit *valorVenda,
                                  TCustomEdit *desconto, QObject *parent = nullptr);

    // An empty selling value or discount edit becomes "0"; true when the product value is above
    // 0 and the selling value differs from the one recorded on entering.
    bool ValorAlterado();
    // The same for the discount.
    bool DescontoAlterado();

private:
    void PreencheVazios();

    TCustomEdit *valorProduto_;
    TCustomEdit *valorVenda_;
    TCustomEdit *desconto_;
    double valorAoEntrar_ = 0;
    double descontoAoEntrar_ = 0;
};

// The value arithmetic of one order item; the caller fills the fields first.
class TPoliticaPVI
{
public:
    double VlVenda = 0;  // pvivlven
    double VlTabela = 0; // pvivltab
    double DivUnit = 0;  // uvedivunit
    double Qtde = 0;     // pviqtde
    double VlST = 0;     // pvivlst
    double VlIPI = 0;    // pvivlipi

    double VlUnitario() const;
    double PercDesc() const;
    double VlDesc() const;
    double VlSTUnitario() const;
    double VlIPIUnitario() const;
    double VlFinalTotal() const;
    double VlFinalUnitario() const;
};

// Order situation pvsit: 0 "DIGITANDO", 1 "APROVADO", 2 "BLOQUEADO".
QString SituacaoPVParaTexto(int situacao);            // '' for any other number
int TextoParaSituacaoPV(const QString &texto);        // any case; unknown texts 0
int SituacaoPorStatusPV(const QString &statusPedido); // '' 0, "AP" 2, any other 1
