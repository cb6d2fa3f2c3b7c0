/*
 * Loads a fixed set of rows into the test database and gives tests a gtest base class that puts
 * them there before each test and takes them out afterwards. The two free functions are a pair:
 * one inserts referenced rows before the rows that use them, the other deletes in the opposite
 * direction. The connection is made once per suite, while session, rows and current company are
 * set up again for each test, so changes a test makes to these rows don't reach the next one.
 */
#pragma once

// The representative fixture of the representative screen and its printouts: representative
// 8500 (company 8100) with clients 8601 (active), 8602 (blocked) and 8603 (inactive, locality
// 8001); 8510 is the alternative representative of client 8601. Titles of his sales, an
// exchange, a bonus and a returned invoice, and a debit movement on his account.
#include "CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "registrations/FormRCA.h"

#include <QString>

// Parties come first, then the roles that reuse their codes: 8100 in emp, 8520 in supervisor, 8500
// and 8510 in rca. Client 8601 names 8500 in its own row and gets 8510 only through clirca, so
// both links can be told apart. Any new row must come after the rows it refers to and use a code
// that DesmontaFixtureRCA deletes.
inline void MontaFixtureRCA()
{
    // The amounts are chosen so that a wrong filter shows in the total. On doc, status LA gives
    // 100 + 30 + 70 = 200 and BA gives 50 + 20 = 70, while the single EX row of 999 would swamp
    // either sum. C1 has 8500 as both debtor and representative, and A3 alone is dated April with
    // cart code 2. Each invoice equals its items: 8001 is 50 + 30 = 80, 8004 is 10 + 15 = 25. A
    // March range leaves out invoice 8002, dated May.
    for (const char *sql : {
             "insert into mun values (9900001, 'BRASILIA', 'DF')",
             "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parrg, parsit, "
             "parcel, parfone) values "
             "(8100, 'DISTRIBUIDORA', 'DIST', '*', 9900001, '1', 'A', null, null), "
             "(8500, 'JOAO VENDEDOR', 'JOAO', '*', 9900001, '123', 'A', '99887766', null), "
             "(8510, 'PEDRO VENDEDOR', 'PEDRO', '*', 9900001, '456', 'I', null, null), "
             "(8520, 'ANA SUPERVISORA', 'ANA', '*', 9900001, '1', 'A', null, null), "
             "(8601, 'MERCADO AZUL', 'AZUL', '*', 9900001, null, 'A', null, '3333-1111'), "
             "(8602, 'MERCADO BLOQUEADO', 'BLOQ', '*', 9900001, null, 'A', null, null), "
             "(8603, 'MERCADO FECHADO', 'FECHADO', '*', 9900001, null, 'I', null, null)",
             "insert into emp (empparcod) values (8100)",
             "insert into supervisor (sup_parcod) values (8520)",
             "insert into cr (crcod, crdes) values (85, 'COMISSAO PADRAO')",
             "insert into rca (rcaparcod, rcacrcod, rcasupparcod, rca_fv_empparcod, "
             "rca_tipo_comissao, rcausadebcred, rca_d_debcred, rcadclimite) values "
             "(8500, 85, 8520, 8100, 'P', 'S', '2020-01-01', 0), "
             "(8510, 85, 8520, 8100, 'P', 'N', null, 0)",
             "insert into prac values (8001, 'CENTRO')",
             "insert into rota values (8001, 'ROTA A')",
             "insert into lp (lpcod, lpdes, lpuf) values (8001, 'LIVRO', 'DF')",
             "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, "
             "locseq) values (8001, 'ASA SUL', 8001, 9900001, 8001, 8001, 1)",
             "insert into cli (cliparcod, clircaparcod, clibloq, cliloccod) values "
             "(8601, 8500, 'N', null), (8602, 8500, 'S', null), (8603, 8500, 'N', 8001)",
             "insert into clirca (clircacliparcod, clircarcaparcod) values (8601, 8510)",
             "insert into tc (tccod, tcdes, tctdoc) values (8001, 'BOLETO', 'BO'), "
             "(8002, 'CHEQUE', 'CH')",
             "insert into doc (docempparcod, doctipo, docsta, docdlan, docdvenc, docv, "
             "doctccod, docnum, docdevparcod, docrcaparcod, doc_cart_codigo) values "
             "(8100, 'CRC', 'LA', '2024-03-01', '2024-03-10', 100, 8001, 'A1', 8601, 8500, 1),"
             "(8100, 'CRC', 'BA', '2024-03-01', '2024-03-20', 50, 8002, 'A2', 8602, 8500, 1),"
             "(8100, 'CRC', 'LA', '2024-04-01', '2024-04-10', 30, 8001, 'A3', 8601, 8500, 2),"
             "(8100, 'CRC', 'EX', '2024-03-01', '2024-03-10', 999, 8001, 'A4', 8601, 8500, 1),"
             "(8100, 'CRC', 'LA', '2024-03-01', '2024-03-12', 70, 8001, 'C1', 8500, 8500, 1),"
             "(8100, 'CRC', 'BA', '2024-03-01', '2024-03-15', 20, 8002, 'C2', 8601, 8500, 1)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values "
             "(8001, 'TROCA', 'S', 'TR'), (8002, 'BONIFICACAO', 'S', 'BV'), "
             "(8003, 'DEVOLUCAO', 'E', 'DC')",
             "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (8001, 'AVARIA')",
             "insert into pro (procod, prodes) values (8001, 'PRODUTO')",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, nfserie, "
             "nfdtemi, nfcadhorario, nfopnfcod, nfvl) values "
             "(8001, 8100, 8601, 8500, 11, '1', '2024-03-05', '2024-03-05', 8001, 80), "
             "(8002, 8100, 8602, 8500, 12, '1', '2024-05-05', '2024-05-05', 8001, 40), "
             "(8003, 8100, 8601, 8500, 13, '1', '2024-03-05', '2024-03-05', 8002, 60), "
             "(8004, 8100, 8601, 8500, 14, '1', '2024-03-06', '2024-03-06', 8003, 25)",
             "update nf set nfmotivdevolnfcod = 8001 where nfcod = 8004",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfivl) values "
             "(8001, 1, 8001, 50), (8001, 2, 8001, 30), (8002, 1, 8001, 40), "
             "(8003, 1, 8001, 60), (8004, 1, 8001, 10), (8004, 2, 8001, 15)",
             "insert into rcamv (rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, "
             "rcamvvalor, rcamvnatureza) values (8100, 8500, 'A', '2024-01-01', 150, 'D')",
         })
        ExecutaSQL(QString::fromUtf8(sql));
}

// Some deletes take a range, so rows a test adds with higher codes go too: any nf from 8001 up,
// any par from 1000 up. Others match one code only, such as loc, pro and prac, and a second row
// there needs a wider condition here. The tables clirca, rca and supervisor are emptied
// completely, so the test database can't keep rows of its own in them.
inline void DesmontaFixtureRCA()
{
    // Children go before parents: nfi before nf, cli before loc and rca, and par near the end
    // because clients, representatives and the company all use its codes. A condition that matches
    // nothing deletes nothing, so the list also works on a partly loaded fixture.
    for (const char *sql : {"delete from rcamv where rcamvrcaparcod >= 8500",
                            "delete from nfi where nfinfcod "
                            ">= 8001",
                            "delete from nf where nfcod >= 8001",
                            "delete from pro where procod = 8001",
                            "delete from tdvnf where tdvnf_id = 8001",
                            "delete from opnf where opnfcod >= 8001",
                            "delete from doc where docempparcod = 8100",
                            "delete from tc where tccod >= 8001",
                            "delete from clirca",
                            "delete from cli where cliparcod >= 8601",
                            "delete from loc where loccod = 8001",
                            "delete from lp where lpcod = 8001",
                            "delete from rota where rotacod = 8001",
                            "delete from prac where praccod = 8001",
                            "delete from rca",
                            "delete from cr where crcod = 85",
                            "delete from supervisor",
                            "delete from emp where empparcod = 8100",
                            "delete from par where parcod >= 1000",
                            "delete from mun where muncod = 9900001"})
        ExecutaSQL(QString::fromUtf8(sql));
}

// A test on that fixture in company 8100, the representative screen closed after it.
class RCATestBase : public ::testing::Test
{
protected:
    // gtest calls this once before the first test of each suite, so the tests of one suite share
    // the connection.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        MontaFixtureRCA();
        // Comes after the fixture because company 8100 exists only once its par and emp rows are
        // inserted.
        DefineEmpresaSessao(8100);
    }

    void TearDown() override
    {
        // The screen is destroyed before its rows are deleted, and the check covers tests that
        // never opened it or have already closed it.
        if (FormRCA)
            delete FormRCA.data();
        EncerraTelasTeste();
        DesmontaFixtureRCA();
    }
};
