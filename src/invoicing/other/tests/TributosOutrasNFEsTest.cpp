// The item taxes of "Saída de Outras NFs": the tax row read for operation, product, company and
// partner, the refusals before an item is written, the proposal and the recalculations.
#include "invoicing/other/TributosOutrasNFEs.h"
#include "../../tests/FaturamentoTestSupport.h"
#include "platform/rtl/MathUtils.h"

#include <vector>

using namespace faturamento_teste;

namespace {

// Gives each test one company in GO with its own small set of tax rules, so a case can tell from
// the CFOP and ICMS rate alone which rule supplied the row. ClienteSP stands for a sale to another
// state, and ClienteMT for a state without a price list.
class TributosOutrasNFEsTest : public FaturamentoTest
{
protected:
    static constexpr int Forcada = 7211; // forces groups and CFOPs
    static constexpr int Regime = 7301;
    static constexpr int ClienteSP = 7005;
    static constexpr int ClienteMT = 7006; // no price list of the company for MT
    static constexpr int ProNcm = 7401, ProRegraProduto = 7402, ProSemRegra = 7403,
                         ProSemNcm = 7404;

    // The base set-up has to run first, because the statements below update the company and
    // products it works with. The SQL texts repeat the constants above as literals, so a changed
    // code must be changed in both places.
    void SetUp() override
    {
        FaturamentoTest::SetUp();
        // Old product rules, the regime's NCM rules and the company's price lists are deleted
        // first, leaving only the rules written here to decide a case. Rows come before those that
        // name them: towns before partners, CFOPs before groups, groups before rules. The upsert
        // of gt refreshes the rate and CFOP, the two values the cases compare.
        for (const char *sql : {
                 "delete from tribpro",
                 "delete from trib where tribregtribcod = 7301",
                 "delete from lp where lpempparcod = 7001",
                 "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', "
                 "'GO'), (3550308, 'SAO PAULO', 'SP'), (5103403, 'CUIABA', 'MT') on conflict do "
                 "nothing",
                 "insert into par (parcod, pardes, parmuncod) values (7005, 'CLIENTE SP', "
                 "3550308), (7006, 'CLIENTE MT', 5103403) on conflict do nothing",
                 "update par set parmuncod = 5208707 where parcod in (7001, 7002)",
                 "insert into regtrib (regtribcod, regtribdes) values (7301, 'NORMAL') on "
                 "conflict do nothing",
                 "update emp set empregtribcod = 7301 where empparcod = 7001",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'V'), (6102, "
                 "'S', 'V'), (5405, 'S', 'V'), (5910, 'S', 'B'), (5949, 'S', 'O'), (6949, 'S', "
                 "'O') on conflict do nothing",
                 "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (7321, "
                 "'INTERNA', 18, 5102, '00'), (7322, 'INTERESTADUAL', 12, 6102, '00'), (7323, "
                 "'PRODUTO', 7, 5405, '60'), (7324, 'FORCADA DENTRO', 4, 5910, '40'), (7325, "
                 "'FORCADA FORA', 2, 5910, '41') on conflict (gtcod) do update set gtaliqicms = "
                 "excluded.gtaliqicms, gtcfopcod = excluded.gtcfopcod",
                 "insert into lp (lpdes, lpuf, lpempparcod) values ('GO', 'GO', 7001), ('SP', "
                 "'SP', 7001)",
                 "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                 "values (7301, 'GO', 'GO', '12345678', 7321), (7301, 'GO', 'SP', '12345678', "
                 "7322)",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // Both forced groups carry CFOP 5910, while the forced CFOPs are 5949 inside the state and
        // 6949 outside. A result of 5910 therefore shows that the group's own CFOP was used.
        Operacao(Forcada, "S", "G",
                 "opnfgt = 'S', opnfgtcode = 7324, opnfgtcodi = 7325, opnfcfop = 'S', "
                 "opnfcfopcode = 5949, opnfcfopcodi = 6949");
        for (int p : {ProNcm, ProRegraProduto, ProSemRegra, ProSemNcm})
            Produto(p, {1});
        // 7401 and 7402 share the NCM that has rules, 7403 gets one that no rule mentions, and
        // 7404 has none.
        ExecutaSQL(QStringLiteral("update pro set proncm = case procod when 7403 then "
                                  "'99999999' when 7404 then null else '12345678' end "
                                  "where procod between 7401 and 7404"));
        // For GO to GO, product 7402 now matches two rules: this one (group 7323, 7 %, 5405) and
        // its NCM's (group 7321, 18 %, 5102). The differing values show which one wins.
        ExecutaSQL(QStringLiteral("insert into tribpro (tribproprocod, tribproregtribcod, "
                                  "tribprouforig, tribproufdest, tribprogtcod) values (7402, "
                                  "7301, 'GO', 'GO', 7323)"));
    }
};

TEST_F(TributosOutrasNFEsTest, LinhaEConferenciaPorOperacaoProdutoEParceiro)
{
    struct TCaso
    {
        const char *nome;
        int operacao, produto, parceiro;
        // An empty text differs from nullptr: the row exists, but no group gave it a CFOP.
        const char *cfop; // nullptr: no row
        double aliq;
        // A nullptr here selects the semNcm text, which the test compares in full.
        const char *recusa; // "" when the item passes
    };
    const QString semNcm = QStringLiteral("Tributação não cadastrada para esse produto.\r\n"
                                          " NCM: 99999999!");
    // With the forced operation, product 7403 has no NCM rule: it still takes the forced group's 4
    // %, but its CFOP stays at the group's 5910 instead of becoming 5949. Under Venda the same
    // product gets a row with rate 0 and is refused for its NCM.
    const std::vector<TCaso> casos = {
        {"regra NCM dentro do estado", Venda, ProNcm, Cliente, "5102", 18, ""},
        {"regra NCM para outro estado", Venda, ProNcm, ClienteSP, "6102", 12, ""},
        {"regra do produto vence a do NCM", Venda, ProRegraProduto, Cliente, "5405", 7, ""},
        {"sem tabela do estado do parceiro", Venda, ProNcm, ClienteMT, nullptr, 0,
         "Não foi possível encontrar dados de tributação para esse produto!"},
        {"grupo e CFOP forcados dentro", Forcada, ProNcm, Cliente, "5949", 4, ""},
        {"grupo e CFOP forcados fora", Forcada, ProNcm, ClienteSP, "6949", 2, ""},
        {"CFOP forcado sem regra NCM fica o do grupo", Forcada, ProSemRegra, Cliente, "5910", 4,
         ""},
        {"sem grupo", Venda, ProSemRegra, Cliente, "", 0, nullptr},
        {"sem NCM", Venda, ProSemNcm, Cliente, "", 0, "NCM não cadastrado para o produto!"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        const auto l = LeTributacaoOutrasNFEs(c.operacao, c.produto, Empresa, c.parceiro, 4);
        // A mismatch here ends the whole test, so the cases after it are not run.
        ASSERT_EQ(l.has_value(), c.cfop != nullptr);
        if (l) {
            EXPECT_EQ(l->Cfop, QString::fromUtf8(c.cfop));
            EXPECT_DOUBLE_EQ(l->AliqIcms, c.aliq);
        }
        // The check reads the data by itself, so it is also asked when there was no row.
        EXPECT_EQ(ConfereDadosTributacaoOutrasNFEs(c.operacao, c.produto, Empresa, c.parceiro),
                  c.recusa ? QString::fromUtf8(c.recusa) : semNcm);
    }
    // A company without regime is told so before the missing group.
    ExecutaSQL(QStringLiteral("update emp set empregtribcod = null where empparcod = :0"), Empresa);
    // ProSemRegra would otherwise give the missing group message, which proves the order of the
    // checks. Only the start is compared, as the text goes on after the company's code. Clearing
    // the regime must stay after the loop, whose cases need it.
    EXPECT_TRUE(ConfereDadosTributacaoOutrasNFEs(Venda, ProSemRegra, Empresa, Cliente)
                    .startsWith(QStringLiteral("Regime de Tributação não cadastrado para "
                                               "empresa: \r\n7001 - ")));
}

// 4 packages of 6 units at 2,50: item value 60,00.
TEST(TributosOutrasNFEsCalculo, PropostaERecalculo)
{
    struct TCaso
    {
        const char *nome;
        // A plain function pointer, so the adjustments below must be lambdas without captures.
        void (*ajusta)(TLinhaTributacaoOutrasNFEs &);
        double bc, icms, ipi, bcst, st;
    };
    // Pauta replaces the item value as the base and counts packages, not units: 4 × 2,50 = 10, of
    // which 18 % is 1,80. A 50 % reduction leaves 30 of the 60, giving 5,40.
    const std::vector<TCaso> casos = {
        {"base cheia", [](TLinhaTributacaoOutrasNFEs &) {}, 60, 10.8, 0, 0, 0},
        {"pauta", [](TLinhaTributacaoOutrasNFEs &l) { l.PautaIcms = 2.5; }, 10, 1.8, 0, 0, 0},
        {"reducao sem pauta", [](TLinhaTributacaoOutrasNFEs &l) { l.PercRbcIcms = 50; }, 30, 5.4, 0,
         0, 0},
        {"G sem IPI nem ST",
         [](TLinhaTributacaoOutrasNFEs &l) {
             // Both rates are set on purpose: under status "G" they must produce neither IPI nor
             // ST.
             l.AliqIpi = 10;
             l.AliqIcmsSt = 18;
         },
         60, 10.8, 0, 0, 0},
        // IPI on the item value: 6,00; ST (60 + 6) × 1,4 = 92,4 × 18 % − 10,8 = 5,832.
        {"GC com IPI e ST",
         [](TLinhaTributacaoOutrasNFEs &l) {
             l.OpnfSta = QStringLiteral("GC");
             l.AliqIpi = 10;
             l.AliqIcmsSt = 18;
             l.Iva = 40;
         },
         60, 10.8, 6, 92.4, 5.832},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaTributacaoOutrasNFEs l;
        l.Cfop = QStringLiteral("5102");
        l.AliqIcms = 18;
        l.OpnfSta = QStringLiteral("G");
        l.CstIpi = QStringLiteral("53");
        // Applied after the defaults so that a case can override them, as "GC" does with the
        // status.
        c.ajusta(l);
        TTributosItemOutrasNFEs t;
        PropoeTributosOutrasNFEs(l, 4, 2.5, 6, t);
        EXPECT_NEAR(t.nfibcicms, c.bc, 1e-9);
        EXPECT_NEAR(t.nfivlicms, c.icms, 1e-9);
        EXPECT_NEAR(t.nfivlipi, c.ipi, 1e-9);
        EXPECT_NEAR(t.nfibcicmsst, c.bcst, 1e-9);
        // The proposal is not rounded to cents: 5,832 is expected as it stands.
        EXPECT_NEAR(t.nfivlicmsst, c.st, 1e-9);
        EXPECT_EQ(t.nficstipicod, QStringLiteral("53")); // for every status
        // The rate is carried over even where the IPI value is zero, as in the "G" case.
        EXPECT_DOUBLE_EQ(t.nfialiqipi, l.AliqIpi);
        // Leaving the ICMS rate keeps what the proposal computed (pauta included).
        RecalculaIcmsOutrasNFEs(t, 4);
        EXPECT_NEAR(t.nfibcicms, RoundTo(c.bc, -2), 1e-9);
        EXPECT_NEAR(t.nfivlicms, RoundTo(c.icms, -2), 1e-9);
        // Leaving the ST rate does not take the own ICMS out.
        RecalculaIcmsStOutrasNFEs(t, 4);
        // For "GC" this gives 92,4 × 18 % = 16,632, rounded to 16,63, against 5,832 in the
        // proposal. The 18 % is fixed here, so a new case with an ST base needs that same rate.
        EXPECT_NEAR(t.nfivlicmsst, RoundTo(c.bcst * 0.18, -2), 1e-9);
    }
}

// Works on values in memory only, without the fixture and its tables.
TEST(TributosOutrasNFEsCalculo, NumerosEIbsCbs)
{
    // The point separates thousands and the comma decimals; an empty field reads as zero.
    EXPECT_DOUBLE_EQ(LeNumeroEditOutrasNFEs(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(LeNumeroEditOutrasNFEs(QStringLiteral("0,5")), 0.5);
    EXPECT_DOUBLE_EQ(LeNumeroEditOutrasNFEs(QString()), 0);
    EXPECT_EQ(FormataNumeroEditOutrasNFEs(1234.5), QStringLiteral("1.234,50"));
    // 333,33 × 1,25 % = 4,1666 → 4,17; reduced 10 %: 3,753 → 3,75.
    TTributosItemOutrasNFEs t;
    t.nficbsbc = LeNumeroEditOutrasNFEs(QStringLiteral("333,33"));
    t.nficbsaliq = 1.25;
    RecalculaCbsOutrasNFEs(t);
    EXPECT_DOUBLE_EQ(t.nficbsvl, 4.17);
    t.nficbspercred = 10;
    RecalculaCbsOutrasNFEs(t);
    EXPECT_DOUBLE_EQ(t.nficbsvl, 3.75);
    // A zero base must overwrite the earlier 3,75 instead of leaving it in the item.
    t.nficbsbc = 0;
    RecalculaCbsOutrasNFEs(t);
    EXPECT_DOUBLE_EQ(t.nficbsvl, 0);
    // A base of a thousand or more is read whole by the recalculation.
    t.nfiibsbcuf = LeNumeroEditOutrasNFEs(QStringLiteral("1.000,00"));
    // 1.000,00 × 0,1 % = 1,00. Were the point taken as a decimal mark, the base would be 1 and the
    // tax would round to zero.
    t.nfiibsaliquf = 0.1;
    RecalculaIbsUfOutrasNFEs(t);
    EXPECT_DOUBLE_EQ(t.nfiibsvluf, 1);
    // PIS by pauta at writing (quantity × pauta / 100), COFINS by rate on value less discount.
    TLinhaTributacaoOutrasNFEs l;
    // Pauta and rate are both set to show that pauta wins: 10 × 12 / 100 = 1,20, where the rate
    // would give 120 × 1,65 % = 1,98. COFINS has no pauta here, so it takes 120 × 7,6 % = 9,12.
    l.PisPauta = 12;
    l.PisAliq = 1.65;
    l.CofinsAliq = 7.6;
    l.PisCst = QStringLiteral("01");
    const TPisCofinsItemOutrasNFEs p = CalculaPisCofinsOutrasNFEs(l, 10, 120, 0);
    EXPECT_DOUBLE_EQ(p.nfivlpis, 1.2);
    EXPECT_DOUBLE_EQ(p.nfivlcofins, 9.12);
    EXPECT_EQ(p.nficstpiscofinscod, QStringLiteral("01"));
}

} // namespace
