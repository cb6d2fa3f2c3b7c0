#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>

#include <memory>

// A divisor of the form 1 − percentages / 100 that reaches zero (the percentages sum to 100),
// or a cost divided by a zero quantity: the computation stops with a clear message instead of
// producing an infinite or undefined number that a screen would show or store.
ORV_DECLARE_EXCEPTION(EDivisaoPrecoPorZero, Exception)

// "Divisão por zero no cálculo do preço: a soma dos percentuais chega a 100%."
extern const QString MensagemDivisaoPorZeroPreco;

// The divisor 1 − percentual / 100; raises EDivisaoPrecoPorZero when it is (practically) zero.
double DivisorPercentual(double percentual);

// Rounds a price or cost to four decimals, ties to the even neighbour.
double ArredondaPreco(double valor);

// Sale expenses of the wholesale pricing rule, in percent of the sale price.
struct TDespesasVenda
{
    double PercComissao = 0;
    double PercFreteSaida = 0;
    double PercComercial = 0;
    double PercOutrasDespVenda = 0;
};

// Sale taxes of the wholesale pricing rule. Each reduction is the % taken off the amount of the
// tax named before it.
struct TImpostos
{
    double PercICMS = 0;
    double PercPis = 0;
    double PercCofins = 0;
    double PercIPIVenda = 0; // IPI added on top of the sale price
    double IndiceST = 0;     // carried for the callers, used by no operation
    double PercIBSMun = 0;
    double PercRedIBSMun = 0;
    double PercIBSUF = 0;
    double PercRedIBSUF = 0;
    double PercCBS = 0;
    double PercRedCBS = 0;

    double PercPisCofins() const { return PercPis + PercCofins; }
};

// Provisions: only the fixed expense enters the wholesale formulas.
struct TPrevisao
{
    double PercIRPJ = 0;
    double PercCSLL = 0;
    double PercDespFixa = 0;
};

// Amount of IBS (municipal, state) and CBS on a base price: each tax's % of the base, less its
// reduction % when that is above 0.
double ValorIBSCBS(double base, double percIBSMun, double percRedIBSMun, double percIBSUF,
                   double percRedIBSUF, double percCBS, double percRedCBS);

// The wholesale pricing rule of one product: filled by its caller, read, discarded. Reads
// nothing from the database. Percentages in percent units; values of one sale unit.
class TPoliticaPreco
{
public:
    TPoliticaPreco();

    TDespesasVenda &DespesasVenda() { return *despesasVenda_; }
    TImpostos &Impostos() { return *impostos_; }
    TPrevisao &Previsao() { return *previsao_; }
    const TDespesasVenda &DespesasVenda() const { return *despesasVenda_; }
    const TImpostos &Impostos() const { return *impostos_; }
    const TPrevisao &Previsao() const { return *previsao_; }

    double VlCustoCompra = 0;   // purchase cost (CMV), base of the markups
    double VlCustoContabil = 0; // accounting cost, base of prices and margins
    double PercMargemIdeal = 0;
    double VlPrecoFuturo = 0;
    double VlPrecoAtual = 0;

    double PercCCom() const; // commercialisation cost %
    double PercProv() const; // provisions %
    double PercSTP() const;  // total % on the sale price
    // Ideal price: accounting cost / (1 − (PercSTP + ideal margin) / 100), rounded to four
    // decimals. Raises EDivisaoPrecoPorZero when the divisor is 0.
    double VlPrecoIdealMG() const;
    double VlPrecoIdealComIPI() const;
    double VlPrecoAtualComIPI() const;
    double VlPrecoFinalIdeal() const;
    double VlPrecoFinalAtual() const;
    double VlCMV() const;
    double VlCMVAtual() const;
    double VlPMZ() const;
    double VlPMZAtual() const;
    double PercMarkupIdeal() const;
    double VlMarkupIdeal() const;
    double PercMarkupFuturo() const;
    double VlMarkupFuturo() const;
    double PercMarkupAtual() const;
    double VlMarkupAtual() const;
    double PercMargemFuturo() const;
    double VlMargemFuturo() const;
    double PercMargemAtual() const;
    double VlMargemAtual() const;
    double PercCustoContabil() const;

private:
    double PrecoIdealSemArredondar() const;
    double Markup(double preco) const;
    double Margem(double preco) const;
    double IBSCBS(double base) const;

    std::unique_ptr<TDespesasVenda> despesasVenda_;
    std::unique_ptr<TImpostos> impostos_;
    std::unique_ptr<TPrevisao> previsao_;
};
