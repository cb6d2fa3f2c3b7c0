/*
 * Offers the price and cost policy objects as plain functions. For prices, the inputs are copied
 * into a TPoliticaPreco and six results are read back. For costs, CriaPoliticaCusto builds a
 * policy for the product and supplier and has it filled either from open datasets or by queries,
 * and CalculaCustoEntradaItem then asks it for the kind of cost wanted. No state is kept here
 * between calls.
 */
#include "products/EventosPreco.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"

// The inputs are all of one type, so the compiler cannot notice two that are swapped; callers must
// follow the declared order exactly. They are taken by value, so a caller may pass the same
// variable as an input and as an output.
void CalculaIndicadoresPreco(double &percPisCofins, double &vlPMZ, double &vlPrecoIdeal,
                             double &percMargemFuturo, double &percMargemAtual,
                             double &vlPrecoFinalIdeal, double percPis, double percCofins,
                             double vlCustoContabil, double percComissao, double percComercial,
                             double percFreteSaida, double percICMS, double percDespFixa,
                             double percMargemIdeal, double vlPrecoFuturo, double vlPrecoAtual,
                             double percIRPJ, double percCSLL, double percIBSMun,
                             double percRedIBSMun, double percIBSUF, double percRedIBSUF,
                             double percCBS, double percRedCBS)
{
    TPoliticaPreco p;
    p.Impostos().PercPis = percPis;
    p.Impostos().PercCofins = percCofins;
    p.VlCustoContabil = vlCustoContabil;
    p.DespesasVenda().PercComissao = percComissao;
    p.DespesasVenda().PercComercial = percComercial;
    p.DespesasVenda().PercFreteSaida = percFreteSaida;
    p.Impostos().PercICMS = percICMS;
    p.Previsao().PercDespFixa = percDespFixa;
    p.PercMargemIdeal = percMargemIdeal;
    p.VlPrecoFuturo = vlPrecoFuturo;
    p.VlPrecoAtual = vlPrecoAtual;
    p.Previsao().PercIRPJ = percIRPJ;
    p.Previsao().PercCSLL = percCSLL;
    p.Impostos().PercIBSMun = percIBSMun;
    p.Impostos().PercRedIBSMun = percRedIBSMun;
    p.Impostos().PercIBSUF = percIBSUF;
    p.Impostos().PercRedIBSUF = percRedIBSUF;
    p.Impostos().PercCBS = percCBS;
    p.Impostos().PercRedCBS = percRedCBS;

    // Every result is computed before any output is written, so a division error leaves the
    // caller's variables as they were.
    const double r1 = p.Impostos().PercPisCofins();
    // The results are derived from the fields set above, so every input has to be assigned before
    // the first of these calls.
    const double r2 = p.VlPMZ();
    const double r3 = p.VlPrecoIdealMG();
    const double r4 = p.PercMargemFuturo();
    const double r5 = p.PercMargemAtual();
    const double r6 = p.VlPrecoFinalIdeal();
    percPisCofins = r1;
    vlPMZ = r2;
    vlPrecoIdeal = r3;
    percMargemFuturo = r4;
    percMargemAtual = r5;
    vlPrecoFinalIdeal = r6;
}

namespace {

// A null source, a source without a dataset and a closed dataset all give false, which sends
// CriaPoliticaCusto to the database.
bool DataSourceAberto(TDataSource *ds)
{
    return ds && ds->DataSet() && ds->DataSet()->Active();
}

} // namespace

// Only dsNF is tested. When it is open, dsNFI must also have an open dataset standing on the
// wanted line, and nfcod and uvecod are not used; procod still goes to the policy, so it must be
// the product of that line. The caller owns the returned policy.
std::unique_ptr<TPoliticaCusto> CriaPoliticaCusto(TDataSource *dsNF, TDataSource *dsNFI, int nfcod,
                                                  int procod, int uvecod,
                                                  const TTaxasCustoFornecedor *taxas)
{
    std::unique_ptr<TPoliticaCusto> politica;
    if (DataSourceAberto(dsNF)) {
        const int fornecedor = dsNF->DataSet()->FieldByName(QStringLiteral("nfparcod")).AsInteger();
        politica = taxas ? std::make_unique<TPoliticaCusto>(procod, fornecedor, *taxas)
                         : std::make_unique<TPoliticaCusto>(procod, fornecedor);
        CarregaCustoDosDataSets(*politica, dsNFI);
    } else {
        const int fornecedor =
            RetornaValorSQL(QStringLiteral("select nfparcod from nf where nfcod = :0"),
                            Variant(nfcod))
                .AsInteger();
        politica = taxas ? std::make_unique<TPoliticaCusto>(procod, fornecedor, *taxas)
                         : std::make_unique<TPoliticaCusto>(procod, fornecedor);
        CarregaCustoPorSQL(*politica, nfcod, procod, uvecod);
    }
    return politica;
}

// Reads the current record without moving the cursor, so the caller positions the dataset first.
// dsNFI and its dataset must not be null, as they are used without a test.
void CarregaCustoDosDataSets(TPoliticaCusto &politica, TDataSource *dsNFI)
{
    TDataSet &q = *dsNFI->DataSet();
    auto valor = [&q](const char *campo) { return q.FieldByName(QLatin1String(campo)).AsFloat(); };
    // Only an exact "S" turns a credit on; an empty value, "N" or a lowercase "s" leaves it off.
    auto sim = [&q](const char *campo) {
        return q.FieldByName(QLatin1String(campo)).AsString() == QLatin1String("S");
    };
    politica.VlMercadoria = valor("nfivl");
    politica.VlFrete = valor("nfivlfrete");
    politica.VlSeguro = valor("nfivlseguro");
    politica.VlDesconto = valor("nfivldesc");
    politica.UveMult = valor("nfiuvemult");
    politica.Qtde = valor("nfiqtde");
    politica.VlIPI = valor("nfivlipi");
    // The IPI of the line is passed twice, once as a cost and once as a possible credit; the flag
    // from nfiaprovcredipi is set separately below.
    politica.SetVlCredIPI(valor("nfivlipi"));
    politica.VlOutrasDesp = valor("nfivloutrasdesp");
    politica.VlDespNRat = valor("nfivldespnrat");
    politica.VlST = valor("nfivlicmsst");
    politica.SetVlCredICMS(valor("nfivlicms"));
    politica.SetVlCredICMSEfet(valor("nfivlicmsefet"));
    // PIS and COFINS enter as one credit: 16.50 and 76.00 are passed as 92.50.
    politica.SetVlCredPisCofins(valor("nfivlpis") + valor("nfivlcofins"));
    politica.VlFreteConhecFrete = valor("nfivlfreteconhecfrete");
    politica.VlOutrasDespForn = valor("nfivloutrasdespforn");
    politica.SetAproveitaCredICMS(sim("nfiaprovcredicms"));
    politica.SetAproveitaCredPisCofins(sim("nfiaprovcredpiscofins"));
    politica.SetAproveitaCredIPI(sim("nfiaprovcredipi"));
}

// Reads one invoice line of the current company in a single query. The values are then taken by
// position, so the select list and the indexes below must change together: 0 is nfivl, 4 is
// nfiuvemult, 11 and 12 are PIS and COFINS, and 17 is nfiaprovcredipi.
void CarregaCustoPorSQL(TPoliticaCusto &politica, int nfcod, int procod, int uvecod)
{
    // A product may sit on several lines of one invoice, one per packaging: with the packaging
    // given, the line is that one.
    QString sql =
        QStringLiteral("select nfivl, nfivlfrete, nfivlseguro, nfivldesc, nfiuvemult, nfiqtde, "
                       "nfivlipi, nfivloutrasdesp, nfivldespnrat, nfivlicmsst, nfivlicms, "
                       "nfivlpis, nfivlcofins, nfivlfreteconhecfrete, nfivloutrasdespforn, "
                       "nfiaprovcredicms, nfiaprovcredpiscofins, nfiaprovcredipi "
                       "from nfi join nf on nfinfcod = nfcod "
                       "where nfcod = :0 and nfiprocod = :1 and nfempparcod = :2");
    Variant parametros =
        VarArrayOf({Variant(nfcod), Variant(procod), Variant(Sessao.CodigoEmpresa)});
    // The extra condition and its value are added together, because parameters are matched by
    // position: :3 needs a fourth element in the array. With uvecod 0 both stay at three.
    if (uvecod > 0) {
        sql += QStringLiteral(" and nfiuvecod = :3");
        parametros = VarArrayOf(
            {Variant(nfcod), Variant(procod), Variant(Sessao.CodigoEmpresa), Variant(uvecod)});
    }
    const Variant linha = RetornaValorSQL(sql, parametros);
    auto valor = [&linha](int i) { return linha[i].AsFloat(); };
    auto sim = [&linha](int i) { return linha[i].AsString() == QLatin1String("S"); };
    politica.VlMercadoria = valor(0);
    politica.VlFrete = valor(1);
    politica.VlSeguro = valor(2);
    politica.VlDesconto = valor(3);
    politica.UveMult = valor(4);
    politica.Qtde = valor(5);
    politica.VlIPI = valor(6);
    politica.SetVlCredIPI(valor(6));
    politica.VlOutrasDesp = valor(7);
    politica.VlDespNRat = valor(8);
    politica.VlST = valor(9);
    politica.SetVlCredICMS(valor(10));
    politica.SetVlCredPisCofins(valor(11) + valor(12));
    politica.VlFreteConhecFrete = valor(13);
    politica.VlOutrasDespForn = valor(14);
    politica.SetAproveitaCredICMS(sim(15));
    politica.SetAproveitaCredPisCofins(sim(16));
    politica.SetAproveitaCredIPI(sim(17));
}

// The policy is built before the kind is looked at, so the line is loaded even for a kind that
// leaves the result alone.
void CalculaCustoEntradaItem(TDataSource *dsNF, TDataSource *dsNFI, int nfcod, int procod,
                             QChar tipo, int flag, Variant &resultado, int uvecod,
                             const TTaxasCustoFornecedor *taxas)
{
    Q_UNUSED(flag);
    std::unique_ptr<TPoliticaCusto> politica =
        CriaPoliticaCusto(dsNF, dsNFI, nfcod, procod, uvecod, taxas);
    if (tipo == QLatin1Char('C'))
        resultado = Variant(politica->CustoCompra());
    else if (tipo == QLatin1Char('R'))
        resultado = Variant(politica->CustoContabil());
    else if (tipo == QLatin1Char('T')) {
        // Both costs come from the same policy, so the line is loaded once for the two. A purchase
        // cost of 10.50 and an accounting cost of 9.80 give [10.50, 9.80].
        const double compra = politica->CustoCompra();
        resultado = VarArrayOf({Variant(compra), Variant(politica->CustoContabil())});
    }
}
