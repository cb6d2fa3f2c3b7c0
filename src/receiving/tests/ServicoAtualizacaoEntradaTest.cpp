// The entry update against PostgreSQL, on the sales fixture's companies: entries of company 1
// from partner 2 under purchase operations 80 ("G", blocked stock released at once, costs), 81
// ("G", stock kept blocked), 82 ("GC", kept blocked, type "BO") and the transfer entry 83 ("GC",
// species "NF"). Product 100 starts with 500 units at cost 5 and 40 blocked.
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "sales/tests/VendasTestSupport.h"
#include "testsupport/FixtureVendas.h"

#include <array>
#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr int Produto = TFixtureVendas::ProdutoST;

// Entrada inserts an entry, Atualiza runs the service over the codes it is given, and Est reads
// the stock row of product 100 back as one text. SetUp clears the entries and restores company 1's
// stock rows and the conf switches; tests with several cases call it again between them. Lots,
// price books and company 2's stock row are not restored and stay as a test left them.
class AtualizacaoEntradaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        TFixtureVendas(dbvux()).Monta();
        // Apart from topnf these inserts have no conflict clause, so the rows must not exist yet
        // once Monta has run. Operation 80 has opnfbloqest 'N', the others 'S'; 80 and 81 have
        // opnfcv 'S'. Company 2 holds 7 units at cost 9, unlike company 1, so a cost copied
        // between them is visible.
        for (const char *sql :
             {"insert into conf (confempparcod) values (1), (2)",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('BO', "
              "'BONIFICACAO'), ('TF', 'TRANSFERENCIA') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfbloqest, opnfcv, opnfesp) values (80, 'COMPRA', 'E', 'CO', 'G', 'A', 'N', "
              "'S', 'NF'), (81, 'COMPRA BLOQ', 'E', 'CO', 'G', 'A', 'S', 'S', 'NF'), (82, "
              "'BONIFICACAO', 'E', 'BO', 'GC', 'A', 'S', 'N', 'NF'), (83, 'TRANSF ENTRADA', 'E', "
              "'TF', 'GC', 'A', 'S', 'N', 'NF')",
              "insert into est (estempparcod, estprocod, estqtde, estcustocompra, estcustoreal) "
              "values (2, 100, 7, 9, 9)"})
            ExecutaSQL(QString::fromLatin1(sql));
        DefineEmpresaSessao(TFixtureVendas::Empresa);
    }

    void SetUp() override
    {
        // A test that broke off may have left its transaction open on the shared connection, and
        // the statements below would then join it.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        ExecutaSQL(QStringLiteral("delete from nf"));
        // The averages and the last-purchase and last-entry columns listed here go to null, so
        // that a '-' from Est shows the update didn't write them.
        ExecutaSQL(QStringLiteral(
            "update est set estqtde = 500, estqtdebloq = 40, estcustocompra = 5, estcustoreal = "
            "5, estcustocompramedio = null, estcustorealmedio = null, estusacontrolelote = 'N', "
            "estdtultcompra = null, estqtdeultcompra = null, estforparcodultcompra = null, "
            "estdtultentr = null, estqtdeultentr = null, estnfultentr = null, estserieultentr = "
            "null, estforparcodultentr = null, estvlnfultentr = null where estempparcod = 1"));
        ExecutaSQL(QStringLiteral("update conf set conf_atualiza_custo_empresas = 'N', "
                                  "conf_usa_nfe = 'N', confusaratualizprecofuturo = 'N'"));
    }

    // An entry of company `empresa` from `parceiro` with lines {quantity, multiplier, purchase
    // cost, real cost, unit price} of product 100 (packaging 1001); returns its code.
    static int Entrada(int operacao, int numero,
                       const std::vector<std::array<double, 5>> &linhas = {{10, 1, 25, 20, 2.5}},
                       const char *sta = "NA", int empresa = 1, int parceiro = 2)
    {
        // The issue date, 2 March, and the line's time stamp, 5 March, differ on purpose of the
        // checks: the first is expected as last purchase date, the second as last entry date.
        // Status NA is what the update turns into SA.
        const int nf =
            RetornaValorSQL(
                QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                               "nfserie, nfsta, nfdtemi, nfopnfcod, nftipoemissao) "
                               "values (:0, :1, :2, '1', :3, '2026-03-02 10:00', :4, "
                               "'T') returning nfcod"),
                VarArrayOf({empresa, parceiro, numero, QString::fromLatin1(sta), operacao}))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod) values (:0)"), nf);
        int seq = 0;
        // Costs are for the whole line: a purchase cost of 25 over 10 x 1 units is 2.5 each. The
        // unit price is per packaging, so 8 with multiplier 2 is 4 a unit. Sequences start at 1,
        // which the lots in LotesPendentes rely on.
        for (const auto &l : linhas)
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiqtde, nfiuvemult, nficustocompra, nficustoreal, "
                                      "nfivlunit, nfivlipi, nficadhorario) values (:0, :1, 100, "
                                      "1001, :2, :3, :4, :5, :6, 1, '2026-03-05 09:00')"),
                       VarArrayOf({nf, ++seq, l[0], l[1], l[2], l[3], l[4]}));
        return nf;
    }

    // Pass `s` when the test needs the service afterwards, for example to read NotasIgnoradas;
    // otherwise a new one serves this single call.
    static void Atualiza(std::initializer_list<int> notas, bool custo = true, bool verifica = false,
                         TServicoAtualizacaoEntrada *s = nullptr)
    {
        TServicoAtualizacaoEntrada proprio;
        TServicoAtualizacaoEntrada &servico = s ? *s : proprio;
        for (int nf : notas) {
            const Variant v = RetornaValorSQL(
                QStringLiteral("select nfnum, opnftopnfcod, nfopnfcod, nfparcod, nfserie from nf "
                               "join opnf on opnfcod = nfopnfcod where nfcod = :0"),
                nf);
            servico.AdicionarNota(nf, v[0].AsInteger(), v[1].AsString(), v[2].AsInteger(),
                                  v[3].AsInteger(), v[4].AsString());
        }
        servico.Executar(custo, verifica);
    }

    // `colunas` goes into the SQL as it stands, so it can hold a list. A null shows as '-',
    // numbers and dates in the client's format, such as 2,5 and 02/03/2026.
    static QString Est(const char *colunas, int empresa = 1)
    {
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select ") + QString::fromLatin1(colunas) +
                QStringLiteral(" from est where estempparcod = :0 and estprocod = 100"),
            empresa);
        QStringList r;
        for (int i = 0; i < q->FieldCount(); ++i)
            r << (q->Fields(i).IsNull() ? QStringLiteral("-") : q->Fields(i).AsString());
        return r.join(QLatin1Char('|'));
    }
};

TEST(PoliticaCustoMedioTest, Media)
{
    struct Caso
    {
        double estoque, custo, qtde, entrada, media;
    };
    // The expected average is (stock x cost + quantity x entry cost) / (stock + quantity), to 4
    // decimals: 10 at 5 plus 10 at 0 gives 50 / 20 = 2.5, and 1 / 3 gives 0.3333. When the
    // quantities add up to 0, the sum of the values comes back undivided: -10 + 25 = 15.
    for (const Caso &c :
         {Caso{0, 0, 10, 2.5, 2.5}, Caso{10, 5, 10, 0, 2.5}, Caso{-10, 1, 10, 2.5, 15},
          Caso{1, 0, 2, 0.5, 0.3333}, Caso{2, 1, 1, 0.00015, 0.6667}, Caso{0, 0, 0, 3, 0}}) {
        SCOPED_TRACE(c.estoque);
        EXPECT_DOUBLE_EQ(
            TPoliticaCustoMedio(c.estoque, c.custo).CalcularCustoMedio(c.qtde, c.entrada), c.media);
    }
}

// With lot control on, a line's lot quantities have to reach its own quantity, 10 here: 4 + 6
// passes, 9 or no lots at all don't. One short entry holds back the whole call, so the complete
// one stays at NA too.
TEST_F(AtualizacaoEntradaTest, LotesPendentes)
{
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estempparcod = 1 and "
                              "estprocod = 100"));
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes) values (901, 100, "
                              "'L1'), (902, 100, 'L2') on conflict do nothing"));
    const auto lotes = [](int nf, std::initializer_list<std::pair<int, double>> l) {
        for (const auto &[lote, qtde] : l)
            ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                      "nfilotelotecod, nfiloteprocod, nfiloteuvecod, "
                                      "nfiloteqtde) values (:0, 1, :1, 100, 1001, :2)"),
                       VarArrayOf({nf, lote, qtde}));
    };
    const int completa = Entrada(80, 501);
    lotes(completa, {{901, 4}, {902, 6}});
    const int curta = Entrada(80, 502);
    lotes(curta, {{901, 9}});
    const int semLote = Entrada(80, 503);
    // The whole message is compared: it names the two short entries by number, one to a line, and
    // leaves out 501.
    try {
        Atualiza({completa, curta, semLote});
        ADD_FAILURE() << "lots short";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TServicoAtualizacaoEntrada::MensagemLotesPendentes +
                                   QStringLiteral("\r\n502\r\n503"));
    }
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfsta, ',') from nf")),
              QStringLiteral("NA,NA,NA"));
    Atualiza({completa});
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), completa),
              QStringLiteral("SA"));
}

TEST_F(AtualizacaoEntradaTest, EstoquePorOperacao)
{
    struct Caso
    {
        const char *nome;
        int operacao;
        QString esperado; // bloq | last purchase date, partner, qty | last entry date, partner,
                          // qty, number, series
    };
    const QString colunas = QStringLiteral(
        "estqtdebloq, estdtultcompra, estforparcodultcompra, estqtdeultcompra, estdtultentr, "
        "estforparcodultentr, estqtdeultentr, estnfultentr, estserieultentr");
    // Operations 81 and 82 both have opnfbloqest 'S', yet the blocked quantity stays 40 for 81 and
    // falls to 30 for 82, so that flag alone doesn't decide it. Only 80 fills the last purchase
    // columns, and 81 writes the entry's number but not its series.
    for (const Caso &c : {Caso{"bloqueio liberado", 80, "30|02/03/2026|2|10|05/03/2026|2|10|700|1"},
                          Caso{"mantido bloqueado", 81, "40|-|-|-|05/03/2026|2|10|700|-"},
                          Caso{"bonificação", 82, "30|-|-|-|05/03/2026|2|10|700|1"}}) {
        SCOPED_TRACE(c.nome);
        // Puts the blocked quantity back to 40 and removes the entry numbered 700 before the next
        // case.
        SetUp();
        const int nf = Entrada(c.operacao, 700);
        Atualiza({nf}, false);
        EXPECT_EQ(Est(colunas.toLatin1().constData()), c.esperado);
        // The cost flag off: neither unit costs nor averages.
        EXPECT_EQ(Est("estcustocompra, estcustocompramedio, estcustorealmedio"),
                  QStringLiteral("5|-|-"));
        EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
                  QStringLiteral("SA"));
    }
    // An empty list changes nothing and leaves no transaction open.
    TServicoAtualizacaoEntrada vazio;
    vazio.Executar(true, true);
    EXPECT_FALSE(dbvux().InTransaction());
}

TEST_F(AtualizacaoEntradaTest, Custos)
{
    // 10 units at 2.5 (purchase) and 2.0 (real) on 500 at 5: averages of the last unit costs.
    Atualiza({Entrada(80, 701)});
    // Purchase: (500 x 5 + 10 x 2.5) / 510 = 4.951. Real: (500 x 5 + 10 x 2) / 510 = 4.9412. The
    // 40 blocked units carry no weight; with them the first would be 4.9545. The line's IPI of 1
    // over 10 units is 0.1.
    EXPECT_EQ(Est("estcustocompra, estcustoreal, estcustocompramedio, estcustorealmedio, "
                  "estvlnfultentr, estvlipiultentr"),
              QStringLiteral("2,5|2|4,951|4,9412|2,5|0,1"));
    // No purchase cost: unit costs stay, the averages take an entry cost of 0.
    SetUp();
    Atualiza({Entrada(80, 702, {{10, 1, 0, 0, 0}})});
    EXPECT_EQ(Est("estcustocompra, estcustoreal, estcustocompramedio"),
              QStringLiteral("5|5|4,902"));
    // Stock 0 at 0, then a product twice: each line its own values, the second averaged on what
    // the first left.
    SetUp();
    ExecutaSQL(QStringLiteral("update est set estqtde = 0, estcustocompra = 0, estcustoreal = 0 "
                              "where estempparcod = 1"));
    Atualiza({Entrada(80, 703, {{10, 1, 25, 25, 2.5}, {5, 2, 40, 40, 8}})});
    // Blocked stock falls by 10 twice, from 40 to 20. The second line is 5 x 2 = 10 units at 40 /
    // 10 = 4. The average is 4 as well: if the first line's 10 units weighed in, it would be (25 +
    // 40) / 20 = 3.25.
    EXPECT_EQ(Est("estqtdebloq, estcustocompra, estvlnfultentr, estcustocompramedio, "
                  "estqtdeultentr"),
              QStringLiteral("20|4|4|4|10"));
    // Costs to every company: company 2 gets the costs, not the blocked quantity or last entry.
    SetUp();
    ExecutaSQL(QStringLiteral("update conf set conf_atualiza_custo_empresas = 'S' where "
                              "confempparcod = 1"));
    Atualiza({Entrada(80, 704)});
    // 4.951 is company 1's average copied over; company 2's own 7 units at 9 would give (63 + 25)
    // / 17 = 5.1765.
    EXPECT_EQ(Est("estcustocompra, estcustocompramedio, estqtdebloq, estqtdeultentr", 2),
              QStringLiteral("2,5|4,951|0|-"));
    EXPECT_EQ(Est("estcustocompra, estqtdebloq, estqtdeultentr"), QStringLiteral("2,5|30|10"));
}

// Entrada just inserts rows, so with company and partner swapped it also makes the sender's exit,
// with the same number 800 and series 1 as the receiving entry. Entry 801 gets no such
// counterpart.
TEST_F(AtualizacaoEntradaTest, TransferenciaComNFe)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = 1"));
    // The sender's exit (company 2 to company 1) with its authorisation.
    const int saida = Entrada(83, 800, {{10, 1, 0, 0, 0}}, "FT", 2, 1);
    ExecutaSQL(QStringLiteral("update nfe set nfechave = 'NFe351', nfe_infprot_nprot = '135', "
                              "nfe_infprot_dhrecbto = '2026-03-02 10:05', nfe_infprot_cstat = "
                              "'100' where nfenfcod = :0"),
               saida);
    const int semSaida = Entrada(83, 801);
    // The check on: the entry without an authorised exit is refused, nothing written.
    try {
        // Entry 800 is created inside the call and its code isn't kept, hence the lookup further
        // down by number and company; the number alone would also match the exit. It is inserted
        // before the service runs, so it outlives the refusal.
        Atualiza({Entrada(83, 800), semSaida}, true, true);
        ADD_FAILURE() << "exit not sent";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  TServicoAtualizacaoEntrada::MensagemSaidaNaoEnviada + QStringLiteral("\r\n801"));
    }
    // Entry 800 has its exit, yet it isn't updated either: the refusal covers the whole call.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from nf where nfsta = 'SA'")),
              QStringLiteral("0"));
    // Off: both updated, the first with the sender's data, the second with empty texts.
    const int entrada = RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = 800 and "
                                                       "nfempparcod = 1"))
                            .AsInteger();
    Atualiza({entrada, semSaida}, true, false);
    EXPECT_EQ(Texto(QStringLiteral("select nfechave||'|'||nfe_infprot_nprot||'|'||"
                                   "nfe_infprot_cstat||'|'||to_char(nfe_infprot_dhrecbto, "
                                   "'HH24:MI') from nfe where nfenfcod = :0"),
                    entrada),
              QStringLiteral("NFe351|135|100|10:05"));
    // An untouched null would read as '-', so a match means the update wrote the column.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(nfechave,'-') from nfe where nfenfcod = :0"),
                    semSaida),
              QStringLiteral(""));
}

TEST_F(AtualizacaoEntradaTest, AplicadaUmaVez)
{
    // An entry already updated is left out and named; the other one is applied.
    const int feita = Entrada(80, 901, {{10, 1, 25, 20, 2.5}}, "SA");
    const int nova = Entrada(80, 902);
    TServicoAtualizacaoEntrada s;
    Atualiza({feita, nova}, false, false, &s);
    EXPECT_EQ(s.NotasIgnoradas(), QStringLiteral("Notas já atualizadas: 901"));
    EXPECT_EQ(Est("estqtdebloq"), QStringLiteral("30"));

    // Another station updates the same entry while this one waits for its row: applied once.
    const int disputada = Entrada(80, 903);
    std::promise<void> travada;
    // The other station needs its own connection, because a row lock doesn't block the session
    // that holds it. It does by hand what the update would do: release 10 and set SA. An exception
    // in here would end the process, as nothing in the thread catches it.
    std::thread estacao([disputada, &travada] {
        auto db = std::make_unique<TDatabase>();
        db->SetConnectionString(TestDatabase::ConnectionString());
        db->Open();
        db->StartTransaction();
        db->Execute(QStringLiteral("select 1 from nf where nfcod = :0 for update"),
                    Variant(disputada));
        db->Execute(QStringLiteral("update est set estqtdebloq = estqtdebloq - 10 where "
                                   "estempparcod = 1 and estprocod = 100"));
        db->Execute(QStringLiteral("update nf set nfsta = 'SA' where nfcod = :0"),
                    Variant(disputada));
        // Signalled after the lock and the writes but before the commit, so the main thread starts
        // its update while the row is still held.
        travada.set_value();
        // The pause gives the service time to reach the locked row. If it gets there later than
        // this, the results are the same but no wait has been exercised.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        db->Commit();
    });
    travada.get_future().wait();
    TServicoAtualizacaoEntrada s2;
    Atualiza({disputada}, false, false, &s2);
    estacao.join();
    EXPECT_EQ(s2.NotasIgnoradas(), QStringLiteral("Notas já atualizadas: 903"));
    // The other station took 30 to 20; a second application would leave 10. The service therefore
    // has to judge the status as it stands after the wait, since an earlier read still shows NA.
    EXPECT_EQ(Est("estqtdebloq"), QStringLiteral("20"));

    // The future sale price: off, no price changes; on, the entry's product gets the ideal
    // price of its company's independent book from the cost just written, 4 decimals, and a
    // book derived from another keeps its own.
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod) values "
                              "(91, 'DERIVADO', 'SP', 1, :0)"),
               TFixtureVendas::Livro);
    // Book 91 points at the fixture's book through lplpcod, which makes it the derived one; its
    // future price of 7 has to survive both runs below.
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendaatual, "
                              "precovlvendafuturo) values (91, 100, 9, 7)"));
    // Company 2 keeps the product too, with its own book and cost.
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (92, "
                              "'LIVRO DOIS', 'SP', 2)"));
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendaatual, "
                              "precomargideal) values (92, 100, 30, 20)"));
    ExecutaSQL(QStringLiteral("update est set estcstpiscofinscod = '01', estcustoreal = 20 where "
                              "estempparcod = 2 and estprocod = 100"));
    // Cleared so that a '-' in the list below means no price was written.
    ExecutaSQL(QStringLiteral("update preco set precovlvendafuturo = null, precoperccom = 5, "
                              "precomargideal = 20 where precoprocod = 100 and precolpcod = :0"),
               TFixtureVendas::Livro);
    // The cast to text happens on the server, so prices read 7.0000 with a point, unlike the 2,5
    // that Est returns.
    const QString precos = QStringLiteral("select string_agg(precolpcod || ':' || "
                                          "coalesce(precovlvendafuturo::text, '-'), ' ' order by "
                                          "precolpcod) from preco where precoprocod = 100");
    Atualiza({Entrada(80, 904)});
    EXPECT_EQ(Texto(precos), QStringLiteral("%1:- 91:7.0000 92:-").arg(TFixtureVendas::Livro));
    // Without a where clause the switch is on for company 2 as well, whose book is then priced by
    // an entry of company 1.
    ExecutaSQL(QStringLiteral("update conf set confusaratualizprecofuturo = 'S'"));
    Atualiza({Entrada(80, 905)});
    const double futuro = RetornaValorSQL(QStringLiteral("select precovlvendafuturo from preco "
                                                         "where precoprocod = 100 and precolpcod "
                                                         "= :0"),
                                          TFixtureVendas::Livro)
                              .AsFloat();
    // The real cost is 20 / 10 = 2 after these entries. The exact price isn't pinned down, just
    // that it lies above the cost and has no more than 4 decimals.
    EXPECT_GT(futuro, Texto(QStringLiteral("select estcustoreal from est where estempparcod = 1 "
                                           "and estprocod = 100"))
                          .toDouble())
        << "the ideal price covers the cost";
    EXPECT_EQ(futuro, RoundTo(futuro, -4));
    EXPECT_TRUE(Texto(precos).contains(QStringLiteral(" 91:7.0000 ")));
    // Company 2's book from company 2's cost: above it, and not company 1's price.
    const double futuro2 =
        RetornaValorSQL(QStringLiteral("select precovlvendafuturo from preco where precoprocod = "
                                       "100 and precolpcod = 92"))
            .AsFloat();
    // Company 2 has no entry here and conf_atualiza_custo_empresas is off, so its cost is still
    // the 20 set above.
    EXPECT_GT(futuro2, 20);
    EXPECT_NE(futuro2, futuro);
}

} // namespace
