// The fiscal, transport and other listings on the small fiscal fixture, each against a statement
// written by hand over the invoices, the service notes, the CT-e, the loadings and the funding
// contracts.
#include "reports/tests/FiscalTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"
#include "reports/LookupsFiscal.h"
#include "reports/RelatoriosFiscais.h"

namespace {

// Runs each listing with the report name and the "P_X=value" pieces a screen would send, and
// compares the rows it gives, read as text, with rows worked out apart from it. Linhas runs the
// listing; the other side is a hand-written statement run by TabelaSQL, or literal rows, or both.
// Both sides take the same field list, so the aliases of a statement must be the listing's field
// names. The tests share the rows of the FiscalTest fixture, company 7600, so a changed quantity
// or date there moves expected figures in several tests. Two tests also update rows before they
// read.
class RelatoriosFiscaisTest : public FiscalTest
{
protected:
    // Rows as "a|b;c|d", readable when they differ.
    static QString Juntas(const QList<QStringList> &linhas)
    {
        QStringList r;
        for (const QStringList &l : linhas)
            r << l.join(QLatin1Char('|'));
        // The order of rows and fields is kept, so a comparison of two joined texts still fails
        // when only the sort order differs.
        return r.join(QLatin1Char(';'));
    }

    // Cuts a request at "&" into one piece per parameter. Empty parts are dropped, so a text that
    // ends in "&", or has nothing after it, gives no blank parameter. The text is read as Latin-1,
    // one character per byte, so it has to stay plain ASCII.
    static QStringList Pecas(const char *texto)
    {
        return QString::fromLatin1(texto).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    }

    // The lines that count, written the other way round: every invoice of the company that is
    // not cancelled and not a work copy.
    static QString Validas(const char *colunas, const char *resto)
    {
        // Gives one row per invoice line, so sums over nfi columns count each line once. The
        // second text continues the where clause and must therefore start with "and". "is distinct
        // from" keeps an invoice whose status is null, which "<>" would drop. Both texts are put
        // in by one arg call, so a "%" inside the first is not taken for a place mark.
        return QStringLiteral("select %1 from nfi join nf on nfcod = nfinfcod join opnf on opnfcod "
                              "= nfopnfcod where nfempparcod = 7600 and nfcod > 0 and nfsta is "
                              "distinct from 'EX' %2")
            .arg(QString::fromLatin1(colunas), QString::fromLatin1(resto));
    }
};

// PIS/COFINS per CST of April: the entry's taxes are credits, the exits' debits, the balance
// what is left to pay; the cancelled exit and the work copy count nowhere.
TEST_F(RelatoriosFiscaisTest, PISCOFINSCreditosEDebitosPorCST)
{
    // The same list reads the listing and the statement below; a name added here needs an alias in
    // the statement too.
    const QStringList campos = {"cst", "base", "pis", "cofins", "credito", "debito", "saldo"};
    const auto linhas =
        Linhas(*ListagemApuracaoPISCOFINS(), QStringLiteral("ov_apura_piscofins_resumo"),
               Pecas("P_DTINI=2025-04-01&P_DTFIM=2025-04-30&P_EMP=7600"), campos);
    // A filtered sum with no matching line is null, hence the coalesce: CST 01 has only exits and
    // must show a credit of 0.00. The cast to date lets invoices issued at any hour of 30 April
    // in. For CST 01 the debit is 1.98 + 9.12 = 11.10; for CST 50 the credit is 1.65 + 7.60 =
    // 9.25, so its balance is 0 - 9.25 = -9.25. The literal rows that follow catch a mistake made
    // alike in the listing and the statement.
    EXPECT_EQ(linhas,
              TabelaSQL(Validas("nficstpiscofinscod as cst, sum(nfibcpis) as base, sum(nfivlpis) "
                                "as pis, sum(nfivlcofins) as cofins, coalesce(sum(nfivlpis + "
                                "nfivlcofins) filter (where opnfnat = 'E'), 0) as credito, "
                                "coalesce(sum(nfivlpis + nfivlcofins) filter (where opnfnat = "
                                "'S'), 0) as debito, "
                                "coalesce(sum(nfivlpis + nfivlcofins) filter (where opnfnat = "
                                "'S'), 0) - coalesce(sum(nfivlpis + nfivlcofins) filter (where "
                                "opnfnat = 'E'), 0) as saldo",
                                "and nfdtemi::date between '2025-04-01' and '2025-04-30' group "
                                "by 1 order by 1"),
                        campos));
    // By hand: CST 01 the two exit lines, CST 50 the entry.
    EXPECT_EQ(linhas,
              (QList<QStringList>{{"01", "120.00", "1.98", "9.12", "0.00", "11.10", "11.10"},
                                  {"50", "100.00", "1.65", "7.60", "9.25", "0.00", "-9.25"}}));
}

// The cancelled exit (999) and the work copy (555) are out of every fiscal figure: the totals of
// each listing over the period hold the valid lines only.
TEST_F(RelatoriosFiscaisTest, CanceladaECopiaDeTrabalhoForaDeTodaApuracao)
{
    // Each case adds up one field over all rows of a listing, so the result does not depend on how
    // the rows are grouped. The PIS total, for one, is 1.98 of CST 01 plus 1.65 of CST 50, 3.63.
    // The same listing appears with different dates, presentations or fields, since each may take
    // another path through its query.
    const struct
    {
        std::shared_ptr<TListagemRelatorio> Listagem;
        const char *Nome, *Pecas, *Campo;
        QString Esperado;
    } casos[] = {
        {ListagemApuracaoPISCOFINS(), "ov_apura_piscofins_resumo",
         "P_DTINI=2025-04-01&P_DTFIM=2025-04-30&P_EMP=7600", "pis", "3.63"},
        {ListagemApuracaoICMSAnalitico(), "ov_apuracao_icms_analitico",
         "P_DTQD=N&P_TPDT=1&P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7600&P_APR=1", "icms",
         "39.60"},
        {ListagemApuracaoICMSAnalitico(), "ov_apuracao_icms_analitico",
         "P_DTQD=S&P_TPDT=2&P_DTDE=2025-04-01&P_DTATE=2025-04-01&P_EMP=7600&P_APR=3", "icmsst",
         "6.60"},
        {ListagemApuracaoIPI(), "ov_apuracao_ipi",
         "P_DTINI=2025-04-01&P_DTFIM=2025-04-30&P_EMP=7600", "ipi", "18.00"},
        {ListagemEntradaSaidaProduto(), "ov_fiscal_entradasaida_produto",
         "P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7600&P_APR=1", "vlsai", "120.00"},
        {ListagemEntradaSaidaProduto(), "ov_fiscal_entradasaida_produto",
         "P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7600&P_APR=2", "qtsai", "16.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Nome) + " " + c.Pecas);
        // The total starts at zero, so a listing that gives no rows shows "0.00" and fails against
        // every expected figure here.
        double total = 0;
        for (const QStringList &l : Linhas(*c.Listagem, QString::fromLatin1(c.Nome), Pecas(c.Pecas),
                                           {QString::fromLatin1(c.Campo)}))
            total += l.at(0).toDouble();
        // Two decimals are enough to hide the binary remainder of adding doubles, and a single
        // cent of difference still shows.
        EXPECT_EQ(QString::number(total, 'f', 2), c.Esperado);
    }
}

// The analytic ICMS by product, NCM or date, under entries and exits, by issue or launch date.
TEST_F(RelatoriosFiscaisTest, ICMSAnaliticoPorApresentacao)
{
    // The case by NCM groups on this value; a product without NCM falls under the empty key of its
    // coalesce.
    ExecutaSQL(QStringLiteral("update pro set proncm = '22021000' where procod = 7401"));
    const QStringList campos = {"natureza", "chave",  "base",   "icms",
                                "basest",   "icmsst", "isento", "outras"};
    // Goes into the statement as its second place mark, so the aliases must match the names in
    // campos.
    const char *const somas = "sum(nfibcicms) as base, sum(nfivlicms) as icms, sum(nfibcicmsst) as "
                              "basest, sum(nfivlicmsst) as icmsst, sum(nfivlisento) as isento, "
                              "sum(nfivloutros) as outras";
    // Each case holds the parts of the statement that change with the request: the key, the period
    // and the grouping with its order. The description is in the group by of the first case only
    // because the rows are sorted by it. The dates are sorted by min of the real date, since as
    // text "01/05/2025" would come before "30/04/2025".
    const struct
    {
        const char *Pecas, *Chave, *Periodo, *Ordem;
    } casos[] = {
        {"P_TPDT=1&P_APR=1", "nfiprocod::text",
         "nfdtemi::date between '2025-04-01' and '2025-04-30'",
         "group by 1, 2, prodes order by 1, prodes"},
        {"P_TPDT=1&P_APR=2", "coalesce(proncm, '')",
         "nfdtemi::date between '2025-04-01' and '2025-04-30'", "group by 1, 2 order by 1, 2"},
        {"P_TPDT=2&P_APR=3", "to_char(nfcadhorario, 'DD/MM/YYYY')",
         "nfcadhorario::date between '2025-04-06' and '2025-04-11'",
         "group by 1, 2 order by 1, min(nfcadhorario::date)"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas);
        // The launch-date case asks for 6 to 11 April and the issue-date ones for the whole month.
        // These dates are written a second time in Periodo, and the two must be changed together.
        const bool lancamento = QByteArray(c.Pecas).contains("P_TPDT=2");
        const QString pecas = QStringLiteral("P_DTQD=N&P_EMP=7600&P_DTDE=%1&P_DTATE=%2&")
                                  .arg(lancamento ? "2025-04-06" : "2025-04-01",
                                       lancamento ? "2025-04-11" : "2025-04-30") +
                              QString::fromLatin1(c.Pecas);
        EXPECT_EQ(
            Juntas(Linhas(*ListagemApuracaoICMSAnalitico(),
                          QStringLiteral("ov_apuracao_icms_analitico"),
                          pecas.split(QLatin1Char('&')), campos)),
            Juntas(TabelaSQL(QStringLiteral("select case opnfnat when 'E' then 'Entradas' "
                                            "else 'Saídas' end as natureza, %1 as chave, "
                                            "%2 from nfi join nf on nfcod = nfinfcod join "
                                            "opnf on opnfcod = nfopnfcod join pro on procod "
                                            "= nfiprocod where nfempparcod = 7600 and "
                                            "nfcod > 0 and nfsta <> 'EX' and %3 %4")
                                 .arg(QString::fromLatin1(c.Chave), QString::fromLatin1(somas),
                                      QString::fromLatin1(c.Periodo), QString::fromLatin1(c.Ordem)),
                             campos)));
    }
}

// IPI per CFOP: credits of entries, debits of exits; entries and exits per product and per
// department in base units.
TEST_F(RelatoriosFiscaisTest, IPIPorCFOPEEntradaSaidaPorProduto)
{
    const QStringList ipi = {"cfop", "base", "ipi", "credito", "debito", "saldo"};
    // Here the case expression yields 0 for the other nature, so no coalesce is needed as long as
    // the lines have a value. The balance adds the IPI of exits and takes off that of entries, so
    // a negative balance is a credit.
    EXPECT_EQ(Linhas(*ListagemApuracaoIPI(), QStringLiteral("ov_apuracao_ipi"),
                     Pecas("P_DTINI=2025-04-01&P_DTFIM=2025-04-30&P_EMP=7600"), ipi),
              TabelaSQL(Validas("nficfopcod as cfop, sum(nfibcipi) as base, sum(nfivlipi) as ipi, "
                                "sum(case opnfnat when 'E' then nfivlipi else 0 end) as credito, "
                                "sum(case opnfnat when 'S' then nfivlipi else 0 end) as debito, "
                                "sum(case opnfnat when 'S' then nfivlipi else -nfivlipi end) as "
                                "saldo",
                                "and nfdtemi::date between '2025-04-01' and '2025-04-30' group "
                                "by 1 order by 1"),
                        ipi));
    const QStringList es = {"chave", "descricao", "qtent", "vlent", "qtsai", "vlsai"};
    // Numbers are compared as text with two decimals, codes included, hence "7401.00". The two
    // rows agree with the totals checked earlier: 80.00 + 40.00 is the 120.00 of vlsai, and 4.00 +
    // 12.00 the 16.00 of qtsai. A department with exits alone still shows zeros for its entries.
    EXPECT_EQ(Linhas(*ListagemEntradaSaidaProduto(),
                     QStringLiteral("ov_fiscal_entradasaida_produto"),
                     Pecas("P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7600&P_APR=2"), es),
              (QList<QStringList>{{"7401.00", "BEBIDAS V", "10.00", "100.00", "4.00", "80.00"},
                                  {"7402.00", "LIMPEZA V", "0.00", "0.00", "12.00", "40.00"}}));
}

// The service-invoice list: "Sem Frete" read whole, "'0'" (quoted) and "0" any situation, "FT"
// the billed ones, "4" any freight; a freight text the list does not know refuses the report.
TEST_F(RelatoriosFiscaisTest, NotasDeServicoPorSituacaoEFrete)
{
    const auto l = ListagemNFServico();
    // This request sends its dates as day/month/year, where others here send year-month-day. It
    // ends in "&" so that the situation and freight of each case can follow directly.
    const char *const base = "P_DTQD=S&P_TPDT=0&P_DTDE=01/04/2025&P_DTATE=30/04/2025&P_EMP=7600"
                             "&P_CLI=0&P_PREST=0&P_PROSERV=0&P_OPNF=0&P_AGRUP=0&";
    // Note 13 is the cancelled one: "FT" leaves it out, "EX" gives it alone, and "any situation"
    // brings it in, unlike the tax listings above, which leave cancelled invoices out. With "Sem
    // Frete", going from "FT" to "'0'" therefore adds 13 to 11, while 12 stays out because of its
    // freight.
    const struct
    {
        const char *Pecas;
        QList<QStringList> Esperado;
    } casos[] = {
        {"P_STA=FT&P_TPFRETE=Sem Frete", {{"11.00", "150.00", "Sem Frete"}}},
        {"P_STA='0'&P_TPFRETE=Sem Frete",
         {{"11.00", "150.00", "Sem Frete"}, {"13.00", "70.00", "Sem Frete"}}},
        {"P_STA=0&P_TPFRETE=4",
         {{"11.00", "150.00", "Sem Frete"},
          {"12.00", "90.00", "Emitente"},
          {"13.00", "70.00", "Sem Frete"}}},
        {"P_STA=FT&P_TPFRETE=Emitente", {{"12.00", "90.00", "Emitente"}}},
        {"P_STA=EX&P_TPFRETE=4", {{"13.00", "70.00", "Sem Frete"}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas);
        // The split is at "&" alone, so "P_TPFRETE=Sem Frete" reaches the listing as one piece
        // with its space.
        EXPECT_EQ(
            Juntas(Linhas(
                *l, QStringLiteral("ov_rel_nf_serv"),
                (QString::fromLatin1(base) + QString::fromUtf8(c.Pecas)).split(QLatin1Char('&')),
                {"servnfnum", "valor", "frete"})),
            Juntas(c.Esperado));
    }
    // "Sem" is what would be left of "Sem Frete" if it were cut at the space. It has to be refused
    // with the piece named in the message, not read as any freight.
    EXPECT_EQ(Recusa(*l, QStringLiteral("ov_rel_nf_serv"),
                     (QString::fromLatin1(base) + QStringLiteral("P_STA=FT&P_TPFRETE=Sem"))
                         .split(QLatin1Char('&'))),
              QStringLiteral("Parâmetro inválido no relatório ov_rel_nf_serv: P_TPFRETE=Sem."));
}

// The outgoing CT-e by the situation read from the stored state; "P_STA" missing, all.
TEST_F(RelatoriosFiscaisTest, CTeSaidaPelaSituacao)
{
    const auto l = ListagemCTeSaida();
    const char *const base =
        "P_DTQD=N&P_TPDT=1&P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7600&P_CLI=0&P_ORDEM=1";
    // There is one CT-e per situation, so each filter can be told from the others. "CANCELADO" is
    // accepted and gives an empty list, which is not the same as a refusal.
    const struct
    {
        const char *Extra;
        QList<QStringList> Esperado;
    } casos[] = {
        {"", {{"301", "AUTORIZADO"}, {"302", "DENEGADO"}, {"303", "PENDENTE"}}},
        {"&P_STA=DENEGADO", {{"302", "DENEGADO"}}},
        {"&P_STA=AUTORIZADO", {{"301", "AUTORIZADO"}}},
        {"&P_STA=CANCELADO", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extra);
        // The count is compared first, so a missing or extra row shows even before the texts are
        // put in shape. The joined std::string lasts until the whole expression ends, and Pecas
        // copies from it, so passing its c_str() holds.
        EXPECT_EQ(Linhas(*l, QStringLiteral("ov_cte_saida"),
                         Pecas((std::string(base) + c.Extra).c_str()), {"ctenum", "situacao"})
                      .size(),
                  c.Esperado.size());
        QList<QStringList> linhas;
        for (QStringList x :
             Linhas(*l, QStringLiteral("ov_cte_saida"),
                    Pecas((std::string(base) + c.Extra).c_str()), {"ctenum", "situacao"})) {
            // Brings the number to a form without decimals, "301.00" to "301", to match the way
            // the cases write it. The loop variable is a copy so that it can be changed.
            x[0] = QString::number(x[0].toDouble(), 'f', 0);
            linhas << x;
        }
        EXPECT_EQ(linhas, c.Esperado);
    }
}

// The loading position sends the statuses it wants: only "Pendente" lists loading 21; the
// orders, weight and value of each loading are its orders' sums.
TEST_F(RelatoriosFiscaisTest, PosicaoDeCarregamentoPorStatus)
{
    const auto l = ListagemPosicaoCarregamento();
    const char *const base = "P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7600&P_MOT=0&";
    // Each status has a flag of its own, and several flags add up: the second case sends MT and MP
    // and gets both loadings, 15 before 18 although MT is sent first. Flags whose statuses no
    // loading of the period has give an empty list, not all loadings.
    const struct
    {
        const char *Status;
        QList<QStringList> Esperado;
    } casos[] = {
        {"P_SIT_PEND=1", {{"21.00", "1.00", "3.00", "30.00", "Pendente"}}},
        {"P_SIT_MT=1&P_SIT_MP=1",
         {{"15.00", "1.00", "6.00", "15.00", "MP - Mapeado"},
          {"18.00", "1.00", "10.00", "70.00", "MT - Montado"}}},
        {"P_SIT_EFET=1&P_SIT_EX=1", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Status);
        EXPECT_EQ(Linhas(*l, QStringLiteral("ov_posicao_carregamento"),
                         Pecas((std::string(base) + c.Status + "&P_CLASSIF=0").c_str()),
                         {"carcod", "pedidos", "peso", "valor", "status"}),
                  c.Esperado);
    }
}

// The consolidated map sums one product over the two loadings under its stock address; a
// loading not listed counts nowhere.
TEST_F(RelatoriosFiscaisTest, MapaConsolidadoSomaProdutoDasCargas)
{
    const QStringList campos = {"endereco", "procod", "embalagem", "qtde", "peso"};
    // The list sent starts with a 0 that stands for no loading, so the statement below names only
    // 15 and 18.
    const auto linhas =
        Linhas(*ListagemMapaSepConsolidado(), QStringLiteral("ov_mapa_sep_consolidado"),
               {QStringLiteral("P_CARCODS=0,15,18")}, campos);
    // The package is part of the grouping, so a product sold in two packages gives two rows. The
    // weight is quantity times the package's multiplier times the gross weight: 5.00 UN weighing
    // 10.00 means 2 per UN.
    EXPECT_EQ(linhas,
              TabelaSQL(QStringLiteral("select estendresumido as endereco, pviprocod as procod, "
                                       "pviuvedes as embalagem, sum(pviqtdeate) as qtde, "
                                       "sum(pviqtdeate * pviuvemult * propesobruto) as peso from "
                                       "pvi join pv on pvcod = pvipvcod join pro on procod = "
                                       "pviprocod join est on estempparcod = pvempparcod and "
                                       "estprocod = pviprocod where pvempparcod = 7600 and "
                                       "pvcarcod in (15, 18) group by 1, 2, 3, prodes order by "
                                       "1, prodes"),
                        campos));
    // value(0) gives an empty row when the list is empty, so the check fails in that case instead
    // of reading past the end.
    EXPECT_EQ(linhas.value(0), (QStringList{"A-01-01", "7401.00", "UN", "5.00", "10.00"}));
    // With the 0 alone the map must be empty; a listing that took it as "no filter" would print
    // every loading.
    EXPECT_TRUE(Linhas(*ListagemMapaSepConsolidado(), QStringLiteral("ov_mapa_sep_consolidado"),
                       {QStringLiteral("P_CARCODS=0")}, campos)
                    .isEmpty());
}

// A funding contract's balance is its value less what the invoices not cancelled used; the
// status chooses active or inactive ones; finance's request names one contract alone.
TEST_F(RelatoriosFiscaisTest, ContratoVerbaSaldo)
{
    const auto l = ListagemContratoVerba();
    const QStringList campos = {"contratoverbacod", "valor", "utilizado", "saldo"};
    // The uses are summed per contract before the join, so a contract with several invoices is not
    // repeated and its value not counted twice. The left join with coalesce keeps a contract
    // without any use, at 0 used and its full value as balance.
    const QString saldo = QStringLiteral(
        "select contratoverbacod, contratoverbavalortotal as valor, coalesce(u.vl, 0) as "
        "utilizado, contratoverbavalortotal - coalesce(u.vl, 0) as saldo from contratoverba left "
        "join (select utilizacaonotacontrverbacod as c, sum(nfvl) as vl from utilizacaonota join "
        "nf on nfcod = utilizacaonotanfcod where nfsta <> 'EX' group by 1) u on u.c = "
        "contratoverbacod where contratoverbacod in (%1) order by contratoverbadtinicio, "
        "contratoverbacod");
    // Contract 760501 is the active one and 760502 the inactive: status 0 gives the first, 1 the
    // second and 2 both. The August case expects nothing, written as code 0, which matches no
    // contract. With P_VERBA no dates or status are sent, and the inactive 760502 must still come.
    const struct
    {
        const char *Pecas, *Codigos;
    } casos[] = {
        {"P_DTDE=01/04/2025&P_DTATE=30/04/2025&P_FORN=7130&P_STA=0&P_ORDEM=1", "760501"},
        {"P_DTDE=01/04/2025&P_DTATE=30/04/2025&P_FORN=0&P_STA=2&P_ORDEM=1", "760501, 760502"},
        {"P_DTDE=01/04/2025&P_DTATE=30/04/2025&P_FORN=0&P_STA=1&P_ORDEM=3", "760502"},
        {"P_DTDE=01/08/2025&P_DTATE=30/08/2025&P_FORN=0&P_STA=2&P_ORDEM=1", "0"},
        {"P_VERBA=760502&P_USU=7110", "760502"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas);
        EXPECT_EQ(Linhas(*l, QStringLiteral("ov_contrato_verba"), Pecas(c.Pecas), campos),
                  TabelaSQL(saldo.arg(QString::fromLatin1(c.Codigos)), campos));
    }
    // The balance in plain numbers: 1000.00 less 120.00 used is 880.00. P_VERBA is enough by
    // itself, without the user that the case above sends along.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_contrato_verba"), Pecas("P_VERBA=760501"), campos),
              (QList<QStringList>{{"760501.00", "1000.00", "120.00", "880.00"}}));
}

// The access history by user, environment and routine.
TEST_F(RelatoriosFiscaisTest, ControleDeAcesso)
{
    const auto l = ListagemControleAcesso();
    const QStringList campos = {"usuario", "ambiente", "rotina"};
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_controle_acesso"),
                     Pecas("P_EMP=0&P_FUNCOD=7110&P_AMB=97600&P_ROT=0&P_GRUPO=2"), campos),
              (QList<QStringList>{{"VENDEDOR UM", "AMBIENTE FISCAL", "ROTINA FISCAL"}}));
    // 97600 is the environment's code and the routine's is 97601, so asking for it as a routine
    // must find nothing.
    EXPECT_TRUE(Linhas(*l, QStringLiteral("ov_controle_acesso"),
                       Pecas("P_EMP=0&P_FUNCOD=0&P_AMB=0&P_ROT=97600&P_GRUPO=1"), campos)
                    .isEmpty());
}

// The requests' own lookups: by code, each finds its rows and only them (a transport operation
// is no service operation, an environment no routine); the listing lists the same rows.
TEST_F(RelatoriosFiscaisTest, LookupsDasTelas)
{
    // An empty description marks a code that must not be found. Several of these exist under a
    // neighbouring lookup: 7603 and 7604 swap between service and transport operations, and 97600
    // and 97601 between environment and routine. A lookup that lost its filter would show up
    // there.
    const struct
    {
        TLookupFiscal Lookup;
        int Codigo;
        const char *Descricao; // "" none
    } casos[] = {
        {TLookupFiscal::Prestador, 7130, "FORNECEDOR REL"},
        {TLookupFiscal::Prestador, 7101, ""},
        {TLookupFiscal::ProdutoServico, 7601, "MANUTENCAO F"},
        {TLookupFiscal::OperacaoServico, 7603, "SERVICO F"},
        {TLookupFiscal::OperacaoServico, 7604, ""},
        {TLookupFiscal::OperacaoTransporte, 7604, "TRANSPORTE F"},
        {TLookupFiscal::OperacaoTransporte, 7603, ""},
        {TLookupFiscal::FornecedorFrete, 7130, "FORNECEDOR REL"},
        {TLookupFiscal::FornecedorFrete, 7101, ""},
        {TLookupFiscal::Usuario, 7110, "VENDEDOR UM"},
        {TLookupFiscal::Ambiente, 97600, "AMBIENTE FISCAL"},
        {TLookupFiscal::Ambiente, 97601, ""},
        {TLookupFiscal::Rotina, 97601, "ROTINA FISCAL"},
        {TLookupFiscal::Rotina, 97600, ""},
        {TLookupFiscal::MotoristaAtivo, 7140, "MOTORISTA FISCAL"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(int(c.Lookup)) + " " + std::to_string(c.Codigo));
        QString porCodigo, listagem;
        // The number passed chooses the statement written into the last argument: 1 the search by
        // code, 2 the listing.
        ConsultaLookupFiscal(c.Lookup)(nullptr, 1, porCodigo);
        ConsultaLookupFiscal(c.Lookup)(nullptr, 2, listagem);
        const Variant d = RetornaValorSQL(porCodigo, c.Codigo);
        // No row and an empty description are treated alike, and Qt compares a null QString equal
        // to an empty one, so both match the "" of the cases.
        EXPECT_EQ(d.IsNull() || d.IsEmpty() ? QString() : d.AsString(),
                  QString::fromLatin1(c.Descricao));
        // The "%" fills the listing's parameter as a pattern that matches any text, so the loop
        // can look for the code among all its rows.
        const auto q = AbreConsultaSQL(listagem, QStringLiteral("%"));
        bool listado = false;
        for (q->First(); !q->Eof(); q->Next())
            listado = listado || q->Fields(0).AsInteger() == c.Codigo;
        // The first character is the terminator when the description is "", so the code must be
        // listed exactly when the case has a description.
        EXPECT_EQ(listado, *c.Descricao != 0);
    }
    // An inactive driver is not listed.
    ExecutaSQL(QStringLiteral("update par set parsit = 'I' where parcod = 7140"));
    QString motorista;
    ConsultaLookupFiscal(TLookupFiscal::MotoristaAtivo)(nullptr, 1, motorista);
    EXPECT_TRUE(RetornaValorSQL(motorista, 7140).AsString().isEmpty());
    // Clears the status again, so that whatever reads these rows later finds the driver active. A
    // failed EXPECT_TRUE does not leave the test, so this is reached even when the check above
    // fails.
    ExecutaSQL(QStringLiteral("update par set parsit = null where parcod = 7140"));
}

} // namespace
