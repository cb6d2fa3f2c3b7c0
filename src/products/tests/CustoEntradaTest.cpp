#include "ProdutosTestSupport.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"

#include <functional>

namespace {

class CustoEntradaTest : public ProdutosTest
{
protected:
    void SetUp() override
    {
        ProdutosTest::SetUp();
        // Supplier 50's rates for product 10 in company 1: freight 10 % and ST 5 % of the goods,
        // IPI 1.5 and other expenses 2 per unit, supplier other expenses 1 %.
        ExecutaSQL(QStringLiteral(
            "insert into pro (procod, prodes) values (10, 'ARROZ'), (11, 'FEIJAO')"));
        ExecutaSQL(QStringLiteral(
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpefrete, "
            "fpefretetipovalor, fpeipi, fpeipitipovalor, fpest, fpesttipovalor, fpeoutrasdesp, "
            "fpeoutrasdesptipovalor, fpeoutrasdespforn, fpeoutrasdespforntipovalor) values "
            "(1, 50, 10, 'P', 10, 'P', 1.5, 'V', 5, 'P', 2, 'V', 1, 'P')"));
    }
};

// Invoice values of the line: goods 200 in 4 units; each component on the invoice differs from
// what the supplier's rates give.
void PreencheLinha(TPoliticaCusto &c)
{
    c.VlMercadoria = 200;
    c.Qtde = 4;
    c.UveMult = 1;
    c.VlFrete = 7;
    c.VlIPI = 3;
    c.VlST = 4;
    c.VlOutrasDesp = 1;
    c.VlSeguro = 0.5;
    c.VlDespNRat = 0.25;
    c.VlOutrasDespForn = 9;
}

} // namespace

// Each configuration flag takes its component from the invoice; off, from the supplier's rate.
TEST_F(CustoEntradaTest, FlagsDaConfiguracaoETaxasDoFornecedor)
{
    struct Caso
    {
        const char *flag;
        std::function<double(TPoliticaCusto &)> total;
        double pelaTaxa;
        double pelaNota;
    } casos[] = {
        {"confusafretecustoentr", [](TPoliticaCusto &c) { return c.FreteTotal(); }, 20, 7},
        {"confusaipicustoentr", [](TPoliticaCusto &c) { return c.IPITotal(); }, 6, 3},
        {"confusastcustoentr", [](TPoliticaCusto &c) { return c.STTotal(); }, 10, 4},
        {"confusaoutrasdespcustoentr", [](TPoliticaCusto &c) { return c.OutrasDespTotal(); }, 8,
         1.75},
        {"confusaoutrasdespforncustoentr",
         [](TPoliticaCusto &c) { return c.OutrasDespFornTotal(); }, 2, 9},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.flag);
        ExecutaSQL(QStringLiteral("update conf set %1 = 'N'").arg(QLatin1String(caso.flag)));
        {
            TPoliticaCusto c(10, 50);
            PreencheLinha(c);
            (void)c.CustoCompra();
            EXPECT_NEAR(caso.total(c), caso.pelaTaxa, 1e-9);
        }
        ExecutaSQL(QStringLiteral("update conf set %1 = 'S'").arg(QLatin1String(caso.flag)));
        TPoliticaCusto c(10, 50);
        PreencheLinha(c);
        (void)c.CustoCompra();
        EXPECT_NEAR(caso.total(c), caso.pelaNota, 1e-9);
    }

    // A value rate per unit counts quantity × multiplier: 1.5 × 4 × 6 = 36.
    ExecutaSQL(QStringLiteral("update conf set confusaipicustoentr = 'N'"));
    TPoliticaCusto m(10, 50);
    PreencheLinha(m);
    m.UveMult = 6;
    (void)m.CustoCompra();
    EXPECT_NEAR(m.IPITotal(), 36, 1e-9);
}

TEST_F(CustoEntradaTest, CodigoZeroNaoLeNadaESemLinhaDoFornecedorTaxaZero)
{
    // Product or supplier 0: the flags stay on, everything from the invoice.
    for (auto [produto, fornecedor] : {std::pair{0, 50}, std::pair{10, 0}}) {
        TPoliticaCusto c(produto, fornecedor);
        EXPECT_TRUE(c.FPECusto().UsaFreteNF);
        EXPECT_EQ(c.FPECusto().FpeFrete, 0);
        PreencheLinha(c);
        EXPECT_DOUBLE_EQ(c.CustoCompra(), 200 + 7 + 3 + 4 + 1.75 + 9);
    }
    // Another supplier without a row: the flags read 'N', the rates are 0.
    TPoliticaCusto c(10, 51);
    EXPECT_FALSE(c.FPECusto().UsaFreteNF);
    PreencheLinha(c);
    EXPECT_DOUBLE_EQ(c.CustoCompra(), 200);
}

// The flags and rates read once for many products cost every line as the one-product reads do,
// with no statement per line; a product not read, or another supplier, is read on its own.
TEST_F(CustoEntradaTest, TaxasLidasUmaVezParaMuitosProdutos)
{
    for (const char *flags : {"'N', 'N', 'N', 'N', 'N'", "'S', 'N', 'S', 'N', 'S'"}) {
        SCOPED_TRACE(flags);
        ExecutaSQL(QStringLiteral("update conf set (confusafretecustoentr, confusaipicustoentr, "
                                  "confusastcustoentr, confusaoutrasdespcustoentr, "
                                  "confusaoutrasdespforncustoentr) = (%1)")
                       .arg(QLatin1String(flags)));
        const TTaxasCustoFornecedor taxas(50, {10, 11, 10});
        for (int produto : {10, 11}) {
            TPoliticaCusto sozinha(produto, 50);
            const quint64 antes = dbvux().RoundTrips();
            TPoliticaCusto lida(produto, 50, taxas);
            EXPECT_EQ(dbvux().RoundTrips(), antes) << produto;
            PreencheLinha(sozinha);
            PreencheLinha(lida);
            EXPECT_DOUBLE_EQ(lida.CustoCompra(), sozinha.CustoCompra()) << produto;
            EXPECT_DOUBLE_EQ(lida.FreteTotal(), sozinha.FreteTotal()) << produto;
            EXPECT_DOUBLE_EQ(lida.OutrasDespFornTotal(), sozinha.OutrasDespFornTotal()) << produto;
        }
        const TTaxasCustoFornecedor outroProduto(50, {11});
        const TTaxasCustoFornecedor outroFornecedor(51, {10});
        for (const TTaxasCustoFornecedor *t : {&outroProduto, &outroFornecedor}) {
            const quint64 antes = dbvux().RoundTrips();
            TPoliticaCusto c(10, 50, *t);
            EXPECT_EQ(dbvux().RoundTrips(), antes + 1);
            EXPECT_EQ(c.FPECusto().FpeFrete, 10);
        }
    }
}

class CustoEntradaItemTest : public CustoEntradaTest
{
protected:
    void SetUp() override
    {
        CustoEntradaTest::SetUp();
        nfcod =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (1, 50) "
                                           "returning nfcod"))
                .AsInteger();
        ExecutaSQL(QStringLiteral(
                       "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivl, "
                       "nfivlfrete, nfivlipi, nfivlicmsst, nfivlicms, nfivlicmsefet, nfivlpis, "
                       "nfivlcofins, nfiaprovcredicms, nfiaprovcredpiscofins, nfiaprovcredipi) "
                       "values (:0, 1, 10, 4, 1, 200, 8, 6, 3, 24, 0, 3.3, 15.2, 'S', 'S', "
                       "'N')"),
                   nfcod);
        nf.SetDatabase(&dbvux());
        nf.SQL().SetText(QStringLiteral("select * from nf where nfcod = :0"));
        nfi.SetDatabase(&dbvux());
        nfi.SQL().SetText(QStringLiteral("select * from nfi where nfinfcod = :0"));
        dsNF.SetDataSet(&nf);
        dsNFI.SetDataSet(&nfi);
    }

    void AbreDataSets()
    {
        for (TQuery *q : {&nf, &nfi}) {
            q->Close();
            q->Params()[0].SetValue(Variant(nfcod));
            q->Open();
        }
    }

    int nfcod = 0;
    TQuery nf;
    TQuery nfi;
    TDataSource dsNF;
    TDataSource dsNFI;
};

// Flags all 'N': freight 20, IPI 6, ST 10, other expenses 8, supplier's 2 from the rates, on
// goods 200: purchase cost 246; the ICMS (24) and PIS/COFINS (18.5) credits are used, the IPI
// credit not: accounting cost 203.5.
TEST_F(CustoEntradaItemTest, TiposCRTEOutro)
{
    for (TDataSource *fonte : {static_cast<TDataSource *>(nullptr), &dsNF}) {
        SCOPED_TRACE(fonte ? "datasets" : "SQL");
        if (fonte)
            AbreDataSets();
        Variant r;
        CalculaCustoEntradaItem(fonte, &dsNFI, nfcod, 10, QLatin1Char('C'), 0, r);
        EXPECT_DOUBLE_EQ(r.AsFloat(), 246);
        CalculaCustoEntradaItem(fonte, &dsNFI, nfcod, 10, QLatin1Char('R'), 1, r);
        EXPECT_DOUBLE_EQ(r.AsFloat(), 203.5);
        CalculaCustoEntradaItem(fonte, &dsNFI, nfcod, 10, QLatin1Char('T'), 0, r);
        ASSERT_TRUE(r.IsArray());
        ASSERT_EQ(r.ArrayLength(), 2);
        EXPECT_DOUBLE_EQ(r[0].AsFloat(), 246);
        EXPECT_DOUBLE_EQ(r[1].AsFloat(), 203.5);
        Variant antes(QStringLiteral("intacto"));
        CalculaCustoEntradaItem(fonte, &dsNFI, nfcod, 10, QLatin1Char('X'), 0, antes);
        EXPECT_EQ(antes.AsString(), QStringLiteral("intacto"));
    }

    // A closed header data source: the line is read from the database.
    nf.Close();
    Variant r;
    CalculaCustoEntradaItem(&dsNF, &dsNFI, nfcod, 10, QLatin1Char('R'), 0, r);
    EXPECT_DOUBLE_EQ(r.AsFloat(), 203.5);

    // The effective ICMS credit counts on the dataset route only.
    ExecutaSQL(QStringLiteral("update nfi set nfivlicmsefet = 10"));
    AbreDataSets();
    CalculaCustoEntradaItem(&dsNF, &dsNFI, nfcod, 10, QLatin1Char('R'), 0, r);
    EXPECT_DOUBLE_EQ(r.AsFloat(), 246 - 10 - 18.5);
    CalculaCustoEntradaItem(nullptr, nullptr, nfcod, 10, QLatin1Char('R'), 0, r);
    EXPECT_DOUBLE_EQ(r.AsFloat(), 203.5);

    // No such invoice (no supplier: nothing read) or no line of the product (no rates for it):
    // every value reads 0.
    CalculaCustoEntradaItem(nullptr, nullptr, nfcod + 1, 10, QLatin1Char('T'), 0, r);
    EXPECT_DOUBLE_EQ(r[0].AsFloat(), 0);
    CalculaCustoEntradaItem(nullptr, nullptr, nfcod, 11, QLatin1Char('T'), 0, r);
    EXPECT_DOUBLE_EQ(r[1].AsFloat(), 0);
}
