// Saving a delivery of a future sale through TServicoEntregaVendaFutura: the shares of the
// sale's values, the items and header, the refusals that write nothing, the stock held for the
// client with stock and lots and their return on cancellation, and two workstations at once.
#include "VendaFuturaTestSupport.h"
#include "core/tests/EstacaoTestSupport.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QProcessEnvironment>

using namespace faturamento_teste;

namespace {

// The number both sides of the concurrency tests must share: the workstations wait on it in
// EsperaBarreira, and Estacoes passes it to RodaEstacoes. With different numbers the two would not
// meet.
constexpr int BarreiraEntrega = 918802;

using ServicoEntregaVendaFuturaTest = VendaFuturaTest;

// One of three units of 100.00 three times: 33.33, 33.33 and 33.34, then nothing left; 3 of
// 10: 30.00. Freight and discount are shared alike, so the three deliveries add up to the sale
// item with its freight and discount.
TEST_F(ServicoEntregaVendaFuturaTest, PartesDaVendaSomamOValor)
{
    const int a = Produto(901, {1})[0];
    const int b = Produto(902, {1})[0];
    const int venda = VendaF(11);
    ItemVenda(venda, 1, 901, a, 3, 100);
    ItemVenda(venda, 2, 902, b, 10, 100);
    // 10 / 3 gives 3.33, 3.33 and a last 3.34; 4 / 3 gives 1.33, 1.33 and 1.34. Neither divides
    // evenly, so the last delivery has to take the remainder in these columns too.
    ExecutaSQL(QStringLiteral("update nfi set nfivlfrete = 10, nfivldesc = 4 where nfinfcod = :0 "
                              "and nfiseq = 1"),
               venda);
    // Delivered first, from the same sale but another item, so the thirds below also show that
    // what is left is counted item by item. Its header is excluded from the sum further down.
    const TEntregaGravada dez = servico.Grava(Pedido(venda, 902, b, 3));
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfivl from nfi where nfinfcod = :0"), dez.Nfcod),
                     30);
    QStringList valores;
    for (int i = 0; i < 3; ++i) {
        const TEntregaGravada r = servico.Grava(Pedido(venda, 901, a, 1));
        // Compared as text so that the stored scale is checked along with the value: four decimals
        // in the item, two in the header. The header is item plus freight less discount: 33.33 +
        // 3.33 - 1.33 = 35.33, and 33.34 + 3.34 - 1.34 = 35.34 for the last.
        valores << Texto(QStringLiteral("select i.nfivl || ' ' || i.nfivlfrete || ' ' || "
                                        "i.nfivldesc || ' ' || n.nfvl from nfi i join nf n on "
                                        "n.nfcod = i.nfinfcod where i.nfinfcod = :0"),
                         r.Nfcod);
    }
    EXPECT_EQ(valores, (QStringList{QStringLiteral("33.3300 3.3300 1.3300 35.33"),
                                    QStringLiteral("33.3300 3.3300 1.3300 35.33"),
                                    QStringLiteral("33.3400 3.3400 1.3400 35.34")}));
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfvl) from nf where nfvendfutnfcod = :0 "
                                           "and nfcod <> :1"),
                            VarArrayOf({venda, dez.Nfcod})),
                     100 + 10 - 4);
    try {
        servico.Grava(Pedido(venda, 901, a, 1));
        ADD_FAILURE() << "a fourth unit was delivered";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoExcecao(e), QStringLiteral("Não se pode entregar mais do que a quantidade "
                                                  "restante a ser vendida."));
    }
}

// The items and header of a delivery: zero lines dropped, the rest numbered 1..n; CST "102"
// for an item without one; IPI's return CST (none, mapped, "99"); ST by the client's state;
// the sale's link, the number from the operation's sequence, the NF-e row, totals and weights.
TEST_F(ServicoEntregaVendaFuturaTest, ItensECabecalhoDaEntrega)
{
    // '50' has a return CST and '51' has none, which gives the mapped case and the "99" case. The
    // upsert forces these values even where the codes already exist.
    ExecutaSQL(QStringLiteral("insert into cst_ipi (cst_ipicod, cst_ipi_devol) values ('50', "
                              "'00'), ('51', null) on conflict (cst_ipicod) do update set "
                              "cst_ipi_devol = excluded.cst_ipi_devol"));
    ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (5300108, "
                              "'BRASILIA', 'DF'), (5208707, 'GOIANIA', 'GO') on conflict do "
                              "nothing"));
    // The same delivery for a client in DF and in GO. The sale's ST of 12 on 2 units gives 6 for
    // one unit: for DF it goes to other expenses with a rate of 0, for GO it stays as ST at 18.
    // The total is the same either way: 3 x 10 + 3 x 6 = 48.
    const struct
    {
        const char *uf;
        int municipio;
        const char *itens; // seq:cst:ipi cst:aliq st:st:other expenses
        const char *cabecalho;
    } casos[] = {
        {"DF", 5300108, "1:102:00:0:0.0000:6.0000 2:040:99:0:0.0000:6.0000 3:102:-:0:0.0000:6.0000",
         "301 48.00 0.0000 18.0000 1"},
        {"GO", 5208707,
         "1:102:00:18:6.0000:0.0000 2:040:99:18:6.0000:0.0000 3:102:-:18:6.0000:0.0000",
         "302 48.00 18.0000 0.0000 1"},
    };
    int n = 20;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.uf);
        ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = :1"),
                   VarArrayOf({c.municipio, Cliente}));
        // Taken before VendaF advances `n`, which keeps the products of the two cases apart: 1101
        // to 1104 for sale 20, then 1111 to 1114 for sale 21.
        const int base = 900 + 10 * n; // products base+1 … base+4
        std::vector<int> e;
        for (int k = 1; k <= 4; ++k)
            e.push_back(Produto(base + k, {1})[0]);
        // Two of the three delivered products get a gross weight of 0.5, and one unit of each
        // leaves, hence the weight of 1 in the expected header.
        ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = 0.5, uvepesoliq = 0.25 "
                                  "where uveprocod in (:0, :1)"),
                   VarArrayOf({base + 2, base + 3}));
        const int venda = VendaF(n++);
        for (int k = 0; k < 4; ++k)
            ItemVenda(venda, k + 1, base + 1 + k, e[k], 2, 20);
        // A CASE without ELSE yields null, so just item 3 keeps a CST of its own and items 1 and 4
        // have no IPI CST. The nulls are what make the delivery fall back to "102" and leave the
        // IPI CST empty.
        ExecutaSQL(QStringLiteral("update nfi set nficstcod = case nfiseq when 3 then '040' end, "
                                  "nficstipicod = case nfiseq when 2 then '50' when 3 then '51' "
                                  "end, nfivlicmsst = 12, nfibcicmsst = 40, nfialiqicmsst = 18 "
                                  "where nfinfcod = :0"),
                   venda);
        TEntregaVendaFutura d = Pedido(venda, base + 1, e[0], 0);
        for (int k = 1; k < 4; ++k)
            d.Itens.push_back({base + 1 + k, e[k], 1});
        d.Observacao = QStringLiteral("OBS");
        const TEntregaGravada r = servico.Grava(d);
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiseq || ':' || nficstcod || ':' || "
                                       "coalesce(nficstipicod, '-') || ':' || nfialiqicmsst || "
                                       "':' || nfivlicmsst || ':' || nfivloutrasdesp, ' ' order by "
                                       "nfiseq) from nfi where nfinfcod = :0"),
                        r.Nfcod),
                  QString::fromLatin1(c.itens));
        EXPECT_EQ(Texto(QStringLiteral("select nfnum || ' ' || nfvl || ' ' || nfvlicmsst || ' ' "
                                       "|| nfvloutrasdesp || ' ' || nfpesobruto from nf where "
                                       "nfcod = :0"),
                        r.Nfcod),
                  QString::fromLatin1(c.cabecalho));
        // `n` was advanced when the sale was created, so its number is n - 1. The distinct CFOPs
        // are joined in one text, so a line with a CFOP other than 5117 would show up here.
        EXPECT_EQ(Texto(QStringLiteral("select nfvendfutnfcod || ' ' || nfvendfutnum || ' ' || "
                                       "nfopnfcod || ' ' || nfmodelo || ' ' || nftipoemissao || ' "
                                       "' || nfobs || ' ' || (select count(*) from nfe where "
                                       "nfenfcod = nfcod) || ' ' || (select string_agg(distinct "
                                       "nficfopcod::text, ',') from nfi where nfinfcod = nfcod) "
                                       "from nf where nfcod = :0"),
                        r.Nfcod),
                  QStringLiteral("%1 %2 7403 55 P OBS 1 5117").arg(venda).arg(n - 1));
        // The dropped line must not have moved stock either.
        EXPECT_EQ(
            Inteiro(QStringLiteral("select count(*) from estmv where estmvprocod = :0"), base + 1),
            0);
    }
}

// A coupon sale ("CF") is delivered to the company itself, which holds no client stock: the
// delivery and its cancellation leave the client stock alone.
TEST_F(ServicoEntregaVendaFuturaTest, CupomFiscalEntregueAEmpresa)
{
    Operacao(7405, "S", "GC", "opnfusaentregafutura = 'S', opnfesp = 'CF'");
    const int a = Produto(921, {1})[0];
    const int venda = VendaF(31, 7405);
    ItemVenda(venda, 1, 921, a, 5, 50);
    const TEntregaGravada r = servico.Grava(Pedido(venda, 921, a, 2));
    EXPECT_EQ(Inteiro(QStringLiteral("select nfparcod from nf where nfcod = :0"), r.Nfcod),
              Empresa);
    // Counted over the whole table, so a row written for the company would be caught as well as
    // one for the client.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estcli")), 0);
    EXPECT_DOUBLE_EQ(Estoque(921), 998);
    // The manager is given the delivery's nfcod and a reason, and Validar is called before
    // Cancelar. The 2 units go back to the product's stock, 998 to 1000, without a client stock
    // row being created on the way.
    TGerenteCancelamentoNotaFiscal g(r.Nfcod, QStringLiteral("CUPOM"));
    g.Validar();
    EXPECT_TRUE(g.Cancelar());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estcli")), 0);
    EXPECT_DOUBLE_EQ(Estoque(921), 1000);
}

// Refusals: each leaves nothing written and the sequence as it was.
TEST_F(ServicoEntregaVendaFuturaTest, RecusasNaoGravamNada)
{
    const int a = Produto(931, {1})[0];
    const int sem = Produto(932, {1})[0];
    // Without its stock row the product fails at the stock movement, which comes after the number
    // was drawn and the delivery's rows were written. This case therefore shows that the rollback
    // reaches both the rows and the sequence.
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 932"));
    Lote(9311, 931, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 50);
    const int venda = VendaF(41);
    const int vendaG = VendaF(42, VendaFuturaG);
    ItemVenda(venda, 1, 931, a, 10, 100);
    ItemVenda(venda, 2, 932, sem, 10, 100);
    ItemVenda(vendaG, 1, 931, a, 10, 100);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteuvemult, nfiloteqtde) values "
                              "(:0, 1, 9311, 931, :1, 1, 10)"),
               VarArrayOf({venda, a}));
    // The two preparations damage shared data and are not undone, so the cases that use them stand
    // last. This one runs when the layouts are already gone, and still expects the CFOP message:
    // the missing CFOP has to be reported ahead of the missing layout.
    const auto semCFOP = [&] {
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = null where nfinfcod = :0"), venda);
    };
    const auto semLayout = [&] { ExecutaSQL(QStringLiteral("delete from eol")); };
    const struct
    {
        const char *nome;
        TEntregaVendaFutura entrega;
        std::function<void()> prepara;
        // Compared with endsWith, so what precedes this text in the message is left free.
        QString texto; // the end of the message
    } casos[] = {
        {"sem operação", Pedido(venda, 931, a, 1, 0), nullptr,
         QStringLiteral("Informe a operação da nota fiscal de venda futura.")},
        {"sem quantidade", Pedido(venda, 931, a, 0), nullptr,
         QStringLiteral("Informe a qtde do(s) produto(s).")},
        {"venda G, entrega GC", Pedido(vendaG, 931, a, 1), nullptr,
         QStringLiteral("Esta operação não é compatível com a venda futura parcial.")},
        {"lotes a menos",
         [&] {
             // One unit in lots against two of the item. Lots that are given have to add up to the
             // item's quantity; other cases here name no lot at all and are not stopped by this
             // check.
             auto e = Pedido(venda, 931, a, 2);
             e.Lotes.push_back({931, a, 9311, 1});
             return e;
         }(),
         nullptr, QStringLiteral("Quantidade devolvida no item : 2")},
        {"lote além do restante",
         [&] {
             // The lots add up to 6 + 5 = 11 and the item is raised to 11 as well, so the lot sum
             // is in order and the refusal has to come from the 10 units left to deliver.
             auto e = Pedido(venda, 931, a, 10);
             e.Lotes.push_back({931, a, 9311, 6});
             e.Lotes.push_back({931, a, 9311, 5});
             e.Itens[0].Qtde = 11;
             return e;
         }(),
         nullptr,
         QStringLiteral("Não se pode entregar mais do que a quantidade restante a ser "
                        "vendida.")},
        {"sem estoque (depois do número)", Pedido(venda, 932, sem, 1), nullptr, QString()},
        {"sem layout", Pedido(venda, 931, a, 1), semLayout,
         QStringLiteral("7403 - REMESSA que esteja associado à empresa.\r\nContate o suporte "
                        "técnico.")},
        {"sem CFOP", Pedido(venda, 931, a, 1), semCFOP,
         QStringLiteral("verificar se CFOP de Devolução foi informado no cadastro de CFOP.\r\n")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Run just before its own case, and not when the table is built, so the earlier cases
        // still find the data whole.
        if (c.prepara)
            c.prepara();
        try {
            servico.Grava(c.entrega);
            ADD_FAILURE() << "saved";
        } catch (const Exception &e) {
            EXPECT_TRUE(TextoExcecao(e).endsWith(c.texto)) << TextoExcecao(e).toStdString();
        }
        EXPECT_FALSE(dbvux().InTransaction());
        // 300 is the last number used, so a refusal that kept its number would leave 301 here. The
        // cases share one database: something left behind by one of them would also fail the
        // checks of those that follow.
        EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 300);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfvendfutnfcod is not "
                                         "null")),
                  0);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estcli")), 0);
    }
}

// The stock held for the client (a row of 10, and none) lowered by the delivery with stock and
// lots; cancelling the delivery through the cancellation manager brings every quantity back;
// after it, the whole item may be delivered again.
TEST_F(ServicoEntregaVendaFuturaTest, EstoqueDoClienteEstoqueELotesECancelamento)
{
    // Three starting points for the client's stock: 10, a row with no quantity, and no row. The
    // last two count as 0, so a delivery of 4 gives 6, -4 and -4, and the cancellation has to
    // return to 10, 0 and 0.
    const struct
    {
        const char *nome;
        bool linha;
        Variant inicial;
    } casos[] = {{"com linha", true, Variant(10)},
                 {"linha vazia", true, Variant::Null()},
                 {"sem linha", false, Variant()}};
    int n = 50;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Product and lot codes come from `n` before VendaF advances it: 990 and 9450 for the
        // first case, 991 and 9451 for the next. Each case so starts with stock and movements of
        // its own.
        const int procod = 940 + n;
        const int lotecod = 9400 + n;
        const int emb = Produto(procod, {1})[0];
        Lote(lotecod, procod, QStringLiteral("L%1").arg(n), QStringLiteral("2030-01-01"), 50);
        // The row names estcliuvessegcod but not estcliuvecod; the delivery is expected to leave
        // the two equal, as checked below.
        if (c.linha)
            ExecutaSQL(QStringLiteral("insert into estcli (estcliparcod, estcliprocod, "
                                      "estcliuvessegcod, estcliest) values (:0, :1, :2, :3)"),
                       VarArrayOf({Cliente, procod, emb, c.inicial}));
        const int venda = VendaF(n++);
        ItemVenda(venda, 1, procod, emb, 10, 100);
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                  "nfilotelotecod, nfiloteprocod, nfiloteuvecod, nfiloteuvemult, "
                                  "nfiloteqtde) values (:0, 1, :1, :2, :3, 1, 10)"),
                   VarArrayOf({venda, lotecod, procod, emb}));
        // Read before saving: both the lowered and the restored quantity are measured against it,
        // which lets one set of checks serve the three cases.
        const double antesCli = EstoqueCliente(procod);
        TEntregaVendaFutura d = Pedido(venda, procod, emb, 4);
        d.Lotes.push_back({procod, emb, lotecod, 4});
        const TEntregaGravada r = servico.Grava(d);
        EXPECT_DOUBLE_EQ(EstoqueCliente(procod), antesCli - 4);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estcli where estcliprocod = :0 and "
                                         "estcliuvecod = estcliuvessegcod"),
                          procod),
                  1);
        EXPECT_DOUBLE_EQ(Estoque(procod), 996);
        EXPECT_DOUBLE_EQ(EstoqueLote(lotecod), 46);
        // DISTINCT folds equal movements into one text, so a movement with another history, type
        // or routine would appear as a second entry after a ";". The routine is the title carried
        // by the delivery.
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct estmvhistorico || '/' || "
                                       "estmvtipo || '/' || estmvrotina, ';') from estmv where "
                                       "estmvprocod = :0"),
                        procod),
                  QStringLiteral("LANCAMENTO DE VENDA FUTURA/ENTREGA FUTURA/ENTREGA DE VENDA "
                                 "FUTURA [v21.01.04.01]"));
        EXPECT_EQ(Texto(QStringLiteral("select nfilotenfiseq || ':' || nfiloteqtde from nfilote "
                                       "where nfilotenfcod = :0"),
                        r.Nfcod),
                  QStringLiteral("1:4"));

        TGerenteCancelamentoNotaFiscal g(r.Nfcod, QStringLiteral("ENTREGA ERRADA"));
        g.Validar();
        EXPECT_TRUE(g.Cancelar());
        EXPECT_DOUBLE_EQ(EstoqueCliente(procod), antesCli);
        EXPECT_DOUBLE_EQ(Estoque(procod), 1000);
        EXPECT_DOUBLE_EQ(EstoqueLote(lotecod), 50);
        // the cancelled delivery no longer counts
        d.Itens[0].Qtde = 10;
        d.Lotes[0].Qtde = 10;
        EXPECT_NO_THROW(servico.Grava(d));
    }
}

// ---------------------------------------------------------------- two workstations at once

// A workstation of the tests below (run by them): saves as its environment says.
TEST(EntregaVendaFuturaEstacao, Estacao)
{
    // The database name is found only when the concurrency tests start this program as a
    // workstation. In an ordinary run it is empty and the test is skipped.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency tests, run by them";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    estacoes_teste::ConectaEstacao(banco);
    // The workstation does not inherit the session of the test that started it, so company and
    // user are set here before anything is saved.
    DefineEmpresaSessao(7001);
    Sessao.CodigoUsuario = 7003;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString modo = env.value(QStringLiteral("ORVALEK_ESTACAO_MODO"));
    TEntregaVendaFutura d;
    // toInt gives 0 for a variable that was not set, so a misnamed variable shows up as a refused
    // delivery and not as an error here.
    d.Venda = env.value(QStringLiteral("ORVALEK_ESTACAO_VENDA")).toInt();
    d.Operacao = Entrega;
    const TItemEntregaVendaFutura item{
        env.value(QStringLiteral("ORVALEK_ESTACAO_PRODUTO")).toInt(),
        env.value(QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM")).toInt(), 1};
    TServicoEntregaVendaFutura servico;
    QString resultado = QStringLiteral("OK");
    // Placed after connecting and reading the settings, so the slow start-up is over and the two
    // workstations begin saving together.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraEntrega);
    try {
        if (modo == QLatin1String("seis")) {
            d.Itens = {item};
            d.Itens[0].Qtde = 6;
            servico.Grava(d);
        } else {
            // 50 deliveries of one unit, every fifth of a product without a stock row (refused
            // after its number was drawn)
            const TItemEntregaVendaFutura sem{
                env.value(QStringLiteral("ORVALEK_ESTACAO_SEM_ESTOQUE")).toInt(),
                env.value(QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM_SEM")).toInt(), 1};
            // i % 5 == 4 holds for 4, 9, ... 49: 10 of the 50 attempts are refused and 40 are
            // stored. The refused ones are spread through the series so that a number given back
            // is taken up by a later delivery, of this workstation or the other.
            resultado = estacoes_teste::SerieDeGravacoes(50, [&](int i) {
                d.Itens = {i % 5 == 4 ? sem : item};
                return servico.Grava(d).Numero;
            });
        }
    } catch (const Exception &e) {
        // A refusal is a valid outcome here, not a failure: its text is reported to the test that
        // started the workstation, which decides what was expected.
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

// Runs two workstations with the same settings against one sale and collects what they report.
class EntregaConcorrenteTest : public ServicoEntregaVendaFuturaTest
{
protected:
    QStringList Estacoes(const QMap<QString, QString> &ambiente)
    {
        QStringList r =
            estacoes_teste::RodaEstacoes(QStringLiteral("EntregaVendaFuturaEstacao.Estacao"),
                                         BarreiraEntrega, {ambiente, ambiente});
        // Which workstation finishes or wins is not fixed, so the results are sorted. For six and
        // six, the refusal starting with "N" then comes before "OK".
        r.sort();
        return r;
    }
};

// Two deliveries of 6 fit one by one but not together in 10. The loser has to wait for the sale's
// row, read again what is left, find 4 and be refused; had both read 10 at the start, 12 units
// would have left.
TEST_F(EntregaConcorrenteTest, SeisESeisDeDez)
{
    const int emb = Produto(961, {1})[0];
    const int venda = VendaF(61);
    ItemVenda(venda, 1, 961, emb, 10, 100);
    const QStringList r =
        Estacoes({{QStringLiteral("ORVALEK_ESTACAO_MODO"), QStringLiteral("seis")},
                  {QStringLiteral("ORVALEK_ESTACAO_VENDA"), QString::number(venda)},
                  {QStringLiteral("ORVALEK_ESTACAO_PRODUTO"), QStringLiteral("961")},
                  {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM"), QString::number(emb)}});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("Não se pode entregar mais do que a quantidade restante a ser "
                                   "vendida."));
    EXPECT_EQ(r[1], QStringLiteral("OK"));
    // The reports alone could be wrong, so the stored rows and the client stock are checked too: 6
    // units delivered, not 12.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfiqtde) from nfi join nf on nfcod = "
                                           "nfinfcod where nfvendfutnfcod = :0"),
                            venda),
                     6);
    EXPECT_DOUBLE_EQ(EstoqueCliente(961), -6);
}

TEST_F(EntregaConcorrenteTest, NumerosConsecutivosSemLacunas)
{
    const int emb = Produto(971, {1})[0];
    const int semEstoque = Produto(972, {1})[0];
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 972"));
    const int venda = VendaF(71);
    // 1000 units are far more than the 80 delivered, so what is left to deliver cannot be the
    // cause of a refusal; the missing stock row is.
    ItemVenda(venda, 1, 971, emb, 1000, 1000);
    ItemVenda(venda, 2, 972, semEstoque, 1000, 1000);
    const QStringList r =
        Estacoes({{QStringLiteral("ORVALEK_ESTACAO_MODO"), QStringLiteral("serie")},
                  {QStringLiteral("ORVALEK_ESTACAO_VENDA"), QString::number(venda)},
                  {QStringLiteral("ORVALEK_ESTACAO_PRODUTO"), QStringLiteral("971")},
                  {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM"), QString::number(emb)},
                  {QStringLiteral("ORVALEK_ESTACAO_SEM_ESTOQUE"), QStringLiteral("972")},
                  {QStringLiteral("ORVALEK_ESTACAO_EMBALAGEM_SEM"), QString::number(semEstoque)}});
    ASSERT_EQ(r.size(), 2);
    // 50 attempts less 10 refused leave 40 for each workstation, 80 in all: 301 to 380. A number
    // lost to a refusal would leave a gap, and one drawn twice would repeat.
    estacoes_teste::ConfereNumerosSemLacunas(r, 10, 301, 380);
    // The sequence must end at the last number stored. Had the 20 refused attempts kept theirs, it
    // would stand at 400.
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 380);
}

} // namespace
