// Repricing the 100 items of an order on a plan change: the order screen's RecalcularPrecosItens
// (the client's book read once; one pipelined batch of the items' price rows and ST; header and
// items written in one batch inside one transaction) against the same statements sent by bare
// libpq in one pipeline. Round trips counted on the shared connection. A GoogleTest program on a
// copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/sales/sales_repreco_bench

#include "../common/ConexaoNua.h"
#include "FixtureVendasBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "products/RegistroProdutos.h"
#include "sales/FormPV.h"
#include "sales/RegistroVendas.h"
#include "sales/RegrasCabecalhoPV.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Itens = 100;
constexpr int Rodadas = 9;

} // namespace

TEST(RecalculoPrecosBench, TrocaDePlanoCemItens)
{
    TFixtureVendas fixture(dbvux());
    MontaFixtureVendasBench(fixture);
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
    for (int i = 0; i < Itens; ++i) {
        TProdutoFixture p;
        p.Codigo = 5000 + i;
        p.Descricao = QStringLiteral("PRODUTO %1").arg(p.Codigo);
        p.NCM = QStringLiteral("10063021");
        p.Preco = 10 + i % 7;
        p.Estoque = 1000;
        TEmbalagemFixture unidade;
        unidade.Codigo = 50000 + i;
        unidade.Descricao = QStringLiteral("UNIDADE");
        p.Embalagens = {unidade};
        fixture.Produto(p);
    }
    for (const char *sql :
         {"insert into conf (confempparcod, conf_altera_pp) values (1, 'S') on conflict do nothing",
          "update tc set tcpzmediomin = 0, tcpzmediomax = 999",
          "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
          "plpgtipo, plpgpercfin, plpgdisp) values (3, 'DOBRO', '0', 1, 0, 5, 'P', 2, 'S')",
          // Two like orders: the screen reprices the first, the bare statements write the
          // second.
          "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, "
          "pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, pvaltusuparcod, "
          "pvcadhorario, pvdtprog, pvvltotal, pvbloq) select 1, o, o, 'AA', 'DIGITANDO', 'TL', 20, "
          "10, 1, 1, 1, 10, 10, now(), now(), 0, 'N' from generate_series(7001, 7002) o",
          "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
          "pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) select 1, "
          "o, g - 4999, g, 50000 + g - 5000, 1, 3, 3, 3, 10, 9, 27, 'TL' from "
          "generate_series(5000, 5099) g, generate_series(7001, 7002) o",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));

    auto *tela = new TFormPV;
    tela->AbrePedido(7001, 1);
    tela->QueryPV->Edit();
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    // Prepared once, as the data layer prepares it once per connection.
    PGresult *preparo = PQprepare(
        conn, "preco_item", ParseSqlParams(SQLPrecoItemRecalculo()).Text.constData(), 11, nullptr);
    ASSERT_EQ(PQresultStatus(preparo), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(preparo);

    std::vector<double> pelaTela, nua;
    quint64 viagens = 0;
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        const int plano = rodada % 2 == 0 ? 3 : 1;
        tela->QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(plano);
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        tela->RecalcularPrecosItens();
        pelaTela.push_back(t.nsecsElapsed() / 1e6);
        viagens = std::max(viagens, dbvux().RoundTrips() - antes);

        // The same statements, bare: the book, the items' prices, the writes in a transaction.
        std::vector<TEnvio> envios;
        envios.push_back({"select f_livro_do_cliente($1,$2)", {"20", "1"}});
        for (int i = 0; i < Itens; ++i) {
            const QByteArray produto = QByteArray::number(5000 + i);
            envios.push_back({"preco_item",
                              {"1", "10", "20", QByteArray::number(plano), "1", produto, "1",
                               produto, "3", "0.9", QByteArray::number(50000 + i)},
                              true});
        }
        envios.push_back({"begin", {}});
        envios.push_back({"update pv set pvvldesc = $1, pvvltotal = $2, pvvltotalate = $3, "
                          "pvvltotalatecar = $4, pvplpgcod = $5 where pvcod = $6",
                          {"30", "270", "270", "270", QByteArray::number(plano), "7002"}});
        for (int i = 0; i < Itens; ++i)
            envios.push_back({"update pvi set pvivltab = $1, pvivlven = $2, pvivltotal = $3, "
                              "pvivlst = $4, pvivlipi = $5 where pvipvempparcod = $6 and "
                              "pvipvcod = $7 and pviuvecod = $8 and pviseq = $9",
                              {"20", "18", "54", "0", "0", "1", "7002",
                               QByteArray::number(50000 + i), QByteArray::number(i + 1)}});
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(conn, envios);
        nua.push_back(t.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi where pvipvcod = 7001 and "
                                             "pvivltab = 2 * (10 + (pviprocod - 5000) % 7)"))
                  .AsInteger(),
              Itens);
    const double m = Mediana(pelaTela), b = Mediana(nua);
    std::printf("Repricing %d items: screen median %.1f ms in %llu round trips; bare libpq "
                "pipeline median %.1f ms; %.2fx\n",
                Itens, m, static_cast<unsigned long long>(viagens), b, m / b);
    EXPECT_LE(viagens, 5u);
    EXPECT_LE(m, 2 * b);
    delete tela;
}
