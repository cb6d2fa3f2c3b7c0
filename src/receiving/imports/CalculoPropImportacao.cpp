/*
 * Turns an import proposal's quantities, rates and fees into item costs and expense values, and
 * reads the reference rows those formulas take. The formulas touch no database and keep no state:
 * a caller reads the rows with the functions of the second half and passes the values in. The
 * steps build on each other, since the taxed weight picks the freight band, the band's value gives
 * the freight, and the freight enters the customs value, the IPI base, storage and insurance. A
 * missing row reads as zeros or as no value, and a zero that ends up as a divisor is refused.
 */
#include "receiving/imports/CalculoPropImportacao.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "receiving/imports/ItemImportacao.h"

#include <cmath>

namespace importacao {

namespace {

const QString FormatoMil = QStringLiteral("#,##0.00");

// Integers plainly, other numbers with two decimals and the thousands point.
QString Numero(double v)
{
    // The bound keeps the cast to qint64 within range, so a whole number of 1e15 or more takes the
    // formatted branch. 24 prints as "24", while 4.8 goes through the two-decimal format.
    return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(qint64(v))
                                                    : FormatFloat(FormatoMil, v);
}

// The storage surcharge: 60 % on top of A + B.
double ComAcrescimoArmazenagem(double soma)
{
    return soma + 0.6 * soma;
}

} // namespace

void ConfereDivisor(double divisor, const QString &legenda)
{
    if (divisor == 0)
        throw Exception(QStringLiteral("Não é possível calcular: ") + legenda +
                        QStringLiteral(" igual a zero."));
}

// Ten units of 2 kg and 12000 cm³ weigh 20 gross and 10 × 12000 ÷ 5000 = 24 by cubage, so 24 is
// charged.
double PesoTaxado(double qtde, double pesoUnitario, double volumeUnitario)
{
    const double bruto = qtde * pesoUnitario, cubagem = qtde * (volumeUnitario / DivisorCubagem);
    return bruto > cubagem ? bruto : cubagem;
}

// `ptax` is a percentage added to the rate, not a rate itself: 5.00 with 2 gives 5.10. The result
// is not rounded, and it later serves as a divisor.
double CambioFrete(double dolarFrete, double ptax)
{
    return dolarFrete * ptax / 100 + dolarFrete;
}

double FreteZona(double valorZona, double taxaFuel)
{
    return RoundTo2(valorZona + taxaFuel * valorZona / 100);
}

// An item of 250 in products of 1000 takes 20 of a fee of 80. A zero product value gives 0 here
// instead of a refusal, so a proposal without values can still be calculated.
double TaxaOrigemItem(double valor, double valorProdutos, double taxaOrigem)
{
    return valorProdutos == 0 ? 0 : RoundTo2(valor / valorProdutos * taxaOrigem);
}

double ValorAduaneiroItem(double valor, double frete, double taxaForn, double taxaOrigemItem)
{
    return RoundTo2(valor + frete + taxaForn + taxaOrigemItem);
}

double BaseIPIItem(double valor, double taxaForn, double frete, double valorII)
{
    return RoundTo2(valor + taxaForn + frete + valorII);
}

double SiscomexItem(double valorSiscomex, double cambioFrete)
{
    ConfereDivisor(cambioFrete, QStringLiteral("Cambio Frete"));
    return RoundTo2(valorSiscomex / cambioFrete);
}

// A sum of 820 at 18 % is divided by 0.82, giving a base of 1000. The tax is taken from the base
// already rounded, so the two stored values agree. An item value of 1100 leaves 100 in Outros, one
// of 900 leaves 0. A rate of 100 makes the divisor zero and is refused.
TICMSPorDentro ICMSPorDentro(double soma, double aliquota, double valorItem)
{
    const double divisor = 1 - aliquota / 100;
    ConfereDivisor(divisor, QStringLiteral("100 - Alíq. ICMS"));
    TICMSPorDentro r;
    r.Base = RoundTo2(soma / divisor);
    r.Valor = ValorImposto(aliquota, r.Base);
    r.Outros = std::max(0.0, valorItem - r.Base);
    return r;
}

// With 1 %, 0.1 per weight unit, a minimum of 50, weight 2 × 10, freight plus value of 1000 and
// both rates at 5: A is 10, B is 2 and gives way to 50 ÷ 5 = 10, and 20 × 1.6 × 5 returns 160.
double ArmazenagemItem(const TTipoOperacaoProposta &tipo, const TArmazenagemItem &i)
{
    if (i.PesoUnitario == 0)
        throw Exception(QStringLiteral("Informe o Peso Bruto no cadastro do produto."));
    const double a = tipo.Percentual / 100 * (i.Frete + i.Valor + i.TaxaForn + i.TaxaOrigem);
    double b = i.PesoUnitario * i.Qtde * tipo.PercentualPeso;
    // The FOB rate is needed only when the minimum replaces the weight value, so a zero rate is
    // refused in this branch alone.
    if (tipo.ValorMinimo > b) {
        ConfereDivisor(i.DolarFOB, QStringLiteral("Cambio FOB"));
        b = tipo.ValorMinimo / i.DolarFOB;
    }
    return ComAcrescimoArmazenagem(a + b) * i.CambioFrete;
}

// The second tenth is taken on a sum that already holds the first, so P + F grows by 21 %, not 20
// %. With P 900, F 100 and taxes 200: x is 100, y is 110, and 1410 × 0.0015 gives 2.115.
double SeguroItem(bool estrangeiro, double valorMaisTaxa, double frete, double tributos)
{
    if (!estrangeiro)
        return 0;
    const double p = valorMaisTaxa, f = frete;
    const double x = (p + f) * 0.1;
    const double y = (p + f + x) * 0.1;
    return (p + f + x + y + tributos) * 0.0015;
}

// Unlike ArmazenagemItem, the minimum enters B without being divided by the FOB rate, since A is
// multiplied by that rate here. At 1 % of 1000 with a rate of 5, A is 50; a minimum of 50 above
// the weight value makes B 50, and the result is 160.
double DespesaArmazenagem(const TTipoOperacaoProposta &tipo, double valorAduaneiroTotal,
                          double dolarFOB, double pesoBruto)
{
    const double a = tipo.Percentual / 100 * (valorAduaneiroTotal * dolarFOB);
    const double b = std::max(tipo.PercentualPeso * pesoBruto, tipo.ValorMinimo);
    return ComAcrescimoArmazenagem(a + b);
}

double DespesaNimbMensal(double valorProdutos, double cambioFrete)
{
    return valorProdutos * cambioFrete * FatorNimbMensal;
}

// Grows with the gap between the maximum and the current NIMB value, and is 0 when they are equal.
// A company without a row has an estimate of zero and is refused here.
double DespesaNimbTrimestral(double dolarFOB, double valorProposta,
                             const TValoresEmpresaProposta &empresa)
{
    ConfereDivisor(empresa.EstimativaProximoTrimestre,
                   QStringLiteral("Estimativa do próximo trimestre"));
    return dolarFOB * valorProposta * (empresa.NimbMaximo - empresa.Nimb) /
           empresa.EstimativaProximoTrimestre / 0.8875;
}

double DespesaCustoFixo(double valorProposta, double custoFixoMensal, double faturamento)
{
    ConfereDivisor(faturamento, QStringLiteral("Faturamento do último mês"));
    return valorProposta * (custoFixoMensal / faturamento) / 100;
}

// Recomputes the freight from the zone value and the fuel surcharge without FreteZona's rounding,
// so the text may show a final value that differs in the last cent from a rounded one. The taxed
// weight is printed as given, not recomputed.
QString TextoOrigemFrete(const TOrigemFrete &o)
{
    ConfereDivisor(o.CambioFrete, QStringLiteral("Cambio Frete"));
    const double frete = o.ValorZona + o.TaxaFuel * o.ValorZona / 100;
    const QString fim = QStringLiteral("\r\n");
    return QStringLiteral("Zona: ") + QString::number(o.Zona) + fim +
           QStringLiteral("peso Bruto: ") + Numero(o.Qtde * o.PesoUnitario) + fim +
           QStringLiteral("Cubagem / fator: ") +
           Numero(o.Qtde * (o.VolumeUnitario / DivisorCubagem)) + fim +
           QStringLiteral("peso final: ") + Numero(o.PesoTaxado) + fim +
           QStringLiteral("valor da zona: ") + FloatToStr(o.ValorZona) + fim +
           QStringLiteral("Valor + taxa fuel: ") + Numero(frete) + fim +
           QStringLiteral("valor cambio ptax: ") + Numero(o.CambioFrete) + fim +
           QStringLiteral("valor do frete: ") + Numero(frete / o.CambioFrete) + fim;
}

// The rate is checked before the loop, so a zero rate is refused even with an empty table; an
// empty table with a valid rate gives an empty text.
QString TextoSiscomex(const QList<QPair<int, double>> &tabela, double cambioFrete)
{
    ConfereDivisor(cambioFrete, QStringLiteral("Cambio Frete"));
    QString texto;
    for (const auto &[adicao, valor] : tabela)
        texto += QStringLiteral(" Adição: ") + QString::number(adicao) +
                 QStringLiteral("  Valor R$: ") + FormatFloat(FormatoMil, valor) +
                 QStringLiteral("  Valor $: ") + FormatFloat(FormatoMil, valor / cambioFrete) +
                 QStringLiteral("\r\n");
    return texto;
}

// --- Reads ------------------------------------------------------------------------------------

int ZonaFreteFornecedor(int fornecedor)
{
    return RetornaValorSQL(QStringLiteral("select fornzonacod from forn where forparcod = :0"),
                           fornecedor)
        .AsInteger();
}

// Metres become centimetres before multiplying: 0.3 × 0.2 × 0.4 gives 24000 cm³. One null
// dimension makes the whole product null and the volume 0, leaving the gross weight to decide
// PesoTaxado. A weight of 0 makes ArmazenagemItem refuse the item.
TMedidasEmbalagem MedidasEmbalagem(int produto, int embalagem)
{
    const std::optional<Variant> l = RetornaLinhaSQL(
        QStringLiteral("select round(coalesce(uvepesobruto, 0)::numeric, 4)::float8, "
                       "round(coalesce((uvelargura * 100) * (uvealtura * 100) * "
                       "(uveprofundidade * 100), 0)::numeric, 4)::float8 from uve where "
                       "uveprocod = :0 and uvecod = :1"),
        VarArrayOf({produto, embalagem}));
    if (!l)
        return {};
    return {(*l)[0].AsFloat(), (*l)[1].AsFloat()};
}

// Both band limits are inclusive, so a weight on a limit shared by two bands matches both, and the
// higher zona_fretecod is taken.
double ValorZonaFrete(double pesoTaxado, int zona)
{
    // Among the zone's bands holding the weight with a value, the highest band.
    return RetornaValorSQL(QStringLiteral("select zona_fretevalor from zona_frete where "
                                          "zona_fretezonacod = :0 and cast(:1 as float8) between "
                                          "zona_fretepesoini and zona_fretepesofim and "
                                          "coalesce(zona_fretevalor, 0) > 0 order by "
                                          "zona_fretecod desc limit 1"),
                           VarArrayOf({zona, pesoTaxado}))
        .AsFloat();
}

double ValorSiscomex(int adicoes)
{
    return RetornaValorSQL(QStringLiteral("select sisvalor from siscomex where sisadicao = :0"),
                           adicoes)
        .AsFloat();
}

QList<QPair<int, double>> TabelaSiscomex()
{
    QList<QPair<int, double>> tabela;
    auto q = AbreConsultaSQL(QStringLiteral("select sisadicao, sisvalor from siscomex where "
                                            "sisadicao <= 10 order by sisadicao"));
    for (; !q->Eof(); q->Next())
        tabela.append({q->Fields(0).AsInteger(), q->Fields(1).AsFloat()});
    return tabela;
}

namespace {

// LeTipo reads these columns by position, so a change of order here must be made there too. The
// trailing space lets callers append their "where".
const QString SelectTipo =
    QStringLiteral("select pitopcod, coalesce(pitopdes, ''), coalesce(pitoptipo, ''), "
                   "coalesce(pitopperc, 0)::float8, coalesce(pitoppercpeso, 0)::float8, "
                   "coalesce(pitopvlmin, 0)::float8, coalesce(pitop_periodo_armazenagem, 0) "
                   "from pitop ");

TTipoOperacaoProposta LeTipo(const Variant &l)
{
    TTipoOperacaoProposta t;
    t.Codigo = l[0].AsInteger();
    t.Descricao = l[1].AsString();
    t.Tipo = l[2].AsString().trimmed();
    t.Percentual = l[3].AsFloat();
    t.PercentualPeso = l[4].AsFloat();
    t.ValorMinimo = l[5].AsFloat();
    t.Periodo = l[6].AsInteger();
    return t;
}

} // namespace

std::optional<TTipoOperacaoProposta> TipoOperacaoProposta(int codigo)
{
    const std::optional<Variant> l =
        RetornaLinhaSQL(SelectTipo + QStringLiteral("where pitopcod = :0"), codigo);
    if (!l)
        return std::nullopt;
    return LeTipo(*l);
}

// A period without a row gives a zeroed type instead of nullopt; ArmazenagemItem then yields 0,
// though it still demands a unit weight.
TTipoOperacaoProposta ArmazenagemPeriodo(int periodo)
{
    const std::optional<Variant> l =
        RetornaLinhaSQL(SelectTipo + QStringLiteral("where pitoptipo = 'ARMAZENAGEM' and "
                                                    "pitop_periodo_armazenagem = :0 order by "
                                                    "pitopcod limit 1"),
                        periodo);
    return l ? LeTipo(*l) : TTipoOperacaoProposta{};
}

// The columns fill the struct by position, so the select must keep the order of its fields.
TValoresEmpresaProposta ValoresEmpresaProposta(int empresa)
{
    const std::optional<Variant> l = RetornaLinhaSQL(
        QStringLiteral("select coalesce(empvlnimb, 0)::float8, coalesce(empvlnimbmax, 0)::float8, "
                       "coalesce(empvlestproxtrimestre, 0)::float8, "
                       "coalesce(empvlcustofixomensal, 0)::float8 from emp where empparcod = :0"),
        empresa);
    if (!l)
        return {};
    return {(*l)[0].AsFloat(), (*l)[1].AsFloat(), (*l)[2].AsFloat(), (*l)[3].AsFloat()};
}

// A rolling month ending today, both ends included, not the last calendar month. Without billing
// the sum is 0, which DespesaCustoFixo refuses as a divisor.
double FaturamentoUltimoMes(int empresa)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(sum(fat_vl), 0)::float8 from sd.vw_fat "
                                          "where fat_nf_dtemi between CURRENT_DATE - INTERVAL '1 "
                                          "months' and CURRENT_DATE and fat_emp_cod = :0"),
                           empresa)
        .AsFloat();
}

} // namespace importacao
