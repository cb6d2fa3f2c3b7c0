// The save of a service note: its checks in order, the rows it writes, the entry status, and
// what another workstation can do meanwhile (take a referenced invoice, bill the note, cancel an
// invoice it refers to); the client check of the note; its billing and effectivation.
#include "invoicing/service_notes/GravacaoNotaServico.h"
#include "NotaServicoTestSupport.h"
#include "core/rules/ServicosFinanceiros.h"
#include "invoicing/service_notes/CancelamentoNotaServico.h"
#include "invoicing/service_notes/ServicoPVServ.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "sales/FormExc.h"
#include "sales/FormPedidoVenda.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace faturamento_teste;

namespace {

// Base fixture of the whole chain here: billing derives from it and cancellation derives from
// billing, so the registrations seeded by this SetUp are in place before either of those adds its
// own rows. The notes are built in memory by NotaCompleta and saved through GravaNotaServico, then
// the tables are read back with SQL.
class GravacaoNotaServicoTest : public FaturamentoTest
{
protected:
    void SetUp() override
    {
        FaturamentoTest::SetUp();
        PreparaCadastrosServico(Cliente);
    }

    // Builds one service line. `valor` is the line's total and not a unit price: ServicoB with
    // quantity 2 and value 40 adds 40.00 to the note, not 80.00. The name hides the inherited Item
    // that adds invoice items, so a test needing that one has to qualify it with FaturamentoTest.
    static TItemNotaServico Item(int servico, double qtde, double valor, QString obs = {})
    {
        TItemNotaServico i;
        i.Servico = servico;
        i.Qtde = qtde;
        i.VlTotal = valor;
        i.Obs = std::move(obs);
        return i;
    }

    // A 100.00 note of two services in three instalments, referring to `notas`.
    static TNotaServico NotaCompleta(std::vector<int> notas = {})
    {
        // Codigo is left as the type initialises it, which makes the save insert a new note; a
        // test that alters a note sets Codigo to the one returned by the first save.
        TNotaServico n;
        n.Empresa = Empresa;
        n.Cliente = Cliente;
        n.Operacao = Saida;
        n.CentroCusto = CentroCusto;
        n.Conta = Conta;
        n.DtEmi = QDate(2026, 12, 1);
        // The lines add up to 60 + 40 = 100.00 and the instalments below to 33.34 + 33.33 + 33.33
        // = 100.00, the odd cent on the first. The save compares both sums, so a test that drops
        // or reprices a line must replace the instalments as well.
        n.Itens.push_back(Item(ServicoA, 1, 60, QStringLiteral("REVISAO")));
        n.Itens.push_back(Item(ServicoB, 2, 40));
        // The later due dates are counted in days, not months: 30 days after 10 January 2027 is 9
        // February and 60 days after it is 11 March, the dates the save and billing tests expect.
        const QDate venc(2027, 1, 10);
        n.Parcelas = {{1, Variant::Null(), 33.34, venc},
                      {2, Variant::Null(), 33.33, venc.addDays(30)},
                      {3, Variant::Null(), 33.33, venc.addDays(60)}};
        n.NotasReferenciadas = std::move(notas);
        return n;
    }

    // Code of the service note that holds the invoice. A null link is read as 0, so 0 means that
    // the invoice is free for a note to refer to.
    static int Referencia(int nfcod)
    {
        return Inteiro(QStringLiteral("select coalesce(nfservcod, 0) from nf where nfcod = :0"),
                       nfcod);
    }
};

TEST_F(GravacaoNotaServicoTest, NovaNotaGravaCabecalhoItensParcelasEReferencias)
{
    const int nf1 = Nota(501), nf2 = Nota(502);
    // The invoices go in the reverse of the order they were created in, and both must end up
    // linked whichever comes first.
    TNotaServico n = NotaCompleta({nf2, nf1});
    n.Observacao = QStringLiteral("SERVICO NO CLIENTE");
    // The text travels with a flag telling that it was changed; each test here that sets
    // Observacao and expects it in servobs raises the flag too.
    n.ObservacaoAlterada = true;
    const TNotaServicoGravada g = GravaNotaServico(n, Usuario, nullptr);

    ASSERT_GT(g.Codigo, 0);
    EXPECT_EQ(g.Status, QStringLiteral("AA"));
    // In PostgreSQL `||` gives null as soon as one operand is null, so this single comparison also
    // fails if one of the joined columns was left unfilled. The last part turns the presence of
    // the registration time into the text "true", as its value can't be predicted.
    EXPECT_EQ(Texto(QStringLiteral("select servsta || '|' || servvltotal || '|' || servtipofrete "
                                   "|| '|' || servnumped || '|' || serv_cc_id || '|' || "
                                   "serv_conta_id || '|' || servcadusuparcod || '|' || servobs "
                                   "|| '|' || (servcadhorario is not null) from serv where "
                                   "servcod = :0"),
                    g.Codigo),
              QStringLiteral("AA|100.00|0|0|%1|%2|%3|SERVICO NO CLIENTE|true")
                  .arg(CentroCusto)
                  .arg(Conta)
                  .arg(Usuario));
    // The rows are aggregated in order of service code, so the comparison doesn't depend on the
    // order in which the server returns them. ServicoA gives "code:1:60" and ServicoB "code:2:40".
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(serviproservcod || ':' || serviqtde || ':' "
                                   "|| servivltotal, ',' order by serviproservcod) from servi "
                                   "where serviservcod = :0 and serviservempparcod = :1"),
                    VarArrayOf({g.Codigo, Empresa})),
              QStringLiteral("%1:1:60,%2:2:40").arg(ServicoA).arg(ServicoB));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(servplpgparc || ':' || servplpgv || ':' || "
                                   "servplpgdtvenc, ',' order by servplpgparc) from servplpg "
                                   "where servplpgpvcod = :0"),
                    g.Codigo),
              QStringLiteral("1:33.34:2027-01-10,2:33.33:2027-02-09,3:33.33:2027-03-11"));
    EXPECT_EQ(Referencia(nf1), g.Codigo);
    EXPECT_EQ(Referencia(nf2), g.Codigo);
    EXPECT_EQ(Texto(QStringLiteral("select clibloqauto from cli where cliparcod = :0"), Cliente),
              QStringLiteral("S"));
}

TEST_F(GravacaoNotaServicoTest, AlteracaoLiberaNotaRetiradaESubstituiItensEParcelas)
{
    const int nf1 = Nota(511), nf2 = Nota(512);
    const int cod = GravaNotaServico(NotaCompleta({nf1, nf2}), Usuario, nullptr).Codigo;

    // The altered note carries its full new state and not a list of changes: nf1 is missing from
    // the references, so the save has to release it, while nf2 stays linked.
    TNotaServico n = NotaCompleta({nf2});
    n.Codigo = cod;
    n.Itens.pop_back(); // 60.00 left
    // One instalment of 60 matches the remaining line. With the three original ones, still 100.00,
    // the save would refuse the note before replacing anything.
    n.Parcelas = {{1, Variant::Null(), 60, QDate(2027, 1, 10)}};
    GravaNotaServico(n, Usuario, nullptr);

    EXPECT_EQ(Referencia(nf1), 0);
    EXPECT_EQ(Referencia(nf2), cod);
    // Counts the rows to tell replacing from adding: had the save kept the old rows, there would
    // be 2 + 1 = 3 items here and 3 + 1 = 4 instalments in the next check.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from servi where serviservcod = :0"), cod),
              1);
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from servplpg where servplpgpvcod = :0"), cod), 1);
    EXPECT_EQ(Texto(QStringLiteral("select servvltotal || '|' || servaltusuparcod || '|' || "
                                   "(servalthorario is not null) from serv where servcod = :0"),
                    cod),
              QStringLiteral("60.00|%1|true").arg(Usuario));
}

TEST_F(GravacaoNotaServicoTest, NotaDeEntradaFicaSAEExigeNumeroESerie)
{
    TNotaServico n = NotaCompleta();
    // The entry operation is what turns on the demand for a typed number and series. The same note
    // object is completed step by step, so each refusal shows the next missing field: first the
    // number, then the series.
    n.Operacao = Entrada;
    EXPECT_EQ(MensagemDe([&] { GravaNotaServico(n, Usuario, nullptr); }),
              QStringLiteral("Informe o número da Nota Fiscal."));
    n.NFNum = 321;
    EXPECT_EQ(MensagemDe([&] { GravaNotaServico(n, Usuario, nullptr); }),
              QStringLiteral("Informe a serie da Nota Fiscal."));
    n.NFSerie = QStringLiteral("1");
    const TNotaServicoGravada g = GravaNotaServico(n, Usuario, nullptr);
    EXPECT_EQ(g.Status, QStringLiteral("SA"));
    // Status and number are joined without a separator: "SA", "321", "/" and "1" read "SA321/1".
    EXPECT_EQ(Texto(QStringLiteral("select servsta || servnfnum || '/' || servnfserie from serv "
                                   "where servcod = :0"),
                    g.Codigo),
              QStringLiteral("SA321/1"));
}

// Each case breaks one more thing than the previous one fixes: the first failing check wins.
TEST_F(GravacaoNotaServicoTest, RecusasNaOrdemDaTela)
{
    // Turns on the minimum order value for the company. The client's own minimum is put back to 0
    // at the start of each round, so this switch affects just the case that raises it to 150.
    ExecutaSQL(QStringLiteral("update conf set conf_usavalminped_desk = 'S' where confempparcod "
                              "= :0"),
               Empresa);
    // Each case is a change made to a fresh, complete note, and in the last two also to the
    // client's or company's rows, plus the refusal it must cause. Changing the last instalment to
    // 10 gives 33.34 + 33.33 + 10 = 76.67 against a total of 100.00, the two sums quoted in that
    // message.
    const struct
    {
        std::function<void(TNotaServico &)> Altera;
        const char *Mensagem;
    } casos[] = {
        {[](TNotaServico &n) { n.Itens.clear(); }, "Um Pedido deve ter ao menos um Item lançado."},
        {[](TNotaServico &n) { n.Parcelas.clear(); },
         "Um Pedido deve ter ao menos um plano de pagamento lançado."},
        {[](TNotaServico &n) {
             // Zeroing the lines leaves a total of 0 while the instalments still add up to 100.00.
             // The expected text is the one about the total, so that check has to come before the
             // comparison of the two sums.
             for (auto &i : n.Itens)
                 i.VlTotal = 0;
         },
         "O valor do pedido deve ser maior que zero."},
        {[](TNotaServico &n) { n.Parcelas.back().Valor = 10; },
         "As parcelas não conferem com o total da nota de serviço.\r\nTotal da nota: "
         "100,00\r\nTotal das parcelas: 76,67"},
        {[](TNotaServico &n) {
             // Here the lines keep their 100.00 and all the instalments drop to zero. The list
             // isn't empty, so the check for at least one payment passes and the comparison of the
             // sums is what refuses.
             for (auto &p : n.Parcelas)
                 p.Valor = 0;
         },
         "As parcelas não conferem com o total da nota de serviço.\r\nTotal da nota: "
         "100,00\r\nTotal das parcelas: 0,00"},
        {[](TNotaServico &n) { n.CentroCusto = 0; }, "Informe o centro de custo."},
        {[](TNotaServico &n) { n.Conta = 0; }, "Informe a conta."},
        {[](TNotaServico &n) {
             n.Operacao = Venda; // type "VE": the client's order minimum applies
             // The note is worth 100.00, below this minimum of 150.00. The lines, instalments,
             // cost centre and account stay valid, so the note gets as far as the minimum check.
             ExecutaSQL(QStringLiteral("update cli set cli_valorminped = 150 where cliparcod = "
                                       ":0"),
                        Cliente);
         },
         "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido, definido "
         "nos Dados Gerenciais desse cliente .\r\nValor Mínimo para Pedido atual:150,00."},
        {[](TNotaServico &n) {
             n.Operacao = Venda;
             // The client's address is checked when the company issues NF-e, so the switch is
             // turned on inside the case; the loop turns it off again for the others.
             ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = "
                                       ":0"),
                        Empresa);
             ExecutaSQL(QStringLiteral("update cli set clibaient = '' where cliparcod = :0"),
                        Cliente);
         },
         "Cliente não possui Bairro de Entrega."},
    };
    for (const auto &c : casos) {
        // The cases write to the database, so client and company are reset before each one.
        // Without this the minimum of 150 would carry over into the last case, whose note is again
        // a Venda of 100.00, and the minimum would refuse it before the address check was reached.
        ExecutaSQL(QStringLiteral("update cli set cli_valorminped = 0, clibaient = 'CENTRO' "
                                  "where cliparcod = :0"),
                   Cliente);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'N' where confempparcod = :0"),
                   Empresa);
        TNotaServico n = NotaCompleta();
        n.Itens.front().VlTotal = 60;
        c.Altera(n);
        EXPECT_EQ(MensagemDe([&] { GravaNotaServico(n, Usuario, nullptr); }),
                  QString::fromUtf8(c.Mensagem));
    }
    // Counts the whole table after the loop, so a row left behind by whichever refused save would
    // show up here.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);
}

// Another workstation took the invoice for its own note: the link is refused and nothing of
// this save stays (the note keeps its items and links as they were).
TEST_F(GravacaoNotaServicoTest, NotaReferenciadaPorOutraNotaRecusaETudoVolta)
{
    const int nf1 = Nota(521), nf2 = Nota(522);
    const int minha = GravaNotaServico(NotaCompleta({nf1}), Usuario, nullptr).Codigo;

    // The competing note is written over its own connection and committed before the save starts.
    // The save therefore finds a link that is already taken, without having to wait for a lock.
    auto outra = OutraConexao();
    outra->StartTransaction();
    const int dela = Valor(*outra,
                           QStringLiteral("insert into serv (servempparcod, servcliparcod) values "
                                          "(:0, :1) returning servcod"),
                           VarArrayOf({Empresa, Cliente}))
                         .AsInteger();
    // The update returns the code because Valor reads a value from the statement's result.
    Valor(*outra, QStringLiteral("update nf set nfservcod = :0 where nfcod = :1 returning nfcod"),
          VarArrayOf({dela, nf2}));
    outra->Commit();

    // The alteration mixes a valid part, one item fewer and a matching instalment, with the
    // invoice that can't be taken. If the save kept its valid part despite the refusal, the item
    // count checked below would be 1 instead of 2.
    TNotaServico n = NotaCompleta({nf1, nf2});
    n.Codigo = minha;
    n.Itens.pop_back(); // 60.00 left
    n.Parcelas = {{1, Variant::Null(), 60, QDate(2027, 1, 10)}};
    // The message ends with the invoice's number, 522 as given to Nota, and not with its internal
    // code in nf2.
    EXPECT_EQ(MensagemDe([&] { GravaNotaServico(n, Usuario, nullptr); }),
              MensagemNotaJaReferenciada + QStringLiteral("522"));
    EXPECT_EQ(Referencia(nf1), minha);
    EXPECT_EQ(Referencia(nf2), dela);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from servi where serviservcod = :0"), minha),
              2);
    // a new note is refused the same way and leaves no row
    EXPECT_EQ(MensagemDe([&] { GravaNotaServico(NotaCompleta({nf2}), Usuario, nullptr); }),
              MensagemNotaJaReferenciada + QStringLiteral("522"));
    // The two rows are this station's first note and the one inserted by the other connection. A
    // row left by the refused new note would make it three.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 2);
}

// While this screen had the note open another user billed (or cancelled) it: "Gravar" may not
// bring it back, also when the billing is still running when the save starts.
TEST_F(GravacaoNotaServicoTest, NotaFaturadaPorOutroUsuarioRecusaGravacao)
{
    const int cod = GravaNotaServico(NotaCompleta(), Usuario, nullptr).Codigo;
    TNotaServico n = NotaCompleta();
    n.Codigo = cod;

    auto outra = OutraConexao();
    outra->StartTransaction();
    // The update stays uncommitted, so the other session keeps the row lock on the note while the
    // save below starts.
    Valor(*outra,
          QStringLiteral("update serv set servsta = 'FT' where servcod = :0 returning servcod"),
          cod);
    // the billing holds the row: the save waits for it and then sees "FT"
    std::thread commit([&] {
        // The pause gives the save time to reach the locked row before the commit. Should the save
        // start later than that, it merely doesn't wait: it reads "FT" directly and must give the
        // same refusal, so the outcome doesn't hang on the timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra->Commit();
    });
    const QString m = MensagemDe([&] { GravaNotaServico(n, Usuario, nullptr); });
    // Joined before the checks, since destroying a std::thread that is still joinable ends the
    // program. It also makes sure the other station's commit is done before the status is read.
    commit.join();
    EXPECT_EQ(m, MensagemNotaServicoAlterada);
    EXPECT_EQ(Texto(QStringLiteral("select servsta from serv where servcod = :0"), cod),
              QStringLiteral("FT"));
    // The cancelled state is tried without a second session: the note's status alone must be
    // enough to refuse the save.
    ExecutaSQL(QStringLiteral("update serv set servsta = 'EX' where servcod = :0"), cod);
    EXPECT_EQ(MensagemDe([&] { GravaNotaServico(n, Usuario, nullptr); }),
              MensagemNotaServicoAlterada);
}

// Waits until `n` sessions of this database wait for a lock (at most 10 s).
bool EsperaBloqueados(TDatabase &db, int n)
{
    // Polls up to 1000 times with a pause of 10 ms, about 10 s plus the time of the queries.
    // Giving up returns false, so the caller's assertion fails instead of the test hanging.
    for (int i = 0; i < 1000; ++i) {
        // PostgreSQL keeps its first view of pg_stat_activity until the transaction ends, so `db`
        // must have no transaction open or each round would count the same snapshot. The count
        // covers the whole database, so other sessions waiting for locks at the time would be
        // included.
        if (Valor(db, QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                     "current_database() and wait_event_type = 'Lock'"))
                .AsInteger() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The save and a cancellation of an invoice the note refers to, both running: the save holds the
// invoice and waits for the stock rows (held by a third station) when the cancellation asks for
// the invoice. Taking the invoice before the stock, as the cancellation does, both end; the
// other way round the save would hold the stock and wait for the invoice: a deadlock.
TEST_F(GravacaoNotaServicoTest, GravacaoAoLadoDoCancelamentoDeNotaReferenciada)
{
    const std::vector<int> emb = Produto(10, {1});
    const int nf = Nota(531);
    // The qualified name picks the inherited function, which adds an item to an invoice; the Item
    // of this class builds a service line and hides it. These 5 units are what the cancellation
    // has to return to stock.
    FaturamentoTest::Item(nf, 1, 10, emb[0], 1, 5);
    const int cod = GravaNotaServico(NotaCompleta({nf}), Usuario, nullptr).Codigo;
    TNotaServico n = NotaCompleta({nf});
    n.Codigo = cod;
    n.Observacao = QStringLiteral("ALTERADA");
    n.ObservacaoAlterada = true;

    auto estoque = OutraConexao(20000);
    estoque->StartTransaction();
    // Locks the company's stock rows until the commit further down. The locking select sits in a
    // subquery because PostgreSQL doesn't accept "for update" in the same select as an aggregate;
    // the outer count reads all its rows, so all of them get locked.
    Valor(*estoque,
          QStringLiteral("select count(*) from (select 1 from est where estempparcod = :0 for "
                         "update) e"),
          Empresa);
    // A separate session does the watching, since the one holding the stock is inside a
    // transaction and the others are blocked. It has no transaction open, which EsperaBloqueados
    // needs to get fresh counts.
    auto observa = OutraConexao();

    QString erroGravacao, erroCancelamento;
    std::atomic<bool> gravou{false};
    // The save runs on a thread because it blocks on the stock rows. The exception is caught
    // inside it, as one leaving the thread function would end the program; the text is read by the
    // test after the join.
    std::thread gravacao([&] {
        try {
            GravaNotaServico(n, Usuario, nullptr);
            gravou = true;
        } catch (const Exception &e) {
            erroGravacao = e.Message();
        }
    });
    // Waits for the save to be really blocked, not just started. The probe of the invoice lock and
    // the start of the cancellation make sense from this point on.
    ASSERT_TRUE(EsperaBloqueados(*observa, 1));
    // the waiting save already holds the invoice
    EXPECT_NE(MensagemDe([&] {
                  // "nowait" makes the server answer a held row with an error at once instead of
                  // waiting. An error text here is thus the proof that the save locked the invoice
                  // before it got to the stock.
                  Valor(*observa,
                        QStringLiteral("select nfcod from nf where nfcod = :0 for "
                                       "update nowait"),
                        nf);
              }),
              QString());
    // The cancellation needs a session of its own: inside one session locks don't conflict, so
    // sharing the save's would show nothing.
    std::thread cancelamento([&] {
        try {
            auto db = OutraConexao(20000);
            db->StartTransaction();
            Valor(*db, QStringLiteral("select f_cancelar_nf(:0, :1, 'CLIENTE DESISTIU')"),
                  VarArrayOf({nf, Usuario}));
            db->Commit();
        } catch (const Exception &e) {
            erroCancelamento = e.Message();
        }
    });
    // Two sessions are now waiting, the save for the stock rows and the cancellation for the
    // invoice held by the save. Committing the stock session before this point could let them run
    // one after the other, and the order of the locks would go untested.
    EXPECT_TRUE(EsperaBloqueados(*observa, 2));
    // Frees the stock rows: the save can finish and commit, which releases the invoice, and then
    // the cancellation goes through. Both threads are joined before their results are read.
    estoque->Commit();
    gravacao.join();
    cancelamento.join();

    EXPECT_EQ(erroGravacao, QString());
    EXPECT_EQ(erroCancelamento, QString());
    EXPECT_TRUE(gravou);
    EXPECT_EQ(Texto(QStringLiteral("select servobs from serv where servcod = :0"), cod),
              QStringLiteral("ALTERADA"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("EX"));
    EXPECT_EQ(Estoque(10), 1005); // the cancelled invoice's 5 units back in stock
}

// The client check of the service note: the automatic block counts "CRC" and "CRO" titles of
// any collection type and returned cheques of both kinds, with the note's own texts; a client
// blocked by hand is only painted in the list, not refused.
TEST_F(GravacaoNotaServicoTest, BloqueioAutomaticoDoClienteComOsTextosDaNota)
{
    ExecutaSQL(QStringLiteral("update conf set confdiasatraso = 10 where confempparcod = :0"),
               Empresa);
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc, tctipo) values (7731, "
                              "'DINHEIRO', 'S', 'DH', 'DINHEIRO') on conflict do nothing"));
    // Inserts a title of 100 due `dias` days ago. The cast tells the server that the parameter is
    // an integer, so that the subtraction from current_date gives a date to store in docdvenc.
    const auto titulo = [](const char *tipo, const char *sta, int dias) {
        ExecutaSQL(QStringLiteral("insert into doc (docempparcod, docdevparcod, doctipo, docsta, "
                                  "docdvenc, docv, doctccod) values (:0, :1, :2, :3, current_date "
                                  "- cast(:4 as integer), 100, 7731)"),
                   VarArrayOf({Empresa, Cliente, QString::fromLatin1(tipo),
                               QString::fromLatin1(sta), dias}));
    };
    const auto nota = [](const TTextosVerificacaoCliente &t) {
        return NotaBloqueioAutomatico(Cliente, Empresa, t.Titulos, false, t);
    };
    const TTextosVerificacaoCliente &servico = TextosVerificacaoClienteServico();

    titulo("CRO", "LA", 5); // not yet overdue long enough
    EXPECT_EQ(nota(servico), QString());
    // 12 days is past the 10 allowed, unlike the 5 of the first title. The same rows are then
    // checked with the order's texts and the note's: the set of texts passed in decides also which
    // titles count, not just the wording.
    titulo("CRO", "LA", 12); // paid in cash: the order check leaves it out
    EXPECT_EQ(nota(TextosVerificacaoClientePedido()), QString());
    EXPECT_EQ(nota(servico), QStringLiteral("Lançamento de Serviços bloqueado automaticamente "
                                            "devido parcela em atraso. Verifique a "
                                            "movimentação do cliente."));
    // A returned cheque blocks with no days overdue at all. The title 12 days late is still there,
    // so this also shows that the cheque's text comes before the one for arrears.
    titulo("CRO", "DD", 0);
    EXPECT_EQ(nota(servico), QStringLiteral("Lançamento de Serviços bloqueado automaticamente "
                                            "devido devolução de cheque. Verifique a "
                                            "movimentação do cliente."));

    // The titles are removed first so that the automatic block can't explain the result: from here
    // on the block made by hand is the sole reason left. The same client passes with the note's
    // texts and is refused with the default ones.
    ExecutaSQL(QStringLiteral("delete from doc"));
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'S' where cliparcod = :0"), Cliente);
    QString recusa;
    EXPECT_TRUE(VerificaClientePedido(Cliente, Empresa, true, recusa, false, servico));
    EXPECT_FALSE(VerificaClientePedido(Cliente, Empresa, true, recusa));
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'N' where cliparcod = :0"), Cliente);
}

// ---- billing and effectivation ----

// A billed note's title as "document/series:value:due ...", '' without one.
QString TituloDaNota(int servcod)
{
    // Each instalment reads "number/series:instalment:value:status:due", such as
    // "101/1:1:33.34:A:2027-01-10", joined by commas in instalment order. The join matches the
    // company as well as the title's code. Without rows string_agg gives null, which comes back as
    // an empty text.
    return Texto(
        QStringLiteral(
            "select string_agg(cprdocnum || '/' || cprdocserie || ':' || cprpgcod || ':' || "
            "cprpgv || ':' || cprpgsta || ':' || cprpgdvenc, ',' order by cprpgcod) from "
            "cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod "
            "where cprservcod = :0"),
        servcod);
}

// Adds what billing needs to the save's fixture and replaces the registered financial services
// with functions that write their calls to efetivacoes_. Nothing is settled by them, so
// instalments keep their status unless a test changes it with SQL, and the tests compare the
// recorded calls as text.
class FaturamentoNotaServicoTest : public GravacaoNotaServicoTest
{
protected:
    void SetUp() override
    {
        GravacaoNotaServicoTest::SetUp();
        // The company's series are created on the first run alone; if the sequence is already in
        // the catalogue, the creation is skipped.
        if (!Inteiro(QStringLiteral("select count(*) from pg_class where relname = 'seq_cpr7001'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
        // an own-issue service of status "GC" that makes titles, in a company issuing NF-e
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC', opnfesp = 'SE', opnfcpr = 'S' "
                                  "where opnfcod in (:0, :1)"),
                   VarArrayOf({Saida, Entrada}));
        // The automatic register is left unset, so a test that expects a settlement at billing has
        // to create one with Caixa and put it in the configuration.
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S', confcxefetautomatica = "
                                  "null where confempparcod = :0"),
                   Empresa);
        // The stored number is the last one used: starting at 100, the first note billed gets 101,
        // and 100 read afterwards means that no number was consumed.
        Sequencia(Saida, 100);
        efetivacoes_.clear();
        TServicosFinanceiros s;
        // Records one line per call, with the instalments as their mark followed by their name:
        // "X" and "101-1/1" become "X101-1/1". An instalment that came unmarked would show up
        // without the X, so the text tells the chosen ones apart.
        s.EfetivarSemRegrasCobranca = [this](int tipo, int caixa, int car, TDataSet &parcelas) {
            QStringList linhas;
            for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
                linhas << parcelas.FieldByName(QStringLiteral("check")).AsString() +
                              parcelas.FieldByName(QStringLiteral("parcela")).AsString();
            efetivacoes_ << QStringLiteral("efetivar %1 %2 %3 %4")
                                .arg(tipo)
                                .arg(caixa)
                                .arg(car)
                                .arg(linhas.join(QLatin1Char(',')));
        };
        s.MarcarComoEfetivada = [this](int tipo, int codigo, const QDateTime &) {
            efetivacoes_ << QStringLiteral("marcar %1 %2").arg(tipo).arg(codigo);
        };
        // The registration is global and its functions capture this fixture, so they must not
        // outlive it; TearDown replaces them before the object goes away.
        RegistrarServicosFinanceiros(s);
    }

    void TearDown() override
    {
        TServicosFinanceiros s;
        // After a test the services throw instead of recording. A later test that reaches them
        // without registering its own gets a clear error rather than a call into a destroyed
        // fixture.
        s.EfetivarSemRegrasCobranca = [](int, int, int, TDataSet &) {
            throw Exception(QStringLiteral("Função ainda não disponível: "
                                           "EfetivarSemRegrasCobranca"));
        };
        s.MarcarComoEfetivada = [](int, int, const QDateTime &) {
            throw Exception(QStringLiteral("Função ainda não disponível: MarcarComoEfetivada"));
        };
        RegistrarServicosFinanceiros(s);
        GravacaoNotaServicoTest::TearDown();
    }

    static int Caixa()
    {
        return Inteiro(QStringLiteral("insert into cx (cxempparcod, cxdes, cxsta) values (:0, "
                                      "'EFETIVACAO', 'A') returning cxcod"),
                       Empresa);
    }

    static int NumeroSequencia()
    {
        return Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0 and "
                                      "ellaycod = :1"),
                       VarArrayOf({Empresa, Layout}));
    }

    QStringList efetivacoes_;
};

// An open note billed: its number from the operation's sequence, one title with the note's
// instalments, the client's last invoice and the electronic note's row; billing it again
// changes nothing.
TEST_F(FaturamentoNotaServicoTest, NotaAbertaFaturadaUmaVez)
{
    const int cod = GravaNotaServico(NotaCompleta(), Usuario, nullptr).Codigo;
    TServicoPVServFaturar(cod).Executar();

    EXPECT_EQ(Texto(QStringLiteral("select servsta || servnfnum || '/' || servnfserie from serv "
                                   "where servcod = :0"),
                    cod),
              QStringLiteral("FT101/1"));
    const QString titulo = QStringLiteral("101/1:1:33.34:A:2027-01-10,101/1:2:33.33:A:2027-02-09,"
                                          "101/1:3:33.33:A:2027-03-11");
    EXPECT_EQ(TituloDaNota(cod), titulo);
    EXPECT_EQ(Texto(QStringLiteral("select cliultnfnum || '/' || cliultnfserie from cli where "
                                   "cliparcod = :0"),
                    Cliente),
              QStringLiteral("101/1"));
    EXPECT_EQ(Texto(QStringLiteral("select nfeservnfempparcod || ':' || nfeservnfparcod || ':' || "
                                   "nfeservnfnum || '/' || nfeservnfserie from nfeserv where "
                                   "nfeservservcod = :0"),
                    cod),
              QStringLiteral("%1:%2:101/1").arg(Empresa).arg(Cliente));

    // Billing the same note again must be harmless. The number still at 101 and the unchanged
    // title text show that the second run neither took a new number nor added instalments.
    TServicoPVServFaturar(cod).Executar();
    EXPECT_EQ(NumeroSequencia(), 101);
    EXPECT_EQ(TituloDaNota(cod), titulo);
    // the function alone answers success for a billed note and writes nothing either
    EXPECT_EQ(Texto(QStringLiteral("select resultado || '|' || mensagem from "
                                   "f_realizar_faturamento_nfs(:0, :1, :2, 0, current_date, "
                                   "now())"),
                    VarArrayOf({Usuario, Empresa, cod})),
              QStringLiteral("%1|Nota de serviço já faturada.").arg(cod));
    EXPECT_TRUE(efetivacoes_.isEmpty());
}

// An entry note keeps its typed number; instalments that do not add up refuse the billing with
// the note's code and the server's text, after the reservation was recomputed, and write nothing.
TEST_F(FaturamentoNotaServicoTest, EntradaMantemNumeroEParcelasErradasRecusam)
{
    TNotaServico n = NotaCompleta();
    n.Operacao = Entrada;
    n.NFNum = 321;
    n.NFSerie = QStringLiteral("7");
    const int entrada = GravaNotaServico(n, Usuario, nullptr).Codigo;
    TServicoPVServFaturar(entrada).Executar();
    EXPECT_EQ(Texto(QStringLiteral("select servsta || servnfnum || '/' || servnfserie from serv "
                                   "where servcod = :0"),
                    entrada),
              QStringLiteral("FT321/7"));
    // The number typed on the entry note, 321, is kept, so the operation's sequence must still
    // stand at 100.
    EXPECT_EQ(NumeroSequencia(), 100);

    const int cod = GravaNotaServico(NotaCompleta(), Usuario, nullptr).Codigo;
    // The instalment is changed behind the save's back, as the save itself would refuse it: 33.34
    // + 33.33 + 10 = 76.67 against a note of 100.00. It is the billing's own check that has to
    // catch this.
    ExecutaSQL(QStringLiteral("update servplpg set servplpgv = 10 where servplpgpvcod = :0 and "
                              "servplpgparc = 3"),
               cod);
    Produto(10, {1});
    // A reservation of 99 is planted that no order backs. Finding 0 afterwards shows that the
    // recomputation ran and that its result stays even though the billing that follows it is
    // refused.
    ExecutaSQL(QStringLiteral("update est set estqtderes = 99 where estempparcod = :0"), Empresa);
    EXPECT_EQ(MensagemDe([&] { TServicoPVServFaturar(cod).Executar(); }),
              QStringLiteral("Erro no Faturamento da Nota de Serviço %1 - As parcelas não "
                             "conferem com o total da nota de serviço.")
                  .arg(cod));
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
    EXPECT_EQ(Texto(QStringLiteral("select servsta from serv where servcod = :0"), cod),
              QStringLiteral("AA"));
    EXPECT_EQ(TituloDaNota(cod), QString());
    EXPECT_EQ(NumeroSequencia(), 100);
    // The code is checked in the constructor: Executar isn't called here, and the refusal still
    // comes.
    EXPECT_EQ(MensagemDe([] { TServicoPVServFaturar(0); }),
              QStringLiteral("Informe o código do serviço para faturamento."));
}

// A management-only note is effectivated at once into the automatic register, every open
// instalment chosen; without the register the billing fails and the caller's transaction
// leaves nothing; a note referring to an invoice is never effectivated here; with nothing left
// to settle the note is marked once.
TEST_F(FaturamentoNotaServicoTest, NotaGerencialEfetivadaAoFaturar)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'G' where opnfcod = :0"), Saida);
    const int semCaixa = GravaNotaServico(NotaCompleta(), Usuario, nullptr).Codigo;
    // the settlement reads each instalment's collection type
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc) values (7732, "
                              "'CARTEIRA', 'S', 'CA') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update servplpg set servplpgtccod = 7732 where servplpgpvcod = :0"),
               semCaixa);
    {
        // The billing runs inside a transaction opened by the caller, and the scope is left
        // without a commit. That undoes what the failed billing had written, which the "AA" status
        // and the missing title below confirm.
        TEscopoTransacao transacao(this);
        EXPECT_EQ(MensagemDe([&] { TServicoPVServFaturar(semCaixa).Executar(); }),
                  QStringLiteral("O caixa para efetivação automática não está configurado"));
    }
    EXPECT_EQ(Texto(QStringLiteral("select servsta from serv where servcod = :0"), semCaixa),
              QStringLiteral("AA"));
    EXPECT_EQ(TituloDaNota(semCaixa), QString());

    const int caixa = Caixa();
    ExecutaSQL(QStringLiteral("update conf set confcxefetautomatica = :0 where confempparcod = :1"),
               VarArrayOf({caixa, Empresa}));
    // The same note is billed again once the register exists, so the earlier failure must have
    // left it open and billable.
    TServicoPVServFaturar(semCaixa).Executar();
    // One call takes all three instalments: type 1, the configured register, 0, then each
    // instalment marked with X.
    EXPECT_EQ(efetivacoes_,
              QStringList{QStringLiteral("efetivar 1 %1 0 X101-1/1,X101-1/2,X101-1/3").arg(caixa)});

    // The same management-only operation with the register configured, differing by the reference
    // to an invoice. The record is cleared first, so an empty list can only mean that this billing
    // made no call.
    const int comNota = GravaNotaServico(NotaCompleta({Nota(541)}), Usuario, nullptr).Codigo;
    efetivacoes_.clear();
    TServicoPVServFaturar(comNota).Executar();
    EXPECT_TRUE(efetivacoes_.isEmpty());

    // The recording function changes no rows, so the titles are set to "E" here by hand to reach
    // the state in which nothing is left to settle.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' from cpr where cprcod = "
                              "cprpgcprcod and cprempparcod = cprpgcprempparcod and cprservcod = "
                              ":0"),
               semCaixa);
    TServicoPVServEfetivar efetivar(semCaixa);
    QStringList mensagens;
    // The handler is attached before Executar, as the messages are sent while it runs. Text and
    // type are joined, so "Tratando efetivação:0" is that message with type 0.
    efetivar.OnMensagem = [&](const QString &m, int tipo) {
        mensagens << m + QLatin1Char(':') + QString::number(tipo);
    };
    efetivar.Executar();
    EXPECT_EQ(efetivacoes_, QStringList{QStringLiteral("marcar 1 %1").arg(semCaixa)});
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("Buscando notas desse serviço:0"),
                                      QStringLiteral("Qtde Notas Associadas à esse serviço: 0:0"),
                                      QStringLiteral("Tratando efetivação:0"),
                                      QStringLiteral("Este serviço não possui parcelas restantes "
                                                     "a efetivar.:0"),
                                      QStringLiteral("Marcando serviço como efetivado:0")}));
}

// Two workstations billing one note at once: the second waits for the first's lock on the note,
// finds it billed and books nothing.
TEST_F(FaturamentoNotaServicoTest, DuasEstacoesFaturamUmaVez)
{
    const int cod = GravaNotaServico(NotaCompleta(), Usuario, nullptr).Codigo;
    auto outra = OutraConexao();
    outra->StartTransaction();
    // The first station bills through the database function and keeps its transaction open,
    // holding the note. A result above zero means success; the function answers with the note's
    // code.
    EXPECT_GT(Valor(*outra,
                    QStringLiteral("select resultado from f_realizar_faturamento_nfs(:0, :1, :2, "
                                   "0, current_date, now())"),
                    VarArrayOf({Usuario, Empresa, cod}))
                  .AsInteger(),
              0);
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra->Commit();
    });
    const QString m = MensagemDe([&] { TServicoPVServFaturar(cod).Executar(); });
    commit.join();
    // The second station ends without an error: finding the note already billed counts as done,
    // not as a failure. One title and the sequence at 101 then prove that the work was done once.
    EXPECT_EQ(m, QString());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprservcod = :0"), cod), 1);
    EXPECT_EQ(NumeroSequencia(), 101);
}

// ---- cancellation ----

class CancelamentoNotaServicoTest : public FaturamentoNotaServicoTest
{
protected:
    void SetUp() override
    {
        FaturamentoNotaServicoTest::SetUp();
        // Takes away the user's special rights, so the cancellation starts out refused for
        // effectivated titles; the test of the checks grants the right itself when it needs to get
        // past that one.
        ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = :0"), Usuario);
        falhaCancelarConta_.clear();
        TServicosFinanceiros s;
        // The status is written before the failure is raised, on purpose: a test that sets
        // falhaCancelarConta_ can then see whether that write is undone with the rest. Registering
        // this set also drops the recorders of the billing fixture.
        s.CancelarConta = [this](int conta, int empresa) {
            // the title cancellation joins the caller's transaction
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0 and "
                                      "cprpgcprempparcod = :1"),
                       VarArrayOf({conta, empresa}));
            if (!falhaCancelarConta_.isEmpty())
                throw Exception(falhaCancelarConta_);
        };
        RegistrarServicosFinanceiros(s);
        // One answer is queued for each test, enough for a single message box. A test that cancels
        // twice, or goes through the deletion dialog, queues one more.
        RespondeMensagem();
    }

    // The next message box answered, its text kept.
    void RespondeMensagem()
    {
        // The text is trimmed before it is kept because some messages end with a line break, which
        // the expected texts leave out.
        dialogs_.AnswerForm(QStringLiteral("TFormMens"), [this](TForm &mens) {
            mensagens_ << mens.DialogText().trimmed();
            return mrOk;
        });
    }

    // A note referring to invoice `numero`, billed; the electronic note authorised `horas` ago.
    int NotaFaturada(int numero, int horas = 1)
    {
        const int cod = GravaNotaServico(NotaCompleta({Nota(numero)}), Usuario, nullptr).Codigo;
        TServicoPVServFaturar(cod).Executar();
        // Gives the note's electronic row a protocol and a receipt time counted back from now. The
        // default of 1 hour falls inside the 24-hour window; 25 falls just outside it.
        ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infprot_nprot = '123', "
                                  "nfeserv_infprot_dhrecbto = now() - make_interval(hours => :0) "
                                  "where nfeservservcod = :1"),
                   VarArrayOf({horas, cod}));
        return cod;
    }

    // Sums up a note as "status|invoices linked|title statuses": "FT|1|A" is billed, linked and
    // open, "EX|0|X" is cancelled, released and its title cancelled. Three queries are used
    // instead of one concatenation, so that a note without a title gives "EX|0|" and not a null
    // that swallows the rest.
    static QString Situacao(int cod)
    {
        return Texto(QStringLiteral("select servsta from serv where servcod = :0"), cod) +
               QStringLiteral("|") +
               Texto(QStringLiteral("select count(*) from nf where nfservcod = :0"), cod) +
               QStringLiteral("|") +
               Texto(QStringLiteral("select string_agg(distinct cprpgsta, ',') from cpr join cprpg "
                                    "on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod "
                                    "where cprservcod = :0"),
                     cod);
    }

    TScriptedDialogs dialogs_;
    QStringList mensagens_;
    QString falhaCancelarConta_;
};

// The checks of a billed note: effectivated titles (unless the right), the protocol, the 24-hour
// window; a voided or denied note is not held by the window; a management-only note skips them.
TEST_F(CancelamentoNotaServicoTest, ChecagensAntesDeCancelar)
{
    const int antiga = NotaFaturada(551, 25);
    const QString m = MensagemDe([&] { CancelaNotaServico(antiga); });
    // The middle of the message holds the sending time, which changes with each run, so just its
    // start and its end are compared; the end carries the fixed difference of 25 hours.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Essa nota não pode ser cancelada pois ultrapassou o "
                                            "limite de tempo para cancelamento após o envio.\r\n"
                                            "Dt. Envio: ")))
        << m.toStdString();
    EXPECT_TRUE(m.endsWith(QStringLiteral("\r\nDiferença:25 hora(s).\r\nLimite   : 24 hora(s).")))
        << m.toStdString();
    EXPECT_EQ(Situacao(antiga), QStringLiteral("FT|1|A"));
    // authorised without a receipt time: no window to measure, refused
    ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infprot_dhrecbto = null where "
                              "nfeservservcod = :0"),
               antiga);
    EXPECT_EQ(MensagemDe([&] { CancelaNotaServico(antiga); }),
              QStringLiteral("Data de recebimento do protocolo inválida: "));
    EXPECT_EQ(Situacao(antiga), QStringLiteral("FT|1|A"));
    // A voiding number is added while the receipt time is still missing. The cancellation now goes
    // through, which shows that a voided note skips the time check altogether.
    ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infinut_nprot = '9' where "
                              "nfeservservcod = :0"),
               antiga);
    CancelaNotaServico(antiga);
    EXPECT_EQ(Situacao(antiga), QStringLiteral("EX|0|X"));
    EXPECT_EQ(MensagemDe([&] { CancelaNotaServico(antiga); }),
              QStringLiteral("Esta nota já está cancelada"));

    const int efetivada = NotaFaturada(552);
    // One effectivated instalment out of three is enough to refuse the cancellation. The note was
    // authorised 1 hour ago, so the window isn't what stops it.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' from cpr where cprcod = cprpgcprcod "
                              "and cprservcod = :0 and cprpgcod = 1"),
               efetivada);
    EXPECT_EQ(MensagemDe([&] { CancelaNotaServico(efetivada); }),
              QStringLiteral("Essa nota já possui Títulos que foram efetivados.\r\nNão é possível "
                             "realizar o cancelamento."));
    // The protocol is removed and the right granted together: the right lets the note past the
    // check of effectivated titles, and the missing protocol becomes the next reason to refuse.
    ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infprot_nprot = '' where nfeservservcod "
                              "= :0"),
               efetivada);
    ExecutaSQL(QStringLiteral("insert into privesp values (:0, 'PERMITIR_CANCELAR_NF')"), Usuario);
    EXPECT_EQ(MensagemDe([&] { CancelaNotaServico(efetivada); }),
              QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara cancelar essa "
                             "nota é necessário primeiramente enviá-la para receita."));

    // The same note, still without a protocol, becomes management-only through its operation
    // alone, and now cancels.
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'G' where opnfcod = :0"), Saida);
    // The answer queued by SetUp was used by the cancellation of the first note, so the second one
    // needs its own.
    RespondeMensagem();
    CancelaNotaServico(efetivada);
    EXPECT_EQ(Situacao(efetivada), QStringLiteral("EX|0|X"));
    EXPECT_EQ(mensagens_, (QStringList{QStringLiteral("Nota Fiscal cancelada."),
                                       QStringLiteral("Nota Fiscal cancelada.")}));
}

// A title cancellation that fails leaves the note billed, its invoice linked and its title open;
// an open note is cancelled without checks and keeps no title to cancel.
TEST_F(CancelamentoNotaServicoTest, FalhaNoTituloDeixaTudoComoEstava)
{
    const int cod = NotaFaturada(551);
    falhaCancelarConta_ = QStringLiteral("CAIXA FECHADO");
    EXPECT_EQ(MensagemDe([&] { CancelaNotaServico(cod); }),
              QStringLiteral("Erro ao cancelar Nota Fiscal: CAIXA FECHADO"));
    // "A" proves the rollback: the replaced CancelarConta had already written "X" to the
    // instalments when it threw.
    EXPECT_EQ(Situacao(cod), QStringLiteral("FT|1|A"));
    // The cancellation must also close its transaction on failure; left open, it would take in the
    // work that follows on this connection.
    EXPECT_FALSE(dbvux().InTransaction());
    // No message was shown, so the answer queued by SetUp is still waiting and serves the
    // cancellation of the open note below.
    EXPECT_TRUE(mensagens_.isEmpty());

    falhaCancelarConta_.clear();
    const int aberta = GravaNotaServico(NotaCompleta({Nota(552)}), Usuario, nullptr).Codigo;
    CancelaNotaServico(aberta);
    EXPECT_EQ(Situacao(aberta), QStringLiteral("EX|0|"));
    EXPECT_EQ(Texto(QStringLiteral("select servacao from serv where servcod = :0"), aberta),
              QStringLiteral("UPDATE - EXCLUSAO DE SERVICO "));
}

// The deletion-with-reason dialog of the note screen ("formpvserv") cancels the note through the
// cancellation the invoicing library registers.
TEST_F(CancelamentoNotaServicoTest, DialogoDeExclusaoCancelaANota)
{
    RegistrarCancelamentoNotaServico(CancelaNotaServico);
    const int cod = GravaNotaServico(NotaCompleta({Nota(561)}), Usuario, nullptr).Codigo;
    TQuery nota(&dbvux());
    // The condition leaves out cancelled notes, so the row drops out of the result as soon as the
    // query is read again after the cancellation. The last check of the test relies on this.
    nota.SQL().SetText(QStringLiteral("select * from serv where servcod = :0 and servsta <> 'EX'"));
    nota.Params()[0].SetAsInteger(cod);
    nota.Open();
    TDataSource fonte;
    fonte.SetDataSet(&nota);
    auto *dialogo = new TFormExc;
    // The key tells the dialog which screen it is deleting for, and the data source gives it the
    // current row to act on. Both are set before Show.
    dialogo->Chave = QStringLiteral("formpvserv");
    dialogo->FonteOrigem = &fonte;
    dialogo->Show();
    dialogo->EditMotivoCod->SetText(QStringLiteral("1"));
    dialogo->EditMotivoDes->SetText(QStringLiteral("EMITIDA ERRADA"));
    dialogo->MemoObs->SetText(QStringLiteral("nota de servico emitida errada"));
    RespondeMensagem(); // the fixture answers the first one
    // The click runs the whole deletion and comes back after both message boxes. Their order is
    // part of what is checked: first the cancellation's own message, then the dialog's.
    dialogo->tbConfirmar->Click();
    EXPECT_TRUE(dialogo->Excluiu());
    // The dialog points at the data source and query on this test's stack, so it is deleted while
    // they still exist. The registration is global and is cleared after it, so that it doesn't
    // carry over into other tests.
    delete dialogo;
    RegistrarCancelamentoNotaServico(nullptr);
    EXPECT_EQ(Situacao(cod), QStringLiteral("EX|0|"));
    EXPECT_EQ(mensagens_, (QStringList{QStringLiteral("Nota Fiscal cancelada."),
                                       QStringLiteral("Exclusão efetuada.")}));
    // The test itself doesn't reopen the query, so an empty result shows that the dialog refreshed
    // the origin's data after the deletion.
    EXPECT_TRUE(nota.IsEmpty());
}

} // namespace
