/*
 * Computes retail prices, margins and markups on demand from the costs, prices and percentages its
 * caller fills in. PercSTP totals the percentages charged on the sale price, and both the price
 * divisors and Margem build on it. Nothing is cached, so each result reflects the fields at the
 * moment of the call. SetMarkupIdeal stores a margin, so costs and percentages must be set before
 * it.
 */
#include "products/PoliticaPrecoVarejo.h"

#include "products/PoliticaPreco.h"

TPoliticaPrecoVarejo::TPoliticaPrecoVarejo()
    : despesasVenda_(std::make_unique<Varejo::TDespesasVenda>())
    , impostos_(std::make_unique<Varejo::TImpostos>())
    , previsao_(std::make_unique<Varejo::TPrevisao>())
{
}

double TPoliticaPrecoVarejo::PercSTP() const
{
    const Varejo::TDespesasVenda &d = *despesasVenda_;
    return impostos_->PercPisCofins() +
           (d.PercComissao + d.PercFreteSaida + d.PercComercial + d.PercOutrasDespVenda +
            impostos_->PercICMS) +
           previsao_->PercIRPJ + previsao_->PercCSLL + previsao_->PercDespFixa;
}

double TPoliticaPrecoVarejo::VlPMZ() const
{
    // Inverse of Margem at zero: cost 70 with PercSTP 30 gives 70 / 0.7 = 100, where Margem
    // returns 100 - (30 + 70) = 0.
    return VlCustoContabil / DivisorPercentual(PercSTP());
}

double TPoliticaPrecoVarejo::VlPrecoIdeal() const
{
    return VlCustoContabil / DivisorPercentual(PercSTP() + PercMargemIdeal);
}

double TPoliticaPrecoVarejo::Markup(double preco) const
{
    // A purchase cost of zero yields markup 0 instead of a division by zero.
    if (VlCustoCompra > 0)
        return (preco - VlCustoCompra) / VlCustoCompra * 100;
    return 0;
}

double TPoliticaPrecoVarejo::Margem(double preco) const
{
    if (preco > 0)
        return 100 - (PercSTP() + VlCustoContabil / preco * 100);
    return 0;
}

double TPoliticaPrecoVarejo::PercMarkupIdeal() const
{
    return Markup(VlPrecoIdeal());
}

double TPoliticaPrecoVarejo::VlMarkupIdeal() const
{
    return PercMarkupIdeal() * VlPrecoIdeal() / 100;
}

double TPoliticaPrecoVarejo::PercMargemFuturo() const
{
    return Margem(VlPrecoFuturo);
}

double TPoliticaPrecoVarejo::VlMargemFuturo() const
{
    return PercMargemFuturo() * VlPrecoFuturo / 100;
}

double TPoliticaPrecoVarejo::PercMargemAtual() const
{
    return Margem(VlPrecoAtual);
}

double TPoliticaPrecoVarejo::VlMargemAtual() const
{
    return PercMargemAtual() * VlPrecoAtual / 100;
}

double TPoliticaPrecoVarejo::PercMarkupFuturo() const
{
    return Markup(VlPrecoFuturo);
}

double TPoliticaPrecoVarejo::VlMarkupFuturo() const
{
    return PercMarkupFuturo() * VlPrecoFuturo / 100;
}

double TPoliticaPrecoVarejo::PercMarkupAtual() const
{
    return Markup(VlPrecoAtual);
}

double TPoliticaPrecoVarejo::VlMarkupAtual() const
{
    return PercMarkupAtual() * VlPrecoAtual / 100;
}

double TPoliticaPrecoVarejo::VlPrecoFinal() const
{
    const double preco = VlPrecoIdeal();
    const Varejo::TImpostos &i = *impostos_;
    // IBS and CBS are added on top and stay out of PercSTP, so they do not affect the margin.
    return preco + ValorIBSCBS(preco, i.PercIBSMun, i.PercRedIBSMun, i.PercIBSUF, i.PercRedIBSUF,
                               i.PercCBS, i.PercRedCBS);
}

void TPoliticaPrecoVarejo::SetMarkupIdeal(double markup)
{
    const double p = (markup / 100 + 1) * VlCustoCompra;
    // With purchase cost 100, accounting cost 80, PercSTP 20 and markup 60, p is 160 and the
    // margin 30; VlPrecoIdeal then returns 80 / 0.5 = 160.
    if (p > 0)
        PercMargemIdeal = 100 - (PercSTP() + VlCustoContabil / p * 100);
}
