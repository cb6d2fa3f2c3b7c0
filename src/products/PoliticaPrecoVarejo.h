#pragma once

#include <memory>

// The retail pricing rule of the price book screens: IRPJ, CSLL and the fixed expense all enter
// the total percentage, the zero-margin price is a divisor, the ideal price is not rounded, the
// ideal margin can be set from a markup and the final price carries IBS/CBS but no IPI. Its
// parts are types of their own, kept apart from the wholesale ones by this namespace.
namespace Varejo {

struct TDespesasVenda
{
    double PercComissao = 0;
    double PercFreteSaida = 0;
    double PercComercial = 0;
    double PercOutrasDespVenda = 0;
};

struct TImpostos
{
    double PercICMS = 0;
    double PercPis = 0;
    double PercCofins = 0;
    double PercIBSMun = 0;
    double PercRedIBSMun = 0;
    double PercIBSUF = 0;
    double PercRedIBSUF = 0;
    double PercCBS = 0;
    double PercRedCBS = 0;

    double PercPisCofins() const { return PercPis + PercCofins; }
};

struct TPrevisao
{
    double PercIRPJ = 0;
    double PercCSLL = 0;
    double PercDespFixa = 0;
};

} // namespace Varejo

class TPoliticaPrecoVarejo
{
public:
    TPoliticaPrecoVarejo();

    Varejo::TDespesasVenda &DespesasVenda() { return *despesasVenda_; }
    Varejo::TImpostos &Impostos() { return *impostos_; }
    Varejo::TPrevisao &Previsao() { return *previsao_; }

    double VlCustoCompra = 0;
    double VlCustoContabil = 0;
    double PercMargemIdeal = 0;
    double VlPrecoFuturo = 0;
    double VlPrecoAtual = 0;

    double PercSTP() const;
    // Both divisors raise EDivisaoPrecoPorZero when they reach 0.
    double VlPMZ() const;
    double VlPrecoIdeal() const;
    double PercMarkupIdeal() const;
    double VlMarkupIdeal() const;
    double PercMargemFuturo() const;
    double VlMargemFuturo() const;
    double PercMargemAtual() const;
    double VlMargemAtual() const;
    double PercMarkupFuturo() const;
    double VlMarkupFuturo() const;
    double PercMarkupAtual() const;
    double VlMarkupAtual() const;
    double VlPrecoFinal() const;

    // The ideal margin that makes the ideal price the purchase cost marked up by `markup` %.
    // Reads PercSTP, VlCustoCompra and VlCustoContabil now; a marked-up price not above 0
    // leaves the margin as it is.
    void SetMarkupIdeal(double markup);

private:
    double Markup(double preco) const;
    double Margem(double preco) const;

    std::unique_ptr<Varejo::TDespesasVenda> despesasVenda_;
    std::unique_ptr<Varejo::TImpostos> impostos_;
    std::unique_ptr<Varejo::TPrevisao> previsao_;
};
