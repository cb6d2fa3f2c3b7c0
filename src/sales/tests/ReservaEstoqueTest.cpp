/*
 * Checks the stock reservation rules of sales orders against a real database, from small in-memory
 * lists up to competing transactions. A typical test writes an order, runs the f_tratar_reserva
 * recompute to set the reserved stock, captures the order's lines in lists keyed by product and
 * packaging, changes the order and compares the result. The capture has to come before the change,
 * because the update works from the difference between what was held and what is now served.
 * Reservations and served totals are in base units, while order lines count packages, so expected
 * figures multiply by the packaging size.
 */
#include "RegrasPedidoTestSupport.h"

#include "sales/ReservaEstoque.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class ReservaEstoqueTest : public RegrasPedidoTest
{
protected:
    // Product 10 (packagings of 1 and 6 units) and product 11 (1 unit), 100 units each.
    void SetUp() override
    {
        // The base fixture is set up first, as the products and stock rows below are added on top
        // of it.
        RegrasPedidoTest::SetUp();
        const auto e10 = Produto(10, {1, 6});
        un10 = e10[0];
        cx10 = e10[1];
        un11 = Produto(11, {1})[0];
        Estoque(10, 100);
        Estoque(11, 100);
    }

    // Packaging codes in the order of the sizes passed to Produto: {1, 6} gives un10 first and
    // cx10 second.
    int un10 = 0, cx10 = 0, un11 = 0;
};

// One order line of a table-driven case, with quantities in packages. The reservation follows the
// served quantity: {10, true, 12, 9} orders 12 boxes but holds 9 × 6 = 54 units.
struct LinhaCaso
{
    int produto; // 10 or 11
    bool caixa;  // packaging of 6 (product 10)
    double qtde;
    double qtdeAte;
};

} // namespace

TEST_F(ReservaEstoqueTest, StatusQueReservam)
{
    // The text is compared exactly, so the order of the statuses and the outer spaces are part of
    // what is checked.
    EXPECT_EQ(ExprStatusReservaEstoque(), QStringLiteral(" ('AA','FN','MT','MP','AB') "));
    struct Caso
    {
        const char *opnfsta;
        const char *pvsta;
        bool reserva;
    };
    // Two conditions must hold together: a status from the list above and an operation other than
    // plain "C". "GC" and an empty operation status still reserve, while AP, FT and EX do not,
    // even under "G".
    for (const Caso &c : {Caso{"G", "AA", true}, Caso{"GC", "AB", true}, Caso{"G", "MP", true},
                          Caso{"", "MT", true}, Caso{"G", "FN", true}, Caso{"G", "AP", false},
                          Caso{"G", "FT", false}, Caso{"G", "EX", false}, Caso{"C", "AA", false},
                          Caso{"C", "MT", false}}) {
        SCOPED_TRACE(std::string(c.opnfsta) + " " + c.pvsta);
        EXPECT_EQ(
            PedidoReservaEstoque(QString::fromLatin1(c.opnfsta), QString::fromLatin1(c.pvsta)),
            c.reserva);
    }
}

TEST_F(ReservaEstoqueTest, ListasUmNoPorProdutoEEmbalagem)
{
    ListaReservaPV reserva;
    // Quantity times packaging size is what gets stored. The second call for the same product and
    // packaging overwrites 60 with 2 × 6 = 12 instead of adding to it.
    RegistraReservaItem(reserva, 10, 1, 10, 6);
    RegistraReservaItem(reserva, 10, 1, 2, 6); // replaces
    RegistraReservaItem(reserva, 10, 2, 5, 1);
    RegistraReservaItem(reserva, 11, 1, 7, 1);
    EXPECT_EQ(RetornaReservaItem(reserva, 10, 1), 12);
    // The sum spans the packagings of one product: 12 from packaging 1 plus 5 from packaging 2,
    // without the 7 of product 11.
    EXPECT_EQ(SomaReservaProduto(reserva, 10), 17);
    // A missing entry reads as 0 through the quantity getter but as a null pointer through the
    // lookup, so callers of the lookup must test it.
    EXPECT_EQ(RetornaReservaItem(reserva, 12, 1), 0);
    EXPECT_EQ(LocalizaReservaItem(reserva, 12, 1), nullptr);
    ASSERT_NE(LocalizaReservaItem(reserva, 11, 1), nullptr);
    LiberaListaReservaPV(reserva);
    EXPECT_EQ(SomaReservaProduto(reserva, 10), 0);

    ListaAtendimentoPV atendimento;
    // The last two arguments are the packages wanted and the packages available; the smaller one
    // counts, then is multiplied by the size 6.
    AcumulaAtendimentoItem(atendimento, 10, 1, 6, 10, 4); // beyond the stock: 4 × 6
    EXPECT_EQ(RetornaAtendimentoItem(atendimento, 10, 1), 24);
    AcumulaAtendimentoItem(atendimento, 10, 1, 6, 3, 4); // replaces: 3 × 6
    EXPECT_EQ(RetornaAtendimentoItem(atendimento, 10, 1), 18);
    ZeraAtendimentoItem(atendimento, 10, 1);
    // Clearing an absent entry must not create one, which the null lookup below confirms.
    ZeraAtendimentoItem(atendimento, 99, 1); // no node: nothing
    EXPECT_EQ(RetornaAtendimentoItem(atendimento, 10, 1), 0);
    EXPECT_EQ(LocalizaAtendimentoItem(atendimento, 99, 1), nullptr);

    ListaItensPV itens;
    RegistraItemPV(itens, 10, 1, 5, 2.5);
    // Same key as the line above: quantity and unit value are both overwritten in the existing
    // node, so the list still has one.
    RegistraItemPV(itens, 10, 1, 6, 3.5);
    ASSERT_NE(LocalizaItemPV(itens, 10, 1), nullptr);
    EXPECT_EQ(LocalizaItemPV(itens, 10, 1)->Quantidade, 6);
    EXPECT_EQ(LocalizaItemPV(itens, 10, 1)->ValorUnitario, 3.5);
    EXPECT_EQ(itens.Nos.size(), 1u);
}

// Availability while editing: the order's own reservation counts again; what its other packaging
// of the product takes does not.
TEST_F(ReservaEstoqueTest, DisponivelDoItemEmDuasEmbalagens)
{
    // Order AA: 10 units and 5 boxes of 6 served, 40 units held; 60 free.
    Pedido(500, QStringLiteral("AA"));
    Item(500, 1, 10, un10, 1, 10, 10);
    Item(500, 2, 10, cx10, 6, 5, 5);
    // The lines were inserted directly, so the recompute is what brings the stock row to 10 × 1 +
    // 5 × 6 = 40 reserved units.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    ASSERT_EQ(Reservado(10), 40);
    // Availability is given in packages of the packaging asked for: (100 − 40) / 6 = 10 boxes. An
    // unknown product yields 0.
    EXPECT_EQ(QtdeDisponivelItem(QStringLiteral("G"), QStringLiteral("VE"), 10, cx10), 10);
    EXPECT_EQ(QtdeDisponivelItem(QStringLiteral("G"), QStringLiteral("VE"), 99, cx10), 0);

    auto f = Fontes(500);
    ListaReservaPV reserva;
    CapturaReservaPV(reserva, f->dsPv, f->dsPvi, QStringLiteral("G"));
    EXPECT_EQ(SomaReservaProduto(reserva, 10), 40);
    // The capture reads both lines of the order, yet a screen bound to the same dataset must not
    // see its current record move.
    EXPECT_EQ(f->pvi->RecNo(), 1); // the cursor stays where it was

    ListaAtendimentoPV atendimento;
    // Just the units line is entered as served, so it is the one competing with the boxes in the
    // cases below.
    AcumulaAtendimentoItem(atendimento, 10, un10, 1, 10, 10);
    struct Caso
    {
        const char *opnfsta;
        const char *pvsta;
        double esperado;
    };
    // 10 free boxes; + 40/6 held by the order when it reserves; − 10/6 taken by the units.
    for (const Caso &c :
         {Caso{"G", "AA", 15}, Caso{"G", "AP", 10 - 10.0 / 6}, Caso{"C", "AA", 10 - 10.0 / 6}}) {
        SCOPED_TRACE(std::string(c.opnfsta) + " " + c.pvsta);
        // Fractions of a box are kept, hence the tolerance. For AA under "G" it is 10 + 6.667 −
        // 1.667 = 15; the other two cases get no reservation back and stay at 8.333, although the
        // captured list still holds 40.
        EXPECT_NEAR(CalculaDisponivelItemPV(QString::fromLatin1(c.opnfsta),
                                            QString::fromLatin1(c.pvsta), reserva, atendimento, 10,
                                            cx10, 6, 10),
                    c.esperado, 1e-9);
    }

    // The served list of the saved order: everything fits.
    ListaAtendimentoPV calculado;
    CalculaAtendimentoPV(reserva, calculado, 500, QStringLiteral("G"), QStringLiteral("VE"));
    EXPECT_EQ(RetornaAtendimentoItem(calculado, 10, un10), 10);
    // Served totals come back in base units: 5 boxes read as 30.
    EXPECT_EQ(RetornaAtendimentoItem(calculado, 10, cx10), 30);
}

// An item ordered beyond the stock is served with what is free.
TEST_F(ReservaEstoqueTest, AtendimentoAlemDoEstoque)
{
    ExecutaSQL(QStringLiteral("update est set estqtde = 60 where estprocod = 10"));
    Pedido(501, QStringLiteral("AP"));
    // The order asks for 20 boxes, 120 units, with nothing served yet. As AP holds no stock, the
    // 60 units are free, so 10 boxes fit and the result is 60.
    Item(501, 1, 10, cx10, 6, 20, 0);
    ListaReservaPV reserva;
    ListaAtendimentoPV atendimento;
    CalculaAtendimentoPV(reserva, atendimento, 501, QStringLiteral("G"), QStringLiteral("VE"));
    EXPECT_EQ(RetornaAtendimentoItem(atendimento, 10, cx10), 60);
}

// An edited order saved: the relative bookkeeping lands where the recompute of the saved orders
// does, and the removed lines are logged once each with their old quantity and value.
TEST_F(ReservaEstoqueTest, AtualizacaoDaReservaAoGravar)
{
    // An order before and after editing, with the stock and log expected once it is saved. The
    // reserva10 and reserva11 figures are absolute base units, not differences.
    struct Caso
    {
        const char *nome;
        const char *staAntes;
        int opnfAntes;
        std::vector<LinhaCaso> antes;
        const char *staDepois;
        int opnfDepois;
        std::vector<LinhaCaso> depois;
        double reserva10; // est of product 10 after saving
        double reserva11;
        int excluidos; // pvix rows
    };
    // The cases cross changes of status, operation and lines. With two packagings, 11 boxes and 1
    // unit give 11 × 6 + 1 = 67. Lines whose quantity merely drops are not logged, and a line
    // removed from an AP order is logged even though it held no stock.
    const Caso casos[] = {
        {"operação C nunca reserva",
         "AA",
         OpnfContabil,
         {{10, true, 10, 10}},
         "AA",
         OpnfContabil,
         {{10, true, 12, 12}},
         0,
         0,
         0},
        {"AA para operação C libera",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         "AA",
         OpnfContabil,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         0,
         0,
         0},
        {"AP para AA reserva",
         "AP",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         60,
         5,
         0},
        {"AA para AP libera",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}},
         "AP",
         OpnfGerencial,
         {{10, true, 10, 10}},
         0,
         0,
         0},
        {"10 para 12 caixas de 6",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}},
         "AA",
         OpnfGerencial,
         {{10, true, 12, 12}},
         72,
         0,
         0},
        {"12 para 9 caixas de 6",
         "MP",
         OpnfGerencial,
         {{10, true, 12, 12}},
         "AA",
         OpnfGerencial,
         {{10, true, 12, 9}},
         54,
         0,
         0},
        {"item sem mudança",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         60,
         5,
         0},
        {"item removido",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}},
         60,
         0,
         1},
        {"todos os itens removidos",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {11, false, 5, 5}},
         "AA",
         OpnfGerencial,
         {},
         0,
         0,
         2},
        {"duas embalagens do produto",
         "AA",
         OpnfGerencial,
         {{10, true, 10, 10}, {10, false, 4, 4}},
         "AA",
         OpnfGerencial,
         {{10, true, 11, 11}, {10, false, 1, 1}},
         67,
         0,
         0},
        {"item removido de pedido AP",
         "AP",
         OpnfGerencial,
         {{10, true, 10, 10}},
         "AP",
         OpnfGerencial,
         {},
         0,
         0,
         1},
    };
    // The log rows are counted below by this user code.
    Sessao.CodigoUsuario = 100;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The log is emptied per case so that the count covers one save; the last case's row
        // survives for the check after the loop.
        ExecutaSQL(QStringLiteral("delete from pvix"));
        ExecutaSQL(QStringLiteral("delete from pv"));
        Pedido(600, QString::fromLatin1(c.staAntes), c.opnfAntes);
        // Numbers the lines from 1 on each call, so a line's sequence can differ between the two
        // versions of the order.
        auto grava = [&](const std::vector<LinhaCaso> &linhas) {
            int seq = 0;
            for (const LinhaCaso &l : linhas) {
                ++seq;
                // The unit value is 10 plus the sequence. The single line of the last case
                // therefore costs 11, the value expected in the log at the end.
                Item(600, seq, l.produto, l.produto == 11 ? un11 : (l.caixa ? cx10 : un10),
                     l.caixa ? 6 : 1, l.qtde, l.qtdeAte, 10 + seq);
            }
        };
        grava(c.antes);
        // Gives the case its starting reservation and wipes out whatever the previous case left in
        // the stock rows.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
        const QString opAntes =
            c.opnfAntes == OpnfContabil ? QStringLiteral("C") : QStringLiteral("G");
        const QString opDepois =
            c.opnfDepois == OpnfContabil ? QStringLiteral("C") : QStringLiteral("G");

        // Editing begins: the snapshot and the reservation held.
        ListaReservaPV reserva;
        ListaItensPV itens;
        {
            auto f = Fontes(600);
            // Both lists must be filled now: the save below deletes the order's lines, and
            // afterwards the old quantities and values exist nowhere else.
            CapturaReservaPV(reserva, f->dsPv, f->dsPvi, opAntes);
            CapturaItensPV(itens, f->dsPvi);
        }
        // The screen saves the order.
        TEscopoTransacao transacao;
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvopnfcod = :1 where pvcod = 600"),
                   VarArrayOf({Variant(QString::fromLatin1(c.staDepois)), Variant(c.opnfDepois)}));
        // Lines are deleted and written anew even when nothing changed. The unchanged case still
        // expects an empty log, so a removed line means a product and packaging absent from the
        // new set, not a deleted row.
        ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = 600"));
        grava(c.depois);
        {
            // Opened after the writes so that the datasets show the saved header and lines. The
            // old status and both operation statuses are passed separately, since the saved header
            // no longer tells the old ones.
            auto f = Fontes(600);
            AtualizaReservaEstoquePV(reserva, f->dsPv, f->dsPvi, opAntes, opDepois,
                                     QString::fromLatin1(c.staAntes));
            GravaItensExcluidosPV(itens, f->dsPv, f->dsPvi);
        }
        // The order, its reservation and the log are committed together, before the checks.
        transacao.Confirmar();

        // Read before the recompute below, which would overwrite a wrong figure and hide it.
        EXPECT_EQ(Reservado(10), c.reserva10);
        EXPECT_EQ(Reservado(11), c.reserva11);
        // The recompute returns 0 when it finds nothing to correct, so this compares the relative
        // update with a full calculation.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0)
            << "a reserva difere do recálculo";
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvix where pvixempparcod "
                                                 "= 1 and pvixpvcod = 600 and pvixusuparcod = "
                                                 "100 and pvixdatahora is not null"))
                      .AsInteger(),
                  c.excluidos);
    }
    // The last case's removed line keeps its quantity and value of when editing began.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvixprocod || ':' || pvixqtde || ':' || "
                                   "pvixvv::float8, ' ') from pvix")),
              QStringLiteral("10:10:11"));
}

// A relative update on one workstation and the recompute on another, in either order: the
// reservation ends as the recompute of the committed orders.
TEST_F(ReservaEstoqueTest, DuasEstacoesAtualizacaoRelativaERecalculo)
{
    // The first turn runs the recompute against an uncommitted relative update; the second starts
    // the update while the recompute's transaction is still open.
    for (const bool relativaPrimeiro : {true, false}) {
        SCOPED_TRACE(relativaPrimeiro ? "relativa primeiro" : "recálculo primeiro");
        ExecutaSQL(QStringLiteral("delete from pv"));
        Pedido(700, QStringLiteral("AA"));
        Item(700, 1, 10, un10, 1, 10, 10);
        Pedido(701, QStringLiteral("AA"));
        Item(701, 1, 10, cx10, 6, 2, 2);
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
        // 10 units of order 700 plus 2 × 6 of order 701.
        ASSERT_EQ(Reservado(10), 22);

        ListaReservaPV reserva;
        {
            // Records the 10 units order 700 holds, the base for the later difference of 4.
            auto f = Fontes(700);
            CapturaReservaPV(reserva, f->dsPv, f->dsPvi, QStringLiteral("G"));
        }
        // The second station needs its own connection, since locks conflict between transactions
        // and not inside one.
        TDatabase &outra = TestDatabase::OutraEstacao();
        std::atomic<bool> pronto{false};
        std::atomic<bool> terminou{false};
        std::thread segunda;
        // Body of the second thread. With `segura` it keeps its transaction open for 300 ms after
        // the recompute, giving the main thread time to run into it. Exceptions are caught here
        // because one escaping a std::thread ends the process, and `terminou` is set on failure
        // too.
        auto recalcula = [&](bool segura) {
            try {
                outra.StartTransaction();
                outra.Execute(QStringLiteral("select f_tratar_reserva(1)"));
                // Set after the recompute but before the commit, so the waiting thread goes on
                // while the transaction is still open.
                pronto = true;
                if (segura)
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                outra.Commit();
            } catch (const std::exception &) {
                outra.Rollback();
            }
            terminou = true;
        };

        if (!relativaPrimeiro) {
            segunda = std::thread(recalcula, true);
            // Waits up to 200 × 10 ms, two seconds, rather than forever if the recompute fails
            // before setting the flag.
            for (int i = 0; i < 200 && !pronto; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Workstation 1 saves order 700 with 4 more units served.
        dbvux().StartTransaction();
        ExecutaSQL(QStringLiteral("update pvi set pviqtde = 14, pviqtdeate = 14 where pvipvcod = "
                                  "700"));
        {
            auto f = Fontes(700);
            // The list says 10 and the line now says 14, so the stock row should rise by 4.
            AtualizaReservaEstoquePV(reserva, f->dsPv, f->dsPvi, QStringLiteral("G"),
                                     QStringLiteral("G"), QStringLiteral("AA"));
        }
        if (relativaPrimeiro) {
            // Started with the relative update still uncommitted. If the recompute finished within
            // the 300 ms, it would have worked without the changed line.
            segunda = std::thread(recalcula, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(terminou.load()) << "o recálculo não esperou a trava";
        }
        // The commit must come before the join: the recompute may be waiting for a lock this
        // transaction holds, and joining first would block both for good.
        dbvux().Commit();
        segunda.join();
        EXPECT_TRUE(terminou.load());
        // 14 units plus 2 × 6 from order 701, whichever station went first.
        EXPECT_EQ(Reservado(10), 26);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0);
    }
}

// Served lines of a loading go to the conversion packaging (12 to 6): quantities double, unit
// values halve, the earlier ones kept; the product's other line in another packaging is left
// alone.
TEST_F(ReservaEstoqueTest, ConversaoDeEmbalagemAntesDoFaturamento)
{
    const auto emb = Produto(12, {6, 12});
    Estoque(12, 100);
    // Links the packaging of 12 to the one of 6 as its conversion target. The packaging of 6 gets
    // no such link here and takes another unit name, so a converted line can be recognised.
    ExecutaSQL(QStringLiteral("update uve_base set uve_conv_ssegcod = :0, uveun = 'CX' where "
                              "uvecod = :1"),
               VarArrayOf({Variant(emb[0]), Variant(emb[1])}));
    ExecutaSQL(QStringLiteral("update uve_base set uveun = 'MC' where uvecod = :0"), emb[0]);
    Pedido(800, QStringLiteral("MT"));
    ExecutaSQL(QStringLiteral("update pv set pvvltotalatecar = 100 where pvcod = 800"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuveun, pviuvemult, pviqtde, pviqtdeate, "
                              "pviqtdeatecar, pvivv, pvivvate) values "
                              "(1, 800, 1, 12, :0, 'CX', 12, 10, 8, 8, 120, 110), "
                              "(1, 800, 2, 12, :1, 'MC', 6, 3, 3, 3, 70, 70)"),
               VarArrayOf({Variant(emb[1]), Variant(emb[0])}));
    // The orders are chosen by an SQL condition on pv, not by a list of codes.
    ConverteEmbalagemItensPV(QStringLiteral("pvcod in (800)"));
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select string_agg(concat_ws(' ', pviuvecod = :0, pviuveun, pviuvemult, "
                  "pviqtde, pviqtdeate, pviqtdeatecar, pvivv::float8, pvivvate::float8, "
                  "pvivlven::float8, pvi_orig_uvessegcod = :1, pvi_orig_uveun, pvi_orig_uvemult, "
                  "pvi_orig_qtde, pvi_orig_qtdeate, pvi_orig_qtdeatecar, pvi_orig_vv::float8, "
                  "pvi_orig_vvate::float8), ' | ' order by pviseq) from pvi where pvipvcod = 800"),
              VarArrayOf({Variant(emb[0]), Variant(emb[1])})),
        QStringLiteral("t MC 6 20 16 16 60 55 55 t CX 12 10 8 8 120 110 | "
                       "t MC 6 3 3 3 70 70 70"));
}
