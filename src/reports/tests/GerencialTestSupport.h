#pragma once

// The fixture of the management hub and the sales-order report module, on the receivables
// fixture's company (7100) with the session on it: the user "maria" (party 7110), the company's
// report server, a payment plan and an operation, four products stored at "A-01", "B-02" and
// nowhere (two), a basket product with three items (21.50 a basket), and three orders:
//   76001: rice at "A-01" loaded 5, beans at "B-02" loaded 3, oil nowhere loaded 2, salt
//          nowhere not loaded (0);
//   76002: oil and salt, both nowhere, loaded 4 and 1; rice not loaded;
//   76003: salt ordered but nothing loaded.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/data/Sessao.h"

constexpr int ProArrozG = 7601;
constexpr int ProFeijaoG = 7602;
constexpr int ProOleoG = 7603;
constexpr int ProSalG = 7604;
constexpr int ProCestaG = 7610;
constexpr int PedidoEnderecos = 76001;
constexpr int PedidoSemEndereco = 76002;
constexpr int PedidoNaoCarregado = 76003;

class GerencialTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 7601")))
            return;
        const char *const linhas[] = {
            "insert into usu (usulogin, usufunparcod) select 'maria', 7110 where not exists "
            "(select 1 from usu where usulogin = 'maria')",
            "update conf set conf_jasper_ip = 'relatorios.local', conf_jasper_porta = '8080', "
            "conf_jasper_caminho = '/leitor' where confempparcod = 7100",
            "insert into plpg (plpgcod, plpgdes) values (7601, 'A VISTA G')",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7601, 'VENDA G', "
            "'S', 'VE')",
            "insert into marcas (marcascod, marcasdes) values (7601, 'MARCA G')",
            "insert into app (appcod, appdes, appsigla) values (7601, 'CESTA BASICA G', 'CB')",
            "insert into pro (procod, prodes, proref, promarcascod) values (7601, 'ARROZ G', "
            "'ARZ', 7601), (7602, 'FEIJAO G', 'FJN', 7601), (7603, 'OLEO G', 'OLE', 7601), "
            "(7604, 'SAL G', 'SAL', 7601), (7610, 'CESTA G', 'CST', 7601)",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(7601, 7601, 'P', 'FARDO G', 'FD', 1), (7602, 7602, 'P', 'PACOTE G', 'PC', 1), "
            "(7603, 7603, 'P', 'LATA G', 'LT', 1), (7604, 7604, 'P', 'QUILO G', 'KG', 1), "
            "(7610, 7610, 'P', 'CESTA G', 'UN', 1)",
            "insert into est (estempparcod, estprocod, estqtde, estcustoreal, estend, estappcod) "
            "values (7100, 7601, 50, 2.5, 'A-01', null), (7100, 7602, 50, 4, 'B-02', null), "
            "(7100, 7603, 50, 6.25, null, null), (7100, 7604, 50, 1, null, null), "
            "(7100, 7610, 0, 0, null, 7601)",
            "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvrcaparcod, pvtccod, "
            "pvppcod, pvopnfcod, pvvt) values (7100, 76001, 'LC', 7101, 7110, 7191, 7601, 7601, "
            "100), (7100, 76002, 'LC', 7101, 7110, 7191, 7601, 7601, 50), (7100, 76003, 'AA', "
            "7101, 7110, 7191, 7601, 7601, 10)",
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
            "pviuveun, pviprodes, pviqtde, pviqtdeate, pviqtdeatecar) values "
            "(7100, 76001, 1, 7601, 7601, 1, 'FD', 'ARROZ G', 5, 5, 5), "
            "(7100, 76001, 2, 7602, 7602, 1, 'PC', 'FEIJAO G', 3, 3, 3), "
            "(7100, 76001, 3, 7603, 7603, 1, 'LT', 'OLEO G', 2, 2, 2), "
            "(7100, 76001, 4, 7604, 7604, 1, 'KG', 'SAL G', 9, 0, 0), "
            "(7100, 76002, 1, 7603, 7603, 1, 'LT', 'OLEO G', 4, 4, 4), "
            "(7100, 76002, 2, 7604, 7604, 1, 'KG', 'SAL G', 1, 1, 1), "
            "(7100, 76002, 3, 7601, 7601, 1, 'FD', 'ARROZ G', 7, 0, 0), "
            "(7100, 76003, 1, 7604, 7604, 1, 'KG', 'SAL G', 2, 0, 0)",
            // The basket: 2 rice at 2.50, 1 beans at 4.00, 2 oil at 6.25: 21.50.
            "insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (7610, 7601, 2), "
            "(7610, 7602, 1), (7610, 7603, 2)",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }

    void SetUp() override
    {
        RelatoriosTest::SetUp();
        DefineEmpresaSessao(EmpresaRel);
    }
};
