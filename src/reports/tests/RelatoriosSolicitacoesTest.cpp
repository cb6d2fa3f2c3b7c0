// The reports of the web-report base and of the request screens, on small fixtures, each against
// a statement written by hand or the values it must give; then printed from their screens as a
// user, the price book through the real print manager on its seeded layout.
#include "reports/tests/FiscalTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "products/FormPreco.h"
#include "products/FrameFormPrecoFiltros.h"
#include "reports/FormBaseRelJasper.h"
#include "reports/FormRelSolicitacoes.h"
#include "reports/RelatoriosPagar.h"
#include "reports/RelatoriosSolicitacoes.h"

#include <QMap>

namespace {

// Seeds one set of rows with fixed codes for the whole suite, then asks the listings for rows by
// sending text pieces such as "P_EMP=7100" and compares them, order included, with a second SQL
// statement or with literal values. The last two tests fill in the screens themselves and look for
// texts in what was printed. The tests share the seeded rows, so a new invoice, payable, price or
// production order can change the expected results of several of them. Seeding has to run parents
// first, since later rows refer to earlier ones.
class RelatoriosSolicitacoesTest : public TelasRelatorioTest<FiscalTest>
{
protected:
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite hides the one of the base class, so it must be called by name.
        // It and the two calls after it come first because the inserts below refer to company
        // 7100, location 7171, person 7110 and products 7401 to 7403, which are not inserted here.
        FiscalTest::SetUpTestSuite();
        CriaPagar();
        CriaFaturamento();
        // Read once, so that the invoice dates below count back from the same day.
        const QDate hoje = Hoje();
        // Two clients of their own group: one bought 31 days ago, one yesterday (a cancelled
        // sale of today beside it).
        const char *const linhas[] = {
            "insert into par (parcod, pardes, parfone) values (7191, 'CLIENTE ANTIGO', "
            "'3333-1111'), (7192, 'CLIENTE RECENTE', null) on conflict do nothing",
            "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (79, 'GRUPO "
            "SEM VENDA', 'G79') on conflict do nothing",
            "insert into cli (cliparcod, cli_cg_codigo, cliloccod, clircaparcod) values (7191, "
            "79, 7171, 7110), (7192, 79, 7171, 7110) on conflict do nothing",
            // A second book and the prices of both; a promotion of the guaraná in the first.
            "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7172, 'LIVRO DOIS', 'SP', "
            "7100) on conflict do nothing",
            "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (7171, 7401, "
            "5), (7171, 7402, 2), (7171, 7403, 1.5), (7172, 7401, 5.5) on conflict do nothing",
            "insert into promocao (promcod, promdes, promsta, promtipo, promlivrocod) values "
            "(7901, 'PROMO GUARANA', 'A', 'P', 7171) on conflict do nothing",
            "insert into promocaoi (promipromcod, promiprocod, promivalor) values (7901, 7401, "
            "4.5) on conflict do nothing",
            // Two production orders of one product, a second product in one of them.
            "insert into op (opcod, opempparcod, opsta, opcadhorario) values (7915, 7100, 'AA', "
            "now()), (7917, 7100, 'AA', now()) on conflict do nothing",
            "insert into opi (opiopcod, opiprocod, opiqtde) values (7915, 7401, 2), (7917, 7401, "
            "3), (7917, 7403, 1) on conflict do nothing",
            "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values "
            "(7915, 7401, 7402, 1.5), (7917, 7401, 7402, 1.5), (7917, 7401, 7403, 2), (7917, "
            "7403, 7402, 4) on conflict do nothing",
            // Two loadings of one vehicle and driver: one to a near and a far client (250 km),
            // one to the near client only; the commission bands 0-100 and 100-500 km.
            "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod, "
            "locdist) select 7972, 'LONGE', loclpcod, locmuncod, locpraccod, locrotacod, 250 from "
            "loc where loccod = 7171 on conflict do nothing",
            "insert into par (parcod, pardes) values (7194, 'CLIENTE LONGE'), (7195, 'CLIENTE "
            "PERTO') on conflict do nothing",
            "insert into cli (cliparcod, cliloccod) values (7194, 7972), (7195, 7171) on "
            "conflict do nothing",
            "insert into categoriafrota (categfrotacod, categfrotades) values (7901, 'TOCO REL') "
            "on conflict do nothing",
            "insert into vei (veicod, veides, veiplaca, veicategfrotacod) values (7901, 'CAMINHAO "
            "REL', 'REL1A23', 7901) on conflict do nothing",
            "insert into comissaoregiao (comissregcod, comissregdes, comissregkmde, "
            "comissregkmate) values (7901, 'PERTO', 0, 100), (7902, 'LONGE', 100.01, 500) on "
            "conflict do nothing",
            "insert into comissaoviagem (comissviagcod, comissviagcomissregcod, "
            "comissviagcategfrotacod, comissviagvlpton, comissviagvlptab) values (7901, 7901, "
            "7901, 50, 10), (7902, 7902, 7901, 120, 0) on conflict do nothing",
            "insert into car (carcod, carempparcod, carsta, carmotparcod, carveicod) values "
            "(7901, 7100, 'FT', 7140, 7901), (7902, 7100, 'FT', 7140, 7901) on conflict do "
            "nothing",
            // Open payables of the supplier: one with a typed "%" in its note, one of 10,50
            // due yesterday.
            "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, docnum, "
            "doc_notafiscal, docobs, docdemi, docdvenc) values (720104, 7100, 'CPF', 'LA', 7130, "
            "80, 'P4', '9015', 'desconto 5% negociado', now(), current_date + 10), (720105, "
            "7100, 'CPF', 'LA', 7130, 10.5, 'P5', '77', 'sem desconto', now(), current_date - "
            "1) on conflict do nothing",
        };
        // Runs in list order: a person before its client row, an order before its items, a band
        // before its commission. With "on conflict do nothing" a second run does not fail, but a
        // row that already exists keeps its old values, so changing a number here has no effect on
        // a database that still holds the row.
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
        // Codes 7491xx serve the test of clients without sales and 7492xx the trip commission. The
        // cancelled invoice carries 99, a value that would stand out if it were ever taken for the
        // last sale of client 7191.
        const struct
        {
            int Cod, Cli;
            const char *Sta;
            QDate Dia;
            double Vl;
        } notas[] = {{749101, 7191, "FT", hoje.addDays(-31), 12},
                     {749102, 7192, "FT", hoje.addDays(-1), 7},
                     {749103, 7191, "EX", hoje, 99},
                     {749201, 7195, "FT", hoje, 100},
                     {749202, 7194, "FT", hoje, 40},
                     {749203, 7195, "FT", hoje, 30}};
        for (const auto &n : notas) {
            // The invoice number is the code less 740000, so 749201 becomes 9201, the number the
            // commission test expects. Placeholder :4 fills issue, exit and registration times
            // with the same 09:00 moment.
            ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, "
                                      "nfserie, nfopnfcod, nfsta, nfdtemi, nfdtsai, nfcadhorario, "
                                      "nfvl, nfrcaparcod) values (:0, 7100, :1, :2, '1', 7401, "
                                      ":3, :4, :4, :4, :5, 7110) on conflict do nothing"),
                       VarArrayOf({n.Cod, n.Cli, n.Cod - 740000, QString::fromLatin1(n.Sta),
                                   QDateTime(n.Dia, QTime(9, 0)), n.Vl}));
            // Puts only the 7492xx invoices on a loading: 749201 (near client) and 749202 (far
            // client) share 7901, while 749203 (near client) is alone on 7902. The commission test
            // depends on this split.
            if (n.Cod > 749200)
                ExecutaSQL(QStringLiteral("update nf set nfcarcod = :0 where nfcod = :1"),
                           VarArrayOf({n.Cod == 749203 ? 7902 : 7901, n.Cod}));
            // A single line of quantity 1 at the full value makes the sum of the lines equal to
            // the invoice value. Without a line the invoice would vanish from statements that join
            // nfi, such as the one for clients without sales.
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                      "nfiuvemult, nfivltabunit, nfivlunit, nfivl) values (:0, "
                                      "1, 7402, 1, 1, :1, :1, :1) on conflict do nothing"),
                       VarArrayOf({n.Cod, n.Vl}));
        }
    }
};

// Clients without a sale in the last days: every client, or those of a group, against the same
// rows written by hand over the invoices (their last sale not cancelled, its day's value); a
// department restricts the sales looked at. 31 days ago is listed at 30 days, yesterday not.
TEST_F(RelatoriosSolicitacoesTest, ClienteSemVenda)
{
    const auto l = ListagemClienteSemVenda();
    // The same field list goes to the listing and to the hand-written statement, so the aliases of
    // that statement must match these names.
    const QStringList campos{"parcod", "ultima_compra", "valor_ultima", "dias"};
    // Step v adds up the lines per client and day; u keeps the latest day of each client, through
    // "distinct on" with the day descending. The left join to u keeps clients that never bought,
    // with empty date and value. %1 narrows the sales looked at, %2 is the day limit and %3
    // narrows the clients, so a department filter in %1 can make a client appear but does not
    // remove one.
    const QString manual = QStringLiteral(
        "with v as (select n.nfparcod as cli, cast(n.nfdtemi as date) as dia, sum(i.nfivl) as vl "
        "from nf n join opnf o on o.opnfcod = n.nfopnfcod join nfi i on i.nfinfcod = n.nfcod "
        "join pro r on r.procod = i.nfiprocod where n.nfsta <> 'EX' and o.opnftopnfcod in "
        "('VE', 'VV', 'VI') %1 group by 1, 2), "
        "u as (select distinct on (cli) cli, dia, vl from v order by cli, dia desc) "
        "select c.cliparcod as parcod, u.dia as ultima_compra, u.vl as valor_ultima, "
        "current_date - u.dia as dias from cli c join par p on p.parcod = c.cliparcod left join "
        "par rp on rp.parcod = c.clircaparcod left join u on u.cli = c.cliparcod "
        "where (u.dia is null or u.dia < current_date - %2) %3 order by "
        "coalesce(nullif(trim(rp.parfan), ''), rp.pardes, 'SEM VENDEDOR'), "
        "coalesce(c.clircaparcod, 0), p.pardes, c.cliparcod");
    // Each case pairs the pieces sent to the listing with the conditions that say the same in the
    // manual statement. The zero limit is written P_DIAS here and P_DIA in the last expectation of
    // this test; both are expected to act as 0 days.
    const struct
    {
        QStringList Pecas;
        QString Produto, Dias, Cliente;
    } casos[] = {
        {{"P_DIA=30"}, "", "30", ""},
        {{"P_DIA=30", "P_GRUPOCLI=79"}, "", "30", "and c.cli_cg_codigo = 79"},
        {{"P_DIAS=0", "P_GRUPOCLI=79"}, "", "0", "and c.cli_cg_codigo = 79"},
        {{"P_DIA=30", "P_DEPP=7401", "P_EMP=7100"},
         "and r.prodeppcod = 7401 and n.nfempparcod = 7100",
         "30",
         ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(QLatin1Char(' ')).toStdString());
        // The lists are compared whole, so a difference in order fails as well as a difference in
        // rows. The three-argument arg() fills the markers in one pass.
        EXPECT_EQ(Linhas(*l, QStringLiteral("ov_cliente_sem_venda"), c.Pecas, campos),
                  TabelaSQL(manual.arg(c.Produto, c.Dias, c.Cliente), campos));
    }
    const QString antigo = Hoje().addDays(-31).toString(QStringLiteral("dd/MM/yyyy"));
    // Group 79 holds only clients 7191 and 7192. At 30 days the limit is strict: a sale 31 days
    // old passes, one from yesterday does not. The value is 12.00 because the cancelled 99 of
    // today is skipped; had it counted, the client would not be listed.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_cliente_sem_venda"),
                     {QStringLiteral("P_DIA=30"), QStringLiteral("P_GRUPOCLI=79")}, campos),
              (QList<QStringList>{{"7191.00", antigo, "12.00", "31.00"}}));
    // With limit 0 a sale of yesterday is already old enough, so both clients appear, ordered by
    // name under the same seller: CLIENTE ANTIGO, then CLIENTE RECENTE.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_cliente_sem_venda"),
                     {QStringLiteral("P_DIA=0"), QStringLiteral("P_GRUPOCLI=79")}, {"parcod"}),
              (QList<QStringList>{{"7191.00"}, {"7192.00"}}));
}

// Open payables: the typed note, value and numbers are looked for as they stand ("%" finds only
// the note that holds one), each case against the same rows chosen by hand.
TEST_F(RelatoriosSolicitacoesTest, ContasPagarEmAberto)
{
    const auto l = ListagemCPagAberto();
    const QStringList campos{"doccod"};
    // Settled, renewed or deleted states are left out by code, and coalesce keeps a payable whose
    // state is null, which "not in" alone would drop. The note number is the first sort key: '77'
    // puts 720105 ahead of the two that contain 901.
    const QString manual = QStringLiteral(
        "select d.doccod from doc d where d.doctipo like 'CP%' and d.docempparcod = 7100 and "
        "d.docdevparcod = 7130 and coalesce(d.docsta, '') not in ('BA', 'RN', 'EX') %1 order by "
        "d.doc_notafiscal, d.doccod");
    // Text pieces arrive wrapped and are expected to be unwrapped: in "%%%" only the middle sign
    // was typed, and "%10.5%" means the value 10.5 exactly. A leading X marks the number fields,
    // so "XP4" looks for P4, while a bare "X" filters nothing, as the P_NF=X901 case shows by
    // still returning two rows.
    const struct
    {
        QStringList Pecas;
        QString Condicao;
        QStringList Esperados;
    } casos[] = {
        {{}, "", {"720105", "720103", "720104"}},
        {{"P_OBS=%%%"}, "and position('%' in d.docobs) > 0", {"720104"}},
        {{"P_OBS=%desconto%"}, "and d.docobs like '%desconto%'", {"720105", "720104"}},
        {{"P_VL=%10.5%"}, "and d.docv = 10.5", {"720105"}},
        {{"P_NF=X901", "P_DOCNUM=X"}, "and d.doc_notafiscal like '%901%'", {"720103", "720104"}},
        {{"P_DOCNUM=XP4"}, "and d.docnum = 'P4'", {"720104"}},
        {{"P_SIT=1"}, "and cast(d.docdvenc as date) < current_date", {"720105"}},
        {{"P_SIT=2", "P_CLASSIF=0", "P_CLASSIFORDEM=D"},
         "and cast(d.docdvenc as date) >= current_date",
         {"720104", "720103"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(QLatin1Char(' ')).toStdString());
        // The common pieces hold the listing to the company and supplier that the manual statement
        // has fixed in its text; the pieces of the case are added after them.
        const QStringList pecas = QStringList{"P_DTQD=S", "P_EMP=7100", "P_PAR=7130"} + c.Pecas;
        const auto linhas = Linhas(*l, QStringLiteral("ov_conta_pag_aberto"), pecas, campos);
        QList<QStringList> esperados;
        // The listing rows come back as text with two decimals, codes included, so 720105 is
        // expected as "720105.00".
        for (const QString &e : c.Esperados)
            esperados << QStringList{e + QStringLiteral(".00")};
        EXPECT_EQ(linhas, esperados);
        // The manual statement sorts ascending only, so the descending case is checked against its
        // literal list alone.
        if (!c.Pecas.contains(QStringLiteral("P_CLASSIFORDEM=D"))) {
            // A single arg() call is enough and must stay single: the inserted condition may hold
            // "%901%", and a further arg() would read its "%90" as a marker.
            EXPECT_EQ(linhas, TabelaSQL(manual.arg(c.Condicao), campos));
        }
    }
}

// The sales list: invoice 51 has one title settled, one open and one deleted, and is listed
// under both situations with 60,00 open and 30,00 settled; each case against the same rows
// written by hand; by department each invoice once per department of its lines.
TEST_F(RelatoriosSolicitacoesTest, RelacaoVenda)
{
    const auto l = ListagemRelacaoVenda(false);
    const QStringList campos{"nfnum", "aberto", "quitado"};
    // The lateral part aggregates without "group by", so it returns one row even for an invoice
    // without titles, which therefore stays in the list with both sums null. A filtered sum is
    // null, not zero, when no title matches, and the cases below use this to pick the invoices
    // with something open or something settled. Deleted titles enter neither sum.
    const QString manual = QStringLiteral(
        "select n.nfnum, a.aberto, a.quitado from nf n join opnf o on o.opnfcod = n.nfopnfcod "
        "cross join lateral (select sum(d.docv) filter (where d.docsta not in ('BA', 'RN', "
        "'EX')) as aberto, sum(d.docv) filter (where d.docsta = 'BA') as quitado from cde join "
        "cpr r on r.cprempparcod = cde.cdecprpgcprempparcod and r.cprcod = cde.cdecprpgcprcod "
        "join doc d on d.doccod = cde.cdedoccod where r.cprnfcod = n.nfcod) a where n.nfcod > 0 "
        "and n.nfempparcod = 7100 and o.opnftopnfcod in ('VE', 'BO') %1 order by n.nfnum, "
        "n.nfcod");
    // P_OPNF carries its quotes and commas inside the piece, in the form of an SQL list of the
    // operation types used in the manual statement.
    const QStringList base{"P_DTQD=S", "P_DTQD2=S", "P_EMP=7100", "P_OPNF='VE','BO'"};
    const struct
    {
        const char *Situacao, *Condicao;
    } casos[] = {{"P_STANF=0", ""},
                 {"P_STANF=1", "and a.quitado is not null"},
                 {"P_STANF=2", "and a.aberto is not null"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Situacao);
        const auto linhas = Linhas(*l, QStringLiteral("ov_relacao_venda_financeiro"),
                                   base + QStringList{QString::fromLatin1(c.Situacao)}, campos);
        EXPECT_EQ(linhas, TabelaSQL(manual.arg(QString::fromLatin1(c.Condicao)), campos));
        // Comparing two statements would also succeed if both returned nothing. Naming invoice 51
        // under both situations makes sure there are rows, and that filtering by one situation
        // does not blank the sum of the other.
        if (c.Situacao != QLatin1String("P_STANF=0")) {
            EXPECT_TRUE(linhas.contains(QStringList{"51.00", "60.00", "30.00"}));
        }
    }
    // Grouped by department, the key is the department code and the value is the sum of the lines
    // in that department, not the invoice total. An invoice with lines in two departments gives
    // two rows, sorted by the department's description and not by its code.
    const QStringList porDepartamento{"chave", "nfnum", "valor"};
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_relacao_venda_financeiro"),
                     {"P_DTQD=S", "P_DTQD2=S", "P_EMP=7100", "P_CLI=7101", "P_AGRUP=4",
                      "P_OPNF='VE'", "P_STA=1"},
                     porDepartamento),
              TabelaSQL(QStringLiteral(
                            "select r.prodeppcod as chave, n.nfnum, sum(i.nfivl) as valor from "
                            "nf n join opnf o on o.opnfcod = n.nfopnfcod join nfi i on "
                            "i.nfinfcod = n.nfcod join pro r on r.procod = i.nfiprocod join depp "
                            "on deppcod = r.prodeppcod where n.nfcod > 0 and n.nfempparcod = "
                            "7100 and n.nfparcod = 7101 and o.opnftopnfcod = 'VE' and n.nfsta "
                            "<> 'EX' group by deppdes, r.prodeppcod, n.nfnum, n.nfcod order by "
                            "deppdes, r.prodeppcod, n.nfnum, n.nfcod"),
                        porDepartamento));
}

// Two orders consolidating one product: its quantity and raw materials summed; the other
// product of one order apart; an order not listed or of another company adds nothing.
TEST_F(RelatoriosSolicitacoesTest, OrdensDeProducaoConsolidadas)
{
    const auto l = ListagemOrdProdConsolidado();
    const QStringList campos{"cesta", "procod", "quantidade"};
    // The quantity of each raw material is multiplied by the quantity of its own order before
    // summing. Both columns of the join are needed: by order alone, the materials of 7401 and 7403
    // would mix within order 7917.
    const QString manual = QStringLiteral(
        "select i.opiprocod as cesta, m.opimpprocod as procod, sum(i.opiqtde * m.opimpqtde) as "
        "quantidade from opi i join opimp m on m.opimpopiopcod = i.opiopcod and m.opimpopiprocod "
        "= i.opiprocod join pro c on c.procod = i.opiprocod join pro r on r.procod = "
        "m.opimpprocod where i.opiopcod in (7915, 7917) group by i.opiprocod, m.opimpprocod, "
        "r.prodes order by i.opiprocod, r.prodes");
    // Builds the order and company pieces. The order list in the calls starts with 0, which
    // matches no order, so "0" alone stands for an empty selection.
    const auto pedido = [](const char *ordens, const char *empresa) {
        return QStringList{QStringLiteral("P_OPCOD=") + QString::fromLatin1(ordens),
                           QStringLiteral("P_EMP=") + QString::fromLatin1(empresa)};
    };
    const auto linhas = Linhas(*l, QStringLiteral("ov_ord_prod_cb_consolidado"),
                               pedido("0,7915,7917", "7100"), campos);
    EXPECT_EQ(linhas, TabelaSQL(manual, campos));
    // Product 7401 needs 3 x 2 = 6 of 7403 and 2 x 1.5 + 3 x 1.5 = 7.5 of 7402; product 7403 needs
    // 1 x 4 = 4 of 7402. Within a product the materials follow their description, which is why
    // 7403 comes before 7402.
    EXPECT_EQ(linhas, (QList<QStringList>{{"7401.00", "7403.00", "6.00"},
                                          {"7401.00", "7402.00", "7.50"},
                                          {"7403.00", "7402.00", "4.00"}}));
    EXPECT_TRUE(
        Linhas(*l, QStringLiteral("ov_ord_prod_cb_consolidado"), pedido("0", "7100"), campos)
            .isEmpty());
    // The same orders asked for under another company give nothing: the company filter applies
    // even when the order codes are given explicitly.
    EXPECT_TRUE(Linhas(*l, QStringLiteral("ov_ord_prod_cb_consolidado"),
                       pedido("0,7915,7917", "7600"), campos)
                    .isEmpty());
}

// The trip commission: each loading paid once by its farthest client's band for the vehicle's
// category, on that client's invoice (250 km: 120,00; the near trip 50,00 + 10,00); the sums
// per loading against the band chosen by hand.
TEST_F(RelatoriosSolicitacoesTest, ComissaoPorViagem)
{
    const auto l = ListagemComissaoMotorista();
    const QString hoje = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList pedido{QStringLiteral("P_DTDE=") + hoje, QStringLiteral("P_DTATE=") + hoje,
                             QStringLiteral("P_EMP=7100"), QStringLiteral("P_MOT=7140"),
                             QStringLiteral("P_CLASSIF=6")};
    // Loading 7901 goes as far as 250 km, inside the band 100.01 to 500, so it pays 120 + 0 on
    // invoice 9202 of the far client, and 9201 stays empty rather than zero. Loading 7902 has only
    // the near client, whose band pays 50 + 10 = 60.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_comissao_motorista"), pedido,
                     {"carcod", "nfnum", "comissao"}),
              (QList<QStringList>{{"7901.00", "9201.00", ""},
                                  {"7901.00", "9202.00", "120.00"},
                                  {"7902.00", "9203.00", "60.00"}}));
    const auto q = l->Abre(TParametrosRelatorio(QStringLiteral("ov_comissao_motorista"), pedido));
    // The rows are per invoice, so they are added up per loading. A loading starts at 0 on first
    // use, and an invoice with empty commission has to add nothing for the totals to match.
    QMap<int, double> porCarga;
    for (q->First(); !q->Eof(); q->Next())
        porCarga[q->FieldByName(QStringLiteral("carcod")).AsInteger()] +=
            q->FieldByName(QStringLiteral("comissao")).AsFloat();
    // Finds the farthest client of the loading, with a missing distance taken as 0, and then the
    // band that contains it for the category of the vehicle. The inner select may return one row
    // at most, so the bands of a category must not overlap; this is why the second begins at
    // 100.01 and not at 100.
    const auto manual = AbreConsultaSQL(QStringLiteral(
        "select c.carcod, (select v.comissviagvlpton + v.comissviagvlptab from comissaoviagem v "
        "join comissaoregiao r on r.comissregcod = v.comissviagcomissregcod join vei on "
        "vei.veicategfrotacod = v.comissviagcategfrotacod where vei.veicod = c.carveicod and "
        "(select max(coalesce(lo.locdist, 0)) from nf join cli on cliparcod = nfparcod left join "
        "loc lo on lo.loccod = cliloccod where nfcarcod = c.carcod and nfempparcod = "
        "c.carempparcod) between r.comissregkmde and r.comissregkmate) as comissao from car c "
        "where c.carcod in (7901, 7902) and c.carempparcod = 7100 order by c.carcod"));
    QMap<int, double> esperado;
    for (manual->First(); !manual->Eof(); manual->Next())
        esperado[manual->FieldByName(QStringLiteral("carcod")).AsInteger()] =
            manual->FieldByName(QStringLiteral("comissao")).AsFloat();
    // Exact comparison of doubles works here because 120 and 60 are whole numbers; fixture values
    // with fractions could need a tolerance.
    EXPECT_EQ(porCarga, esperado);
    // A period without invoices for the driver gives an empty list, not a row with a zero
    // commission.
    EXPECT_TRUE(Linhas(*l, QStringLiteral("ov_comissao_motorista"),
                       {QStringLiteral("P_DTDE=2001-01-01"), QStringLiteral("P_DTATE=2001-01-31"),
                        QStringLiteral("P_MOT=7140")},
                       {"nfnum"})
                    .isEmpty());
}

// The price book: each product of the books listed with its price in the main packaging and its
// promotion; without stock only when asked; with or without promotion.
TEST_F(RelatoriosSolicitacoesTest, LivroPreco)
{
    const auto l = ListagemLivroPreco();
    const QStringList campos{"procod", "lpcod", "uvedes", "preco", "promocao"};
    // Builds the pieces for both books, varying only the stock and promotion choices.
    const auto pedido = [](const char *est, const char *prom) {
        return QStringList{QStringLiteral("P_LP=7171,7172"),
                           QStringLiteral("P_ESTDISP=") + QString::fromLatin1(est),
                           QStringLiteral("P_PROPROM=") + QString::fromLatin1(prom),
                           QStringLiteral("P_GRUPO=0"), QStringLiteral("P_CODREF=0")};
    };
    const QStringList agua{"7403.00", "7171.00", "UN", "1.50", ""};
    // The promotion belongs to book 7171, so the same product has 4.50 there and an empty
    // promotion in book 7172.
    const QStringList guarana{"7401.00", "7171.00", "UN", "5.00", "4.50"};
    const QStringList guarana2{"7401.00", "7172.00", "UN", "5.50", ""};
    // The seeded price is 2 per unit, while the list shows the price of the CX packaging: 12.00,
    // six times as much.
    const QStringList sabao{"7402.00", "7171.00", "CX", "12.00", ""};
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_livro_preco"), pedido("S", "0"), campos),
              (QList<QStringList>{agua, guarana, guarana2, sabao}));
    // With "N" only the soap drops out, so it is the product without stock; the others keep their
    // order by product and then by book.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_livro_preco"), pedido("N", "0"), campos),
              (QList<QStringList>{agua, guarana, guarana2}));
    // P_PROPROM=1 keeps only rows with a promotion and 2 only those without. The choice is made
    // per book: the same product appears under 1 for book 7171 and under 2 for book 7172.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_livro_preco"), pedido("S", "1"), campos),
              (QList<QStringList>{guarana}));
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_livro_preco"), pedido("S", "2"), campos),
              (QList<QStringList>{agua, guarana2, sabao}));
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_livro_preco"),
                     {QStringLiteral("P_LP=7172"), QStringLiteral("P_ESTDISP=S")}, campos),
              (QList<QStringList>{guarana2}));
}

// As a user: the clients without sales from the web-report base, and the price book from its
// screen through the real print manager on its seeded layout (its blank-separated text read
// back), each as PDF and as a workbook on the test Desktop.
TEST_F(RelatoriosSolicitacoesTest, ImprimeComoUsuario)
{
    // Each case gives the screen, a function that fills it as a user would, the report expected
    // and texts to find in the output. The function receives the base type and casts it without a
    // run-time check, so the screen name and the class in the cast must be changed together.
    ImprimeCasos({
        {"formrelcpagaberto",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCPagAberto *>(f);
             c->Periodo.Qualquer->SetChecked(true);
             c->EditPar->SetText(QStringLiteral("7130"));
             // A typed "%" must select the one note that contains it; the expected 80,00 is the
             // value of that payable, 720104.
             c->EditObs->SetText(QStringLiteral("%"));
         },
         "ov_conta_pag_aberto",
         {"desconto 5% negociado", "Contas a Pagar em Aberto", "FORNECEDOR REL", "80,00"}},
        {"formrelrelacaovenda",
         [](TFormRelBase *f) {
             auto *v = static_cast<TFormRelRelacaoVenda *>(f);
             v->Periodo.Qualquer->SetChecked(true);
             v->Periodo2.Qualquer->SetChecked(true);
             v->EditCli->SetText(QStringLiteral("7101"));
             v->cbStatus->SetItemIndex(2);
         },
         "ov_relacao_venda_financeiro",
         {"CLIENTE ALFA", "Relação de Vendas", "VENDA REL", "60,00", "30,00"}},
        {"formrelrelacaovenda",
         [](TFormRelBase *f) {
             auto *v = static_cast<TFormRelRelacaoVenda *>(f);
             // The same screen leads to a different report once its view is changed. The 40,00
             // expected is invoice 749202, the one of the far client on loading 7901.
             v->cbVisao->SetItemIndex(1);
             v->Periodo.Qualquer->SetChecked(true);
             v->Periodo2.Qualquer->SetChecked(true);
             v->EditMot->SetText(QStringLiteral("7140"));
         },
         "ov_relacao_venda_carregamento",
         {"CLIENTE LONGE", "Relação de Vendas por Carregamento", "MOTORISTA FISCAL", "40,00"}},
        {"formrelcomissaoviag",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelComissaoViag *>(f);
             c->EditMot->SetText(QStringLiteral("7140"));
             c->EditEmp->SetText(QStringLiteral("7100"));
             // The expected 180,00 is the total of the driver: 120 for loading 7901 plus 60 for
             // 7902.
             c->cbOrdem->SetItemIndex(5);
         },
         "ov_comissao_motorista",
         {"CLIENTE LONGE", "Comissão por Viagem", "MOTORISTA FISCAL", "120,00", "180,00"}},
        {"formrelordprodcbconsolidado",
         [](TFormRelBase *f) {
             auto *o = static_cast<TFormRelOrdProdCBConsolidado *>(f);
             o->EditEmp->SetText(QStringLiteral("7100"));
             o->SelecionarOrdens();
             // The double click acts on the current row, so moving through the query picks the
             // orders one after another. Both are needed for the expected "Qtde: 5", which is 2 +
             // 3 of product 7401.
             for (o->QueryOP->First(); !o->QueryOP->Eof(); o->QueryOP->Next())
                 o->DbGridDblClick(o->DbGrid);
         },
         "ov_ord_prod_cb_consolidado",
         {"SABAO PO V", "Ordem de Produção - Consolidado", "GUARANA 2L V", "Qtde: 5", "7,500"}},
        {"formrelclisemven",
         [](TFormRelBase *f) {
             // Only the group is filled in; the day limit stays as the screen opens with it.
             static_cast<TFormRelCliSemVen *>(f)->EditGrupoCli->SetText(QStringLiteral("79"));
         },
         "ov_cliente_sem_venda",
         {"CLIENTE ANTIGO", "Clientes Sem Venda", "VENDEDOR UM", "3333-1111", "12,00"}},
        {"formrellivropreco",
         [](TFormRelBase *f) {
             auto *l = static_cast<TFormRelLivroPreco *>(f);
             // For several books the code field holds the word "VÁRIOS" and the description field
             // holds the list of codes; the price screen test uses the same convention.
             l->EditLivro->SetText(QStringLiteral("VÁRIOS"));
             l->EditLivroDes->SetText(QStringLiteral("7171,7172"));
             // Needed for the 12,00 expected below, the price of the soap, which has no stock.
             l->checkEstDisp->SetChecked(true);
             l->cbAgrup->SetItemIndex(1);
         },
         "ov_livro_preco",
         {"GUARANA 2L V", "Tabela de Preço", "LIVRO DOIS", "BEBIDAS V", "4,50", "12,00"},
         true},
    });
}

// As a user: the price screen's print button opens the price-book print with the three books of
// its filter, and "&Imprimir" goes through the real print manager on the seeded layout to a PDF
// on the test Desktop.
TEST_F(RelatoriosSolicitacoesTest, LivroPrecoDaTelaDePrecos)
{
    // Declared first so that it lasts through the whole test: the PDF is written to its folder and
    // read back from there.
    TAreaDeTrabalhoTeste desktop;
    // The screens have to be registered before they are opened by name, both the price screen here
    // and the print screen its button opens.
    RegistrarTelasImpressao();
    RegistraTela(QStringLiteral("formpreco"), FormPreco);
    // The third book has no prices, so it adds no products; it is there to show that the whole
    // list travels from the filter to the printed heading.
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7173, "
                              "'LIVRO TRES', 'SP', 7100) on conflict do nothing"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpreco")));
    ASSERT_TRUE(FormPreco);
    FormPreco->FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("VÁRIOS"));
    FormPreco->FrameFormPrecoFiltros1->EditLPDes->SetText(QStringLiteral("7171,7172,7173"));
    FormPreco->tbImprimir->Click();
    // Stops the test if the button did not create the print screen, since the lines below use its
    // pointer.
    ASSERT_TRUE(FormRelLivroPreco);
    EXPECT_EQ(FormRelLivroPreco->EditLivro->Text(), QStringLiteral("VÁRIOS"));
    EXPECT_EQ(FormRelLivroPreco->EditLivroDes->Text(), QStringLiteral("7171,7172,7173"));
    FormRelLivroPreco->checkEstDisp->SetChecked(true);
    // Filled by the function below while the print dialog is open, and captured by reference, so
    // it must outlive the click on "bbImprimir".
    QString parametros;
    // Queued before the click that opens the dialog, because that click does not return until the
    // dialog is answered. The cast to a reference throws if a different form turns up under this
    // name.
    dialogs.AnswerForm(QStringLiteral("TFormGerImpr"), [&parametros](TForm &form) {
        auto &d = dynamic_cast<TFormGerImpr &>(form);
        parametros = d.Parametros;
        d.RGFormato->SetItemIndex(2);
        d.BtnImprimir->Click();
        // If the print button left the dialog without a result, mrOk is returned in its place so
        // that the dialog ends.
        return d.ModalResult() == mrNone ? mrOk : d.ModalResult();
    });
    // The success message is also announced ahead of the click that brings it up.
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    FormRelLivroPreco->bbImprimir->Click();
    // Only the start of the parameters is fixed: the three books in order, followed by the
    // supplier piece with 0. Pieces added further on do not break the check.
    EXPECT_TRUE(parametros.startsWith(QStringLiteral("P_LP=7171,7172,7173 P_FORN=0 ")))
        << parametros.toStdString();
    const QString arquivo = UltimoArquivoRelatorioPrograma();
    // The file name must begin with the report name and a space; what follows is left open.
    EXPECT_TRUE(arquivo.startsWith(desktop.Pasta() + QStringLiteral("/ov_livro_preco ")))
        << arquivo.toStdString();
    const QString texto = PdfProbe::Text(arquivo);
    for (const char *t : {"Livro: 7171,7172,7173", "LIVRO DOIS", "SABAO PO V", "12,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // An answer still waiting would mean that an expected dialog never opened.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The print screen is closed before the price screen that opened it, and pending releases are
    // processed while the test folder still exists.
    Fecha(FormRelLivroPreco);
    FormPreco->Close();
    ProcessaLiberacoes();
}

} // namespace
