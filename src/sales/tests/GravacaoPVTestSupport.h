#pragma once

// The database the save tests start from: dbvux() on this process's database with the sales
// fixture (TFixtureVendas), the company's configuration row, the fixture's collection type
// suiting every plan term, a negotiated plan (code 3, term 60) and the parties 30 and 31 (the
// logged user and another one).
#include "VendasTestSupport.h"

#include "testsupport/FixtureVendas.h"

inline void PreparaBancoGravacaoPV()
{
    ConectaBancoVendas();
    TFixtureVendas(dbvux()).Monta();
    for (const char *sql :
         {"insert into conf (confempparcod) values (1)",
          "insert into par (parcod, pardes, parsit) values (30, 'VENDEDORA ANA', 'A'), (31, "
          "'OPERADOR BETO', 'A')",
          "update tc set tcpzmediomin = 0, tcpzmediomax = 999",
          "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
          "plpgtipo, plpgpercfin, plpgdisp, plpgnegociado) values (3, 'NEGOCIADO', '30;60;90', "
          "3, 60, 1, 'P', 1, 'S', 'S')"})
        ExecutaSQL(QString::fromLatin1(sql));
}
