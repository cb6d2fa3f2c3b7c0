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

// The commission rules the order saves copy onto the lines: product 100 of commission category
// 7, the seller's category (1) 3 % on it, 2 % by the collection type "CARTEIRA" (1).
inline void PreparaComissoesGravacaoPV()
{
    for (const char *sql :
         {"insert into ce (cecod, cedes, cesigla) values (7, 'GERAL', 'G') on conflict do nothing",
          "update est set estcecod = 7 where estprocod = 100",
          "insert into crce (crcecrcod, crcececod, crceempparcod, crceperccom, crcepercdesc, "
          "crcepercded, crcepercinter, crcepercmin, crcecarencia) values (1, 7, 1, 3, 1, 0.5, 0, "
          "0, 0) on conflict do nothing",
          "insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom, crtcpercdesc, "
          "crtcpercded) values (1, 1, 1, 2, 0, 0) on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
}

// The commission copy of an order's lines as stored: per line "product:category:% by the
// product's category:% by the collection type" (-1 where nothing was written).
inline QString ComissoesGravacaoPV(int pvcod)
{
    return Texto(QStringLiteral("select string_agg(concat_ws(':', pviprocod, coalesce(pvicecod, "
                                "-1), coalesce(pvicrceperccom, -1)::float8, "
                                "coalesce(pvicrtcperccom, -1)::float8), ' ' order by pviseq) from "
                                "pvi where pvipvcod = :0"),
                 pvcod);
}

// The commission copy of both saves (desk and counter), by the status saved: `grava` saves an
// order of that status with lines of products 100 and 102 and returns its code.
template <class GravaPedido> void ConfereCopiaComissoesGravacaoPV(GravaPedido grava)
{
    PreparaComissoesGravacaoPV();
    const struct
    {
        const char *status, *comissoes;
    } casos[] = {
        {"AA", "100:7:3:2 102:0:0:2"},
        {"AP", "100:-1:-1:-1 102:-1:-1:-1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(ComissoesGravacaoPV(grava(QString::fromLatin1(c.status))),
                  QString::fromLatin1(c.comissoes));
    }
}

// pviqtdeate of a line as stored.
inline double AtendidoGravacaoPV(int pvcod, int seq)
{
    return Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0 and pviseq = :1"),
                  VarArrayOf({pvcod, seq}));
}
