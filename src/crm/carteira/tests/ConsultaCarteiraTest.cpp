/*
 * Checks the portfolio's list statement and its apply to several clients against the fixture's
 * database. The first suite only reads: filters for March 2026 are adjusted, MontaSQL builds the
 * statement, and the rows are compared with hand-written SQL. The second suite writes: SetUp
 * resets clients 40 to 44 and the apply object, a test fills the object's fields, calls Aplica
 * with client codes and reads the tables back as text. Rows written by the second suite stay in
 * the database until its next reset.
 */
#include "crm/carteira/ConsultaCarteira.h"
#include "crm/carteira/AplicacaoCarteira.h"
#include "crm/carteira/tests/FixtureCarteira.h"
#include "platform/rtl/Exceptions.h"

#include <functional>

namespace {

// The base of the filter tests: the period is the whole of March 2026 and every other filter keeps
// its default.
TFiltrosCarteira Marco()
{
    TFiltrosCarteira f;
    f.Inicio = QDate(2026, 3, 1);
    f.Fim = QDate(2026, 3, 31);
    return f;
}

// Runs the statement for the given filters and joins the client codes with blanks in the order
// returned. That order is part of the comparison, so the hand-written statements end in "order by
// 1" wherever they can yield more than one client.
QString Codigos(const TFiltrosCarteira &f)
{
    TSQLParametrizado sql;
    TConsultaCarteira::MontaSQL(f, F::Empresa, sql);
    auto q = CarteiraTest::Abre(sql);
    QStringList codigos;
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->FieldByName(QStringLiteral("cliparcod")).AsString();
    return codigos.join(QLatin1Char(' '));
}

} // namespace

class ConsultaCarteiraTest : public CarteiraTest
{
};

// Each filter narrows the list as the hand-written statement beside it says.
TEST_F(ConsultaCarteiraTest, FiltrosContraSQLEscritoAMao)
{
    // One case: the name shown on failure, the change it makes to the March filters, and the SQL
    // whose first column lists the expected clients.
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosCarteira &)> ajuste;
        const char *esperado;
    };
    // The expected clients come from a query on the same rows or are literal codes known from the
    // fixture. Client 21 has invoice 804 but no last-purchase date, so the no-sale filter lists
    // him: it follows the column, not the invoices.
    const Caso casos[] = {
        {"sem filtro: todo cliente", [](TFiltrosCarteira &) {},
         "select cliparcod from cli order by 1"},
        {"ativos", [](TFiltrosCarteira &x) { x.Situacao = 1; },
         "select cliparcod from cli join par on parcod=cliparcod where parsit='A' order by 1"},
        {"inativos", [](TFiltrosCarteira &x) { x.Situacao = 2; },
         "select cliparcod from cli join par on parcod=cliparcod where parsit='I' order by 1"},
        {"cliente sem venda Sim: última compra nula", [](TFiltrosCarteira &x) { x.SemVenda = 1; },
         "select cliparcod from cli where cliducomp is null order by 1"},
        {"cliente sem venda Não", [](TFiltrosCarteira &x) { x.SemVenda = 2; },
         "select cliparcod from cli where cliducomp is not null order by 1"},
        {"vendedor", [](TFiltrosCarteira &x) { x.Vendedor = QStringLiteral("11"); }, "select 21"},
        {"vários vendedores",
         [](TFiltrosCarteira &x) {
             // "VÁRIOS" stands in the seller field as a marker, not as a code; the codes come from
             // VendedoresVarios. Sellers 10 and 11 together cover all the clients.
             x.Vendedor = QStringLiteral("VÁRIOS");
             x.VendedoresVarios = QStringLiteral("10,11");
         },
         "select cliparcod from cli order by 1"},
        {"vendedor alternativo", [](TFiltrosCarteira &x) { x.VendedorAlternativo = "10"; },
         "select 21"},
        {"UF da entrega", [](TFiltrosCarteira &x) { x.UF = QStringLiteral("rj"); }, "select 21"},
        {"município do cadastro",
         [](TFiltrosCarteira &x) { x.Municipio = QStringLiteral("3550308"); },
         "select 20 union select 22 order by 1"},
        {"município da entrega",
         [](TFiltrosCarteira &x) {
             // With EnderecoEntrega set, the municipality is looked up in the delivery address;
             // the case before it uses the registration address.
             x.Municipio = QStringLiteral("3304557");
             x.EnderecoEntrega = true;
         },
         "select 21"},
        {"carteira e área",
         [](TFiltrosCarteira &x) {
             x.Carteira = QStringLiteral("1");
             x.AreaVenda = QStringLiteral("2");
         },
         "select 21"},
        {"livro de preços", [](TFiltrosCarteira &x) { x.Livro = QStringLiteral("1"); },
         "select clilpcliparcod from clilp where clilplpcod = 1 order by 1"},
        {"busca avançada com aspa",
         [](TFiltrosCarteira &x) { x.BuscaAvancada = QStringLiteral("d'our"); }, "select 21"},
        {"busca avançada: % e _ literais",
         [](TFiltrosCarteira &x) { x.BuscaAvancada = QStringLiteral("10%_"); }, "select 23"},
        {"busca por fantasia",
         [](TFiltrosCarteira &x) {
             x.BuscaAvancada = QStringLiteral("fant");
             x.CampoBusca = 1;
         },
         "select 22"},
        {"pessoa jurídica", [](TFiltrosCarteira &x) { x.TipoPessoa = 2; }, "select 22"},
        {"pessoa física", [](TFiltrosCarteira &x) { x.TipoPessoa = 1; }, "select 21"},
        {"última compra no período", [](TFiltrosCarteira &x) { x.QualquerData = false; },
         "select 20"},
        {"animais entre",
         [](TFiltrosCarteira &x) {
             // Mode 2 is a range, here 5 to 20: client 22 with a herd of 10 is inside, client 21
             // with 50 is not, and a null herd does not match.
             x.Animais = {2, QStringLiteral("5"), QStringLiteral("20")};
         },
         "select 22"},
        {"acumulado maior ou igual",
         [](TFiltrosCarteira &x) {
             // Mode 0 is a minimum. Client 20 has invoices of 100 and 50 in March, so he meets 150
             // exactly and the bound must be inclusive.
             x.Acumulado = {0, QStringLiteral("150"), {}};
         },
         "select 20"},
        {"acumulado inferior ou igual",
         [](TFiltrosCarteira &x) {
             // Mode 1 is a maximum, typed with a decimal comma. Clients with no sale in the period
             // count as 0 and must be listed; client 20, at 150, is just above it.
             x.Acumulado = {1, QStringLiteral("149,99"), {}};
         },
         "select cliparcod from cli where cliparcod <> 20 order by 1"},
        {"limite", [](TFiltrosCarteira &x) { x.Limite = QStringLiteral("2"); },
         "select 20 union "
         "select 21 order by 1"},
    };
    for (const Caso &c : casos) {
        // Each case starts from fresh March filters, so no setting carries over to the next one.
        TFiltrosCarteira f = Marco();
        c.ajuste(f);
        EXPECT_EQ(Codigos(f), Esperado(c.esperado)) << c.nome;
    }
}

TEST_F(ConsultaCarteiraTest, CodigoDigitadoQueNaoENumeroRecusado)
{
    TFiltrosCarteira f = Marco();
    f.Cliente = QStringLiteral("1 or 1=1");
    TSQLParametrizado sql;
    // The exception is caught by hand because its message is checked too: it must quote the text
    // exactly as typed.
    try {
        TConsultaCarteira::MontaSQL(f, F::Empresa, sql);
        FAIL() << "aceitou";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 1 or 1=1"));
    }
}

// "Acumulado", "Qt.Ped", the period's sales, the last purchase and "Maior Atraso" against a
// statement written by hand over the invoices and receivables (whole days: the invoice of
// 31/03 at 18:30 counts).
TEST_F(ConsultaCarteiraTest, ValoresContraSQLEscritoAMao)
{
    TFiltrosCarteira f = Marco();
    TSQLParametrizado sql;
    TConsultaCarteira::MontaSQL(f, F::Empresa, sql);
    auto q = Abre(sql);
    // Read by position below: 0 client, 1 invoice total, 2 invoice count, 3 item total, 4 items of
    // the last invoice, 5 largest delay. The period ends with "< 2026-04-01" so that any hour of
    // 31/03 counts. The sums fall back to 0, but the delay stays null for a client without an open
    // receivable.
    auto esperado = AbreConsultaSQL(QStringLiteral(
        "select c.cliparcod, coalesce((select sum(nfvl) from nf where nfparcod = c.cliparcod "
        "and nfsta <> 'EX' and nfdlan >= '2026-03-01' and nfdlan < '2026-04-01'), 0), "
        "(select count(*) from nf where nfparcod = c.cliparcod and nfsta <> 'EX' and nfdlan >= "
        "'2026-03-01' and nfdlan < '2026-04-01'), coalesce((select sum(nfivl) from nf join nfi "
        "on nfinfcod = nfcod where nfparcod = c.cliparcod and nfsta <> 'EX' and nfdlan >= "
        "'2026-03-01' and nfdlan < '2026-04-01'), 0), coalesce((select sum(nfivl) from nf join "
        "nfi on nfinfcod = nfcod where nfparcod = c.cliparcod and nfnum = c.cliultnfnum), 0), "
        "(select max(current_date - docdvenc::date) from doc where docdevparcod = c.cliparcod "
        "and docsta not in ('BA', 'RN', 'EX')) from cli c order by 1"));
    int linhas = 0;
    // Both results are walked in step, which works only while both are ordered by client code. The
    // assertion inside stops the loop if the statement returns more rows than expected; the check
    // after it catches fewer.
    for (q->First(), esperado->First(); !q->Eof(); q->Next(), esperado->Next(), ++linhas) {
        ASSERT_FALSE(esperado->Eof());
        const QString cli = q->FieldByName(QStringLiteral("cliparcod")).AsString();
        EXPECT_EQ(cli, esperado->Fields(0).AsString());
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("acumulado")).AsFloat(),
                         esperado->Fields(1).AsFloat())
            << qPrintable(cli);
        EXPECT_EQ(q->FieldByName(QStringLiteral("vc_qt_ped")).AsInteger(),
                  esperado->Fields(2).AsInteger())
            << qPrintable(cli);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vp_venda")).AsFloat(),
                         esperado->Fields(3).AsFloat())
            << qPrintable(cli);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("uc_venda")).AsFloat(),
                         esperado->Fields(4).AsFloat())
            << qPrintable(cli);
        EXPECT_EQ(q->FieldByName(QStringLiteral("diasatraso")).AsString(),
                  esperado->Fields(5).AsString())
            << qPrintable(cli);
    }
    EXPECT_TRUE(esperado->Eof());
    // Six are clients 20 to 25, so this needs a database that does not yet hold clients 40 to 44
    // of the apply tests.
    EXPECT_EQ(linhas, 6);
    // The figures themselves, so the hand-written statement cannot drift with the code.
    q->First();
    // The first row is client 20: invoices 801 and 802 give 100 + 50 = 150 in two orders, an
    // average of 75. His last invoice, 802, has one item of 50, and his open receivable fell due
    // ten days ago. The cancelled invoice of 999 enters none of these.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("acumulado")).AsFloat(), 150);
    EXPECT_EQ(q->FieldByName(QStringLiteral("vc_qt_ped")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("med_venda")).AsFloat(), 75);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("uc_venda")).AsFloat(), 50);
    EXPECT_EQ(q->FieldByName(QStringLiteral("diasatraso")).AsInteger(), 10);
}

TEST_F(ConsultaCarteiraTest, VendedoresPrincipalEAlternativos)
{
    // The client code is bound twice, once for each of the statement's two parameters. The
    // principal seller must come before the alternatives.
    auto q = AbreConsultaSQL(TConsultaCarteira::SQLVendedores(), VarArrayOf({21, 21}));
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas << q->Fields(0).AsString() + QLatin1Char(':') + q->Fields(1).AsString();
    EXPECT_EQ(linhas.join(QLatin1Char(' ')), QStringLiteral("PRINCIPAL:11 ALTERNATIVO:10"));
}

// --- the apply -----------------------------------------------------------------------------

namespace {

// Five clients of their own (40 to 44), reset before each case: seller 10, locality 1, no
// promoter, book, alternative or collection type, limit 500, active.
class AplicacaoCarteiraTest : public CarteiraTest
{
protected:
    // The base SetUp runs first because it sets the session's company. Rows are inserted the first
    // time and updated afterwards, so the reset works whatever the previous test left.
    void SetUp() override
    {
        CarteiraTest::SetUp();
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parsit) select c, 'APLICA ' || c, 'A' from "
            "generate_series(40, 44) c on conflict (parcod) do update set parsit = 'A'"));
        // The update branch puts back the columns of cli that these tests change. A new column
        // written by Aplica and tested here must be added to it, or its value would leak into the
        // next test.
        ExecutaSQL(QStringLiteral(
            "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
            "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc, "
            "clilim) select c, 1, 1, 10, 'S', 1, 1, 60, 'N', 'N', 0, 500 from "
            "generate_series(40, 44) c on conflict (cliparcod) do update set cliloccod = 1, "
            "clircaparcod = 10, clipromparcod = null, clilim = 500, cli_av_codigo = null, "
            "cli_cg_codigo = null, cliracod = null, cli_valorminbol = null, "
            "cli_valorminped = null, cli_perc_bon_troca_pv = null, cliclicartcod = null, "
            "cli_perc_fin = null, cli_tipo_perc_fin = null"));
        // Each text ends in a column name, so the range completes the condition: "delete from
        // clirca where clircacliparcod between 40 and 44". These rows live outside cli and the
        // update above does not reach them.
        for (const char *t : {"clirca where clircacliparcod", "clilp where clilpcliparcod",
                              "clitc where clitccliparcod"})
            ExecutaSQL(QStringLiteral("delete from %1 between 40 and 44").arg(QLatin1String(t)));
        a = TAplicacaoCarteira();
        a.Empresa = F::Empresa;
        a.Usuario = F::Vendedor;
    }

    static QString Linha(const char *sql)
    {
        return RetornaValorSQL(QString::fromUtf8(sql)).AsString();
    }

    // The client's columns as one text.
    static QString Cli(int c)
    {
        // concat_ws skips nulls, so a column without a value leaves no gap: a freshly reset client
        // reads "1|10|500|A", that is locality, seller, limit and status. A column that gains a
        // value therefore adds an item and shifts those after it.
        return RetornaValorSQL(
                   QStringLiteral(
                       "select concat_ws('|', cliloccod, cli_av_codigo, clircaparcod, "
                       "cli_cg_codigo, clipromparcod, clilim, cli_valorminbol, cli_valorminped, "
                       "cli_perc_bon_troca_pv, cliclicartcod, cli_perc_fin, cli_tipo_perc_fin, "
                       "(select parsit from par where parcod = cliparcod)) from cli where "
                       "cliparcod = :0"),
                   c)
            .AsString();
    }

    TAplicacaoCarteira a;
};

} // namespace

// An empty field never clears its column; a typed one is written, bound as a value.
TEST_F(AplicacaoCarteiraTest, CamposVaziosNaoApagamEDigitadosGravam)
{
    // Applying with nothing filled in must be harmless, so the same text has to come back.
    const QString antes = Cli(40);
    ASSERT_FALSE(a.AlgumaAlteracao());
    a.Aplica({40});
    EXPECT_EQ(Cli(40), antes);

    a.AreaVenda = QStringLiteral("2");
    a.Vendedor = QStringLiteral("11");
    a.Grupo = QStringLiteral("1");
    a.Promotor = QStringLiteral("30");
    // Typed in the Brazilian form, with a dot for thousands and a comma for decimals; it is stored
    // as 1234.56.
    a.LimiteCredito = QStringLiteral("1.234,56");
    a.ValorMinimoBoleto = QStringLiteral("-5"); // negative: skipped
    a.ValorMinimoPedido = QStringLiteral("80");
    a.PercBonifTroca = QStringLiteral("2,5");
    a.Carteira = QStringLiteral("2");
    a.PercDescFinanceiro = QStringLiteral("3");
    // Type 1 is stored as 'P', the item before the status in the text below.
    a.TipoDescFinanceiro = 1;
    a.Aplica({40, 41});
    // Twelve items for thirteen columns: the boleto minimum stays null because -5 was skipped, so
    // 80.00, the order minimum, follows the limit directly.
    for (const int c : {40, 41})
        EXPECT_EQ(Cli(c), QStringLiteral("1|2|11|1|30|1234.56|80.00|2.5000|2|3.0000|P|A")) << c;
    // Client 40's old text serves for client 42 because the reset gives all five the same values.
    EXPECT_EQ(Cli(42), antes); // not marked: untouched
}

// Only "Apagar" removes: the promoter (winning over one typed with it), the alternative seller,
// the book and the collection type.
TEST_F(AplicacaoCarteiraTest, SoApagarRemove)
{
    a.Promotor = QStringLiteral("30");
    a.VendedorAlternativo = QStringLiteral("11");
    a.Livro = QStringLiteral("3");
    a.TipoCobranca = QStringLiteral("2");
    a.Aplica({40});
    // The promoter and the book are shown by code, the alternative seller and the collection type
    // as row counts, hence "30|1|3|1".
    EXPECT_EQ(Linha("select concat_ws('|', (select clipromparcod from cli where cliparcod=40), "
                    "(select count(*) from clirca where clircacliparcod=40), (select clilplpcod "
                    "from clilp where clilpcliparcod=40), (select count(*) from clitc where "
                    "clitccliparcod=40))"),
              QStringLiteral("30|1|3|1"));

    // The four typed values are still in the object, so this also shows that each "Apagar" flag
    // wins over the value beside it.
    a.ApagarPromotor = true;
    a.ApagarVendedorAlternativo = true;
    a.ApagarLivro = true;
    a.ApagarTipoCobranca = true;
    a.Aplica({40});
    // The promoter needs the coalesce: concat_ws would drop his null and the text would have three
    // items instead of four.
    EXPECT_EQ(Linha("select concat_ws('|', coalesce((select clipromparcod from cli where "
                    "cliparcod=40), 0), (select count(*) from clirca where clircacliparcod=40), "
                    "(select count(*) from clilp where clilpcliparcod=40), (select count(*) from "
                    "clitc where clitccliparcod=40))"),
              QStringLiteral("0|0|0|0"));
}

// A book over an existing one is an update with the altering user and time; an alternative or
// a type already there is not inserted twice; two types are numbered 1 and 2.
TEST_F(AplicacaoCarteiraTest, LivroAtualizaTipoEAlternativoUmaVez)
{
    a.Livro = QStringLiteral("1");
    a.VendedorAlternativo = QStringLiteral("11");
    a.TipoCobranca = QStringLiteral("1");
    a.Aplica({40});
    // The first apply inserts the book row: user 10 and a time are recorded as its creation, and
    // the altering user stays empty.
    EXPECT_EQ(Linha("select concat_ws('|', clilplpcod, clilpcadusuparcod, clilpcadhorario is "
                    "not null, clilpaltusuparcod is null) from clilp where clilpcliparcod=40"),
              QStringLiteral("1|10|t|t"));

    // A second user, so that the creating and the altering user can be told apart in the same row.
    a.Usuario = 11;
    a.Livro = QStringLiteral("3");
    a.Aplica({40});
    // The book and the alternative seller remain set from before, so the third apply repeats them
    // and only the collection type is new.
    a.TipoCobranca = QStringLiteral("2");
    a.Aplica({40});
    // The count of 1 proves that the row was updated rather than joined by a second one; max and
    // bool_and are there only because count makes this an aggregate. The creator is still 10, and
    // 11 is the altering user.
    EXPECT_EQ(Linha("select concat_ws('|', count(*), max(clilplpcod), max(clilpcadusuparcod), "
                    "max(clilpaltusuparcod), bool_and(clilpalthorario is not null)) from clilp "
                    "where clilpcliparcod=40"),
              QStringLiteral("1|3|10|11|t"));
    EXPECT_EQ(Linha("select count(*) from clirca where clircacliparcod=40"), QStringLiteral("1"));
    // Pairs of type and sequence: type 1 keeps number 1 although it was applied twice, and type 2
    // takes the next one.
    EXPECT_EQ(Linha("select string_agg(clitctccod || ':' || clitcseq, ' ' order by clitcseq) "
                    "from clitc where clitccliparcod=40"),
              QStringLiteral("1:1 2:2"));
}

// A refusal on the third of five clients leaves all five as they were.
TEST_F(AplicacaoCarteiraTest, FalhaNoTerceiroNaoAlteraNenhum)
{
    // Makes the database itself refuse client 42, so the failure comes in the middle of the
    // writing and not from a check on the typed values.
    ExecutaSQL(QStringLiteral(
        "create or replace function pg_temp.recusa_42() returns trigger language plpgsql as "
        "$$ begin if new.cliparcod = 42 then raise exception 'Cliente 42 recusado'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger recusa_42 before update on cli for each row "
                              "execute function pg_temp.recusa_42()"));
    // The destructor drops the trigger however the test ends. Left in place, it would refuse the
    // update of client 42 in the next SetUp and fail the tests that follow.
    struct TRemove
    {
        ~TRemove() { ExecutaSQL(QStringLiteral("drop trigger recusa_42 on cli")); }
    } remove;
    QStringList antes;
    for (int c = 40; c <= 44; ++c)
        antes << Cli(c);
    // The changes span several tables: the limit is in cli, the status in par, the alternative
    // seller in clirca and the collection type in clitc. All must be undone together.
    a.LimiteCredito = QStringLiteral("999");
    a.Inativar = true;
    a.VendedorAlternativo = QStringLiteral("11");
    a.TipoCobranca = QStringLiteral("2");
    EXPECT_THROW(a.Aplica({40, 41, 42, 43, 44}), Exception);
    // The failed apply must also have ended its transaction; one left open would take in the
    // statements that follow.
    EXPECT_FALSE(TControleTransacao::Dono());
    // Cli includes the status from par, so this covers both the limit and the inactivation.
    for (int c = 40; c <= 44; ++c)
        EXPECT_EQ(Cli(c), antes[c - 40]) << c;
    // Cli does not show the alternative sellers or the collection types, so their tables are
    // counted separately; SetUp left both without rows for these clients.
    EXPECT_EQ(Linha("select count(*) from clirca where clircacliparcod between 40 and 44"),
              QStringLiteral("0"));
    EXPECT_EQ(Linha("select count(*) from clitc where clitccliparcod between 40 and 44"),
              QStringLiteral("0"));
}

TEST_F(AplicacaoCarteiraTest, CodigoInvalidoRecusadoAntesDeGravar)
{
    // A valid limit goes together with a group that is not a number. The limit must still be 500
    // afterwards: one bad code stops the whole apply, including its good fields.
    a.LimiteCredito = QStringLiteral("999");
    a.Grupo = QStringLiteral("1; drop table cli");
    EXPECT_THROW(a.Aplica({40}), Exception);
    EXPECT_EQ(Linha("select clilim from cli where cliparcod = 40"), QStringLiteral("500"));
}
