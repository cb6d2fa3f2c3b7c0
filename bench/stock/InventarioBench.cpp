// The stock count on the product generator's 50,000 products with their main suppliers:
// - opening a full inventory (TServicoInventario::AbreInventario: the checks, the inventory row,
//   one item per product, the lots) against the bare "insert … select" of the same rows in one
//   transaction;
// - finishing it with 5,000 count differences (TServicoInventario::Finaliza: the inventory and
//   stock-row locks, the items read, the snapshot and one "f_insert_estmv" per difference in one
//   batch, the commit) against the same "f_insert_estmv" calls sent in one bare libpq pipeline
//   inside one transaction;
// side by side in one run, with the round trips of the shared connection counted. A GoogleTest
// program (never registered with ctest) on the server libpq finds through the environment; the
// database is $ORVALEK_BENCH_DB (default "orvalek_bench_inventario"), dropped and created again:
//     scripts/pg-local run build/bench/stock/stock_inventario_bench

#include "GeradorProdutos.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "stock/ServicoInventario.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Empresa = 1;
constexpr int Usuario = 9002;
constexpr int Diferencas = 5000;
const TTamanhoProdutos Tamanho;

QByteArray BancoInventario()
{
    return NomeBancoBench("orvalek_bench_inventario");
}

// Inventories of earlier rounds removed (not timed).
void LimpaInventarios()
{
    for (const char *sql : {"delete from ilotes_inventario", "delete from itens_inventario",
                            "delete from inventario", "delete from estmv", "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
}

} // namespace

TEST(InventarioBench, AberturaEFinalizacao)
{
    PGconn *conn = CriaBancoBench(BancoInventario());
    GeraProdutos(conn, Tamanho);
    GeraFornecedoresProdutos(conn, Tamanho);
    ExecutaBench(conn, "insert into par (parcod, pardes) values (9002, 'USUARIO INVENTARIO')");
    ExecutaBench(conn, "analyze");
    dbvux().SetConnectionString("dbname=" + BancoInventario());
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    Sessao.CodigoEmpresa = Empresa;
    Sessao.CodigoUsuario = Usuario;
    dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    const int rodadas = RodadasBench(3);

    std::vector<double> abertura, aberturaNua, finalizacao, finalizacaoNua;
    quint64 viagensAbertura = 0, viagensFinalizacao = 0;
    int itens = 0;
    for (int r = 0; r < rodadas; ++r) {
        // --- Opening, then the same rows bare.
        LimpaInventarios();
        quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        const int inv = TServicoInventario::AbreInventario(Empresa, Usuario, false, {});
        abertura.push_back(t.nsecsElapsed() / 1e6);
        viagensAbertura = std::max(viagensAbertura, dbvux().RoundTrips() - antes);
        itens =
            RetornaValorSQL(QStringLiteral("select count(*) from itens_inventario")).AsInteger();

        // --- 5,000 differences of one unit, as the count screens leave them.
        ExecutaSQL(QStringLiteral("update itens_inventario set i_qtde1 = e.estqtde + 1, "
                                  "i_dif_estoque = 1 from est e where e.estempparcod = 1 and "
                                  "e.estprocod = i_proid and i_inv_id = :0 and i_proid <= :1"),
                   VarArrayOf({inv, Diferencas}));
        ExecutaSQL(QStringLiteral("analyze itens_inventario"));
        TServicoInventario::TFinalizacao f;
        f.Inventario = inv;
        f.Empresa = Empresa;
        f.Usuario = Usuario;
        f.Aplicar = true;
        f.Origem = QStringLiteral("CONTROLE DA CONTAGEM DE ESTOQUE [v24.08.19.01]");
        antes = dbvux().RoundTrips();
        t.restart();
        const int movimentos = TServicoInventario::Finaliza(f);
        finalizacao.push_back(t.nsecsElapsed() / 1e6);
        viagensFinalizacao = std::max(viagensFinalizacao, dbvux().RoundTrips() - antes);
        EXPECT_EQ(movimentos, Diferencas);

        LimpaInventarios();
        const QByteArray empresa = QByteArray::number(Empresa);
        std::vector<TEnvio> abre{
            {"begin", {}},
            {"insert into inventario (inv_empparcod, inv_dt, inv_usrid, inv_sta, inv_ultcont, "
             "inv_parcial) values ($1, now(), $2, 'AB', null, 'N')",
             {empresa, QByteArray::number(Usuario)}},
            {"insert into itens_inventario (i_inv_id, i_proid, i_estempparcod) select "
             "currval('inventario_inv_id_seq'), estprocod, estempparcod from est join pro on "
             "procod = estprocod join fpe on fpeprocod = procod and fpeempparcod = estempparcod "
             "and fpetipo = 'P' where estempparcod = $1 and coalesce(estforalinha,'N') = 'N'",
             {empresa}},
            {"insert into ilotes_inventario (ilinvcod, ilprocod, illotecod, ilestempparcod) "
             "select currval('inventario_inv_id_seq'), loteprocod, lotecod, estempparcod from "
             "est join lote on loteprocod = estprocod and estempparcod = $1",
             {empresa}},
            {"commit", {}}};
        t.restart();
        Pipeline(conn, abre);
        aberturaNua.push_back(t.nsecsElapsed() / 1e6);

        std::vector<TEnvio> finaliza{{"begin", {}}};
        for (int p = 1; p <= Diferencas; ++p)
            finaliza.push_back({"select f_insert_estmv($1,$2,$3,$4::text,$5::text,1::numeric,"
                                "'E'::text,'G'::text,1::numeric,$6::text,$7::text,$8,$9,$1,0,"
                                "'CONTAGEM ESTOQUE'::text)",
                                {empresa, QByteArray::number(p), QByteArray::number(p), "UN", "UN",
                                 f.Origem.toUtf8(), "LANCAMENTO DE CONTAGEM DE ESTOQUE",
                                 QByteArray::number(inv), QByteArray::number(Usuario)}});
        finaliza.push_back({"commit", {}});
        t.restart();
        Pipeline(conn, finaliza);
        finalizacaoNua.push_back(t.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);

    const double ma = Mediana(abertura), ba = Mediana(aberturaNua);
    const double mf = Mediana(finalizacao), bf = Mediana(finalizacaoNua);
    std::printf("Full inventory of %d items opened: %.1f ms in %llu round trips; bare insert … "
                "select %.1f ms; %.2fx\n",
                itens, ma, static_cast<unsigned long long>(viagensAbertura), ba, ma / ba);
    std::printf("Finished with %d differences: %.1f ms in %llu round trips; bare libpq pipeline "
                "%.1f ms; %.2fx\n",
                Diferencas, mf, static_cast<unsigned long long>(viagensFinalizacao), bf, mf / bf);
    EXPECT_EQ(itens, Tamanho.Produtos);
    EXPECT_LE(ma, 1.5 * ba);
    EXPECT_LE(mf, 2 * bf);
    // A fixed number of reads and writes (begin, the two locks, the lot check, the items and
    // lots read, commit); the batch goes 1,000 statements a round trip.
    EXPECT_LE(viagensAbertura, 10u);
    EXPECT_LE(viagensFinalizacao, 8u + Diferencas / 1000);
}
