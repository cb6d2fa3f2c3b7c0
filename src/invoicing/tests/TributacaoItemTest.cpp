/*
 * Checks the tax rules of invoice items, which are SQL functions of the database, by comparing
 * short texts. SetUp writes the rows those functions read; Tributacao chains destination, group
 * and CFOP into one query, and Impostos builds a tax group for a single case and reads back the
 * computed columns. Within a test the steps build on each other: a row changed for one check stays
 * changed for the next, so the order of the checks matters.
 */
#include "FaturamentoTestSupport.h"

#include "platform/rtl/Exceptions.h"

using namespace faturamento_teste;

namespace {

constexpr int Goiania = 5208707;
constexpr int Brasilia = 5300108;
constexpr int GrupoEstadual = 7201;
constexpr int GrupoInterestadual = 7202;
constexpr int OperacaoCFOP = 7160; // fixes CFOPs: 5102 inside, 6102 across, 6108 non-contributor

class TributacaoItemTest : public FaturamentoTest
{
protected:
    void SetUp() override
    {
        FaturamentoTest::SetUp();
        // Adjacent literals join, so a statement ends at a comma outside the quotes. The cfop, mun
        // and opnf inserts keep a row that is already there; the groups are deleted first, from
        // 7200 to 7299, so that their plain insert can't collide and the 7299 of Impostos goes
        // too.
        for (const char *sql : {
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA'), "
                 "(6102, 'S', 'VENDA'), (6108, 'S', 'VENDA NAO CONTRIBUINTE') on conflict do "
                 "nothing",
                 "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', "
                 "'GO'), (5300108, 'BRASILIA', 'DF') on conflict do nothing",
                 "update par set parmuncod = 5208707 where parcod in (7001, 7002)",
                 "update cli set climuncodent = 5300108, clicontricms = 'S', clibenefcod = null, "
                 "clibeneficio = null where cliparcod = 7002",
                 "update conf set conf_faturar_end_cad = 'N' where confempparcod = 7001",
                 "delete from gt where gtcod between 7200 and 7299",
                 "insert into gt (gtcod, gtdes, gtcfopcod, gtcfopncontricms) values (7201, "
                 "'ESTADUAL', 5102, 5102), (7202, 'INTERESTADUAL', 6102, 6108)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
                 "opnfcfop, opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms) values (7160, "
                 "'VENDA CFOP', 'S', 'VE', 'GC', 'NF', 'S', 5102, 6102, 6108) on conflict do "
                 "nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        Produto(10, {1});
        ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :1 where estprocod "
                                  "= 10"),
                   VarArrayOf({GrupoEstadual, GrupoInterestadual}));
    }

    // Destination state, tax group and CFOP of product 10 for the client under an operation,
    // "UF:group:CFOP", or the refusal's text.
    static QString Tributacao(int operacao, int produto = 10)
    {
        // The row of f_fat_destino feeds its states, contributor flag and benefit to
        // f_fat_tributacao_item. The coalesce shows the error text when there is one, else the
        // three joined parts. Numbered parameters let :0 and :1 serve both calls.
        return Texto(QStringLiteral("select coalesce(t.erro, d.uf_destino || ':' || t.gtcod || ':' "
                                    "|| t.cfop) from f_fat_destino(:0, :1, :2, 'SP') d cross join "
                                    "f_fat_tributacao_item(:0, :1, :3, d.uf_empresa, "
                                    "d.uf_destino, d.contribuinte, d.beneficio) t"),
                     VarArrayOf({Empresa, operacao, Cliente, produto}));
    }

    // The item taxes of `qtde` units worth `valor` under a tax group (set by `grupo`, fixed
    // texts of the tests) and the operation's status: the columns asked, numbers as float8.
    static QString Impostos(const char *grupo, const char *colunas, double qtde = 1,
                            double valor = 100, const char *status = "GC", bool contribuinte = true)
    {
        // The group is built anew on each call, so a column set by one case can't carry over to
        // the next.
        ExecutaSQL(QStringLiteral("delete from gt where gtcod = 7299"));
        ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes) values (7299, 'CASO')"));
        ExecutaSQL(QStringLiteral("update gt set ") + QString::fromLatin1(grupo) +
                   QStringLiteral(" where gtcod = 7299"));
        Operacao(7161, "S", status);
        QStringList lista;
        // The names must be parted by exactly a comma and a space. The float8 cast drops the
        // trailing zeros of numeric, while a name ending in "cst" stays text, so that '040' keeps
        // its leading zero.
        for (const QString &coluna : QString::fromLatin1(colunas).split(QStringLiteral(", ")))
            lista << QStringLiteral("x.") + coluna +
                         (coluna.endsWith(QLatin1String("cst")) ? QString()
                                                                : QStringLiteral("::float8"));
        // concat_ws leaves nulls out: a null column shows as a missing number instead of turning
        // the whole text null.
        return Texto(QStringLiteral("select concat_ws(' ', ") + lista.join(QStringLiteral(", ")) +
                         QStringLiteral(") from f_fat_impostos_item(:0, 7161, 7299, :1, 10, 0, "
                                        "'GO', 'DF', cast(:2 as numeric), cast(:3 as numeric)) x"),
                     VarArrayOf({Empresa, contribuinte, qtde, valor}));
    }
};

} // namespace

// The destination state, tax group and CFOP of an item: across states by default (delivery in
// DF), inside the state when the company bills to the registration address (GO); the group's
// CFOP, or the operation's when it fixes them (a non-contributor across states its own).
TEST_F(TributacaoItemTest, DestinoGrupoECFOP)
{
    Operacao(7162, "S", "GC");
    EXPECT_EQ(Tributacao(7162), QStringLiteral("DF:7202:6102"));
    EXPECT_EQ(Tributacao(OperacaoCFOP), QStringLiteral("DF:7202:6102"));
    // The client stays a non-contributor for the rest of the test; group 7202 now answers with
    // 6108 instead of 6102.
    ExecutaSQL(QStringLiteral("update cli set clicontricms = 'N' where cliparcod = 7002"));
    EXPECT_EQ(Tributacao(7162), QStringLiteral("DF:7202:6108"));
    EXPECT_EQ(Tributacao(OperacaoCFOP), QStringLiteral("DF:7202:6108"));
    ExecutaSQL(QStringLiteral("update conf set conf_faturar_end_cad = 'S' where confempparcod = "
                              "7001"));
    EXPECT_EQ(Tributacao(7162), QStringLiteral("GO:7201:5102"));
    EXPECT_EQ(Tributacao(OperacaoCFOP), QStringLiteral("GO:7201:5102"));
    // A special group for the states, then the client's tax benefit, win over the stock row's.
    ExecutaSQL(QStringLiteral("insert into estgt values (7001, 10, 'GO', 'GO', 7202)"));
    // 6108 appears although the sale is inside the state: the CFOP follows the chosen group, and
    // the client is still a non-contributor.
    EXPECT_EQ(Tributacao(7162), QStringLiteral("GO:7202:6108"));
    // The product benefit (beneficios) of the client's clibeneficio; the other benefit
    // (clibenefcod, of pricing) picks no product link.
    ExecutaSQL(QStringLiteral("insert into beneficios (ben_id, ben_des) values (7201, 'BENEF') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into benef (benefcod, benefdes) values (7201, 'BENEF') on "
                              "conflict do nothing"));
    // The link leads to 7201 inside the state while estgt says 7202, so the result shows which
    // source won.
    ExecutaSQL(QStringLiteral("insert into ben_trib values (10, 7201, 7201, 7202)"));
    ExecutaSQL(QStringLiteral("update cli set clibenefcod = 7201 where cliparcod = 7002"));
    EXPECT_EQ(Tributacao(7162), QStringLiteral("GO:7202:6108"));
    ExecutaSQL(QStringLiteral("update cli set clibeneficio = 7201 where cliparcod = 7002"));
    EXPECT_EQ(Tributacao(7162), QStringLiteral("GO:7201:5102"));
    // The benefit and the estgt row must both go before the refusal is tested; either would still
    // supply a group.
    ExecutaSQL(QStringLiteral("update cli set clibenefcod = null, clibeneficio = null where "
                              "cliparcod = 7002"));
    ExecutaSQL(QStringLiteral("delete from ben_trib where ben_trib_pro_id = 10"));
    // No group for the product: refused, not billed without taxes; a coupon operation says so.
    ExecutaSQL(QStringLiteral("update est set estgtcode = 0, estgtcodi = 0 where estprocod = 10"));
    ExecutaSQL(QStringLiteral("delete from estgt"));
    EXPECT_EQ(Tributacao(7162),
              QStringLiteral("É necessário configurar um grupo de tributação para o produto: 10"));
    ExecutaSQL(QStringLiteral("update opnf set opnfesp = 'CF' where opnfcod = 7162"));
    EXPECT_EQ(Tributacao(7162),
              QStringLiteral("É necessário configurar um grupo de tributação ECF para o produto: "
                             "10"));
}

// The item rules as one table of cases: reduced base, pauta, substitution by margin and by
// pauta, status without substitution nor Simples credit, exemption without IPI.
TEST_F(TributacaoItemTest, ImpostosDoItem)
{
    // One case: grupo is the set list for the tax group, and esperado holds the values of colunas
    // in the same order, parted by single spaces.
    struct Caso
    {
        const char *nome;
        const char *grupo;
        const char *colunas;
        double qtde;
        double valor;
        const char *status;
        const char *esperado;
    };
    // Reduced base: 41.67% of 100 is 41.67, its 12% is 5.0004, and the other 58.33 is left out of
    // the base. Pauta: 10 units at 3.50 make a base of 35 in place of 80, and 17% gives 5.95.
    // Substitution by margin: 100 plus 40% is 140, its 17% is 23.80, and taking off the item's own
    // 12 leaves 11.80.
    const Caso casos[] = {
        {"base reduzida", "gtaliqicms = 12, gtpercrbcicms = 41.67",
         "nfivbcicms, nfialiqicms, cab_vicms, nfivoutros, cab_voutros", 1, 100, "GC",
         "41.67 12 5.0004 58.33 58.33"},
        {"pauta", "gtaliqicms = 17, gtpauta = 3.50", "nfivbcicms, cab_vicms, nfivoutros", 10, 80,
         "GC", "35 5.95 0"},
        {"substituição", "gtaliqicms = 12, gtaliqicmsret = 17, gtaliqiva = 40",
         "nfivbcicms, nfivbcicmsret, nfivret, cab_bcicmssub, cab_vicmssub", 1, 100, "GC",
         "100 140 11.8 140 11.8"},
        {"pauta da substituição", "gtaliqicms = 12, gtaliqicmsret = 17, gtpautaret = 50",
         "nfivbcicmsret", 10, 100, "GC", "50"},
        {"status gerencial", "gtaliqicms = 12, gtaliqicmsret = 17, gtaliqiva = 40, gtpcredsn = 3",
         "nfivbcicmsret, nfivret, nfipcredsn, nfivcredicmssn", 1, 100, "G", "0 0 0 0"},
        {"crédito do Simples", "gtaliqicms = 12, gtpcredsn = 3", "nfipcredsn, nfivcredicmssn", 1,
         100, "C", "3 3"},
        {"isento", "gtisento = 'S', gtaliqicms = 12, gtpercipi = 10",
         "nfivisento, cab_visento, nfivipi, cab_vipi, nfivbcicms", 1, 100, "GC", "100 100 0 0 0"},
        {"IPI", "gtaliqicms = 12, gtpercipi = 10", "nfivipi, nfipercipi, cab_vipi", 1, 100, "GC",
         "10 10 10"},
        {"desconto de isenção", "gt_perc_desconto_isencao = 10",
         "nfivt, nfivdesc, cab_vp, cab_vodesc, nfivoutros, cab_voutros", 1, 100, "GC",
         "110 10 110 10 110 100"},
    };
    // In the last case 10% is added to 100, giving 110, and the same 10 is the discount, so the
    // net stays 100. A failed expectation doesn't end the loop: one run reports every wrong case,
    // each under its name.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Impostos(c.grupo, c.colunas, c.qtde, c.valor, c.status),
                  QString::fromLatin1(c.esperado));
    }
    // The non-contributor variant reads the group's other columns.
    EXPECT_EQ(Impostos("gtaliqicms = 12, gtaliqicmsncontricms = 18, gtcst = '000', "
                       "gtcstncontricms = '040'",
                       "nfialiqicms, nfigtcst", 1, 100, "GC", false),
              QStringLiteral("18 040"));
}

// The freight retention by states, the TARE rate of the item class, the extra credit of a
// product the client's book prices, and the invoice's tax messages.
TEST_F(TributacaoItemTest, RetencaoTareCreditoEMensagens)
{
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(codigo, 0) || ' ' || valor || ' ' || icms "
                                   "from f_fat_frete_retido('GO', 'DF', 1000)")),
              QStringLiteral("0 0 0"));
    const int codigo = Inteiro(QStringLiteral("insert into freteret (freteret_uforig, "
                                              "freteret_ufdest, freteret_percbc, freteret_aliq) "
                                              "values ('GO', 'DF', 20, 12) returning freteretcod"));
    // The base is 20% of 1000, so 200, and the tax 12% of that, 24. The insert generates the code,
    // so the query compares it and prints true.
    EXPECT_EQ(Texto(QStringLiteral("select (codigo = :0) || ' ' || valor::float8 || ' ' || "
                                   "icms::float8 from f_fat_frete_retido('GO', 'DF', 1000)"),
                    codigo),
              QStringLiteral("true 200 24"));
    ExecutaSQL(QStringLiteral("delete from freteret"));

    // estitem ties the product to row 7 of tare_df. With the company in DF, the checks expect its
    // rate 1 for a destination in DF and 3 for GO.
    ExecutaSQL(QStringLiteral("update est set estitem = 7 where estprocod = 10"));
    ExecutaSQL(QStringLiteral("insert into tare_df values (7, 1, 3) on conflict (tare_df_item) do "
                              "update set tare_df_aliq_icms_tare_e = 1, tare_df_aliq_icms_tare_i = "
                              "3"));
    ExecutaSQL(QStringLiteral("update pro set properccredextra = 2.5 where procod = 10"));
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) values (7201, 'LIVRO', 'GO') "
                              "on conflict do nothing"));
    const auto item = [](const char *ufDestino, int livro) {
        return Texto(QStringLiteral("select nfialiqtare || ' ' || nfi_tp_perc_cred_extra from "
                                    "f_fat_impostos_item(:0, 7101, 0, true, 10, :1, 'DF', :2, 1, "
                                    "100)"),
                     VarArrayOf({Empresa, livro, QString::fromLatin1(ufDestino)}));
    };
    EXPECT_EQ(item("DF", 7201), QStringLiteral("1 0"));
    // The credit of 2.5 needs a price of the product in the client's book: it is expected as 0
    // before this insert, and again for book 0.
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod) values (7201, 10)"));
    EXPECT_EQ(item("GO", 7201), QStringLiteral("3 2.5"));
    EXPECT_EQ(item("GO", 0), QStringLiteral("3 0"));
    ExecutaSQL(QStringLiteral("delete from preco where precolpcod = 7201"));

    // The repeated 7201 must give its message once, and the empty message of 7202 no blank line;
    // the note comes last, after a CRLF.
    ExecutaSQL(QStringLiteral("update gt set gtmens = 'ICMS DIFERIDO' where gtcod = 7201"));
    ExecutaSQL(QStringLiteral("update gt set gtmens = '' where gtcod = 7202"));
    EXPECT_EQ(Texto(QStringLiteral("select f_fat_mensagens(array[7201, 7202, 7201], 'OBS')")),
              QStringLiteral("ICMS DIFERIDO\r\nOBS"));
    // With neither message nor note the result is null, not an empty text, which coalesce makes
    // visible as a dash.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(f_fat_mensagens(array[7202], null), '-')")),
              QStringLiteral("-"));
}
