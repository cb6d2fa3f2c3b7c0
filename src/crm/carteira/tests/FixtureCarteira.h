/*
 * Loads a small set of clients, invoices and receivables whose totals can be worked out by hand,
 * and gives tests helpers to query it. The suite's set-up connects and loads the rows once; the
 * set-up of each test then only selects the session's company. Abre runs a statement built by the
 * program with its bound values, while Esperado turns a hand-written one into a blank-separated
 * text to compare with. The rows are shared by the suites on the same database, so a test that
 * changes them must put them back.
 */
#pragma once

// The portfolio's test database, shared by the statement, apply, export and screen tests.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using F = TFixtureVendas;

// Clients (seller 10 unless said): 20 "CLIENTE UM" (the sales fixture, São Paulo, locality 1,
// type 1), 21 "BETA D'OURO" (Rio, seller 11, alternative 10, area 2, herd 50, portfolio 1,
// never bought), 22 "GAMA" (inactive, CNPJ), 23 "DELTA 10%_X", 24 "EPSILON", 25 "ZETA" (the
// last three without a municipality). Invoices of 20 in company 1: 801 on 01/03/2026 (items 60
// and 40), 802 on 31/03/2026 at 18:30 (item 50, its last invoice), 803 cancelled (999); of 21:
// 804 on 10/01/2026 (30). Open receivable of 20 due ten days ago; a settled one of 21.
// Books: 1 of SP (the fixture's), 2 of RJ, 3 of SP. Collection types 1 and 2. Promoter 30.
class CarteiraTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // The connection and the transaction control are set for each suite, before the check
        // below, because even a suite that finds the data already loaded needs them.
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // The portfolio rows serve as the sign that the data is loaded. Suites derived from this
        // class run this method again, and a second load would repeat the same fixed codes.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from clicart")))
            return;
        // Must come first: the statements below use seller 10 and update client 20, both from the
        // sales fixture.
        TFixtureVendas(dbvux()).Monta();
        // Run in this order: the people in par go in before the seller, promoter and client rows
        // that carry their codes. The last-purchase date is set by hand and does not follow the
        // invoices: client 22 has a date without an invoice, and client 21 has an invoice without
        // a date.
        for (const char *sql : {
                 "insert into area_venda (av_codigo, av_descricao) values (1, 'PROSPECCAO'), "
                 "(2, 'CARTEIRA')",
                 "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (1, 'GRUPO "
                 "A', 'GA')",
                 "insert into clicart (clicartcod, clicartdes) values (1, 'OURO'), (2, 'PRATA')",
                 "insert into tc (tccod, tcdes, tccom, tctdoc) values (2, 'BOLETO', 'S', 'BO')",
                 "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (2, 'LIVRO RIO', 'RJ', "
                 "1), (3, 'LIVRO SP DOIS', 'SP', 1)",
                 "insert into par (parcod, pardes, parfan, parmuncod, parsit, parcnpjcpf, parrua, "
                 "parbai, parcep, parfone, paremail) values "
                 "(11, 'VENDEDOR DOIS', null, 3550308, 'A', null, null, null, null, null, null), "
                 "(30, 'PROMOTOR', null, 3550308, 'A', null, null, null, null, null, null), "
                 "(21, 'BETA D''OURO', 'BETA', 3304557, 'A', '12345678901', 'RUA B', 'CENTRO', "
                 "'20000000', '2199990000', 'beta@x.com'), "
                 "(22, 'GAMA', 'GAMA FANT', 3550308, 'I', '12345678000199', null, null, null, "
                 "null, null), "
                 "(23, 'DELTA 10%_X', null, null, 'A', null, null, null, null, null, null), "
                 "(24, 'EPSILON', null, null, 'A', null, null, null, null, null, null), "
                 "(25, 'ZETA', null, null, 'A', null, null, null, null, null, null)",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N')",
                 "insert into prom (promparcod) values (30)",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc, cli_av_codigo, cli_cabecas_gado, climuncodent, cliclicartcod) "
                 "select c, 1, 1, r, 'S', 1, 1, 60, 'N', 'N', 0, av, g, m, cart from (values "
                 "(21, 11, 2, 50, 3304557, 1), (22, 10, null, 10, 3550308, null), "
                 "(23, 10, null, null, null::integer, null::integer), "
                 "(24, 10, null, null, null, null), (25, 10, null, null, null, null)) "
                 "as x(c, r, av, g, m, cart)",
                 "update cli set climuncodent = 3550308, cliducomp = date '2026-03-31', "
                 "cliultnfnum = 802, cliultnfserie = '1' where cliparcod = 20",
                 "update cli set cliducomp = date '2026-01-10' where cliparcod = 22",
                 "insert into clirca (clircacliparcod, clircarcaparcod) values (21, 10)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // One invoice. The code is also used as its number, which is how the last-invoice number
        // 802 of client 20 finds it; the date fills both date columns and the value both value
        // columns.
        struct N
        {
            int cod;
            int cliente;
            const char *data;
            double valor;
            const char *sta;
        };
        // Chosen around the edges of March 2026: 801 falls on the first day and 802 on the evening
        // of the last, which a bound of "<= 2026-03-31" would lose. 803 lies inside the month but
        // is cancelled, and 804 lies outside it.
        for (const N &n :
             {N{801, 20, "2026-03-01 10:00", 100, "FT"}, N{802, 20, "2026-03-31 18:30", 50, "FT"},
              N{803, 20, "2026-03-15 09:00", 999, "EX"}, N{804, 21, "2026-01-10 09:00", 30, "FT"}})
            ExecutaSQL(
                QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                               "nfopnfcod, nfsta, nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, "
                               "nfdlan, nfdemi, nfvc, nfvl) values (:0, 1, :1, :0, '1', 1, :2, "
                               "'P', 10, 1, 1, cast(:3 as timestamp), cast(:3 as timestamp), :4, "
                               ":4)"),
                VarArrayOf({n.cod, n.cliente, QString::fromLatin1(n.sta),
                            QString::fromLatin1(n.data), n.valor}));
        // The items add up to their invoice (60 + 40 = 100 for 801), so totals by invoice and by
        // item agree. The 999 of the cancelled invoice makes a missing status condition obvious:
        // 150 would become 1149.
        ExecutaSQL(QStringLiteral(
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfivl) values (801, 1, 100, 60), "
            "(801, 2, 101, 40), (802, 1, 100, 50), (803, 1, 100, 999), (804, 1, 100, 30)"));
        // Due dates are relative to today, so the delay of client 20 is ten days whenever the
        // tests run. The settled receivable is older, and would show as 40 days for client 21 if
        // it were counted.
        ExecutaSQL(QStringLiteral(
            "insert into doc (docempparcod, doctipo, docsta, docdevparcod, docv, docdvenc) "
            "values (1, 'CRC', 'AC', 20, 10, current_date - 10), "
            "(1, 'CRC', 'BA', 21, 10, current_date - 40)"));
    }

    // A derived class with its own SetUp must call this one, or its tests run without the
    // session's company being set here.
    void SetUp() override { DefineEmpresaSessao(F::Empresa); }

    static std::unique_ptr<TQuery> Abre(const TSQLParametrizado &sql)
    {
        // The text is set first because the values belong to the parameters it names, and both
        // must be in place before Open. The caller owns the open query.
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(sql.Texto());
        sql.AtribuiParametros(*q);
        q->Open();
        return q;
    }

    // Joins one column of all the rows with blanks. It starts from the first row, so it can be
    // called again for another column, and leaves the query at its end.
    static QString Coluna(TQuery &q, const char *coluna)
    {
        QStringList valores;
        for (q.First(); !q.Eof(); q.Next())
            valores << q.FieldByName(QString::fromLatin1(coluna)).AsString();
        return valores.join(QLatin1Char(' '));
    }

    // The first column of a hand-written statement, in its order.
    static QString Esperado(const char *sql)
    {
        // Read by position because statements such as "select 21" give their column no useful
        // name. No rows give an empty text.
        auto q = AbreConsultaSQL(QString::fromUtf8(sql));
        QStringList valores;
        for (q->First(); !q->Eof(); q->Next())
            valores << q->Fields(0).AsString();
        return valores.join(QLatin1Char(' '));
    }
};
