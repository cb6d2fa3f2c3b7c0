// The entry screen's purchase-order check, instalments, other documents and payable steps,
// driven offscreen on a new entry against an open order of two lines and two instalments.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/grids/PainelGRID.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>

#include <tuple>

namespace entrada_pedido {

// These codes are repeated as literals in the SQL of the fixture and of several tests, so changing
// one means changing both. The operations differ in the opnf flags set below: 5820 requires an
// order and creates payables, 5821 is a return, 5822 is freight, and 5823 creates no payables.
constexpr int Fornecedor = 5801, Produto1 = 5811, Produto2 = 5812, Operacao = 5820,
              OperacaoDevolucao = 5821, OperacaoFrete = 5822, OperacaoSemConta = 5823,
              Cobranca = 5830;

// Gives each test a freshly inserted order and a company 5001 without earlier entries, orders or
// payables. A test drives one screen at a time through the global FormNF, and normally cancels
// QueryNF at the end, because the entry it prepared is never posted by the helpers.
class FormNFPedidoPagarTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Rows are inserted parents first: par before forn, topnf before opnf. With "on conflict
        // do nothing" the suite can run again on the same database, but a row that is already
        // there keeps its old values, so an edited literal does not reach it.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf, parfan) values (5801, 'FORNECEDOR "
              "PC', '44555666000177', 'FORNPC') on conflict do nothing",
              "insert into forn (forparcod) values (5801) on conflict do nothing",
              "insert into pro (procod, prodes) values (5811, 'PARAFUSO'), (5812, 'PORCA') on "
              "conflict do nothing",
              "insert into tc (tccod, tcdes) values (5830, 'BOLETO') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('DC', "
              "'DEVOLUCAO'), ('CT', 'FRETE') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnftipoemissaonf, opnf_nao_mov_est, opnfnaovalidanfentrada) "
              "values (5820, 'COMPRA PC', 'E', 'CO', 'G', 'A', 'S', 'S', 'T', 'N', 'N'), (5821, "
              "'DEVOLUCAO', 'E', 'DC', 'C', 'A', 'N', 'S', 'T', 'N', 'S'), (5822, 'FRETE', 'E', "
              "'CT', 'C', 'A', 'N', 'S', 'T', 'S', 'N'), (5823, 'BONIFICACAO', 'E', 'CO', 'G', "
              "'A', 'N', 'N', 'T', 'N', 'N') on conflict do nothing",
              "create sequence if not exists seq_cpr5001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Must stay repeatable within one test: ContasPagarDaEntrada calls it between its rounds to
    // get empty tables and a new order.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The registry is emptied before the receiving screens are registered, so each run starts
        // from just these. NovaEntrada finds the entry screen through its menu item "confnf".
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        // Children are deleted before their parents: documents and their links before instalments
        // and titles, order details before orders, other documents before entries. The last
        // statement puts back the 5 and 10 margins, which ItemContraPedidoEBonificacao counts on,
        // and the authorisation flag, which ContasPagarDaEntrada switches on.
        for (const char *sql : {"delete from docs where docsdocempparcod = 5001",
                                "delete from cde where cdecprpgcprempparcod = 5001",
                                "delete from doc where docempparcod = 5001",
                                "delete from cprpg where cprpgcprempparcod = 5001",
                                "delete from cpr where cprempparcod = 5001", "delete from pcib",
                                "delete from pcpg where pcpgpcempparcod = 5001",
                                "delete from pci where pcipcempparcod = 5001",
                                "delete from pc where pcempparcod = 5001",
                                "delete from nfod where nfodnfempparcod = 5001",
                                "delete from nfe where nfenfempparcod = 5001",
                                "delete from nf where nfempparcod = 5001",
                                "update conf set confmfitemaitemmin = 5, confmfitemaitemmax = 10, "
                                "confusaautorizacaocpag = 'N' where confempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // "returning pccod" hands back the generated key, so no test depends on a fixed order
        // number. Freight type 'F' is the value CreditoNaNotaDevolvidaEPedido expects to replace
        // the 'C' it puts in the entry.
        pedido_ = RetornaValorSQL(
                      QStringLiteral("insert into pc (pcempparcod, pcsta, pcforparcod, pcopnfcod, "
                                     "pctipofrete) values (5001, 'AA', 5801, 5820, 'F') returning "
                                     "pccod"))
                      .AsInteger();
        // Each line totals 100: 10 x 10 and 4 x 25, the values the matching entries type. In the
        // first line the unit price plus unit IPI, 95 + 5, also gives 100, the reference for the
        // margin cases of the item check. The order key is passed once and used for both rows.
        ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, pciqtde, "
                                  "pcivl, pcivlun, pcivlunipi) values (5001, :0, 5811, 10, 10, "
                                  "95, 5), (5001, :0, 5812, 4, 25, 25, 0)"),
                   pedido_);
        // The instalments add up to 200, which is also the default value of NovaEntrada, so an
        // entry repeating them matches the order in number, value and due date.
        ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, "
                                  "pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 100, 5830, "
                                  "'2030-01-10'), (5001, :0, 2, 100, 5830, '2030-02-10')"),
                   pedido_);
    }

    // The screen goes before the base fixture is torn down. Tests that already deleted it get here
    // with a null pointer, which delete ignores.
    void TearDown() override
    {
        delete FormNF.data();
        ValidacaoTest::TearDown();
    }

    // A new entry of `operacao` from the supplier, number 900, series "1", worth `valor`.
    TFormNF *NovaEntrada(int operacao, double valor = 200)
    {
        // Opens the screen the way the menu does; that action is what leaves the new form in
        // FormNF, so it must run before FormNF is read.
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        f->show();
        f->tbNovo->Click();
        // The operation has to be in the record before ConfiguraTelaOperacao adapts the screen to
        // it; the remaining fields are filled afterwards. The workstation test keeps the same
        // order.
        Nf(f, "nfopnfcod").SetAsInteger(operacao);
        f->ConfiguraTelaOperacao();
        Nf(f, "nfparcod").SetAsInteger(Fornecedor);
        Nf(f, "nfnum").SetAsInteger(900);
        Nf(f, "nfserie").SetAsString(QStringLiteral("1"));
        Nf(f, "nfvl").SetAsFloat(valor);
        Nf(f, "nfpccod").SetAsInteger(pedido_);
        return f;
    }

    // Returns the live field of the screen's query, so the reference must not be kept after the
    // form is deleted.
    static TField &Nf(TFormNF *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }

    // Writes the item row straight into the query, without the item editors and so without the
    // check against the order. `valor` is the total of the line, not the unit price: 4 units of
    // PORCA go in as 100. The name is set by hand because the comparison report prints it.
    static void Item(TFormNF *f, int produto, double qtde, double valor, const char *nome)
    {
        f->QueryNFI->Append();
        f->QueryNFI->FieldByName(QStringLiteral("nfiprocod")).SetAsInteger(produto);
        f->QueryNFI->FieldByName(QStringLiteral("nfiqtde")).SetAsFloat(qtde);
        f->QueryNFI->FieldByName(QStringLiteral("nfivl")).SetAsFloat(valor);
        f->QueryNFI->FieldByName(QStringLiteral("prodes")).SetAsString(QString::fromLatin1(nome));
        f->QueryNFI->Post();
    }

    // Goes through the editors and IncluiCondicoes, so the validation, the numbering and the
    // totals of the screen all take part. The number typed is not necessarily the one the
    // instalment ends up with, since they are renumbered by due date. A due date in the past
    // raises a question, which the caller must script first.
    void Parcela(TFormNF *f, int numero, double valor, const QString &vencimento)
    {
        f->EditCprpgCod->SetText(QString::number(numero));
        f->EditTCCod->SetText(QString::number(Cobranca));
        f->EditTCDes->SetText(QStringLiteral("BOLETO")); // as the lookup fills it
        // QString::number writes a decimal point and the editor expects a comma: 25.5 becomes
        // "25.50" and then "25,50".
        f->EditCprpgValor->SetText(QString::number(valor, 'f', 2).replace('.', ','));
        f->MkVenc->SetText(vencimento);
        f->IncluiCondicoes();
    }

    // Takes a complete query without parameters. A count(*) always returns one row, so the result
    // can be read directly, zero included.
    static int Conta(const char *sql)
    {
        return RetornaValorSQL(QString::fromLatin1(sql)).AsInteger();
    }

    // Key of the order created by the latest SetUp. NovaEntrada puts it in each entry, so after a
    // second SetUp a new entry refers to the new order.
    int pedido_ = 0;
};

// The whole-entry comparison: a missing order line, an extra entry line and a value difference
// count; quantity and due-date differences are reported and still match.
TEST_F(FormNFPedidoPagarTest, ComparacaoComPedido)
{
    // `qtde1` and `valor1` are for PARAFUSO, `segundo` adds PORCA as ordered and `extra` adds a
    // product that was not ordered. `pendencias` is the count the report must show: the last case
    // has 3, from PORCA missing, ARRUELA extra and 99,99 against 100,00. The second case has two
    // differences, quantity 8 and a later due date, yet counts 0.
    struct Caso
    {
        const char *nome;
        double qtde1, valor1;
        bool segundo, extra;
        const char *vencimento2;
        int pendencias;
    } casos[] = {{"igual", 10, 100, true, false, "10/02/2030", 0},
                 {"quantidade e vencimento", 8, 100, true, false, "15/02/2030", 0},
                 {"faltante, excedente e valor", 10, 99.99, false, true, "10/02/2030", 3}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormNF *f = NovaEntrada(Operacao);
        Item(f, Produto1, c.qtde1, c.valor1, "PARAFUSO");
        if (c.segundo)
            Item(f, Produto2, 4, 100, "PORCA");
        if (c.extra) {
            // ARRUELA belongs to this case only and is missing from the order, which is what makes
            // its line an extra one.
            ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (5813, 'ARRUELA') "
                                      "on conflict do nothing"));
            Item(f, 5813, 1, 5, "ARRUELA");
        }
        // The first instalment always repeats the order's; only the due date of the second varies
        // between cases.
        Parcela(f, 1, 100, QStringLiteral("10/01/2030"));
        Parcela(f, 2, 100, QString::fromLatin1(c.vencimento2));
        // The answer is queued before the call because the question comes up inside
        // VerificaPedidoCompra. It is queued only when something is pending, as a matching entry
        // asks nothing. Answering Yes is what lets the method return true in spite of the 3
        // differences.
        if (c.pendencias > 0)
            EsperaMensagem(QStringLiteral("Deseja continuar com a entrada da nota fiscal?"),
                           MENS_CONFIRMACAO, mrYes);
        EXPECT_TRUE(f->VerificaPedidoCompra());
        const QString relatorio = f->RichEdit1->Text();
        if (c.pendencias == 0) {
            EXPECT_TRUE(
                relatorio.contains(QStringLiteral("ENTRADA CONFERE COM PEDIDO DE COMPRA!")));
        } else {
            EXPECT_TRUE(relatorio.contains(QStringLiteral("Produto PORCA lançado no Pedido mas não "
                                                          "existente na Entrada.")));
            EXPECT_TRUE(relatorio.contains(
                QStringLiteral("Produto ARRUELA lançado na NF mas não existente no Pedido.")));
            EXPECT_TRUE(relatorio.contains(QStringLiteral(
                "* PARAFUSO: valor de entrada (99,99) difere do valor pedido (100,00)")));
            EXPECT_TRUE(relatorio.contains(QStringLiteral("ENTRADA PENDENTE! (3 pendência(s))")));
        }
        // Differences that do not count must still be written in the report. The case is
        // recognised by its name, so renaming it in the table would silently skip these two
        // checks.
        if (QString::fromLatin1(c.nome) == QLatin1String("quantidade e vencimento")) {
            EXPECT_TRUE(relatorio.contains(
                QStringLiteral("* PARAFUSO: qtde de entrada (8) difere da qtde pedida (10)")));
            EXPECT_TRUE(relatorio.contains(QStringLiteral(
                "* Parcela 2: dt venc de entrada (15/02/2030) difere da dt venc pedido "
                "(10/02/2030)")));
        }
        // Each case gets its own screen, so neither the report nor the items of one case reach the
        // next.
        f->QueryNF->Cancel();
        delete FormNF.data();
    }
}

// An item against the order line: margins 5 % and 10 % accept 95,00 to 110,00 for 100,00; an
// unordered or non-numeric product asks; an open bonus quantity equal to the typed one passes.
TEST_F(FormNFPedidoPagarTest, ItemContraPedidoEBonificacao)
{
    TFormNF *f = NovaEntrada(Operacao);
    auto edit = [f](const char *n) { return f->EditoItem(QString::fromLatin1(n)); };
    // The totals are for 10 units, so the unit price is a tenth: 950,00 gives 95, exactly 5 %
    // under 100, and 949,90 gives 94,99 and asks; 1100,00 gives 110, exactly 10 % over, and
    // 1100,10 gives 110,01 and asks. Both limits are therefore inclusive. The last two products
    // are not in the order, and text that is no number must ask just as an unknown code does.
    struct Caso
    {
        const char *produto;
        const char *total;
        bool pergunta;
    } casos[] = {{"5811", "950,00", false},  {"5811", "949,90", true},
                 {"5811", "1100,00", false}, {"5811", "1100,10", true},
                 {"5899", "1000,00", true},  {"5811 or 1=1", "1000,00", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.produto) + " " + c.total);
        edit("Edit10")->SetText(QString::fromLatin1(c.produto));
        edit("EditQtde")->SetText(QStringLiteral("10"));
        edit("EditValor")->SetText(QString::fromLatin1(c.total));
        // IPI is zeroed so that the unit price under test comes from the typed total alone.
        edit("EditVLIPI")->SetText(QStringLiteral("0"));
        if (c.pergunta) {
            // Answering No turns the question into an exception, which is how the item is kept
            // from being added.
            dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrNo; });
            EXPECT_THROW(f->VerificaItemPedido(), Exception);
        } else {
            EXPECT_NO_THROW(f->VerificaItemPedido());
        }
    }
    // Of 5 bonus units 2 were already delivered, leaving 3 open: typing 3 passes and 4 is refused.
    // The row is added only after the margin cases, which therefore run on an order without a
    // bonus.
    ExecutaSQL(QStringLiteral("insert into pcib (pcibpctbonpccod, pcibpctbonpcempparcod, "
                              "pcibprocod, pcibqtde, pcibqtdeent) values (:0, 5001, 5811, 5, 2)"),
               pedido_);
    edit("Edit10")->SetText(QStringLiteral("5811"));
    edit("EditQtde")->SetText(QStringLiteral("3"));
    EXPECT_TRUE(f->VerificaQuantidadeBonificacao());
    edit("EditQtde")->SetText(QStringLiteral("4"));
    EXPECT_THROW(f->VerificaQuantidadeBonificacao(), TExcecaoEdit);
    f->QueryNF->Cancel();
}

// Instalments typed out of order are numbered by due date; the past-due question is asked once
// per entry; "&Novo" asks again.
TEST_F(FormNFPedidoPagarTest, ParcelasRenumeradasEVencidaUmaVez)
{
    TFormNF *f = NovaEntrada(Operacao, 300);
    Parcela(f, 1, 100, QStringLiteral("10/03/2030"));
    Parcela(f, 2, 100, QStringLiteral("10/01/2030"));
    // Only one answer is queued although two instalments fall due in 2020. The second goes in on
    // the strength of the first confirmation, which the screen remembers for the entry.
    EsperaMensagem(QStringLiteral("Deseja lançar mesmo assim?"), MENS_CONFIRMACAO, mrYes);
    Parcela(f, 3, 50, QStringLiteral("10/01/2020"));
    Parcela(f, 4, 50, QStringLiteral("11/01/2020")); // no second question
    // Number and due date are joined into one text and sorted, so the check does not depend on the
    // order in which the query holds its rows. Plain text sorting is enough while the numbers have
    // one digit.
    QStringList ordem;
    for (f->QueryCPRPg->First(); !f->QueryCPRPg->Eof(); f->QueryCPRPg->Next())
        ordem << f->QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).AsString() + ":" +
                     f->QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenc"))
                         .AsDateTime()
                         .toString(QStringLiteral("yyyyMMdd"));
    ordem.sort();
    // Typed as 1, 2, 3 and 4, the instalments end up as 4, 3, 1 and 2, following their due dates.
    // The total is 100 + 100 + 50 + 50 = 300, equal to the entry, so the difference is zero.
    EXPECT_EQ(ordem, (QStringList{"1:20200110", "2:20200111", "3:20300110", "4:20300310"}));
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("300,00"));
    EXPECT_EQ(f->lbDifTotalNF->Caption(), QStringLiteral("0,00"));
    // Typed again: replaced, the totals stay right.
    Parcela(f, 4, 70, QStringLiteral("10/03/2030"));
    // After the renumbering, number 4 is the instalment of 10/03/2030. Its 100 gives way to 70, so
    // the total is 50 + 50 + 100 + 70 = 270 and there are still four rows.
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("270,00"));
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 4);
    f->QueryNF->Cancel();
    f->tbNovo->Click();
    // The confirmation belongs to one entry: once that one is cancelled and "&Novo" starts
    // another, a past due date has to be confirmed again.
    EXPECT_FALSE(f->VencimentoAnteriorConfirmado());
    f->QueryNF->Cancel();
}

// The instalment grid's panel: a double click brings the row back into the five editors
// ("Alterar") and Enter on the due date replaces it; leaving the number of an instalment
// already typed and answering "Excluir" deletes it. The labels and the panel's sum follow;
// cancelling the entry asks nothing and the double click then does nothing.
TEST_F(FormNFPedidoPagarTest, PainelDasParcelas)
{
    TFormNF *f = NovaEntrada(Operacao, 300);
    // The steps below depend on real focus changes and on QApplication::focusWidget(), which need
    // the window to be shown and active.
    MostraAtivo(*f);
    Parcela(f, 1, 100, QStringLiteral("10/01/2030"));
    Parcela(f, 2, 120, QStringLiteral("10/02/2030"));
    Parcela(f, 3, 80, QStringLiteral("10/03/2030"));
    // Runs the page's exit handler to empty the editors the additions left filled, so the double
    // click starts from blank ones.
    f->TabSheet4Exit(f->TabSheet4);
    // Reads the sum the grid's panel keeps for the value column. It is checked apart from
    // lbTotalParcelas, because the label and the panel must both follow each change.
    const auto somaPainel = [f] {
        return TCatalogoCampo(f->PainelParcelas->Totais()).Total(QStringLiteral("cprpgv"));
    };
    // The five texts in a fixed order: number, billing type code, its description, value and due
    // date.
    const auto editores = [f] {
        QStringList textos;
        for (TEdit *e : {f->EditCprpgCod, f->EditTCCod, f->EditTCDes, f->EditCprpgValor, f->MkVenc})
            textos << e->Text();
        return textos;
    };
    EXPECT_DOUBLE_EQ(somaPainel(), 300);

    // The double click acts on the query's current row, so the cursor is placed on instalment 2
    // first.
    ASSERT_TRUE(f->QueryCPRPg->Locate(QStringLiteral("cprpgcod"), 2));
    // For this question mrYes stands for "Alterar" and mrNo for "Excluir". The check for no
    // pending answers after the click proves that the question was really asked.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f->DBGridCP->DblClick();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(editores(),
              (QStringList{"2", QString::number(Cobranca), "BOLETO", "120", "10/02/2030"}));
    // Replacing 120 by 150 keeps three instalments and makes the total 100 + 150 + 80 = 330. A
    // fourth row here would mean that the number was added again instead of replaced.
    f->EditCprpgValor->SetText(QStringLiteral("150,00"));
    QChar enter(13);
    f->MkVenc->OnKeyPress(f->MkVenc, enter);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 3);
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("330,00"));
    EXPECT_DOUBLE_EQ(somaPainel(), 330);

    // The addition leaves its number in the focused editor: left as it is (on to the value,
    // another page) it asks nothing; typed again, or brought back by a double click on its row,
    // it is asked about.
    ASSERT_EQ(QApplication::focusWidget(), f->EditCprpgCod);
    ASSERT_EQ(f->EditCprpgCod->Text(), QStringLiteral("2"));
    // Nothing is queued for these moves, so a question would find no answer. The number has to
    // count as already dealt with until it is typed again or loaded from the grid; otherwise each
    // pass through the editor would interrupt the user.
    f->EditCprpgValor->SetFocus();
    f->EditCprpgCod->SetFocus();
    f->PageControl1->SetActivePageIndex(1);
    f->PageControl1->SetActivePageIndex(0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // Typing the same number again, even though the text is equal to what was there, counts as a
    // new request and brings the question back.
    TypeAndLeave(f->EditCprpgCod, QStringLiteral("2"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The row is located again so that the double click falls on instalment 2 whatever the earlier
    // steps did to the cursor.
    ASSERT_TRUE(f->QueryCPRPg->Locate(QStringLiteral("cprpgcod"), 2));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f->DBGridCP->DblClick();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 3);

    // Instalment 1 typed again and left: deleted after the two questions.
    f->EditCprpgCod->SetFocus();
    f->EditCprpgCod->SetText(QStringLiteral("1"));
    // The answers are queued in the order the questions appear: "Excluir" first, then the
    // confirmation. Nothing happens until the focus moves to the value editor below, which is what
    // triggers the exit check of the number.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f->EditCprpgValor->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Deleting does not renumber at once: the two instalments left keep 2 and 3, so number 1 is no
    // longer found.
    EXPECT_FALSE(f->QueryCPRPg->Locate(QStringLiteral("cprpgcod"), 1));
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);
    // The deleted value, 100, stays available from the screen. What is left is 150 + 80 = 230,
    // which is 70 short of the entry's 300.
    EXPECT_DOUBLE_EQ(f->ValorParcelaExcluida(), 100);
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("230,00"));
    EXPECT_EQ(f->lbDifTotalNF->Caption(), QStringLiteral("70,00"));
    EXPECT_DOUBLE_EQ(somaPainel(), 230);
    EXPECT_EQ(editores(), QStringList(5, QString()));

    // Cancelling with an instalment's number in its editor asks nothing; the editors are off
    // and a double click brings nothing back.
    f->EditCprpgCod->SetFocus();
    f->EditCprpgCod->SetText(QStringLiteral("2"));
    // Cancelling disables the editor that holds the focus and the number 2. Losing the focus this
    // way must not set off the question about an existing instalment.
    f->QueryNF->Cancel();
    EXPECT_FALSE(f->EditCprpgCod->isEnabled());
    // Emptied by hand so that text appearing after the double click could only come from the grid
    // row.
    f->EditCprpgCod->SetText(QString());
    f->DBGridCP->DblClick();
    EXPECT_TRUE(f->EditCprpgCod->Text().isEmpty());
}

// By keyboard: Enter on the due date adds the instalment (twice) and Enter on the other
// document's due date adds the document; the totals follow. Pictures of the pages.
TEST_F(FormNFPedidoPagarTest, EnterNosVencimentosIncluiParcelasEDespesa)
{
    TFormNF *f = NovaEntrada(Operacao, 300);
    f->resize(1200, 690);
    QChar enter(13);
    // Unlike Parcela, this fills no billing description and adds through the key handler of the
    // due date, so the path the user takes with Enter is covered on its own.
    for (const auto &[numero, valor, vencimento] :
         {std::tuple{1, "200,00", "10/01/2030"}, std::tuple{2, "100,00", "10/02/2030"}}) {
        f->EditCprpgCod->SetText(QString::number(numero));
        f->EditTCCod->SetText(QString::number(Cobranca));
        f->EditCprpgValor->SetText(QString::fromLatin1(valor));
        f->MkVenc->SetText(QString::fromLatin1(vencimento));
        // Each press gets its own copy of the key, so a handler that changed its key argument
        // could not affect the next round.
        QChar tecla = enter;
        f->MkVenc->OnKeyPress(f->MkVenc, tecla);
    }
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("300,00"));
    EXPECT_EQ(f->lbDifTotalNF->Caption(), QStringLiteral("0,00"));

    // With emission, exit and due date all today the document meets every date rule: emission not
    // after the exit nor after today, and due date not before the exit.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Edit3 to Edit6 hold the operation, supplier, number and series of the document, Edit7 the
    // ICMS base, Edit8 the ICMS and Edit9 the document's value.
    f->Edit3->SetText(QString::number(OperacaoFrete));
    f->Edit4->SetText(QString::number(Fornecedor));
    f->Edit5->SetText(QStringLiteral("78"));
    f->Edit6->SetText(QStringLiteral("1"));
    f->MKDEmi->SetText(hoje);
    f->MKDSaid->SetText(hoje);
    f->MKVencDesp->SetText(hoje);
    f->Edit7->SetText(QStringLiteral("100,00"));
    f->Edit8->SetText(QStringLiteral("12,00"));
    f->EditTCODCod->SetText(QString::number(Cobranca));
    f->Edit9->SetText(QStringLiteral("150,00"));
    QChar tecla = enter;
    f->MKVencDesp->OnKeyPress(f->MKVencDesp, tecla);
    EXPECT_EQ(f->QueryNFOD->RecordCount(), 1);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), QStringLiteral("150,00"));
    // Leaving the instalment page empties its editors.
    f->EditCprpgCod->SetText(QStringLiteral("3"));
    f->TabSheet4->OnExit(f->TabSheet4);
    EXPECT_TRUE(f->EditCprpgCod->Text().isEmpty());
    // Saving a picture of both pages also makes sure that they can be drawn with rows in their
    // grids; an empty result means the picture was not written.
    for (int pagina : {0, 1}) {
        f->PageControl1->SetActivePageIndex(pagina);
        EXPECT_FALSE(
            SalvaImagem(*f, QStringLiteral("entrada_teclado_%1.png").arg(pagina)).isEmpty());
    }
    f->QueryNF->Cancel();
}

// Other documents: ICMS equal to the base passes, a cent more is refused; a document typed
// again replaces its row and is counted once; emission tomorrow is refused; a document stored
// with another entry is refused and its series emptied; a non-numeric code writes nothing.
TEST_F(FormNFPedidoPagarTest, OutrosDocumentos)
{
    TFormNF *f = NovaEntrada(Operacao);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString amanha = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    // Refills all the editors, because a refusal or an addition may leave them in any state. Exit
    // and due date always go back to today, so a case that needs other dates must set them after
    // this call.
    auto preenche = [&](const QString &icms, const QString &valor, const QString &emissao) {
        f->Edit3->SetText(QString::number(OperacaoFrete));
        f->Edit4->SetText(QString::number(Fornecedor));
        f->Edit5->SetText(QStringLiteral("77"));
        // The apostrophe is deliberate: the series must reach the query exactly as typed.
        f->Edit6->SetText(QStringLiteral("A'1"));
        f->MKDEmi->SetText(emissao);
        f->MKDSaid->SetText(hoje);
        f->MKVencDesp->SetText(hoje);
        f->Edit7->SetText(QStringLiteral("100,00"));
        f->Edit8->SetText(icms);
        f->EditTCODCod->SetText(QString::number(Cobranca));
        f->Edit9->SetText(valor);
    };
    preenche(QStringLiteral("100,01"), QStringLiteral("500,00"), hoje);
    EsperaMensagem(QStringLiteral("O valor da base de cálculo deve ser maior que o valor do ICMS!"),
                   MENS_INFORMACAO);
    EXPECT_FALSE(f->ValidaOutroDocumento());
    // Emission tomorrow with the exit today breaks the rule between the two dates, and that
    // message comes before the one about the current date.
    preenche(QStringLiteral("100,00"), QStringLiteral("500,00"), amanha);
    EsperaMensagem(QStringLiteral("A data de emissão não pode ser posterior à data de saída."));
    EXPECT_FALSE(f->ValidaOutroDocumento());
    preenche(QStringLiteral("100,00"), QStringLiteral("500,00"), amanha);
    // Exit and due date move to tomorrow as well, so emission no longer comes after the exit and
    // the only rule left to break is the one about today.
    f->MKDSaid->SetText(amanha);
    f->MKVencDesp->SetText(amanha);
    EsperaMensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."));
    EXPECT_FALSE(f->ValidaOutroDocumento());
    // A due date before the exit date asks on every addition.
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    // Two rounds show that nothing is remembered here, unlike the past-due question of the
    // instalments, which is asked once per entry. Emission is yesterday too, so that only the due
    // date is out of order, and answering No makes the validation fail.
    for (int vez = 0; vez < 2; ++vez) {
        preenche(QStringLiteral("100,00"), QStringLiteral("500,00"), ontem);
        f->MKVencDesp->SetText(ontem);
        EsperaMensagem(QStringLiteral("A data de vencimento é anterior à data de saída.\r\nDeseja "
                                      "lançar mesmo assim?"),
                       MENS_CONFIRMACAO, mrNo);
        EXPECT_FALSE(f->ValidaOutroDocumento());
    }
    preenche(QStringLiteral("100,00"), QStringLiteral("500,00"), hoje);
    f->IncluiOutroDocumento();
    // Same operation, supplier, number and series with another value: the row is replaced. The
    // total becomes 1.200,50 and not 1.700,50, which it would be if the first 500,00 were still
    // counted.
    preenche(QStringLiteral("100,00"), QStringLiteral("1.200,50"), hoje);
    f->IncluiOutroDocumento();
    EXPECT_EQ(f->QueryNFOD->RecordCount(), 1);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), QStringLiteral("1.200,50"));
    EXPECT_EQ(f->QueryNFOD->FieldByName(QStringLiteral("nfodserie")).AsString(),
              QStringLiteral("A'1"));
    // The document counts as freight through its operation 5822, whose type is 'CT'.
    EXPECT_TRUE(f->ExisteConhecimentoFrete());

    // A double-click brings the document's keys back and offers it: "Alterar" loads it.
    int perguntas = 0;
    // Returning 6 picks "Alterar" and returning 7, further down, picks "Excluir". The counter
    // makes sure that loading the keys into several editors leads to a single question.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&perguntas](TForm &mens) {
        ++perguntas;
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Registro já existente. O que deseja fazer?")));
        return 6;
    });
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(f->Edit5->Text(), QStringLiteral("77"));
    // The value returns without the thousands separator the label shows: "1200,50" against
    // "1.200,50".
    EXPECT_EQ(f->Edit9->Text(), QStringLiteral("1200,50"));
    EXPECT_EQ(f->MKVencDesp->Text(), hoje);
    // Typed again and deleted: the list and its total go.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return 7; });
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO, mrYes);
    // The keys loaded by the double click are still in the editors, so the method can be called
    // directly and finds the same document. Deleting it also empties the editors.
    f->TrataOutroDocumentoExistente();
    EXPECT_TRUE(f->QueryNFOD->IsEmpty());
    EXPECT_EQ(f->lbTotalNFOD->Caption(), QStringLiteral("0,00"));
    EXPECT_EQ(f->Edit5->Text(), QString());
    // Puts a document back so that the refusal tested next has a row and a total it must leave
    // untouched.
    preenche(QStringLiteral("100,00"), QStringLiteral("1.200,50"), hoje);
    f->IncluiOutroDocumento();

    // Number 78 makes this a different document from the stored 77, so a failed addition would
    // show up as a second row.
    preenche(QStringLiteral("0"), QStringLiteral("10,00"), hoje);
    f->Edit5->SetText(QStringLiteral("78"));
    f->Edit3->SetText(QStringLiteral("x"));
    // The validation lets the non-numeric operation through; it is the writing of the row that
    // refuses it. Both halves are checked because the refusal must come before anything reaches
    // the list.
    EXPECT_TRUE(f->ValidaOutroDocumento());
    try {
        f->IncluiOutroDocumentoLinha();
        ADD_FAILURE() << "sem recusa";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valor inválido: Operação"));
    }
    EXPECT_EQ(f->QueryNFOD->RecordCount(), 1);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), QStringLiteral("1.200,50"));

    // Stored with another entry: refused on leaving the key editors.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                              "nfopnfcod) values (5001, 5801, 1, '1', 'NA', 5820)"));
    // Document 55 series "B" of the same supplier is tied to entry number 1, not to the entry open
    // on the screen, so it can only be found by looking in the database.
    ExecutaSQL(QStringLiteral(
        "insert into nfod (nfodnfempparcod, nfodnfcod, nfodseq, nfodforparcod, nfodnum, "
        "nfodserie, nfodopnfcod, nfodvc) select 5001, nfcod, 1, 5801, 55, 'B', "
        "5822, 10 from nf where nfempparcod = 5001 and nfnum = 1"));
    f->Edit4->SetText(QString::number(Fornecedor));
    f->Edit5->SetText(QStringLiteral("55"));
    f->Edit6->SetText(QStringLiteral("B"));
    EsperaMensagem(QStringLiteral("Despesa já lançada no Sistema."));
    // Leaving the series completes the key, so the lookup runs here. Emptying the series makes the
    // user type another one before going on.
    f->Edit6Exit(f->Edit6);
    EXPECT_EQ(f->Edit6->Text(), QString());
    // Leaving the panel discards what was typed.
    ASSERT_TRUE(f->Panel5->OnExit);
    // Typed without being added, so it must be gone once the panel's exit handler has run.
    f->Edit5->SetText(QStringLiteral("12"));
    f->Panel5->OnExit(f->Panel5);
    EXPECT_EQ(f->Edit5->Text(), QString());
    f->QueryNF->Cancel();
}

// The payable steps on a prepared entry inside a transaction: the title "CPF"/"NF" with its
// instalments "E" and one "LA" document each (history and link); with authorisation "P" and
// no documents, while the other document's title stays "E" with its document.
TEST_F(FormNFPedidoPagarTest, ContasPagarDaEntrada)
{
    // The two rounds differ only in the authorisation flag. Without it the main title is "A", its
    // instalments "EE" and there are 2 documents; with it the title is "P", the instalments "PP"
    // and there are none.
    for (const bool autorizacao : {false, true}) {
        SCOPED_TRACE(autorizacao ? "com autorizacao" : "sem autorizacao");
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = :0 where "
                                  "confempparcod = 5001"),
                   autorizacao ? QStringLiteral("S") : QStringLiteral("N"));
        TFormNF *f = NovaEntrada(Operacao, 200);
        f->EditContaCod->SetText(QStringLiteral("0"));
        f->EditCentroCustoCod->SetText(QStringLiteral("0"));
        Nf(f, "nfserie").SetAsString(QStringLiteral("1'A"));
        // The payable steps need the key of an entry already in the database, so the row is
        // inserted by hand and its key copied to the screen's record. The SQL literal doubles the
        // apostrophe, giving the same series 1'A that the field holds.
        Nf(f, "nfcod")
            .SetAsInteger(RetornaValorSQL(
                              QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                             "nfserie, nfsta, nfopnfcod) values (5001, 5801, 900, "
                                             "'1''A', 'NA', 5820) returning nfcod"))
                              .AsInteger());
        Parcela(f, 1, 120, QStringLiteral("10/01/2030"));
        Parcela(f, 2, 80, QStringLiteral("10/02/2030"));
        // Reopened only after nfcod is known, because the query is opened by the entry's key. The
        // document is then appended straight to it, without the editors and their checks.
        f->ReabreConsultaPorNota(f->QueryNFOD);
        f->QueryNFOD->Append();
        // The document is worth 40 and is not part of the entry's 200, so it must lead to a title
        // of its own, with cprmodg 'OD'.
        for (const auto &[c, v] : {std::pair{"nfodopnfcod", Variant(OperacaoFrete)},
                                   {"nfodforparcod", Variant(Fornecedor)},
                                   {"nfodnum", Variant(31)},
                                   {"nfodserie", Variant("O'1")},
                                   {"nfodtccod", Variant(Cobranca)},
                                   {"nfodvc", Variant(40.0)},
                                   {"nfoddemi", Variant(QDateTime(QDate(2030, 1, 1), QTime()))},
                                   {"nfoddvenc", Variant(QDateTime(QDate(2030, 1, 5), QTime()))}})
            f->QueryNFOD->FieldByName(QString::fromLatin1(c)).SetValue(v);
        f->QueryNFOD->Post();
        // The save button is not used here, so the time of the save has to be given to the steps
        // by hand, and before they run.
        f->SetHorarioGravacao(DataHoraServidor());
        {
            // The three steps share one transaction and are confirmed together; the queries below
            // read the result after that.
            TEscopoTransacao escopo(f);
            f->AtualizaOutrosDocumentos();
            f->GeraContasPagar();
            f->LancaCreditoDevolucao();
            escopo.Confirmar();
        }
        // A single title carries the whole 120 + 80 = 200, not one title for each instalment.
        EXPECT_EQ(Conta("select count(*) from cpr where cprempparcod = 5001 and cprtipo = 'CPF' "
                        "and cprmodg = 'NF' and cprvt = 200"),
                  1);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cprsta from cpr where cprempparcod = 5001 "
                                                 "and cprmodg = 'NF'"))
                      .AsString(),
                  autorizacao ? QStringLiteral("P") : QStringLiteral("A"));
        // One letter per instalment in the order of their numbers, so the text checks the count
        // and the status of both at once.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(cprpgsta, '' order by "
                                                 "cprpgcod) from cprpg join cpr on cprcod = "
                                                 "cprpgcprcod and cprempparcod = cprpgcprempparcod "
                                                 "where cprmodg = 'NF' and cprempparcod = 5001"))
                      .AsString(),
                  autorizacao ? QStringLiteral("PP") : QStringLiteral("EE"));
        // Each instalment is labelled with its position and the number of instalments, here "1 /
        // 2" and "2 / 2".
        EXPECT_EQ(Conta("select count(*) from cprpg join cpr on cprcod = cprpgcprcod and "
                        "cprempparcod = cprpgcprempparcod where cprmodg = 'NF' and cprempparcod = "
                        "5001 and cprpgparc in ('1 / 2', '2 / 2')"),
                  2);
        // The joins require a link in cde and a history row in docs for a document to be counted.
        // A second history row would double its count, so 2 also means exactly one for each
        // document.
        EXPECT_EQ(Conta("select count(*) from doc join cde on cdedoccod = doccod join cpr on "
                        "cprcod = cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod join docs "
                        "on docsdoccod = doccod where cprmodg = 'NF' and docsta = 'LA' and "
                        "cprempparcod = 5001"),
                  autorizacao ? 0 : 2);
        // This title does not depend on the authorisation flag: one "E" instalment with its
        // document in both rounds. The document refers to the entry's number 900, not to the 31 of
        // the other document.
        EXPECT_EQ(Conta("select count(*) from cpr join cprpg on cprcod = cprpgcprcod and "
                        "cprempparcod = cprpgcprempparcod join cde on cdecprpgcprcod = cprcod join "
                        "doc on doccod = cdedoccod where cprmodg = 'OD' and cprpgsta = 'E' and "
                        "cprempparcod = 5001 and doc_notafiscal = '900-1'"),
                  1);
        // Series typed with an apostrophe are stored as typed.
        EXPECT_EQ(Conta("select count(*) from cpr where cprempparcod = 5001 and ((cprmodg = 'NF' "
                        "and cprdocserie = '1''A') or (cprmodg = 'OD' and cprdocserie = 'O''1'))"),
                  2)
            << RetornaValorSQL(QStringLiteral("select string_agg(cprmodg || ':' || "
                                              "coalesce(cprdocserie, '-'), ' ') from cpr"))
                   .AsString()
                   .toStdString();
        f->QueryNF->Cancel();
        delete FormNF.data();
        // Clears the tables and creates a new order for the next round. Running it after the last
        // one as well puts the authorisation flag back to 'N'.
        SetUp();
    }
}

// No payables for an operation without them; a customer return short of its value credits the
// difference to the entry (returned invoice not validated), none when covered.
TEST_F(FormNFPedidoPagarTest, SemContaECreditoDevolucao)
{
    TFormNF *f = NovaEntrada(OperacaoSemConta, 100);
    // An instalment is present on purpose: the absence of titles must come from the operation,
    // whose opnfcpr is 'N', and not from having nothing to pay.
    Parcela(f, 1, 100, QStringLiteral("10/01/2030"));
    {
        TEscopoTransacao escopo(f);
        f->GeraContasPagar();
        escopo.Confirmar();
    }
    EXPECT_EQ(Conta("select count(*) from cpr where cprempparcod = 5001"), 0);
    f->QueryNF->Cancel();
    delete FormNF.data();

    // With an entry of 100, instalments of 60 leave a credit of 40, and instalments of 100 leave
    // none.
    for (const double parcelas : {60.0, 100.0}) {
        TFormNF *d = NovaEntrada(OperacaoDevolucao, 100);
        // The credit is written to the stored row, so one is inserted first and its key given to
        // the screen. Each round uses its own entry number.
        const int nfcod =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                           "nfsta, nfopnfcod) values (5001, 5801, :0, '1', 'NA', "
                                           "5821) returning nfcod"),
                            parcelas > 99 ? 902 : 901)
                .AsInteger();
        Nf(d, "nfcod").SetAsInteger(nfcod);
        Parcela(d, 1, parcelas, QStringLiteral("10/01/2030"));
        {
            TEscopoTransacao escopo(d);
            d->LancaCreditoDevolucao();
            escopo.Confirmar();
        }
        // A credit never written, which stays null, and a stored zero both count as no credit.
        EXPECT_EQ(
            RetornaValorSQL(
                QStringLiteral("select coalesce(nfvlcreddevol, 0) from nf where nfcod = :0"), nfcod)
                .AsFloat(),
            100 - parcelas);
        d->QueryNF->Cancel();
        delete FormNF.data();
    }
}

// The partner by CNPJ: a supplier's fills name and trade name and deletes the typed
// instalments; an unknown one opens the list; a client return searches the clients; once an
// item exists the partner comes back.
TEST_F(FormNFPedidoPagarTest, ParceiroPorCNPJ)
{
    // Partner 5802 is added only as a client, and 5801 exists only as a supplier. Each CNPJ is
    // therefore known to one of the two searches and unknown to the other.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf, parfan) values (5802, "
                              "'CLIENTE PC', '55666777000188', 'CLIPC') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (5802) on conflict do nothing"));
    // The CNPJ is typed with its punctuation while the table holds only digits, so a match also
    // depends on the punctuation being dropped. The same two numbers appear under both operations
    // to show that the operation decides which partners are searched.
    struct Caso
    {
        int operacao;
        const char *cnpj;
        int parceiro; // 0: the list opens
        const char *nome;
    } casos[] = {{Operacao, "44.555.666/0001-77", Fornecedor, "FORNECEDOR PC"},
                 {Operacao, "99.999.999/0001-99", 0, ""},
                 {Operacao, "55.666.777/0001-88", 0, ""},
                 {OperacaoDevolucao, "55.666.777/0001-88", 5802, "CLIENTE PC"},
                 {OperacaoDevolucao, "44.555.666/0001-77", 0, ""}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cnpj);
        TFormNF *f = NovaEntrada(c.operacao);
        // The partner set by NovaEntrada is removed, so the code checked below can only come from
        // the CNPJ.
        Nf(f, "nfparcod").Clear();
        Parcela(f, 1, 100, QStringLiteral("10/01/2030"));
        bool lista = false;
        // The list is given an answer only when it should open; `lista` records that it did, so
        // opening it for a known CNPJ fails the test as well.
        if (c.parceiro == 0)
            dialogs.AnswerForm(QStringLiteral("TFormL"), [&lista](TForm &) {
                lista = true;
                return mrCancel;
            });
        // Entering, typing and leaving are called in the order the focus would cause them, since
        // the exit handler works on an edit begun by the enter handler.
        f->EditCNPJEnter(f->EditCNPJ);
        f->EditCNPJ->SetText(QString::fromLatin1(c.cnpj));
        f->EditCNPJExit(f->EditCNPJ);
        EXPECT_EQ(lista, c.parceiro == 0);
        if (c.parceiro > 0) {
            EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), c.parceiro);
            EXPECT_EQ(f->EditForDes->Text(), QString::fromLatin1(c.nome));
            EXPECT_FALSE(f->EditForFan->Text().isEmpty());
            // The typed instalments belonged to the previous supplier, so they go when the partner
            // is found, and their total goes back to zero.
            EXPECT_TRUE(f->QueryCPRPg->IsEmpty());
            EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("0,00"));
        }
        f->QueryNF->Cancel();
        delete FormNF.data();
    }

    TFormNF *f = NovaEntrada(Operacao);
    f->EditCNPJEnter(f->EditCNPJ);
    f->EditCNPJ->SetText(QStringLiteral("44555666000177"));
    f->EditCNPJExit(f->EditCNPJ);
    // The supplier was accepted while the entry had no items. From this row on it is fixed.
    Item(f, Produto1, 1, 10, "PARAFUSO");
    f->EditCNPJEnter(f->EditCNPJ);
    f->EditCNPJ->SetText(QStringLiteral("55666777000188"));
    // The refusal is about the item and no list is scripted, so it has to come before the new CNPJ
    // is searched. The old CNPJ and name then return to the editors.
    EsperaMensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"),
                   MENS_INFORMACAO);
    f->EditCNPJExit(f->EditCNPJ);
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Fornecedor);
    EXPECT_EQ(f->EditCNPJ->Text(), QStringLiteral("44555666000177"));
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("FORNECEDOR PC"));
    // "+" opens the supplier maintenance screen modally.
    bool fornecedores = false;
    dialogs.AnswerForm(QStringLiteral("TFormForn"), [&fornecedores](TForm &tela) {
        fornecedores = tela.Caption().contains(QStringLiteral("Fornecedores"));
        return mrCancel;
    });
    f->sbaddfor->Click();
    EXPECT_TRUE(fornecedores);
    f->QueryNF->Cancel();
}

// The three date refusals (the exit date after today allowed for type "EF"), the freight type
// kept with a freight expense listed, and the damage warning on each change of the reason.
TEST_F(FormNFPedidoPagarTest, DatasFreteEMotivo)
{
    // Operation 5824 has type 'EF', which may have an exit date in the future; 5825 has type 'CF',
    // which marks an other document as a freight expense.
    ExecutaSQL(QStringLiteral("insert into topnf (topnfcod, topnfdes) values ('EF', 'FUTURA'), "
                              "('CF', 'DESPESA FRETE') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                              "opnfsit, opnfcped, opnfcpr, opnftipoemissaonf) values (5824, "
                              "'FUTURA', 'E', 'EF', 'G', 'A', 'N', 'N', 'T'), (5825, 'DESP FRETE', "
                              "'E', 'CF', 'C', 'A', 'N', 'S', 'T') on conflict do nothing"));
    // Of the two return reasons only 5840 has the damage flag, so only choosing that one brings
    // the warning.
    ExecutaSQL(QStringLiteral("insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) "
                              "values (5840, 'AVARIA PC', 'S'), (5841, 'OUTRO', 'N') on conflict "
                              "do nothing"));
    // Taken from the database server, so the cases do not depend on the clock of the machine that
    // runs the test.
    const QDateTime agora = DataHoraServidor();
    const QDateTime ontem = agora.addDays(-1), amanha = agora.addDays(1);
    // Each refused case breaks one rule and leaves the other dates valid. The third and fourth
    // have the same dates, with the exit tomorrow, and differ only in the operation: 5820 is
    // refused and 5824 accepted. `editor` tells which exit handler runs the check.
    struct Caso
    {
        int operacao;
        QDateTime emissao, saida, lancamento;
        const char *mensagem; // empty: accepted
        int editor;           // 6 emission, 7 exit, 8 entry date
    } casos[] = {
        {Operacao, amanha, amanha, agora, "A data de emissão não pode ser posterior à data atual.",
         6},
        {Operacao, agora, ontem, agora, "A data de saída não pode ser anterior à data de emissão.",
         7},
        {Operacao, agora, amanha, agora, "A data de saída não pode ser posterior à data atual.", 7},
        {5824, agora, amanha, agora, "", 7},
        {Operacao, ontem, ontem, amanha,
         "A data de lançamento não pode ser posterior à data atual.", 8},
        {Operacao, ontem, ontem, ontem, "", 8}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.mensagem) + " " + std::to_string(c.operacao));
        TFormNF *f = NovaEntrada(c.operacao);
        f->DBEdit6Enter(f->DBEdit6);
        Nf(f, "nfcadhorario").SetAsDateTime(c.lancamento);
        Nf(f, "nfdtemi").SetAsDateTime(c.emissao);
        Nf(f, "nfdtsai").SetAsDateTime(c.saida);
        // Looks at the first character of the message: an empty text means that no dialog is
        // expected.
        if (*c.mensagem)
            EsperaMensagem(QString::fromUtf8(c.mensagem));
        if (c.editor == 6)
            f->DBEdit6Exit(f->DBEdit6);
        else if (c.editor == 7)
            f->DBEdit7Exit(f->DBEditNFVol);
        else
            f->DBEditNFCadHorarioExit(f->DBEditNFCadHorario);
        f->QueryNF->Cancel();
        delete FormNF.data();
    }

    // The rule about the freight type applies only while this flag is 'S'.
    ExecutaSQL(QStringLiteral("update conf set conf_critica_tfrete = 'S' where confempparcod = "
                              "5001"));
    TFormNF *f = NovaEntrada(5823);
    Nf(f, "nftipofrete").SetAsString(QStringLiteral("C"));
    // A freight expense is put in the list directly; its operation 5825 is what makes the screen
    // hold the freight type.
    f->ReabreConsultaPorNota(f->QueryNFOD);
    f->QueryNFOD->Append();
    f->QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).SetAsInteger(5825);
    f->QueryNFOD->FieldByName(QStringLiteral("nfodnum")).SetAsInteger(1);
    f->QueryNFOD->Post();
    // The enter handler runs before the change, as it would when the user reaches the control with
    // "C" still selected.
    f->DBRadioGroupTfEnter(f->DBRadioGroupTf);
    EsperaMensagem(QStringLiteral("O Tipo de Frete não pode ser alterado quando existe uma despesa "
                                  "do tipo frete em \"Outras Despesas.\""),
                   MENS_INFORMACAO);
    f->DBRadioGroupTf->SetValue(QStringLiteral("F"));
    f->DBRadioGroupTfChange(f->DBRadioGroupTf);
    // The refusal must restore the control and the field alike; if only one went back to "C", the
    // screen and the record would disagree.
    EXPECT_EQ(f->DBRadioGroupTf->Value(), QStringLiteral("C"));
    EXPECT_EQ(Nf(f, "nftipofrete").AsString(), QStringLiteral("C"));
    f->QueryNF->Cancel();
    delete FormNF.data();
    // Undone here because the update in SetUp does not touch this flag, and it would stay on for
    // the tests that follow.
    ExecutaSQL(QStringLiteral("update conf set conf_critica_tfrete = 'N' where confempparcod = "
                              "5001"));

    f = NovaEntrada(OperacaoDevolucao);
    int avisos = 0;
    // Reason 5840 comes back after 5841 so that the second warning is tested too: it belongs to
    // each change, not to the first one in the entry. The step to 5841 must stay silent.
    for (const char *motivo : {"5840", "5841", "5840"}) {
        if (QString::fromLatin1(motivo) == QLatin1String("5840")) {
            ++avisos;
            EsperaMensagem(QStringLiteral("Todos os produtos serão laçados com o estoque "
                                          "\"Pendente\"."),
                           MENS_INFORMACAO);
        }
        // The reason's editor shows the new code: its change handler runs.
        Nf(f, "nfmotivdevolnfcod").SetAsInteger(QString::fromLatin1(motivo).toInt());
    }
    EXPECT_EQ(avisos, 2);
    f->QueryNF->Cancel();
}

// The save asks twice when the entry differs from its order: Yes then No goes on without
// marking the order; an order missing on an operation that requires one stops silently with
// the report line.
TEST_F(FormNFPedidoPagarTest, GravacaoPerguntaDuasVezes)
{
    TFormNF *f = NovaEntrada(Operacao);
    // 99 against the ordered 100 is a difference in value, enough to make the save ask.
    Item(f, Produto1, 10, 99, "PARAFUSO");
    Item(f, Produto2, 4, 100, "PORCA");
    // Both questions have the same text, so only the order of the queue gives Yes to the first and
    // No to the second. The missing cost centre then stops the save, which keeps the test from
    // writing the entry.
    EsperaMensagem(QStringLiteral("Deseja continuar com a entrada da nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Deseja continuar com a entrada da nota fiscal?"),
                   MENS_CONFIRMACAO, mrNo);
    EsperaMensagem(QStringLiteral("Informe o Centro de Custo."));
    f->tbGravar->Click();
    // The No to the second question is what leaves the order unmarked, so it keeps its status
    // "AA".
    EXPECT_FALSE(f->MarcaPedido());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta from pc where pccod = :0"), pedido_)
                  .AsString(),
              QStringLiteral("AA"));

    // Operation 5820 has opnfcped 'S', so an entry without an order cannot be saved. The screen
    // explains it in the report and moves to page 4 instead of showing a message.
    Nf(f, "nfpccod").Clear();
    f->tbGravar->Click(); // no dialog: the report says it
    EXPECT_TRUE(f->RichEdit1->Text().contains(
        QStringLiteral("Essa operação exige informar o pedido de compra!")));
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 4);
    f->QueryNF->Cancel();
}

// A return of an operation that validates the returned invoice credits that invoice; the
// order's freight type comes with the order; the order cannot change once items exist.
TEST_F(FormNFPedidoPagarTest, CreditoNaNotaDevolvidaEPedido)
{
    // Like operation 5821 except for opnfnaovalidanfentrada, which is 'N' here. That flag decides
    // whether the credit goes to the returned invoice, as here, or to the entry itself, as in the
    // test above for 5821.
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                              "opnfsit, opnfcped, opnfcpr, opnftipoemissaonf, "
                              "opnfnaovalidanfentrada) values (5826, 'DEVOLUCAO VALIDADA', 'E', "
                              "'DC', 'C', 'A', 'N', 'S', 'T', 'N') on conflict do nothing"));
    // The returned invoice must exist with a key of its own, because the credit is written to its
    // row.
    const int devolvida =
        RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfsta, nfopnfcod) values (5001, 5801, 950, '2', 'SA', "
                                       "5820) returning nfcod"))
            .AsInteger();
    TFormNF *f = NovaEntrada(5826, 100);
    Nf(f, "nfdevolnfcod").SetAsInteger(devolvida);
    // Instalments of 25,50 on an entry of 100 leave 74,50 to credit. Both values are exact in
    // binary, so comparing them for equality is sound.
    Parcela(f, 1, 25.5, QStringLiteral("10/01/2030"));
    {
        TEscopoTransacao escopo(f);
        f->LancaCreditoDevolucao();
        escopo.Confirmar();
    }
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfvlcreddevol from nf where nfcod = :0"), devolvida)
            .AsFloat(),
        74.5);
    f->QueryNF->Cancel();
    delete FormNF.data();

    f = NovaEntrada(Operacao);
    // Starts from a freight type different from the order's, so finding "F" afterwards proves that
    // it was copied from the order.
    Nf(f, "nftipofrete").SetAsString(QStringLiteral("C"));
    f->CarregaDadosPedido();
    EXPECT_EQ(Nf(f, "nftipofrete").AsString(), QStringLiteral("F"));
    Item(f, Produto1, 1, 10, "PARAFUSO");
    EsperaMensagem(
        QStringLiteral("Não é possivel alterar o pedido de compra pois existem itens lançados"));
    f->bbPedClick(f->bbPed);
    EXPECT_TRUE(Nf(f, "nfpccod").IsNull());
    f->QueryNF->Cancel();
}

// Two stations saving entries against one order: the order is marked once inside the
// station's transaction (its row locked), and a station holding it keeps the other out.
TEST_F(FormNFPedidoPagarTest, PedidoMarcadoSobBloqueio)
{
    TFormNF *f = NovaEntrada(Operacao);
    // Normally the answers given during the save decide this; here it is set by hand so that
    // FechaPedidoCompra can be called on its own.
    f->SetMarcaPedido(true);
    // A second connection to the same database, since a lock cannot be seen from the connection
    // that holds it.
    TDatabase &outra = TestDatabase::OutraEstacao();
    {
        TEscopoTransacao escopo(f);
        f->FechaPedidoCompra();
        // Until this save ends, another station cannot take the order.
        outra.StartTransaction();
        // "nowait" makes the database refuse at once when the row is locked. Without it the
        // statement would wait for a transaction held by this same thread, and the test would
        // never end.
        EXPECT_THROW(outra.Execute(QStringLiteral("select pcsta from pc where pccod = :0 for "
                                                  "update nowait"),
                                   pedido_),
                     Exception);
        // After a failed statement PostgreSQL accepts nothing more in that transaction until it is
        // rolled back, and this also leaves the connection free for other tests.
        outra.Rollback();
        escopo.Confirmar();
    }
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta from pc where pccod = :0"), pedido_)
                  .AsString(),
              QStringLiteral("FT"));
    // Closed meanwhile: refused, nothing written by this save.
    {
        // The order is now "FT", so the same call has to refuse it. The exception is caught inside
        // the scope, which is then left without being confirmed.
        TEscopoTransacao escopo(f);
        try {
            f->FechaPedidoCompra();
            ADD_FAILURE() << "sem recusa";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Este pedido de compra não está mais em aberto."));
        }
    }
    f->SetMarcaPedido(false);
    f->QueryNF->Cancel();
}

// The parent process and its workstations meet at this number, so both sides must use the same
// one.
constexpr int BarreiraPedido = 74215;

// One workstation of the concurrency test (a child process): a new entry against the order
// ORVALEK_PEDIDO numbered ORVALEK_NUMERO; at the barrier its save's transaction marks the order
// and writes the entry's row; prints "RESULTADO:" and "OK" or the refusal.
TEST(FormNFPedidoEstacao, Estacao)
{
    // The database is named only when the concurrency test starts this process. In an ordinary run
    // of the suite the test has nothing to work on and is reported as skipped.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    // Dialog failures are ignored in this process; what matters is the text it reports at the end,
    // which the parent checks.
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, EmpresaTeste);
    QString resultado;
    try {
        // There is no fixture here, so the screen is created directly instead of through the menu,
        // and FormNF is not used.
        auto *f = new TFormNF;
        f->Show();
        const auto nf = [f](const char *c) -> TField & {
            return f->QueryNF->FieldByName(QString::fromLatin1(c));
        };
        f->tbNovo->Click();
        nf("nfopnfcod").SetAsInteger(Operacao);
        f->ConfiguraTelaOperacao();
        nf("nfparcod").SetAsInteger(Fornecedor);
        nf("nfpccod").SetAsInteger(qEnvironmentVariableIntValue("ORVALEK_PEDIDO"));
        f->SetMarcaPedido(true);
        // Waits only after the slow part, opening and filling the screen, so that both processes
        // reach the order at nearly the same moment.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraPedido);
        {
            TEscopoTransacao escopo(f);
            // Marking comes before the insert: a refusal leaves through the exception and the
            // entry's row is never written. The lock on the order lasts until Confirmar, so the
            // other station finds it already closed.
            f->FechaPedidoCompra();
            ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                      "nfsta, nfopnfcod, nfpccod) values (5001, 5801, :0, '1', "
                                      "'NA', 5820, :1)"),
                       VarArrayOf({qEnvironmentVariableIntValue("ORVALEK_NUMERO"),
                                   qEnvironmentVariableIntValue("ORVALEK_PEDIDO")}));
            escopo.Confirmar();
        }
        resultado = QStringLiteral("OK");
        f->QueryNF->Cancel();
        delete f;
    } catch (const Exception &e) {
        // The refusal text is the result itself, so the parent can tell the expected message from
        // an unexpected error.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two stations saving entries against one open order at once: one marks it "FT", the other is
// refused with "Este pedido de compra não está mais em aberto." and writes nothing.
TEST_F(FormNFPedidoPagarTest, DuasEstacoesUmPedido)
{
    const QString pedido = QString::number(pedido_);
    // The workstation test is started by its full name, so renaming it means changing this text.
    // Both processes receive the same order and differ only in the entry number, which later shows
    // how many entries were written.
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormNFPedidoEstacao.Estacao"), BarreiraPedido,
        {{{QStringLiteral("ORVALEK_PEDIDO"), pedido}, {QStringLiteral("ORVALEK_NUMERO"), "701"}},
         {{QStringLiteral("ORVALEK_PEDIDO"), pedido}, {QStringLiteral("ORVALEK_NUMERO"), "702"}}});
    ASSERT_EQ(resultados.size(), 2);
    // Either station may win the race, so the results are counted rather than matched to a
    // particular one. If anything but one success and one refusal came back, the joined texts are
    // printed.
    EXPECT_EQ(resultados.filter(QStringLiteral("OK")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(
        resultados.filter(QStringLiteral("Este pedido de compra não está mais em aberto.")).size(),
        1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta from pc where pccod = :0"), pedido_)
                  .AsString(),
              QStringLiteral("FT"));
    // Either number may be the one stored, but not both: the refused station must leave no row
    // behind.
    EXPECT_EQ(Conta("select count(*) from nf where nfempparcod = 5001 and nfnum in (701, 702)"), 1);
}

} // namespace entrada_pedido
