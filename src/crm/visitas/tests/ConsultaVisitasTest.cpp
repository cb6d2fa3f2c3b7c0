/*
 * Runs the visit list, the client list, the rescheduling list, the totals and the two scheduling
 * services against a real test database, comparing each result with hand-written SQL or with
 * literal values from the fixture. Tests of the lists change the filter object f, let the
 * fixture's helpers build and open the query, and compare the codes as text. Tests of the services
 * call Agenda or Reagenda and then read the visits table back. The fixture's rows are inserted
 * only when the table is empty, so a test that writes must put the rows back before it ends, or
 * later tests see its changes.
 */
#include "../../../core/tests/EstacaoTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "crm/visitas/AgendamentoVisitas.h"
#include "crm/visitas/ReagendamentoVisitas.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Each filter narrows both lists as the hand-written statement beside it says.
TEST_F(ConsultaVisitasTest, FiltrosContraSQLEscritoAMao)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosVisitas &)> ajuste;
        const char *visitas;  // hand-written: the visit codes expected
        // A null here leaves the client list uncompared for that case; the cases that do so filter
        // on the visit itself, by its seller, type or scheduled date.
        const char *clientes; // hand-written: the client codes expected
    };
    // Client 22 is inactive but has pending visit 6, so several cases expect it among the visits
    // and not among the clients, while 23 has no visit and can appear only among the clients.
    const Caso casos[] = {
        {"sem filtro: toda visita, todo cliente não inativo", [](TFiltrosVisitas &) {},
         "select visitas_cod from visitas order by 1",
         "select cliparcod from cli join par on parcod = cliparcod where parsit <> 'I' "
         "order by 1"},
        {"período de compra, o último dia inteiro",
         [](TFiltrosVisitas &x) {
             // Client 20 bought on 01/03 and on 31/03 at 18:30, the two ends of this period, while
             // 21 bought only on 10/01 and drops out of both lists.
             x.QualquerDataCompra = false;
             x.CompraInicial = QDate(2026, 3, 1);
             x.CompraFinal = QDate(2026, 3, 31);
         },
         "select visitas_cod from visitas where visitas_cliparcod = 20 order by 1", "select 20"},
        {"período sem compra de ninguém",
         [](TFiltrosVisitas &x) {
             x.QualquerDataCompra = false;
             x.CompraInicial = QDate(2025, 1, 1);
             x.CompraFinal = QDate(2025, 1, 31);
         },
         "select 1 where false", "select 1 where false"},
        {"animais entre só com o segundo valor: de 0 a ele",
         [](TFiltrosVisitas &x) {
             // An unknown herd counts as 0 here: 20 and 23 have none recorded and still match 0 to
             // 20, as does 22 with 10, while 21 with 50 is left out.
             x.ItemAnimais = 2;
             x.Animais2 = QStringLiteral("20");
         },
         "select visitas_cod from visitas where visitas_cliparcod in (20, 22) order by 1",
         "select 20 union select 23 order by 1"},
        {"animais maior ou igual", [](TFiltrosVisitas &x) { x.Animais1 = QStringLiteral("50"); },
         "select visitas_cod from visitas where visitas_cliparcod = 21 order by 1", "select 21"},
        {"valor e quantidade de visitas numa só condição",
         [](TFiltrosVisitas &x) {
             // Client 20 has 150 in live invoices and three visits, so it meets both conditions;
             // 21 stops at 30 and 22 has bought nothing.
             x.Valor1 = QStringLiteral("100");
             x.QtdeVisitas = QStringLiteral("2");
         },
         "select visitas_cod from visitas where visitas_cliparcod = 20 order by 1", "select 20"},
        {"valor inferior",
         [](TFiltrosVisitas &x) {
             // Clients without invoices must count as 0 instead of vanishing: 21 has 30, and 22
             // and 23 have nothing, so all three are below 100. Visits 4, 5 and 6 are expected,
             // and clients 21 and 23.
             x.ItemValor = 1;
             x.Valor1 = QStringLiteral("100");
         },
         "select visitas_cod from visitas where visitas_cliparcod in (21, 22) order by 1",
         "select 21 union select 23 order by 1"},
        {"realizadas por um vendedor",
         [](TFiltrosVisitas &x) {
             // The seller is matched with whoever performed the visit: 3 and 4 come back for
             // seller 10, although 4 was scheduled by 11, and 2 does not, because 11 performed it.
             x.Situacao = 1;
             x.VendedorVisita = QStringLiteral("10");
         },
         "select visitas_cod from visitas where visitas_cod_vendedor_realizou = 10 order by 1",
         nullptr},
        {"todas de um vendedor: lançadas ou realizadas",
         [](TFiltrosVisitas &x) { x.VendedorVisita = QStringLiteral("11"); },
         "select visitas_cod from visitas where 11 in (visitas_cod_vendedor, "
         "visitas_cod_vendedor_realizou) order by 1",
         nullptr},
        {"pendentes de um vendedor",
         [](TFiltrosVisitas &x) {
             // For pending visits the seller is the one who scheduled them, since nobody has
             // performed them yet; visits 1 and 6 are expected.
             x.Situacao = 0;
             x.VendedorVisita = QStringLiteral("10");
         },
         "select visitas_cod from visitas where visitas_cod_vendedor = 10 and "
         "visitas_data_realizacao is null order by 1",
         nullptr},
        {"tipo Normal só N", [](TFiltrosVisitas &x) { x.Tipo = 1; },
         "select visitas_cod from visitas where visitas_tipo = 'N' order by 1", nullptr},
        {"período de agendamento",
         [](TFiltrosVisitas &x) {
             // Both end days count whole, whatever the hour: visit 2 on 05/02 and visit 5 on
             // 20/03, both at 09:00, are in, as is 3 between them, while visit 6 on 21/03 is out.
             x.QualquerDataVisita = false;
             x.ItemDataVisita = 1;
             x.VisitaInicial = QDate(2026, 2, 5);
             x.VisitaFinal = QDate(2026, 3, 20);
         },
         "select visitas_cod from visitas where cast(visitas_data_agendamento as date) "
         "between '2026-02-05' and '2026-03-20' order by 1",
         nullptr},
        {"sem visita em aberto", [](TFiltrosVisitas &x) { x.SemVisitaEmAberto = true; },
         "select 1 where false", "select 23"},
        {"vendedor alternativo",
         [](TFiltrosVisitas &x) { x.VendedorAlternativo = QStringLiteral("11"); },
         "select visitas_cod from visitas where visitas_cliparcod = 21 order by 1", "select 21"},
        {"vendedor do cliente e área de venda",
         [](TFiltrosVisitas &x) {
             x.Vendedor = QStringLiteral("11");
             x.AreaVenda = QStringLiteral("1");
         },
         "select visitas_cod from visitas where visitas_cliparcod = 21 order by 1", "select 21"},
        {"UF do cadastro, minúscula", [](TFiltrosVisitas &x) { x.UF = QStringLiteral("rj"); },
         "select visitas_cod from visitas where visitas_cliparcod = 21 order by 1", "select 21"},
        {"endereço de entrega sem filtro de UF: o cliente sem município fica",
         [](TFiltrosVisitas &x) { x.EnderecoEntrega = true; },
         "select visitas_cod from visitas order by 1",
         "select cliparcod from cli join par on parcod = cliparcod where parsit <> 'I' "
         "order by 1"},
        {"endereço de entrega com UF",
         [](TFiltrosVisitas &x) {
             // With a state given, the delivery municipality decides, and 21 has none, so it drops
             // out; the case before, with no state, must still keep it.
             x.EnderecoEntrega = true;
             x.UF = QStringLiteral("SP");
         },
         "select visitas_cod from visitas where visitas_cliparcod <> 21 order by 1",
         "select 20 union select 23 order by 1"},
        {"município", [](TFiltrosVisitas &x) { x.Municipio = QStringLiteral("3304557"); },
         "select visitas_cod from visitas where visitas_cliparcod = 21 order by 1", "select 21"},
        {"limite", [](TFiltrosVisitas &x) { x.Limite = QStringLiteral("2"); },
         "select visitas_cod from visitas order by 1 limit 2",
         "select cliparcod from cli join par on parcod = cliparcod where parsit <> 'I' "
         "order by 1 limit 2"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Called by hand because gtest runs it once per test, not once per case; without it the
        // filters of one case would stay in f and narrow the next.
        SetUp();
        c.ajuste(f);
        // Both sides are codes joined in row order, so the comparison also checks the order; the
        // fixture sorts both lists by code to match the "order by 1" of the statements.
        EXPECT_EQ(Visitas(), Esperado(c.visitas));
        if (c.clientes) {
            EXPECT_EQ(Clientes(), Esperado(c.clientes));
        }
    }
}

// The accumulated value sums the live sales invoices, of the period when one is given.
TEST_F(ConsultaVisitasTest, AcumuladoDeCompras)
{
    TSQLParametrizado sql;
    TConsultaVisitas::MontaSQLClientes(f, sql);
    auto q = Abre(sql);
    QStringList valores;
    for (q->First(); !q->Eof(); q->Next())
        valores << q->FieldByName(QStringLiteral("cliparcod")).AsString() + QLatin1Char('=') +
                       QString::number(q->FieldByName(QStringLiteral("vt")).AsFloat());
    // Client 20 adds 100 and 50, without the cancelled invoice of 999; 23 has no invoice, yet
    // stays in the list with 0.
    EXPECT_EQ(valores.join(QLatin1Char(' ')), QStringLiteral("20=150 21=30 23=0"));

    // Starting on 02/03 leaves out the 100 of 01/03, and the remaining 50 was invoiced on 31/03 at
    // 18:30, so the sum is right only if the last day counts up to its end.
    f.QualquerDataCompra = false;
    f.CompraInicial = QDate(2026, 3, 2);
    f.CompraFinal = QDate(2026, 3, 31);
    TConsultaVisitas::MontaSQLClientes(f, sql);
    q = Abre(sql);
    // Clients without a purchase in the period leave the list, so just 20 remains; the assertion
    // also stops the test before a field is read from an empty result.
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vt")).AsFloat(), 50);
}

// Typed text is a value: a quote or SQL in a code edit is refused as a code, in the state it
// finds nothing; nothing reaches the statement's text.
TEST_F(ConsultaVisitasTest, TextoDigitadoEValorNaoSQL)
{
    // Spliced into the statement, this text would close the literal and make the condition true
    // for every row; as a bound value it is a state that matches none.
    f.UF = QStringLiteral("SP' or '1'='1");
    EXPECT_EQ(Visitas(), QString());
    EXPECT_EQ(Clientes(), QString());
    // A fresh filter object drops the previous text, so each of the three inputs is tried alone.
    f = TFiltrosVisitas();
    f.Cliente = QStringLiteral("20 or 1=1");
    EXPECT_THROW(Visitas(), Exception);
    f = TFiltrosVisitas();
    f.Valor1 = QStringLiteral("1'); drop table visitas; --");
    TSQLParametrizado sql;
    TConsultaVisitas::MontaSQLVisitas(f, F::Empresa, sql);
    // Looks at the text of the statement itself, then opens it to show that it still runs with
    // this input in the amount field.
    EXPECT_FALSE(sql.Texto().contains(QLatin1String("drop")));
    EXPECT_NO_THROW(Abre(sql));
}

// Totals: each client and order once; orders "EX", "NC", "RJ", "RE" left out of the orders; the
// list's scroll handler (the screen reads the visit's text there) not run row by row.
TEST_F(ConsultaVisitasTest, Totais)
{
    TSQLParametrizado sql;
    TConsultaVisitas::MontaSQLVisitas(f, F::Empresa, sql);
    auto q = Abre(sql);
    int rolagens = 0;
    // Counts scroll events: the walk over the rows inside Totaliza must raise none, and the
    // First() after it must raise exactly one, which shows that the handler is active again.
    q->AfterScroll = [&rolagens](TDataSet &) { ++rolagens; };
    const TTotaisVisitas t = TConsultaVisitas::Totaliza(*q);
    EXPECT_EQ(rolagens, 0);
    q->First();
    EXPECT_EQ(rolagens, 1);
    // Visits 1, 5 and 6 are pending and 2, 3 and 4 performed; the six belong to clients 20, 21 and
    // 22, each counted once.
    EXPECT_EQ(t.Selecionadas, 6);
    EXPECT_EQ(t.Pendentes, 3);
    EXPECT_EQ(t.Realizadas, 3);
    EXPECT_EQ(t.Clientes, 3);
    EXPECT_EQ(t.Prospects, 1);
    EXPECT_EQ(t.ClientesCompraram, 2);
    // Visits 2 and 3 both point to order 700, which counts once, so the value is 90 and not 180;
    // order 701 of visit 4 has status "EX" and its 40 stays out.
    EXPECT_EQ(t.Pedidos, 1);
    EXPECT_DOUBLE_EQ(t.ValorPedidos, 90);
}

// Every order key sorts both lists without error, both ways.
TEST_F(ConsultaVisitasTest, ChavesDeOrdem)
{
    // The loops below use these sizes as literal bounds, so a key added to either list fails here
    // until the bound is raised too; otherwise the new key would go untried.
    ASSERT_EQ(TConsultaVisitas::ChavesOrdemVisitas().size(), 24);
    ASSERT_EQ(TConsultaVisitas::ChavesOrdemClientes().size(), 13);
    for (int i = 0; i < 24; ++i) {
        f.OrdemVisitas = i;
        // The parity of the index picks the direction: key 0 runs ascending, key 1 descending.
        // Only the absence of an exception is checked, and the index is printed on failure to name
        // the key.
        f.CrescenteVisitas = i % 2 == 0;
        EXPECT_NO_THROW(Visitas()) << i;
    }
    for (int i = 0; i < 13; ++i) {
        f.OrdemClientes = i;
        f.CrescenteClientes = i % 2 == 0;
        EXPECT_NO_THROW(Clientes()) << i;
    }
}

// Scheduling: a pending visit is rescheduled in place, the others get one; a refusal on one
// client leaves none of them written.
TEST_F(ConsultaVisitasTest, AgendamentoTudoOuNada)
{
    // Reads the pending visits as text, so that the state before and after the refused call can be
    // compared in one step.
    auto linhas = [] {
        return Esperado("select visitas_cliparcod || ':' || visitas_cod_vendedor || ':' || "
                        "visitas_tipo || ':' || visitas_nat || ':' || visitas_obs || ':' || "
                        "to_char(visitas_data_agendamento, 'YYYY-MM-DD HH24:MI') from visitas "
                        "where visitas_data_realizacao is null order by visitas_cliparcod");
    };
    const QString antes = linhas();
    TAgendamentoVisitas a;
    a.Data = QDateTime(QDate(2026, 5, 4), QTime(14, 25));
    a.Vendedor = 11;
    a.Usuario = 10;
    a.Observacao = QStringLiteral("LEVAR CATÁLOGO");
    a.Natureza = QStringLiteral("E");
    // 99 is no client: the third insert is refused and the first two go with it.
    EXPECT_THROW(a.Agenda({21, 23, 99}), Exception);
    // The refused call must also have closed its transaction, or the statements that follow would
    // run inside it.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(linhas(), antes);

    const int total = RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger();
    // Client 21 already has pending visit 5, which is changed in place, and 23 has none and gets a
    // new row, so the count grows by one and not by two.
    a.Agenda({21, 23});
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger(),
              total + 1);
    // Visit 5 keeps its code and takes the new seller, nature, note and time; its type, null in
    // the fixture, becomes N although the test sets none.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select visitas_cliparcod || ':' || "
                                             "visitas_cod_vendedor || ':' || visitas_tipo || ':' "
                                             "|| visitas_nat || ':' || visitas_obs || ':' || "
                                             "to_char(visitas_data_agendamento, 'YYYY-MM-DD "
                                             "HH24:MI') from visitas where visitas_cod = 5"))
                  .AsString(),
              QStringLiteral("21:11:N:E:LEVAR CATÁLOGO:2026-05-04 14:25"));
    // The new visit records the user, 10, apart from the seller, 11; the two differ in this test
    // so that a swap would show.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select visitas_funparcod from visitas where "
                                             "visitas_cliparcod = 23"))
                  .AsInteger(),
              10);
    // Puts the fixture back: the visit created for 23 goes and visit 5 regains its date, seller
    // and nulls, which other tests count on.
    ExecutaSQL(QStringLiteral("delete from visitas where visitas_cliparcod = 23"));
    ExecutaSQL(QStringLiteral("update visitas set visitas_data_agendamento = '2026-03-20 09:00', "
                              "visitas_cod_vendedor = 11, visitas_obs = null, visitas_tipo = "
                              "null, visitas_nat = null where visitas_cod = 5"));
}

// Rescheduling moves only the date (with its time) of pending visits; a performed one stays.
TEST_F(ConsultaVisitasTest, ReagendamentoSoPendentes)
{
    auto linhas = [] {
        return Esperado(
            "select visitas_cod || ':' || visitas_cod_vendedor || ':' || "
            "coalesce(visitas_tipo, '-') || ':' || to_char(visitas_data_agendamento, "
            "'YYYY-MM-DD HH24:MI') from visitas where visitas_cod in (1, 2) order by 1");
    };
    EXPECT_EQ(linhas(), QStringLiteral("1:10:N:2026-04-10 09:00 2:10:R:2026-02-05 09:00"));
    TReagendamentoVisitas r;
    r.Data = QDateTime(QDate(2026, 6, 1), QTime(7, 45));
    // The result counts the visits moved, not the codes passed: 1 is pending and moves, 2 was
    // performed on 05/02 and is skipped without an error.
    EXPECT_EQ(r.Reagenda({1, 2}), 1);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(linhas(), QStringLiteral("1:10:N:2026-06-01 07:45 2:10:R:2026-02-05 09:00"));
    ExecutaSQL(QStringLiteral("update visitas set visitas_data_agendamento = '2026-04-10 09:00' "
                              "where visitas_cod = 1"));
}

// The rescheduling list: pending visits only, whatever the situation chosen; the visit's
// seller narrows it to the visits he scheduled; the value joins the pending condition.
TEST_F(ConsultaVisitasTest, ListaDeReagendamento)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosVisitas &)> ajuste;
        const char *visitas; // hand-written
    };
    // The unfiltered list is visits 1, 5 and 6. The amount case leaves just 1, since client 20
    // alone reaches 100, and the last case is empty because a client with a pending visit cannot
    // be one without.
    const Caso casos[] = {
        {"sem filtro: as pendentes", [](TFiltrosVisitas &) {},
         "select visitas_cod from visitas where visitas_data_realizacao is null order by 1"},
        {"situação e quantidade de visitas não contam",
         [](TFiltrosVisitas &x) {
             x.Situacao = 1;
             x.QtdeVisitas = QStringLiteral("7");
         },
         "select visitas_cod from visitas where visitas_data_realizacao is null order by 1"},
        {"vendedor: quem agendou",
         [](TFiltrosVisitas &x) { x.VendedorVisita = QStringLiteral("11"); },
         "select visitas_cod from visitas where visitas_data_realizacao is null and "
         "visitas_cod_vendedor = 11 order by 1"},
        {"valor com a condição das pendentes",
         [](TFiltrosVisitas &x) { x.Valor1 = QStringLiteral("100"); },
         "select visitas_cod from visitas v where visitas_data_realizacao is null and (select "
         "coalesce(sum(nfvc), 0) from nf join opnf on opnfcod = nfopnfcod and opnftopnfcod = 'VE' "
         "and opnfnat = 'S' where nfparcod = v.visitas_cliparcod and nfsta <> 'EX') >= 100 "
         "order by 1"},
        {"tipo Normal", [](TFiltrosVisitas &x) { x.Tipo = 1; },
         "select visitas_cod from visitas where visitas_data_realizacao is null and "
         "visitas_tipo = 'N' order by 1"},
        {"clientes sem visita em aberto: nada",
         [](TFiltrosVisitas &x) { x.SemVisitaEmAberto = true; }, "select 1 where false"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        f = TFiltrosVisitas();
        // The new filter object loses the order chosen in SetUp, so sorting by code is set again
        // to match the "order by 1" of the statements.
        f.OrdemVisitas = 0;
        c.ajuste(f);
        EXPECT_EQ(Reagendaveis(), Esperado(c.visitas));
    }
}

// A visit performed by another station after the list was read is not moved.
TEST_F(ConsultaVisitasTest, ReagendamentoDeVisitaRealizadaPorOutraEstacao)
{
    EXPECT_EQ(Reagendaveis(), QStringLiteral("1 5 6"));
    TDatabase &outra = TestDatabase::OutraEstacao();
    // Visit 6 was pending when the list was read and is performed before Reagenda runs, so the
    // service has to judge by the row as it stands when it writes, not by the list.
    outra.Execute(QStringLiteral("update visitas set visitas_data_realizacao = now(), "
                                 "visitas_cod_vendedor_realizou = 11 where visitas_cod = 6"));
    TReagendamentoVisitas r;
    r.Data = QDateTime(QDate(2026, 7, 1), QTime(8, 0));
    // Both codes are passed but only 5 moves; 6 keeps 21/03 at 09:00.
    EXPECT_EQ(r.Reagenda({5, 6}), 1);
    EXPECT_EQ(Esperado("select visitas_cod || ':' || to_char(visitas_data_agendamento, "
                       "'YYYY-MM-DD HH24:MI') from visitas where visitas_cod in (5, 6) order by 1"),
              QStringLiteral("5:2026-07-01 08:00 6:2026-03-21 09:00"));
    // Visit 6 becomes pending again and visit 5 gets its old date back, as later tests expect the
    // fixture's rows.
    outra.Execute(QStringLiteral("update visitas set visitas_data_realizacao = null, "
                                 "visitas_cod_vendedor_realizou = null where visitas_cod = 6"));
    ExecutaSQL(QStringLiteral("update visitas set visitas_data_agendamento = '2026-03-20 09:00' "
                              "where visitas_cod = 5"));
}

namespace {

// The station waits on this number and the parent test passes the same one to RodaEstacoes, so
// both sides must go on sharing it.
constexpr int BarreiraAgendamento = 33601;

// One station of the two-station scheduling test: schedules client 23 when released.
TEST(ConsultaVisitasEstacao, Agenda)
{
    // The name is empty in an ordinary run of the suite, and the skip leaves the test before it
    // connects or writes anything.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    TAgendamentoVisitas a;
    a.Data = QDateTime(QDate(2026, 8, 3), QTime(9, 0));
    // Each station receives a different seller through the environment; Qt returns 0 when the
    // variable is missing or not a number.
    a.Vendedor = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_VENDEDOR");
    a.Usuario = a.Vendedor;
    a.Natureza = QStringLiteral("I");
    // Everything is prepared before the wait, so that once released the two stations reach Agenda
    // as close together as possible.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraAgendamento);
    QString resultado = QStringLiteral("agendou");
    try {
        a.Agenda({23});
    } catch (const Exception &e) {
        // A refusal is reported as its message instead of ending the station, so the parent's
        // comparison shows the reason.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

} // namespace

// Two stations scheduling the same client at once: both succeed and the client ends with one
// pending visit, carrying the seller of whichever wrote last.
TEST_F(ConsultaVisitasTest, AgendamentoSimultaneoDeUmCliente)
{
    // The first argument must match the suite and test name of the station above; each inner list
    // is the environment of one station, here sellers 10 and 11.
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ConsultaVisitasEstacao.Agenda"), BarreiraAgendamento,
        {{{QStringLiteral("ORVALEK_ESTACAO_VENDEDOR"), QStringLiteral("10")}},
         {{QStringLiteral("ORVALEK_ESTACAO_VENDEDOR"), QStringLiteral("11")}}});
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("agendou"), QStringLiteral("agendou")}));
    // Client 23 starts with no visit, so both stations may find nothing to reschedule; a count of
    // 2 would mean that each inserted its own.
    EXPECT_EQ(Esperado("select count(*) from visitas where visitas_cliparcod = 23 and "
                       "visitas_data_realizacao is null"),
              QStringLiteral("1"));
    ExecutaSQL(QStringLiteral("delete from visitas where visitas_cliparcod = 23"));
}
