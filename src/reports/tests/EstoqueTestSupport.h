#pragma once

// The stock fixture of the report tests, on the receivables fixture's company: a department
// with its section, category and subcategory, a brand, a supplier with a lead time of 7 days,
// three products (rice, beans and oil, the oil out of line) with their stock rows, daily
// closings (yesterday, and a Friday and Saturday of March 2025 with a Monday after them), two
// lots of the rice, 810 units of rice sold 5 days ago, beans moved in and out today, an order
// line cut, and a conversion of beans into oil.
#include "reports/tests/VendaTestSupport.h"

constexpr int ProArroz = 7501;
constexpr int ProFeijao = 7502;
constexpr int ProOleo = 7503;
constexpr int FornEstoque = 7550;

class EstoqueTest : public VendasTest
{
protected:
    static void SetUpTestSuite()
    {
        VendasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 7501")))
            return;
        const char *const linhas[] = {
            "insert into depp (deppcod, deppdes) values (7501, 'MERCEARIA E')",
            "insert into secp (secpcod, secpdes, secpdeppcod) values (7511, 'GRAOS E', 7501)",
            "insert into cat (catcod, catdes, catsecpcod) values (7521, 'CEREAIS E', 7511)",
            "insert into scat (scatcod, scatdes, scatcatcod) values (7531, 'TIPO 1 E', 7521)",
            "insert into marcas (marcascod, marcasdes) values (7541, 'MARCA E')",
            "insert into par (parcod, pardes, parfan, parcnpjcpf) values (7550, 'FORNECEDOR E', "
            "'FORN E', '11444777000161')",
            "insert into forn (forparcod, forpze) values (7550, 7)",
            "insert into pro (procod, prodes, proref, prodeppcod, prosecpcod, procatcod, "
            "proscatcod, promarcascod, proncm) values (7501, 'ARROZ E', 'ARZ', 7501, 7511, 7521, "
            "7531, 7541, '10063021'), (7502, 'FEIJAO E', 'FJN', 7501, 7511, 7521, null, 7541, "
            "'07133319'), (7503, 'OLEO E', 'OLE', 7501, 7511, null, null, null, '15079011')",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(7501, 7501, 'P', 'FARDO E', 'FD', 1), (7502, 7501, 'A', 'CAIXA 6 E', 'CX', 6), "
            "(7503, 7502, 'P', 'PACOTE E', 'PC', 1), (7504, 7503, 'P', 'LATA E', 'LT', 1)",
            "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estcustocompra, "
            "estcustoreal, estforalinha, estdtultentr, estnfultentr) values (7100, 7501, 30, 28, "
            "2, 1.5, 'N', current_date - 40, 9001), (7100, 7502, 0, 0, 3, 2.5, 'N', current_date "
            "- 10, 9002), (7100, 7503, 12, 12, 4, 4, 'S', current_date - 10, 9003)",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpecodproforn) "
            "values (7100, 7550, 7501, 'P', 'ARZ-01'), (7100, 7550, 7502, 'A', 'FJN-01')",
            "insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) values (7561, 7501, "
            "'L-UM', '2027-01-31'), (7562, 7501, 'L-DOIS', '2027-06-30')",
            "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) "
            "values (7100, 7501, 7561, 18), (7100, 7501, 7562, 12)",
            // Daily closings: yesterday; Friday, Saturday and the Monday after of March 2025.
            "insert into estfech (estfechcod, estfechempparcod, estfechdt, estfechacao, "
            "estfechsta) values (7571, 7100, current_date - 1, 'INSERT DIARIO', 'AA'), (7572, "
            "7100, '2025-03-07', 'INSERT DIARIO', 'AA'), (7573, 7100, '2025-03-08', 'INSERT "
            "DIARIO', 'AA'), (7574, 7100, '2025-03-10', 'INSERT DIARIO', 'AA')",
            "insert into estfechi (estfechiestfechcod, estfechiprocod, estfechiqtde, "
            "estfechiqtdecont, estfechicustocompra, estfechicustoreal) values (7571, 7501, 25, "
            "25, 2, 1.5), (7571, 7503, 12, 12, 4, 4), (7572, 7501, 9, 9, 1.8, 1.8), (7573, 7501, "
            "11, 11, 1.9, 1.9), (7573, 7503, 3, 3, 4, 4), (7574, 7501, 99, 99, 2, 2)",
            // 810 units of rice sold in the last 90 days: 9 a day.
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7501, 'VENDA E', "
            "'S', 'VE')",
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfdtsai, nfcadhorario, nfvl, nfrcaparcod) values (750001, 7100, 7101, "
            "75001, '1', 7501, 'FT', current_date - 5, current_date - 5, current_date - 5, 1620, "
            "7110)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivltabunit, "
            "nfivlunit, nfivl) values (750001, 1, 7501, 810, 1, 2, 2, 1620)",
            // Beans: in 10, out 4, in 6 (physical and accounting), and 5 in the books only.
            "select f_insert_estmv(7100, 7502, 7503, 'PACOTE E', 'PC', 1, 'E', 'GC', 10, 'TESTE', "
            "null::text, 1, null::integer, null::integer, null::integer, 'ENTRADA NF')",
            "select f_insert_estmv(7100, 7502, 7503, 'PACOTE E', 'PC', 1, 'S', 'GC', 4, 'TESTE', "
            "null::text, 2, null::integer, null::integer, null::integer, 'VENDA')",
            "select f_insert_estmv(7100, 7502, 7503, 'PACOTE E', 'PC', 1, 'E', 'GC', 6, 'TESTE', "
            "null::text, 3, null::integer, null::integer, null::integer, 'ENTRADA NF')",
            "select f_insert_estmv(7100, 7502, 7503, 'PACOTE E', 'PC', 1, 'E', 'C', 5, 'TESTE', "
            "null::text, 4, null::integer, null::integer, null::integer, 'AJUSTE CONTABIL')",
            // An order line ordered 10, attended 6 at 2.50 (list 3.00), one attended in full,
            // and a cancelled order's cut.
            "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvrcaparcod) values (7100, "
            "75001, 'FT', 7101, 7110), (7100, 75002, 'EX', 7101, 7110)",
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
            "pviqtde, pviqtdeate, pvivlven, pvivltab) values (7100, 75001, 1, 7501, 7501, 1, 10, "
            "6, 2.5, 3), (7100, 75001, 2, 7503, 7504, 1, 2, 2, 4, 4), (7100, 75002, 1, 7501, 7501, "
            "1, 5, 0, 2.5, 3)",
            // Beans converted into oil.
            "insert into op (opcod, opempparcod, opsta, opcadhorario) values (7581, 7100, 'PD', "
            "now())",
            "insert into opi (opiopcod, opiprocod, opiqtde) values (7581, 7503, 4)",
            "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values "
            "(7581, 7503, 7502, 8)",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }
};
