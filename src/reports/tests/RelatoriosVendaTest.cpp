// The sales listings on the small sales fixture, each against a statement written by hand over
// the invoices, their items and operations.
#include "reports/tests/VendaTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"
#include "reports/RelatoriosVenda.h"

namespace {

// Each test sends a listing its request as "NAME=value" pieces and compares chosen columns with a
// statement that does not go through the report's code. Where the figures are also written out as
// numbers, they catch a mistake made alike on both sides.
class RelatoriosVendaTest : public VendasTest
{
protected:
    // The sold lines of the company written by hand: invoice, item and operation.
    static QString Vendidas(const QString &condicoes, const QString &juncoes = QString())
    {
        // Returns the text from "from" onwards, so the caller supplies the select list before it.
        // Extra joins go ahead of the "where"; the conditions close the text and may carry on into
        // "group by" and "order by". Aliases n, o and i are fixed. A positive code leaves work
        // copies out. There is one row per item, so a value of the invoice itself would be added
        // up once for each of its items.
        return QStringLiteral("from nf n join opnf o on o.opnfcod = n.nfopnfcod "
                              "join nfi i on i.nfinfcod = n.nfcod ") +
               juncoes +
               QStringLiteral(" where n.nfcod > 0 and n.nfempparcod = 7100 "
                              "and o.opnftopnfcod in ('VE', 'VV', 'VI') ") +
               condicoes;
    }

    // The server's date moved by some days, in the day-first form the pieces use: -50 gives the
    // date fifty days ago.
    static QString HojeTexto(int dias = 0)
    {
        return Hoje().addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
    }
};

// By client, by month and by hour: each key's quantity, list value and net value as the
// invoices give them, in the order asked, and the total closing at 100%.
TEST_F(RelatoriosVendaTest, VendasAcumuladasPorApresentacao)
{
    const auto l = ListagemVendaAcumulada();
    // The end is the first day after the period, compared with "<", so the whole of 31 May counts
    // whatever the hour; it matches the P_DTATE of 31/05/2025 below.
    const QString periodo = QStringLiteral(
        "and n.nfsta <> 'EX' and n.nfdtemi >= '2025-03-01' and n.nfdtemi < '2025-06-01' ");
    // The list value is rounded line by line and then added up, which can differ by cents from
    // rounding the sum: three lines of 0.335 give 1.02, not 1.01. The cast is needed because
    // PostgreSQL's round with a number of decimals takes only numeric.
    const QString somas =
        QStringLiteral("sum(i.nfiqtde * i.nfiuvemult) as qtde, sum(round(cast(i.nfivltabunit * "
                       "i.nfiqtde as numeric), 2)) as "
                       "vltab, sum(i.nfivl) as vlliq ");
    // Presentation 2 groups by client, 11 by month and 24 by hour; order 1 is by key and 3 by net
    // value from the largest. Each case brings its own statement, and the row order is part of the
    // comparison.
    const struct
    {
        const char *Apr, *Ordem;
        QString Sql;
    } casos[] = {
        {"2", "1",
         QStringLiteral("select cast(n.nfparcod as text) as chave, ") + somas + Vendidas(periodo) +
             QStringLiteral("group by 1 order by 1")},
        // By net value, largest first.
        {"2", "3",
         QStringLiteral("select cast(n.nfparcod as text) as chave, ") + somas + Vendidas(periodo) +
             QStringLiteral("group by 1 order by vlliq desc")},
        {"11", "1",
         QStringLiteral("select to_char(n.nfdtemi, 'YYYY-MM') as chave, ") + somas +
             Vendidas(periodo) + QStringLiteral("group by 1 order by 1")},
        {"24", "1",
         QStringLiteral("select to_char(n.nfdtemi, 'HH24') as chave, ") + somas +
             Vendidas(periodo) + QStringLiteral("group by 1 order by 1")},
    };
    // These names pick the columns on both sides, so each statement must give its columns exactly
    // these aliases.
    const QStringList campos{"chave", "qtde", "vltab", "vlliq"};
    for (const auto &c : casos) {
        // Names the failing case in the output, such as "2/3" for clients by net value.
        SCOPED_TRACE(std::string(c.Apr) + "/" + c.Ordem);
        const QStringList pecas{QStringLiteral("P_DTDE=01/03/2025"),
                                QStringLiteral("P_DTATE=31/05/2025"),
                                QStringLiteral("P_EMP=7100"),
                                QStringLiteral("P_APR=") + QString::fromLatin1(c.Apr),
                                QStringLiteral("P_CLASSIF=") + QString::fromLatin1(c.Ordem),
                                QStringLiteral("P_RCA=0"),
                                QStringLiteral("P_PDV=0")};
        const auto esperado = TabelaSQL(c.Sql, campos);
        // Two empty lists are equal, so without this check a fixture that lost its sales would let
        // the comparison pass.
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(Linhas(*l, QStringLiteral("ov_venda_acumulada"), pecas, campos), esperado);
        // Asked for again as raw lines, because the hand-written statement has no total row to
        // compare with.
        const auto linhas =
            l->Linhas(TParametrosRelatorio(QStringLiteral("ov_venda_acumulada"), pecas));
        // Stops here when there are no lines, as last() must not be called on an empty list.
        ASSERT_FALSE(linhas.isEmpty());
        const TLinhaListagem &total = linhas.last();
        EXPECT_EQ(total.Tipo, TLinhaListagem::Total);
        // 45 + 20 + 20 + 27 sold against 50 + 20 + 20 + 30 listed.
        EXPECT_EQ(total.Celulas.value(3), QStringLiteral("120,00"));
        // The totals are the same in all four cases, since the grouping only deals out the same
        // sales differently. value() gives an empty text for a missing column, so a shorter line
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(total.Celulas.value(4), QStringLiteral("112,00"));
        // The discount is what lies between list and net value: 120 - 112 = 8.
        EXPECT_EQ(total.Celulas.value(5), QStringLiteral("8,00"));
        EXPECT_EQ(total.Celulas.value(6), QStringLiteral("100,00"));
    }
    // A presentation beyond the 24 and a point-of-sale filter are refused, never ignored.
    for (const QString &peca : {QStringLiteral("P_APR=25"), QStringLiteral("P_PDV=3")}) {
        // The refusal must come from Abre itself, before any line is read. In the first case the
        // request holds P_APR twice, 1 and then 25, and still has to be refused.
        try {
            l->Abre(TParametrosRelatorio(QStringLiteral("ov_venda_acumulada"),
                                         {QStringLiteral("P_APR=1"), peca}));
            // Reached only when Abre did not throw. It does not end the test, so the other piece
            // is tried as well.
            ADD_FAILURE() << peca.toStdString();
        } catch (const Exception &) {
        }
    }
}

// A cancelled invoice is in neither map unless "Canceladas" or "Todas"; the branch map heads
// each company.
TEST_F(RelatoriosVendaTest, MapasDeVendaPorSituacao)
{
    // Situation 1 leaves cancelled invoices out, 2 keeps only them, and 3 adds no condition at
    // all.
    const struct
    {
        const char *Sta;
        const char *Condicao;
    } casos[] = {{"1", "and n.nfsta <> 'EX'"}, {"2", "and n.nfsta = 'EX'"}, {"3", ""}};
    const QStringList campos{"deppcod", "notas", "qtde", "valor"};
    for (const bool filial : {false, true}) {
        // Both maps are held to the same department rows, since the request names a single company
        // and its heading is not among the rows expected.
        const auto l = ListagemMapaVenda(filial);
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(c.Sta) + (filial ? " filial" : ""));
            // The invoices are counted with "distinct" because the joins give a row per item: one
            // with two items of the same department would otherwise count as two. The join to pro
            // needs no blank at its end, as Vendidas starts the next part with one.
            const auto esperado = TabelaSQL(
                QStringLiteral("select p.prodeppcod as deppcod, count(distinct n.nfcod) as notas, "
                               "sum(i.nfiqtde * i.nfiuvemult) as qtde, sum(i.nfivl) as valor ") +
                    Vendidas(QStringLiteral("and n.nfdtemi >= '2025-03-01' and n.nfdtemi < "
                                            "'2025-04-01' ") +
                                 QString::fromLatin1(c.Condicao),
                             QStringLiteral("join pro p on p.procod = i.nfiprocod")) +
                    QStringLiteral(" group by 1 order by 1"),
                campos);
            // Checked for each situation, so the fixture must keep at least one cancelled sale in
            // March 2025 for case 2 to mean anything.
            ASSERT_FALSE(esperado.isEmpty());
            EXPECT_EQ(Linhas(*l, QStringLiteral("ov_mapa_venda"),
                             {QStringLiteral("P_TPDT=1"), QStringLiteral("P_DTDE=2025-03-01"),
                              QStringLiteral("P_DTATE=2025-03-31"), QStringLiteral("P_EMP=7100"),
                              QStringLiteral("P_STA=") + QString::fromLatin1(c.Sta),
                              QStringLiteral("P_TIPOFROTA=0"), QStringLiteral("P_CLASSIF=1")},
                             campos),
                      esperado);
        }
    }
}

// One product's year by client: the average unit price (or the quantity) of each month, a month
// without a sale empty, the year's figure last.
TEST_F(RelatoriosVendaTest, EvolucaoComMesesSemVendaVazios)
{
    const auto l = ListagemEvolucaoPrecoVenda();
    // February is not compared; January and April stand for the months without a sale. The year's
    // price is weighted by quantity: client 7101 has (45 + 27 + 50) / (10 + 6 + 10) = 122 / 26 =
    // 4.69, while the plain mean of its three monthly prices would be 4.67.
    const QStringList campos{"chave", "m01", "m03", "m04", "m05", "m06", "total"};
    // Only the view changes between the calls: 1 asks for the average price and 2 for the
    // quantity.
    const auto pecas = [](const char *visao) {
        return QStringList{
            QStringLiteral("P_ANO=2025"), QStringLiteral("P_EMP=7100"),
            QStringLiteral("P_PRO=7401"), QStringLiteral("P_VISAO=") + QString::fromLatin1(visao),
            QStringLiteral("P_APR=2"),    QStringLiteral("P_CLASSIF=0")};
    };
    // March 45/10 and May 27/6, June's future sale 50/10; the other client 20/4 in March.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_evolucao_preco_venda"), pecas("1"), campos),
              (QList<QStringList>{{"7101", "", "4.50", "", "4.50", "5.00", "4.69"},
                                  {"7102", "", "5.00", "", "", "", "5.00"}}));
    // In this view the last column is a plain sum, 10 + 6 + 10 = 26 for client 7101.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_evolucao_preco_venda"), pecas("2"), campos),
              (QList<QStringList>{{"7101", "", "10.00", "", "6.00", "10.00", "26.00"},
                                  {"7102", "", "4.00", "", "", "", "4.00"}}));
    // The year's figures, by hand.
    EXPECT_EQ(TabelaSQL(QStringLiteral(
                            "select cast(n.nfparcod as text) as chave, "
                            "round(sum(i.nfivl) / cast(sum(i.nfiqtde) as numeric), 4) as total ") +
                            Vendidas(QStringLiteral("and n.nfsta <> 'EX' and i.nfiprocod = 7401 "
                                                    "and extract(year from n.nfdtemi) = 2025 "
                                                    "group by 1 order by 1")),
                        {"chave", "total"}),
              (QList<QStringList>{{"7101", "4.69"}, {"7102", "5.00"}}));
}

// Products without a sale in the days asked: the one sold 10 days ago is not in a 30-day list;
// per client, the products each one bought before and not since; without "Produtos s/ Estoque"
// only those in stock; the last entry up to the date asked.
TEST_F(RelatoriosVendaTest, ProdutosSemVenda)
{
    const auto l = ListagemProdutoSemVenda();
    // Grouping 2 lists products and 0 lists them per client. P_EST=1 keeps only products in stock,
    // and 0 lists them whatever their stock, as the statements compared below show.
    const auto pecas = [](const char *agrup, const char *est, const QString &ate) {
        return QStringList{QStringLiteral("P_DTATE=") + ate, QStringLiteral("P_DIA=30"),
                           QStringLiteral("P_EMP=7100"),
                           QStringLiteral("P_AGRUP=") + QString::fromLatin1(agrup),
                           QStringLiteral("P_EST=") + QString::fromLatin1(est)};
    };
    // Refers to p.procod of an outer query, so it works only inside a select that has pro under
    // the alias p.
    const QString semVendaRecente =
        Vendidas(QStringLiteral("and n.nfsta <> 'EX' and i.nfiprocod = p.procod and n.nfdtemi >= "
                                "current_date - 30"));
    // The %1 takes one more condition, or nothing. The range of codes keeps the statement to the
    // fixture's three products, and the order is by description, not by code.
    const QString porProduto =
        QStringLiteral("select p.procod from pro p join est e on e.estprocod = p.procod and "
                       "e.estempparcod = 7100 where p.procod between 7401 and 7403 and not "
                       "exists (select 1 ") +
        semVendaRecente + QStringLiteral(") %1 order by p.prodes");
    const QStringList produto{"procod"};
    EXPECT_EQ(
        Linhas(*l, QStringLiteral("ov_produto_sem_venda"), pecas("2", "0", HojeTexto()), produto),
        TabelaSQL(porProduto.arg(QString()), produto));
    // The same request against fixed rows: 7401, sold 10 days ago, is missing, and 7403 comes
    // before 7402 because of the order by description. The codes carry two decimals because the
    // comparison writes numbers that way.
    EXPECT_EQ(
        Linhas(*l, QStringLiteral("ov_produto_sem_venda"), pecas("2", "0", HojeTexto()), produto),
        (QList<QStringList>{{"7403.00"}, {"7402.00"}}));
    // The same list with the stock condition added, so a product at zero or below drops out.
    EXPECT_EQ(
        Linhas(*l, QStringLiteral("ov_produto_sem_venda"), pecas("2", "1", HojeTexto()), produto),
        TabelaSQL(porProduto.arg(QStringLiteral("and e.estqtde > 0")), produto));
    // Only the limit on the last entry moves back 50 days; the 30 days without a sale still count
    // from today in the statement. A product with no entry date fails the comparison and is left
    // out there.
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_produto_sem_venda"), pecas("2", "0", HojeTexto(-50)),
                     produto),
              TabelaSQL(porProduto.arg(QStringLiteral("and e.estdtultentr <= current_date - "
                                                      "50")),
                        produto));
    const QStringList pares{"grupo", "procod", "ultima_venda", "dias"};
    // The condition is on the latest sale of each pair of client and product, so one purchase in
    // the last 30 days removes the pair however many older ones there are. The two names are
    // selected only to sort by; the comparison reads the four columns in pares.
    EXPECT_EQ(
        Linhas(*l, QStringLiteral("ov_produto_sem_venda"), pecas("0", "0", HojeTexto()), pares),
        TabelaSQL(QStringLiteral("select n.nfparcod as grupo, i.nfiprocod as procod, "
                                 "max(cast(n.nfdtemi as date)) as ultima_venda, "
                                 "current_date - max(cast(n.nfdtemi as date)) as dias, "
                                 "max(p.pardes) as nome, max(r.prodes) as prodes ") +
                      Vendidas(QStringLiteral("and n.nfsta <> 'EX' group by 1, 2 having "
                                              "max(n.nfdtemi) < current_date - 30 order by "
                                              "nome, grupo, prodes, procod"),
                               QStringLiteral("join par p on p.parcod = n.nfparcod join pro "
                                              "r on r.procod = i.nfiprocod")),
                  pares));
}

// A future sale half delivered shows the other half; a cancelled delivery takes nothing.
TEST_F(RelatoriosVendaTest, EntregaFuturaMetadeEntregue)
{
    const auto l = ListagemEntregaFutura();
    const QStringList campos{"nfnum", "procod", "vendido", "entregue", "saldo"};
    // Written without Vendidas, since what selects the sale is the operation's future delivery
    // flag, not its type. Deliveries point back at the sale through nfvendfutnfcod. Their items
    // are added up without matching the product, which holds while the sale has a single one, as
    // here.
    const auto esperado = TabelaSQL(
        QStringLiteral("select v.nfnum, i.nfiprocod as procod, sum(i.nfiqtde) as vendido, "
                       "(select sum(di.nfiqtde) from nf d join nfi di on di.nfinfcod = d.nfcod "
                       "where d.nfvendfutnfcod = v.nfcod and d.nfsta <> 'EX') as entregue, "
                       "sum(i.nfiqtde) - (select sum(di.nfiqtde) from nf d join nfi di on "
                       "di.nfinfcod = d.nfcod where d.nfvendfutnfcod = v.nfcod and d.nfsta <> "
                       "'EX') as saldo from nf v join opnf o on o.opnfcod = v.nfopnfcod join nfi "
                       "i on i.nfinfcod = v.nfcod where o.opnfusaentregafutura = 'S' group by "
                       "v.nfcod, v.nfnum, i.nfiprocod"),
        campos);
    // The statement is itself checked against numbers before it serves as the measure: 10 sold
    // less 5 delivered leaves 5.
    EXPECT_EQ(esperado, (QList<QStringList>{{"8.00", "7401.00", "10.00", "5.00", "5.00"}}));
    // The sale belongs to client 7101, so the same request for 7102 further down must come back
    // empty, which shows that the client filter is applied.
    EXPECT_EQ(
        Linhas(*l, QStringLiteral("ov_entrega_futura"), {QStringLiteral("P_CLI=7101")}, campos),
        esperado);
    EXPECT_TRUE(
        Linhas(*l, QStringLiteral("ov_entrega_futura"), {QStringLiteral("P_CLI=7102")}, campos)
            .isEmpty());
}

// The discount of each sale invoice; the edits go as typed, so an empty one is no filter and a
// letter gets the parameter message, never a database error.
TEST_F(RelatoriosVendaTest, ApuracaoDeDesconto)
{
    const auto l = ListagemApuracaoDesconto();
    const QStringList campos{"nfnum", "vltab", "vlvenda", "vldesc", "perc"};
    // The percentage is taken over the list value, not the sale value, and is rounded only at the
    // end.
    const auto esperado = TabelaSQL(
        QStringLiteral(
            "select n.nfnum, sum(round(cast(i.nfivltabunit * i.nfiqtde as numeric), 2)) as vltab, "
            "sum(i.nfivl) as vlvenda, sum(round(cast(i.nfivltabunit * i.nfiqtde as numeric), 2)) - "
            "sum(i.nfivl) as vldesc, round(100.0 * (sum(round(cast(i.nfivltabunit * "
            "i.nfiqtde as numeric), 2)) - sum(i.nfivl)) / sum(round(cast("
            "i.nfivltabunit * i.nfiqtde as numeric), 2)), 2) as perc ") +
            Vendidas(QStringLiteral("and n.nfsta <> 'EX' and n.nfdtemi >= '2025-03-01' and "
                                    "n.nfdtemi < '2025-04-01' group by n.nfnum order by "
                                    "n.nfnum")),
        campos);
    // Invoice 1 lists at 70 and sold for 65: 5 of discount, and 100 x 5 / 70 = 7.14. With no rows
    // value(0) is an empty list and the check fails without a crash.
    EXPECT_EQ(esperado.value(0), (QStringList{"1.00", "70.00", "65.00", "5.00", "7.14"}));
    // With P_EMP empty the listing is not held to a company, while Vendidas is fixed to 7100. The
    // two agree only as long as the fixture has no March 2025 sales in another company.
    const QStringList pecas{"P_TDT=1",
                            "P_DTDE=01/03/2025",
                            "P_DTATE=31/03/2025",
                            "P_DTQD=N",
                            "P_EMP=",
                            "P_CLI=",
                            "P_GRUPOCLI=",
                            "P_NF=",
                            "P_CLASSIF=5"};
    EXPECT_EQ(Linhas(*l, QStringLiteral("ov_apuracao_desconto"), pecas, campos), esperado);
    // A letter, a blank between digits and a quote: each has to be turned down by the parameter
    // check before it reaches the database.
    for (const char *emp : {"P_EMP=A", "P_EMP=7 1", "P_EMP=1'1"}) {
        QStringList errado = pecas;
        // Position 4 is P_EMP in the list above, so a piece added or moved before it needs this
        // index changed.
        errado[4] = QString::fromLatin1(emp);
        try {
            l->Abre(TParametrosRelatorio(QStringLiteral("ov_apuracao_desconto"), errado));
            ADD_FAILURE() << emp;
        } catch (const EDatabaseError &e) {
            // EDatabaseError has to be caught ahead of Exception, or the general handler would
            // take it and the failure would show only as a different message.
            ADD_FAILURE() << emp << ": " << e.Message().toStdString();
        } catch (const Exception &e) {
            // The message quotes the whole piece as it was typed, name included, and ends with a
            // full stop.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Parâmetro inválido no relatório ov_apuracao_desconto: ") +
                          QString::fromLatin1(emp) + QLatin1Char('.'));
        }
    }
}

// The sales by address: the operations checked, and the institution sent with "_" for its
// blanks still finding the name with blanks.
TEST_F(RelatoriosVendaTest, ListaDeVendasPorEndereco)
{
    // Shared by the per invoice cases and the per product check at the end. There, product 7401
    // gives 10 + 4 = 14 units and 45 + 20 = 65, the March sales of the two clients.
    const QStringList base{"P_TPDT=1", "P_DTDE=2025-03-01", "P_DTATE=2025-03-31", "P_EMP=7100",
                           "P_STA=1",  "P_AGRUP=0",         "P_CLASSIF=5"};
    // The pieces are added to the base request, and the condition is what they should amount to in
    // SQL. "P_OPNF=0" stands for no operation chosen and must give no rows, not all of them.
    const struct
    {
        QStringList Pecas;
        const char *Condicao;
    } casos[] = {
        {{"P_OPNF='VE','BO','TR','DC'"}, "o.opnftopnfcod in ('VE', 'BO', 'TR', 'DC')"},
        {{"P_OPNF='BO'"}, "o.opnftopnfcod = 'BO'"},
        {{"P_OPNF=0"}, "false"},
        {{"P_OPNF='VE','BO'", "P_INSTITUICAO=SÃO_JOSÉ"},
         "o.opnftopnfcod in ('VE', 'BO') and e.cliendinstituicao = 'SÃO JOSÉ'"},
        // Typed texts are values, never statement text.
        {{"P_OPNF='VE'", "P_PLACA=X' or '1'='1"}, "false"},
    };
    const QStringList campos{"nfnum", "cliente_nome", "instituicao", "valor"};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(' ').toStdString());
        // Vendidas does not serve here, as the cases also ask for operations it leaves out, such
        // as BO. Without the items there is one row per invoice and its own value can be read
        // directly; a client with two addresses would give two rows. The list is not checked for
        // being empty, because two of the cases expect exactly that.
        const auto esperado = TabelaSQL(
            QStringLiteral("select n.nfnum, p.pardes as cliente_nome, "
                           "e.cliendinstituicao as instituicao, n.nfvl as valor from nf "
                           "n join opnf o on o.opnfcod = n.nfopnfcod join par p on "
                           "p.parcod = n.nfparcod join cliend e on e.cliendcliparcod = "
                           "n.nfparcod where n.nfempparcod = 7100 and n.nfsta <> 'EX' "
                           "and n.nfdtemi >= '2025-03-01' and n.nfdtemi < '2025-04-01' "
                           "and ") +
                QString::fromUtf8(c.Condicao) + QStringLiteral(" order by p.pardes, n.nfnum"),
            campos);
        // The argument chooses the kind of listing and goes with the report name: 0 per invoice
        // here, 2 per product below. A new listing is made for each case, so nothing carries over
        // between them.
        EXPECT_EQ(Linhas(*ListagemListaVendaEndereco(0), QStringLiteral("ov_lista_venda_endereco"),
                         base + c.Pecas, campos),
                  esperado);
    }
    // Per product: the quantities of the operations chosen.
    EXPECT_EQ(Linhas(*ListagemListaVendaEndereco(2),
                     QStringLiteral("ov_lista_venda_endereco_produto"),
                     base + QStringList{"P_OPNF='VE'"}, {"procod", "qtde", "valor"}),
              (QList<QStringList>{{"7401.00", "14.00", "65.00"}, {"7402.00", "2.00", "20.00"}}));
}

} // namespace
