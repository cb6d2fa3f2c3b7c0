#pragma once

// The commission fixture, January 2026, on the sales fixture: representative 7110 (no trade
// name, supervisor 7120, category 7131, company 7100, client 7101's, who last bought on
// Saturday 10 January) sells 1,000.00 at 3 % and takes back 200.00 of it with
// a 1 % penalty reason (the return line carries no rate: it takes the sale line's), and has a
// cancelled sale; representative 7111 ("VD2", inactive, supervisor 7121, client 7102's, who
// last bought on Tuesday 20 January) sells 400.00 at 2.5 % in
// company 7150 and 300.00 in February. Vouchers: 7110 open 5.00 due in January, paid 7.00,
// open 11.00 due in February; 7111 open 4.00 due in January in company 7150. Receivables
// settled in January: 600.00 of the sale at 3 %, 410.00 of the sale at 2.5 %, one of the
// cancelled sale; one open, one settled in February.
#include "reports/tests/VendaTestSupport.h"

#include "core/data/ConsultaSQL.h"

constexpr int EmpresaDois = 7150;
constexpr int VendedorDois = 7111;
constexpr int SupervisorUm = 7120;
constexpr int SupervisorDois = 7121;

class ComissaoTest : public VendasTest
{
protected:
    static void SetUpTestSuite()
    {
        VendasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 740101")))
            return;
        const char *const linhas[] = {
            "insert into par (parcod, pardes, parfan, parcnpjcpf) values (7150, 'EMPRESA DOIS', "
            "null, '11444777000161'), (7111, 'VENDEDOR DOIS', 'VD2', null), (7120, "
            "'SUPERVISOR UM', null, null), (7121, 'SUPERVISOR DOIS', null, null)",
            "insert into emp (empparcod) values (7150)",
            "insert into supervisor (sup_parcod) values (7120), (7121)",
            "insert into cr (crcod, crdes) values (7131, 'CATEGORIA A')",
            "insert into rca (rcaparcod, rcasupparcod) values (7111, 7121)",
            "update rca set rcasupparcod = 7120, rcacrcod = 7131 where rcaparcod = 7110",
            "update par set parsit = 'I', parfone = '3333-4444' where parcod = 7111",
            "update cli set clircaparcod = 7110, cliducomp = '2026-01-10' where cliparcod = 7101",
            "update cli set clircaparcod = 7111, cliducomp = '2026-01-20' where cliparcod = 7102",
            "insert into topnf (topnfcod, topnfdes) values ('DC', 'DEVOLUCAO') on conflict do "
            "nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7405, 'DEVOL V', "
            "'E', 'DC') on conflict do nothing",
            "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade) values (7401, "
            "'AVARIA V', 1)",
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfvl, nfrcaparcod, nfsupparcod, nfmotivdevolnfcod, nfdevolnfcod) values "
            "(740101, 7100, 7101, 101, '1', 7401, 'FT', '2026-01-10', 1000, 7110, 7120, null, "
            "null), (740102, 7100, 7101, 102, '1', 7405, 'FT', '2026-01-15', 200, 7110, 7120, "
            "7401, 740101), (740103, 7100, 7101, 103, '1', 7401, 'EX', '2026-01-12', 500, 7110, "
            "7120, null, null), (740104, 7150, 7102, 104, '1', 7401, 'FT', '2026-01-20', 400, "
            "7111, 7121, null, null), (740105, 7100, 7102, 105, '1', 7401, 'FT', '2026-02-03', "
            "300, 7111, 7121, null, null)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivlunit, nfivl, "
            "nfipcrceperccom) values (740101, 1, 7401, 100, 1, 10, 1000, 3), (740102, 1, 7401, 20, "
            "1, 10, 200, null), (740103, 1, 7401, 50, 1, 10, 500, 3), (740104, 1, 7402, 40, 1, "
            "10, 400, 2.5), (740105, 1, 7402, 30, 1, 10, 300, 2)",
            "insert into doc (doccod, docempparcod, doctipo, docv, docdvenc, docdpag, "
            "docdevparcod) values (740101, 7100, 'CRV', 5, '2026-01-20', null, 7110), (740102, "
            "7100, 'CRV', 7, '2026-01-21', '2026-01-22', 7110), (740103, 7100, 'CRV', 11, "
            "'2026-02-05', null, 7110), (740104, 7150, 'CRV', 4, '2026-01-25', null, 7111)",
            // Receivables of the invoices: 101 settled 600.00 in January, 400.00 open; 104
            // settled 400.00 plus 10.00 interest in January; 105 settled in February; the
            // cancelled 103 settled in January.
            "insert into cpr (cprempparcod, cprcod, cprtipo, cprdevparcod, cprnfcod) values "
            "(7100, 740301, 'CRC', 7101, 740101), (7150, 740302, 'CRC', 7102, 740104), (7100, "
            "740303, 'CRC', 7102, 740105), (7100, 740304, 'CRC', 7101, 740103)",
            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) values (7100, "
            "740301, 1, 600), (7100, 740301, 2, 400), (7150, 740302, 1, 400), (7100, 740303, 1, "
            "300), (7100, 740304, 1, 500)",
            "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, "
            "docjurosb, docnum, docdpag) values (740201, 7100, 'CRC', 'BA', 7101, 600, null, "
            "'L1', '2026-01-18'), (740202, 7100, 'CRC', 'LA', 7101, 400, null, 'L2', null), "
            "(740203, 7150, 'CRC', 'BA', 7102, 400, 10, 'L3', '2026-01-28'), (740204, 7100, "
            "'CRC', 'BA', 7102, 300, null, 'L4', '2026-02-04'), (740205, 7100, 'CRC', 'BA', "
            "7101, 500, null, 'L5', '2026-01-19')",
            "insert into cde values (7100, 740301, 1, 740201), (7100, 740301, 2, 740202), (7150, "
            "740302, 1, 740203), (7100, 740303, 1, 740204), (7100, 740304, 1, 740205)",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromLatin1(l));
    }
};
