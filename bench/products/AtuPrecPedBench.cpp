// The open orders' price update and the cost adjustment against bare libpq, side by side in one
// run, on the sales fixture (a copy of the test template, never registered with ctest):
//   - 200 open orders of 20 lines repriced by "&Atualizar" of TFormAtuPrecPed (confirmation and
//     success answered by the scripted responder): the orders locked, their lines read, the
//     client's book and the plan's column, each order's prices through the order price routine
//     (promotions applied), its lines, totals and total read back, all in one transaction, the
//     log shown;
//   - 200 like orders of another seller given the same statements through bare libpq in one
//     transaction: the lock, the lines, the book and column in one pipeline, the 200 price
//     statements (prepared once, as the data layer prepares them) in a second, the 600 writes
//     and the commit in a third.
//     scripts/pg-local run bash -c 'build-rel/src/app/orvalek-db create-template;
//         QT_QPA_PLATFORM=offscreen build-rel/bench/products/products_atuprecped_bench'

#include "../common/ConexaoNua.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "products/AtualizacaoPrecosPedido.h"
#include "products/FormAjusteCusto.h"
#include "products/FormAtuPrecPed.h"
#include "products/PrecoTabelaCanal.h"
#include "products/RegistroProdutos.h"
#include "products/TotaisPedidoVenda.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <utility>
#include <vector>

namespace {

// The fixture's SQL repeats these values as literals (5000 to 5019, 4999, 50000), so a change to
// Linhas or PrimeiroProduto has to be carried into those statements too. The two order ranges are
// 8001 to 8200 and 9001 to 9200; they stay apart only while Pedidos is at most 1,000.
constexpr int Pedidos = 200;
constexpr int Linhas = 20;
constexpr int PrimeiroTela = 8001; // the screen's orders, seller 10
constexpr int PrimeiroPuro = 9001; // the bare side's, seller 11
constexpr int PrimeiroProduto = 5000;

// A column of a bare answer by name.
QByteArray Celula(PGresult *r, int linha, const char *coluna)
{
    return QByteArray(PQgetvalue(r, linha, PQfnumber(r, coluna)));
}

// The price of a row of the list form's statement, by the order price routine's rule
// (promotions applied).
double PrecoLinhaPuro(PGresult *r, int linha)
{
    // A row without a promotion has popcod NULL or 0, both read as 0 here, and keeps the price of
    // the plan's column.
    const double coluna = Celula(r, linha, "preco_coluna").toDouble();
    if (Celula(r, linha, "popcod").toInt() <= 0)
        return coluna;
    // With pop_tipo other than 0, valor_promo is the final price and the base is not used. With 0
    // it is a percentage taken off the base price: a base of 10, multiplier 1, no packaging
    // difference and a promotion of 10 give (1 - 0.10) * 10 = 9.
    const double base = Celula(r, linha, "preco_precificacao").toDouble();
    const double promo = Celula(r, linha, "valor_promo").toDouble();
    if (Celula(r, linha, "pop_tipo").toInt() != 0)
        return promo;
    // An absent multiplier has to count as 1, since the 0 that an empty text converts to would
    // zero the price. An absent uvepercdifvv needs no such care: 0 percent already leaves the
    // price as it is.
    const QByteArray mult = Celula(r, linha, "uvemult");
    const double multiplicador = mult.isEmpty() ? 1 : mult.toDouble();
    return (1 - promo / 100) *
           (base * multiplicador * (1 + Celula(r, linha, "uvepercdifvv").toDouble() / 100));
}

// Gives consecutive codes as plain text, "5000,5001,...,5019", without the braces of an array
// literal, because the price statement takes its lists as text. The lists cast to integer[] get
// their braces where they are built.
QByteArray ListaPura(int primeiro, int quantos)
{
    QStringList l;
    for (int i = 0; i < quantos; ++i)
        l << QString::number(primeiro + i);
    return l.join(u',').toLatin1();
}

// The sales fixture on the shared connection, once for the program.
TFixtureVendas &BaseBench()
{
    // The static's initializer runs on the first call only, so whichever test runs first builds
    // the fixture and the other reuses it. The connection is opened before the fixture object is
    // created over it. The object is never deleted and stays valid until the program ends.
    static TFixtureVendas *fixture = [] {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        RegistrarParesColunasProdutos();
        auto *f = new TFixtureVendas(dbvux());
        f->Monta();
        DefineEmpresaSessao(TFixtureVendas::Empresa);
        Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
        return f;
    }();
    return *fixture;
}

} // namespace

// Each round times the screen first and the bare side after it, on separate but equal sets of
// orders, so neither finds its rows already repriced by the other. The comparison of the stored
// rows comes after the last round, outside both clocks.
TEST(AtuPrecPedBench, DuzentosPedidosDeVinteLinhas)
{
    TFixtureVendas &fixture = BaseBench();
    // Product 5000 + i gets packaging 50000 + i, the pairing the order lines below rely on. Prices
    // cycle from 10 to 16: i = 0 gives 10, i = 6 gives 16, i = 7 gives 10 again.
    for (int i = 0; i < Linhas; ++i) {
        TProdutoFixture p;
        p.Codigo = PrimeiroProduto + i;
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
    const QString linhasPedidos = QStringLiteral(
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
        "pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) select 1, "
        "o, g - 4999, g, 50000 + g - 5000, 1, 3, 3, 3, 10, 9, 27, 'TL' from "
        "generate_series(5000, 5019) g, generate_series(%1, %2) o");
    // The statements run in this order: the second seller and the promotions, then the orders,
    // then their lines, and "analyze" last so that the planner has statistics of the full tables.
    // In the orders' insert each arg() fills the lowest placeholder left, not the first in the
    // text: %1 is 9001, %2 is 8001, %3 is 8200 and %4 is 9200. The percentage promotion covers
    // 5000, 5004, 5008, 5012 and 5016, the fixed price 5001, 5008 and 5015, so 5008 is in both.
    for (const QString &sql :
         {QStringLiteral("insert into par (parcod, pardes, parsit) values (11, 'VENDEDOR DOIS', "
                         "'A')"),
          QStringLiteral("insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, "
                         "'N')"),
          // Promotions: 10 % off every fourth product, a fixed price on every seventh.
          QStringLiteral("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, "
                         "promtipo, promtipovalor, promvalor) values (1, 'DEZ', 'A', current_date "
                         "- 1, current_date + 1, 'P', 'P', 0), (2, 'FIXA', 'A', current_date - 1, "
                         "current_date + 1, 'P', 'F', 0)"),
          QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                         "promivalor) select 1, g, 0, 10 from generate_series(5000, 5019, 4) g "
                         "union all select 2, g, 50000 + g - 5000, 7.5 from generate_series(5001, "
                         "5019, 7) g"),
          QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvcanal, "
                         "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                         "pvcadusuparcod, pvaltusuparcod, pvcadhorario, pvdtprog, pvvltotal, "
                         "pvvlfrete, pvbloq) select 1, o, 'AA', 'APROVADO', 'TL', 20, 10, 1, 2, 1, "
                         "10, 10, now(), now(), 0, 2.5, 'N' "
                         "from generate_series(%2, %3) o union all select 1, o, 'AA', "
                         "'APROVADO', 'TL', 20, 11, 1, 2, 1, 10, 10, now(), now(), 0, 2.5, 'N' "
                         "from generate_series(%1, %4) o")
              .arg(PrimeiroPuro)
              .arg(PrimeiroTela)
              .arg(PrimeiroTela + Pedidos - 1)
              .arg(PrimeiroPuro + Pedidos - 1),
          linhasPedidos.arg(PrimeiroTela).arg(PrimeiroTela + Pedidos - 1),
          linhasPedidos.arg(PrimeiroPuro).arg(PrimeiroPuro + Pedidos - 1),
          QStringLiteral("analyze")})
        ExecutaSQL(sql);

    // One responder serves all the rounds; answers are queued in it just before each click that
    // will need them.
    TScriptedDialogs dialogs;
    auto *tela = new TFormAtuPrecPed;
    tela->show();
    tela->CBQDataAb->SetChecked(true);
    // Seller 10 owns only the screen's orders, so this filter keeps the bare side's 200 out of the
    // list. The count below proves it before anything is timed.
    tela->EditRcaCod->SetText(QString::number(TFixtureVendas::Vendedor));
    tela->ToolButton3->Click();
    ASSERT_EQ(int(tela->PedidosListados().size()), Pedidos);

    // The bare side has its own connection, hence its own transaction: it sees what the screen has
    // committed, and the checks at the end see its rows only after its commit.
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    // The last argument, false, makes the setting last for the session. With true it would end
    // with the current transaction, here the single select itself.
    PQclear(PQexec(conn, "select set_config('orvalek.empresa', '1', false)"));
    // Typed as the data layer binds them: the lists and the channel as text, the codes as
    // integers.
    const Oid tipos[] = {25, 25, 23, 23, 25, 23, 23, 23, 23};
    // ParseSqlParams turns the named parameters into the numbered ones libpq takes. The nine types
    // follow the order of the nine values sent with each price request below.
    PGresult *preparo = PQprepare(
        conn, "precos_itens", ParseSqlParams(SQLPrecosItensTabela()).Text.constData(), 9, tipos);
    ASSERT_EQ(PQresultStatus(preparo), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(preparo);
    // Sorting by pvcod before "for update" takes the row locks in ascending order of code, so two
    // sessions running this over overlapping orders wait for each other instead of deadlocking.
    // The bare side does not look at the returned rows; they are fetched so that it bears the same
    // reading cost.
    const QByteArray sqlTravas =
        "select pvcod, coalesce(pvsta, '') as pvsta, coalesce(pvusuparcodalterando, 0) as marca, "
        "coalesce((select pardes from par where parcod = pvusuparcodalterando), '') as usuario, "
        "coalesce(pvcliparcod, 0) as cliente, coalesce(pvplpgcod, 0) as plano, "
        "coalesce(pvrcaparcod, 0) as vendedor, coalesce(pvcanal, '') as canal from pv where "
        "pvempparcod = $1 and pvcod = any (cast($2 as integer[])) order by pvcod for update";
    // The left joins keep an order line even when its product, brand or packaging is not found,
    // and "lida" tells whether brand and packaging were. That is why the row count can be compared
    // directly with the number of order lines.
    const QByteArray sqlLinhas =
        "select pvipvcod, pviseq, pviprocod, coalesce(pviuvecod, 0) as pviuvecod, "
        "cast(coalesce(segdes, '') || ' ' || coalesce(marcasdes, '') || ' ' || coalesce(ssegdes, "
        "'') as varchar(254)) as prodes, (marcascod is not null and ssegcod is not null) as lida "
        "from pvi left join pro on procod = pviprocod left join seg on segcod = prosegcod left "
        "join marcas on marcascod = promarcascod left join sseg on ssegcod = pviuvecod where "
        "pvipvempparcod = $1 and pvipvcod = any (cast($2 as integer[])) order by pvipvcod, pviseq";
    // The writes prepared once too, as the data layer keeps its statements prepared.
    for (const auto &[nome, sql] :
         {std::pair{"linhas", ParseSqlParams(SQLPrecosLinhasPedido()).Text},
          std::pair{"totais", ParseSqlParams(SQLAtualizaTotaisPedidoVenda()).Text},
          std::pair{"total", QByteArray("select pvvltotal from pv where pvempparcod = $1 and "
                                        "pvcod = $2")}}) {
        // No parameter types are given, so the server infers them from each statement. Preparing
        // outside the rounds keeps parsing out of the measured times.
        PGresult *p = PQprepare(conn, nome, sql.constData(), 0, nullptr);
        ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(p);
    }
    QStringList codigosPuros;
    for (int i = 0; i < Pedidos; ++i)
        codigosPuros << QString::number(PrimeiroPuro + i);
    // An array literal, "{9001,9002,...,9200}", which the lock and the line statements cast to
    // integer[].
    const QByteArray arrayPuros = "{" + codigosPuros.join(u',').toLatin1() + "}";
    const QByteArray produtos = ListaPura(PrimeiroProduto, Linhas);
    const QByteArray embalagens = ListaPura(50000, Linhas);

    const int rodadas = RodadasBench(5);
    std::vector<double> pelaTela, pura;
    quint64 viagens = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        // Both answers are queued before the click because the click runs through both dialogs
        // before it returns. They are used in order: yes to the confirmation, then ok to the
        // success message.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        // The counter runs on for the life of the connection, so a round's trips are a difference.
        // The variable is overwritten each round and the report shows the last one.
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        tela->tbGravar->Click();
        pelaTela.push_back(t.nsecsElapsed() / 1e6);
        viagens = dbvux().RoundTrips() - antes;
        // An answer left over would mean that a dialog did not appear, for example that the
        // success message was never reached, and it would also be taken by the next round's first
        // dialog.
        ASSERT_EQ(dialogs.PendingAnswers(), 0);

        // The same reads and writes, bare.
        t.restart();
        // The answers are read by position: r[2] holds the lines, r[3] the book and r[5] the
        // plan's column. The transaction opened here stays open, with the orders locked, until the
        // commit at the end of the third batch. Client 20 and plan 2 are those of the fixture's
        // orders.
        std::vector<PGresult *> r = PipelineRespostas(
            conn, {{"begin", {}},
                   {sqlTravas, {"1", arrayPuros}},
                   {sqlLinhas, {"1", arrayPuros}},
                   {"select f_livro_do_cliente($1)", {"20"}},
                   {"select clippclpcod from clipp where clippppcod=$1 and clippcliparcod=$2",
                    {"2", "20"}},
                   {"select ppclpcod from pp where ppcod=$1", {"2"}}});
        // Book and column are copied out before the answers are cleared, as they go into the next
        // two batches.
        const QByteArray livro = PQgetvalue(r[3], 0, 0);
        const QByteArray coluna = PQgetvalue(r[5], 0, 0);
        // Every line of these orders is read (products with brand and packaging).
        ASSERT_EQ(PQntuples(r[2]), Pedidos * Linhas);
        LimpaRespostas(r);
        // The request is the same for every order, since all have the same products, client, plan
        // and seller. It is still sent 200 times because the work is priced order by order. The
        // final "true" marks the first text as the name of a prepared statement rather than SQL.
        std::vector<TEnvio> precos;
        for (int i = 0; i < Pedidos; ++i)
            precos.push_back({"precos_itens",
                              {produtos, embalagens, livro, coluna, "TL", "2", "20", "11", "1"},
                              true});
        r = PipelineRespostas(conn, precos);
        std::vector<TEnvio> escritas;
        for (int i = 0; i < Pedidos; ++i) {
            std::vector<double> valores(Linhas, 0.0);
            for (int l = 0; l < PQntuples(r[size_t(i)]); ++l)
                valores[size_t(Celula(r[size_t(i)], l, "iord").toInt() - 1)] =
                    PrecoLinhaPuro(r[size_t(i)], l);
            QStringList seqs, precosTexto;
            for (int l = 0; l < Linhas; ++l) {
                seqs << QString::number(l + 1);
                // Rounded to four decimals before being written with four, so 7.5 goes out as
                // "7.5000". The final check compares stored prices for exact equality with the
                // screen's, so the rounding here matters.
                precosTexto << QString::number(std::round(valores[size_t(l)] * 1e4) / 1e4, 'f', 4);
            }
            const QByteArray pedido = QByteArray::number(PrimeiroPuro + i);
            // The order of the three matters: the totals are computed from the lines just written,
            // and the total is read back after that. Sequences and prices are parallel arrays, the
            // nth price belonging to the nth sequence.
            escritas.push_back({"linhas",
                                {"1", livro, "{" + seqs.join(u',').toLatin1() + "}",
                                 "{" + precosTexto.join(u',').toLatin1() + "}", pedido},
                                true});
            escritas.push_back({"totais", {"1", pedido}, true});
            escritas.push_back({"total", {"1", pedido}, true});
        }
        // The answers have to be cleared before r is assigned again, or the 200 results would be
        // leaked.
        LimpaRespostas(r);
        // Ends the transaction opened in the first batch, releasing the order locks and making the
        // new prices visible to the other connection. The third batch thus has 601 entries.
        escritas.push_back({"commit", {}});
        r = PipelineRespostas(conn, escritas);
        LimpaRespostas(r);
        // The time covers the whole bare round, including the price arithmetic, the building of
        // the texts and the clearing of the answers, not only the waits for the server.
        pura.push_back(t.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);

    // Both sides wrote the same lines and totals.
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select count(*) from pvi t join pvi b on b.pvipvempparcod = 1 "
                                 "and b.pvipvcod = t.pvipvcod + %1 and b.pviseq = t.pviseq where "
                                 "t.pvipvempparcod = 1 and t.pvipvcod between %2 and %3 and "
                                 "(t.pvivlven, t.pvivltotal, t.pvivlst) = (b.pvivlven, "
                                 "b.pvivltotal, b.pvivlst)")
                      .arg(PrimeiroPuro - PrimeiroTela)
                      .arg(PrimeiroTela)
                      .arg(PrimeiroTela + Pedidos - 1))
                  .AsInteger(),
              Pedidos * Linhas);
    // The orders are paired by the fixed distance of 1,000 between the two ranges, 8001 with 9001.
    // The fixture inserts totals of 0, so "pvvltotal > 0" keeps a pair that neither side updated
    // from counting as equal.
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select count(*) from pv t join pv b on b.pvempparcod = 1 and "
                                 "b.pvcod = t.pvcod + %1 where t.pvempparcod = 1 and t.pvcod "
                                 "between %2 and %3 and t.pvvltotal = b.pvvltotal and "
                                 "t.pvvltotalate = b.pvvltotalate and t.pvvltotal > 0")
                      .arg(PrimeiroPuro - PrimeiroTela)
                      .arg(PrimeiroTela)
                      .arg(PrimeiroTela + Pedidos - 1))
                  .AsInteger(),
              Pedidos);
    // The lines did change (9 before; the promotion of product 5000 makes it 9 again).
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi where pvipvcod >= %1 and "
                                             "pvivlven <> 9")
                                  .arg(PrimeiroTela))
                  .AsInteger(),
              2 * Pedidos * (Linhas - 1));
    const double m = Mediana(pelaTela), b = Mediana(pura);
    std::printf("Repricing %d orders x %d lines: screen median %.1f ms in %llu round trips; bare "
                "libpq median %.1f ms (3 pipelines, every statement prepared); %.2fx (medians of "
                "%d rounds)\n",
                Pedidos, Linhas, m, static_cast<unsigned long long>(viagens), b, m / b, rodadas);
    // The limit is relative to the bare side measured in the same run, not a fixed time: a bare
    // median of 100 ms allows the screen 200 ms.
    EXPECT_LE(m, 2 * b);
    delete tela;
}

// "&Aplicar" of the cost adjustment over 1,000 rows with both costs typed (the confirmation and
// the success answered by the scripted responder): the rows' stock rows locked in the program's
// order, each cost written only while it still holds the listed one, in one transaction; against
// the same lock and the 2,000 plain updates through bare libpq in one pipelined transaction.
TEST(AtuPrecPedBench, AjusteDeMilCustos)
{
    // Called for its effect alone: it sets up the connection, the fixture and the session when
    // this test runs first or by itself.
    BaseBench();
    constexpr int Custos = 1000;
    // Products 20001 to 21000 lie clear of the order test's 5000 to 5019, and their stock belongs
    // to company 2. Each packaging has the code of its product. Costs start at 5 and 4, which no
    // round writes, so even the first round changes every row.
    for (const QString &sql :
         {QStringLiteral("insert into depp (deppcod, deppdes) values (1, 'MERCEARIA') on "
                         "conflict do nothing"),
          QStringLiteral("insert into par (parcod, pardes) values (30, 'FORNECEDOR') on conflict "
                         "do nothing"),
          QStringLiteral("insert into pro (procod, prodes, promarcascod, prodeppcod, "
                         "proembmaster) select g, 'CUSTO ' || g, 1, 1, 1 from "
                         "generate_series(20001, %1) g")
              .arg(20000 + Custos),
          QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                         "uvemult, uvedispven) select g, g, 'P', 'UNIDADE', 'UN', 1, 'S' from "
                         "generate_series(20001, %1) g")
              .arg(20000 + Custos),
          QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                         "estcustoreal, estcustocompra) select 2, g, 0, 0, 5, 4 from "
                         "generate_series(20001, %1) g")
              .arg(20000 + Custos),
          QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) "
                         "select 2, 30, g, 'P' from generate_series(20001, %1) g")
              .arg(20000 + Custos),
          QStringLiteral("analyze")})
        ExecutaSQL(sql);

    TScriptedDialogs dialogs;
    auto *tela = new TFormAjusteCusto;
    tela->show();
    // Company 2 is where the stock rows above were created; the session itself stays on the
    // fixture's company.
    tela->EditEmpCod->SetText(QStringLiteral("2"));
    tela->EditNumRegistros->SetText(QString());
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    // The two-array unnest pairs the elements by position, giving rows (2, 20001), (2, 20002) and
    // so on, so both arrays must have the same length. The sort fixes the order in which the locks
    // are taken.
    const QByteArray sqlTrava =
        "select 1 from est where (estempparcod, estprocod) in (select * from "
        "unnest(cast($1 as integer[]), cast($2 as integer[]))) order by estempparcod, estprocod "
        "for update";
    QStringList empresas, produtos;
    for (int i = 0; i < Custos; ++i) {
        empresas << QStringLiteral("2");
        produtos << QString::number(20001 + i);
    }
    // The bare updates prepared once, as the data layer keeps its statements prepared.
    for (const auto &[nome, sql] :
         {std::pair{"custo_real",
                    "update est set estcustoreal = $1 where estprocod = $2 and estempparcod = $3"},
          std::pair{"custo_compra", "update est set estcustocompra = $1 where estprocod = $2 and "
                                    "estempparcod = $3"}}) {
        // Three parameters are announced without types, leaving the server to infer them from the
        // columns they are compared with or assigned to.
        PGresult *p = PQprepare(conn, nome, sql, 3, nullptr);
        ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(p);
    }
    const QByteArray arrayEmpresas = "{" + empresas.join(u',').toLatin1() + "}";
    const QByteArray arrayProdutos = "{" + produtos.join(u',').toLatin1() + "}";

    const int rodadas = RodadasBench(5);
    std::vector<double> pelaTela, pura;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        // Each round writes other values than the round before.
        const double real = 10 + 2 * rodada, compra = 20 + 2 * rodada;
        // The list has to be read again each round: the bare side has changed the costs since, and
        // the screen writes a cost only while the row still holds the one listed.
        tela->tbSelecionar->Click();
        ASSERT_EQ(tela->QueryPro->RecordCount(), Custos);
        TQuery &q = *tela->QueryPro;
        // Suspends the refresh of the attached controls while the 1,000 rows are edited. This
        // typing happens before the clock starts, so only the applying is measured.
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(QStringLiteral("ncustoreal")).SetAsFloat(real);
            q.FieldByName(QStringLiteral("ncustocompra")).SetAsFloat(compra);
            q.Post();
        }
        q.EnableControls();
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
        QElapsedTimer t;
        t.start();
        // The handler is called directly because its result tells whether the costs were applied,
        // which a click would not return.
        ASSERT_TRUE(tela->bbAplicarClick(tela->bbAplicar));
        pelaTela.push_back(t.nsecsElapsed() / 1e6);
        ASSERT_EQ(dialogs.PendingAnswers(), 0);
        // Counts the rows holding both new costs, through the shared connection. A row skipped
        // because its cost had changed would make the count fall short of 1,000.
        ASSERT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from est where estempparcod = "
                                                 "2 and estcustoreal = :0 and estcustocompra = "
                                                 ":1"),
                                  VarArrayOf({real, compra}))
                      .AsInteger(),
                  Custos);

        // One batch of 2,003 statements: begin, the lock, two updates for each product and the
        // commit. Nothing read in it feeds a later statement, so it needs no split as the order
        // repricing does.
        std::vector<TEnvio> envios{{"begin", {}}, {sqlTrava, {arrayEmpresas, arrayProdutos}}};
        for (int i = 0; i < Custos; ++i) {
            const QByteArray produto = QByteArray::number(20001 + i);
            envios.push_back({"custo_real", {QByteArray::number(real + 1), produto, "2"}, true});
            envios.push_back(
                {"custo_compra", {QByteArray::number(compra + 1), produto, "2"}, true});
        }
        envios.push_back({"commit", {}});
        // The clock starts only after the batch is built and stops before the answers are cleared,
        // so the bare figure is the exchange with the server alone.
        t.restart();
        std::vector<PGresult *> r = PipelineRespostas(conn, envios);
        pura.push_back(t.nsecsElapsed() / 1e6);
        LimpaRespostas(r);
    }
    PQfinish(conn);
    const double m = Mediana(pelaTela), b = Mediana(pura);
    std::printf("Cost adjustment of %d rows: screen median %.1f ms; bare libpq median %.1f ms; "
                "%.2fx (medians of %d rounds)\n",
                Custos, m, b, m / b, rodadas);
    // A failed EXPECT lets the test go on, so the form is still deleted when the limit is
    // exceeded.
    EXPECT_LE(m, 2 * b);
    delete tela;
}
