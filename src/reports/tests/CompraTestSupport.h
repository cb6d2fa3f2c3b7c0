#pragma once

// The product, purchase and production fixture of the report tests, on the stock fixture: a
// price book with the rice and the oil priced (the beans not) and the rice's picture, a sale of
// 100 units of rice in March of this year beside the stock fixture's recent 810, two purchase
// invoices of the rice (60 and 40 units) and a cancelled one, an inactive supplier, and one
// production order of a flour mix: 9 batches entered, 1 lost, 10 kg of flour consumed.
#include "reports/tests/EstoqueTestSupport.h"

constexpr int LivroCompra = 7590;
constexpr int FornInativo = 7551;
constexpr int ProMistura = 7593;
constexpr int ProFarinha = 7594;

class CompraTest : public EstoqueTest
{
protected:
    static void SetUpTestSuite()
    {
        EstoqueTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from lp where lpcod = 7590")))
            return;
        const char *const linhas[] = {
            "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7590, 'LIVRO COMPRA', "
            "'SP', 7100)",
            "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (7590, 7501, "
            "5.5), (7590, 7503, 9)",
            "update pro set proarqfoto = 'arroz.jpg' where procod = 7501",
            // 100 units of rice sold in March of this year.
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfdtsai, nfcadhorario, nfvl, nfrcaparcod) values (750101, 7100, 7101, "
            "75101, '1', 7501, 'FT', make_date(extract(year from current_date)::int, 3, 15), "
            "make_date(extract(year from current_date)::int, 3, 15), make_date(extract(year "
            "from current_date)::int, 3, 15), 200, 7110)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivltabunit, "
            "nfivlunit, nfivl) values (750101, 1, 7501, 100, 1, 2, 2, 200)",
            // Purchases of rice: 60 and 40 units from the stock fixture's supplier, and a
            // cancelled invoice of 500.
            "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
            "nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7591, 'COMPRA "
            "E', 'E', 'CO')",
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nftipoemissao, nfdtemi, nfdtsai, nfcadhorario, nfvl) values (759001, 7100, 7550, "
            "8801, '1', 7591, 'FT', 'T', current_date - 3, current_date - 3, current_date - 3, "
            "120), (759002, 7100, 7550, 8802, '1', 7591, 'FT', 'T', current_date - 2, "
            "current_date - 2, current_date - 2, 80), (759003, 7100, 7550, 8803, '1', 7591, "
            "'EX', 'T', current_date - 2, current_date - 2, current_date - 2, 1000)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivlunit, nfivl, "
            "nfivldesc, nfivlfrete) values (759001, 1, 7501, 60, 1, 2, 120, 6, 3), (759002, 1, "
            "7501, 40, 1, 2, 80, 0, 0), (759003, 1, 7501, 500, 1, 2, 1000, 0, 0)",
            // An inactive supplier.
            "insert into par (parcod, pardes, parfan, parsit) values (7551, 'FORNECEDOR "
            "INATIVO E', 'INATIVO E', 'I')",
            "insert into forn (forparcod) values (7551)",
            // A flour mix made of 1 kg of flour a batch: 10 planned, entered 5 then 4 with 1
            // lost; the batch costs 2.50.
            "insert into pro (procod, prodes, prodeppcod) values (7593, 'MISTURA E', 7501), "
            "(7594, 'FARINHA E', 7501)",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(7593, 7593, 'P', 'KG E', 'KG', 1), (7594, 7594, 'P', 'KG E', 'KG', 1)",
            "insert into est (estempparcod, estprocod, estqtde, estcustocompra, estcustoreal, "
            "estforalinha) values (7100, 7593, 0, 2.5, 2.5, 'N'), (7100, 7594, 50, 1.2, 1.2, "
            "'N')",
            "insert into op (opcod, opempparcod, opsta, opcadhorario) values (7592, 7100, 'PD', "
            "now())",
            "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda, "
            "opicustocompra) values (7592, 7593, 10, 9, 1, 2.5)",
            "insert into opmv (opmvcadhorario, opmvopcod, opmvprocod, opmvqtde, opmvqtdeperda) "
            "values (now() - interval '1 hour', 7592, 7593, 5, 0), (now(), 7592, 7593, 4, 1)",
            "select f_insert_estmv(7100, 7593, 7593, 'KG E', 'KG', 1, 'E', 'G', 9, 'TESTE', "
            "null::text, 7592, null::integer, 7100, 0, 'ENTRADA PRODUCAO')",
            "select f_insert_estmv(7100, 7594, 7594, 'KG E', 'KG', 1, 'S', 'G', 10, 'TESTE', "
            "null::text, 7592, null::integer, 7100, 0, 'ENTRADA PRODUCAO')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }
};
