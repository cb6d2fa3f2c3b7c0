#pragma once

// The database the save tests start from: dbvux() on this process's database with the sales
// fixture (TFixtureVendas), the company's configuration row, the fixture's collection type
// suiting every plan term, a negotiated plan (code 3, term 60) and the parties 30 and 31 (the
// logged user and another one).
#include "VendasTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variant.h"
#include "testsupport/FixtureVendas.h"

#include <QString>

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

// What the desk and counter save tests add to it: a second client (21), the collection types
// "DINHEIRO" (2) and "BOLETO" (3), an accounting sale operation (2), the session on the
// fixture's company as the user 30.
inline void PreparaCadastrosGravacaoPV()
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (21, 'CLIENTE "
                              "DOIS', 'A')"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, clilpcod, clibloq) values (21, 1, "
                              "'N')"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc, tcpzmediomin, "
                              "tcpzmediomax) values (2, 'DINHEIRO', 'S', 'DH', 0, 999), (3, "
                              "'BOLETO', 'S', 'BO', 0, 999)"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfsit) values (2, 'VENDA CONTABIL', 'S', 'VE', "
                              "'C', 'A')"));
    Sessao.CodigoEmpresa = TFixtureVendas::Empresa;
    Sessao.CodigoUsuario = 30;
}

// The transaction a failed test left open, rolled back.
inline void DescartaTransacaoGravacaoPV()
{
    if (dbvux().InTransaction())
        dbvux().Rollback();
}

// The header a save receives for a stored order `pv` (desk or counter): the status chosen as
// stored, the seller, client, operation, plan and collection type.
template <class PedidoGravacao>
void CabecalhoArmazenadoGravacaoPV(PedidoGravacao &e, const TDataSet &pv)
{
    e.StatusEscolhido = e.StatusInicial = pv.FieldByName(QStringLiteral("pvsta")).AsString();
    e.Vendedor = pv.FieldByName(QStringLiteral("pvrcaparcod")).AsInteger();
    e.Cliente = pv.FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    e.Operacao = pv.FieldByName(QStringLiteral("pvopnfcod")).AsInteger();
    e.Plano = pv.FieldByName(QStringLiteral("pvplpgcod")).AsInteger();
    e.TipoCobranca = pv.FieldByName(QStringLiteral("pvtccod")).AsInteger();
}

// The save as the screen runs it: the checks, the questions answered by `respostas`, the
// transaction.
template <class ServicoGravacao, class PedidoGravacao, class RespostasGravacao>
auto GravaPedidoGravacaoPV(const PedidoGravacao &e, const RespostasGravacao &respostas)
{
    ServicoGravacao servico(e);
    servico.Verificar();
    return servico.Gravar(respostas);
}

// pviqtdeate of a line as stored.
inline double AtendidoGravacaoPV(int pvcod, int seq)
{
    return Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0 and pviseq = :1"),
                  VarArrayOf({pvcod, seq}));
}
