// The stock server functions as the stock screens, goods receipt and the loadings call them.
#include "TelasEstoqueTestSupport.h"

#include "stock/ServicoInventario.h"

#include "platform/rtl/Exceptions.h"

#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QThread>

#include <map>
#include <thread>

using namespace estoque_teste;

namespace {

class FuncoesEstoqueTest : public FaturamentoTest
{
protected:
    // Some tests call this again inside a loop to start each case from fresh stock tables.
    void SetUp() override
    {
        LimpaTabelasEstoque();
        FaturamentoTest::SetUp();
    }

    // Turns a refusal by the database into its message. A call that goes through gives "aceito",
    // so a missing refusal shows up as a readable mismatch. Exceptions of other types are not
    // caught.
    static QString Recusa(const QString &sql, const Variant &p = Variant())
    {
        try {
            ExecutaSQL(sql, p);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("aceito");
    }

    // A purchase order of the company in `status` with one line per (product, quantity,
    // multiplier, received).
    struct TLinhaPedido
    {
        int produto;
        // Quantities are in packages and mult is the base units per package. A negative entregue
        // means nothing was ever received and is stored as null, which is a different case from a
        // received 0.
        double qtde, mult, entregue;
    };
    static void PedidoCompra(int pccod, const char *status,
                             std::initializer_list<TLinhaPedido> linhas)
    {
        ExecutaSQL(QStringLiteral("insert into pc (pccod, pcempparcod, pcsta) values (:0, :1, :2)"),
                   VarArrayOf({pccod, Empresa, QString::fromLatin1(status)}));
        int seq = 0;
        for (const TLinhaPedido &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pci (pcipccod, pciseq, pciprocod, pciqtde, "
                                      "pciuvemult, pciqtdeent) values (:0, :1, :2, :3, :4, :5)"),
                       VarArrayOf({pccod, ++seq, l.produto, l.qtde, l.mult,
                                   l.entregue < 0 ? Variant::Null() : Variant(l.entregue)}));
    }
};

} // namespace

// Every direction, stock kind and multiplier moves base units into the stocks the kind names;
// the thirteen- and sixteen-argument forms move alike; a pending release lowers the pending
// quantity only.
TEST_F(FuncoesEstoqueTest, MovimentosPorNaturezaEspecieEMultiplicador)
{
    struct Caso
    {
        const char *natureza, *especie;
        // The last two figures are the balances expected in estqtde and estqtdecont, both starting
        // from 100.
        double mult, qtde, gerencial, contabil;
    };
    // The casts state the argument types explicitly, so the server can resolve the function in
    // both its thirteen- and sixteen-argument forms.
    const QString args13 = QStringLiteral(
        "(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),cast(:6 as text),"
        "cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),:11,:12)");
    // Kind G moves the first balance, C the second and GC both, by quantity × multiplier. An exit
    // of 2 packages of 6 under G leaves 100 - 12 = 88 and 100; an exit of 3 packages of 6 under GC
    // leaves 82 in both.
    for (const Caso &c : {Caso{"E", "G", 1, 3, 103, 100}, Caso{"S", "G", 6, 2, 88, 100},
                          Caso{"E", "C", 6, 1, 100, 106}, Caso{"S", "C", 1, 4, 100, 96},
                          Caso{"E", "GC", 12, 1, 112, 112}, Caso{"S", "GC", 6, 3, 82, 82}}) {
        for (bool dezesseis : {false, true}) {
            SCOPED_TRACE(std::string(c.natureza) + c.especie + " x" + std::to_string(c.mult) +
                         (dezesseis ? " (16)" : " (13)"));
            // Starts again from a stock of 100. Without it the movements of earlier cases would
            // add up and the expected balances would not hold.
            SetUp();
            const auto emb = Produto(10, {c.mult}, 100);
            // The order of the values follows the placeholders :0 to :12, so a value inserted in
            // the middle would shift all that come after it.
            QList<Variant> v{Empresa,
                             10,
                             emb[0],
                             QStringLiteral("CX"),
                             QStringLiteral("CX"),
                             c.mult,
                             QString::fromLatin1(c.natureza),
                             QString::fromLatin1(c.especie),
                             c.qtde,
                             QStringLiteral("TELA"),
                             QStringLiteral("HIST"),
                             1,
                             Usuario};
            QString sql = QStringLiteral("select f_insert_estmv") + args13;
            if (dezesseis) {
                v << Cliente << Venda << QStringLiteral("TIPO");
                // chopped(1) drops the closing parenthesis, so that the three further arguments
                // can be appended before it is closed again.
                sql = QStringLiteral("select f_insert_estmv") + args13.chopped(1) +
                      QStringLiteral(",:13,:14,cast(:15 as text))");
            }
            ExecutaSQL(sql, VarArrayOf(v));
            EXPECT_EQ(Estoque(10), c.gerencial);
            EXPECT_EQ(Estoque(10, "estqtdecont"), c.contabil);
        }
    }
    // The pending release of the pending-stock screen: "S", "GC", in packages of 6.
    const auto emb = Produto(11, {6}, 100);
    // The release below takes 2 packages of 6, so the pending quantity must go from 30 to 18 while
    // both stock balances stay at 100.
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 30 where estprocod = 11"));
    ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                              "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as text),"
                              "cast(:8 as numeric),cast(:9 as text),cast(:10 as text),:11,:12);"),
               VarArrayOf({Empresa, 11, emb[0], QStringLiteral("CX"), QStringLiteral("CX"), 6,
                           QStringLiteral("S"), QStringLiteral("GC"), 2, QStringLiteral("TELA"),
                           QStringLiteral("LIBERACAO"), 0, Usuario}));
    EXPECT_EQ(Estoque(11, "estqtdepend"), 18);
    EXPECT_EQ(Estoque(11), 100);
    EXPECT_EQ(Estoque(11, "estqtdecont"), 100);
}

// A document's movements in one call write what the one-by-one calls write: the same stock
// (to the last bit of the double precision sums) and the same movement rows in the same order,
// each with its balance before — a product moved three times, packagings of 1, 6 and none,
// fractional quantities, a stock row starting empty; for every stock kind. A product without a
// stock row refuses the whole call.
TEST_F(FuncoesEstoqueTest, MovimentosEmListaComoUmAUm)
{
    // Product, packaging and document code are left out because they differ between the two runs
    // by design. The comparison query further down handles them separately.
    const QString colunas =
        QStringLiteral("estmvnatcod, estmvesp, estmvopnfcod, estmvparcod, estmvuvemult, estmvqtde, "
                       "estmvestqtde, estmvrotina, estmvhistorico, estmvtipo, estmvuveun");
    for (const char *especie : {"G", "C", "GC"}) {
        SCOPED_TRACE(especie);
        SetUp();
        // products 10 and 11 moved one by one, 20 and 21 (alike) in one call
        std::map<int, int> emb;
        for (int p : {10, 11, 20, 21})
            emb[p] = Produto(p, {6}, 0)[0];
        // Each pair of products gets one empty balance: estqtdecont for 10 and 20, estqtde for 11
        // and 21. Every kind therefore meets a null starting balance at least once.
        ExecutaSQL(QStringLiteral("update est set estqtde = 10.1, estqtdecont = null where "
                                  "estprocod in (10, 20)"));
        ExecutaSQL(QStringLiteral("update est set estqtde = null, estqtdecont = 3.3 where "
                                  "estprocod in (11, 21)"));
        struct Mov
        {
            int produto;
            // False sends a null packaging, and a mult of 0 sends a null multiplier.
            bool embalagem;
            double mult, qtde;
        };
        // Product 10 appears three times with 11 in between, so the list call must carry the
        // balance from one movement of a product to its next. From 10.1 it takes 0.3, then 0.1 × 6
        // = 0.6, then 0.2; summing in another order could change the last digits.
        const Mov movs[] = {{10, true, 1, 0.3},
                            {11, false, 0, 1.7},
                            {10, true, 6, 0.1},
                            {11, true, 6, 0.7},
                            {10, true, 1, 0.2}};
        // The single calls are recorded under document 7 and the list call under document 8, which
        // is how the comparison query tells the two sets of rows apart.
        for (const Mov &m : movs)
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0, :1, :2, null, 'UN', cast(:3 as "
                                      "numeric), 'S', :4, cast(:5 as numeric), 'FATURAMENTO', "
                                      "'HIST', 7, :6, :7, :8, 'NOTA FISCAL')"),
                       VarArrayOf({Empresa, m.produto,
                                   m.embalagem ? Variant(emb[m.produto]) : Variant::Null(),
                                   m.mult == 0 ? Variant::Null() : Variant(m.mult),
                                   QString::fromLatin1(especie), m.qtde, Usuario, Cliente, Venda}));
        // Builds the same movements for the twin products, as 10 + 10 = 20 and 11 + 10 = 21. An
        // unquoted NULL inside a PostgreSQL array literal is a null element, not a text.
        QStringList produtos, embalagens, mults, qtdes;
        for (const Mov &m : movs) {
            produtos << QString::number(m.produto + 10);
            embalagens << (m.embalagem ? QString::number(emb[m.produto + 10])
                                       : QStringLiteral("NULL"));
            mults << (m.mult == 0 ? QStringLiteral("NULL") : QString::number(m.mult));
            qtdes << QString::number(m.qtde);
        }
        // Joins the elements into an array literal such as {20,21,20,21,20}, which the SQL then
        // casts to the type of each argument.
        auto arr = [](const QStringList &l) {
            return QStringLiteral("{") + l.join(QLatin1Char(',')) + QStringLiteral("}");
        };
        // The function returns the number of movements written, one for each of the five elements.
        EXPECT_EQ(
            RetornaValorSQL(
                QStringLiteral("select f_insert_estmv_lista(array_fill(cast(:0 as "
                               "integer), array[5]), "
                               "cast(:1 as integer[]), cast(:2 as integer[]), null, "
                               "array_fill('UN'::text, array[5]), cast(:3 as numeric[]), "
                               "'S', :4, cast(:5 as numeric[]), 'FATURAMENTO', 'HIST', 8, "
                               ":6, :7, :8, 'NOTA FISCAL')"),
                VarArrayOf({Empresa, arr(produtos), arr(embalagens), arr(mults),
                            QString::fromLatin1(especie), arr(qtdes), Usuario, Cliente, Venda}))
                .AsInteger(),
            5);
        // Balances are compared as text rather than as rounded numbers, so a difference in the
        // last digit counts as a failure.
        for (int p : {10, 11})
            for (const char *c : {"estqtde", "estqtdecont"})
                EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cast(%1 as text) from est where "
                                                         "estprocod = :0")
                                              .arg(QString::fromLatin1(c)),
                                          p)
                              .AsString(),
                          RetornaValorSQL(QStringLiteral("select cast(%1 as text) from est where "
                                                         "estprocod = :0")
                                              .arg(QString::fromLatin1(c)),
                                          p + 10)
                              .AsString())
                    << p << " " << c;
        // the rows of each call in code order: product and packaging shifted, the rest equal
        const QString linhas =
            QStringLiteral(
                "select string_agg(concat_ws('|', estmvprocod - :0, estmvuvecod - (select "
                "min(uvecod) "
                "from uve_base where uveprocod = estmvprocod), %1), ';' order by estmvcod) from "
                "(select *, cast(estmvestqtde as text) as t from estmv where estmvdoccod = :1) m")
                .arg(colunas.split(QStringLiteral(", "))
                         .join(QLatin1Char(','))
                         .replace(QStringLiteral("estmvestqtde"), QStringLiteral("t")));
        // The first parameter undoes the product shift and the second picks the document. The
        // packaging is taken as an offset from the product's lowest packaging code, so twins with
        // different codes still give equal rows.
        const QString umAUm = RetornaValorSQL(linhas, VarArrayOf({0, 7})).AsString();
        // Guards the next comparison: two empty results would be equal and prove nothing.
        EXPECT_FALSE(umAUm.isEmpty());
        EXPECT_EQ(RetornaValorSQL(linhas, VarArrayOf({10, 8})).AsString(), umAUm);
    }
    // a product without a stock row: refused, nothing written
    const int antes = RetornaValorSQL(QStringLiteral("select count(*) from estmv")).AsInteger();
    // The existing product 10 comes first and the unknown 99999 second, so a movement that could
    // be written on its own must be undone as well. The unchanged row count confirms it.
    EXPECT_TRUE(
        Recusa(QStringLiteral("select f_insert_estmv_lista(array[cast(:0 as integer), cast(:0 "
                              "as integer)], array[10, "
                              "99999], array[null, null]::integer[], null, null, null, "
                              "'S', 'G', array[1, 1]::numeric[], 'X', 'X', 9, :1, null, "
                              "null, null)"),
               VarArrayOf({Empresa, Usuario}))
            .contains(QStringLiteral("não tem estoque cadastrado")));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from estmv")).AsInteger(), antes);
}

// The on-order stock is what the open orders still expect, in base units; a received or
// deleted order counts nothing; the per-product form touches only its products.
TEST_F(FuncoesEstoqueTest, EstoqueEmCompra)
{
    Produto(10, {1});
    Produto(11, {1});
    Produto(12, {1});
    // Product 12 is on no order. The stale 99 shows whether a recompute touched the row: it must
    // survive the call for product 11 and fall to 0 in the company-wide one.
    ExecutaSQL(QStringLiteral("update est set estqtdecompra = 99 where estprocod = 12"));
    PedidoCompra(1, "AA", {{10, 5, 12, 2}, {11, 4, 1, -1}});
    PedidoCompra(2, "AA", {{10, 1, 6, -1}});
    // A large order in status FT with nothing received. Were it counted, 100 would be added to
    // both products.
    PedidoCompra(3, "FT", {{10, 100, 1, 0}, {11, 100, 1, 0}});
    // Only product 11 recomputed: 10 and 12 keep what they held.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_estoquecompra(:0, array[11])"), Empresa), 1);
    EXPECT_EQ(Estoque(11, "estqtdecompra"), 4);
    // The column is still null for product 10, and coalesce turns that into -1 so it cannot be
    // mistaken for a recomputed 0.
    EXPECT_EQ(Numero(QStringLiteral("select coalesce(estqtdecompra, -1) from est where estprocod "
                                    "= 10")),
              -1);
    EXPECT_EQ(Estoque(12, "estqtdecompra"), 99);
    // The company: (5 − 2) × 12 + 1 × 6 = 42 for 10; 12 back to 0.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_estoquecompra(:0)"), Empresa), 2);
    EXPECT_EQ(Estoque(10, "estqtdecompra"), 42);
    EXPECT_EQ(Estoque(12, "estqtdecompra"), 0);
    // The returned number counts the rows whose value changed, so a second run over correct stock
    // gives 0. The run before gave 2, for products 10 and 12, since 11 already held its 4.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_estoquecompra(:0)"), Empresa), 0);
    EXPECT_EQ(Recusa(QStringLiteral("select f_tratar_estoquecompra(null)")),
              QStringLiteral("Informe a empresa para recalcular o estoque em compra."));
}

// The correction names: the blocked recompute per product leaves each listed row as the
// company-wide recompute does and the others untouched; the reservation under its other name.
TEST_F(FuncoesEstoqueTest, CorrecoesDeBloqueadoEReservado)
{
    const auto emb = Produto(10, {12});
    const auto emb11 = Produto(11, {1});
    Produto(12, {1});
    // Plants wrong figures in all the rows, so a correct result can only come from the recompute.
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 7, estqtderes = 3"));
    // The operation's flag opnfbloqest = 'S' is what makes the quantities of its entry invoice
    // count as blocked.
    Operacao(7150, "E", "GC", "opnfbloqest = 'S'");
    const int nota = Nota(0, 7150, "NA");
    // 2 packages of 12 give 24 blocked units for product 10, and the next line gives 5 × 1 = 5 for
    // product 11.
    Item(nota, 1, 10, emb[0], 12, 2);
    Item(nota, 2, 11, emb11[0], 1, 5);
    // Both listed rows change: 10 goes from 7 to 24, and 12, which is on no invoice, from 7 to 0.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_corrige_bloq(:0, array[10, 12])"), Empresa), 2);
    EXPECT_EQ(Estoque(10, "estqtdebloq"), 24);
    EXPECT_EQ(Estoque(11, "estqtdebloq"), 7); // not listed
    EXPECT_EQ(Estoque(12, "estqtdebloq"), 0);
    // Taken before the company-wide run, so it holds what the per-product call left, including the
    // planted 7 of the product not listed.
    const QString porProduto = Texto(QStringLiteral(
        "select string_agg(estprocod || ':' || estqtdebloq, ',' order by estprocod) from est"));
    // Just one row changes, product 11 from 7 to 5. That shows the per-product call had already
    // left 10 and 12 as the company-wide one wants them.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_corrige_bloq(:0)"), Empresa), 1);
    EXPECT_EQ(Estoque(11, "estqtdebloq"), 5);
    EXPECT_EQ(porProduto, QStringLiteral("10:24,11:7,12:0"));
    // The other function finds nothing left to correct, so the two agree on the blocked
    // quantities.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_bloqueada(:0, array[10, 11, 12])"), Empresa),
              0);
    // No order holds stock: the reservation is recomputed to 0, per product or for all.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_corrige_res(:0, array[11])"), Empresa), 1);
    EXPECT_EQ(Estoque(10, "estqtderes"), 3);
    // Two rows are still wrong, 10 and 12, since the call for product 11 has already reset that
    // one.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_corrige_res(:0)"), Empresa), 2);
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
}

// 100 kg of a principal become its cuts of 30 % and 12.5 %, at the item's unit costs; the
// invoice is stamped and a second disaggregation refused with nothing moved.
TEST_F(FuncoesEstoqueTest, DesagregacaoDeNotaDeEntrada)
{
    const auto emb = Produto(10, {1}, 500);
    Produto(11, {1}, 0);
    Produto(12, {1}, 0);
    const auto emb13 = Produto(13, {1}); // not a principal: stays
    // The percentages add up to 42.5, not 100. The principal still leaves stock by the full 100,
    // while the cuts enter as 30 and 12.5.
    ExecutaSQL(QStringLiteral("insert into procorte values (10, 11, 30), (10, 12, 12.5)"));
    Operacao(7160, "E", "G");
    // The number 9 given here is the one quoted in the refusal at the end of the test.
    const int nota = Nota(9, 7160, "SA");
    Item(nota, 1, 10, emb[0], 1, 100);
    Item(nota, 2, 13, emb13[0], 1, 7);
    // Costs are set on the principal's line alone; they must reach the cuts as unit costs.
    ExecutaSQL(QStringLiteral("update nfi set nficustocompra = 5.5, nficustoreal = 4.25 where "
                              "nfinfcod = :0 and nfiseq = 1"),
               nota);
    // The result is 2, matching the cuts generated, although three movements are written because
    // the principal's exit is one of them.
    EXPECT_EQ(Inteiro(QStringLiteral("select * from f_gerar_desagregacao(:0,:1)"),
                      VarArrayOf({nota, Usuario})),
              2);
    // 500 - 100 = 400: the whole quantity of the item leaves, not just the part that became cuts.
    EXPECT_EQ(Estoque(10), 400);
    EXPECT_EQ(Estoque(11), 30);
    EXPECT_EQ(Estoque(12), 12.5);
    // Product 13 was created without a stated stock, and 1000 is what the helper gives in that
    // case; its line on the invoice moves nothing.
    EXPECT_EQ(Estoque(13), 1000);
    EXPECT_EQ(Estoque(10, "estqtdecont"), 500); // status "G": the book stock stays
    // The unit costs are copied as they stand, not scaled by the cut's 12.5 %.
    EXPECT_EQ(Texto(QStringLiteral("select estcustocompra || ':' || estcustoreal from est where "
                                   "estprocod = 12")),
              QStringLiteral("5.5000:4.2500"));
    // Ordered by movement code, this also fixes the sequence: the principal goes out first and
    // then the cuts come in, each tied to the invoice by its document code.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estmvprocod || estmvnatcod || estmvqtde || "
                                   "':' || estmvdoccod, ',' order by estmvcod) from estmv")),
              QStringLiteral("10S100:%1,11E30:%1,12E12.5:%1").arg(nota));
    EXPECT_TRUE(ExisteRegistroSQL(
        QStringLiteral("select 1 from nf where nfcod = :0 and nfdesaghorario is not null"), nota));
    // Just the start of the message is compared, because the rest follows from the moment of the
    // first disaggregation.
    EXPECT_TRUE(Recusa(QStringLiteral("select * from f_gerar_desagregacao(:0,:1)"),
                       VarArrayOf({nota, Usuario}))
                    .startsWith(QStringLiteral("A nota fiscal 9 já foi desagregada em ")));
    EXPECT_EQ(Estoque(11), 30);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), 3);
}

// Two workstations recomputing the on-order stock of overlapping products in opposite orders:
// both take the rows in product order, so the second waits for the first and neither is
// refused as a deadlock.
TEST_F(FuncoesEstoqueTest, EstoqueEmCompraConcorrenteSemDeadlock)
{
    Produto(10, {1});
    Produto(11, {1});
    PedidoCompra(1, "AA", {{10, 2, 1, 0}, {11, 3, 1, 0}});
    // Fetched in the main thread, so that the other thread needs nothing but this string and its
    // own libpq connection.
    const QByteArray conexao = TestDatabase::ConnectionString();
    // The transaction is left open on purpose: the row of product 10 stays locked until the
    // commit, which makes the other station wait.
    dbvux().StartTransaction();
    ExecutaSQL(QStringLiteral("select f_tratar_estoquecompra(:0, array[10])"), Empresa);

    QString erroOutra;
    // The lambda captures locals by reference, so the thread has to be joined before they go out
    // of scope.
    std::thread outra([&] {
        PGconn *c = PQconnectdb(conexao.constData());
        // The products are listed as 11, 10, against the order used here. The lock timeout bounds
        // the wait, so a blocked call ends in an error instead of hanging the test.
        const QByteArray sql = QStringLiteral("begin; set lock_timeout = '20s'; select "
                                              "f_tratar_estoquecompra(%1, array[11, 10]); commit;")
                                   .arg(Empresa)
                                   .toUtf8();
        PGresult *r = PQexec(c, sql.constData());
        // PQexec returns the result of the last command it ran, or of the one that failed. The
        // error text is kept and checked after the join rather than asserted inside the thread.
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            erroOutra = QString::fromUtf8(PQerrorMessage(c));
        PQclear(r);
        PQfinish(c);
    });
    // The other station waits on the first product before it takes the second.
    QElapsedTimer relogio;
    relogio.start();
    // Polls until the server reports the other call waiting on a lock, for 10 seconds at most,
    // pausing 20 ms between tries. Going on earlier could let this side finish before the two ever
    // overlap.
    while (relogio.elapsed() < 10000 &&
           !ExisteRegistroSQL(QStringLiteral("select 1 from pg_stat_activity where "
                                             "wait_event_type = 'Lock' and query like "
                                             "'%f_tratar_estoquecompra%'")))
        QThread::msleep(20);
    // The decisive step. Had the other station locked 11 before waiting for 10, this call would
    // wait for it in turn and close the circle.
    ExecutaSQL(QStringLiteral("select f_tratar_estoquecompra(:0, array[11])"), Empresa);
    // Releases both rows. It must come before the join, or the other thread would still be waiting
    // for a lock held by this one.
    dbvux().Commit();
    outra.join();
    EXPECT_EQ(erroOutra, QString());
    EXPECT_EQ(Estoque(10, "estqtdecompra"), 2);
    EXPECT_EQ(Estoque(11, "estqtdecompra"), 3);
}

// Counting tables: a company has one open inventory at most, whoever opens it (a second open
// one is refused by the server, finished ones are many); a collector count cancelled without
// being finished takes its scans along.
TEST_F(FuncoesEstoqueTest, ContagensUmInventarioAbertoPorEmpresa)
{
    const auto emb = Produto(10, {1});
    ExecutaSQL(QStringLiteral("delete from inventario"));
    const QString abre = QStringLiteral("insert into inventario (inv_empparcod, inv_dt, inv_usrid, "
                                        "inv_sta, inv_parcial) values (:0, now(), :1, :2, :3)");
    // Inventories in FA and FN are accepted side by side with the open one that follows, so the
    // limit applies to status AB.
    ExecutaSQL(abre, VarArrayOf({Empresa, Usuario, QStringLiteral("FA"), QStringLiteral("N")}));
    ExecutaSQL(abre, VarArrayOf({Empresa, Usuario, QStringLiteral("FN"), QStringLiteral("N")}));
    ExecutaSQL(abre, VarArrayOf({Empresa, Usuario, QStringLiteral("AB"), QStringLiteral("S")}));
    // The second attempt comes from a separate connection and with another inv_parcial, showing
    // that the rule lies in the server and ignores that column.
    auto outra = OutraConexao();
    QString recusa;
    try {
        outra->Execute(abre,
                       VarArrayOf({Empresa, Usuario, QStringLiteral("AB"), QStringLiteral("N")}));
    } catch (const EDatabaseError &e) {
        recusa = e.SqlState();
    }
    // 23505 is PostgreSQL's code for a unique violation, so it is a unique rule that refuses the
    // row, not a prior check by the caller.
    EXPECT_EQ(recusa, QStringLiteral("23505"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from inventario where inv_sta = 'AB'")), 1);
    // The counting slots hold 0 for nobody.
    EXPECT_EQ(Texto(QStringLiteral("select inv_funparcod_contando_1 || ':' || "
                                   "inv_funparcod_contando_2 from inventario where inv_sta = "
                                   "'AB'")),
              QStringLiteral("0:0"));

    const int contagem = Inteiro(
        QStringLiteral("insert into contagem (contagempparcod, contagusuparcod, contaginihorario, "
                       "contagsta) values (:0, :1, now(), 'AB') returning contagcod"),
        VarArrayOf({Empresa, Usuario}));
    // The fractional multiplier of 1.5 is read back below to show that the column keeps decimals.
    ExecutaSQL(QStringLiteral("insert into contagemi (contagicontagcod, contagicodbar, "
                              "contagiprocod, contagiqtde, contagicadhorario, contagiuvecod, "
                              "contagiuvemult) values (:0, '789', 10, 2, now(), :1, 1.5)"),
               VarArrayOf({contagem, emb[0]}));
    EXPECT_EQ(Numero(QStringLiteral("select contagiuvemult from contagemi")), 1.5);
    // Just the header is deleted here; the scans must disappear with it.
    ExecutaSQL(QStringLiteral("delete from contagem where contagcod = :0"), contagem);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from contagemi")), 0);
    ExecutaSQL(QStringLiteral("delete from inventario"));
}

// Opening an inventory: a full one is refused with every reason (orders per status, blocked
// stock with its entries, divergent stock); a rotating one opens anyway, with one item per
// product of the filters and every lot of the company; a second open one is refused; no
// matching product leaves nothing.
TEST_F(FuncoesEstoqueTest, AberturaDeInventario)
{
    ExecutaSQL(QStringLiteral("delete from inventario"));
    Produto(10, {1});
    Produto(11, {1});
    Produto(12, {1});
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7390, 'FORNECEDOR') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) "
                              "select :0, g, 7390, 'P' from generate_series(10, 11) g"),
               Empresa);
    // The lot belongs to product 12, outside the filter used later, to show that the filter limits
    // the items but not the lots.
    Lote(1, 12, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 3);
    // Four approved orders in three statuses give the counts 2, 1 and 1 of the message. The fifth
    // has the same AA status but is still DIGITANDO, so it must not be counted.
    for (const auto &[pedido, status, situacao] :
         {std::tuple{1, "AA", "APROVADO"}, std::tuple{2, "AA", "APROVADO"},
          std::tuple{3, "SP", "APROVADO"}, std::tuple{4, "MP", "APROVADO"},
          std::tuple{5, "AA", "DIGITANDO"}})
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit) values (:0, "
                                  ":1, :2, :3)"),
                   VarArrayOf({Empresa, pedido + 7300, QString::fromLatin1(status),
                               QString::fromLatin1(situacao)}));
    // This and the next line prepare the second and third reasons for refusal, one product with
    // blocked stock and one with divergent stock.
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 1 where estprocod = 10"));
    ExecutaSQL(QStringLiteral("update est set estqtdediverg = 1 where estprocod = 11"));
    Operacao(7150, "E", "GC");
    Nota(0, 7150, "NA");
    // The whole list is compared, so its order counts too: orders, then blocked stock, then
    // divergent stock. One reason does not hide the next.
    EXPECT_EQ(
        TServicoInventario::VerificaAbertura(Empresa, false),
        QStringList({QStringLiteral("Inventário não pode ser aberto pois existem pedidos em "
                                    "andamento.\r\n2: APROVADOS\r\n1: EM SEPARAÇÃO\r\n1: EM "
                                    "CARREGAMENTO(S)\r\nÉ necessário finalizar os pedidos para "
                                    "dar andamento ao processo de inventário."),
                     QStringLiteral("Existem produtos com estoque aguardando atualização da "
                                    "entrada.\r\n1: NOTAS\r\nÉ necessário primeiro realizar a "
                                    "liberação do estoque das notas de entrada.\r\nAcesse rotina "
                                    "\"404 - Atualização de Entrada\"."),
                     QStringLiteral("Existem produtos com estoque 'DIVERGENTE'.\r\nÉ necessário "
                                    "analizar os produtos para dar andamento ao processo de "
                                    "inventário.")}));
    EXPECT_THROW(TServicoInventario::AbreInventario(Empresa, Usuario, false, {}), Exception);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from inventario")), 0);

    // No product has this brand, so even a rotating inventory fails. The checks after it make sure
    // that neither a header row nor an open transaction is left behind.
    TFiltroInventario semProduto;
    semProduto.Marca = 99999;
    EXPECT_THROW(TServicoInventario::AbreInventario(Empresa, Usuario, true, semProduto), Exception);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from inventario")), 0);
    EXPECT_FALSE(dbvux().InTransaction());

    TFiltroInventario filtro;
    filtro.Produtos = {10};
    // The orders, blocked stock and divergent stock from above are all still there, so this also
    // shows that a rotating inventory is not held back by them.
    const int codigo = TServicoInventario::AbreInventario(Empresa, Usuario, true, filtro);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(i_proid::text, ',') from itens_inventario "
                                   "where i_inv_id = :0"),
                    codigo),
              QStringLiteral("10"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(ilprocod || ':' || illotecod, ',') from "
                                   "ilotes_inventario where ilinvcod = :0"),
                    codigo),
              QStringLiteral("12:1"));
    // With one inventory open, even a rotating one is refused, and that is the single reason
    // given.
    EXPECT_EQ(TServicoInventario::VerificaAbertura(Empresa, true),
              QStringList{TServicoInventario::MensagemInventarioAberto()});
    ExecutaSQL(QStringLiteral("delete from pv where pvcod between 7301 and 7305"));
    ExecutaSQL(QStringLiteral("delete from fpe where fpeforparcod = 7390"));
}

// A counting slot is taken by one user at a time (one conditional statement); the holder
// resumes it; freeing it frees only one's own.
TEST_F(FuncoesEstoqueTest, VagaDeContagem)
{
    ExecutaSQL(QStringLiteral("delete from inventario"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7391, 'OUTRO') on "
                              "conflict do nothing"));
    // The slot columns are left out of the insert, so the test starts from their default value.
    const int inv = Inteiro(QStringLiteral("insert into inventario (inv_empparcod, inv_sta, "
                                           "inv_parcial) values (:0, 'AB', 'S') returning inv_id"),
                            Empresa);
    // The holder may take the slot again without an error, which lets him resume an interrupted
    // count.
    TServicoInventario::TomaContagem(inv, 1, Usuario);
    TServicoInventario::TomaContagem(inv, 1, Usuario); // resumed
    QString recusa;
    try {
        TServicoInventario::TomaContagem(inv, 1, 7391);
    } catch (const Exception &e) {
        recusa = e.Message();
    }
    // The message names the slot's holder, not the user who was turned away.
    EXPECT_EQ(recusa, QStringLiteral("A contagem 1 já está sendo realizada pelo usuário: %1 - "
                                     "USUARIO FATURAMENTO")
                          .arg(Usuario));
    // The two slots are independent: the user refused for count 1 can still take count 2.
    TServicoInventario::TomaContagem(inv, 2, 7391);
    TServicoInventario::LiberaContagem(inv, 1, 7391); // not his: stays
    EXPECT_EQ(Texto(QStringLiteral("select inv_funparcod_contando_1 || ':' || "
                                   "inv_funparcod_contando_2 from inventario")),
              QStringLiteral("%1:7391").arg(Usuario));
    // Now the holder himself frees the slot, and it goes back to 0.
    TServicoInventario::LiberaContagem(inv, 1, Usuario);
    EXPECT_EQ(Inteiro(QStringLiteral("select inv_funparcod_contando_1 from inventario")), 0);
    ExecutaSQL(QStringLiteral("delete from inventario"));
}
