#pragma once

#include <QString>

#include <QHash>
#include <QSet>

#include <array>
#include <memory>
#include <vector>

// Cost of one purchase (an entry-invoice line, a product's last entry, or values typed on a
// pricing screen): the purchase cost (CMV) and the accounting cost, which is the purchase cost
// less the tax credits the entry may use. All values of one object are either totals of a line
// or values of one unit; the results have the same scale.

// Deducts the tax credits the entry is allowed to use from a purchase cost.
class TPoliticaCustoContabil
{
public:
    double CustoCompra = 0;
    double VlCredICMS = 0;
    double VlCredICMSEfet = 0; // effective (tax-benefit) credit: replaces VlCredICMS when > 0
    double VlCredPisCofins = 0;
    double VlCredIPI = 0;
    bool AproveitaCredICMS = false;
    bool AproveitaCredPisCofins = true;
    bool AproveitaCredIPI = false;

    double CredICMS() const;
    // The credits as deducted: rounded to four decimals.
    double CredICMSDeduzido() const;
    double CredPisCofinsDeduzido() const;
    double CredIPIDeduzido() const;
    // CustoCompra less the credits used; the difference is not rounded again.
    double CustoContabil() const;
};

// Number of additional cost values (positions 1 to 14; index 0 is not used).
inline constexpr int QtdeAdicionais = 14;
using TValoresAdicionais = std::array<double, QtdeAdicionais + 1>;

class TFPECusto;

// What TFPECusto reads before costing: the current company's five cost flags (conf) and the
// supplier's rates (fpe) of a set of products, in one statement. Read once for the lines of a
// whole entry, it costs each of them as a TFPECusto of its own would.
class TTaxasCustoFornecedor
{
public:
    // With a supplier above 0 reads the flags and the supplier's rows of `produtos` (codes above
    // 0) in the current company; otherwise reads nothing.
    TTaxasCustoFornecedor(int codFornecedor, const std::vector<int> &produtos);

    int CodFornecedor() const { return fornecedor_; }
    // The product was among those read (a supplier row or none).
    bool Contem(int codProduto) const { return produtos_.contains(codProduto); }
    // Gives `custo` the flags and the rates of its product (none when the supplier has no row
    // for it).
    void Aplica(TFPECusto &custo) const;

private:
    struct TTaxas
    {
        double Frete = 0, IPI = 0, ST = 0, OutrasDesp = 0, OutrasDespForn = 0;
        QString FreteTipo, IPITipo, STTipo, OutrasDespTipo, OutrasDespFornTipo;
    };
    int fornecedor_ = 0;
    bool lido_ = false;
    bool usaNF_[5] = {true, true, true, true, true};
    QSet<int> produtos_;
    QHash<int, TTaxas> taxas_;
};

// Each cost component per unit, from the invoice values or from the supplier-and-product rates
// of `fpe`, as the company's configuration says.
class TFPECusto
{
public:
    // With both codes above 0, reads the company's five cost flags (conf) and the rates of the
    // supplier for the product in the current company (fpe); otherwise reads nothing and every
    // component comes from the invoice values.
    TFPECusto(int codProduto, int codFornecedor);
    // The same from flags and rates read beforehand; a product they do not hold, or another
    // supplier's, is read as the constructor above reads it.
    TFPECusto(int codProduto, int codFornecedor, const TTaxasCustoFornecedor &taxas);

    int CodProduto = 0;
    double VlMercadoria = 0;
    double VlFrete = 0;
    double Qtde = 1;
    double UveMult = 1;
    double VlIPI = 0;
    double VlST = 0;
    double VlOutrasDesp = 0;
    double VlDespNRat = 0;
    double VlSeguro = 0;
    double VlOutrasDespForn = 0;
    TValoresAdicionais VlAdicional{};
    bool UsaFreteNF = true;
    bool UsaIPINF = true;
    bool UsaSTNF = true;
    bool UsaOutrasDespNF = true;
    bool UsaOutrasDespFornNF = true;
    double FpeFrete = 0;
    double FpeIPI = 0;
    double FpeST = 0;
    double FpeOutrasDesp = 0;
    double FpeOutrasDespForn = 0;
    QString FpeFreteTipoValor;
    QString FpeIPITipoValor;
    QString FpeSTTipoValor;
    QString FpeOutrasDespTipoValor;
    QString FpeOutrasDespFornTipoValor;

    // Per unit (quantity × multiplier); a zero quantity × multiplier raises
    // EDivisaoPrecoPorZero.
    double FreteUnitario() const;
    double IPIUnitario() const;
    double STUnitario() const;
    double OutrasDespUnitario() const;
    double OutrasDespFornUnitario() const;
    double AdicionalUnitario(int posicao) const; // 1 to 14

private:
    double Unidades() const;
    double Componente(bool usaNF, double valorNF, double taxa, const QString &tipo) const;
};

// Purchase cost and accounting cost of one purchase.
class TPoliticaCusto
{
public:
    TPoliticaCusto(int codProduto, int codFornecedor);
    // The supplier's rates and the flags taken from `taxas` (see TFPECusto).
    TPoliticaCusto(int codProduto, int codFornecedor, const TTaxasCustoFornecedor &taxas);
    ~TPoliticaCusto();

    TPoliticaCustoContabil &Contabil() { return *contabil_; }
    TFPECusto &FPECusto() { return *fpeCusto_; }

    int CodProduto = 0;
    double VlFrete = 0;
    double VlIPI = 0;
    double VlST = 0;
    double VlOutrasDesp = 0;
    double VlOutrasDespForn = 0;
    TValoresAdicionais VlAdicional{};
    double VlMercadoria = 0;
    double VlDespNRat = 0;
    double VlFreteConhecFrete = 0;
    double VlSeguro = 0;
    double VlDesconto = 0;
    double Qtde = 0;    // 0 or less counts as 1
    double UveMult = 0; // 0 or less counts as 1

    void SetVlCredICMS(double v) { contabil_->VlCredICMS = v; }
    void SetVlCredICMSEfet(double v) { contabil_->VlCredICMSEfet = v; }
    void SetVlCredPisCofins(double v) { contabil_->VlCredPisCofins = v; }
    void SetVlCredIPI(double v) { contabil_->VlCredIPI = v; }
    void SetAproveitaCredICMS(bool v) { contabil_->AproveitaCredICMS = v; }
    void SetAproveitaCredPisCofins(bool v) { contabil_->AproveitaCredPisCofins = v; }
    void SetAproveitaCredIPI(bool v) { contabil_->AproveitaCredIPI = v; }

    // Sets a non-positive Qtde or UveMult to 1 and returns Qtde × UveMult.
    double QtdeMult();
    double FreteTotal();
    double IPITotal();
    double STTotal();
    double OutrasDespTotal();
    double OutrasDespFornTotal();
    double AdicionalTotal(int posicao);

    // Goods + every component + freight-bill share − discount, rounded to four decimals.
    double CustoCompra();
    double CustoContabil();

private:
    std::unique_ptr<TPoliticaCustoContabil> contabil_;
    std::unique_ptr<TFPECusto> fpeCusto_;
};
