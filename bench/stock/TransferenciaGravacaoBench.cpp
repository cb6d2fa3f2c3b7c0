// The transfer's writes, side by side in one run: saving a 500-item transfer between two companies
// (GravaTransferencia: exit and entry invoices, their movements and blocked quantity) against the
// same inserts and function calls sent by bare libpq in one transaction (the number, codes and
// locks in one statement, the writes in one pipeline), and updating an entry of 990 items
// (TServicoAtualizacaoEntrada, costs on) against its 990 bare updates in one pipeline. A GoogleTest
// program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/stock/stock_transferencia_gravacao_bench

#include "../common/ConexaoNua.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "stock/GravacaoTransferencia.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// Times two program writes against the same work sent by bare libpq on a second connection, one
// after the other in every round. MontaBaseGravacaoTransf seeds operations, numbering and stock;
// LinhaBench then builds the item lines that both GravaTransferencia and TransferenciaNua store.
// The bare transfers are committed, so the tables grow from round to round, while the entry update
// is rolled back on both sides and starts from the same state each time. Both connections touch
// the same stock rows, so one side's transaction has to end before the other side starts.
constexpr int ItensTransf = 500;
constexpr int ItensEntrada = 990;

// Operation 50 names 51 in opnfcorresp, and both 51 and 80 carry cfop 1152, so the rows they point
// to go in first. The lay, el and eol rows tie operation 50 of company 1 to layout 50, whose
// number starts at 0. Stock is seeded for companies 1 and 2 at 1,000,000 units per product, far
// above the 12 units a transfer line moves, so repeated rounds do not run it down.
void MontaBaseGravacaoTransf()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    TFixtureVendas(dbvux()).Monta();
    for (const char *sql :
         {"insert into conf (confempparcod) values (1), (2)",
          "insert into topnf (topnfcod, topnfdes) values ('TF', 'TRANSFERENCIA'), ('CO', "
          "'COMPRA') on conflict do nothing",
          "insert into cfop (cfopcod, cfopdes) values (1152, 'ENTRADA TRANSF')",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, "
          "opnfcfopcode, opnfcfopcodi, opnfpis_cst, opnfbloqest, opnfcv) values (51, 'TRANSF "
          "ENTRADA', 'E', 'TF', 'GC', 'A', 'NF', 1152, 1152, '50', 'S', 'N'), (80, 'COMPRA', "
          "'E', 'CO', 'G', 'A', 'NF', 1152, 1152, '50', 'N', 'S')",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, "
          "opnfcorresp) values (50, 'TRANSF SAIDA', 'S', 'TF', 'GC', 'A', 'NF', 51)",
          "insert into lay (laycod, laydes, laymodelo) values (50, 'TRANSF', '55')",
          "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 50, 0, '1')",
          "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 50, 50)",
          "insert into pro (procod, prodes, proncm, promarcascod) select g, 'PRODUTO ' || g, "
          "'10063021', 1 from generate_series(5001, 6000) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select g, g, "
          "'P', 'CAIXA', 'CX', 6 from generate_series(5001, 6000) g",
          "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estcustocompra, "
          "estcustoreal) select e, g, 1000000, 1000000, 12.5, 12.5 from generate_series(5001, "
          "6000) g, unnest(array[1, 2]) e",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = 1;
}

// A transfer line as the screen writes it (values and taxes of a 6-unit box at 12.5).
TColunasTransferencia LinhaBench(int produto)
{
    // The pair for nfiprocod must stay first, because TransferenciaNua takes the product from
    // position 0. The product code serves as package code too, since uve_base is seeded with the
    // same number for both. The figures agree with each other: 2 boxes of 6 are 12 units, at 12.5
    // they make 150, or 75 a box; 18% of 150 is 27, 1.65% is 2.475, stored as 2.48, and 7.6% is
    // 11.4.
    const QString p = QString::number(produto);
    return {{QStringLiteral("nfiprocod"), produto},
            {QStringLiteral("nfiuvecod"), produto},
            {QStringLiteral("nfiuvedes"), QStringLiteral("CAIXA")},
            {QStringLiteral("nfiuveun"), QStringLiteral("CX")},
            {QStringLiteral("nfiqtde"), 2.0},
            {QStringLiteral("nfiuvemult"), 6.0},
            {QStringLiteral("nfivl"), 150.0},
            {QStringLiteral("nfivlunit"), 75.0},
            {QStringLiteral("nfipvlunit"), 12.5},
            {QStringLiteral("nfialiqicms"), 18.0},
            {QStringLiteral("nfibcicms"), 150.0},
            {QStringLiteral("nfivlicms"), 27.0},
            {QStringLiteral("nficustoreal"), 150.0},
            {QStringLiteral("nficustocompra"), 150.0},
            {QStringLiteral("nficstcod"), QStringLiteral("00")},
            {QStringLiteral("nfialiqpis"), 1.65},
            {QStringLiteral("nfivlpis"), 2.48},
            {QStringLiteral("nfialiqcofins"), 7.6},
            {QStringLiteral("nfivlcofins"), 11.4},
            {QStringLiteral("nfipuvecod"), produto},
            {QStringLiteral("nfipuvedes"), QStringLiteral("CAIXA")},
            {QStringLiteral("nfipuveun"), QStringLiteral("CX")},
            {QStringLiteral("nfipuvemult"), 6.0},
            {QStringLiteral("nfiuvenf"), QStringLiteral("P")},
            {QStringLiteral("nfipqtde"), 12.0},
            {QStringLiteral("nficadusuparcod"), 1},
            {QStringLiteral("nfiforparcod"), 2}};
}

// Turns a decimal comma into the point that the server expects, so 1,65 is sent as 1.65. Commas
// inside a text value would change as well; the lines of LinhaBench hold none.
QByteArray TextoBench(const Variant &v)
{
    return v.AsString().replace(QLatin1Char(','), QLatin1Char('.')).toUtf8();
}

// Sixteen parameters, so every use has to list sixteen values in this order. The parameters travel
// as untyped text, and the casts tell the server which argument types to look the function up
// with. $6 takes the package multiple (6) and $9 the quantity in packages (2), as in LinhaBench.
const QByteArray MovimentoBench =
    "select f_insert_estmv($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),"
    "cast($7 as text),cast($8 as text),cast($9 as numeric),cast($10 as text),cast($11 as text),"
    "$12,$13,$14,$15,cast($16 as text))";

// The bare transfer: begin; number, codes and locks in one statement; then every write in one
// pipeline ending with the commit.
void TransferenciaNua(PGconn *conn, const std::vector<TColunasTransferencia> &itens,
                      const QByteArray &produtos)
{
    // Opens the transaction that the commit at the end of the pipeline closes, so the row locks
    // taken next hold until the last write.
    PQclear(PQexec(conn, "begin"));
    const char *v[] = {produtos.constData()};
    // PostgreSQL does not run a SELECT in a WITH clause that nothing refers to, so the count over
    // l is what makes the locks happen. Rows are locked by company and then product, a fixed order
    // that keeps two transfers of the same products from deadlocking. The two nextval calls give
    // the exit and the entry their own codes before either invoice exists, which lets all later
    // writes go out without waiting for an answer.
    PGresult *r = PQexecParams(
        conn,
        "with l as (select 1 from est where estempparcod in (1, 2) and estprocod = any($1::"
        "integer[]) order by estempparcod, estprocod for update) select s.numero, s.serie, "
        "nextval('nf_nfcod_seq'), nextval('nf_nfcod_seq'), (select count(*) from l) from "
        "f_seqnf(1, 50) s",
        1, nullptr, v, nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    // QByteArray copies the characters, so the four values outlive the PQclear below.
    const QByteArray numero = PQgetvalue(r, 0, 0), serie = PQgetvalue(r, 0, 1);
    const QByteArray saida = PQgetvalue(r, 0, 2), entrada = PQgetvalue(r, 0, 3);
    PQclear(r);
    std::vector<TEnvio> envios;
    const QByteArray cab = "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                           "nfopnfcod, nfdtemi, nfdtsai, nfespecie, nfmodelo, nftipoemissao, "
                           "nfvl, nfvlpro) values ($1, $2, $3, $4, $5, $6, $7, now(), now(), "
                           "'NF', '55', $8, 75000, 75000)";
    // The exit belongs to company 1 with company 2 as the other party. The header goes ahead of
    // its items, and the order of this list is the order of execution.
    envios.push_back({cab, {saida, "1", "2", numero, serie, "FT", "50", "P"}});
    envios.push_back({"insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, "
                      "nfenfserie) values ($1, 1, 2, $2, $3)",
                      {saida, numero, serie}});
    for (size_t i = 0; i < itens.size(); ++i) {
        QByteArray colunas = "nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie";
        QByteArray marcas = "$1, $2, 1, 2, $3, $4";
        // Four values are in place before the loop, matching $1 to $4 in marcas. Each column then
        // appends its value first and numbers its marker by the new size, so the first column gets
        // $5 and the last of the 27 gets $31.
        QList<QByteArray> valores{saida, QByteArray::number(int(i) + 1), numero, serie};
        for (const auto &[nome, valor] : itens[i]) {
            colunas += ", " + nome.toUtf8();
            valores << TextoBench(valor);
            marcas += ", $" + QByteArray::number(valores.size());
        }
        envios.push_back({"insert into nfi (" + colunas + ") values (" + marcas + ")", valores});
        const QByteArray p = TextoBench(itens[i][0].second);
        // The movement of the line just inserted: 2 boxes of 6 leaving company 1 (S), tied to the
        // exit's code and to operation 50.
        envios.push_back({MovimentoBench,
                          {"1", p, p, "CAIXA", "CX", "6", "S", "GC", "2", "BENCH", "SAIDA", saida,
                           "1", "2", "50", "SAIDA TRANSFERENCIA"}});
    }
    // The entry mirrors the exit: companies swapped, same number and series, operation 51, and
    // status NA in place of FT.
    envios.push_back({cab, {entrada, "2", "1", numero, serie, "NA", "51", "T"}});
    envios.push_back({"insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, "
                      "nfenfserie) values ($1, 2, 1, $2, $3)",
                      {entrada, numero, serie}});
    // Column names come from the first line alone, which is enough because LinhaBench gives every
    // line the same columns.
    QByteArray copia;
    for (const auto &[nome, valor] : itens[0])
        copia += ", " + nome.toUtf8();
    // One statement copies the whole set of items from the exit, so the exit's items must already
    // be inserted in this transaction. Only the invoice code, company and party change; sequence,
    // number, series and the listed columns carry over.
    envios.push_back({"insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, "
                      "nfinfnum, nfinfserie" +
                          copia + ") select $1, nfiseq, 2, 1, nfinfnum, nfinfserie" + copia +
                          " from nfi where nfinfcod = $2",
                      {entrada, saida}});
    for (const auto &item : itens) {
        const QByteArray p = TextoBench(item[0].second);
        // $1 is now 2, the company receiving the stock, and $12 the entry's code, while $13 and
        // $14 keep 1 and 2 as in the exit's movement.
        envios.push_back({MovimentoBench,
                          {"2", p, p, "CAIXA", "CX", "6", "E", "GC", "2", "BENCH", "ENTRADA",
                           entrada, "1", "2", "51", "ENTRADA TRANSFERENCIA"}});
        // Blocks the 12 units (2 x 6) that just came in. The seeding leaves estqtdebloq out, and
        // null plus 12 would stay null without the coalesce.
        envios.push_back({"update est set estqtdebloq = coalesce(estqtdebloq,0) + $1 where "
                          "estempparcod = 2 and estprocod = $2",
                          {"12", p}});
    }
    // Called once for the whole product array, after the last blocked quantity has been added.
    envios.push_back({"select f_corrige_bloq(2, $1::integer[])", {produtos}});
    envios.push_back({"commit", {}});
    // For 500 items the list holds 2,007 statements: 1,002 for the exit, 1,004 for the entry and
    // the commit.
    Pipeline(conn, envios);
}

} // namespace

TEST(TransferenciaGravacaoBench, GravacaoEAtualizacaoDaEntrada)
{
    MontaBaseGravacaoTransf();
    const int rodadas = RodadasBench(5);
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);

    TTransferencia t;
    t.Origem = 1;
    t.Destino = 2;
    t.Operacoes = LeOperacoesTransferencia(50, 1, 2);
    // An empty text means that the operations are accepted. A refusal here points to the seeded
    // opnf rows and would make the timings pointless.
    ASSERT_TRUE(RecusaOperacoesTransferencia(t.Operacoes).isEmpty());
    // The totals match the lines: 500 items of 150 make 75,000, the same figure the bare headers
    // carry.
    t.Cabecalho = {{QStringLiteral("nfempparcod"), 1},
                   {QStringLiteral("nfparcod"), 2},
                   {QStringLiteral("nfopnfcod"), 50},
                   {QStringLiteral("nfdtemi"), QDateTime::currentDateTime()},
                   {QStringLiteral("nfdtsai"), QDateTime::currentDateTime()},
                   {QStringLiteral("nfespecie"), QStringLiteral("NF")},
                   {QStringLiteral("nfmodelo"), QStringLiteral("55")},
                   {QStringLiteral("nftipofrete"), QStringLiteral("0")},
                   {QStringLiteral("nfvl"), 75000.0},
                   {QStringLiteral("nfvlpro"), 75000.0}};
    QStringList codigos;
    // Products 5001 to 5500. The codes are collected along with the lines, so the bare side locks
    // and corrects exactly the products it writes.
    for (int i = 0; i < ItensTransf; ++i) {
        t.Itens.push_back(LinhaBench(5001 + i));
        codigos << QString::number(5001 + i);
    }
    // An array literal such as {5001,5002}, which the bare statements cast to integer[].
    const QByteArray produtos = "{" + codigos.join(QLatin1Char(',')).toUtf8() + "}";
    t.Usuario = 1;
    t.Rotina = QStringLiteral("BENCH");

    // An entry of 990 items in company 2, updated and rolled back each round.
    const int entrada =
        RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfsta, nfdtemi, nfopnfcod, nftipoemissao) values (2, 1, "
                                       "9999, '9', 'NA', now(), 80, 'T') returning nfcod"))
            .AsInteger();
    // Sequences 1 to 990 for products 5001 to 5990. Costs are per line of 12 units: 150 / 12 =
    // 12.5 and 140 / 12 = 11.6667, the unit costs written by the bare updates below.
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                              "nfiuvemult, nficustocompra, nficustoreal, nfivlunit, "
                              "nficadhorario) select :0, g - 5000, g, g, 2, 6, 150, 140, 75, "
                              "now() from generate_series(5001, 5990) g"),
               entrada);
    ExecutaSQL(QStringLiteral("analyze"));
    // Only its address is used, as the mark of who owns the transaction. Iniciar and Cancelar must
    // get the same one, so it lives outside the loop.
    const int dono = 0;

    std::vector<double> tGrava, tGravaNua, tAtualiza, tAtualizaNua;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer cronometro;
        // Renewed for every round and before the clock starts.
        t.Horario = QDateTime::currentDateTime();
        cronometro.start();
        const TTransferenciaGravada g = GravaTransferencia(t, &dono);
        tGrava.push_back(cronometro.nsecsElapsed() / 1e6);
        EXPECT_GT(g.Numero, 0);
        cronometro.restart();
        TransferenciaNua(conn, t.Itens, produtos);
        tGravaNua.push_back(cronometro.nsecsElapsed() / 1e6);

        cronometro.restart();
        // Opened here, inside the timed span, so that the update can be undone after it has been
        // checked. The bare side's begin is timed as well.
        TControleTransacao::Iniciar(&dono);
        TServicoAtualizacaoEntrada servico;
        // Repeats what the entry was inserted with: number 9999, operation 80 of type CO, party 1
        // and series 9.
        servico.AdicionarNota(entrada, 9999, QStringLiteral("CO"), 80, 1, QStringLiteral("9"));
        servico.Executar(true, false);
        tAtualiza.push_back(cronometro.nsecsElapsed() / 1e6);
        // Read after the time is taken and before the rollback, on the program's own connection,
        // the only one that can see the uncommitted change from NA to SA.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), entrada)
                      .AsString(),
                  QStringLiteral("SA"));
        // Must come before the bare pipeline. That one locks the same invoice and stock rows from
        // another connection and would wait forever, since this single thread could no longer
        // release them. It also puts the entry back to NA for the next round.
        TControleTransacao::Cancelar(&dono);

        cronometro.restart();
        std::vector<TEnvio> envios;
        // Six statements surround the 990 updates: begin, three selects, the status update and the
        // rollback.
        envios.reserve(ItensEntrada + 6);
        envios.push_back({"begin", {}});
        envios.push_back(
            {"select nfsta from nf where nfcod = $1 for update", {QByteArray::number(entrada)}});
        // Locks the stock rows in product order before the updates, and reads the costs and
        // quantities as they stand.
        envios.push_back({"select estprocod, estcustocompra, estcustoreal, estqtde from est where "
                          "estempparcod = 2 and estprocod in (select nfiprocod from nfi where "
                          "nfinfcod = $1) order by estprocod for update",
                          {QByteArray::number(entrada)}});
        envios.push_back({"select nfiprocod, nfdtemi, nfparcod, nfinfnum, nficadhorario, nfiqtde, "
                          "nfiuvemult, nfinfserie, nficustoreal, nficustocompra, nfivlunit, "
                          "nfivloutrasdespforn, nfivlipi, nfivlpis, nfivlcofins from nfi join nf "
                          "on nfinfcod = nfcod where nfinfcod = $1 order by nfiseq",
                          {QByteArray::number(entrada)}});
        // Constants stand in for what the service computes, so this side times only the writing.
        // The first value takes back 12 units (2 x 6) from the blocked quantity.
        for (int i = 0; i < ItensEntrada; ++i)
            envios.push_back(
                {"update est set estqtdebloq = coalesce(estqtdebloq,0) - $1, estdtultcompra = "
                 "$2, estforparcodultcompra = $3, estqtdeultcompra = $4, estforparcodultentr = "
                 "$5, estdtultentr = $6, estqtdeultentr = $7, estnfultentr = $8, "
                 "estserieultentr = $9, estcustocompra = $10, estcustoreal = $11, estvlnfultentr "
                 "= $12, estvloutrosdespfornultentr = $13, estvlipiultentr = $14, "
                 "estvlcredpiscofinsultentr = $15, estcustocompramedio = $16, estcustorealmedio = "
                 "$17 where estprocod = $18 and estempparcod = $19",
                 {"12", "2026-12-13", "1", "12", "1", "2026-12-13", "12", "9999", "9", "12.5",
                  "11.6667", "12.5", "0", "0", "0", "12.5", "12.4999", QByteArray::number(5001 + i),
                  "2"}});
        // The condition on NA makes this a change only while the entry is still waiting, which the
        // rollback of the previous round ensures.
        envios.push_back({"update nf set nfsta = 'SA' where nfsta = 'NA' and nfcod = $1",
                          {QByteArray::number(entrada)}});
        // Undoes the 990 updates and the new status, so the next round's service finds the entry
        // as it was inserted.
        envios.push_back({"rollback", {}});
        Pipeline(conn, envios);
        tAtualizaNua.push_back(cronometro.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);

    const double g = Mediana(tGrava), gb = Mediana(tGravaNua);
    const double a = Mediana(tAtualiza), ab = Mediana(tAtualizaNua);
    std::printf("Saving a %d-item transfer: %.1f ms; bare pipeline %.1f ms; %.2fx\n", ItensTransf,
                g, gb, g / gb);
    std::printf("Updating an entry of %d items: %.1f ms; bare updates %.1f ms; %.2fx\n",
                ItensEntrada, a, ab, a / ab);
    // The limits are ratios to the bare side measured in the same run, so they do not depend on
    // how fast the machine is.
    EXPECT_LE(g, 2 * gb);
    EXPECT_LE(a, 2 * ab);
}
