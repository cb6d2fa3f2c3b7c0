/*
 * Works out what a purchase cost and what remains after usable tax credits. The supplier's rates
 * and the company flags are loaded first, either for one product or in one query for many, and
 * copied into a TFPECusto. TPoliticaCusto then passes its line values to that object, gets each
 * component per unit from the invoice or from a rate, and scales it back to the line's quantity.
 * The accounting cost starts from that rounded sum and subtracts the credits switched on.
 */
#include "products/PoliticaCusto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "products/PoliticaPreco.h"

// ---- TPoliticaCustoContabil ----

double TPoliticaCustoContabil::CredICMS() const
{
    return VlCredICMSEfet > 0 ? VlCredICMSEfet : VlCredICMS;
}

double TPoliticaCustoContabil::CredICMSDeduzido() const
{
    return ArredondaPreco(CredICMS());
}

double TPoliticaCustoContabil::CredPisCofinsDeduzido() const
{
    return ArredondaPreco(VlCredPisCofins);
}

double TPoliticaCustoContabil::CredIPIDeduzido() const
{
    return ArredondaPreco(VlCredIPI);
}

double TPoliticaCustoContabil::CustoContabil() const
{
    // Each credit is rounded by itself before it is subtracted, so the result matches the credits
    // as shown. With a cost of 100, an ICMS credit of 12 and a PIS/COFINS credit of 3.65, both in
    // use, 84.35 remains.
    return CustoCompra - (AproveitaCredICMS ? CredICMSDeduzido() : 0) -
           (AproveitaCredPisCofins ? CredPisCofinsDeduzido() : 0) -
           (AproveitaCredIPI ? CredIPIDeduzido() : 0);
}

// ---- TTaxasCustoFornecedor ----

TTaxasCustoFornecedor::TTaxasCustoFornecedor(int codFornecedor, const std::vector<int> &produtos)
    : fornecedor_(codFornecedor)
{
    // Leaves the set of products empty and lido_ false, so Contem answers false and Aplica changes
    // nothing.
    if (codFornecedor <= 0)
        return;
    QStringList codigos;
    // Drops repeated and non-positive codes: 7, 7, 0, 9 is sent to the query as the array text
    // {7,9}.
    for (int p : produtos)
        if (p > 0 && !produtos_.contains(p)) {
            produtos_.insert(p);
            codigos << QString::number(p);
        }
    if (codigos.isEmpty())
        return;
    // One row at least: the flags, with the supplier's rows of the products beside them.
    auto q = AbreConsultaSQL(
        QStringLiteral("select confusafretecustoentr, confusaipicustoentr, confusastcustoentr, "
                       "confusaoutrasdespcustoentr, confusaoutrasdespforncustoentr, fpeprocod, "
                       "fpefrete, fpeipi, fpest, fpeoutrasdesp, fpeoutrasdespforn, "
                       "fpefretetipovalor, fpeipitipovalor, fpesttipovalor, "
                       "fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor "
                       "from (select 1) as um left join conf on confempparcod = :0 "
                       "left join fpe on fpeempparcod = :1 and fpeforparcod = :2 "
                       "and fpeprocod = any (cast(:3 as integer[]))"),
        VarArrayOf(
            {Variant(Sessao.CodigoEmpresa), Variant(Sessao.CodigoEmpresa), Variant(codFornecedor),
             Variant(QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}'))}));
    lido_ = true;
    // The flags do not depend on the product, so they are taken once from the first row, before
    // the loop moves on. Any text other than "S" selects the supplier's rate instead of the
    // invoice value.
    for (int i = 0; i < 5; ++i)
        usaNF_[i] = q->Fields(i).AsString() == QLatin1String("S");
    for (; !q->Eof(); q->Next()) {
        // A row without a supplier rate is there just to carry the flags, so it adds no entry to
        // taxas_.
        if (q->Fields(5).AsInteger() <= 0)
            continue;
        TTaxas t;
        t.Frete = q->Fields(6).AsFloat();
        t.IPI = q->Fields(7).AsFloat();
        t.ST = q->Fields(8).AsFloat();
        t.OutrasDesp = q->Fields(9).AsFloat();
        t.OutrasDespForn = q->Fields(10).AsFloat();
        t.FreteTipo = q->Fields(11).AsString();
        t.IPITipo = q->Fields(12).AsString();
        t.STTipo = q->Fields(13).AsString();
        t.OutrasDespTipo = q->Fields(14).AsString();
        t.OutrasDespFornTipo = q->Fields(15).AsString();
        taxas_.insert(q->Fields(5).AsInteger(), t);
    }
}

void TTaxasCustoFornecedor::Aplica(TFPECusto &custo) const
{
    // Without a read the target keeps its own defaults, which take every component from the
    // invoice.
    if (!lido_)
        return;
    custo.UsaFreteNF = usaNF_[0];
    custo.UsaIPINF = usaNF_[1];
    custo.UsaSTNF = usaNF_[2];
    custo.UsaOutrasDespNF = usaNF_[3];
    custo.UsaOutrasDespFornNF = usaNF_[4];
    const auto t = taxas_.constFind(custo.CodProduto);
    // The flags are already set at this point. For a newly built target without a supplier row the
    // rates stay 0, so a component whose flag is off costs 0.
    if (t == taxas_.cend())
        return;
    custo.FpeFrete = t->Frete;
    custo.FpeIPI = t->IPI;
    custo.FpeST = t->ST;
    custo.FpeOutrasDesp = t->OutrasDesp;
    custo.FpeOutrasDespForn = t->OutrasDespForn;
    custo.FpeFreteTipoValor = t->FreteTipo;
    custo.FpeIPITipoValor = t->IPITipo;
    custo.FpeSTTipoValor = t->STTipo;
    custo.FpeOutrasDespTipoValor = t->OutrasDespTipo;
    custo.FpeOutrasDespFornTipoValor = t->OutrasDespFornTipo;
}

// ---- TFPECusto ----

TFPECusto::TFPECusto(int codProduto, int codFornecedor)
    : TFPECusto(codProduto, codFornecedor, TTaxasCustoFornecedor(0, {}))
{
}

TFPECusto::TFPECusto(int codProduto, int codFornecedor, const TTaxasCustoFornecedor &taxas)
    : CodProduto(codProduto)
{
    if (codProduto <= 0 || codFornecedor <= 0)
        return;
    // A product that was read but had no supplier row also counts as held, which avoids a second
    // query for it. The two-argument constructor passes an object for supplier 0, which cannot
    // match here, so it takes the other branch and reads its single product.
    if (taxas.CodFornecedor() == codFornecedor && taxas.Contem(codProduto))
        taxas.Aplica(*this);
    else
        TTaxasCustoFornecedor(codFornecedor, {codProduto}).Aplica(*this);
}

double TFPECusto::Unidades() const
{
    // Checked before any division, since a floating-point division by zero would yield infinity or
    // NaN and spread through the cost.
    const double n = Qtde * UveMult;
    if (n == 0)
        throw EDivisaoPrecoPorZero(QStringLiteral(
            "Divisão por zero no cálculo do custo: a quantidade vezes o multiplicador é zero."));
    return n;
}

double TFPECusto::Componente(bool usaNF, double valorNF, double taxa, const QString &tipo) const
{
    // Computed before the choice of source, so a zero quantity raises even when a fixed rate would
    // not need it.
    const double n = Unidades();
    if (usaNF)
        return valorNF / n;
    // Type "P" is a percentage of the goods' unit value: goods of 200 over 10 units at 5% give 1
    // per unit. With any other type the rate is itself an amount per unit.
    if (tipo == QLatin1String("P"))
        return VlMercadoria / n * (taxa / 100);
    return taxa;
}

double TFPECusto::FreteUnitario() const
{
    return Componente(UsaFreteNF, VlFrete, FpeFrete, FpeFreteTipoValor);
}

double TFPECusto::IPIUnitario() const
{
    return Componente(UsaIPINF, VlIPI, FpeIPI, FpeIPITipoValor);
}

double TFPECusto::STUnitario() const
{
    return Componente(UsaSTNF, VlST, FpeST, FpeSTTipoValor);
}

double TFPECusto::OutrasDespUnitario() const
{
    const double n = Unidades();
    if (UsaOutrasDespNF)
        return VlDespNRat / n + VlSeguro / n + VlOutrasDesp / n;
    // The single supplier rate replaces all three invoice amounts together, not just VlOutrasDesp.
    return Componente(false, 0, FpeOutrasDesp, FpeOutrasDespTipoValor);
}

double TFPECusto::OutrasDespFornUnitario() const
{
    return Componente(UsaOutrasDespFornNF, VlOutrasDespForn, FpeOutrasDespForn,
                      FpeOutrasDespFornTipoValor);
}

double TFPECusto::AdicionalUnitario(int posicao) const
{
    // The array access is checked: a position outside the array throws std::out_of_range.
    return VlAdicional.at(posicao) / Unidades();
}

// ---- TPoliticaCusto ----

TPoliticaCusto::TPoliticaCusto(int codProduto, int codFornecedor)
    : CodProduto(codProduto)
    , contabil_(std::make_unique<TPoliticaCustoContabil>())
    , fpeCusto_(std::make_unique<TFPECusto>(codProduto, codFornecedor))
{
}

TPoliticaCusto::TPoliticaCusto(int codProduto, int codFornecedor,
                               const TTaxasCustoFornecedor &taxas)
    : CodProduto(codProduto)
    , contabil_(std::make_unique<TPoliticaCustoContabil>())
    , fpeCusto_(std::make_unique<TFPECusto>(codProduto, codFornecedor, taxas))
{
}

TPoliticaCusto::~TPoliticaCusto() = default;

double TPoliticaCusto::QtdeMult()
{
    // Written as a negated comparison so that NaN also becomes 1. The field itself is changed, so
    // callers see the corrected quantity afterwards.
    if (!(Qtde > 0))
        Qtde = 1;
    if (!(UveMult > 0))
        UveMult = 1;
    return Qtde * UveMult;
}

double TPoliticaCusto::FreteTotal()
{
    // The per-unit figure comes from the inner object, which receives this object's values in
    // CustoCompra. Call that first, or this and the other component totals use the inner object's
    // earlier values.
    return fpeCusto_->FreteUnitario() * QtdeMult();
}

double TPoliticaCusto::IPITotal()
{
    return fpeCusto_->IPIUnitario() * QtdeMult();
}

double TPoliticaCusto::STTotal()
{
    return fpeCusto_->STUnitario() * QtdeMult();
}

double TPoliticaCusto::OutrasDespTotal()
{
    return fpeCusto_->OutrasDespUnitario() * QtdeMult();
}

double TPoliticaCusto::OutrasDespFornTotal()
{
    return fpeCusto_->OutrasDespFornUnitario() * QtdeMult();
}

double TPoliticaCusto::AdicionalTotal(int posicao)
{
    return fpeCusto_->AdicionalUnitario(posicao) * QtdeMult();
}

double TPoliticaCusto::CustoCompra()
{
    TFPECusto &f = *fpeCusto_;
    f.VlMercadoria = VlMercadoria;
    // A non-positive quantity is not copied, because it would make the per-unit division fail or
    // change sign; the inner object starts at 1, the same value QtdeMult substitutes.
    if (Qtde > 0)
        f.Qtde = Qtde;
    if (UveMult > 0)
        f.UveMult = UveMult;
    f.VlFrete = VlFrete;
    f.VlIPI = VlIPI;
    f.VlST = VlST;
    f.VlOutrasDesp = VlOutrasDesp;
    f.VlDespNRat = VlDespNRat;
    f.VlSeguro = VlSeguro;
    f.VlOutrasDespForn = VlOutrasDespForn;
    f.VlAdicional = VlAdicional;

    // With goods of 100, quantity 2 and multiplier 10, a fixed freight of 0.5 per unit adds 10 and
    // an IPI rate of 5% adds 5, giving 115.
    double custo = FreteTotal() + VlMercadoria + IPITotal() + STTotal() + OutrasDespTotal() +
                   OutrasDespFornTotal();
    for (int i = 1; i <= QtdeAdicionais; ++i)
        custo += AdicionalTotal(i);
    // These two are line amounts taken as given, with no supplier rate to replace them.
    custo += VlFreteConhecFrete - VlDesconto;
    return ArredondaPreco(custo);
}

double TPoliticaCusto::CustoContabil()
{
    // The purchase cost is recomputed on each call, so changed inputs are picked up and a value
    // set directly in the contabil_ object's CustoCompra is overwritten.
    contabil_->CustoCompra = CustoCompra();
    return contabil_->CustoContabil();
}
