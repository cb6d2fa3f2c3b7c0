/*
 * Runs one stock transfer item through CalculaTributosItemTransferencia under a table of tax
 * settings and checks the ICMS, IPI, ST, PIS and COFINS figures that come back. Each table row
 * starts from the same base line, changes just the fields its case needs, and lists the expected
 * amounts. Quantity and price stay fixed, so a difference between two rows comes from the tax
 * fields alone.
 */
#include "stock/TributosTransferencia.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 10 packages of 6 units at 2,00: value 120,00; ICMS 18 %, CFOP and CST of the group.
TLinhaTributacaoTransferencia LinhaBase()
{
    TLinhaTributacaoTransferencia l;
    l.Cfop = QStringLiteral("5152");
    l.Cst = QStringLiteral("00");
    l.AliqIcms = 18;
    l.OpnfSta = QStringLiteral("G");
    l.IpiCst = QStringLiteral("53");
    l.PisCst = QStringLiteral("50");
    l.CBenef = QStringLiteral("SP000001");
    return l;
}

TEST(TributosTransferenciaTest, CasosComoTabela)
{
    struct TCaso
    {
        const char *nome;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // with a capture would not compile here.
        void (*ajusta)(TLinhaTributacaoTransferencia &);
        double bc, icms, isento, outros, ipi, bcst, st, pis, cofins;
    };
    const std::vector<TCaso> casos = {
        {"base cheia", [](TLinhaTributacaoTransferencia &) {}, 120, 21.6, 0, 0, 0, 0, 0, 0, 0},
        {"isento", [](TLinhaTributacaoTransferencia &l) { l.Isento = QStringLiteral("S"); }, 0, 0,
         120, 0, 0, 0, 0, 0, 0},
        {"pauta vence a reducao",
         [](TLinhaTributacaoTransferencia &l) {
             // The fixed price applies per package: 10 × 3 = 30 is the base, 30 × 18 % = 5,4 the
             // tax, and the remaining 90 goes to outros. Had the reduction been used, the base
             // would be 60.
             l.Pauta = 3;
             l.PercRbcIcms = 50;
         },
         30, 5.4, 0, 90, 0, 0, 0, 0, 0},
        {"reducao sem pauta", [](TLinhaTributacaoTransferencia &l) { l.PercRbcIcms = 60; }, 72,
         12.96, 0, 48, 0, 0, 0, 0, 0},
        {"G sem IPI nem ST",
         [](TLinhaTributacaoTransferencia &l) {
             // Operation G ignores these rates, so IPI and ST stay at zero even though they are
             // filled in.
             l.PercIpi = 10;
             l.AliqIcmsRet = 18;
             l.AliqIva = 40;
         },
         120, 21.6, 0, 0, 0, 0, 0, 0, 0},
        // (120 + 12) × 1,4 = 184,8; 184,8 × 18 % − 21,6 = 11,664.
        {"GC com IVA",
         [](TLinhaTributacaoTransferencia &l) {
             l.OpnfSta = QStringLiteral("GC");
             l.PercIpi = 10;
             l.AliqIcmsRet = 18;
             l.AliqIva = 40;
         },
         120, 21.6, 0, 0, 12, 184.8, 11.664, 0, 0},
        // 10 × 20 × 1,4 = 280; 280 × 18 % − 21,6 = 28,8.
        {"C com pauta de ST",
         [](TLinhaTributacaoTransferencia &l) {
             l.OpnfSta = QStringLiteral("C");
             l.AliqIcmsRet = 18;
             l.AliqIva = 40;
             l.PautaRet = 20;
         },
         120, 21.6, 0, 0, 0, 280, 28.8, 0, 0},
        // ST base reduced to 50 %: 60 × 1,4 = 84; 84 × 18 % − 21,6 = −6,48.
        {"GC com reducao de ST",
         [](TLinhaTributacaoTransferencia &l) {
             // The negative ST is expected as it stands, not raised to zero.
             l.OpnfSta = QStringLiteral("GC");
             l.AliqIcmsRet = 18;
             l.AliqIva = 40;
             l.PercRbcIcmsRet = 50;
         },
         120, 21.6, 0, 0, 0, 84, -6.48, 0, 0},
        {"PIS e COFINS por aliquota",
         [](TLinhaTributacaoTransferencia &l) {
             l.PisAliq = 1.65;
             l.CofinsAliq = 7.6;
         },
         120, 21.6, 0, 0, 0, 0, 0, 1.98, 9.12},
        // Guides: 12 × 10 / 100 and 7,77 × 10 / 100 (two decimals, 0,777 → 0,78).
        {"PIS e COFINS por pauta",
         [](TLinhaTributacaoTransferencia &l) {
             l.PisAliq = 1.65;
             // Both a rate and a fixed price are set, so 1,2 instead of 1,98 shows that the fixed
             // price wins.
             l.PisVlPauta = 12;
             l.CofinsAliq = 7.6;
             l.CofinsVlPauta = 7.77;
         },
         120, 21.6, 0, 0, 0, 0, 0, 1.2, 0.78},
        // Four decimals: 120 × 33,33 % = 39,996; × 18 % = 7,19928 → 7,1993.
        {"quatro casas", [](TLinhaTributacaoTransferencia &l) { l.PercRbcIcms = 33.33; }, 39.996,
         7.1993, 0, 80.004, 0, 0, 0, 0, 0},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy for each case keeps one case's changes out of the next.
        TLinhaTributacaoTransferencia l = LinhaBase();
        c.ajusta(l);
        const TTributosItemTransferencia t = CalculaTributosItemTransferencia(l, 10, 6, 2);
        EXPECT_DOUBLE_EQ(t.nfivl, 120);
        EXPECT_DOUBLE_EQ(t.nfivlunit, 12);
        EXPECT_DOUBLE_EQ(t.nfipvltabunit, 2);
        // The tolerance only absorbs floating-point noise; an unrounded 7,19928 would still fail
        // against 7,1993.
        EXPECT_NEAR(t.nfibcicms, c.bc, 1e-9);
        EXPECT_NEAR(t.nfivlicms, c.icms, 1e-9);
        EXPECT_NEAR(t.nfivlisento, c.isento, 1e-9);
        EXPECT_NEAR(t.nfivloutros, c.outros, 1e-9);
        EXPECT_NEAR(t.nfivlipi, c.ipi, 1e-9);
        EXPECT_NEAR(t.nfibcicmsst, c.bcst, 1e-9);
        EXPECT_NEAR(t.nfivlicmsst, c.st, 1e-9);
        EXPECT_NEAR(t.nfivlpis, c.pis, 1e-9);
        EXPECT_NEAR(t.nfivlcofins, c.cofins, 1e-9);
        // The rate is copied even where operation G leaves the IPI value at zero.
        EXPECT_DOUBLE_EQ(t.nfialiqipi, l.PercIpi); // for every operation
        EXPECT_EQ(t.nficfopcod, QStringLiteral("5152"));
        EXPECT_EQ(t.nficstpiscofinscod, QStringLiteral("50"));
        EXPECT_EQ(t.nficbenef, QStringLiteral("SP000001"));
    }
}

} // namespace
