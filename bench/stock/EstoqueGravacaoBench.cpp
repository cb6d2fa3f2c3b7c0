// The stock screens' pipelined writes against bare libpq:
// - releasing 1,000 pending rows (LiberaEstoquePendente: the rows' stock locks, their pending
//   quantities read again, one "f_insert_estpendmv" per row in one batch, the commit);
// - saving a 500-item adjustment (TDMAjusteEst::Gravar: number and moment, locks and re-read,
//   header, items and one "f_insert_estmv" per item in one batch, the commit);
// each against the same statements sent in one bare pipeline inside one transaction, side by
// side in one run, with the round trips of the shared connection counted. A GoogleTest program on
// a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/stock/stock_gravacao_bench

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
#include "stock/DMAjusteEst.h"
#include "stock/MovimentoEstoque.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// The company and user codes appear again as literals in the SQL below, as does the number of
// products.
constexpr int Empresa = 9001;
constexpr int Usuario = 9002;
constexpr int Pendentes = 1000;
// The adjustment takes its items from the first movements built for the release, so this must not
// exceed Pendentes; a larger value would index past the end of that vector.
constexpr int ItensAjuste = 500;

// Turns the array of movement values into the texts the bare pipeline sends, in the same order. A
// decimal comma becomes a point, as the server expects: "1,5" goes out as "1.5". The replacement
// touches every value, so the texts of a movement must not contain commas of their own.
QList<QByteArray> ValoresTexto(const Variant &valores)
{
    QList<QByteArray> l;
    for (int i = 0; i < valores.ArrayLength(); ++i)
        l << valores[i].AsString().replace(QLatin1Char(','), QLatin1Char('.')).toUtf8();
    return l;
}

// Gives the program's own statement in the form libpq accepts. The parameter names are dropped
// here, so the values sent with it must already be in the order of the placeholders.
QByteArray TextoParametros(const QString &sql)
{
    return ParseSqlParams(sql).Text;
}

// Seeds products 1 to 1000, each with one packaging and 100,000 units in stock. The codes are
// fixed, so the database must not hold them yet. The pending quantity is not set here, because
// each release round sets it.
void MontaBase()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    for (const char *sql :
         {"insert into par (parcod, pardes) values (9001, 'EMPRESA BENCH'), (9002, 'USUARIO')",
          "insert into emp (empparcod) values (9001)",
          "insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, "
          "1000) g",
          "insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven) select "
          "g, 'P', 'UNIDADE', 'UN', 1, 'S' from generate_series(1, 1000) g",
          "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estdispven) select "
          "9001, g, 100000, 100000, 'S' from generate_series(1, 1000) g",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The adjustment's save is given no company or user, so the session has to hold them first.
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Usuario;
}

} // namespace

// Measures the release and then the adjustment. The second half reuses the movements and the
// product list built for the first.
TEST(EstoqueGravacaoBench, LiberacaoEAjuste)
{
    MontaBase();
    const int rodadas = RodadasBench(5);
    // A connection separate from the program's, so each side commits its own transaction.
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);

    // --- Pending release of 1,000 rows.
    std::vector<TMovimentoEstoque> movimentos;
    std::vector<int> produtos;
    // One movement of 1 unit for each product, in ascending product order. Both sides of the
    // release send these same movements.
    for (int p = 1; p <= Pendentes; ++p) {
        TMovimentoEstoque m;
        m.Produto = p;
        // The database numbers the packagings, so each code is read back. These 1,000 queries run
        // before the first round and count in neither the time nor the round trips.
        m.Embalagem = RetornaValorSQL(QStringLiteral("select uvecod from uve_base where "
                                                     "uveprocod = :0"),
                                      p)
                          .AsInteger();
        m.Descricao = QStringLiteral("UNIDADE");
        m.Unidade = QStringLiteral("UN");
        m.Natureza = QStringLiteral("S");
        m.Status = QStringLiteral("GC");
        m.Quantidade = 1;
        m.Origem = QStringLiteral("MANUTENÇÃO DE ESTOQUE PENDENTE [V21.08.12.01]");
        m.Historico = QStringLiteral("LANCAMENTO DE MANUTENÇÃO DE ESTOQUE PENDENTE");
        m.Usuario = Usuario;
        movimentos.push_back(m);
        produtos.push_back(p);
    }
    QStringList lista;
    for (int p : produtos)
        lista << QString::number(p);
    // The codes as PostgreSQL array text, {1,2,...,1000}, for the integer[] parameter of the
    // locking statements.
    const QByteArray listaProdutos = '{' + lista.join(QLatin1Char(',')).toUtf8() + '}';
    std::vector<double> liberacao, liberacaoNua;
    quint64 viagensLiberacao = 0;
    for (int r = 0; r < rodadas; ++r) {
        // Puts the pending quantity back to 10 at the start of each round, before the counter and
        // the clock are read. Each side then releases 1, so every round ends at 8 however many
        // rounds run.
        ExecutaSQL(QStringLiteral("update est set estqtdepend = 10 where estempparcod = :0"),
                   Empresa);
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        LiberaEstoquePendente(Empresa, movimentos);
        liberacao.push_back(t.nsecsElapsed() / 1e6);
        // The worst round is kept, because the limit at the end must hold for all of them.
        viagensLiberacao = std::max(viagensLiberacao, dbvux().RoundTrips() - antes);

        // The stock rows are locked in product order, so that transactions doing the same cannot
        // deadlock, and the pending quantities are read only afterwards, when no other transaction
        // can change them.
        std::vector<TEnvio> envios{{"begin", {}},
                                   {"select 1 from est where estempparcod = $1 and "
                                    "estprocod = any ($2::integer[]) order by estprocod "
                                    "for update",
                                    {"9001", listaProdutos}},
                                   {"select estprocod, estqtdepend from est where "
                                    "estempparcod = $1 and estprocod = any "
                                    "($2::integer[])",
                                    {"9001", listaProdutos}}};
        // Adds one call per product, 1,000 in all, with the text and values taken from the
        // program's own functions, so both sides call the same statement.
        for (const TMovimentoEstoque &m : movimentos)
            envios.push_back({TextoParametros(SqlInsertEstpendmv()),
                              ValoresTexto(ValoresMovimento(Empresa, m))});
        envios.push_back({"commit", {}});
        // Restarted after the list is built, so the bare time covers only the sending, with the
        // commit.
        t.restart();
        Pipeline(conn, envios);
        liberacaoNua.push_back(t.nsecsElapsed() / 1e6);
    }
    // Proves that both sides did their work: 10 - 1 - 1 = 8 pending for each product, 8,000 in
    // total. A side that failed to commit would leave 9.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select sum(estqtdepend) from est where "
                                             "estempparcod = :0"),
                              Empresa)
                  .AsFloat(),
              Pendentes * 8.0);

    // --- A 500-item adjustment.
    std::vector<double> ajuste, ajusteNua;
    quint64 viagensAjuste = 0;
    // Each round saves two new adjustments, one through a new data module and one bare.
    for (int r = 0; r < rodadas; ++r) {
        TDMAjusteEst dm;
        dm.QAjuste->Params()[0].SetAsInteger(0);
        dm.QAjuste->Params()[1].SetAsInteger(Empresa);
        dm.QAjuste->Open();
        dm.QAjuste->Insert();
        dm.QAjuste->FieldByName(QStringLiteral("ajusteestmotivo"))
            .SetAsString(QStringLiteral("BENCH"));
        dm.QAjuste->FieldByName(QStringLiteral("ajusteestesp")).SetAsString(QStringLiteral("GC"));
        // Fills the items as the screen would, with an entry ("E") of 2 units each. Nature and
        // quantity differ from those in the movements, so the bare side has to set the same two
        // values on its copies.
        for (int i = 0; i < ItensAjuste; ++i) {
            const TMovimentoEstoque &m = movimentos[size_t(i)];
            dm.QAjusteItem->Append();
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestiprocod")).SetAsInteger(m.Produto);
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestiuvecod"))
                .SetAsInteger(m.Embalagem);
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestiuvedes"))
                .SetAsString(m.Descricao);
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestiuveun")).SetAsString(m.Unidade);
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestiuvemult")).SetAsFloat(1);
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestinatureza"))
                .SetAsString(QStringLiteral("E"));
            dm.QAjusteItem->FieldByName(QStringLiteral("ajusteestiqtde")).SetAsFloat(2);
            dm.QAjusteItem->Post();
        }
        // Read after the items are filled in, so only the save is timed and counted.
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        dm.Gravar(&dm);
        ajuste.push_back(t.nsecsElapsed() / 1e6);
        viagensAjuste = std::max(viagensAjuste, dbvux().RoundTrips() - antes);

        // The same statements, bare.
        const QByteArray numero =
            QByteArray::number(RetornaValorSQL(QStringLiteral("select nextval("
                                                              "'ajusteest_ajusteestcod_seq')"))
                                   .AsInteger());
        // The adjustment's number was drawn from the sequence beforehand, since the header, items
        // and movements all carry it and the list is built before anything is sent. The moment is
        // asked for before the transaction begins.
        std::vector<TEnvio> envios{
            {"select now()", {}},
            {"begin", {}},
            {"select 1 from est where estempparcod = $1 and estprocod = any ($2::integer[]) "
             "order by estprocod for update",
             {"9001", listaProdutos}},
            {"select estprocod, estqtde from est where estempparcod = $1 and estprocod = any "
             "($2::integer[])",
             {"9001", listaProdutos}},
            {"insert into ajusteest (ajusteestcod, ajusteestempparcod, ajusteestcadusuparcod, "
             "ajusteestcadhorario, ajusteestmotivo, ajusteestesp, ajusteestacao) values ($1, $2, "
             "$3, now(), 'BENCH', 'GC', 'INSERCAO - inserindo ajuste de estoque')",
             {numero, "9001", "9002"}}};
        // The items follow the header because they carry its number.
        for (int i = 0; i < ItensAjuste; ++i)
            envios.push_back(
                {"insert into ajusteesti (ajusteestiajusteestcod, ajusteestiprocod, "
                 "ajusteestiuvecod, ajusteestiuvedes, ajusteestiuveun, ajusteestiuvemult, "
                 "ajusteestinatureza, ajusteestiqtde, ajusteesticadusuparcod, "
                 "ajusteesticadhorario, ajusteestiacao) values ($1, $2, $3, 'UNIDADE', 'UN', 1, "
                 "'E', 2, 9002, now(), 'INSERCAO - inserindo item de ajuste')",
                 {numero, QByteArray::number(movimentos[size_t(i)].Produto),
                  QByteArray::number(movimentos[size_t(i)].Embalagem)}});
        // Works on a copy, so the shared movements keep their values for the next round. The
        // document is the adjustment's number, which ties each movement to it.
        for (int i = 0; i < ItensAjuste; ++i) {
            TMovimentoEstoque m = movimentos[size_t(i)];
            m.Natureza = QStringLiteral("E");
            m.Quantidade = 2;
            m.Documento = numero.toInt();
            m.Historico = QStringLiteral("AJUSTE DE ESTOQUE");
            envios.push_back(
                {TextoParametros(SqlInsertEstmv()), ValoresTexto(ValoresMovimento(Empresa, m))});
        }
        // In all 1,006 statements: 5 up to the header, 500 items, 500 movements and this commit.
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(conn, envios);
        ajusteNua.push_back(t.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);
    // Counts the whole table, so it must start empty. Two sides of 500 items over 5 rounds give
    // 5,000; fewer would mean that a save did not commit.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from ajusteesti")).AsInteger(),
              2 * rodadas * ItensAjuste);

    const double ml = Mediana(liberacao), bl = Mediana(liberacaoNua);
    const double ma = Mediana(ajuste), ba = Mediana(ajusteNua);
    std::printf("Pending release of %d rows: %.1f ms in %llu round trips; bare libpq pipeline "
                "%.1f ms; %.2fx\n",
                Pendentes, ml, static_cast<unsigned long long>(viagensLiberacao), bl, ml / bl);
    std::printf("Adjustment of %d items: %.1f ms in %llu round trips; bare libpq pipeline %.1f "
                "ms; %.2fx\n",
                ItensAjuste, ma, static_cast<unsigned long long>(viagensAjuste), ba, ma / ba);
    // Fixed limits that do not grow with the rows: a single statement sent on its own per row
    // would already need 1,000 trips here, or 500 in the adjustment.
    EXPECT_LE(viagensLiberacao, 6u);
    EXPECT_LE(viagensAjuste, 10u);
    // Times are compared with the bare side of the same run: if that takes 50 ms, the program may
    // take 100.
    EXPECT_LE(ml, 2 * bl);
    EXPECT_LE(ma, 2 * ba);
}
