// Saving a purchase order of 500 items (TDMPC::Gravar: header, items and instalments from the
// caches, the on-order stock of its products recomputed, in one batch and one transaction)
// against the same inserts and recompute sent in one bare libpq pipeline inside one transaction,
// side by side in one run, with the round trips of the shared connection counted for 50 and 500
// items. A GoogleTest program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/stock/stock_pedido_compra_bench

#include "../common/ConexaoNua.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "stock/DMPC.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// The seed and the bare inserts write 9001, 9002, 9003 and the 500 products as literals, so a
// constant changed here must be changed in that SQL too.
constexpr int Empresa = 9001;
constexpr int Usuario = 9002;
constexpr int Fornecedor = 9003;
constexpr int Itens = 500;

// Connects the shared database and registers it for transactions before the seed runs. Products 1
// to 500 each get one packing of 6 units and a stock row at zero, and plan 9001 holds the terms
// 30, 60 and 90 days that the bare side repeats by hand.
void MontaBasePedido()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    // Rows whose keys are used later go in first: par before emp, pro before uve_base and est. The
    // closing "analyze" gives the planner statistics that cover the seeded rows.
    for (const char *sql :
         {"insert into par (parcod, pardes) values (9001, 'EMPRESA BENCH'), (9002, 'USUARIO'), "
          "(9003, 'FORNECEDOR')",
          "insert into emp (empparcod) values (9001)",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
          "(9001, 'COMPRA', 'E', 'CO', 'GC', 'NF')",
          "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgdisp) values (9001, 'TRES', "
          "'30;60;90', 'S')",
          "insert into tc (tccod, tcdes, tcdispcompra) values (9001, 'BOLETO', 'S')",
          "insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, "
          "500) g",
          "insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult) select g, 'P', "
          "'CAIXA', 'CX', 6 from generate_series(1, 500) g",
          "insert into est (estempparcod, estprocod, estqtde, estqtdecont) select 9001, g, 0, 0 "
          "from generate_series(1, 500) g",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The bare inserts carry the same company 9001 and user 9002 as literals.
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Usuario;
}

// A new order of `itens` lines (products 1…itens, 2 boxes of 6 at 30.00) and three
// instalments, posted in the caches.
void PreparaPedido(TDMPC &dm, int itens)
{
    dm.AbrePedido(0);
    dm.QueryPC->Append();
    dm.QueryPC->FieldByName(QStringLiteral("pcforparcod")).SetAsInteger(Fornecedor);
    dm.QueryPC->FieldByName(QStringLiteral("pcopnfcod")).SetAsInteger(9001);
    dm.QueryPC->FieldByName(QStringLiteral("pcplpgcod")).SetAsInteger(9001);
    dm.QueryPC->FieldByName(QStringLiteral("pctccod")).SetAsInteger(9001);
    // Each line is worth 2 × 30 = 60, its unit price is 30 / 6 = 5, and it orders 2 × 6 = 12
    // units, the figure the on-order check at the end builds on.
    for (int p = 1; p <= itens; ++p) {
        dm.QueryPCI->Append();
        dm.QueryPCI->FieldByName(QStringLiteral("pciprocod")).SetAsInteger(p);
        // The seed leaves uvecod to the database, so it is looked up per product. These queries
        // run before the round trips and the clock are read, and so weigh on neither.
        dm.QueryPCI->FieldByName(QStringLiteral("pciuvecod"))
            .SetValue(RetornaValorSQL(
                QStringLiteral("select uvecod from uve_base where uveprocod = :0"), p));
        dm.QueryPCI->FieldByName(QStringLiteral("pciuvedes")).SetAsString(QStringLiteral("CAIXA"));
        dm.QueryPCI->FieldByName(QStringLiteral("pciuveun")).SetAsString(QStringLiteral("CX"));
        dm.QueryPCI->FieldByName(QStringLiteral("pciuvemult")).SetAsFloat(6);
        dm.QueryPCI->FieldByName(QStringLiteral("pcimultentr")).SetAsFloat(6);
        dm.QueryPCI->FieldByName(QStringLiteral("pciqtde")).SetAsFloat(2);
        dm.QueryPCI->FieldByName(QStringLiteral("pcivl")).SetAsFloat(30);
        dm.QueryPCI->FieldByName(QStringLiteral("pcivlun")).SetAsFloat(5);
        dm.QueryPCI->Post();
    }
    // For 500 lines this gives 30,000, the total written in the bare insert, where it is split
    // into three instalments of 10,000.
    dm.QueryPC->FieldByName(QStringLiteral("pcvltotal")).SetAsFloat(60.0 * itens);
    dm.GeraParcelasPlano(QStringLiteral("BOLETO"));
    // The header stays in insert state from the Append above until here, while the item lines are
    // posted one by one.
    dm.QueryPC->Post();
}

} // namespace

TEST(PedidoCompraBench, Gravacao500Itens)
{
    MontaBasePedido();
    const int rodadas = RodadasBench(5);
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    QStringList lista;
    for (int p = 1; p <= Itens; ++p)
        lista << QString::number(p);
    // Text form of a PostgreSQL array, {1,2,…,500}, which the bare recompute casts to integer[].
    const QByteArray listaProdutos = '{' + lista.join(QLatin1Char(',')).toUtf8() + '}';

    // Round trips do not grow with the items.
    quint64 viagens50 = 0;
    {
        TDMPC dm;
        PreparaPedido(dm, 50);
        // Read after the order is prepared, so that the packing lookups are left out of the count.
        const quint64 antes = dbvux().RoundTrips();
        dm.Gravar(&dm, true, QStringLiteral("BENCH"));
        viagens50 = dbvux().RoundTrips() - antes;
    }

    std::vector<double> gravacao, nua;
    quint64 viagens = 0;
    for (int r = 0; r < rodadas; ++r) {
        TDMPC dm;
        PreparaPedido(dm, Itens);
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        dm.Gravar(&dm, true, QStringLiteral("BENCH"));
        gravacao.push_back(t.nsecsElapsed() / 1e6);
        // The largest count of all rounds is kept, so one round with extra trips is enough to fail
        // the comparison with the 50-item order.
        viagens = std::max(viagens, dbvux().RoundTrips() - antes);

        // Drawn before the clock restarts, so the bare time does not include fetching the order
        // number.
        const QByteArray numero = QByteArray::number(
            RetornaValorSQL(QStringLiteral("select nextval('pc_pccod_seq')")).AsInteger());
        std::vector<TEnvio> envios{
            {"begin", {}},
            {"insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, "
             "pctccod, pcvltotal, pcdtprog, pctipofrete, pccadusuparcod, pccadhorario) values ($1, "
             "9001, 'AA', 9003, 9001, 9001, 9001, 30000, current_date, 'F', 9002, now())",
             {numero}}};
        // The packing key comes from a select inside the insert, so no answer has to be awaited
        // between statements and the whole order fits one pipeline.
        for (int p = 1; p <= Itens; ++p)
            envios.push_back({"insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, "
                              "pciuvedes, pciuveun, pciuvemult, pcimultentr, pciqtde, pcivl, "
                              "pcivlun) select 9001, $1, $2, uvecod, 'CAIXA', 'CX', 6, 6, 2, 30, 5 "
                              "from uve_base where uveprocod = $2",
                              {numero, QByteArray::number(p)}});
        // The number k gives both the key and the due date: 1, 2 and 3 fall due after 30, 60 and
        // 90 days, as in plan 9001.
        for (int k = 1; k <= 3; ++k)
            envios.push_back({"insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgtccod, "
                              "pcpgvl, pcpgdtvenc) values (9001, $1, $2, 9001, 10000, "
                              "current_date + 30 * $2::integer)",
                              {numero, QByteArray::number(k)}});
        envios.push_back({"update pc set pcobs = 'BENCH' where pccod = $1", {numero}});
        // Must follow the item inserts: inside the same transaction it sees them before the
        // commit.
        envios.push_back({"select f_tratar_estoquecompra(9001, $1::integer[])", {listaProdutos}});
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(conn, envios);
        nua.push_back(t.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);
    // Orders are never deleted here, so the rows add up: with 5 rounds, 50 + 2 × 5 × 500 = 5,050.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pci")).AsInteger(),
              50 + 2 * rodadas * Itens);
    // Product 7 is in every order, the 50-item one included: with 5 rounds, 12 × (1 + 10) = 132
    // units.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select estqtdecompra from est where estprocod = 7"))
                  .AsFloat(),
              12.0 * (1 + 2 * rodadas));

    const double m = Mediana(gravacao), b = Mediana(nua);
    std::printf("Purchase order of %d items: %.1f ms in %llu round trips (%llu for 50 items); "
                "bare libpq pipeline %.1f ms; %.2fx\n",
                Itens, m, static_cast<unsigned long long>(viagens),
                static_cast<unsigned long long>(viagens50), b, m / b);
    // Exact equality: one extra trip at 500 items fails the test.
    EXPECT_EQ(viagens, viagens50);
    EXPECT_LE(m, 2 * b);
}
