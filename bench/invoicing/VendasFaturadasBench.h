#pragma once

// The sales the invoicing benchmarks issue documents against (returns, future-sale deliveries):
// the billing setting with each product once an order, the orders billed and committed, and
// the billed items read back.
#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace faturamento_bench {

// A new database `base` with 5,000 products of one company, the selling and billing setting
// with `pedidos` orders of `itens` lines (one line a product), the statements `extras` run,
// and every order billed by "f_realizar_faturamento" in one committed transaction.
inline void PreparaVendasFaturadas(const QByteArray &base, int pedidos, int itens,
                                   std::initializer_list<const char *> extras)
{
    PGconn *conn = CriaBancoBench(base);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 5000;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    PreparaFaturamento(conn, pedidos, itens);
    for (const char *sql :
         {"delete from pvi a using pvi b where a.pvipvcod = b.pvipvcod and a.pviprocod = "
          "b.pviprocod and a.pviseq > b.pviseq",
          "update pv set pvvltotal = t.v, pvvltotalate = t.v from (select pvipvcod, "
          "sum(pviqtde::numeric * pvivlven) as v from pvi group by pvipvcod) t where pvcod = "
          "t.pvipvcod"})
        PQclear(Executa(conn, sql));
    for (const char *sql : extras)
        PQclear(Executa(conn, sql));
    PQclear(Executa(conn, "begin"));
    for (int p = 1; p <= pedidos; ++p) {
        PGresult *r = Executa(conn,
                              "select * from f_realizar_faturamento(10, 1, $1, 0, "
                              "now()::timestamp, now()::timestamp, 0, 0, 0) limit 1",
                              {QByteArray::number(p)});
        if (QByteArray(PQgetvalue(r, 0, 0)).toInt() <= 0)
            throw std::runtime_error(std::string("faturamento recusado: ") + PQgetvalue(r, 0, 3));
        PQclear(r);
    }
    PQclear(Executa(conn, "select f_tratar_reserva(1)"));
    PQclear(Executa(conn, "commit"));
    PQclear(Executa(conn, "vacuum analyze"));
    PQfinish(conn);
}

struct TItemVendido
{
    int Produto = 0;
    int Embalagem = 0;
    double Qtde = 0;
};

// The billed invoices' items (series "1" of company 1) by invoice, in product order.
inline std::map<int, std::vector<TItemVendido>> ItensVendidos(PGconn *conn)
{
    std::map<int, std::vector<TItemVendido>> r;
    PGresult *q = Executa(conn, "select nfinfcod, nfiprocod, nfiuvecod, nfiqtde from nfi join nf "
                                "on nfcod = nfinfcod where nfempparcod = 1 and nfserie = '1' "
                                "order by nfinfcod, nfiprocod");
    for (int i = 0; i < PQntuples(q); ++i)
        r[QByteArray(PQgetvalue(q, i, 0)).toInt()].push_back(
            {QByteArray(PQgetvalue(q, i, 1)).toInt(), QByteArray(PQgetvalue(q, i, 2)).toInt(),
             QByteArray(PQgetvalue(q, i, 3)).toDouble()});
    PQclear(q);
    return r;
}

// Codes as a Postgres array literal ("{1,2,3}").
inline QByteArray ListaCodigos(const std::vector<int> &codigos)
{
    QByteArray r = "{";
    for (size_t k = 0; k < codigos.size(); ++k)
        r += (k ? "," : "") + QByteArray::number(codigos[k]);
    return r + "}";
}

// The sales of the documents `pedidos` in code order, when there are the 2 × `n` a round takes
// (pair k: sale 2k for the program, 2k + 1 bare).
template <class Documento>
std::vector<int> VendasDaRodada(const std::map<int, Documento> &pedidos, int n)
{
    if (int(pedidos.size()) < 2 * n)
        throw std::runtime_error("notas faturadas: " + std::to_string(pedidos.size()));
    std::vector<int> vendas;
    for (const auto &p : pedidos)
        vendas.push_back(p.first);
    return vendas;
}

// `n` pairs timed alternately, the program's side first in even pairs: `programa(k)` and
// `nua(k)` give the time of pair k on their side.
template <class Programa, class Nua>
void Alternados(int n, std::vector<TTempo> &tPrograma, std::vector<TTempo> &tNua,
                Programa &&programa, Nua &&nua)
{
    for (int k = 0; k < n; ++k)
        for (int vez = 0; vez < 2; ++vez) {
            if ((vez == 0) == (k % 2 == 0))
                tPrograma.push_back(programa(k));
            else
                tNua.push_back(nua(k));
        }
}

} // namespace faturamento_bench
