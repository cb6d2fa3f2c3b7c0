// Receiving a 500-item supplier invoice on the entry screen: "&Gravar" (the header check, the
// own stock rows locked, the items numbered and costed, their movements, stock rows and
// suggestions in one batch, the cached rows, the commit) against the same statements and
// function calls sent by bare libpq in one transaction (the locks in one statement, every write
// in one pipeline ending with the commit), alternated round by round (which side goes first
// alternating too), medians. ORVALEK_BENCH_ROUNDS sets the rounds (5), ORVALEK_BENCH_STATEMENTS
// lists the last round's statements by count. A GoogleTest program on a copy of the test
// template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_entrada_gravacao_bench

#include "BaseEntradaBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <vector>

namespace {

// Times the saving of an entry through the screen against an equivalent entry written by hand over
// libpq. In each round Preenche types a fresh form, whose save button is then clicked, and
// EntradaNua writes its own entry on a second connection. Both sides commit, so the invoices pile
// up and each needs its own number: 1000 + round for the screen, 5000 + round for the bare side. A
// final count of the item rows shows that both wrote everything. The ratio is only printed, with
// no limit asserted.
constexpr int Itens = 500, Empresa = 5001, Fornecedor = 5901, Operacao = 5923;

void MontaBase()
{
    // The 500 here must agree with Itens, and so must the product range in EntradaNua's lock. The
    // operation inserted is the one Operacao names.
    MontaBaseEntrada(
        500,
        {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcped, "
         "opnfcpr, opnfcv, opnftipoemissaonf, opnf_nao_mov_est, opnfesp, opnfbloqest) values "
         "(5923, 'COMPRA', 'E', 'CO', 'GC', 'A', 'N', 'N', 'S', 'T', 'N', 'NF', 'N')"});
}

// A new entry of 500 boxes of 6 typed into the screen, number `numero`.
void Preenche(TFormNF &f, int numero)
{
    f.tbNovo->Click();
    auto nf = [&f](const char *c) -> TField & {
        return f.QueryNF->FieldByName(QString::fromLatin1(c));
    };
    // The operation is set before ConfiguraTelaOperacao is called, and the remaining header fields
    // are filled after it.
    nf("nfopnfcod").SetAsInteger(Operacao);
    f.ConfiguraTelaOperacao();
    nf("nfparcod").SetAsInteger(Fornecedor);
    nf("nfnum").SetAsInteger(numero);
    nf("nfserie").SetAsString(QStringLiteral("1"));
    nf("nftipofrete").SetAsString(QStringLiteral("C"));
    f.cbModelo->SetItemIndex(1);
    f.EditContaCod->SetText(QStringLiteral("0"));
    f.EditCentroCustoCod->SetText(QStringLiteral("0"));
    // Each item is 2 boxes of 6 at 75, worth 150, for products 20001 to 20500. EntradaNua writes
    // the same quantities and values, and the two must stay alike for the comparison to hold.
    for (int i = 0; i < Itens; ++i) {
        f.QueryNFI->Append();
        auto item = [&f](const char *c) -> TField & {
            return f.QueryNFI->FieldByName(QString::fromLatin1(c));
        };
        item("nfiprocod").SetAsInteger(20001 + i);
        item("nfiuvecod").SetAsInteger(20001 + i);
        item("nfiuvedes").SetAsString(QStringLiteral("CAIXA"));
        item("nfiuveun").SetAsString(QStringLiteral("CX"));
        item("nfiuvemult").SetAsFloat(6);
        item("nfiqtde").SetAsFloat(2);
        item("nfivl").SetAsFloat(150);
        item("nfivlunit").SetAsFloat(75);
        f.QueryNFI->Post();
    }
    // 150 x 500 = 75000, the total EntradaNua has as a literal in its header insert.
    for (const char *c : {"nfvl", "nfvlpro"})
        nf(c).SetAsFloat(150.0 * Itens);
    // Taxes, freight, discount and other charges are zero, so the invoice total equals the
    // products' total set above.
    for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
                          "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
        nf(c).SetAsFloat(0);
}

// The text is prepared without parameter types, so the casts fix those of the text and numeric
// arguments, and the server infers the rest.
const QByteArray Movimento =
    "select f_insert_estmv($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),"
    "cast($7 as text),cast($8 as text),cast($9 as numeric),cast($10 as text),cast($11 as text),"
    "$12,$13,$14,$15,cast($16 as text))";

// The bare save: the stock rows locked, then the header, the movements, stock rows, items and
// NF-e row in one pipeline ending with the commit (each text prepared once).
void EntradaNua(PGconn *conn, int numero)
{
    // Opens the transaction that the last command of the pipeline commits.
    PQclear(PQexec(conn, "begin"));
    // One statement locks all 500 rows. Taking them in product order keeps transactions that lock
    // in this same order from deadlocking each other.
    PQclear(PQexec(conn, "select 1 from est where estempparcod = 5001 and estprocod between 20001 "
                         "and 20500 order by estprocod for update"));
    // The key is fetched ahead of the pipeline because the header, item and NF-e rows all carry it
    // as a parameter. It is copied before PQclear frees the result that holds it.
    PGresult *r = PQexec(conn, "select nextval('nf_nfcod_seq')");
    const QByteArray nfcod = PQgetvalue(r, 0, 0);
    PQclear(r);
    // Prepared statements belong to a connection, while this flag lasts for the whole process, so
    // every call must pass the same connection. The preparing falls in the first round, which is
    // left out of the results.
    static bool preparado = false;
    if (!preparado) {
        PQclear(PQprepare(conn, "mv", Movimento.constData(), 0, nullptr));
        // The coalesce lets a null blocked quantity start from zero, as null plus a number would
        // stay null.
        PQclear(PQprepare(conn, "est",
                          "update est set estappcod = estappcod, estqtdebloq = coalesce("
                          "estqtdebloq, 0) + cast($1 as numeric), estdtultentr = $2, "
                          "estnfultentr = $3, estforparcodultentr = $4, estserieultentr = $5, "
                          "estqtdeultentr = $6, estvlnfultentr = $7, estvldescultentr = $8, "
                          "estvlfreteultentr = $9, estvlipiultentr = $10, estvlstultentr = $11, "
                          "estvloutrosultentr = $12, estvloutrosdespfornultentr = $13, "
                          "estperccredicmsultentr = $14, estvlcredicmsultentr = $15, "
                          "estperccredicmsefetultentr = $16, estvlcredicmsefetultentr = $17, "
                          "estperccredpiscofinsultentr = $18, estvlcredpiscofinsultentr = $19 "
                          "where estprocod = $20 and estempparcod = $21",
                          0, nullptr));
        PQclear(PQprepare(conn, "nfi",
                          "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, "
                          "nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
                          "nfiuvemult, nfiqtde, nfivl, nfivlunit, nficustocompra, nficustoreal, "
                          "nfivlvensug) values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,"
                          "$16,$17)",
                          0, nullptr));
        preparado = true;
    }
    const QByteArray n = QByteArray::number(numero);
    std::vector<TEnvio> envios;
    // Goes ahead of the items and the NF-e row, which carry its key.
    envios.push_back({"insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                      "nfdtemi, nfdtsai, nfopnfcod, nfespecie, nftipoemissao, nfmodelo, nfvl, "
                      "nfvlpro, nftipofrete) values ($1, 5001, 5901, $2, '1', 'NA', now(), now(), "
                      "5923, 'NF', 'T', '01', 75000, 75000, 'C')",
                      {nfcod, n}});
    // Three commands per item, plus the header, the NF-e row and the commit, make 3 x 500 + 3 =
    // 1503 in the pipeline. The trailing true marks a command whose first field is a prepared
    // statement's name instead of SQL text.
    for (int i = 0; i < Itens; ++i) {
        const QByteArray p = QByteArray::number(20001 + i);
        envios.push_back(
            {"mv",
             {"5001", p, p, "CAIXA", "CX", "6", "E", "GC", "2", "BENCH",
              "LANCAMENTO ENTRADA DE MERCADORIA", n, "5001", "5901", "5923", "ENTRADA MERCADORIA"},
             true});
        // The 12 units are 2 boxes of 6, and 12.5 is the value of one unit, 150 / 12. The values
        // follow the order of the parameters in the update, with the product and company last for
        // its where clause.
        envios.push_back({"est",
                          {"12", "2026-12-15", n,   "5901", "1", "12", "12.5", "0", "0", "0",   "0",
                           "0",  "0",          "0", "0",    "0", "0",  "0",    "0", p,   "5001"},
                          true});
        envios.push_back({"nfi",
                          {nfcod, QByteArray::number(i + 1), "5001", "5901", n, "1", p, p, "CAIXA",
                           "CX", "6", "2", "150", "75", "150", "150", "75"},
                          true});
    }
    envios.push_back({"insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfserie, "
                      "nfenfparcod, nfesituacao) values ($1, 5001, $2, '1', 5901, 'AUTORIZADO')",
                      {nfcod, n}});
    // Sent with the writes, the commit needs no separate exchange. It also releases the stock
    // rows, which the screen's next save needs.
    envios.push_back({"commit", {}});
    Pipeline(conn, envios);
}

} // namespace

TEST(EntradaGravacaoBench, QuinhentosItens)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);
    const int rodadas = RodadasBench(5);
    std::vector<double> tela, nua, razoes;
    quint64 viagens = 0;
    // One round more than asked for, as round 0 is not counted.
    for (int r = 0; r < rodadas + 1; ++r) {
        // A new form for each round. Building, showing and filling it stay outside the timed part.
        auto *f = new TFormNF;
        f->Show();
        Preenche(*f, 1000 + r);
        TScriptedDialogs dialogs;
        // Registered before the click because the message opens during the save. A save that ends
        // in any other message text fails the check.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &m) {
            EXPECT_TRUE(m.DialogText().endsWith(QStringLiteral("Nota fiscal gravada com sucesso!")))
                << m.DialogText().toStdString();
            return mrOk;
        });
        double ms = 0, msNua = 0;
        const auto salva = [&] {
            // ORVALEK_BENCH_STATEMENTS set lists the statements of the last round by count.
            std::map<QByteArray, int> comandos;
            // Only the last round is traced, and texts that share their first 160 bytes are
            // counted as one. The callback runs inside the timed click, so it adds to that round's
            // time.
            if (std::getenv("ORVALEK_BENCH_STATEMENTS") && r == rodadas)
                SetStatementTrace([&comandos](const TDatabase &, const QByteArray &sql,
                                              const TPgParams &) { ++comandos[sql.left(160)]; });
            // The counter is cumulative, so the save's own trips are the difference. Each round
            // overwrites the result, and the summary prints the last one.
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer t;
            t.start();
            f->tbGravar->Click();
            ms = double(t.nsecsElapsed()) / 1e6;
            viagens = dbvux().RoundTrips() - antes;
            // The trace holds a reference to the local map, so it must be removed before this
            // lambda returns.
            SetStatementTrace({});
            for (const auto &[sql, n] : comandos)
                std::printf("%5d  %s\n", n, sql.constData());
        };
        // The time covers the whole transaction, including the separate trips for the begin, the
        // locks and the key.
        const auto nuaRodada = [&] {
            QElapsedTimer t;
            t.start();
            EntradaNua(conn, 5000 + r);
            msNua = double(t.nsecsElapsed()) / 1e6;
        };
        // Which side goes first alternates round by round.
        if (r % 2 == 0) {
            // Even rounds save on the screen first. With five counted rounds that is rounds 2 and
            // 4, while 1, 3 and 5 start with the bare side.
            salva();
            nuaRodada();
        } else {
            nuaRodada();
            salva();
        }
        delete f;
        // No event loop is running here, so deletions the form left pending are carried out by
        // hand before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (r > 0) { // the first round warms the caches
            tela.push_back(ms);
            nua.push_back(msNua);
            razoes.push_back(ms / msNua);
            std::printf("round %d: save %.1f ms, bare %.1f ms, %.2fx\n", r, ms, msNua,
                        razoes.back());
        }
    }
    PQfinish(conn);
    // Both sides count, warm-up round included: with five rounds, 500 x 6 x 2 = 6000 rows. A write
    // that failed on either side would show here, since EntradaNua does not check its results.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select count(*) from nfi where nfinfempparcod = 5001"))
            .AsInteger(),
        Itens * (rodadas + 1) * 2);
    // The medians keep a single slow round from deciding the figure.
    const double g = Mediana(tela), b = Mediana(nua);
    std::printf("Receiving a %d-item invoice: %.1f ms in %llu round trips; bare pipeline %.1f ms; "
                "%.2fx (rounds' ratios: median %.2fx, %.2f-%.2fx)\n",
                Itens, g, static_cast<unsigned long long>(viagens), b, g / b, Mediana(razoes),
                *std::min_element(razoes.begin(), razoes.end()),
                *std::max_element(razoes.begin(), razoes.end()));
}
