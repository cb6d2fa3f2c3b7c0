// Saving and cancelling a client's return through TServicoDevolucaoCliente: the shares of the
// sale's values, the credit on the sale, stock (pending, reprocessing, lots) and its reversal,
// the refusals that write nothing, and two workstations at once.
#include "invoicing/returns/ServicoDevolucaoCliente.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/validation/Documentos.h"
#include "invoicing/ProporcionaValor.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QProcessEnvironment>

using namespace faturamento_teste;

namespace {

// Saves and cancels client returns against a real database and checks what reaches the invoices,
// the sale's credit, the stock and its movements. A test creates a product and a sale, builds a
// request with Pedido, and passes it to Grava; the Nfcod that comes back feeds Cancela or the
// queries. Refusals are compared by text and by the absence of any trace, including an open
// transaction. The concurrency tests start the DevolucaoEstacao test in other processes, pass it
// their data through environment variables, and let both go at one barrier.
constexpr int DevolucaoCliente = 7201;   // entry, "GC", type DC, own issue
constexpr int DevolucaoTerceiros = 7202; // the same issued by the client
constexpr int DevolucaoAvaria = 7203;    // own issue, damaged goods to the pending stock
constexpr int VendaG = 7204;             // exit, status "G"
constexpr int VendaC = 7205;             // exit, status "C"
// The two reasons differ in tdvnf_trataavaria, which SetUp stores as 'N' for this one and 'S' for
// the next.
constexpr int MotivoDevolucaoCliente = 1;
constexpr int MotivoAvaria = 2;
// The launching test and the stations must use the same number, or the stations would wait on a
// barrier that the launcher does not control.
constexpr int BarreiraDevolucao = 918801;

// A valid access key with the series and number in their places.
QString ChaveDevolucao(int serie, int numero)
{
    // The parts add up to 43 digits: 20 fixed, 2 for the model, 3 for the series, 9 for the number
    // and 9 more fixed. Series 2 and number 77 become 002 and 000000077. The widths pad but do not
    // cut, so a series above 999 would shift everything after it.
    const QString base = QStringLiteral("52260112345678000190") + QStringLiteral("55") +
                         QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
                         QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                         QStringLiteral("112345678");
    // The check digit is computed over the 43 digits and brings the key to the 44 of an NF-e.
    return base + CalculaDigitoModulo11(base);
}

// Base for the tests that save returns, and for the concurrent ones further down, which inherit
// its seed and helpers.
class ServicoDevolucaoClienteTest : public TelaFaturamentoTest
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from nfe"));
        ExecutaSQL(QStringLiteral("delete from tdvnf"));
        Operacao(DevolucaoCliente, "E", "GC", "opnftopnfcod = 'DC', opnftipoemissaonf = 'P'");
        Operacao(DevolucaoTerceiros, "E", "GC", "opnftopnfcod = 'DC', opnftipoemissaonf = 'T'");
        Operacao(DevolucaoAvaria, "E", "GC",
                 "opnftopnfcod = 'DC', opnftipoemissaonf = 'P', opnfestpend = 'S'");
        Operacao(VendaG, "S", "G");
        Operacao(VendaC, "S", "C");
        // The return operations are left without a CFOP of their own, so the pairing of 5102 with
        // 1202 made below is the one the seed provides.
        ExecutaSQL(QStringLiteral("update opnf set opnfcfop = null where opnfcod in (:0, :1, :2)"),
                   VarArrayOf({DevolucaoCliente, DevolucaoTerceiros, DevolucaoAvaria}));
        // The own-issue operations start from 500, so the first return saved is number 501. The
        // third-party operation gets no sequence because its number comes in the request, along
        // with the key.
        Sequencia(DevolucaoCliente, 500);
        Sequencia(DevolucaoAvaria, 500);
        ExecutaSQL(QStringLiteral("insert into tdvnf (tdvnf_id, tdvnf_descricao, "
                                  "tdvnf_trataavaria) values (:0, 'DESISTENCIA', 'N'), (:1, "
                                  "'AVARIA', 'S')"),
                   VarArrayOf({MotivoDevolucaoCliente, MotivoAvaria}));
        ExecutaSQL(
            QStringLiteral("insert into cfop (cfopcod) values (1202) on conflict do nothing"));
        // 1202 is inserted before 5102 refers to it. The update on conflict matters when 5102
        // already exists: "do nothing" would leave it without its return CFOP.
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfop_devolucao) values (5102, 1202) "
                                  "on conflict (cfopcod) do update set cfop_devolucao = 1202"));
    }

    // A sale line of `qtde` units of `procod` worth `valor` (return CFOP 1202).
    static void ItemVenda(int nfcod, int seq, int procod, int uvecod, double qtde, double valor)
    {
        // The line is stored with multiplier 1, so quantities in the tests are plain units.
        Item(nfcod, seq, procod, uvecod, 1, qtde, valor);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 5102 where nfinfcod = :0 and "
                                  "nfiseq = :1"),
                   VarArrayOf({nfcod, seq}));
    }

    // Key, number and series are left as the type initialises them, which suits an own-issue
    // return. A test that needs something else changes the result before saving. The description
    // is not decoration: the refusal for a missing layout quotes it as "7201 - DEVOLUCAO".
    static TDevolucaoCliente Pedido(int venda, int procod, int uvecod, double qtde,
                                    int operacao = DevolucaoCliente,
                                    int motivo = MotivoDevolucaoCliente)
    {
        TDevolucaoCliente d;
        d.Venda = venda;
        d.Operacao = operacao;
        d.OperacaoDescricao = QStringLiteral("DEVOLUCAO");
        d.Motivo = motivo;
        d.Titulo = QStringLiteral("DEVOLUÇÃO DE CLIENTE");
        d.Itens.push_back({procod, uvecod, qtde, 0, 0});
        return d;
    }

    static double Credito(int venda)
    {
        // The credit sits on the sale, not on the return, and a null counts as zero, so a sale
        // without returns can be compared in the same way.
        return Numero(QStringLiteral("select coalesce(nfvlcreddevol, 0) from nf where nfcod = :0"),
                      venda);
    }

    // Every stock quantity the returns touch, for a product and its lot.
    static QList<double> Quantidades(int procod, int lotecod)
    {
        // The order is the one the deltas in the credit and stock test are written in. Without a
        // lot the last two entries are plain zeros, which keeps the lists the same length and
        // makes their deltas zero.
        return {Estoque(procod),
                Estoque(procod, "estqtdecont"),
                Estoque(procod, "coalesce(estqtdepend, 0)"),
                Estoque(procod, "coalesce(estqtdereprocesso, 0)"),
                lotecod ? EstoqueLote(lotecod) : 0,
                lotecod ? EstoqueLote(lotecod, "coalesce(estloteqtdepend, 0)") : 0};
    }

    // The one instance serves a whole test, so several saves and cancellations in a row also show
    // that it carries nothing over between them.
    TServicoDevolucaoCliente servico;
};

// Checks the rounding by itself, with no database, since the invoice tests below rely on it for
// their totals.
TEST(ProporcionaValor, PartesArredondadasAoCentavoParSomamOValor)
{
    // Exact halves go to the even cent: 1.00 × 1/8 is 0.125 and gives 0.12, 3/8 is 0.375 and gives
    // 0.38, 5/8 is 0.625 and gives 0.62. When the quantity is all that remains, the share is the
    // value less what was taken: 100 − 66.66 = 33.34, and 1 − 0.62 = 0.38. The row of zeros covers
    // a total of zero, which must give 0 and not a division.
    const struct
    {
        double valor, qtde, total, restante, jaTomado, esperado;
    } casos[] = {
        {100, 3, 10, 10, 0, 30.00},   {100, 1, 3, 3, 0, 33.33}, {100, 1, 3, 2, 33.33, 33.33},
        {100, 1, 3, 1, 66.66, 33.34}, {1, 1, 8, 8, 0, 0.12},    {1, 3, 8, 8, 0, 0.38},
        {1, 5, 8, 8, 0, 0.62},        {1, 3, 8, 3, 0.62, 0.38}, {10, 1, 4, 4, 0, 2.50},
        {100, 0, 0, 0, 0, 0},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(ProporcionaValor(c.valor, c.qtde, c.total, c.restante, c.jaTomado),
                         c.esperado)
            << c.valor << " " << c.qtde << "/" << c.total;
}

// Three returns of one of three units of 100.00: 33.33, 33.33 and 33.34; freight and discount
// scaled as the other values; the header's totals from its items.
TEST_F(ServicoDevolucaoClienteTest, PartesDaVendaSomamOValor)
{
    const int emb = Produto(801, {1})[0];
    const int venda = Nota(11);
    ItemVenda(venda, 1, 801, emb, 3, 100);
    ExecutaSQL(QStringLiteral("update nfi set nfivlfrete = 10, nfivldesc = 4 where nfinfcod = :0"),
               venda);
    QList<double> valores;
    // The order of the saves matters: the third return takes the last unit and with it the odd
    // cent.
    for (int i = 0; i < 3; ++i) {
        const TDevolucaoGravada r = servico.Grava(Pedido(venda, 801, emb, 1));
        valores << Numero(QStringLiteral("select nfivl from nfi where nfinfcod = :0"), r.Nfcod);
        // One third of the freight is 3.33 and of the discount 1.33, so the header is 33.33 + 3.33
        // − 1.33 = 35.33, and the same amount is credited.
        if (i == 0) {
            EXPECT_EQ(Texto(QStringLiteral("select nfivlfrete || ' ' || nfivldesc || ' ' || nfvl "
                                           "from nfi join nf on nfcod = nfinfcod where nfcod = "
                                           ":0"),
                            r.Nfcod),
                      QStringLiteral("3.3300 1.3300 35.33"));
            EXPECT_DOUBLE_EQ(r.Credito, 35.33);
        }
    }
    EXPECT_EQ(valores, (QList<double>{33.33, 33.33, 33.34}));
    // The three headers are 35.33, 35.33 and 35.34, where the last takes the left-over cents of
    // goods, freight and discount. They add up to the sale's 106 exactly.
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select sum(nfvl) from nf where nfdevolnfcod = :0"), venda),
        100 + 10 - 4);
    EXPECT_DOUBLE_EQ(Credito(venda), 106);
    // Nothing remains of the three units, so one more is refused even though the sale itself is
    // unchanged.
    try {
        servico.Grava(Pedido(venda, 801, emb, 1));
        ADD_FAILURE() << "a fourth unit was returned";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoExcecao(e), QStringLiteral("Não se pode devolver mais do que a quantidade "
                                                  "restante a ser devolvida."));
    }
}

// Credit and stock of a return, and its cancellation bringing back every quantity and the
// credit to the cent; after it the full quantity may be returned again.
TEST_F(ServicoDevolucaoClienteTest, CreditoEEstoqueDaDevolucaoESeuCancelamento)
{
    // The sale is always ten units worth 100 plus 5 of other expenses. The 5 is credited with the
    // full return, giving 105, while four units give 40 and three give 30. Pending and
    // reprocessing are parts of the returned quantity, not additions: three units with two pending
    // move the stock by 3 and the pending stock by 2. With the damaged-goods operation all three
    // become pending although none was typed as such.
    const struct
    {
        const char *nome;
        int operacao, motivo;
        double qtde, pendente, reprocesso;
        bool lote;
        double credito;
        QList<double> deltas; // stock, count, pending, reprocessing, lot, lot pending
    } casos[] = {
        {"total",
         DevolucaoCliente,
         MotivoDevolucaoCliente,
         10,
         0,
         0,
         false,
         105,
         {10, 10, 0, 0, 0, 0}},
        {"parcial",
         DevolucaoCliente,
         MotivoDevolucaoCliente,
         4,
         0,
         0,
         false,
         40,
         {4, 4, 0, 0, 0, 0}},
        {"avaria", DevolucaoAvaria, MotivoAvaria, 3, 0, 0, false, 30, {3, 3, 3, 0, 0, 0}},
        {"avaria digitada",
         DevolucaoCliente,
         MotivoDevolucaoCliente,
         3,
         2,
         0,
         false,
         30,
         {3, 3, 2, 0, 0, 0}},
        {"reprocesso",
         DevolucaoCliente,
         MotivoDevolucaoCliente,
         3,
         0,
         1,
         false,
         30,
         {3, 3, 0, 1, 0, 0}},
        {"lotes", DevolucaoCliente, MotivoDevolucaoCliente, 4, 1, 0, true, 40, {4, 4, 1, 0, 4, 1}},
    };
    // Product, lot and invoice numbers derive from this counter, so no case shares stock or
    // movements with another. The increment comes with the invoice, after the product and lot
    // codes have been computed.
    int numero = 20;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const int procod = 810 + numero;
        const int lotecod = c.lote ? 9000 + numero : 0;
        const int emb = Produto(procod, {1})[0];
        if (c.lote)
            Lote(lotecod, procod, QStringLiteral("L%1").arg(numero), QStringLiteral("2030-01-01"),
                 50);
        const int venda = Nota(numero++);
        ItemVenda(venda, 1, procod, emb, 10, 100);
        ExecutaSQL(QStringLiteral("update nf set nfvloutrasdesp = 5 where nfcod = :0"), venda);
        // The sale's ten units are recorded as coming from the lot, so that the return can name
        // the same lot.
        if (c.lote)
            ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                      "nfilotelotecod, nfiloteprocod, nfiloteuvecod, "
                                      "nfiloteuvemult, nfiloteqtde) values (:0, 1, :1, :2, :3, 1, "
                                      "10)"),
                       VarArrayOf({venda, lotecod, procod, emb}));
        // Taken after the sale is seeded and just before the return, so the differences belong to
        // the return alone. The same list is the target after the cancellation.
        const QList<double> antes = Quantidades(procod, lotecod);
        TDevolucaoCliente d = Pedido(venda, procod, emb, c.qtde, c.operacao, c.motivo);
        d.Itens[0].QtdePendente = c.pendente;
        d.Itens[0].QtdeReprocesso = c.reprocesso;
        if (c.lote)
            d.Lotes.push_back({procod, emb, lotecod, c.qtde, c.pendente});
        // The damaged-goods operation announces that everything goes to the pending stock, so its
        // case needs one dialog answer that the others must not queue.
        if (c.operacao == DevolucaoAvaria)
            Responde(QStringLiteral("Todos os produtos serão laçados com o estoque "
                                    "\"Pendente\"."));
        const TDevolucaoGravada r = servico.Grava(d);
        EXPECT_DOUBLE_EQ(Credito(venda), c.credito);
        // The credited amount is also kept on the return itself, besides being added to the sale.
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvldevolcreditado from nf where nfcod = "
                                               ":0"),
                                r.Nfcod),
                         c.credito);
        QList<double> depois = Quantidades(procod, lotecod);
        for (int i = 0; i < depois.size(); ++i)
            depois[i] -= antes[i];
        EXPECT_EQ(depois, c.deltas);
        // "distinct" folds equal texts together, so a single pair here means that all of the
        // product's movements carry this history and type. It does not count them.
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct estmvhistorico || '/' || "
                                       "estmvtipo, ';') from estmv where estmvprocod = :0"),
                        procod),
                  QStringLiteral("LANCAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE/DEVOLUCAO "
                                 "CLIENTE"));

        EXPECT_TRUE(servico.Cancela(r.Nfcod));
        // All six quantities are compared with the list from before the return, including pending,
        // reprocessing and the lot.
        EXPECT_EQ(Quantidades(procod, lotecod), antes);
        EXPECT_DOUBLE_EQ(Credito(venda), 0);
        // A cancelled return stays in the table with status EX; the row is not deleted.
        EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), r.Nfcod),
                  QStringLiteral("EX"));
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvprocod = :0 and "
                                         "estmvhistorico = 'CANCELAMENTO DE DEVOLUÇÃO DE CLIENTE "
                                         "SEM DOC CLIENTE' and estmvtipo = 'CANCELAMENTO'"),
                          procod),
                  1);
        // the whole quantity may come back again
        TDevolucaoCliente tudo = Pedido(venda, procod, emb, 10);
        // The lot has to be named again, with the full ten units, because the lot quantities must
        // match the item's.
        if (c.lote)
            tudo.Lotes.push_back({procod, emb, lotecod, 10, 0});
        // Getting 105 again shows that a cancelled return no longer counts against what remains of
        // the sale, and that the 5 of other expenses can be credited once more.
        EXPECT_DOUBLE_EQ(servico.Grava(tudo).Credito, 105);
    }
}

// A return of a coupon sale in the Federal District, the CSTs of a return and the item lines:
// numbered from 2, zero lines leave no row and no movement.
TEST_F(ServicoDevolucaoClienteTest, ItensDaDevolucao)
{
    // CST 50 is paired with 00 for returns, while 51 is given no pair. The update on conflict
    // makes sure rows already present end up with these values.
    ExecutaSQL(QStringLiteral("insert into cst_ipi (cst_ipicod, cst_ipi_devol) values ('50', "
                              "'00'), ('51', null) on conflict (cst_ipicod) do update set "
                              "cst_ipi_devol = excluded.cst_ipi_devol"));
    const int a = Produto(831, {1})[0];
    const int b = Produto(832, {1})[0];
    const int c = Produto(833, {1})[0];
    const int z = Produto(834, {1})[0];
    const int venda = Nota(31);
    ItemVenda(venda, 1, 831, a, 2, 20);
    ItemVenda(venda, 2, 832, b, 2, 20);
    ItemVenda(venda, 3, 833, c, 2, 20);
    ItemVenda(venda, 4, 834, z, 2, 20);
    ExecutaSQL(QStringLiteral("update nfi set nficstipicod = case nfiseq when 1 then '50' when 2 "
                              "then '51' end, nfivlicmsst = 6, nfibcicmsst = 30, nfialiqicmsst = "
                              "18, nfifcpvlqicmsst = 1.25, nfifcpaliqicmsst = 2 where nfinfcod = "
                              ":0"),
               venda);
    // the sale's loading travels with its returns
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (3101, :0, "
                              "'FT'), (3102, :0, 'FT')"),
               Empresa);
    // The two loading codes are different on purpose, so that swapping them on the return would
    // show.
    ExecutaSQL(QStringLiteral("update nf set nfcarcod = 3101, nfcarcodorig = 3102, nfordcar = 7 "
                              "where nfcod = :0"),
               venda);
    TDevolucaoCliente d = Pedido(venda, 831, a, 1);
    d.Itens.push_back({832, b, 1, 0, 0});
    // The line of zero units sits between two real ones, so a gap in the numbering would be
    // visible if it used up a number.
    d.Itens.push_back({834, z, 0, 0, 0});
    d.Itens.push_back({833, c, 2, 0, 0});
    const TDevolucaoGravada gravada = servico.Grava(d);
    const int nfcod = gravada.Nfcod;
    // ST and FCP-ST scaled like the other values (1.25 of 2 units: 0.62, halves to even, then the
    // rest 0.63)
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiprocod || ':' || nfiseq || ':' || "
                                   "coalesce(nficstipicod, '-') || ':' || nfivlicmsst || ':' || "
                                   "nfivloutrasdesp || ':' || nfifcpvlqicmsst || ':' || "
                                   "nfifcpaliqicmsst, ' ' order by nfiseq) from nfi where nfinfcod "
                                   "= :0"),
                    nfcod),
              QStringLiteral("831:2:00:3.0000:0.0000:0.6200:2 832:3:99:3.0000:0.0000:0.6200:2 "
                             "833:4:-:6.0000:0.0000:1.2500:2"));
    // The header is 40 of goods, 12 of ST and 2.49 of FCP-ST (0.62 + 0.62 + 1.25), which makes
    // 54.49.
    EXPECT_EQ(Texto(QStringLiteral("select nfvl || ' ' || nfcarcod || ' ' || nfcarcodorig || ' ' "
                                   "|| nfordcar from nf where nfcod = :0"),
                    nfcod),
              QStringLiteral("54.49 3101 3102 7"));
    EXPECT_DOUBLE_EQ(gravada.Credito, 54.49);
    // the rest of the first item: the FCP-ST left over, so the shares add up
    const TDevolucaoGravada resto = servico.Grava(Pedido(venda, 831, a, 1));
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select nfifcpvlqicmsst from nfi where nfinfcod = :0"), resto.Nfcod),
        0.63);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvprocod = 834")), 0);
    // Movements carry the invoice number, not its nfcod, hence the inner query. Three movements
    // match the three lines with a quantity.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvdoccod = :0"),
                      Inteiro(QStringLiteral("select nfnum from nf where nfcod = :0"), nfcod)),
              3);

    // A client in the Federal District: no ST, its value as other expenses.
    ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (5300108, "
                              "'BRASILIA', 'DF') on conflict do nothing"));
    // The client's municipality is what places it in the Federal District, so it is changed after
    // the first two returns, which expect the ordinary ST treatment.
    ExecutaSQL(QStringLiteral("update par set parmuncod = 5300108 where parcod = :0"), Cliente);
    // Product 834 still has both of its units, because the earlier line of zero took nothing.
    const TDevolucaoGravada df = servico.Grava(Pedido(venda, 834, z, 1));
    // The ST share of 3 moves to other expenses and the header is 10 + 3 = 13. The FCP-ST is
    // zeroed and not moved, otherwise the total would be 13.62.
    EXPECT_EQ(Texto(QStringLiteral("select nfivlicmsst || ':' || nfibcicmsst || ':' || "
                                   "coalesce(nfialiqicmsst, 0) || ':' || nfivloutrasdesp || ':' || "
                                   "nfifcpvlqicmsst || ':' || nfifcpaliqicmsst || ':' || nfvl "
                                   "from nfi join nf on nfcod = nfinfcod where nfcod = :0"),
                    df.Nfcod),
              QStringLiteral("0.0000:0.0000:0:3.0000:0.0000:0:13.00"));
    // The client is shared by the fixtures, so its municipality is taken off again once the case
    // is checked.
    ExecutaSQL(QStringLiteral("update par set parmuncod = null where parcod = :0"), Cliente);
}

// The credit a return gave (its value and the sale's other expenses) partly used on the sale:
// the cancellation is refused with the warning and nothing moves.
TEST_F(ServicoDevolucaoClienteTest, CreditoUsadoRecusaOCancelamento)
{
    const int emb = Produto(891, {1})[0];
    const int venda = Nota(91);
    ItemVenda(venda, 1, 891, emb, 10, 100);
    ExecutaSQL(QStringLiteral("update nf set nfvloutrasdesp = 5 where nfcod = :0"), venda);
    const int nfcod = servico.Grava(Pedido(venda, 891, emb, 10)).Nfcod;
    // The return gave 105, and leaving 104.99 means one cent has been used. That is the smallest
    // amount that makes the cancellation impossible.
    ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = 104.99 where nfcod = :0"), venda);
    Responde(QStringLiteral("Vl Nota Fiscal    : 105,00"));
    // This refusal comes back as false after a warning, unlike the others here, which throw.
    EXPECT_FALSE(servico.Cancela(nfcod));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod),
              QStringLiteral("FT"));
    // The stock is the initial 1000 plus the ten returned, so the cancellation has taken nothing
    // out.
    EXPECT_DOUBLE_EQ(Estoque(891), 1010);
    EXPECT_DOUBLE_EQ(Credito(venda), 104.99);
}

// An own-issue return that went out as an NF-e is cancelled only after the authority: the
// refusal of f_cancelar_nf in its own words, nothing moved.
TEST_F(ServicoDevolucaoClienteTest, NFeDaDevolucaoSoDepoisDaReceita)
{
    const int emb = Produto(892, {1})[0];
    const int venda = Nota(92);
    ItemVenda(venda, 1, 892, emb, 10, 100);
    const int nfcod = servico.Grava(Pedido(venda, 892, emb, 4)).Nfcod;
    // Switched on after the return is saved, so the setting affects the cancellation and not the
    // save.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
               Empresa);
    try {
        servico.Cancela(nfcod);
        ADD_FAILURE() << "cancelled";
    } catch (const Exception &e) {
        // The beginning of the message is enough; the rest of the database function's text is left
        // free.
        EXPECT_TRUE(
            TextoExcecao(e).startsWith(QStringLiteral("Essa nota não foi enviada para a receita.")))
            << TextoExcecao(e).toStdString();
    }
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod),
              QStringLiteral("FT"));
    EXPECT_DOUBLE_EQ(Credito(venda), 40);
    EXPECT_DOUBLE_EQ(Estoque(892), 1004);
}

// Each refusal writes nothing and leaves the number sequence as it was.
TEST_F(ServicoDevolucaoClienteTest, RecusasNaoGravamNada)
{
    const int emb = Produto(841, {1})[0];
    const int venda = Nota(41);
    ItemVenda(venda, 1, 841, emb, 10, 100);
    // The second sale of the same product is tied to a lot and exists for the case whose lot
    // quantities do not add up.
    Lote(9041, 841, QStringLiteral("L41"), QStringLiteral("2030-01-01"), 50);
    const int vendaLote = Nota(42);
    ItemVenda(vendaLote, 1, 841, emb, 10, 100);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteuvemult, nfiloteqtde) values "
                              "(:0, 1, 9041, 841, :1, 1, 10)"),
               VarArrayOf({vendaLote, emb}));
    const int vendaG = Nota(43, VendaG);
    ItemVenda(vendaG, 1, 841, emb, 10, 100);
    const int vendaC = Nota(44, VendaC);
    ItemVenda(vendaC, 1, 841, emb, 10, 100);
    // Number 77 in series 2 is already taken here, which is what the repeated-number case runs
    // into.
    const int existente = Nota(77);
    ExecutaSQL(QStringLiteral("update nf set nfserie = '2' where nfcod = :0"), existente);

    using TAjuste = std::function<void(TDevolucaoCliente &)>;
    // The four numbers are captured by value because the returned function is called long after
    // this lambda has ended. Typed and key values are separate so that each can disagree: 78
    // against 77 for the number, 3 against 2 for the series.
    const auto terceiros = [](int serie, int numero, int chaveSerie, int chaveNumero) {
        return TAjuste([=](TDevolucaoCliente &d) {
            d.Operacao = DevolucaoTerceiros;
            d.Chave = ChaveDevolucao(chaveSerie, chaveNumero);
            d.Numero = numero;
            d.Serie = QString::number(serie);
        });
    };
    // Each adjustment spoils one thing in a request that is otherwise good. The case without a
    // layout must stay last, because it deletes the layout from the database and own-issue cases
    // after it would meet that refusal instead of their own.
    const struct
    {
        const char *nome;
        TAjuste ajuste;
        const char *texto; // nullptr: the clerk said No
    } casos[] = {
        {"operacao", [](TDevolucaoCliente &d) { d.Operacao = 0; },
         "Informe a operação da nota fiscal de devolução."},
        {"motivo", [](TDevolucaoCliente &d) { d.Motivo = 0; }, "Informe o Motivo da Devolução"},
        {"sem quantidade", [](TDevolucaoCliente &d) { d.Itens[0].Qtde = 0; },
         "Informe a qtde devolvida do(s) produto(s)."},
        {"venda G", [vendaG](TDevolucaoCliente &d) { d.Venda = vendaG; },
         "Esta operação não é compatível com a devolução parcial."},
        {"respondeu Nao", [vendaC](TDevolucaoCliente &d) { d.Venda = vendaC; }, nullptr},
        {"terceiros sem chave", [](TDevolucaoCliente &d) { d.Operacao = DevolucaoTerceiros; },
         "Operação com emissão de terceiros deve ter uma chave informada."},
        {"propria com chave", [](TDevolucaoCliente &d) { d.Chave = ChaveDevolucao(1, 5); },
         "Operação com emissão própria não deve ter uma chave informada."},
        {"chave invalida",
         [](TDevolucaoCliente &d) {
             // Four digits are present, so the missing-key check is passed and the validity check
             // answers.
             d.Operacao = DevolucaoTerceiros;
             d.Chave = QStringLiteral("1234");
         },
         "Chave da nota fiscal de devolução inválida."},
        {"numero", terceiros(2, 78, 2, 77),
         "Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na "
         "chave  :77\r\nNúmero da Nota informado :78"},
        {"serie", terceiros(3, 77, 2, 77),
         "Série da Nota na chave diferente da série informada.\r\nSérie na chave  :2\r\nSérie "
         "informada :3"},
        {"lotes",
         [vendaLote](TDevolucaoCliente &d) {
             d.Venda = vendaLote;
             // The lot accounts for 3 units while the item returns 4, and the message reports both
             // figures.
             d.Lotes.push_back({841, d.Itens[0].Embalagem, 9041, 3, 0});
         },
         " A quantitdade devolvida do produto está inferior às somas das quantidades devolvidas "
         "nos lotes. \r\n Produto : 841\r\n Quantidade devolvida calculada nos lotes  : 3\r\n "
         "Quantidade devolvida no item : 4"},
        {"numero do cliente repetido", terceiros(2, 77, 2, 77), "Nota fiscal já cadastrada."},
        {"acima do restante", [](TDevolucaoCliente &d) { d.Itens[0].Qtde = 11; },
         "Não se pode devolver mais do que a quantidade restante a ser devolvida."},
        {"sem layout",
         [](TDevolucaoCliente &) {
             ExecutaSQL(QStringLiteral("delete from eol where eolopnfcod = :0"), DevolucaoCliente);
         },
         "Não foi encontrado um layout para esta operação 7201 - DEVOLUCAO que esteja associado "
         "à empresa.\r\nContate o suporte técnico."},
    };
    // Both baselines are read once before the loop, so a trace left by any case also fails the
    // ones after it.
    const int sequencia = Inteiro(QStringLiteral("select elnfnum from el"));
    const int movimentos = Inteiro(QStringLiteral("select count(*) from estmv"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TDevolucaoCliente d = Pedido(venda, 841, emb, 4);
        c.ajuste(d);
        if (!c.texto)
            Responde(QStringLiteral("Deseja continuar mesmo assim?"), mrNo);
        // EAbort has its own handler ahead of Exception because a clerk's No is a silent stop with
        // no text to compare; it is right just for the case whose text is null.
        try {
            servico.Grava(d);
            ADD_FAILURE() << "saved";
        } catch (const EAbort &) {
            EXPECT_EQ(c.texto, nullptr);
        } catch (const Exception &e) {
            EXPECT_EQ(TextoExcecao(e), QString::fromUtf8(c.texto ? c.texto : ""));
        }
        EXPECT_FALSE(dbvux().InTransaction());
        // Counts returns of any sale, since the cases change which sale they refer to.
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod is not "
                                         "null")),
                  0);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), movimentos);
        EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), sequencia);
    }
}

// Two stations typing one client number: the second insert meets the number index and reads
// the screen's text.
TEST_F(ServicoDevolucaoClienteTest, NumeroDoClienteRepetidoNoIndice)
{
    // The service takes no part: the invoice is inserted directly, so the text can only come from
    // the database's refusal of the second row.
    Nota(96);
    try {
        Nota(96);
        ADD_FAILURE() << "stored twice";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoExcecao(e), QStringLiteral("Nota fiscal já cadastrada."));
    }
}

// A failure after the number was drawn (a product without a stock row) rolls everything back,
// the number with it.
TEST_F(ServicoDevolucaoClienteTest, FalhaDepoisDoNumeroDevolveONumero)
{
    const int emb = Produto(851, {1})[0];
    const int venda = Nota(51);
    ItemVenda(venda, 1, 851, emb, 10, 100);
    // Without a stock row the save passes the request's checks and breaks when it comes to the
    // stock, which is late enough for a number to have been drawn.
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 851"));
    EXPECT_THROW(servico.Grava(Pedido(venda, 851, emb, 1)), Exception);
    EXPECT_FALSE(dbvux().InTransaction());
    // 500 is the value from SetUp, so the drawn 501 has been given back and the next return will
    // use it.
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 500);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0"), venda), 0);
    EXPECT_DOUBLE_EQ(Credito(venda), 0);
}

// ---------------------------------------------------------------- two workstations at once

// A workstation of the tests below (run by them): saves or cancels as its environment says.
TEST(DevolucaoEstacao, Estacao)
{
    // In an ordinary run no database is named and the test is skipped. It has no fixture, so it
    // prepares dialogs, connection and session itself, and seeds nothing: the data belongs to the
    // launching test.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency tests, run by them";
    TScriptedDialogs dialogs;
    // Dialog failures are not reported in this process; the launching test judges the station by
    // the text sent back at the end.
    dialogs.OnFailure = [](const QString &) {};
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(7001);
    Sessao.CodigoUsuario = 7003;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString modo = env.value(QStringLiteral("ORVALEK_ESTACAO_MODO"));
    // A variable that was not given reads as 0. The cancelling mode, for example, receives no sale
    // or product and does not use them.
    const int venda = env.value(QStringLiteral("ORVALEK_ESTACAO_VENDA")).toInt();
    const int produto = env.value(QStringLiteral("ORVALEK_ESTACAO_PRODUTO")).toInt();
    const int embalagem = env.value(QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM")).toInt();
    TServicoDevolucaoCliente servico;
    TDevolucaoCliente d;
    d.Venda = venda;
    d.Operacao = DevolucaoCliente;
    d.Motivo = MotivoDevolucaoCliente;
    d.Titulo = QStringLiteral("DEVOLUÇÃO DE CLIENTE");
    QString resultado = QStringLiteral("OK");
    // Waits after the connection and the request are ready, so that what the stations do at the
    // same moment is the save or the cancellation and not their start-up.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraDevolucao);
    try {
        if (modo == QLatin1String("seis")) {
            d.Itens.push_back({produto, embalagem, 6, 0, 0});
            servico.Grava(d);
        } else if (modo == QLatin1String("cancela")) {
            servico.Cancela(env.value(QStringLiteral("ORVALEK_ESTACAO_DEVOLUCAO")).toInt());
        } else {
            // 50 returns of one unit, every fifth of a product without a stock row (refused
            // after its number was drawn)
            const int semEstoque = env.value(QStringLiteral("ORVALEK_ESTACAO_SEM_ESTOQUE")).toInt();
            const int embalagemSem =
                env.value(QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM_SEM")).toInt();
            // The refused turns are those where i leaves remainder 4 on division by 5, from 4 to
            // 49. That makes ten refusals and forty saves per station, spread through the run so
            // that returned numbers mix with the other station's draws.
            resultado = estacoes_teste::SerieDeGravacoes(50, [&](int i) {
                d.Itens = {i % 5 == 4 ? TItemDevolucaoCliente{semEstoque, embalagemSem, 1, 0, 0}
                                      : TItemDevolucaoCliente{produto, embalagem, 1, 0, 0}};
                return servico.Grava(d).Numero;
            });
        }
    } catch (const Exception &e) {
        // The message becomes the station's result, which is how the launching test learns which
        // refusal the losing station received.
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

class DevolucaoConcorrenteTest : public ServicoDevolucaoClienteTest
{
protected:
    // Which station finishes first is not fixed, so the results are sorted. The refusal texts
    // begin with N or E and come before OK, which lets the tests read the refusal at index 0.
    QStringList Estacoes(const QList<QMap<QString, QString>> &ambientes)
    {
        QStringList r = estacoes_teste::RodaEstacoes(QStringLiteral("DevolucaoEstacao.Estacao"),
                                                     BarreiraDevolucao, ambientes);
        r.sort();
        return r;
    }
};

// Either request fits the ten units alone, but together they are twelve. If both stations read the
// remainder before either had written, both would save; one refusal shows that the second saw the
// first.
TEST_F(DevolucaoConcorrenteTest, SeisESeisDeDez)
{
    const int emb = Produto(861, {1})[0];
    const int venda = Nota(61);
    ItemVenda(venda, 1, 861, emb, 10, 100);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_MODO"), QStringLiteral("seis")},
        {QStringLiteral("ORVALEK_ESTACAO_VENDA"), QString::number(venda)},
        {QStringLiteral("ORVALEK_ESTACAO_PRODUTO"), QStringLiteral("861")},
        {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM"), QString::number(emb)}};
    const QStringList r = Estacoes({ambiente, ambiente});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("Não se pode devolver mais do que a quantidade restante a ser "
                                   "devolvida."));
    EXPECT_EQ(r[1], QStringLiteral("OK"));
    // Quantity and credit are checked on top of the replies, as a reply of OK and a refusal would
    // not reveal a half-written second return.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfiqtde) from nfi join nf on nfcod = "
                                           "nfinfcod where nfdevolnfcod = :0"),
                            venda),
                     6);
    EXPECT_DOUBLE_EQ(Credito(venda), 60);
}

TEST_F(DevolucaoConcorrenteTest, NumerosDistintosESemLacunas)
{
    const int emb = Produto(871, {1})[0];
    const int semEstoque = Produto(872, {1})[0];
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 872"));
    const int venda = Nota(71);
    // A thousand units are far more than the stations can return, so no save is refused for
    // quantity and the planned failures are the ones without stock.
    ItemVenda(venda, 1, 871, emb, 1000, 1000);
    ItemVenda(venda, 2, 872, semEstoque, 1000, 1000);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_MODO"), QStringLiteral("serie")},
        {QStringLiteral("ORVALEK_ESTACAO_VENDA"), QString::number(venda)},
        {QStringLiteral("ORVALEK_ESTACAO_PRODUTO"), QStringLiteral("871")},
        {QStringLiteral("ORVALEK_ESTACAO_SEM_ESTOQUE"), QStringLiteral("872")},
        {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM_SEM"), QString::number(semEstoque)},
        {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM"), QString::number(emb)}};
    const QStringList r = Estacoes({ambiente, ambiente});
    ASSERT_EQ(r.size(), 2);
    // Two stations with forty saves each give 80 numbers, 501 to 580, and ten refusals per
    // station. A refused save that kept its number would leave a gap and push the last one beyond
    // 580.
    estacoes_teste::ConfereNumerosSemLacunas(r, 10, 501, 580);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 580);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0"), venda),
              80);
}

TEST_F(DevolucaoConcorrenteTest, CanceladaDuasVezesAoMesmoTempo)
{
    const int emb = Produto(881, {1})[0];
    const int venda = Nota(81);
    ItemVenda(venda, 1, 881, emb, 10, 100);
    // The return is saved before the stations start, so both are given the same nfcod to cancel.
    const int nfcod = servico.Grava(Pedido(venda, 881, emb, 4)).Nfcod;
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_MODO"), QStringLiteral("cancela")},
        {QStringLiteral("ORVALEK_ESTACAO_DEVOLUCAO"), QString::number(nfcod)}};
    const QStringList r = Estacoes({ambiente, ambiente});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("Esta nota fical já está cancelada"));
    EXPECT_EQ(r[1], QStringLiteral("OK"));
    // Four units went in and must come out once. A second reversal would leave 996 here, and two
    // movements in the count below.
    EXPECT_DOUBLE_EQ(Estoque(881), 1000);
    EXPECT_DOUBLE_EQ(Credito(venda), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvprocod = 881 and "
                                     "estmvtipo = 'CANCELAMENTO'")),
              1);
}

} // namespace
