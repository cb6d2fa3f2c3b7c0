/*
 * Derives a selling price from the accounting cost and analyses prices already set. Percentages
 * charged on the price are summed and taken out of 100%, and the cost is divided by what is left;
 * taxes added on top come afterwards. The ideal figures all start from that division and can
 * therefore raise EDivisaoPrecoPorZero, while those for the current and future prices start from
 * the stored price. Nothing is cached, so each call reflects the present fields.
 */
#include "products/PoliticaPreco.h"

#include "platform/rtl/MathUtils.h"

#include <cmath>

const QString MensagemDivisaoPorZeroPreco =
    QStringLiteral("Divisão por zero no cálculo do preço: a soma dos percentuais chega a 100%.");

double DivisorPercentual(double percentual)
{
    // A total of 60% gives a divisor of 0.4. The tolerance below rejects totals within about
    // 0.0000001 of 100.
    const double d = 1 - percentual / 100;
    // Percentages summing to 100 in decimal may leave a rounding remainder in binary: such a
    // divisor would give an absurd (if finite) price.
    if (std::fabs(d) < 1e-9)
        throw EDivisaoPrecoPorZero(MensagemDivisaoPorZeroPreco);
    return d;
}

double ArredondaPreco(double valor)
{
    return RoundTo(valor, -4);
}

double ValorIBSCBS(double base, double percIBSMun, double percRedIBSMun, double percIBSUF,
                   double percRedIBSUF, double percCBS, double percRedCBS)
{
    auto imposto = [base](double perc, double reducao) {
        // The reduction cuts the tax, not the base: 10% of 1000 with a 60 reduction gives 100 ×
        // 0.4 = 40. A reduction of 0 or less leaves the tax whole, and the sum is not rounded.
        double v = base * perc / 100;
        if (reducao > 0)
            v = v * (1 - reducao / 100);
        return v;
    };
    return imposto(percIBSMun, percRedIBSMun) + imposto(percIBSUF, percRedIBSUF) +
           imposto(percCBS, percRedCBS);
}

TPoliticaPreco::TPoliticaPreco()
    : despesasVenda_(std::make_unique<TDespesasVenda>())
    , impostos_(std::make_unique<TImpostos>())
    , previsao_(std::make_unique<TPrevisao>())
{
}

double TPoliticaPreco::PercCCom() const
{
    const TDespesasVenda &d = *despesasVenda_;
    return impostos_->PercPisCofins() + (d.PercComissao + d.PercFreteSaida + d.PercComercial +
                                         d.PercOutrasDespVenda + impostos_->PercICMS);
}

double TPoliticaPreco::PercProv() const
{
    return previsao_->PercDespFixa;
}

double TPoliticaPreco::PercSTP() const
{
    // Adds the fixed expenses to the charges on the price; the profit margin is left out so that
    // break-even and margin formulas can use this sum.
    return PercCCom() + previsao_->PercDespFixa;
}

double TPoliticaPreco::PrecoIdealSemArredondar() const
{
    // The percentages apply to the price, not the cost. A cost of 60 with 25% of charges and a 15%
    // margin gives 60 / 0.6 = 100, of which 25 and 15 are those shares.
    return VlCustoContabil / DivisorPercentual(PercSTP() + PercMargemIdeal);
}

double TPoliticaPreco::VlPrecoIdealMG() const
{
    return ArredondaPreco(PrecoIdealSemArredondar());
}

double TPoliticaPreco::VlPrecoIdealComIPI() const
{
    // The tax is calculated on the rounded price but added to the unrounded one, and the total is
    // left unrounded.
    return PrecoIdealSemArredondar() + VlPrecoIdealMG() * impostos_->PercIPIVenda / 100;
}

double TPoliticaPreco::VlPrecoAtualComIPI() const
{
    return VlPrecoAtual + VlPrecoAtual * impostos_->PercIPIVenda / 100;
}

double TPoliticaPreco::IBSCBS(double base) const
{
    const TImpostos &i = *impostos_;
    return ValorIBSCBS(base, i.PercIBSMun, i.PercRedIBSMun, i.PercIBSUF, i.PercRedIBSUF, i.PercCBS,
                       i.PercRedCBS);
}

double TPoliticaPreco::VlPrecoFinalIdeal() const
{
    // IBS and CBS are calculated on the price without IPI, so that tax does not enter their base.
    return VlPrecoIdealComIPI() + IBSCBS(VlPrecoIdealMG());
}

double TPoliticaPreco::VlPrecoFinalAtual() const
{
    return VlPrecoAtualComIPI() + IBSCBS(VlPrecoAtual);
}

double TPoliticaPreco::VlCMV() const
{
    return VlPrecoIdealMG() * PercCCom() / 100 + VlCustoContabil;
}

double TPoliticaPreco::VlCMVAtual() const
{
    return PercCCom() * VlPrecoAtual / 100 + VlCustoContabil;
}

double TPoliticaPreco::VlPMZ() const
{
    // The margin is excluded: with an ideal price of 100, charges of 25% and a cost of 60, the
    // result is 85.
    return VlPrecoIdealMG() * PercSTP() / 100 + VlCustoContabil;
}

double TPoliticaPreco::VlPMZAtual() const
{
    return PercSTP() * VlPrecoAtual / 100 + VlCustoContabil;
}

double TPoliticaPreco::Markup(double preco) const
{
    // Guards the division; a purchase cost of 50 and a price of 80 give 60%.
    if (VlCustoCompra > 0)
        return (preco - VlCustoCompra) / VlCustoCompra * 100;
    return 0;
}

double TPoliticaPreco::Margem(double preco) const
{
    // The inverse of the ideal price: at 100 with 25% of charges and a cost of 60, 15% is left.
    // The result is negative when charges and cost exceed the price.
    if (preco > 0)
        return 100 - (PercSTP() + VlCustoContabil / preco * 100);
    return 0;
}

double TPoliticaPreco::PercMarkupIdeal() const
{
    return Markup(VlPrecoIdealMG());
}

double TPoliticaPreco::VlMarkupIdeal() const
{
    return PercMarkupIdeal() * VlPrecoIdealMG() / 100;
}

double TPoliticaPreco::PercMarkupFuturo() const
{
    return Markup(VlPrecoFuturo);
}

double TPoliticaPreco::VlMarkupFuturo() const
{
    return PercMarkupFuturo() * VlPrecoFuturo / 100;
}

double TPoliticaPreco::PercMarkupAtual() const
{
    return Markup(VlPrecoAtual);
}

double TPoliticaPreco::VlMarkupAtual() const
{
    return PercMarkupAtual() * VlPrecoAtual / 100;
}

double TPoliticaPreco::PercMargemFuturo() const
{
    return Margem(VlPrecoFuturo);
}

double TPoliticaPreco::VlMargemFuturo() const
{
    return PercMargemFuturo() * VlPrecoFuturo / 100;
}

double TPoliticaPreco::PercMargemAtual() const
{
    return Margem(VlPrecoAtual);
}

double TPoliticaPreco::VlMargemAtual() const
{
    return PercMargemAtual() * VlPrecoAtual / 100;
}

double TPoliticaPreco::PercCustoContabil() const
{
    // With no cost the ideal price is not evaluated, so this returns 0 even where the percentages
    // would raise an exception.
    if (VlCustoContabil > 0)
        return VlCustoContabil / VlPrecoIdealMG() * 100;
    return 0;
}
