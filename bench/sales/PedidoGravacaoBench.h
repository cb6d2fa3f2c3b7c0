#pragma once

// The desk order save's benchmarks share their database and their orders: the product
// generator's 2,000 products, the order book's clients, stock without limit under the stock lock,
// and approved orders of client 20 whose lines the save finds as the order screen stored them.

#include "GeradorPedidos.h"
#include "GeradorProdutos.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/RegistroVendas.h"
#include "sales/ServicoGravacaoPV.h"

#include <QDate>
#include <QStringList>

#include <libpq-fe.h>

#include <vector>

// The products as an array literal ("{1,2,3}").
inline QString ListaProdutosBench(const std::vector<int> &produtos)
{
    QStringList l;
    for (const int p : produtos)
        l << QString::number(p);
    return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
}

// `banco` made anew with the generator's 2,000 products and 500 clients and what the desk save
// needs of them; returns the generator's connection (the caller closes it).
inline PGconn *CriaBancoGravacaoPVBench(const QByteArray &banco, const TTamanhoCarteira &carteira)
{
    PGconn *gerador = CriaBancoBench(banco);
    TTamanhoProdutos produtos;
    produtos.Produtos = carteira.Produtos;
    GeraProdutos(gerador, produtos);
    PreparaVendas(gerador, produtos);
    GeraClientesCarteira(gerador, carteira);
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque) values (1, 'S') on "
          "conflict (confempparcod) do update set conftravaprodutosemestoque = 'S'",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
          "(1, 'VENDA', 'S', 'VE', 'G', 'A') on conflict do nothing",
          "insert into tc (tccod, tcdes, tccom, tctdoc, tcpzmediomin, tcpzmediomax) values (1, "
          "'CARTEIRA', 'S', 'CA', 0, 999) on conflict do nothing",
          "update cli set clilim = 1e9", "update est set estqtde = 1e7",
          "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
          "plpgtipo, plpgpercfin, plpgdisp, plpgnegociado) values (3, 'NEGOCIADO', '30;60;90', "
          "3, 60, 1, 'P', 1, 'S', 'S')",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA') on conflict do nothing",
          "analyze"})
        ExecutaBench(gerador, sql);
    return gerador;
}

// The shared connection on `banco` as the program opens it for `usuario` of company 1, with the
// column pairs of products and sales registered.
inline void ConectaVendasBench(const QByteArray &banco, int usuario = 30)
{
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = usuario;
}

// An approved order of `cliente` (20, or one of the order book's) with one line per product
// (sequences from 0), 3 attended each at 10, as the order screen writes them (no share of the
// freight yet), holding its stock; returns its code.
inline int PedidoGravacaoBench(const std::vector<int> &produtos, int cliente = 20)
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    const double total = 30.0 * double(produtos.size());
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                       "pvcadusuparcod, pvcadhorario, pvvltotal, pvvltotalate, pvvldesc, "
                       "pvvlfrete, pvvlseguro, pvbloq, pvdtprog) values (1, :0, :0, 'AA', "
                       "'APROVADO', 'TL', :1, 10, 1, 1, 1, 30, now(), :2, :2, 0, 0, 0, "
                       "'N', now())"),
        VarArrayOf({pvcod, cliente, total}));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal, pvivlfrete, pvicanal) select 1, "
                              ":0, g - 1, p, p, 1, 3, 3, 3, 10, 10, 30, 0, 'TL' from "
                              "unnest(cast(:1 as integer[])) with ordinality as l(p, g)"),
               VarArrayOf({pvcod, ListaProdutosBench(produtos)}));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, cast(:0 as integer[]))"),
               ListaProdutosBench(produtos));
    return pvcod;
}

// What the order screen hands the save for an order of PedidoGravacaoBench (3 of each product,
// plan 3 in three instalments).
inline TPedidoGravacaoPV EntradaGravacaoBench(int pvcod, const std::vector<int> &produtos,
                                              int cliente = 20)
{
    TPedidoGravacaoPV e;
    e.Pedido = pvcod;
    e.Empresa = 1;
    e.Canal = QStringLiteral("TL");
    e.StatusEscolhido = e.StatusInicial = QStringLiteral("AA");
    e.Vendedor = 10;
    e.Cliente = cliente;
    e.Operacao = 1;
    e.Plano = 3;
    e.TipoCobranca = 1;
    e.Usuario = 30;
    const double total = 30.0 * double(produtos.size());
    e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = total;
    for (int k = 0; k < int(produtos.size()); ++k) {
        const int p = produtos[size_t(k)];
        e.Itens.push_back({k, p, p, 3, 10, 0, 0});
        e.LinhasCapturadas[k] = {p, p, 3};
    }
    const QDate hoje = QDate::currentDate();
    e.Parcelas = {{1, 1, hoje.addDays(30), total / 3},
                  {2, 1, hoje.addDays(60), total / 3},
                  {3, 1, hoje.addDays(90), total / 3}};
    return e;
}

// The orders removed and the products' reservation recounted: the book keeps its size and no
// closed order's lines pile up on the measured products.
inline void RemovePedidosGravacaoBench(const QString &pedidos, const std::vector<int> &produtos)
{
    for (const char *sql :
         {"delete from pvplpg where pvplpgpvcod = any(cast(:0 as integer[]))",
          "delete from pvi where pvipvempparcod = 1 and pvipvcod = any(cast(:0 as integer[]))",
          "delete from pv where pvcod = any(cast(:0 as integer[]))"})
        ExecutaSQL(QString::fromLatin1(sql), pedidos);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, cast(:0 as integer[]))"),
               ListaProdutosBench(produtos));
}
