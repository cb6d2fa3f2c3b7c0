/*
 * Fills the test database with the records of one company, which tests deriving from the fixture
 * then read back through the reports. Setup runs the sales fixture first, then a list of plain SQL
 * inserts, then the invoices, which two small local structs describe and a loop writes, and last
 * the funding contracts that name those invoices. The order matters because later rows use codes
 * created by earlier ones. The rows are the only thing shared, and invoice 760001 doubles as the
 * mark that the load has been done. Amounts are literals, so a report's expected totals can be
 * worked out by hand from the tables here.
 */
#pragma once

// The fiscal, transport and other fixture of the report tests, in a company of its own (7600) on
// the sales fixture's products: an entry and two exits of April 2025 with their taxes, an exit
// cancelled in the period, a user's work copy and an exit of May; three service notes; three
// CT-e (authorised, denied, pending); a freight bill; loadings 15 (mapped), 18 (assembled) and 21
// (invoiced, pending) with their orders; one access to a routine; two funding contracts.
#include "reports/tests/VendaTestSupport.h"

// The SQL below repeats these three codes as literals, so changing a constant alone leaves the
// rows under the old code.
constexpr int EmpresaFiscal = 7600;
// The party on every invoice written here, exits included, and also the provider on the service
// lines, the supplier of the freight bill and the holder of both contracts.
constexpr int FornecedorFiscal = 7130;
constexpr int MotoristaFiscal = 7140;

// Adds no data members: what a derived test gains is the rows in the database and the three
// constants above.
class FiscalTest : public VendasTest
{
protected:
    // GoogleTest calls this once per suite, before its first test. Being static it hides the base
    // version instead of extending it, hence the explicit call inside.
    static void SetUpTestSuite()
    {
        // Must come first: the rows below use clients 7101 and 7102, representative 7110, products
        // 7401 to 7403 and operation type 'VE', none of which is inserted here.
        VendasTest::SetUpTestSuite();
        // Several inserts below have no conflict clause and would fail on a second load, so suites
        // sharing a database stop here once the invoice exists. A row added to this fixture
        // therefore does not reach a database that already holds 760001.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 760001")))
            return;
        // Sent in array order, with parents ahead of the rows that name them: parties before
        // company, supplier and driver, loadings before their orders, packages before order lines.
        // Rows that another fixture may also create, such as operation type 'CO', which the
        // purchase fixture inserts too, carry "on conflict do nothing". The user row is added only
        // if 7110 has no user yet, because the access record needs that code and not a particular
        // login.
        const char *const linhas[] = {
            "insert into par (parcod, pardes, parcnpjcpf) values (7600, 'EMPRESA FISCAL', "
            "'11222333000424'), (7130, 'FORNECEDOR REL', '11444777000161'), (7140, "
            "'MOTORISTA FISCAL', '71428793860') on conflict do nothing",
            "insert into emp (empparcod) values (7600) on conflict do nothing",
            "insert into forn (forparcod) values (7130) on conflict do nothing",
            "insert into mot (motparcod) values (7140) on conflict do nothing",
            "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('SE', 'SERVICO'), "
            "('CT', 'TRANSPORTE') on conflict do nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7601, 'COMPRA F', "
            "'E', 'CO'), (7602, 'VENDA F', 'S', 'VE'), (7603, 'SERVICO F', 'S', 'SE'), (7604, "
            "'TRANSPORTE F', 'S', 'CT') on conflict do nothing",
            "insert into est (estempparcod, estprocod, estqtde, estendresumido) values (7600, "
            "7401, 50, 'A-01-01'), (7600, 7402, 50, 'B-02-01') on conflict do nothing",
            // Service notes: billed without freight, billed with the issuer's freight, cancelled.
            "insert into proserv (proservcod, proservdes) values (7601, 'MANUTENCAO F') on "
            "conflict do nothing",
            "insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, "
            "servtipofrete, servnfnum, servdtemi, servdtlanc, servvltotal) values (760101, 7600, "
            "'FT', 7101, 7603, '9', 11, '2025-04-10', '2025-04-10', 150), (760102, 7600, 'FT', "
            "7102, 7603, '0', 12, '2025-04-11', '2025-04-11', 90), (760103, 7600, 'EX', 7101, "
            "7603, '9', 13, '2025-04-12', '2025-04-12', 70)",
            "insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, "
            "servivltotal, serviprestcod) values (7600, 760101, 7601, 1, 150, 7130), (7600, "
            "760102, 7601, 1, 90, 7130), (7600, 760103, 7601, 1, 70, 7130)",
            // CT-e: authorised, denied, pending.
            "insert into cte (ctecod, cteempparcod, ctenum, ctesta, ctevl, ctedestparcod, "
            "cteopnfcod, ctedtemi) values (760201, 7600, 301, 'FT', 500, 7101, 7604, "
            "'2025-04-10'), (760202, 7600, 302, 'FT', 200, 7102, 7604, '2025-04-11'), (760203, "
            "7600, 303, 'AA', 100, 7101, 7604, '2025-04-12')",
            "insert into ctexml (ctexmlctecod, ctexml_infprot_nprot, ctexml_infdeneg_nprot) "
            "values (760201, '135250000000001', null), (760202, null, '135250000000002')",
            // A freight bill of the supplier, CIF, one instalment.
            "insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, "
            "cfrete_serie, cfrete_demi, cfrete_frete, cfrete_fornecedor_cod, cfrete_opnfcod, "
            "cfrete_comp_totalserv) values (760301, 7600, 'E', 4455, '1', '2025-04-10', '0', "
            "7130, 7604, 120)",
            "insert into cfpg (cfpg_cfrete_id, cfpgcod, cfpgv, cfpgdvenc, cfpgtccod) values "
            "(760301, 1, 120, '2025-05-10', 7191)",
            // Loadings 15 (mapped), 18 (assembled), 21 (invoiced, not effectivated).
            "insert into car (carcod, carempparcod, carsta, carmotparcod, carcadhorario) values "
            "(15, 7600, 'MP', 7140, '2025-04-10 08:00'), (18, 7600, 'MT', 7140, '2025-04-11 "
            "08:00'), (21, 7600, 'FT', 7140, '2025-04-12 08:00')",
            "insert into pv (pvcod, pvempparcod, pvcliparcod, pvsta, pvcarcod, pvvltotal, "
            "pvpesobruto) values (760401, 7600, 7101, 'MP', 15, 15, 6), (760402, 7600, 7102, "
            "'MT', 18, 70, 10), (760403, 7600, 7101, 'FT', 21, 30, 3)",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(76011, 7401, 'P', 'UN', 'UN', 1), (76012, 7402, 'P', 'CX', 'CX', 6), (76013, 7403, "
            "'P', 'UN', 'UN', 1) on conflict do nothing",
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, "
            "pviuvemult, "
            "pviqtde, pviqtdeate) values (7600, 760401, 1, 7401, 76011, 'UN', 1, 3, 3), (7600, "
            "760402, 1, 7401, "
            "76011, 'UN', 1, 2, 2), (7600, 760402, 2, 7402, 76012, 'CX', 6, 1, 1), (7600, 760403, "
            "1, 7403, 76013, 'UN', "
            "1, 4, 4)",
            // One access to a routine of an environment.
            "insert into menu (menucod, menudes, menugrupo, menuform) values (97600, 'AMBIENTE "
            "FISCAL', 97600, ''), (97601, 'ROTINA FISCAL', 97600, 'formrelfrete') on conflict do "
            "nothing",
            "insert into usu (usulogin, usufunparcod) select 'relfiscal', 7110 where not exists "
            "(select 1 from usu where usufunparcod = 7110)",
            "insert into hist_acesso (ha_usuparcod, ha_menuform, ha_data) values (7110, "
            "'formrelfrete', '2025-04-10 10:00') on conflict do nothing",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
        // Invoices: code, operation, status, issued, launched, lines (product, quantity, units
        // per package, value, PIS/COFINS CST, PIS base, PIS, COFINS, CFOP, IPI base, IPI, ICMS
        // base, ICMS, ST base, ST, exempt, other).
        struct I
        {
            // Filled by position from the table below, so the field order is part of the data:
            // swapping two numeric fields still compiles and puts amounts in the wrong columns.
            int Pro;
            double Qt, Mult, Vl;
            // Text, so that the leading zero of "01" is kept.
            const char *Cst;
            // One base serves both taxes in the table: on 100, PIS is 1.65 and COFINS 7.6; on 80,
            // they are 1.32 and 6.08.
            double BcPis, Pis, Cofins;
            int Cfop;
            double BcIpi, Ipi, BcIcms, Icms, BcSt, St, Isento, Outras;
        };
        struct N
        {
            // A negative code marks the work copy; its invoice number is still taken from the
            // absolute value.
            int Cod, Op;
            const char *Sta, *Emi, *Lan;
            QList<I> Itens;
        };
        // The April exits that count are the two lines of 760002, with ICMS 14.4 + 7.2 = 21.6. The
        // cancelled exit would add 99, the work copy 55 and the May exit 3, so a wrong total shows
        // which filter let a row through. Issue and launch dates differ by a day on 760001 and
        // 760002, which tells the two date filters apart.
        const N notas[] = {
            {760001,
             7601,
             "FT",
             "2025-04-05",
             "2025-04-06",
             {{7401, 10, 1, 100, "50", 100, 1.65, 7.6, 1102, 100, 10, 100, 18, 0, 0, 0, 0}}},
            {760002,
             7602,
             "FT",
             "2025-04-10",
             "2025-04-11",
             {{7401, 4, 1, 80, "01", 80, 1.32, 6.08, 5102, 80, 8, 80, 14.4, 20, 3.6, 5, 2},
              {7402, 2, 6, 40, "01", 40, 0.66, 3.04, 5102, 0, 0, 40, 7.2, 0, 0, 0, 0}}},
            {760003,
             7602,
             "EX",
             "2025-04-12",
             "2025-04-12",
             {{7401, 1, 1, 999, "01", 999, 99, 99, 5102, 999, 99, 999, 99, 99, 99, 99, 99}}},
            {-760004,
             7602,
             "FT",
             "2025-04-13",
             "2025-04-13",
             {{7401, 1, 1, 555, "01", 555, 55, 55, 5102, 555, 55, 555, 55, 55, 55, 55, 55}}},
            {760005,
             7602,
             "FT",
             "2025-05-20",
             "2025-05-20",
             {{7402, 1, 6, 30, "01", 30, 3, 3, 5102, 30, 3, 30, 3, 3, 3, 3, 3}}},
        };
        for (const N &n : notas) {
            double total = 0;
            for (const I &i : n.Itens)
                total += i.Vl;
            // The header goes in before its lines, with their summed value: 80 + 40 = 120 for
            // 760002, taxes not added. The number is the code less 760000, so -760004 becomes
            // invoice 4.
            ExecutaSQL(
                QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                               "nfopnfcod, nfsta, nfdtemi, nfcadhorario, nfvl) values (:0, "
                               "7600, 7130, :1, '1', :2, :3, :4, :5, :6)"),
                VarArrayOf({n.Cod, qAbs(n.Cod) - 760000, n.Op, QString::fromLatin1(n.Sta),
                            QString::fromLatin1(n.Emi), QString::fromLatin1(n.Lan), total}));
            // Line numbers restart at 1 for each invoice and follow the order of the table.
            int seq = 0;
            for (const I &i : n.Itens)
                ExecutaSQL(
                    QStringLiteral(
                        "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivl, "
                        "nficstpiscofinscod, nfibcpis, nfivlpis, nfivlcofins, nficfopcod, "
                        "nfibcipi, nfivlipi, nfibcicms, nfivlicms, nfibcicmsst, nfivlicmsst, "
                        "nfivlisento, nfivloutros) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, "
                        ":9, :10, :11, :12, :13, :14, :15, :16, :17, :18)"),
                    VarArrayOf({n.Cod, ++seq, i.Pro, i.Qt, i.Mult, i.Vl, QString::fromLatin1(i.Cst),
                                i.BcPis, i.Pis, i.Cofins, i.Cfop, i.BcIpi, i.Ipi, i.BcIcms, i.Icms,
                                i.BcSt, i.St, i.Isento, i.Outras}));
        }
        // Funding contracts: an active one used on exit 760002 (120), an inactive one unused.
        ExecutaSQL(QStringLiteral(
            "insert into contratoverba (contratoverbacod, contratoverbaempparcod, "
            "contratoverbaforparcod, contratoverbatipoverba, contratoverbavalortotal, "
            "contratoverbadtinicio, contratoverbadtfim, contratoverbastatus) values (760501, "
            "7600, 7130, 'Deposito em conta', 1000, '2025-04-01', '2025-06-30', 'Ativa'), "
            "(760502, 7600, 7130, 'Bonificacao', 500, '2025-04-01', '2025-06-30', 'Inativa')"));
        // Number and series repeat those of the invoices written above. The active contract is
        // also tied to the cancelled 760003, so its use is 120 only when status is checked;
        // without that it would be 120 + 999 = 1119.
        ExecutaSQL(QStringLiteral(
            "insert into utilizacaonota (utilizacaonotacontrverbacod, utilizacaonotanfcod, "
            "utilizacaonotanfnum, utilizacaonotanfserie, utilizacaonotanfparcod) values "
            "(760501, 760002, 2, '1', 7130), (760501, 760003, 3, '1', 7130)"));
    }
};
