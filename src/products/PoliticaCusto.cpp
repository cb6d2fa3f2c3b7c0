#include "products/PoliticaCusto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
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
    return CustoCompra - (AproveitaCredICMS ? CredICMSDeduzido() : 0) -
           (AproveitaCredPisCofins ? CredPisCofinsDeduzido() : 0) -
           (AproveitaCredIPI ? CredIPIDeduzido() : 0);
}

// ---- TFPECusto ----

TFPECusto::TFPECusto(int codProduto, int codFornecedor) : CodProduto(codProduto)
{
    if (codProduto <= 0 || codFornecedor <= 0)
        return;
    const Variant flags = RetornaValorSQL(
        QStringLiteral("select confusafretecustoentr, confusaipicustoentr, confusastcustoentr, "
                       "confusaoutrasdespcustoentr, confusaoutrasdespforncustoentr "
                       "from conf where confempparcod = :0"),
        Variant(Sessao.CodigoEmpresa));
    auto sim = [&flags](int i) { return flags[i].AsString() == QLatin1String("S"); };
    UsaFreteNF = sim(0);
    UsaIPINF = sim(1);
    UsaSTNF = sim(2);
    UsaOutrasDespNF = sim(3);
    UsaOutrasDespFornNF = sim(4);

    const Variant fpe = RetornaValorSQL(
        QStringLiteral("select fpeforparcod, fpefrete, fpeipi, fpest, fpeoutrasdesp, "
                       "fpeoutrasdespforn, fpefretetipovalor, fpeipitipovalor, fpesttipovalor, "
                       "fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor "
                       "from fpe where fpeforparcod = :0 and fpeempparcod = :1 "
                       "and fpeprocod = :2"),
        VarArrayOf({Variant(codFornecedor), Variant(Sessao.CodigoEmpresa), Variant(codProduto)}));
    if (fpe[0].AsInteger() > 0) {
        FpeFrete = fpe[1].AsFloat();
        FpeIPI = fpe[2].AsFloat();
        FpeST = fpe[3].AsFloat();
        FpeOutrasDesp = fpe[4].AsFloat();
        FpeOutrasDespForn = fpe[5].AsFloat();
        FpeFreteTipoValor = fpe[6].AsString();
        FpeIPITipoValor = fpe[7].AsString();
        FpeSTTipoValor = fpe[8].AsString();
        FpeOutrasDespTipoValor = fpe[9].AsString();
        FpeOutrasDespFornTipoValor = fpe[10].AsString();
    }
}

double TFPECusto::Unidades() const
{
    const double n = Qtde * UveMult;
    if (n == 0)
        throw EDivisaoPrecoPorZero(QStringLiteral(
            "Divisão por zero no cálculo do custo: a quantidade vezes o multiplicador é zero."));
    return n;
}

double TFPECusto::Componente(bool usaNF, double valorNF, double taxa, const QString &tipo) const
{
    const double n = Unidades();
    if (usaNF)
        return valorNF / n;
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
    return Componente(false, 0, FpeOutrasDesp, FpeOutrasDespTipoValor);
}

double TFPECusto::OutrasDespFornUnitario() const
{
    return Componente(UsaOutrasDespFornNF, VlOutrasDespForn, FpeOutrasDespForn,
                      FpeOutrasDespFornTipoValor);
}

double TFPECusto::AdicionalUnitario(int posicao) const
{
    return VlAdicional.at(posicao) / Unidades();
}

// ---- TPoliticaCusto ----

TPoliticaCusto::TPoliticaCusto(int codProduto, int codFornecedor)
    : CodProduto(codProduto)
    , contabil_(std::make_unique<TPoliticaCustoContabil>())
    , fpeCusto_(std::make_unique<TFPECusto>(codProduto, codFornecedor))
{
}

TPoliticaCusto::~TPoliticaCusto() = default;

double TPoliticaCusto::QtdeMult()
{
    if (!(Qtde > 0))
        Qtde = 1;
    if (!(UveMult > 0))
        UveMult = 1;
    return Qtde * UveMult;
}

double TPoliticaCusto::FreteTotal()
{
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

    double custo = FreteTotal() + VlMercadoria + IPITotal() + STTotal() + OutrasDespTotal() +
                   OutrasDespFornTotal();
    for (int i = 1; i <= QtdeAdicionais; ++i)
        custo += AdicionalTotal(i);
    custo += VlFreteConhecFrete - VlDesconto;
    return ArredondaPreco(custo);
}

double TPoliticaCusto::CustoContabil()
{
    contabil_->CustoCompra = CustoCompra();
    return contabil_->CustoContabil();
}
