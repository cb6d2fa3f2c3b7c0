#pragma once

// The cost arithmetic of an import proposal's items and the values proposed for its other
// expenses, apart from any screen: the pure formulas, then the few reads of the reference
// tables they take (freight zones, SISCOMEX fees, operation types, the company's values and
// its billing). A divisor of zero refuses the calculation with "Não é possível calcular: " +
// the value's caption + " igual a zero."; nothing is computed then.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace importacao {

// The cubage divisor of the chargeable weight.
constexpr double DivisorCubagem = 5000;
// The share of the product value paid as the monthly NIMB fee.
constexpr double FatorNimbMensal = 0.02096241;

// "Não é possível calcular: " + caption + " igual a zero." when `divisor` is zero.
void ConfereDivisor(double divisor, const QString &legenda);

// The weight the freight is charged on: the gross weight of the quantity or its cubage (volume
// ÷ 5000), whichever is greater.
double PesoTaxado(double qtde, double pesoUnitario, double volumeUnitario);
// The freight exchange rate with the PTAX spread.
double CambioFrete(double dolarFrete, double ptax);
// The zone's value with the fuel surcharge (%), rounded.
double FreteZona(double valorZona, double taxaFuel);
// The item's share of the proposal's origin fee, by value; 0 without a product value.
double TaxaOrigemItem(double valor, double valorProdutos, double taxaOrigem);
// The customs value: item value, freight, supplier fee and origin-fee share, rounded.
double ValorAduaneiroItem(double valor, double frete, double taxaForn, double taxaOrigemItem);
// The IPI base: item value, supplier fee, freight and import tax, rounded.
double BaseIPIItem(double valor, double taxaForn, double frete, double valorII);
// The item's SISCOMEX share: the fee of the proposal's additions in the freight currency.
double SiscomexItem(double valorSiscomex, double cambioFrete);

// ICMS computed by inside: the base holds the tax itself (sum ÷ (1 − rate ÷ 100)); "Vl.
// Outros" is what the item value exceeds the base by, never below 0.
struct TICMSPorDentro
{
    double Base = 0, Valor = 0, Outros = 0;
};
TICMSPorDentro ICMSPorDentro(double soma, double aliquota, double valorItem);

// A proposal operation type (pitop); a missing row reads as zeros.
struct TTipoOperacaoProposta
{
    int Codigo = 0;
    QString Descricao, Tipo;
    double Percentual = 0, PercentualPeso = 0, ValorMinimo = 0;
    int Periodo = 0;
};

// The item's storage: A (percentage of freight, value and fees) plus B (weight × quantity ×
// value per weight; the minimum in FOB currency when above it), 60 % added, in the freight
// currency. "Informe o Peso Bruto no cadastro do produto." without a unit weight.
struct TArmazenagemItem
{
    double PesoUnitario = 0, Qtde = 0, Frete = 0, Valor = 0, TaxaForn = 0, TaxaOrigem = 0,
           DolarFOB = 0, CambioFrete = 0;
};
double ArmazenagemItem(const TTipoOperacaoProposta &tipo, const TArmazenagemItem &item);

// The insurance of an item of a foreign supplier (0 otherwise): value plus fee P, freight F,
// two tenths on top and the taxes T, at 0,15 %; not rounded.
double SeguroItem(bool estrangeiro, double valorMaisTaxa, double frete, double tributos);

// The proposed expense values by operation type.
// "ARMAZENAGEM": A (percentage of the customs total in FOB) plus B (weight value, at least the
// minimum), 60 % added.
double DespesaArmazenagem(const TTipoOperacaoProposta &tipo, double valorAduaneiroTotal,
                          double dolarFOB, double pesoBruto);
// "TAXA_NIMB_MEN".
double DespesaNimbMensal(double valorProdutos, double cambioFrete);
// "TAXA_NIMB_TRI".
struct TValoresEmpresaProposta
{
    double Nimb = 0, NimbMaximo = 0, EstimativaProximoTrimestre = 0, CustoFixoMensal = 0;
};
double DespesaNimbTrimestral(double dolarFOB, double valorProposta,
                             const TValoresEmpresaProposta &empresa);
// "CUSTO_FIXO": the proposal's share of the fixed monthly cost by the last month's billing.
double DespesaCustoFixo(double valorProposta, double custoFixoMensal, double faturamento);

// The freight explanation ("Zona: " … "valor do frete: "), lines ended by "\r\n".
struct TOrigemFrete
{
    int Zona = 0;
    double Qtde = 0, PesoUnitario = 0, VolumeUnitario = 0, PesoTaxado = 0, ValorZona = 0,
           TaxaFuel = 0, CambioFrete = 0;
};
QString TextoOrigemFrete(const TOrigemFrete &o);
// The SISCOMEX table: one line per number of additions with its fee in reais and in the
// freight currency.
QString TextoSiscomex(const QList<QPair<int, double>> &tabela, double cambioFrete);

// --- Reads --------------------------------------------------------------------------------

// The supplier's freight zone (forn.fornzonacod; 0 without one).
int ZonaFreteFornecedor(int fornecedor);
// The packaging's gross weight per unit and its volume in cm³ (dimensions in metres), each
// rounded to four decimals; zeros when unknown.
struct TMedidasEmbalagem
{
    double Peso = 0, Volume = 0;
};
TMedidasEmbalagem MedidasEmbalagem(int produto, int embalagem);
// The value of the zone's band holding the weight, of a value above 0, the highest band
// winning; 0 when none.
double ValorZonaFrete(double pesoTaxado, int zona);
// The SISCOMEX fee for a number of additions (0 without a row), and the table up to 10.
double ValorSiscomex(int adicoes);
QList<QPair<int, double>> TabelaSiscomex();
// The operation type by code, and the storage row of a period.
std::optional<TTipoOperacaoProposta> TipoOperacaoProposta(int codigo);
TTipoOperacaoProposta ArmazenagemPeriodo(int periodo);
TValoresEmpresaProposta ValoresEmpresaProposta(int empresa);
// The company's billing of the last month (sd.vw_fat); 0 when none.
double FaturamentoUltimoMes(int empresa);

} // namespace importacao
