/*
 * Saves counter orders against a real database and compares what the service answers with what the
 * tables then hold. A test writes an order by SQL, reads it back as the screen's request, changes
 * the request or the database, and saves. The save has two steps in a fixed order: the checks,
 * which return the questions to ask, and the writing, which takes the answers and runs in one
 * transaction. A refusal or failure is proved harmless by comparing a text picture of the order,
 * its lines, the reservations and the loadings before and after. The tests share the connection,
 * settings and stock, so the reset between them is also called inside loops over cases.
 */
#include "sales/GravacaoPVBalcao.h"

#include "GravacaoPVTestSupport.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "sales/ServicoGravacaoPV.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// This code also appears as a literal 30 in the SQL below and in the expected texts, for example
// as the user of a loading, so changing it here alone would break those comparisons.
constexpr int UsuarioBalcao = 30;
constexpr int EmpresaBalcao = TFixtureVendas::Empresa;
constexpr int ClienteBalcao = TFixtureVendas::Cliente;
constexpr int OutroClienteBalcao = 21;
constexpr int CobrancaDinheiroBalcao = 2;
constexpr int CobrancaBoletoBalcao = 3;
// The operation whose stock is the second one, estqtdecont, instead of estqtde. It is also the one
// that refuses an index in the refusal table.
constexpr int OperacaoContabilBalcao = 2;

// One order line in short form. The braces in the tests follow the field order: {101, 1011, 5, 8}
// is product 101 in packing 1011, 5 units at 8.
struct LinhaBalcao
{
    int Produto;
    int Embalagem;
    double Quantidade;
    double Preco;
    // An explicit 0 differs from leaving it out: it stores a line that holds nothing yet, so the
    // save has to find the whole quantity in the stock.
    double Atendido = -1; // as stored; -1: the quantity (as the item entry writes it)
};

class GravacaoPVBalcaoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PreparaBancoGravacaoPV();
        PreparaCadastrosGravacaoPV();
    }

    // Besides running before each test, this is called by the tests at the start of each case in a
    // loop. It does not remove added collection types nor restart number series, so tests insert
    // types with "on conflict" and compare loading numbers relative to an earlier one.
    void SetUp() override
    {
        // A test that stopped halfway may have left a transaction open; it is discarded first so
        // that the resets below do not run inside it.
        DescartaTransacaoGravacaoPV();
        for (const char *sql :
             {"delete from descpv", "delete from descontopv", "delete from pvi", "delete from pv",
              "delete from restrvenda", "delete from car",
              "update est set estqtde = 500, estqtderes = 0, estqtdecont = 500, "
              "estcalcdebcred = 'N'",
              "update conf set conftravaprodutosemestoque = 'N', "
              "conftravaprodutosemestoquecont = 'N', conf_usa_bloq_pv = 'N', "
              "confusasolicitautorizdesc = 'N', conf_usa_nfe = 'N', conf_cli_pvvarejo = null, "
              "conf_apel_obrig_pvvarejo = 'N'",
              "update cli set clilim = 100000, clibloqauto = 'N', clicalcdebcred = 'N', "
              "cliruaent = 'RUA A', clibaient = 'CENTRO'",
              "update rca set rcausadebcred = 'N', rcasupparcod = null"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override { DescartaTransacaoGravacaoPV(); }

    // A counter order as the screen leaves it before "&Gravar": header and lines written as
    // typed (situation "DIGITANDO", channel "BL"), the kept reservation recounted.
    static int Pedido(const QString &sta, const std::vector<LinhaBalcao> &linhas,
                      int cliente = ClienteBalcao, const QString &horario = QStringLiteral("now()"))
    {
        // The code is drawn from the sequence before the insert, because the header, the lines and
        // the caller all need it.
        const int pvcod =
            RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
        // The total uses the ordered quantities and ignores Atendido, so an order of 5 x 8 with
        // nothing attended is still stored with 40 as its attended total. The save has to correct
        // it.
        double total = 0;
        for (const LinhaBalcao &l : linhas)
            total += l.Quantidade * l.Preco;
        // The time is joined into the text because it is an SQL expression, such as now() minus an
        // interval, and a bound value would arrive as plain text. The row also carries the user's
        // own in-use mark, as when the screen has it open.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, "
                                  "pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, "
                                  "pvtccod, pvcadusuparcod, pvcadhorario, pvvltotal, "
                                  "pvvltotalate, pvvltotalatecar, pvvldesc, pvvlfrete, "
                                  "pvvlseguro, pvbloq, pvusuparcodalterando, pvdtprog) values "
                                  "(1, :0, :0, :1, 'DIGITANDO', 'BL', :2, 10, 1, 1, 1, 30, ") +
                       horario + QStringLiteral(", :3, :3, :3, 0, 0, 0, 'N', :4, now())"),
                   VarArrayOf({pvcod, sta, cliente, total, UsuarioBalcao}));
        int seq = 0;
        for (const LinhaBalcao &l : linhas) {
            const double ate = l.Atendido < 0 ? l.Quantidade : l.Atendido;
            // The line is selected from the packing table so that code and multiplier agree with
            // it. A packing code that does not exist there would insert no line at all, without an
            // error.
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) "
                                      "select 1, :0, :1, :2, uvecod, uvemult, :3, :4, :4, :5, "
                                      ":5, :6, 'BL' from uve_base where uvecod = :7"),
                       VarArrayOf({pvcod, ++seq, l.Produto, l.Quantidade, ate, l.Preco,
                                   ate * l.Preco, l.Embalagem}));
        }
        // The recount comes last because it works from the stored lines; run earlier, this order's
        // quantities would be absent from it.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, null)"));
        return pvcod;
    }

    // What the screen hands the save: the order as stored, the status chosen as stored.
    static TPedidoGravacaoPVBalcao Entrada(int pvcod)
    {
        // The request is built from the stored row, so a test that changes the order in the table
        // must do so before this call, unless it means to imitate a change made after loading.
        auto pv = AbreConsultaSQL(QStringLiteral("select * from pv where pvcod = :0"), pvcod);
        TPedidoGravacaoPVBalcao e;
        e.Pedido = pvcod;
        e.Empresa = EmpresaBalcao;
        e.PedidoNovo = true;
        CabecalhoArmazenadoGravacaoPV(e, *pv);
        e.Usuario = UsuarioBalcao;
        // The loaded value of each column named by the service travels with the request, as the
        // picture of the order the user was looking at.
        for (const QString &coluna : TServicoGravacaoPV::ColunasConferidas())
            e.CabecalhoCarregado[coluna] = pv->FieldByName(coluna).Value();
        auto pvi = AbreConsultaSQL(QStringLiteral("select * from pvi where pvipvcod = :0 order by "
                                                  "pviseq"),
                                   pvcod);
        double total = 0;
        for (pvi->First(); !pvi->Eof(); pvi->Next()) {
            // Reads from the row the query stands on at the moment of the call, so it is valid
            // only within the current step of the loop.
            auto v = [&](const char *c) { return pvi->FieldByName(QString::fromLatin1(c)); };
            TItemGravacaoPVBalcao i;
            i.Sequencia = v("pviseq").AsInteger();
            i.Produto = v("pviprocod").AsInteger();
            i.Embalagem = v("pviuvecod").AsInteger();
            i.Quantidade = v("pviqtde").AsFloat();
            i.Atendido = v("pviqtdeate").AsFloat();
            i.ValorVenda = v("pvivlven").AsFloat();
            total += i.Quantidade * i.ValorVenda;
            e.Itens.push_back(i);
        }
        // The three totals start equal, with no discount and nothing cut. The save returns its own
        // attended total, which is lower when a line was cut.
        e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = total;
        return e;
    }

    // Checks and saves in one go, for tests that do not look at the questions. Without the second
    // argument both answers are No.
    static TResultadoGravacaoPVBalcao Grava(const TPedidoGravacaoPVBalcao &e,
                                            TRespostasGravacaoPVBalcao respostas = {})
    {
        return GravaPedidoGravacaoPV<TServicoGravacaoPVBalcao>(e, respostas);
    }

    // Everything the save writes, as text: the order, its lines, the kept reservation and the
    // loadings.
    static QString Estado(int pvcod)
    {
        // The coalesce to -1 matters: concat_ws skips NULLs, so an order without a loading would
        // otherwise lose a position, and NULL could not be told from a stored 0. Reservations and
        // loadings are taken over the whole tables, so the text depends on them having been
        // emptied first.
        return Texto(
            QStringLiteral(
                "select concat_ws(' | ', (select concat_ws(' ', pvsta, pvsit, pvbloq, pvvltotal, "
                "pvvltotalate, coalesce(pvcarcod, -1), pvusuparcodalterando) from pv where pvcod "
                "= :0), (select string_agg(concat_ws(' ', pviseq, pviqtde, pviqtdeate, "
                "pviqtdeatecar), ',' order by pviseq) from pvi where pvipvcod = :0), (select "
                "string_agg(estprocod || ':' || estqtderes, ',' order by estprocod) from est "
                "where estqtderes <> 0), (select count(*) from car))"),
            pvcod);
    }

    static double Atendido(int pvcod, int seq = 1) { return AtendidoGravacaoPV(pvcod, seq); }

    static QString Status(int pvcod)
    {
        // The last position is t or f for having a loading. Here NULL and 0 both give f, so a test
        // that must tell them apart asks for the column itself.
        return Texto(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvbloq, "
                                    "coalesce(pvcarcod, 0) > 0) from pv where pvcod = :0"),
                     pvcod);
    }
};

// The stock and sale-restriction cuts of the counter save, as a table: what an order approved
// from the start attends counts as held; a quotation approved now is served from the free stock
// of its store ("Loja II" for an operation "C", with or without its rule); a restriction counts
// the client's orders in its window, this one's stored quantity included.
TEST_F(GravacaoPVBalcaoTest, CortesPorEstoqueERestricao)
{
    // With 3 in stock and 5 ordered at 8, approving a quotation attends 3, worth 24, while an
    // order approved from the start keeps the 5 it holds. Stock of -3 gives 0 under the rule and
    // the full 5 without it, as that line was stored with nothing attended. For the restrictions,
    // 10 - 8 leaves 2 of 5, and 13 - 8 leaves exactly 5, so nothing is cut.
    const struct
    {
        const char *caso;
        const char *preparo;
        QString status;
        QString escolhido;
        int operacao;
        LinhaBalcao linha;
        double atendido;
        // Kept apart from the next flag because the two cuts have separate notices: a line reduced
        // by a restriction does not raise the stock notice.
        bool avisoCortes;
        bool avisoRestricao;
    } casos[] = {
        {"aprovado desde o início: nada cortado",
         "update est set estqtde = 3 where estprocod = 101",
         QStringLiteral("AA"),
         QStringLiteral("AA"),
         1,
         {101, 1011, 5, 8},
         5,
         false,
         false},
        {"orçamento aprovado agora: cortado ao livre",
         "update est set estqtde = 3 where estprocod "
         "= 101",
         QStringLiteral("AP"),
         QStringLiteral("AA"),
         1,
         {101, 1011, 5, 8},
         3,
         true,
         false},
        {"orçamento mantido: nada cortado",
         "update est set estqtde = 3 where estprocod = 101",
         QStringLiteral("AP"),
         QStringLiteral("AP"),
         1,
         {101, 1011, 5, 8},
         5,
         false,
         false},
        {"contábil −3 com a regra: 0",
         "update est set estqtdecont = -3 where estprocod = 101; update conf set "
         "conftravaprodutosemestoquecont = 'S'",
         QStringLiteral("AA"),
         QStringLiteral("AA"),
         OperacaoContabilBalcao,
         {101, 1011, 5, 8, 0},
         0,
         true,
         false},
        {"contábil −3 sem a regra: inteiro",
         "update est set estqtdecont = -3 where estprocod = 101",
         QStringLiteral("AA"),
         QStringLiteral("AA"),
         OperacaoContabilBalcao,
         {101, 1011, 5, 8, 0},
         5,
         false,
         false},
        {"restrição 10 em 30 dias, 8 em outro pedido: 2",
         "insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, "
         "restrvendaqtde, restrvendadias) values (1, 100, 1001, 10, 30)",
         QStringLiteral("AA"),
         QStringLiteral("AA"),
         1,
         {100, 1001, 5, 10},
         2,
         false,
         true},
        {"restrição alcançada exatamente: nada",
         "insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, "
         "restrvendaqtde, restrvendadias) values (1, 100, 1001, 13, 30)",
         QStringLiteral("AA"),
         QStringLiteral("AA"),
         1,
         {100, 1001, 5, 10},
         5,
         false,
         false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Orders from the previous case would count in the restriction's window and its stock
        // changes would remain, so the base is reset for each row of the table.
        SetUp();
        // A preparation may hold two statements, as in the case of the -3 with its rule, and they
        // are executed one at a time.
        for (const QString &sql : QString::fromUtf8(c.preparo).split(QLatin1Char(';')))
            ExecutaSQL(sql);
        // The case's name takes part in the test: those starting with "restri" first get another
        // order of the same client, 8 units placed 3 days ago and so inside the 30-day window.
        // Renaming such a case would remove that order and change the result.
        if (QString::fromUtf8(c.caso).startsWith(QStringLiteral("restri")))
            Pedido(QStringLiteral("AA"), {{100, 1001, 8, 10}}, ClienteBalcao,
                   QStringLiteral("now() - interval '3 days'"));
        const int pvcod = Pedido(c.status, {c.linha});
        // The helper writes operation 1 in the header, so the case's operation replaces it before
        // the request is read from the row.
        ExecutaSQL(QStringLiteral("update pv set pvopnfcod = :0 where pvcod = :1"),
                   VarArrayOf({c.operacao, pvcod}));
        TPedidoGravacaoPVBalcao e = Entrada(pvcod);
        // The stored and the chosen status together decide the cut: "AP" to "AA" is an approval
        // made now, while equal values mean the order keeps its standing.
        e.StatusEscolhido = c.escolhido;
        const TResultadoGravacaoPVBalcao r = Grava(e);
        EXPECT_EQ(Atendido(pvcod), c.atendido);
        // The attended total is checked in the answer and again in the stored header, so the
        // screen and the database cannot disagree after a cut.
        EXPECT_EQ(r.ValorTotalAtendido, c.atendido * c.linha.Preco);
        EXPECT_EQ(Numero(QStringLiteral("select pvvltotalate from pv where pvcod = :0"), pvcod),
                  c.atendido * c.linha.Preco);
        EXPECT_EQ(r.AvisoCortes,
                  c.avisoCortes ? TServicoGravacaoPVBalcao::AvisoCortes() : QString());
        EXPECT_EQ(r.AvisoRestricao,
                  c.avisoRestricao ? TServicoGravacaoPV::AvisoRestricaoVenda() : QString());
    }
}

// Credit on a plan of 30 days: cash ("DH") and the card and PIX kinds skip it, a boleto is
// refused above the limit; with discount requests the save asks, No refuses, Yes files the
// request and saves the order blocked (no separation, no map); a quotation is never checked.
TEST_F(GravacaoPVBalcaoTest, CreditoPorTipoDeCobranca)
{
    // The types remain in the table after this test, since the reset does not delete them; the
    // conflict clause lets the insert be repeated on the same database.
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc, tcpzmediomin, "
                              "tcpzmediomax) values (4, 'PIX', 'S', 'PIX', 0, 999), (5, "
                              "'CARTAO DEBITO', 'S', 'POSD', 0, 999) on conflict do nothing"));
    // The amounts come from the cases below: 5 units at 10 make 50,00, against a limit lowered to
    // 10.
    const QString recusa = QStringLiteral(
        "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui "
        "nenhum limite disponível.\r\nValor:  50,00\r\nLimite: 10,00\r\n");
    const struct
    {
        int cobranca;
        QString status;
        QString mensagem;
    } casos[] = {
        {CobrancaDinheiroBalcao, QStringLiteral("AA"), QString()},
        {4, QStringLiteral("AA"), QString()},
        {5, QStringLiteral("AA"), QString()},
        {CobrancaBoletoBalcao, QStringLiteral("AA"), recusa},
        {CobrancaBoletoBalcao, QStringLiteral("AP"), QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cobranca);
        SetUp();
        // This must follow the reset, which raises the limit to 100000 and would hide the check.
        ExecutaSQL(QStringLiteral("update cli set clilim = 10"));
        const int pvcod = Pedido(c.status, {{100, 1001, 5, 10}});
        TPedidoGravacaoPVBalcao e = Entrada(pvcod);
        e.Plano = TFixtureVendas::PlanoColuna3;
        e.TipoCobranca = c.cobranca;
        // Taken after the order is complete and right before the save, so a difference later can
        // come only from the save.
        const QString antes = Estado(pvcod);
        // Both outcomes share one block. If the save passes, the expected message must be empty;
        // if it is refused, the text must match, so a wrong refusal of the cash case fails here as
        // surely as a missing one of the boleto.
        try {
            Grava(e);
            EXPECT_EQ(c.mensagem, QString());
        } catch (const TRecusaGravacaoPV &x) {
            EXPECT_EQ(x.Message(), c.mensagem);
            EXPECT_EQ(x.Campo(), QStringLiteral("pvvltotal"));
            EXPECT_EQ(Estado(pvcod), antes);
        }
    }

    // Requests configured: the question; No refuses with the limit's text; Yes files a request of
    // the order (required minimum the available credit, requested minimum the order's value).
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        SetUp();
        ExecutaSQL(QStringLiteral("update cli set clilim = 10"));
        ExecutaSQL(QStringLiteral("update conf set confusasolicitautorizdesc = 'S'"));
        const int pvcod = Pedido(QStringLiteral("AA"), {{100, 1001, 5, 10}});
        TPedidoGravacaoPVBalcao e = Entrada(pvcod);
        e.Plano = TFixtureVendas::PlanoColuna3;
        e.TipoCobranca = CobrancaBoletoBalcao;
        // The request carries its own switch for discount requests, so it is set together with the
        // setting in the table.
        e.UsaSolicitacaoDesconto = true;
        // The service is used directly because this test needs the stop between the two steps: the
        // question comes out of the checks and the answer goes into the save.
        TServicoGravacaoPVBalcao servico(e);
        const TPerguntasGravacaoPVBalcao p = servico.Verificar();
        EXPECT_EQ(p.LimiteCredito,
                  QStringLiteral("Valor do pedido ultrapassa o limite de crédito disponivel para "
                                 "esse cliente.\r\nValor do pedido: 50,00\r\nValor limite de "
                                 "crédito: 10,00\r\nDeseja requisitar autorização para esse "
                                 "pedido?"));
        if (!sim) {
            const QString antes = Estado(pvcod);
            try {
                // Empty answers count as No, and the refusal has the same text as when requests
                // are not in use at all.
                servico.Gravar({});
                ADD_FAILURE() << "gravou";
            } catch (const TRecusaGravacaoPV &x) {
                EXPECT_EQ(x.Message(), recusa);
            }
            EXPECT_EQ(Estado(pvcod), antes);
            continue;
        }
        // The first answer is for the credit request, the second for the separation block. Here
        // the request is accepted and the block is not.
        const TResultadoGravacaoPVBalcao r = servico.Gravar({true, false});
        EXPECT_EQ(r.Status + u' ' + r.Bloqueio, QStringLiteral("AA S"));
        EXPECT_FALSE(r.ImprimeMapa);
        EXPECT_EQ(r.AvisoBloqueio, TServicoGravacaoPV::AvisoBloqueioDesconto());
        EXPECT_EQ(r.AvisoSeparacao, QStringLiteral("Pedido pendente de autorização de desconto!"));
        // Type "P" with 10.00 and 50.00: the limit that was available, and the 5 x 10 the order
        // asks for.
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', descpvtipo, descpvvlmin, "
                                       "descpvvlminsolicitado) from descpv where descpvpvcod = "
                                       ":0"),
                        pvcod),
                  QStringLiteral("P 10.00 50.00"));
        // The final t shows that the blocked order still receives its loading; what the block
        // holds back is the move to "MP" and the map.
        EXPECT_EQ(Status(pvcod), QStringLiteral("AA APROVADO S t"));
    }
}

// An approved counter order gets one loading "MT" of its company, numbered by the company's
// series (never the greatest number plus one read apart), and moves to "MP"; saving it again
// gives no second loading; a stored 0 reads as none; a quotation gets none and keeps pvcarcod
// NULL. The desk's save of a counter-channel order gives its loading in its own transaction too.
TEST_F(GravacaoPVBalcaoTest, CarregamentoEnvioParaSeparacao)
{
    // The company's last loading, numbered by its series.
    const int primeiro = Pedido(QStringLiteral("AA"), {{100, 1001, 1, 10}});
    // The series may continue from earlier tests although the loadings were deleted, so one
    // loading is made first and its number read. The expectations below are stated as that number
    // plus one.
    const int anterior =
        RetornaValorSQL(QStringLiteral("select carnum from car where carcod = :0"),
                        TServicoGravacaoPV::CriaCarregamentoBalcao(primeiro, EmpresaBalcao))
            .AsInteger();
    const int pvcod = Pedido(QStringLiteral("AA"), {{100, 1001, 5, 10}});
    TPedidoGravacaoPVBalcao e = Entrada(pvcod);
    TResultadoGravacaoPVBalcao r = Grava(e);
    // Two statuses come back from one save: "AA" is what was written with the order, "MP" is where
    // it stood once sent to separation.
    EXPECT_EQ(r.StatusGravado + u' ' + r.Status, QStringLiteral("AA MP"));
    EXPECT_TRUE(r.EnviadoSeparacao);
    EXPECT_TRUE(r.ImprimeMapa);
    EXPECT_GT(r.Carregamento, 0);
    EXPECT_EQ(r.NumeroCarregamento, anterior + 1);
    // The comparisons inside the text print t: the loading has a time, and the order points to
    // this very loading.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', carempparcod, carsta, cartf, "
                                   "car_conf_cega_liberado, carobs, caracao, carcadusuparcod, "
                                   "carcadhorario is not null, carnum, pvcarcod = carcod, pvsta, "
                                   "pvaltusuparcod) from car join pv on pvcod = :0 where carcod "
                                   "= :1"),
                    VarArrayOf({pvcod, r.Carregamento})),
              QStringLiteral("1 MT F N Carregamento Balcão CARREGAMENTO VIA PEDIDO BALCAO 30 t ") +
                  QString::number(anterior + 1) + QStringLiteral(" t MP 30"));
    // The reserved quantity is the 5 of the saved order; the line of 1 unit of the first order
    // does not enter it.
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 100")), 5);

    // Saved again (a user who may alter a mapped order): the same loading.
    e = Entrada(pvcod);
    // The request read back now carries "MP", the status left by the first save, so the approved
    // status has to be chosen again.
    e.StatusEscolhido = QStringLiteral("AA");
    e.AlterarPedidoMapeado = true;
    r = Grava(e);
    // The count is the proof that nothing was added: one loading from the first order and one from
    // this one. The comparison after it checks the stored code against the answer of the second
    // save.
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 2);
    EXPECT_EQ(Numero(QStringLiteral("select pvcarcod from pv where pvcod = :0"), pvcod),
              r.Carregamento);

    // A stored 0 is no loading; a quotation gets none.
    const int zero = Pedido(QStringLiteral("AA"), {{100, 1001, 1, 10}});
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 0 where pvcod = :0"), zero);
    EXPECT_GT(Grava(Entrada(zero)).Carregamento, 0);
    const int orcamento = Pedido(QStringLiteral("AP"), {{100, 1001, 1, 10}});
    r = Grava(Entrada(orcamento));
    // The answer uses 0 for no loading, while the column stays NULL, as the last t in the text
    // below shows.
    EXPECT_EQ(r.Carregamento, 0);
    EXPECT_FALSE(r.ImprimeMapa);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvcarcod is null) from pv "
                                   "where pvcod = :0"),
                    orcamento),
              QStringLiteral("AP BLOQUEADO t"));

    // The desk: in the save's transaction; a failure of the save leaves no loading.
    const int desk = Pedido(QStringLiteral("AA"), {{100, 1001, 1, 10}});
    // The desk's service takes another request type, so the fields are copied one by one from a
    // request read in the usual way.
    TPedidoGravacaoPV d;
    {
        const TPedidoGravacaoPVBalcao b = Entrada(desk);
        d.Pedido = desk;
        d.Empresa = EmpresaBalcao;
        d.Canal = QStringLiteral("BL");
        // Chosen and initial status are both "AA": the order counts as approved from the start,
        // not as a quotation approved by this save.
        d.StatusEscolhido = d.StatusInicial = QStringLiteral("AA");
        d.Vendedor = b.Vendedor;
        d.Cliente = b.Cliente;
        d.Operacao = b.Operacao;
        d.Plano = b.Plano;
        d.TipoCobranca = b.TipoCobranca;
        d.ValorTotal = d.ValorTotalAtendido = d.Subtotal = d.TotalExibido = b.ValorTotal;
        d.Usuario = UsuarioBalcao;
        // The values are matched by position: sequence, product, packing, quantity and sale price.
        // The attended quantity is not passed.
        for (const TItemGravacaoPVBalcao &i : b.Itens)
            d.Itens.push_back({i.Sequencia, i.Produto, i.Embalagem, i.Quantidade, i.ValorVenda});
    }
    const double cargas = Numero(QStringLiteral("select count(*) from car"));
    // A trigger that raises an error makes the database itself fail in the middle of the save,
    // which no value in the request could bring about.
    ExecutaSQL(QStringLiteral("create or replace function f_teste_falha_pv() returns trigger "
                              "language plpgsql as $$ begin raise exception 'falha forçada'; "
                              "end $$"));
    // A trigger per statement fires even when the delete finds no row, so it works although this
    // order has nothing in pvplpg. One per row would let the save pass.
    ExecutaSQL(QStringLiteral("create trigger teste_falha_pvplpg before delete on pvplpg for each "
                              "statement execute function f_teste_falha_pv()"));
    {
        TServicoGravacaoPV servico(d);
        servico.Verificar();
        EXPECT_THROW(servico.Gravar({}), Exception);
    }
    // Dropped before the results are examined and the save repeated; left in place, it would also
    // make later tests fail on the shared database.
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_pvplpg on pvplpg"));
    // The same number of loadings as before shows that the one made in the failed save was undone
    // with it, which a loading created in a transaction of its own would not be.
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), cargas);
    EXPECT_EQ(Texto(QStringLiteral("select pvsit from pv where pvcod = :0"), desk),
              QStringLiteral("DIGITANDO"));
    // A new service on the same request repeats both steps, showing that the failure left nothing
    // that stops a later save.
    TServicoGravacaoPV servico(d);
    servico.Verificar();
    const TResultadoGravacaoPV rd = servico.Gravar({});
    EXPECT_GT(rd.Carregamento, 0);
    // Unlike the counter save, the desk's leaves the order at "AA" with its loading and does not
    // move it to "MP".
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvcarcod = :0) from pv where "
                                   "pvcod = :1"),
                    VarArrayOf({rd.Carregamento, desk})),
              QStringLiteral("AA t"));
}

// "conf_usa_bloq_pv" answered Yes: saved "AB" and moved to "MP" by the same save, the map
// printed; an open discount request: "AA" blocked, no "MP", no map, both notices.
TEST_F(GravacaoPVBalcaoTest, BloqueioSeparacaoEDescontoPendente)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_bloq_pv = 'S'"));
    int pvcod = Pedido(QStringLiteral("AA"), {{100, 1001, 5, 10}});
    TServicoGravacaoPVBalcao servico(Entrada(pvcod));
    const TPerguntasGravacaoPVBalcao p = servico.Verificar();
    EXPECT_TRUE(p.BloqueioSeparacao);
    EXPECT_TRUE(p.LimiteCredito.isEmpty());
    // The answers are in the opposite position from the credit test: no credit request, separation
    // block accepted.
    TResultadoGravacaoPVBalcao r = servico.Gravar({false, true});
    EXPECT_EQ(r.StatusGravado + u' ' + r.Status, QStringLiteral("AB MP"));
    EXPECT_TRUE(r.ImprimeMapa);
    EXPECT_TRUE(r.AvisoSeparacao.isEmpty());
    // The stored block flag stays "N": this block is expressed by the passing status "AB" and not
    // by pvbloq, which belongs to the discount requests.
    EXPECT_EQ(Status(pvcod), QStringLiteral("MP APROVADO N t"));

    // A quotation is not asked.
    pvcod = Pedido(QStringLiteral("AP"), {{100, 1001, 5, 10}});
    EXPECT_FALSE(TServicoGravacaoPVBalcao(Entrada(pvcod)).Verificar().BloqueioSeparacao);

    // The two settings change places, so that the blocking below can come only from the discount
    // request.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_bloq_pv = 'N', confusasolicitautorizdesc "
                              "= 'S'"));
    pvcod = Pedido(QStringLiteral("AA"), {{100, 1001, 5, 10}});
    ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvpviprocod, "
                              "descpvpviseq, descpvcadusuparcod, descpvparecerusuparcod) values "
                              "('I', :0, 100, 1, 30, 0)"),
               pvcod);
    TPedidoGravacaoPVBalcao e = Entrada(pvcod);
    // The order's 50 is far below the limit of 100000 set by the reset, so credit plays no part
    // and the block comes from the pending request.
    e.UsaSolicitacaoDesconto = true;
    r = Grava(e);
    EXPECT_EQ(r.Status + u' ' + r.Bloqueio, QStringLiteral("AA S"));
    EXPECT_FALSE(r.EnviadoSeparacao);
    EXPECT_FALSE(r.ImprimeMapa);
    EXPECT_EQ(r.AvisoBloqueio, TServicoGravacaoPV::AvisoBloqueioDesconto());
    EXPECT_EQ(r.AvisoSeparacao, QStringLiteral("Pedido pendente de autorização de desconto!"));
    // As with the credit request, the order is approved and has its loading but waits at "AA" with
    // the block "S".
    EXPECT_EQ(Status(pvcod), QStringLiteral("AA APROVADO S t"));
}

// Each refusal of the checks, in their order, writes nothing.
TEST_F(GravacaoPVBalcaoTest, RecusasNaoGravamNada)
{
    // An average term of at most 10 days, so the plan of 30 days used in the first case falls
    // outside it.
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc, tcpzmediomin, "
                              "tcpzmediomax) values (6, 'CURTO', 'S', 'BO', 0, 10) on conflict do "
                              "nothing"));
    const struct
    {
        const char *caso;
        // Receives the finished request and spoils one thing, either in the request or in the
        // database. A change to the database made here comes after loading, as if made while the
        // screen was open.
        std::function<void(TPedidoGravacaoPVBalcao &)> muda;
        QString mensagem;
        // The field the screen should point to; it is empty where the refusal concerns the order
        // as a whole.
        QString campo;
    } casos[] = {
        {"cobrança fora do prazo do plano",
         [](auto &e) {
             e.TipoCobranca = 6;
             e.Plano = TFixtureVendas::PlanoColuna3;
         },
         QStringLiteral("Cobrança inválida para esse plano de pagamento"), QString()},
        {"faturado", [](auto &e) { e.StatusEscolhido = QStringLiteral("FT"); },
         QStringLiteral("Este pedido não pode ter seu Status mudado para \"Faturado\"."),
         QString()},
        {"já separando",
         [](auto &e) {
             ExecutaSQL(QStringLiteral("update pv set pvsta = 'MP' where pvcod = :0"), e.Pedido);
         },
         QStringLiteral("Este pedido não está mais disponível para alteração."), QString()},
        {"sem vendedor", [](auto &e) { e.Vendedor = 0; },
         QStringLiteral("Informe o Vendedor (RCA)."), QStringLiteral("pvrcaparcod")},
        {"sem itens", [](auto &e) { e.Itens.clear(); },
         QStringLiteral("Um Pedido deve ter ao menos um Item lançado."), QString()},
        {"valor zero", [](auto &e) { e.ValorTotalAtendido = 0; },
         QStringLiteral("O valor do pedido deve ser maior que zero."), QStringLiteral("pvvltotal")},
        {"consumidor final",
         [](auto &) {
             ExecutaSQL(QStringLiteral("update conf set conf_cli_pvvarejo = 20, "
                                       "conf_apel_obrig_pvvarejo = 'S'"));
         },
         QStringLiteral("É necessário informar o Consumidor Final."),
         QStringLiteral("pvnomecliente")},
        {"CPF do consumidor", [](auto &e) { e.CnpjCpfConsumidor = QStringLiteral("12345678900"); },
         QStringLiteral("CNPJ/CPF - Consumidor Final Inválido."), QStringLiteral("pvecfcpf")},
        {"índice fora do gerencial",
         [](auto &e) {
             e.Indice = 1.1;
             e.Operacao = OperacaoContabilBalcao;
         },
         QStringLiteral("Não é permitido aplicar índice para o tipo de operação informado."),
         QStringLiteral("pvindice")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Two cases leave something behind, a changed order status and the setting that demands
        // the consumer's name, so the reset has to come before each one.
        SetUp();
        const int pvcod = Pedido(QStringLiteral("AA"), {{100, 1001, 5, 10}});
        TPedidoGravacaoPVBalcao e = Entrada(pvcod);
        c.muda(e);
        // Taken after the change and not before it, because one case alters the order's status
        // itself; only what the save does may show as a difference.
        const QString antes = Estado(pvcod);
        try {
            Grava(e);
            // Reached only when the save went through. Without it a missing refusal would pass
            // unnoticed, as the checks of the text are inside the catch.
            ADD_FAILURE() << "gravou";
        } catch (const TRecusaGravacaoPV &x) {
            EXPECT_EQ(x.Message(), c.mensagem);
            EXPECT_EQ(x.Campo(), c.campo);
        }
        EXPECT_EQ(Estado(pvcod), antes);
        // The refusal must also leave the connection free, or the next case would work inside an
        // abandoned transaction.
        EXPECT_FALSE(dbvux().InTransaction());
    }

    // A quotation skips the consumer and index checks.
    SetUp();
    ExecutaSQL(QStringLiteral("update conf set conf_cli_pvvarejo = 20, conf_apel_obrig_pvvarejo = "
                              "'S'"));
    const int pvcod = Pedido(QStringLiteral("AP"), {{100, 1001, 5, 10}});
    TPedidoGravacaoPVBalcao e = Entrada(pvcod);
    // The same index and operation that were refused in the last case of the table, now on a
    // quotation.
    e.Indice = 1.1;
    e.Operacao = OperacaoContabilBalcao;
    EXPECT_NO_THROW(Grava(e));
    EXPECT_EQ(Status(pvcod), QStringLiteral("AP BLOQUEADO N f"));
}

// Two workstations: two counter orders for the last 5 units, approved at once: one served, the
// other cut with its notice, 5 reserved; an order moved on by the other workstation after the
// checks (to separation, to the cash register) is refused with nothing written; two approved
// orders of one company get consecutive loading numbers.
TEST_F(GravacaoPVBalcaoTest, DuasEstacoes)
{
    // A second connection with its own transactions and locks; on a single connection the two
    // saves could not wait for each other.
    TDatabase &outra = TestDatabase::OutraEstacao();
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
    // The two orders ask for 5 each, so the stock serves exactly one of them.
    ExecutaSQL(QStringLiteral("update est set estqtde = 5 where estprocod = 101"));
    const int p1 = Pedido(QStringLiteral("AP"), {{101, 1011, 5, 8}});
    const int p2 = Pedido(QStringLiteral("AP"), {{101, 1011, 5, 8}}, OutroClienteBalcao);
    auto aprovado = [](int pvcod) {
        TPedidoGravacaoPVBalcao e = Entrada(pvcod);
        e.StatusEscolhido = QStringLiteral("AA");
        return e;
    };
    TServicoGravacaoPVBalcao s1(aprovado(p1));
    // The second service is given the other connection; the first works on the usual one.
    TServicoGravacaoPVBalcao s2(aprovado(p2), &outra);
    // Both checks run before either save, while the 5 units are still free for both. The cut must
    // therefore be worked out again inside the save, under its locks.
    s1.Verificar();
    s2.Verificar();
    TResultadoGravacaoPVBalcao r1, r2;
    QString erro;
    // Atomic because this thread reads it while the other may be writing. The result and the error
    // text are plain variables and are read only after the join.
    std::atomic<bool> terminou{false};
    {
        // This workstation's save holds its locks until its transaction ends.
        TEscopoTransacao transacao;
        // Inside the outer transaction the save does not commit, so its changes and locks stay
        // pending until Confirmar. That keeps the second save waiting for as long as the test
        // needs.
        r1 = s1.Gravar({});
        std::thread segunda([&] {
            // An exception leaving the thread's function would end the whole program, so it is
            // turned into text and checked after the join.
            try {
                r2 = s2.Gravar({});
            } catch (const std::exception &x) {
                erro = QString::fromUtf8(x.what());
            }
            terminou = true;
        });
        // Time for the second save to reach the locks. If it did not wait, it would normally have
        // finished by then and the next check would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(terminou.load());
        // The confirmation must come before the join: the other thread is waiting for these locks,
        // and joining first would leave both waiting forever.
        transacao.Confirmar();
        segunda.join();
    }
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(Atendido(p1), 5);
    // The first order took the 5 units, so 5 - 5 leaves nothing for the second. It is still saved,
    // with its line at 0 and the notice, rather than refused.
    EXPECT_EQ(Atendido(p2), 0);
    EXPECT_TRUE(r1.AvisoCortes.isEmpty());
    EXPECT_EQ(r2.AvisoCortes, TServicoGravacaoPVBalcao::AvisoCortes());
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 101")), 5);
    // Consecutive numbers of the company's series.
    EXPECT_EQ(Numero(QStringLiteral("select max(carnum) - min(carnum) from car where "
                                    "carempparcod = 1")),
              1);
    // The order cut to 0 is counted here as well: it went to separation and has a loading like the
    // one that was served.
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv where pvsta = 'MP' and pvcarcod > "
                                    "0")),
              2);

    // Moved on by the other workstation between the checks and the save.
    const struct
    {
        const char *mudanca;
        QString mensagem;
    } mudancas[] = {
        {"update pv set pvsta = 'MP' where pvcod = :0",
         QStringLiteral("Este pedido não está mais disponível para alteração.")},
        {"update pv set pvsta = 'CX' where pvcod = :0", QStringLiteral("Pedido já está no caixa!")},
    };
    for (const auto &m : mudancas) {
        SCOPED_TRACE(m.mudanca);
        // Clears the two orders above and restores the stock and the rules, so the refusals below
        // have no other cause than the changed status.
        SetUp();
        const int pvcod = Pedido(QStringLiteral("AA"), {{100, 1001, 5, 10}});
        TServicoGravacaoPVBalcao servico(Entrada(pvcod));
        servico.Verificar();
        // The change goes through the other connection after the checks have passed, so a save
        // that relied on their result would overwrite it.
        outra.Execute(QString::fromLatin1(m.mudanca), pvcod);
        // The picture includes the other workstation's change, which is what has to survive the
        // refused save.
        const QString antes = Estado(pvcod);
        try {
            servico.Gravar({});
            ADD_FAILURE() << "gravou";
        } catch (const TRecusaGravacaoPV &x) {
            EXPECT_EQ(x.Message(), m.mensagem);
        }
        EXPECT_EQ(Estado(pvcod), antes);
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

// A failure after the cut and before the commit (the loading refused) leaves the order, its
// lines, the stock, the loadings and the status as they were; the save then succeeds once.
TEST_F(GravacaoPVBalcaoTest, FalhaAntesDaConfirmacao)
{
    ExecutaSQL(QStringLiteral("update est set estqtde = 3 where estprocod = 101"));
    // One line will be cut from 5 to 3 and the other attended whole, so the failure has a cut, a
    // reservation and an untouched line to undo.
    const int pvcod = Pedido(QStringLiteral("AP"), {{101, 1011, 5, 8}, {100, 1001, 2, 10}});
    TPedidoGravacaoPVBalcao e = Entrada(pvcod);
    e.StatusEscolhido = QStringLiteral("AA");
    const QString antes = Estado(pvcod);
    // The loading is made after the lines were cut, so refusing its insert breaks the save when
    // most of its writing is done.
    ExecutaSQL(QStringLiteral("create or replace function f_teste_falha_car() returns trigger "
                              "language plpgsql as $$ begin raise exception 'carregamento "
                              "recusado'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_falha_car before insert on car for each row "
                              "execute function f_teste_falha_car()"));
    try {
        // The handler below takes the general exception type, since the error comes from the
        // database and is not one of the service's own refusals.
        Grava(e);
        ADD_FAILURE() << "gravou";
    } catch (const Exception &x) {
        EXPECT_TRUE(x.Message().contains(QStringLiteral("carregamento recusado")))
            << x.Message().toStdString();
    }
    // The trigger has to go before the second attempt, which needs to create its loading.
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_car on car"));
    EXPECT_EQ(Estado(pvcod), antes);
    EXPECT_FALSE(dbvux().InTransaction());
    // The control of the transaction must have no owner left, in addition to the connection being
    // free, so that the next save can open its own.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    // The same request is used again, unchanged, so the failed attempt must not have altered the
    // database in a way that its loaded values would no longer match.
    const TResultadoGravacaoPVBalcao r = Grava(e);
    EXPECT_EQ(r.Status, QStringLiteral("MP"));
    // The totals are 5 x 8 + 2 x 10 = 60.00 ordered and 3 x 8 + 2 x 10 = 44.00 attended. Each line
    // shows sequence, ordered, attended and loaded quantity; then come 2 units reserved of product
    // 100, 3 of product 101, and one loading.
    EXPECT_EQ(Estado(pvcod), QStringLiteral("MP APROVADO N 60.00 44.00 ") +
                                 QString::number(r.Carregamento) +
                                 QStringLiteral(" 0 | 1 5 3 3,2 2 2 2 | 100:2,101:3 | 1"));
}

// The save's round trips do not grow with the order: the same for 1 and 50 lines.
TEST_F(GravacaoPVBalcaoTest, ViagensIguaisPara1E50Linhas)
{
    quint64 viagens[2] = {0, 0};
    int k = 0;
    // Two sizes far apart are enough: a query run per line would make the second count about fifty
    // times larger.
    for (const int n : {1, 50}) {
        std::vector<LinhaBalcao> linhas;
        // The lines alternate between two products, so 50 lines mean 25 of each and the same
        // product repeats within the order.
        for (int i = 0; i < n; ++i)
            linhas.push_back(i % 2 ? LinhaBalcao{102, 1021, 1, 5} : LinhaBalcao{100, 1001, 1, 10});
        const int pvcod = Pedido(QStringLiteral("AA"), linhas);
        // The request is built here, before the counter is read, so the queries that load the
        // order are left out of the measurement.
        TServicoGravacaoPVBalcao servico(Entrada(pvcod));
        const quint64 antes = dbvux().RoundTrips();
        servico.Verificar();
        const TResultadoGravacaoPVBalcao r = servico.Gravar({});
        viagens[k++] = dbvux().RoundTrips() - antes;
        // Checks that the result covers the lines sent, so the equal counts are not due to lines
        // being left out.
        EXPECT_EQ(r.Itens.size(), size_t(n));
        EXPECT_EQ(r.Status, QStringLiteral("MP"));
        // The service's own two counters must add up to what the connection measured. The index is
        // k - 1 because k already moved on when the value was stored.
        EXPECT_EQ(servico.ViagensVerificacao() + servico.ViagensGravacao(), viagens[k - 1]);
    }
    EXPECT_EQ(viagens[0], viagens[1]);
    // One for the checks, one for the transaction.
    EXPECT_EQ(viagens[1], 2u);
}

// Every line keeps a copy of the commissions in force when the order is saved (the seller's by
// the product's commission category, by the collection type; none found reads 0); a quotation
// ("AP") writes none.
TEST_F(GravacaoPVBalcaoTest, CopiaDasComissoesNasLinhas)
{
    // The shared helper does the comparing and calls back to have an order saved with the status
    // it wants, so this test supplies just the counter's way of saving and returns the code to
    // examine.
    ConfereCopiaComissoesGravacaoPV([](const QString &status) {
        // Two different products, so that a commission found for one line cannot stand for the
        // other.
        const int pvcod = Pedido(status, {{100, 1001, 2, 20}, {102, 1021, 1, 8}});
        Grava(Entrada(pvcod));
        return pvcod;
    });
}

} // namespace
