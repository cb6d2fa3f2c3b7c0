#pragma once

// The fixture the CT-e tests share: the company's session, a user, a client, the freight
// operation and its CFOP; CT-e rows written straight to the table, the numbering of operation
// 7301 (operation 7302 has no layout) and a CT-e with two instalments.

#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "testsupport/ValoresLidos.h"

#include <QDate>

namespace cte_teste {
constexpr int Usuario = 7301;
constexpr int Empresa = 5001;
} // namespace cte_teste

class CTeTeste : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes) values (7301, 'USUARIO CTE'), (7302, "
              "'CLIENTE CTE') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7301, "
              "'FRETE', 'S', 'VE') on conflict do nothing",
              "insert into cfop (cfopcod, cfopdes) values (5353, 'TRANSPORTE') on conflict do "
              "nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = cte_teste::Usuario;
        Sessao.CodigoEmpresa = cte_teste::Empresa;
    }

    // A CT-e of the company written straight to the table, emitted on `emissao`.
    static int NovoCTe(const QDate &emissao)
    {
        return teste::Inteiro(
            QStringLiteral("insert into cte (cteempparcod, ctesta, ctenum, ctedtemi, "
                           "ctedtsai, cteopnfcod, ctecstcod, ctecfopcod, "
                           "ctedestparcod, cterespseguro) values (5001, 'AA', 0, :0, "
                           ":0, 7301, 0, 5353, 7302, 4) returning ctecod"),
            Variant(emissao));
    }

    // Operation 7301 numbers from layout 73 of the company (last number 500, series "1");
    // operation 7302 has no layout. Collection type 7301 for the instalments.
    static void PreparaNumeracao()
    {
        for (const char *sql :
             {"create sequence if not exists seq_cpr5001",
              "delete from eol where eolempparcod = 5001 and eolopnfcod in (7301, 7302)",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7302, 'SEM "
              "LAYOUT', 'S', 'VE') on conflict do nothing",
              "insert into lay (laycod, laydes) values (73, 'LAYOUT CTE') on conflict do nothing",
              "delete from el where elempparcod = 5001 and ellaycod = 73",
              "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (5001, 73, 500, "
              "'1')",
              "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (5001, 7301, 73)",
              "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, tctdoc, tcpublica) "
              "values (7301, 'CARTEIRA CTE', 'N', 'N', 'N', 'CA', 'S') on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // A CT-e of 100 with two instalments (60 and 40).
    static int CTeComParcelas()
    {
        const int cte = NovoCTe(QDate(2026, 3, 10));
        ExecutaSQL(QStringLiteral("update cte set ctevl = 100 where ctecod = :0"), Variant(cte));
        ExecutaSQL(QStringLiteral("insert into cteplpg (cteplpgctecod, cteplpgparc, "
                                  "cteplpgtccod, cteplpgv, cteplpgdtvenc) values (:0, 1, 7301, "
                                  "60, '2026-04-10'), (:0, 2, 7301, 40, '2026-05-10')"),
                   Variant(cte));
        return cte;
    }
};
