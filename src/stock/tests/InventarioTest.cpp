// Finishing an inventory against PostgreSQL on the sales fixture (company 1, products 100, 101
// and 102), with a main supplier for each product and two lots of product 102 kept by lot.
#include "core/data/Conexao.h"
#include "platform/db/TTransactionScope.h"
#include "sales/ServicoGravacaoPV.h"
#include "sales/tests/GravacaoPVTestSupport.h"
#include "stock/ServicoInventario.h"
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Taken from the sales fixture, so the rows this suite adds belong to the same company as the
// fixture's products. The SQL texts below write that company as a literal 1 and have to agree with
// it.
constexpr int Empresa = TFixtureVendas::Empresa;
// The user given to each opening and each finish. The first test expects the finished inventory to
// carry this code in inv_usrfinid, hence "FA:30".
constexpr int Usuario = 30;
constexpr int Fornecedor = 41;
// Handed to the finish as its origin and expected back word for word in estmvrotina of the
// movements.
const QString OrigemTeste = QStringLiteral("CONTROLE DA CONTAGEM DE ESTOQUE [v24.08.19.01]");

class InventarioTest : public ::testing::Test
{
protected:
    // Runs once for the suite. SetUp does not delete the supplier, the product links or the lots
    // inserted here, so they stay for the tests that follow and must not be inserted again.
    static void SetUpTestSuite()
    {
        PreparaBancoGravacaoPV();
        // The two lots hold 20 + 30 = 50 units, the same figure SetUp gives product 102 in est, so
        // stock and lots agree before a test counts anything. Only 102 is marked as kept by lot.
        for (const char *sql :
             {"insert into par (parcod, pardes) values (41, 'FORNECEDOR INVENTARIO')",
              "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) select 1, "
              "procod, 41, 'P' from pro where procod in (100, 101, 102)",
              "insert into lote (lotecod, loteprocod, lotedes) values (901, 102, 'L-A'), (902, "
              "102, 'L-B')",
              "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, "
              "estloteqtdepend) values (1, 102, 901, 20, 0), (1, 102, 902, 30, 0)",
              "update est set estusacontrolelote = 'S' where estprocod = 102"})
            ExecutaSQL(QString::fromLatin1(sql));
        Sessao.CodigoEmpresa = Empresa;
        Sessao.CodigoUsuario = Usuario;
    }

    // Brings the tables back to a known start: no inventory, movement or order, and 50 units in
    // stock and in the book for each product. RecusasDaFinalizacaoNaoDeixamNada also calls it by
    // hand between its cases, so it has to stay repeatable within one test.
    void SetUp() override
    {
        // A transaction left open by an earlier step has to go first. Otherwise the resets below
        // would run inside it, unseen by the other connections the tests open, and would be lost
        // with its rollback.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Detail rows go before their headers: lots and items before inventario, pvi before pv.
        // Deleting does not turn back the sequences, so inventory codes keep growing from test to
        // test and no test may count on a fixed one.
        for (const char *sql :
             {"delete from ilotes_inventario", "delete from itens_inventario",
              "delete from inventario", "delete from estmv", "delete from estlotemv",
              "delete from pvplpg", "delete from pvi", "delete from pv",
              "update est set estqtde = 50, estqtdecont = 50, estqtderes = 0, estqtdebloq = 0, "
              "estqtdepend = 0, estqtdediverg = 0 where estempparcod = 1",
              "update estlote set estloteqtde = case estlotelotecod when 901 then 20 else 30 end, "
              "estloteqtdepend = 0"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // Reads a single number, mostly a count(*). The empty default parameter serves queries that
    // have no placeholder.
    static int Inteiro(const QString &sql, const Variant &p = Variant())
    {
        return RetornaValorSQL(sql, p).AsInteger();
    }

    // Opens through the service, as the screens do, and returns the new inventory's code. With the
    // empty last argument the inventory takes in products 100, 101 and 102, which the first test
    // checks. It throws while another inventory is open.
    static int Abre(bool parcial = true)
    {
        return TServicoInventario::AbreInventario(Empresa, Usuario, parcial, {});
    }

    // Counts as the screens leave them: count 1 with its difference to the stock, the book
    // count with its own (empty: not counted).
    static void Conta(int inv, int produto, const Variant &qtde1,
                      const Variant &contabil = Variant::Null())
    {
        // The differences are taken from the fixed 50 that SetUp puts in stock, not from the
        // current row: a count of 45 stores -5. The casts give a type to a parameter that may be
        // null, and null - 50 stays null, so an omitted book count leaves both book columns empty.
        ExecutaSQL(QStringLiteral("update itens_inventario set i_qtde1 = cast(:0 as float8), "
                                  "i_dif_estoque = cast(:0 as float8) - 50, i_qtdecont = cast(:1 "
                                  "as float8), i_dif_estoque_cont = cast(:1 as float8) - 50 "
                                  "where i_inv_id = :2 and i_proid = :3"),
                   VarArrayOf({qtde1, contabil, inv, produto}));
    }

    static void ContaLote(int inv, int lote, double qtde)
    {
        // Unlike Conta, the difference here comes from the lot's current stock: 25 counted for lot
        // 901, which holds 20, stores 5. The parameter :1 serves both the subquery and the filter,
        // so the lot must have a single estlote row.
        ExecutaSQL(QStringLiteral("update ilotes_inventario set ilqtde1 = cast(:0 as float8), "
                                  "ildifestoque = cast(:0 as float8) - "
                                  "(select estloteqtde from estlote where estlotelotecod = :1) "
                                  "where ilinvcod = :2 and illotecod = :1"),
                   VarArrayOf({qtde, lote, inv}));
    }

    // Builds the request for a finish. By default it applies the count (status "FA") and leaves
    // uncounted products alone; with aplicar false the inventory ends as "FN" and the stock stays
    // as it is.
    static TServicoInventario::TFinalizacao Finalizacao(int inv, bool aplicar = true,
                                                        bool zerar = false)
    {
        TServicoInventario::TFinalizacao f;
        f.Inventario = inv;
        f.Empresa = Empresa;
        f.Usuario = Usuario;
        f.Aplicar = aplicar;
        f.ZerarEstoque = zerar;
        f.Origem = OrigemTeste;
        return f;
    }

    // The movements written, one "product nature status quantity" a line, by product.
    static QString Movimentos()
    {
        // Reads the whole estmv table without an inventory filter, so it relies on the table
        // having been emptied beforehand. For one product "C" sorts before "G". With no rows
        // string_agg gives null, which the tests compare with an empty QString.
        return Texto(QStringLiteral(
            "select string_agg(concat_ws(' ', estmvprocod, estmvnatcod, estmvesp, estmvqtde), ', ' "
            "order by estmvprocod, estmvesp) from estmv"));
    }

    static QString Estoques()
    {
        // Each product shows as code:stock/book. A "G" movement changes the first figure and a "C"
        // movement the second, so 101:50/60 means that only the book was corrected.
        return Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtde || '/' || "
                                    "estqtdecont, ' ' order by estprocod) from est where "
                                    "estempparcod = 1 and estprocod in (100, 101, 102)"));
    }

    static QString Situacao(int inv)
    {
        return Texto(QStringLiteral("select inv_sta from inventario where inv_id = :0"), inv);
    }

    // Turns a refused finish into its message. An empty result means that the finish went through
    // and its effects stand, so this is not a dry run.
    static QString Recusa(const TServicoInventario::TFinalizacao &f)
    {
        try {
            TServicoInventario::Finaliza(f);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

} // namespace

// Applied: one "G" movement per count difference and one "C" per book difference, none for an
// equal count, a lot movement per lot difference; the snapshot of the stock before the
// movements; the inventory "FA" with the user. "FN" writes no movement and no snapshot.
TEST_F(InventarioTest, FinalizacaoAplicadaENaoAplicada)
{
    const int inv = Abre();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(i_proid::text, ',' order by i_proid) from "
                                   "itens_inventario where i_inv_id = :0"),
                    inv),
              QStringLiteral("100,101,102"));
    // Against 50 in stock and 50 in the book, product 100 loses 5 units and keeps its book, 101
    // keeps its stock and gains 10 in the book, and 102 gains 5 with no book count at all. The
    // lots add up to 25 + 30 = 55, the count of 102, so VerificaLotes has nothing to report.
    Conta(inv, 100, 45, 50);
    Conta(inv, 101, 50, 60);
    Conta(inv, 102, 55);
    ContaLote(inv, 901, 25);
    ContaLote(inv, 902, 30);
    EXPECT_TRUE(TServicoInventario::ContagemInformada(inv, false));
    EXPECT_TRUE(TServicoInventario::ItensDivergentes(inv)); // count 2 never typed
    EXPECT_EQ(TServicoInventario::VerificaLotes(inv, Empresa), QString());

    // The 4 equals the three estmv rows plus the single estlotemv row checked below. Lot 902,
    // counted at its 30, adds none.
    EXPECT_EQ(TServicoInventario::Finaliza(Finalizacao(inv)), 4);
    EXPECT_EQ(Movimentos(), QStringLiteral("100 S G 5, 101 E C 10, 102 E G 5"));
    EXPECT_EQ(Estoques(), QStringLiteral("100:45/50 101:50/60 102:55/50"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', estlotemvlotecod, "
                                   "estlotemvnatcod, estlotemvqtde), ',') from estlotemv")),
              QStringLiteral("901 E 5"));
    // The distinct folds the three movements into one row, provided they share the same history,
    // origin and document. The document is the inventory's code.
    EXPECT_EQ(Texto(QStringLiteral("select distinct estmvhistorico || ' | ' || estmvrotina || ' | "
                                   "' || estmvdoccod from estmv")),
              QStringLiteral("LANCAMENTO DE CONTAGEM DE ESTOQUE ROTATIVO | ") + OrigemTeste +
                  QStringLiteral(" | ") + QString::number(inv));
    // The items hold 50/50 while est already shows 45, 60 and 55, which proves that the snapshot
    // was taken before the movements changed the stock.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(i_proid || ':' || i_estqtde || '/' || "
                                   "i_estqtdecont, ' ' order by i_proid) from itens_inventario "
                                   "where i_inv_id = :0"),
                    inv),
              QStringLiteral("100:50/50 101:50/50 102:50/50"));
    EXPECT_EQ(Texto(QStringLiteral("select inv_sta || ':' || inv_usrfinid from inventario where "
                                   "inv_id = :0"),
                    inv),
              QStringLiteral("FA:%1").arg(Usuario));
    EXPECT_EQ(Recusa(Finalizacao(inv)), QStringLiteral("Este inventário já foi finalizado."));

    // Movimentos does not filter by inventory, so the first finish's rows must go before the
    // second one can be shown to write none. The second opening is accepted because the first
    // inventory is no longer open.
    ExecutaSQL(QStringLiteral("delete from estmv"));
    const int outro = Abre(false);
    Conta(outro, 100, 40);
    EXPECT_EQ(TServicoInventario::Finaliza(Finalizacao(outro, false)), 0);
    EXPECT_EQ(Situacao(outro), QStringLiteral("FN"));
    EXPECT_EQ(Movimentos(), QString());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from itens_inventario where i_inv_id = :0 "
                                     "and i_estqtde is not null"),
                      outro),
              0);
}

// The finish locks the stock rows of every product it moves before it reads them, also those
// whose count left the stock as it was (no movement writes them): another workstation cannot
// take such a row until the finish's transaction ends. The inventory's code is kept apart from
// the company's, so that a statement taking one for the other finds no row.
TEST_F(InventarioTest, FinalizacaoTravaOsEstoquesQueLe)
{
    // The next code becomes 501, far from company 1. In a fresh database both could be 1, and a
    // statement with the two swapped would still find its row. The greatest() keeps the sequence
    // from falling behind codes already in the table.
    ExecutaSQL(QStringLiteral("select setval(pg_get_serial_sequence('inventario', 'inv_id'), "
                              "greatest(500, (select coalesce(max(inv_id), 0) from inventario)))"));
    const int inv = Abre();
    ASSERT_NE(inv, Empresa);
    Conta(inv, 100, 50); // as in stock: no movement
    Conta(inv, 101, 45);
    // A session is not stopped by its own row locks, so the probe needs a second connection.
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    outra.Open();
    // Tells whether another workstation could lock the product's stock row now. The scope ends
    // without a commit, so a lock won by the probe is given back at once. The nowait is essential:
    // the finish's transaction is held by this same thread, and a plain "for update" would wait
    // for it forever.
    const auto livre = [&outra](int produto) {
        TTransactionScope transacao(outra);
        try {
            outra.Execute(QStringLiteral("select 1 from est where estempparcod = :0 and estprocod "
                                         "= :1 for update nowait"),
                          VarArrayOf({Empresa, produto}));
        } catch (const EDatabaseError &e) {
            // 55P03 is PostgreSQL's code for a lock that is not available. Checking it keeps some
            // other database error from passing as a locked row.
            EXPECT_EQ(e.SqlState(), QStringLiteral("55P03")) << e.Message().toStdString();
            return false;
        }
        return true;
    };
    {
        // The finish joins this transaction: its locks stand until the rollback.
        TTransactionScope transacao(dbvux());
        // Only product 101 differs (45 against 50), hence one movement, yet product 100 must be
        // locked as well.
        EXPECT_EQ(TServicoInventario::Finaliza(Finalizacao(inv)), 1);
        EXPECT_FALSE(livre(100));
        EXPECT_FALSE(livre(101));
        EXPECT_TRUE(livre(102)); // not counted: not touched
    }
    // The rollback at the end of the scope released the locks and also undid the finish, so the
    // inventory is open again.
    EXPECT_TRUE(livre(100));
    EXPECT_EQ(Situacao(inv), QStringLiteral("AB"));
}

// What stops a finish, each leaving the inventory open with nothing written: lots that do not
// add up to their product's count; a count below reserved + blocked + pending of the locked row
// (also an uncounted product to be zeroed).
TEST_F(InventarioTest, RecusasDaFinalizacaoNaoDeixamNada)
{
    // Spells out the full text once. The cases below build what they expect with MensagemPiso, so
    // without this check a change in its wording would go unnoticed.
    const QString piso = TServicoInventario::MensagemPiso(false, 3, 0);
    EXPECT_EQ(piso, QStringLiteral("As quantidades das contagens não podem ser menores do que a "
                                   "soma das quantidades reservadas, bloqueadas e pendentes para "
                                   "esse produto.\r\nSoma: 3\r\nContagem: 0"));
    // One refusal per entry: prepara sets up counts and stock after the opening, zerar goes into
    // the request, and recusa is the beginning of the expected message.
    struct Caso
    {
        const char *nome;
        std::function<void(int inv)> prepara;
        bool zerar;
        QString recusa;
    } casos[] = {
        {"lotes somam diferente",
         [](int inv) {
             // Product 100 has a valid difference of 10, so there is something to write if the
             // refusal came too late. The lots of 102 add up to 25 + 20 = 45 against a count of
             // 55. The expected text stops after the product's code because only the start is
             // compared.
             Conta(inv, 100, 40);
             Conta(inv, 102, 55);
             ContaLote(inv, 901, 25);
             ContaLote(inv, 902, 20);
         },
         false,
         QStringLiteral("A Quatidade informada no produto é diferente das quantidades informadas "
                        "no(s) lote(s).\r\nProduto: 102 - ")},
        {"zerar abaixo do reservado",
         [](int inv) {
             // Product 101 is not counted, so zeroing makes its count 0, below 1 + 1 + 1 = 3
             // reserved, blocked and pending.
             Conta(inv, 100, 40);
             ExecutaSQL(QStringLiteral("update est set estqtderes = 1, estqtdebloq = 1, "
                                       "estqtdepend = 1 where estprocod = 101"));
             (void)inv;
         },
         true, piso},
        {"contagem abaixo do reservado",
         [](int inv) {
             // Product 101 matches its stock and passes; 100 is counted as 2 with 3 reserved,
             // hence the sum 3 and count 2 in the message.
             Conta(inv, 101, 50);
             Conta(inv, 100, 2);
             ExecutaSQL(QStringLiteral("update est set estqtderes = 3 where estprocod = 100"));
         },
         false, TServicoInventario::MensagemPiso(false, 3, 2)},
    };
    for (const Caso &c : casos) {
        // The previous case leaves its inventory open, which would make the next Abre fail, and
        // its reserved quantities would carry over too.
        SetUp();
        const int inv = Abre();
        c.prepara(inv);
        const QString recusa = Recusa(Finalizacao(inv, true, c.zerar));
        EXPECT_TRUE(recusa.startsWith(c.recusa)) << c.nome << ": " << recusa.toStdString();
        EXPECT_EQ(Situacao(inv), QStringLiteral("AB")) << c.nome;
        EXPECT_EQ(Movimentos(), QString()) << c.nome;
        // The snapshot and count 2 are columns the finish itself fills, since Conta does not write
        // them. A value in either would mean that part of a refused finish was kept.
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from itens_inventario where i_estqtde "
                                         "is not null or i_qtde2 is not null")),
                  0)
            << c.nome;
        // The refusal has to close the transaction it ran in, or the shared connection would carry
        // it into whatever runs next.
        EXPECT_FALSE(dbvux().InTransaction()) << c.nome;
    }
}

// "Zerar Estoque": an uncounted product is counted as 0 (count 1, count 2 and book count) and
// leaves the stock; a counted one keeps its count.
TEST_F(InventarioTest, ZerarEstoqueDosNaoContados)
{
    const int inv = Abre();
    Conta(inv, 100, 48);
    // Lot counts of 0 agree with the 0 that product 102 is about to receive.
    ExecutaSQL(QStringLiteral("update ilotes_inventario set ilqtde1 = 0 where ilinvcod = :0"), inv);
    // For this finish 102 is treated as a product without lot control. SetUp does not restore the
    // flag, so it is switched back right after the finish for the tests that follow.
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'N' where estprocod = 102"));
    TServicoInventario::Finaliza(Finalizacao(inv, true, true));
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = 102"));
    // Product 100 was counted at 48 with no book count, so it gets only the "G" of 2. The two
    // uncounted ones lose 50 from the stock and 50 from the book.
    EXPECT_EQ(Movimentos(), QStringLiteral("100 S G 2, 101 S C 50, 101 S G 50, 102 S C 50, 102 S "
                                           "G 50"));
    EXPECT_EQ(Estoques(), QStringLiteral("100:48/50 101:0/0 102:0/0"));
    // concat_ws leaves out nulls: "100 48" shows that count 2 and the book count of the counted
    // product stay empty, while the zeroed ones show three zeros.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', i_proid, i_qtde1, i_qtde2, "
                                   "i_qtdecont), ',' order by i_proid) from itens_inventario")),
              QStringLiteral("100 48,101 0 0 0,102 0 0 0"));
}

// A second opening while another station's one is not yet committed waits for it and is then
// refused: one open inventory.
TEST_F(InventarioTest, DuasAberturasUmInventario)
{
    auto outra = std::make_unique<TDatabase>();
    outra->SetConnectionString(TestDatabase::ConnectionString());
    outra->Open();
    outra->StartTransaction();
    // Inserted by plain SQL so that the transaction can be held open; this also means that the
    // inventory has no items.
    outra->Execute(QStringLiteral("insert into inventario (inv_empparcod, inv_dt, inv_sta, "
                                  "inv_parcial) values (1, now(), 'AB', 'S')"));
    // Commits while Abre is expected to be waiting on the main thread. An opening that did not
    // wait would not see the uncommitted row and would create a second inventory, which the count
    // below would show.
    std::thread confirma([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra->Commit();
    });
    QString recusa;
    try {
        Abre();
    } catch (const Exception &e) {
        recusa = e.Message();
    }
    // Joined before the checks, so the other station's row is committed and its connection is no
    // longer in use.
    confirma.join();
    EXPECT_EQ(recusa, TServicoInventario::MensagemInventarioAberto());
    // The one inventory is the other station's. No items at all means that the refused opening
    // left none behind.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from inventario")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from itens_inventario")), 0);
}

// Two supervisors finishing the same inventory at once: one applies it, the other is refused;
// the movements are written once.
TEST_F(InventarioTest, DuasFinalizacoesUmaAplica)
{
    const int inv = Abre();
    Conta(inv, 100, 45);
    Conta(inv, 101, 55);
    // One connection per thread, so that each finish has its own transaction and the two really
    // compete for the rows in the database.
    std::vector<std::unique_ptr<TDatabase>> estacoes;
    for (int k = 0; k < 2; ++k) {
        estacoes.push_back(std::make_unique<TDatabase>());
        estacoes.back()->SetConnectionString(TestDatabase::ConnectionString());
        estacoes.back()->Open();
    }
    std::atomic<bool> largada{false};
    std::mutex guarda;
    QStringList recusas;
    int aplicadas = 0;
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&, k] {
            // Both threads spin until the flag is raised, so that neither gets ahead while the
            // other is still being created.
            while (!largada)
                std::this_thread::yield();
            try {
                // A refusal throws here and skips the increment, so each thread ends up in exactly
                // one of the two tallies when the service raises its own exception.
                TServicoInventario::Finaliza(Finalizacao(inv), estacoes[size_t(k)].get());
                std::lock_guard<std::mutex> trava(guarda);
                ++aplicadas;
            } catch (const Exception &e) {
                std::lock_guard<std::mutex> trava(guarda);
                recusas << e.Message();
            }
        });
    largada = true;
    for (std::thread &t : threads)
        t.join();
    // Which station wins is left open; only the outcome is fixed.
    EXPECT_EQ(aplicadas, 1);
    EXPECT_EQ(recusas, QStringList{QStringLiteral("Este inventário já foi finalizado.")});
    EXPECT_EQ(Movimentos(), QStringLiteral("100 S G 5, 101 E G 5"));
    // Applying the same differences twice would have left 40 and 60.
    EXPECT_EQ(Estoques(), QStringLiteral("100:45/50 101:55/50 102:50/50"));
}

// A finish and desk order saves on the same products at the same time, round after round: the
// finish takes the inventory row and then the stock rows in product order, the save its order,
// client and stock rows in the same order: nobody waits in a circle, nothing fails, and both
// are kept (the movements of every finish, the reservation of every order).
TEST_F(InventarioTest, FinalizacaoEGravacaoDePedidoSemImpasse)
{
    // Raises the client's limit well above the orders of 30 each, so that it does not refuse a
    // save in some round.
    ExecutaSQL(QStringLiteral("update cli set clilim = 100000000"));
    const int rodadas = 4;
    std::vector<std::unique_ptr<TDatabase>> estacoes;
    for (int k = 0; k < 2; ++k) {
        estacoes.push_back(std::make_unique<TDatabase>());
        estacoes.back()->SetConnectionString(TestDatabase::ConnectionString());
        estacoes.back()->Open();
        AplicaEmpresaSessao(*estacoes.back());
    }
    QStringList erros;
    for (int r = 0; r < rodadas; ++r) {
        const int inv = Abre();
        // Each round counts one unit further from 50 than the one before, so each product still
        // differs from the stock the previous round left. In round 0 the counts are 51, 49 and 51,
        // with lots 21 + 30 = 51; in the last they are 54, 46 and 54. The few reserved units stay
        // far below them.
        Conta(inv, 100, 50 + r + 1);
        Conta(inv, 101, 50 - r - 1);
        Conta(inv, 102, 50 + r + 1);
        ContaLote(inv, 901, 20 + r + 1);
        ContaLote(inv, 902, 30);
        // An order typing the products in the other order.
        const int pvcod =
            RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
        // The order's rows must exist before the save runs, since the service is given an order
        // already typed. The total of 30 is three lines of one unit at 10.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, "
                                  "pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, "
                                  "pvtccod, pvcadusuparcod, pvcadhorario, pvvltotal, pvbloq, "
                                  "pvusuparcodalterando) values (1, :0, :0, 'AA', 'DIGITANDO', "
                                  "'TL', :1, 10, 1, 1, 1, :2, now(), 30, 'N', :2)"),
                   VarArrayOf({pvcod, TFixtureVendas::Cliente, Usuario}));
        int seq = 0;
        // Products run 102, 101, 100, the reverse of the order in which the finish locks them. Had
        // the save locked them as typed, the two could deadlock.
        for (const auto &[produto, embalagem] : {std::pair{102, 1021}, {101, 1011}, {100, 1001}})
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) "
                                      "values (1, :0, :1, :2, :3, 1, 1, 1, 1, 10, 10, 10, 'TL')"),
                       VarArrayOf({pvcod, ++seq, produto, embalagem}));
        // Describes in memory the same order just inserted; header, lines and totals have to match
        // the rows in pv and pvi.
        TPedidoGravacaoPV e;
        e.Pedido = pvcod;
        e.Empresa = Empresa;
        e.Canal = QStringLiteral("TL");
        e.PedidoNovo = true;
        e.StatusEscolhido = e.StatusInicial = QStringLiteral("AA");
        e.Vendedor = TFixtureVendas::Vendedor;
        e.Cliente = TFixtureVendas::Cliente;
        e.Operacao = TFixtureVendas::Operacao;
        e.Plano = TFixtureVendas::PlanoColuna1;
        e.TipoCobranca = TFixtureVendas::TipoCobranca;
        e.Usuario = Usuario;
        // Restarts the numbering so that each item gets the same sequence number as its row in
        // pvi.
        seq = 0;
        for (const auto &[produto, embalagem] : {std::pair{102, 1021}, {101, 1011}, {100, 1001}})
            e.Itens.push_back({++seq, produto, embalagem, 1, 10, 0, 0});
        e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = 30;

        std::atomic<bool> largada{false};
        std::mutex guarda;
        std::thread finaliza([&] {
            while (!largada)
                std::this_thread::yield();
            try {
                TServicoInventario::Finaliza(Finalizacao(inv), estacoes[0].get());
            } catch (const Exception &ex) {
                std::lock_guard<std::mutex> trava(guarda);
                erros << QStringLiteral("inventário: ") + ex.Message();
            }
        });
        std::thread grava([&] {
            while (!largada)
                std::this_thread::yield();
            try {
                // Verificar comes before Gravar, both on this thread's own connection. A failure
                // in either is recorded as an error of the order.
                TServicoGravacaoPV servico(e, estacoes[1].get());
                servico.Verificar();
                servico.Gravar({});
            } catch (const Exception &ex) {
                std::lock_guard<std::mutex> trava(guarda);
                erros << QStringLiteral("pedido: ") + ex.Message();
            }
        });
        largada = true;
        // Both must end before the next round: it reuses their connections, and it can open an
        // inventory only once this one is finished.
        finaliza.join();
        grava.join();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from inventario where inv_sta = 'FA'")),
              rodadas);
    // Three products differ in each of the four rounds and none has a book count, so 12 movements.
    // The history text keeps out movements written for any other reason.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvhistorico like "
                                     "'LANCAMENTO DE CONTAGEM%'")),
              3 * rodadas);
    // Only lot 901 changes, by one unit a round; lot 902 stays at 30.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estlotemv")), rodadas);
    // Every order's line reserved: one unit of each product per order.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ' ' order "
                                   "by estprocod) from est where estempparcod = 1 and estprocod "
                                   "in (100, 101, 102)")),
              QStringLiteral("100:%1 101:%1 102:%1").arg(rodadas));
}

// Two counters taking count 1 at the same moment, each on his own workstation: one holds it,
// the other is refused with the holder's name.
TEST_F(InventarioTest, DoisTomadoresDaContagemUm)
{
    const int inv = Abre();
    std::vector<std::unique_ptr<TDatabase>> estacoes;
    for (int k = 0; k < 2; ++k) {
        estacoes.push_back(std::make_unique<TDatabase>());
        estacoes.back()->SetConnectionString(TestDatabase::ConnectionString());
        estacoes.back()->Open();
    }
    // The users must differ, because the refusal is expected to name the one who holds the count.
    const int usuarios[] = {30, 31};
    std::atomic<bool> largada{false};
    std::mutex guarda;
    QStringList recusas;
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&, k] {
            while (!largada)
                std::this_thread::yield();
            try {
                TServicoInventario::TomaContagem(inv, 1, usuarios[k], estacoes[size_t(k)].get());
            } catch (const Exception &e) {
                std::lock_guard<std::mutex> trava(guarda);
                recusas << e.Message();
            }
        });
    largada = true;
    for (std::thread &t : threads)
        t.join();
    // No filter is needed, as SetUp left no other inventory.
    const int dono = Inteiro(QStringLiteral("select inv_funparcod_contando_1 from inventario"));
    // Stops here if neither user holds the count, since the message expected below is built from
    // the holder.
    ASSERT_TRUE(dono == 30 || dono == 31) << dono;
    // Comparing with a list of one also proves that exactly one of the two was refused.
    EXPECT_EQ(recusas, QStringList{QStringLiteral("A contagem 1 já está sendo realizada pelo "
                                                  "usuário: %1 - %2")
                                       .arg(dono)
                                       .arg(dono == 30 ? QStringLiteral("VENDEDORA ANA")
                                                       : QStringLiteral("OPERADOR BETO"))});
}
