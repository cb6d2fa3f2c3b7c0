/*
 * Seeds one small database for the visit tests and gives them helpers that turn a filter into a
 * line of codes. The rows are inserted once, on top of the sales fixture, and stay in the database
 * between tests, while the filter object f is renewed before each test. A test changes f and calls
 * Visitas, Reagendaveis or Clientes, which build the statement from f, open it and join the code
 * column; Esperado does the same for a hand-written statement, so the two can be compared as text.
 * Many expected values in the tests depend on these exact rows, so a change to one of them must be
 * followed through the tests.
 */
#pragma once

// The visits' test database, shared by the query, service and screen tests of this program.
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "crm/tests/ConsultaTestSupport.h"
#include "crm/visitas/ConsultaVisitas.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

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
        // The visits are the last rows inserted below, so finding one means that the clients,
        // invoices and orders are there too; without this exit a second run would insert the same
        // keys again.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from visitas")))
            return;
        // Has to come first: client 20 and seller 10, used by the rows below, are not inserted
        // here but come from the sales fixture.
        TFixtureVendas(dbvux()).Monta();
        // The order follows the references: the area, the people and seller 11 come before the
        // clients that name them.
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
        // The amounts are chosen to expose mistakes: the cancelled 999 would raise client 20 from
        // 150 to 1149, and the 50 at 18:30 would be lost if a period ended at midnight at the
        // start of its last day. Parameter :0 is used twice, as the code and the number of the
        // invoice.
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
        // The codes 1 to 6 are fixed because the tests name them. Visits 2 and 3 share order 700
        // so that the totals can show it counted once, and visit 5 has no type so that the filter
        // for N has a null to leave out.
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
        // The next code drawn from the sequence is 101, clear of the hand-given 1 to 6, so a visit
        // created by a service cannot collide with them.
        ExecutaSQL(QStringLiteral("select setval('seq_visitas', 100)"));
    }

    // Also called directly by tests that loop over cases, so it must bring f back to its starting
    // state however often it runs.
    void SetUp() override
    {
        DefineEmpresaSessao(F::Empresa);
        f = TFiltrosVisitas();
        // The two lists number their order keys separately: the code is key 0 for visits and key 1
        // for clients.
        f.OrdemVisitas = 0;  // "Código"
        f.OrdemClientes = 1; // "Código"
    }

    static std::unique_ptr<TQuery> Abre(const TSQLParametrizado &sql) { return AbreSelecao(sql); }

    static QString Codigos(TQuery &q, const char *coluna) { return ColunaSelecao(q, coluna); }

    QString Visitas()
    {
        TSQLParametrizado sql;
        TConsultaVisitas::MontaSQLVisitas(f, F::Empresa, sql);
        // The temporary that owns the query lives until the end of this full expression, so the
        // query is still open while its rows are read; no rows give an empty string.
        return Codigos(*Abre(sql), "visitas_cod");
    }

    QString Reagendaveis()
    {
        TSQLParametrizado sql;
        TConsultaVisitas::MontaSQLReagendamento(f, F::Empresa, sql);
        auto q = Abre(sql);
        // The rescheduling list must have "check" as its first column. This is EXPECT and not
        // ASSERT because the fatal form cannot be used in a function that returns a value.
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
    static QString Esperado(const char *sql) { return PrimeiraColunaSQL(sql); }

    // Read by the helpers at the moment they are called, so a test must finish changing it before
    // asking for a list.
    TFiltrosVisitas f;
};
