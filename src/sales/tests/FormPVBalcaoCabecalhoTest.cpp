/*
 * Drives the counter order screen through its header rules against a real database: arrears,
 * choice of client, header check, lookups, header discount, supervisor authorisation and the
 * seller and client pages. Tests open the screen from the classic menu on a new order, set header
 * fields straight on its dataset, call the screen's handlers and compare messages, edits and
 * stored rows. Dialogs are answered from a script prepared before the action that raises them. The
 * database is shared state: rows added for the suite stay, SetUp puts back the client and company
 * settings, and a test that changes other tables undoes that itself.
 */
#include "FormPVTestSupport.h"

#include "sales/FormPVBalcao.h"

#include "core/validation/Excecoes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DateTimePicker.h"
#include "sales/ServicoAutorizacaoDesconto.h"

#include <tuple>

namespace {

// The counter order's header choices on the sales fixture: client 20 (book 1 of SP, plan "A
// VISTA", first collection type CARTEIRA), a boleto and a cash collection type besides.
class FormPVBalcaoCabecalhoTest : public FormPVTestBase
{
protected:
    // Runs once for the suite, so the rows added here must suit the tests in whatever order they
    // run; what a test alters is put back in SetUp instead.
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        // The rights row for formpvbalcao, the form that NovoPedido opens through the menu.
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvbalcao')"));
        // The average term range of 0 to 999 days is wide on purpose, so that the plan's term does
        // not decide whether these two types fit the order.
        ExecutaSQL(QStringLiteral(
            "insert into tc (tccod, tcdes, tccom, tctdoc, tctipo, tcpzmediomin, tcpzmediomax) "
            "values (9501, 'BOLETO', 'S', 'BO', 'BOLETO', 0, 999), (9502, 'DINHEIRO', 'S', 'DH', "
            "'DINHEIRO', 0, 999)"));
        // Sequences 2 and 3 place both types behind the client's own type 1. Which type comes
        // first matters: EscolhaDoCliente swaps the first two to change the result.
        ExecutaSQL(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) "
                                  "values (20, 9501, 2), (20, 9502, 3)"));
    }

    // Brings the shared rows back to a known start before a test, so that one that fails half-way
    // does not change the outcome of the next.
    void SetUp() override
    {
        FormPVTestBase::SetUp();
        // The product search mode is remembered between openings of the screen, so it is set
        // before the screen exists.
        IniciaModoBuscaProdutoPV();
        // Removes the open documents, which would count as arrears, and clears the client's block
        // and negotiation flags. The delivery municipality returns to the book's state, SP, and
        // the charge types return to the order 1, 9501, 9502. A null conf_cli_pvvarejo leaves the
        // company without a default counter client, so the order's client is the one NovoPedido
        // sets.
        Executa({"delete from doc",
                 "update cli set clibloqauto = 'N', clinegociacao = 'N', "
                 "clibloq = 'N', climuncodent = 3550308 where cliparcod = 20",
                 "update clitc set clitcseq = case clitctccod when 1 then 1 when 9501 then 2 else "
                 "clitcseq end where clitccliparcod = 20",
                 "update conf set confdiasatraso = 1, conf_cli_pvvarejo = null, "
                 "conf_pv_altera_rca = 'S'"});
    }

    // The screen goes before the base fixture is torn down, because its queries still use what the
    // base set up.
    void TearDown() override
    {
        // The pointer is null when the test never opened the screen or the screen is already gone.
        if (FormPVBalcao) {
            // An order still being edited is cancelled first, dropping both the current edit and
            // the cached updates, so that closing the query has no pending change to deal with.
            if (FormPVBalcao->Editando()) {
                FormPVBalcao->QueryPV->Cancel();
                FormPVBalcao->QueryPV->CancelUpdates();
            }
            FormPVBalcao->QueryPV->Close();
            delete FormPVBalcao.data();
        }
        FormPVTestBase::TearDown();
    }

    // The screen on a new order of the fixture's seller, client and plan (header written).
    static TFormPVBalcao &NovoPedido()
    {
        // EXPECT and not ASSERT, since the ASSERT macros of googletest return without a value and
        // this function returns a reference. That reference is good until TearDown deletes the
        // screen.
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvbalcao")),
                  TResultadoAbertura::Aberta);
        TFormPVBalcao &tela = *FormPVBalcao;
        tela.tbNovo->Click();
        // The charge type is left out on purpose: ValidaCabecalho starts from an order without
        // one, and the other tests set the type they need.
        for (const auto &[campo, valor] : std::initializer_list<std::pair<const char *, int>>{
                 {"pvrcaparcod", TFixtureVendas::Vendedor},
                 {"pvcliparcod", TFixtureVendas::Cliente},
                 {"pvplpgcod", TFixtureVendas::PlanoColuna1},
                 {"pvopnfcod", TFixtureVendas::Operacao}})
            tela.QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
        return tela;
    }

    // Reads the charge type from the dataset, not from the edit. The arrears test takes 0 as the
    // sign that the screen removed it.
    static int Cobranca(TFormPVBalcao &tela)
    {
        return tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger();
    }

    // The screen's order with stored lines of products 100, 101, 102 … (table price, quantity,
    // allowed flexible %), loaded as after a search.
    static int ComItens(TFormPVBalcao &tela,
                        std::initializer_list<std::tuple<double, double, double>> itens)
    {
        // The header gets its charge type and is saved first, because the lines are inserted by
        // SQL under this order's code.
        tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
        tela.GravaCabecalhoParcial();
        const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
        int seq = 0;
        for (const auto &[tabela, qtde, flex] : itens) {
            ++seq;
            const int produto = 99 + seq;
            // Parameters are reused: the quantity fills the ordered, attended and loaded columns,
            // and the table price is also the sale price. The lines therefore start without
            // discount, so {500, 1, 10} gives price 500, total 500 and an allowed discount of 10
            // %.
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
                                      "pvivltab, pvivlven, pvivltotal, pvidescflex) values (1, "
                                      ":0, :1, :2, :3, :4, :4, :4, :5, :5, :6, :7)"),
                       VarArrayOf({pvcod, seq, produto, produto * 10 + 1, qtde, tabela,
                                   qtde * tabela, flex}));
        }
        // The rows were written behind the screen's back. Calling the scroll handler makes it load
        // the lines and their totals, on which the discount rules work.
        tela.QueryPVAfterScroll(*tela.QueryPV);
        return pvcod;
    }

    // The stored lines: "seq:sale price:total" in sequence order.
    static QString Linhas(int pvcod)
    {
        // Fixed decimals make the text comparable as a whole: a line of 100 less 4 % reads
        // "1:96.0000:96.00". Four decimals on the price show the rounding rest that two would
        // hide. An order without lines gives an empty string.
        return RetornaValorSQL(QStringLiteral("select string_agg(pviseq || ':' || "
                                              "round(pvivlven, 4) || ':' || round(pvivltotal, "
                                              "2), ' ' order by pviseq) from pvi where pvipvcod "
                                              "= :0"),
                               pvcod)
            .AsString();
    }

    // Types a percentage as a user would, but through the handlers, so neither a visible window
    // nor focus is needed. The discount is worked out in the exit handler, so dialogs must be
    // scripted before this call. The text uses the decimal comma, as in "4,5".
    static void Percentual(TFormPVBalcao &tela, const char *texto)
    {
        tela.EditTotalPercDescEnter(tela.EditTotalPercDesc);
        tela.EditTotalPercDesc->SetText(QString::fromLatin1(texto));
        tela.EditTotalPercDescExit(tela.EditTotalPercDesc);
    }
};

} // namespace

// Arrears with the automatic block: a cash charge type goes through without a question; a
// boleto loses its charge type after the note and the client's analysis; a client who may
// negotiate keeps it when the user says so.
TEST_F(FormPVBalcaoCabecalhoTest, AtrasoDoClientePorTipoDeCobranca)
{
    // Turns on the automatic block that SetUp switches off; the arrears rule is tested with it on.
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S' where cliparcod = 20"));
    // Due three days before the current date, past the one day that SetUp puts in confdiasatraso.
    // The relative date keeps the document overdue whenever the test runs.
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod) values (1, 9001, 20, 'CRC', "
                              "'AN', current_date - 3, 100, 1)"));
    TFormPVBalcao &tela = NovoPedido();
    struct Caso
    {
        int cobranca;
        const char *negocia;
        TModalResult resposta; // to the negotiation question
        bool mantem;
    };
    // mrNone means that no negotiation question is expected. Only the boleto with negotiation
    // allowed raises it, and Yes and No then part ways: Yes keeps 9501, No ends like the client
    // who may not negotiate.
    const Caso casos[] = {{9502, "N", mrNone, true},
                          {9501, "N", mrNone, false},
                          {9501, "S", mrYes, true},
                          {9501, "S", mrNo, false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.cobranca) + c.negocia);
        ExecutaSQL(QStringLiteral("update cli set clinegociacao = :0 where cliparcod = 20"),
                   QString::fromLatin1(c.negocia));
        // Set again for each case, because a refused case before it has left the order without a
        // charge type.
        tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(c.cobranca);
        TScriptedDialogs dialogs;
        if (c.resposta != mrNone)
            RespondeMensagemContendo(dialogs, QStringLiteral("Deseja continuar?"), c.resposta);
        // Losing the charge type takes two steps, the note about the overdue instalment and then
        // the analysis form, and both need an answer.
        if (!c.mantem) {
            RespondeMensagemContendo(dialogs, QStringLiteral("devido parcela em atraso"));
            dialogs.AnswerForm("TFormExt", [](TForm &) { return mrOk; });
        }
        tela.VerificaAtrasoCliente();
        // Zero pending answers proves that each scripted dialog really appeared; the charge type
        // alone would not show that.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Cobranca(tela), c.mantem ? c.cobranca : 0);
    }
}

// Choosing the client: his plan, the charge type from the plan unless his first one is a
// boleto, his book; a book of another state than the client's delivery is refused with both.
TEST_F(FormPVBalcaoCabecalhoTest, EscolhaDoCliente)
{
    TFormPVBalcao &tela = NovoPedido();
    // Starts from 9502 so that the change to the plan's type is visible. The client's first type
    // is 1, not a boleto, so the typed value is replaced.
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(9502);
    tela.TrataMudancaCliente();
    EXPECT_EQ(Cobranca(tela), TFixtureVendas::TipoCobranca);
    EXPECT_EQ(tela.EditTcDes->Text(), QStringLiteral("CARTEIRA"));
    EXPECT_EQ(tela.LivroPrecoCliente, TFixtureVendas::Livro);
    EXPECT_EQ(tela.Editlpdes->Text(), QStringLiteral("LIVRO EMPRESA UM"));
    EXPECT_EQ(tela.EditFixoCliCod->Text(), QStringLiteral("20"));
    EXPECT_FALSE(tela.EditCliLimiteDisp->Text().isEmpty());

    // A client whose first charge type is a boleto keeps the one typed.
    ExecutaSQL(QStringLiteral("update clitc set clitcseq = case clitctccod when 9501 then 1 "
                              "when 1 then 2 else clitcseq end where clitccliparcod = 20"));
    // Same starting value as before; only the sequence differs. With 9501 now first and 1 second,
    // the typed 9502 must survive.
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(9502);
    tela.TrataMudancaCliente();
    EXPECT_EQ(Cobranca(tela), 9502);

    // The book's state against the client's delivery state.
    ExecutaSQL(QStringLiteral("update cli set climuncodent = :0 where cliparcod = 20"),
               TFixtureVendas::MunicipioRJ);
    // Written as try and catch because the message is checked too: it must name both states. This
    // rule reads the delivery municipality in cli, not the one in par that the NFC-e rule uses.
    try {
        tela.TrataMudancaCliente();
        ADD_FAILURE() << "aceitou o livro de outra UF";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("UF Venda difere da UF Livro de Preço.\r\nUF Venda: RJ\r\nUF Livro: "
                           "SP")))
            << e.Message().toStdString();
    }
    // Blocked: refused with its note; through the button the client is cleared.
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'S', clibloqobs = 'SEM CADASTRO', "
                              "climuncodent = 3550308 where cliparcod = 20"));
    // The update above also returned the delivery municipality to SP, so the refusal comes from
    // the block and not from the state rule just tested.
    EXPECT_THROW(tela.TrataMudancaCliente(), TExcecaoDataSet);
}

// The header check: the five codes in order, an NF-e client's delivery data, and an NFC-e
// operation for a client of another state than the company's.
TEST_F(FormPVBalcaoCabecalhoTest, ValidaCabecalho)
{
    TFormPVBalcao &tela = NovoPedido();
    // Turns the check into a value: the refusal's message, or an empty string when the header
    // passes.
    auto recusa = [&tela]() -> QString {
        try {
            tela.ValidaCabecalho();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    // Seller, client, plan and operation are already filled by NovoPedido, so the charge type is
    // the one code missing.
    EXPECT_EQ(recusa(), QStringLiteral("Informe a Cobrança."));
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    // The charge type stays filled while the seller is emptied, so that just one code is missing
    // and the message can be tied to it.
    tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).Clear();
    EXPECT_EQ(recusa(), QStringLiteral("Informe o Vendedor."));
    tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(10);
    EXPECT_EQ(recusa(), QString());

    // Three rows make operation 1 an NFC-e operation: a layout of model 65, its link to company 1
    // and the operation's link to that layout. The conflict clauses let the test run whether or
    // not another test has added them.
    ExecutaSQL(QStringLiteral("insert into lay (laycod, laymodelo) values (9065, '65') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod) values (1, 9065) on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, "
                              "1, 9065) on conflict (eolempparcod, eolopnfcod) do update set "
                              "eollaycod = 9065"));
    // Changes the client's registered municipality, leaving the delivery one in SP. With the
    // layout in place, this difference alone makes the check refuse.
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = 20"),
               TFixtureVendas::MunicipioRJ);
    EXPECT_EQ(recusa(),
              QStringLiteral("UF do cliente diferente da UF da empresa para emissão de NFCe."));
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = 20"),
               TFixtureVendas::MunicipioSP);
    EXPECT_EQ(recusa(), QString());
    // SetUp in this class does not touch eol, so the operation is unlinked here; otherwise later
    // tests would run under the NFC-e rule.
    ExecutaSQL(QStringLiteral("update eol set eollaycod = null where eolopnfcod = 1"));
}

// The operation lookup: with items under a "C" operation only "C" and "GC" operations; the
// codes the statements name are the order's own numbers.
TEST_F(FormPVBalcaoCabecalhoTest, BuscasDoCabecalho)
{
    TFormPVBalcao &tela = NovoPedido();
    // The status is set directly on the screen, so the test does not depend on how the fixture's
    // operation is registered.
    tela.OperacaoPedido.Status = QStringLiteral("C");
    const QString semItens = tela.SQLBusca(QStringLiteral("DBEditOpnfCod"), 2);
    EXPECT_TRUE(semItens.contains(QStringLiteral("'G','GC','C'"))) << semItens.toStdString();
    // The trailing space is part of the check: it makes the number end there, so company 10 or 11
    // would not match. The client check below does the same with 20.
    EXPECT_TRUE(semItens.contains(QStringLiteral("eolempparcod = 1 "))) << semItens.toStdString();
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviqtde, pviqtdeate, pvivltab, pvivlven) values (1, "
                              ":0, 1, 100, 1001, 1, 1, 10, 10)"),
               tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    // The line was inserted by SQL, so the query is reopened to see it; the narrower list depends
    // on the order having lines.
    tela.QueryPVI->Close();
    tela.QueryPVI->Open();
    const QString comItens = tela.SQLBusca(QStringLiteral("DBEditOpnfCod"), 2);
    EXPECT_TRUE(comItens.contains(QStringLiteral("('C','GC')"))) << comItens.toStdString();
    EXPECT_TRUE(tela.SQLBusca(QStringLiteral("DBEditPPCod"), 1)
                    .contains(QStringLiteral("cliparcod = 20 ")));
    // Every statement runs.
    for (const char *controle : {"DBEditEmpCod", "DBEditRcaCod", "DBEditCliCod", "DBEditTCCod",
                                 "DBEditPPCod", "DBEditOpnfCod"}) {
        SCOPED_TRACE(controle);
        // Opening the statement lets the database check its syntax, columns and parameter, which
        // the text comparisons above cannot. "%" is a pattern that matches any text.
        auto q =
            AbreConsultaSQL(tela.SQLBusca(QString::fromLatin1(controle), 2), QStringLiteral("%"));
        EXPECT_TRUE(q->Active());
    }
}

// The header discount by percentage against the lines' average flexible discount (5 % and 3 %:
// 4,00): 4 % goes through without a question; 4,5 % shows the average and, without requests,
// nothing changes; with requests and Yes the order's request is filed and the discount applied.
TEST_F(FormPVBalcaoCabecalhoTest, DescontoCabecalhoContraMediaDosFlexiveis)
{
    TFormPVBalcao &tela = NovoPedido();
    // Two equal table values with limits of 5 and 3 give the average (5 + 3) / 2 = 4, the highest
    // percentage that passes without a message.
    const int pvcod = ComItens(tela, {{100, 1, 5}, {100, 1, 3}});
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("200,00"));
    EXPECT_EQ(tela.MediaDescontoFlexivel(), 4);
    Percentual(tela, "4");
    // 4 % of 200 is 8, so the total falls to 192 and each line to 96. The lines, the header row
    // and the sub-total edit must agree.
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:96.0000:96.00 2:96.0000:96.00"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select round(pvvldesc, 2) || ' ' || "
                                             "round(pvvltotalate, 2) from pv where pvcod = :0"),
                              pvcod)
                  .AsString(),
              QStringLiteral("8.00 192.00"));
    EXPECT_EQ(tela.EditSubTotal->Text(), QStringLiteral("192,00"));

    const QString media = QStringLiteral(
        "Desconto no cabeçalho maior que a média dos flexíveis nos itens.\r\nPercentual "
        "Desconto Informado: 4,50\r\nMédia Itens: 4,00");
    // Without requests the message is only a note: the edit returns to 4,00, the last percentage
    // applied, and the lines keep 96.
    tela.UsaSolicitacaoDesconto = false;
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, media);
        Percentual(tela, "4,5");
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("4,00"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:96.0000:96.00 2:96.0000:96.00"));

    tela.UsaSolicitacaoDesconto = true;
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, media);
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Deseja requisitar autorização de desconto para esse "
                           "pedido?"),
            mrYes);
        Percentual(tela, "4,5");
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    // The discount is worked out again from the table price and not from the 96 already
    // discounted: 100 less 4.5 % is 95.50.
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:95.5000:95.50 2:95.5000:95.50"));
    // The request belongs to the whole order, type 'P', and holds the average of 4 beside the 4.5
    // asked for. The order's own descpvcod must carry the same code.
    const int requisicao =
        RetornaValorSQL(QStringLiteral("select descpvcod from descpv where descpvpvcod = :0 and "
                                       "descpvtipo = 'P' and descpvdesctab = 4 and "
                                       "descpvdescsolicitado = 4.5"),
                        pvcod)
            .AsInteger();
    EXPECT_GT(requisicao, 0);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("descpvcod")).AsInteger(), requisicao);
    // A value of 0 takes the discount and its requests away.
    tela.DBEdit17Enter(tela.DBEditVlDesc);
    tela.QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(0);
    tela.DBEdit17Exit(tela.DBEditVlDesc);
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:100.0000:100.00 2:100.0000:100.00"));
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select count(*) from descpv where descpvpvcod = :0"), pvcod)
            .AsInteger(),
        0);
}

// The attended total typed gives the discount value and percentage; the rounding rest of a
// percentage goes to the first line (next test) so that the lines add up to the sub-total.
TEST_F(FormPVBalcaoCabecalhoTest, TotalAtendidoDigitado)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = ComItens(tela, {{500, 1, 10}, {500, 1, 10}});
    // Here the rule works backwards: 1000 of table value less the 900 typed gives a discount of
    // 100, which is 10 %, and 450 on each line. As 10 % equals the lines' average limit, no dialog
    // is expected.
    tela.DBEdit19Enter(tela.DBEditVlTotalAte);
    tela.QueryPV->FieldByName(QStringLiteral("pvvltotalate")).SetAsFloat(900);
    tela.DBEdit19Exit(tela.DBEditVlTotalAte);
    EXPECT_EQ(tela.DBEditVlDesc->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QStringLiteral("10,00"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:450.0000:450.00 2:450.0000:450.00"));
}

// Uses prices whose discounted totals do not add up when each line is rounded by itself.
TEST_F(FormPVBalcaoCabecalhoTest, RestoDoRateioNoPrimeiroItem)
{
    TFormPVBalcao &outra = NovoPedido();
    const int pvcod = ComItens(outra, {{3.33, 1, 10}, {3.33, 1, 10}, {3.33, 1, 10}});
    Percentual(outra, "10");
    // 3.33 less 10 % is 2.997, which rounds to 3.00, so three lines would total 9.00, while 9.99
    // less 10 % is 8.99. The missing cent comes off the first line: its price drops to 2.987 and
    // its total to 2.99.
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:2.9870:2.99 2:2.9970:3.00 3:2.9970:3.00"));
    EXPECT_EQ(outra.EditSubTotal->Text(), QStringLiteral("8,99"));
}

// Refusals leave lines and edit as they were: no lines, 100 % or more, the seller's balance,
// a line waiting for its own authorisation (listed), and a write refused half-way.
TEST_F(FormPVBalcaoCabecalhoTest, DescontoCabecalhoRecusado)
{
    TFormPVBalcao &tela = NovoPedido();
    {
        TScriptedDialogs dialogs;
        // The header is saved and loaded without lines, so the table value is zero and there is
        // nothing to take 5 % from.
        tela.GravaCabecalhoParcial();
        tela.QueryPVAfterScroll(*tela.QueryPV);
        RespondeMensagemContendo(dialogs, QStringLiteral("Não há nenhum valor a ser descontado"));
        Percentual(tela, "5");
    }
    const int pvcod = ComItens(tela, {{100, 1, 10}, {100, 1, 10}});
    const QString antes = Linhas(pvcod);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Só é possível conceder um desconto menor que "
                                                "100%"));
        Percentual(tela, "100");
    }
    // A balance of 100 against 110 of discount on the table value.
    tela.RCAUsaDebitoCredito = true;
    // 55 % of 200 is 110, ten more than this balance. 55 is also above the average limit of 10,
    // yet the balance message is the one scripted.
    tela.SaldoFlexivelRCA = 100;
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Não é possível aplicar o percentual de "
                                                "desconto:55\r\nO desconto informado resulta "
                                                "no Saldo flexível Final negativo"));
        Percentual(tela, "55");
    }
    // No discount has been applied to this order yet, so a refusal empties the edit instead of
    // returning it to an earlier percentage.
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QString());
    // Switched off again so that the next refusals come from their own cause and not from the
    // balance.
    tela.RCAUsaDebitoCredito = false;
    ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvpviprocod, "
                              "descpvpviseq, descpvcadusuparcod, descpvparecerusuparcod) values "
                              "('I', :0, 101, 2, 30, 0)"),
               pvcod);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("possuem autorização de desconto pendente.\r\n"
                                                "101 - "));
        Percentual(tela, "5");
    }
    EXPECT_EQ(Linhas(pvcod), antes);
    // The pending request would stop the next attempt before it wrote a line.
    ExecutaSQL(QStringLiteral("delete from descpv"));

    // The second line's update refused after the first was written: nothing stays.
    ExecutaSQL(QStringLiteral("alter table pvi add constraint pvi_teste_falha check (pviseq = 1 "
                              "or pvivlven = 100) not valid"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Valor não permitido"));
        Percentual(tela, "5");
    }
    ExecutaSQL(QStringLiteral("alter table pvi drop constraint pvi_teste_falha"));
    EXPECT_EQ(Linhas(pvcod), antes);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select coalesce(pvvldesc, 0) from pv where pvcod = "
                                             ":0"),
                              pvcod)
                  .AsFloat(),
              0);
    EXPECT_EQ(tela.EditTotalPercDesc->Text(), QString());
    // The screen's own line must show the old price too, not just the stored row, and the order
    // must still be in edit so that the user can go on.
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("pvivlven")).AsFloat(), 100);
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    // The screen goes on: the same discount now writes.
    Percentual(tela, "5");
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:95.0000:95.00 2:95.0000:95.00"));
}

// F12 asks the login again after each refusal (a user without the authorisation screen reads
// the access text); an authoriser grants the order's requests; "Detalhes" then unblocks.
TEST_F(FormPVBalcaoCabecalhoTest, AutorizacaoDoSupervisorEDetalhes)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = ComItens(tela, {{100, 1, 5}});
    // The code returned identifies the request, whose answer is read back from the table further
    // down.
    const int req = TServicoAutorizacaoDesconto::RequisitarDescontoPedido(pvcod, 5, 8, 0, 0);
    // Saved blocked by its open request.
    tela.QueryPV->FieldByName(QStringLiteral("pvbloq")).SetAsString(QStringLiteral("S"));
    tela.GravaCabecalhoParcial();
    ASSERT_TRUE(tela.tbAutorizacao->Enabled());
    // Builds the answer to the login form: it fills in user and password and confirms. The cast
    // holds because the script uses it only for a form named TFormLogin.
    auto login = [](const char *usuario, const char *senha) {
        return [usuario, senha](TForm &f) {
            auto &l = static_cast<TFormLogin &>(f);
            l.EditUsuario->SetText(QString::fromLatin1(usuario));
            l.EditSenha->SetText(QString::fromLatin1(senha));
            return mrOk;
        };
    };
    ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formautorizdescespecial'"));
    {
        TScriptedDialogs dialogs;
        // Three rounds of one F12: a wrong password, a right one without access to the
        // authorisation screen, and a cancel. The cancel is what ends the repetition.
        dialogs.AnswerForm("TFormLogin", login("CAIO", "9"));
        RespondeMensagemContendo(dialogs, QStringLiteral("Login e/ou senha incorretos!"));
        dialogs.AnswerForm("TFormLogin", login("CAIO", "3"));
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("O usuário CAIO não possui acesso à tela de "
                                                "autorização de desconto!"));
        dialogs.AnswerForm("TFormLogin", mrCancel);
        int k = VK_F12;
        tela.FormKeyDown(&tela, k, {});
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    {
        // The request is still unanswered, so the details button only reports the wait and the
        // order stays blocked.
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Aguardando autorização"));
        tela.bbDetalhes->Click();
    }
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, privmenuform) values ('CAIO', "
                              "'FormAutorizDescEspecial')"));
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormLogin", login("CAIO", "3"));
        int k = VK_F12;
        tela.FormKeyDown(&tela, k, {});
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    // The request now holds the decision and the code of the user who logged in, not of the one
    // working at the screen.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select descpvacao || ' ' || "
                                             "descpvparecerusuparcod from descpv where descpvcod "
                                             "= :0"),
                              req)
                  .AsString(),
              QStringLiteral("CONCESSAO 32"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Pedido autorizado com sucesso"));
        tela.bbDetalhes->Click();
    }
    // The grant alone is not what this checks: the order is unblocked in the database after the
    // details button has found its request granted, and it stays open for editing.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pvbloq from pv where pvcod = :0"), pvcod).AsString(),
        QStringLiteral("N"));
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
}

// Page F7 from the seller's figures ("Saldo" red when negative), F8 and F9 for the client, and
// Enter in the freight edit checks the header (an NFC-e operation for a client of another state).
TEST_F(FormPVBalcaoCabecalhoTest, PaginasDoVendedorEDoClienteEEnterNoFrete)
{
    // Written before the order is opened, so that loading the seller finds the debit and credit
    // control on, with its date and limit.
    ExecutaSQL(QStringLiteral("update rca set rcausadebcred = 'S', rca_d_debcred = "
                              "'2026-01-10', rcadclimite = 50 where rcaparcod = 10"));
    TFormPVBalcao &tela = NovoPedido();
    tela.CarregaDadosRCA();
    EXPECT_TRUE(tela.TabSheet3->TabVisible());
    auto tecla = [&tela](int k) { tela.FormKeyDown(&tela, k, {}); };
    tecla(VK_F7);
    EXPECT_EQ(tela.EditLimiteRCA->Text(), QStringLiteral("50,00"));
    EXPECT_EQ(tela.DTPrca_d_debcred->Date(), QDate(2026, 1, 10));
    // The expected text and colour come from the screen's own balance, so the check holds for
    // either sign.
    EXPECT_EQ(tela.EditSaldoDebCred->Text(),
              FormatFloat(QStringLiteral("#,##0.00"), tela.SaldoFlexivelRCA));
    EXPECT_EQ(tela.EditSaldoDebCred->Font().Color(), tela.SaldoFlexivelRCA < 0 ? clRed : clBlack);
    EXPECT_TRUE(tela.CheckBoxUsaDebCred->Checked());
    tela.resize(1200, 760);
    SalvaImagem(tela, QStringLiteral("pv_balcao_debito_credito.png"));
    // SetUp does not restore the seller, so the debit and credit control is switched off here
    // before other tests use him.
    ExecutaSQL(QStringLiteral("update rca set rcausadebcred = 'N', rca_d_debcred = null, "
                              "rcadclimite = null where rcaparcod = 10"));

    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod) values (1, 9002, 20, 'CRC', "
                              "'LA', current_date - 3, 80, 1)"));
    tecla(VK_F8);
    ASSERT_TRUE(tela.QueryExt->Active());
    // Exactly one record, because SetUp emptied doc and this test added a single document. Its
    // delay of 3 is the distance between the due date and today.
    EXPECT_EQ(tela.QueryExt->RecordCount(), 1);
    EXPECT_EQ(tela.QueryExt->FieldByName(QStringLiteral("atraso")).AsInteger(), 3);
    tecla(VK_F9);
    EXPECT_TRUE(tela.QueryNF->Active());
    EXPECT_TRUE(tela.QueryNFI->Active());

    // Enter in the freight: the NFC-e state rule.
    ExecutaSQL(QStringLiteral("insert into lay (laycod, laymodelo) values (9065, '65') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, "
                              "1, 9065) on conflict (eolempparcod, eolopnfcod) do update set "
                              "eollaycod = 9065"));
    // Only the registered municipality moves to RJ. The delivery one stays in SP, so choosing the
    // client below still passes the price book's state rule.
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = 20"),
               TFixtureVendas::MunicipioRJ);
    // With a charge type filled in, the header check gets past its missing codes and reaches the
    // NFC-e rule.
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    tela.PageControl1->SetActivePageIndex(0);
    tela.TrataMudancaCliente();
    tela.show();
    // A control takes keyboard focus only in a visible, active window and on the current page, so
    // the page, the show and the activation come before SetFocus.
    AtivaJanela(tela);
    SalvaImagem(tela, QStringLiteral("pv_balcao_cabecalho.png"));
    tela.DBEditVlFrete->SetFocus();
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("UF do cliente diferente da UF da empresa para "
                                                "emissão de NFCe."));
        // A real key press and not a handler call, to prove that Enter in the freight edit is
        // wired to the header check.
        QTest::keyClick(tela.DBEditVlFrete, Qt::Key_Return);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = 20"),
               TFixtureVendas::MunicipioSP);
    ExecutaSQL(QStringLiteral("update eol set eollaycod = null where eolopnfcod = 1"));
}
