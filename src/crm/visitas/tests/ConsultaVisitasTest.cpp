#include "crm/visitas/ConsultaVisitas.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "../../../core/tests/EstacaoTestSupport.h"
#include "crm/visitas/AgendamentoVisitas.h"
#include "crm/visitas/ReagendamentoVisitas.h"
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

namespace {

using F = TFixtureVendas;

// Clients: 20 (the sales fixture: São Paulo, seller 10, herd unknown), 21 "BETA" (a prospect of
// Rio, seller 11 as alternative, herd 50, no delivery municipality), 22 "GAMA" (inactive, herd
// 10), 23 "DELTA" (São Paulo both addresses, a quote in its name). Sales invoices: 20 has 100 on
// 01/03 and 50 on 31/03 late in the day (and a cancelled one); 21 has 30 on 10/01. Visits: 1
// pending of 20 (N, scheduled by 10), 2 and 3 performed for 20 (R by 11, N by 10, both with
// order 700 of 90), 4 performed for 21 (P by 10, scheduled by 11, order 701 "EX"), 5 pending of
// 21 without type, 6 pending of 22.
class ConsultaVisitasTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        if (ExisteRegistroSQL(QStringLiteral("select 1 from visitas")))
            return;
        TFixtureVendas(dbvux()).Monta();
        for (const char *sql : {
                 "insert into area_venda (av_codigo, av_descricao) values (1, 'PROSPECCAO')",
                 "insert into par (parcod, pardes, parmuncod, parsit) values "
                 "(11, 'VENDEDOR DOIS', 3550308, 'A'), (21, 'BETA', 3304557, 'A'), "
                 "(22, 'GAMA', 3550308, 'I'), (23, 'DELTA D''AVILA', 3550308, 'A')",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N')",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc, cli_av_codigo, cli_cabecas_gado, climuncodent, cliducomp) "
                 "select c, 1, 1, r, 'S', 1, 1, 60, 'N', 'N', 0, av, g, m, d from (values "
                 "(21, 11, 1, 50, null::integer, date '2026-01-10'), "
                 "(22, 10, null, 10, 3550308, null), (23, 10, null, null, 3550308, null)) "
                 "as x(c, r, av, g, m, d)",
                 "update cli set climuncodent = 3550308, cliducomp = date '2026-03-31' "
                 "where cliparcod = 20",
                 "insert into clirca (clircacliparcod, clircarcaparcod) values (21, 11)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                 "values (9002, 'VENDA', 'S', 'VE', 'GC', 'NF')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        struct N
        {
            int cod;
            int cliente;
            const char *data;
            double valor;
            const char *sta;
        };
        for (const N &n :
             {N{801, 20, "2026-03-01 10:00", 100, "FT"}, N{802, 20, "2026-03-31 18:30", 50, "FT"},
              N{803, 20, "2026-03-15 09:00", 999, "EX"}, N{804, 21, "2026-01-10 09:00", 30, "FT"}})
            ExecutaSQL(
                QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                               "nfopnfcod, nfsta, nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, "
                               "nfdlan, nfvc) values (:0, 1, :1, :0, '1', 9002, :2, 'P', 10, 1, 1, "
                               "cast(:3 as timestamp), :4)"),
                VarArrayOf({n.cod, n.cliente, QString::fromLatin1(n.sta),
                            QString::fromLatin1(n.data), n.valor}));
        ExecutaSQL(
            QStringLiteral("insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt) values "
                           "(1, 700, 20, 'FT', 90), (1, 701, 21, 'EX', 40)"));
        ExecutaSQL(QStringLiteral(
            "insert into visitas (visitas_cod, visitas_cliparcod, visitas_dlan, "
            "visitas_data_agendamento, visitas_data_realizacao, visitas_cod_vendedor, "
            "visitas_cod_vendedor_realizou, visitas_cod_pedido, visitas_tipo) values "
            "(1, 20, '2026-04-01 08:00', '2026-04-10 09:00', null, 10, null, null, 'N'), "
            "(2, 20, '2026-02-01 08:00', '2026-02-05 09:00', '2026-02-05 10:00', 10, 11, 700, "
            "'R'), "
            "(3, 20, '2026-02-10 08:00', '2026-02-12 09:00', '2026-02-12 10:00', 10, 10, 700, "
            "'N'), "
            "(4, 21, '2026-01-02 08:00', '2026-01-05 09:00', '2026-01-05 10:00', 11, 10, 701, "
            "'P'), "
            "(5, 21, '2026-03-02 08:00', '2026-03-20 09:00', null, 11, null, null, null), "
            "(6, 22, '2026-03-03 08:00', '2026-03-21 09:00', null, 10, null, null, 'N')"));
        ExecutaSQL(QStringLiteral("select setval('seq_visitas', 100)"));
    }

    void SetUp() override
    {
        DefineEmpresaSessao(F::Empresa);
        f = TFiltrosVisitas();
        f.OrdemVisitas = 0;  // "Código"
        f.OrdemClientes = 1; // "Código"
    }

    static std::unique_ptr<TQuery> Abre(const TSQLParametrizado &sql)
    {
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(sql.Texto());
        sql.AtribuiParametros(*q);
        q->Open();
        return q;
    }

    static QString Codigos(TQuery &q, const char *coluna)
    {
        QStringList codigos;
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QString::fromLatin1(coluna)).AsString();
        return codigos.join(QLatin1Char(' '));
    }

    QString Visitas()
    {
        TSQLParametrizado sql;
        TConsultaVisitas::MontaSQLVisitas(f, F::Empresa, sql);
        return Codigos(*Abre(sql), "visitas_cod");
    }

    QString Reagendaveis()
    {
        TSQLParametrizado sql;
        TConsultaVisitas::MontaSQLReagendamento(f, F::Empresa, sql);
        auto q = Abre(sql);
        EXPECT_EQ(q->Fields(0).FieldName(), QStringLiteral("check"));
        return Codigos(*q, "visitas_cod");
    }

    QString Clientes()
    {
        TSQLParametrizado sql;
        TConsultaVisitas::MontaSQLClientes(f, sql);
        return Codigos(*Abre(sql), "cliparcod");
    }

    // The codes a hand-written statement gives, in its order.
    static QString Esperado(const char *sql)
    {
        auto q = AbreConsultaSQL(QString::fromUtf8(sql));
        QStringList codigos;
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->Fields(0).AsString();
        return codigos.join(QLatin1Char(' '));
    }

    TFiltrosVisitas f;
};

} // namespace

// Each filter narrows both lists as the hand-written statement beside it says.
TEST_F(ConsultaVisitasTest, FiltrosContraSQLEscritoAMao)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosVisitas &)> ajuste;
        const char *visitas;  // hand-written: the visit codes expected
        const char *clientes; // hand-written: the client codes expected
    };
    const Caso casos[] = {
        {"sem filtro: toda visita, todo cliente não inativo", [](TFiltrosVisitas &) {},
         "select visitas_cod from visitas order by 1",
         "select cliparcod from cli join par on parcod = cliparcod where parsit <> 'I' "
         "order by 1"},
        {"período de compra, o último dia inteiro",
         [](TFiltrosVisitas &x) {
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
             x.ItemAnimais = 2;
             x.Animais2 = QStringLiteral("20");
         },
         "select visitas_cod from visitas where visitas_cliparcod in (20, 22) order by 1",
         "select 20 union select 23 order by 1"},
        {"animais maior ou igual", [](TFiltrosVisitas &x) { x.Animais1 = QStringLiteral("50"); },
         "select visitas_cod from visitas where visitas_cliparcod = 21 order by 1", "select 21"},
        {"valor e quantidade de visitas numa só condição",
         [](TFiltrosVisitas &x) {
             x.Valor1 = QStringLiteral("100");
             x.QtdeVisitas = QStringLiteral("2");
         },
         "select visitas_cod from visitas where visitas_cliparcod = 20 order by 1", "select 20"},
        {"valor inferior",
         [](TFiltrosVisitas &x) {
             x.ItemValor = 1;
             x.Valor1 = QStringLiteral("100");
         },
         "select visitas_cod from visitas where visitas_cliparcod in (21, 22) order by 1",
         "select 21 union select 23 order by 1"},
        {"realizadas por um vendedor",
         [](TFiltrosVisitas &x) {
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
        SetUp();
        c.ajuste(f);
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
    EXPECT_EQ(valores.join(QLatin1Char(' ')), QStringLiteral("20=150 21=30 23=0"));

    f.QualquerDataCompra = false;
    f.CompraInicial = QDate(2026, 3, 2);
    f.CompraFinal = QDate(2026, 3, 31);
    TConsultaVisitas::MontaSQLClientes(f, sql);
    q = Abre(sql);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vt")).AsFloat(), 50);
}

// Typed text is a value: a quote or SQL in a code edit is refused as a code, in the state it
// finds nothing; nothing reaches the statement's text.
TEST_F(ConsultaVisitasTest, TextoDigitadoEValorNaoSQL)
{
    f.UF = QStringLiteral("SP' or '1'='1");
    EXPECT_EQ(Visitas(), QString());
    EXPECT_EQ(Clientes(), QString());
    f = TFiltrosVisitas();
    f.Cliente = QStringLiteral("20 or 1=1");
    EXPECT_THROW(Visitas(), Exception);
    f = TFiltrosVisitas();
    f.Valor1 = QStringLiteral("1'); drop table visitas; --");
    TSQLParametrizado sql;
    TConsultaVisitas::MontaSQLVisitas(f, F::Empresa, sql);
    EXPECT_FALSE(sql.Texto().contains(QLatin1String("drop")));
    EXPECT_NO_THROW(Abre(sql));
}

// Totals: each client and order once; orders "EX", "NC", "RJ", "RE" left out of the orders.
TEST_F(ConsultaVisitasTest, Totais)
{
    TSQLParametrizado sql;
    TConsultaVisitas::MontaSQLVisitas(f, F::Empresa, sql);
    auto q = Abre(sql);
    const TTotaisVisitas t = TConsultaVisitas::Totaliza(*q);
    EXPECT_EQ(t.Selecionadas, 6);
    EXPECT_EQ(t.Pendentes, 3);
    EXPECT_EQ(t.Realizadas, 3);
    EXPECT_EQ(t.Clientes, 3);
    EXPECT_EQ(t.Prospects, 1);
    EXPECT_EQ(t.ClientesCompraram, 2);
    EXPECT_EQ(t.Pedidos, 1);
    EXPECT_DOUBLE_EQ(t.ValorPedidos, 90);
}

// Every order key sorts both lists without error, both ways.
TEST_F(ConsultaVisitasTest, ChavesDeOrdem)
{
    ASSERT_EQ(TConsultaVisitas::ChavesOrdemVisitas().size(), 24);
    ASSERT_EQ(TConsultaVisitas::ChavesOrdemClientes().size(), 13);
    for (int i = 0; i < 24; ++i) {
        f.OrdemVisitas = i;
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
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(linhas(), antes);

    const int total = RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger();
    a.Agenda({21, 23});
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger(),
              total + 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select visitas_cliparcod || ':' || "
                                             "visitas_cod_vendedor || ':' || visitas_tipo || ':' "
                                             "|| visitas_nat || ':' || visitas_obs || ':' || "
                                             "to_char(visitas_data_agendamento, 'YYYY-MM-DD "
                                             "HH24:MI') from visitas where visitas_cod = 5"))
                  .AsString(),
              QStringLiteral("21:11:N:E:LEVAR CATÁLOGO:2026-05-04 14:25"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select visitas_funparcod from visitas where "
                                             "visitas_cliparcod = 23"))
                  .AsInteger(),
              10);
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
    outra.Execute(QStringLiteral("update visitas set visitas_data_realizacao = now(), "
                                 "visitas_cod_vendedor_realizou = 11 where visitas_cod = 6"));
    TReagendamentoVisitas r;
    r.Data = QDateTime(QDate(2026, 7, 1), QTime(8, 0));
    EXPECT_EQ(r.Reagenda({5, 6}), 1);
    EXPECT_EQ(Esperado("select visitas_cod || ':' || to_char(visitas_data_agendamento, "
                       "'YYYY-MM-DD HH24:MI') from visitas where visitas_cod in (5, 6) order by 1"),
              QStringLiteral("5:2026-07-01 08:00 6:2026-03-21 09:00"));
    outra.Execute(QStringLiteral("update visitas set visitas_data_realizacao = null, "
                                 "visitas_cod_vendedor_realizou = null where visitas_cod = 6"));
    ExecutaSQL(QStringLiteral("update visitas set visitas_data_agendamento = '2026-03-20 09:00' "
                              "where visitas_cod = 5"));
}

namespace {

constexpr int BarreiraAgendamento = 33601;

// One station of the two-station scheduling test: schedules client 23 when released.
TEST(ConsultaVisitasEstacao, Agenda)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    TAgendamentoVisitas a;
    a.Data = QDateTime(QDate(2026, 8, 3), QTime(9, 0));
    a.Vendedor = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_VENDEDOR");
    a.Usuario = a.Vendedor;
    a.Natureza = QStringLiteral("I");
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraAgendamento);
    QString resultado = QStringLiteral("agendou");
    try {
        a.Agenda({23});
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

} // namespace

// Two stations scheduling the same client at once: both succeed and the client ends with one
// pending visit, carrying the seller of whichever wrote last.
TEST_F(ConsultaVisitasTest, AgendamentoSimultaneoDeUmCliente)
{
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ConsultaVisitasEstacao.Agenda"), BarreiraAgendamento,
        {{{QStringLiteral("ORVALEK_ESTACAO_VENDEDOR"), QStringLiteral("10")}},
         {{QStringLiteral("ORVALEK_ESTACAO_VENDEDOR"), QStringLiteral("11")}}});
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("agendou"), QStringLiteral("agendou")}));
    EXPECT_EQ(Esperado("select count(*) from visitas where visitas_cliparcod = 23 and "
                       "visitas_data_realizacao is null"),
              QStringLiteral("1"));
    ExecutaSQL(QStringLiteral("delete from visitas where visitas_cliparcod = 23"));
}
