// The bulk cost tools on the sales fixture: the cost of a product in a period's sales
// ("f_atualizar_custo" and its screen) and the real cost screen.
#include "PrecosVendasTestSupport.h"

#include "core/forms/FormMens.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/FormAtuCReal.h"
#include "products/FormAtualCusto.h"
#include "shell/FormMensSenha.h"
#include "testsupport/TestDatabase.h"

namespace {

// Rows go in without a transaction, so TearDown deletes them by hand. Pedido and Nota build the
// sales history for the period tool, and RespondeSenha answers its password prompt. The tests
// queue dialog answers before the click that opens the dialogs, then check that no answer is left
// over.
class CustosTest : public PrecosVendasTest
{
protected:
    void SetUp() override
    {
        PrecosVendasTest::SetUp();
        // No transaction around the test: the screen runs the function on the shared
        // connection as it stands, and a refusal must leave it usable.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5100, 'ANA')"));
        // The password is stored as its md5 while the tests type plain text. The user hangs on
        // person 5100, so that row has to be inserted first.
        ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                                  "('ana', md5('Segredo1'), 5100)"));
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = 5100;
    }

    void TearDown() override
    {
        // Lines go before their headers, operation 2 after the invoices that use it, and the user
        // before its person. The order and invoice tables are emptied whole; the last three
        // deletes touch only the rows added by these tests.
        for (const char *sql :
             {"delete from pvi", "delete from pv", "delete from nfi", "delete from nf",
              "delete from opnf where opnfcod = 2", "delete from usu where usulogin = 'ana'",
              "delete from par where parcod = 5100"})
            ExecutaSQL(QString::fromLatin1(sql));
        PrecosVendasTest::TearDown();
    }

    // An order of the company entered on the day, one line of the product.
    static void Pedido(int empresa, int codigo, const char *status, const char *dia, int produto)
    {
        // The day arrives as text with a time and is cast by the database, so a case can sit
        // minutes from the edge of the period.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod, pvcadhorario) values (:0, :1, :2, :3, :4, "
                                  "cast(:5 as timestamp))"),
                   VarArrayOf({empresa, codigo, QString::fromLatin1(status), F::Operacao,
                               F::Cliente, QString::fromLatin1(dia)}));
        // The cost starts at 1, so a line the tool never touched still reads 1.0000. The unit code
        // follows from the product: product 100 gives 1001.
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pvicustoreal) values (:0, :1, "
                                  "1, :2, :3, 1, 1, 1)"),
                   VarArrayOf({empresa, codigo, produto, produto * 10 + 1}));
    }

    // An invoice of the company issued on the day under the operation, one line of the product.
    static void Nota(int codigo, int empresa, int operacao, const char *dia, int produto)
    {
        // Parameter :0 is used twice, which makes the invoice number equal to its code.
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfdtemi) values (:0, :1, :2, :0, '9', :3, "
                                  "cast(:4 as timestamp))"),
                   VarArrayOf({codigo, empresa, F::Cliente, operacao, QString::fromLatin1(dia)}));
        // As with the order lines, a starting cost of 1 marks an untouched line.
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                  "nficustoreal) values (:0, 1, :1, 1, 1)"),
                   VarArrayOf({codigo, produto}));
    }

    // Queues the answer for the next password form. The lambda runs only when that form opens,
    // after this method has returned, so it captures by value; `senha` is a bare pointer and must
    // still be valid then, as a string literal is. The answer is given by the click on bbOk, hence
    // mrNone as the return value.
    void RespondeSenha(const char *senha)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &s = static_cast<TFormMensSenha &>(form);
            s.EditSenha->SetText(QString::fromLatin1(senha));
            s.Component<TBitBtn>(QStringLiteral("bbOk"))->Click();
            return mrNone;
        });
    }
};

// The screen's checks and the function's answers as a table of cases; only the company's lines
// of the product in the period change (orders "EX" and entry invoices never), the stock row
// never.
TEST_F(CustosTest, AtualizaCustoNoPeriodo)
{
    // Nature 'E' makes invoice 9002 an entry: it matches the company, product and period of 9001,
    // so only its operation can keep it out.
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values "
                              "(2, 'COMPRA', 'E', 'CO')"));
    Pedido(1, 1, "AA", "2026-03-01 10:00", F::ProdutoST);         // inside
    Pedido(1, 2, "FT", "2026-03-31 23:30", F::ProdutoST);         // inside (last day)
    Pedido(1, 3, "EX", "2026-03-10 10:00", F::ProdutoST);         // cancelled
    // Midnight after the last day. Together with order 2 at 23:30 this pins the end of the period:
    // an end date of 31 March takes in that whole day and nothing later.
    Pedido(1, 4, "AA", "2026-04-01 00:00", F::ProdutoST);         // after
    Pedido(2, 6, "AA", "2026-03-05 10:00", F::ProdutoST);         // another company
    Pedido(1, 5, "AA", "2026-03-05 10:00", F::ProdutoIPI);        // another product
    Nota(9001, 1, F::Operacao, "2026-03-15 08:00", F::ProdutoST); // sale inside
    Nota(9002, 1, 2, "2026-03-15 08:00", F::ProdutoST);           // purchase
    Nota(9003, 1, F::Operacao, "2026-02-28 08:00", F::ProdutoST); // before
    // Read before any run and compared as text at the end, whatever cost the fixture gave the
    // product.
    const QString custoEstoque = Valor(QStringLiteral("select estcustoreal from est where "
                                                      "estprocod = :0"),
                                       F::ProdutoST);

    // One screen serves all the cases, so dates and other input stay from one case to the next,
    // and a refusal must leave both screen and connection fit for the next run.
    TFormAtualCusto &f = Abre(QStringLiteral("formatualcusto"), FormAtualCusto);
    EXPECT_EQ(f.Dtinicio->Date(), DataHoraServidor().date());
    struct Caso
    {
        const char *Nome;
        QString Produto, Custo;
        // Left invalid, the pickers keep the dates they already show.
        QDate Inicio, Fim;
        // Empty means the run succeeds and the "Custo Atualizado." message is expected instead.
        QString Aviso; // a warning before anything runs, or the function's refusal
        QString Memo;  // the memo afterwards
        // False for the missing product and the invalid costs, which are refused before the
        // prompt. The reversed period and the unknown product are refused only after the password
        // has been accepted.
        bool Senha;    // asks the password
    } casos[] = {
        {"sem produto",
         {},
         QStringLiteral("5"),
         {},
         {},
         QStringLiteral("Informe o produto que será atualizado."),
         {},
         false},
        {"custo zero",
         QStringLiteral("100"),
         QStringLiteral("0,00"),
         {},
         {},
         QStringLiteral("Informe um custo válido."),
         {},
         false},
        {"sem dígitos",
         QStringLiteral("100"),
         QStringLiteral("abc"),
         {},
         {},
         QStringLiteral("Informe um custo válido."),
         {},
         false},
        {"início depois do fim",
         QStringLiteral("100"),
         QStringLiteral("5"),
         QDate(2026, 4, 1),
         QDate(2026, 3, 1),
         QStringLiteral("Período inválido: a data inicial é posterior à data final."),
         {},
         true},
        {"produto desconhecido",
         QStringLiteral("777"),
         QStringLiteral("5"),
         QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         QStringLiteral("Produto não encontrado: 777"),
         {},
         true},
        {"custo com vírgula",
         QStringLiteral("100"),
         QStringLiteral("12,34567"),
         QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         {},
         QStringLiteral("Itens de pedido atualizados: 2\nItens de nota fiscal atualizados: 1"),
         true},
    };
    // The successful case comes last, so the refused ones are checked against a memo that is still
    // empty.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        f.EditProCod->SetText(c.Produto);
        f.EditCusto->SetText(c.Custo);
        if (c.Inicio.isValid()) {
            f.Dtinicio->SetDate(c.Inicio);
            f.Dtfim->SetDate(c.Fim);
        }
        if (c.Senha)
            RespondeSenha("Segredo1");
        // Only part of the dialog's text is compared, so the refusal may be wrapped in other
        // words. The text is copied into the lambda, which runs during the click below.
        if (!c.Aviso.isEmpty())
            dialogs.AnswerForm("TFormMens", [aviso = c.Aviso](TForm &mens) {
                EXPECT_TRUE(mens.DialogText().contains(aviso)) << mens.DialogText().toStdString();
                return mrOk;
            });
        else
            Responde(QStringLiteral("Custo Atualizado."), mrOk);
        f.tbCalcular->Click();
        // Zero proves that each queued dialog did appear, the password prompt included.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // Line ends are brought to a single form before comparing. The counts expected on success
        // are orders 1 and 2, and invoice 9001.
        EXPECT_EQ(f.MemoRetorno->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  c.Memo);
    }
    // Each entry reads company/order:cost=pvivcre, so both columns must show the same value. The
    // typed 12,34567 is stored with four decimals as 12.3457, in orders 1/1 and 1/2 only.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(pvipvempparcod||'/'||pvipvcod||':'||"
                                   "pvicustoreal||'='||pvivcre, ' ' order by pvipvempparcod, "
                                   "pvipvcod) from pvi")),
              QStringLiteral("1/1:12.3457=12.3457 1/2:12.3457=12.3457 1/3:1.0000=1.0000 "
                             "1/4:1.0000=1.0000 1/5:1.0000=1.0000 2/6:1.0000=1.0000"));
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(nfinfcod||':'||nficustoreal||'='||nficre, "
                                   "' ' order by nfinfcod) from nfi")),
              QStringLiteral("9001:12.3457=12.3457 9002:1.0000=1.0000 9003:1.0000=1.0000"));
    EXPECT_EQ(
        Valor(QStringLiteral("select estcustoreal from est where estprocod = :0"), F::ProdutoST),
        custoEstoque);

    // A wrong password runs nothing.
    dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &form) {
        auto &s = static_cast<TFormMensSenha &>(form);
        s.EditSenha->SetText(QStringLiteral("errada"));
        s.Component<TBitBtn>(QStringLiteral("bbOk"))->Click();
        return mrNone;
    });
    Responde(QStringLiteral("Senha Incorreta!"), mrOk);
    // The period is still March 2026 from the last case, so this input would set order 1 to 99 if
    // the wrong password let it through.
    f.EditProCod->SetText(QStringLiteral("100"));
    f.EditCusto->SetText(QStringLiteral("99"));
    f.tbCalcular->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The bare column comes back with a decimal comma, while the concatenated texts above were
    // built by the database with a point.
    EXPECT_EQ(Valor(QStringLiteral("select pvicustoreal from pvi where pvipvcod = 1 and "
                                   "pvipvempparcod = 1")),
              QStringLiteral("12,3457"));
    Salva(f, QStringLiteral("FormAtualCusto.png"));
}

} // namespace

namespace {

// The real cost screen's rows: company 1 at cost 5, company 2 (the same products) at 7.
void PreparaCustosReais()
{
    ExecutaSQL(QStringLiteral("update est set estcustoreal = 5 where estempparcod = 1"));
    // Company 2 gets a row for each product of company 1. Rows that already exist are skipped
    // here, which is why the update below sets the cost again.
    ExecutaSQL(QStringLiteral(
        "insert into est (estempparcod, estprocod, estqtde, estqtderes, estcustoreal) select "
        "2, estprocod, 0, 0, 7 from est where estempparcod = 1 on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update est set estcustoreal = 7 where estempparcod = 2"));
}

// Reads through estcre, although the rows are prepared through estcustoreal, so each check also
// covers the link between the two names.
double CustoReal(int empresa, int produto)
{
    return RetornaValorSQL(QStringLiteral("select estcre from est where estempparcod = :0 and "
                                          "estprocod = :1"),
                           VarArrayOf({empresa, produto}))
        .AsFloat();
}

// The cost of the product's row on screen set to `valor`.
void EditaCustoReal(TFormAtuCReal &f, int produto, double valor)
{
    // A failed ASSERT leaves only this helper, not the calling test. Post keeps the edit in the
    // dataset; the table changes when tbGravar is clicked.
    ASSERT_TRUE(f.QueryPrec->Locate(QStringLiteral("estprocod"), produto));
    f.QueryPrec->Edit();
    f.QueryPrec->FieldByName(QStringLiteral("estcre")).SetAsFloat(valor);
    f.QueryPrec->Post();
}

QString StatusCustoReal(TFormAtuCReal &f)
{
    return f.StatusBar1->Panels()[1].Text();
}

} // namespace

// Selected once; altered and saved: only the listed company's row of the product changes (read
// back through both names of the column); the looks and buttons follow.
TEST_F(CustosTest, CustoRealGravaSoNaEmpresaListada)
{
    PreparaCustosReais();
    TFormAtuCReal &f = Abre(QStringLiteral("formatucreal"), FormAtuCReal);
    EXPECT_EQ(f.Caption(), QStringLiteral("Atualizar Custo Real - [ANA]"));
    EXPECT_FALSE(f.tbAlterar->Enabled());
    f.tbSelecionar->Click();
    EXPECT_FALSE(f.tbSelecionar->Enabled());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    // Company 2 holds the same products, so a list not limited to the session's company would show
    // more than three rows.
    EXPECT_EQ(f.QueryPrec->RecordCount(), 3);
    EXPECT_EQ(StatusCustoReal(f), QStringLiteral("Consultando"));
    EXPECT_TRUE(f.DBGrid1->ReadOnly());

    f.tbAlterar->Click();
    EXPECT_EQ(StatusCustoReal(f), QStringLiteral("Alterando"));
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.DBGrid1->ReadOnly());
    EditaCustoReal(f, F::ProdutoST, 12.34);
    Salva(f, QStringLiteral("FormAtuCReal.png"));
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(StatusCustoReal(f), QStringLiteral("Consultando"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbSelecionar->Enabled());
    EXPECT_DOUBLE_EQ(CustoReal(1, F::ProdutoST), 12.34);
    EXPECT_DOUBLE_EQ(RetornaValorSQL(QStringLiteral("select estcustoreal from est where "
                                                    "estempparcod = 1 and estprocod = :0"),
                                     F::ProdutoST)
                         .AsFloat(),
                     12.34);
    // The same product in the other company keeps its 7, and below another product of company 1
    // keeps its 5: the write is bound to both keys.
    EXPECT_DOUBLE_EQ(CustoReal(2, F::ProdutoST), 7);
    EXPECT_DOUBLE_EQ(CustoReal(1, F::ProdutoSemGrupo), 5);
}

// Another workstation changes the cost after the selection: the save is refused with the data
// layer's text, nothing is written and the screen stays altering with the edit.
TEST_F(CustosTest, CustoRealOutraEstacaoAlterouRecusa)
{
    PreparaCustosReais();
    TFormAtuCReal &f = Abre(QStringLiteral("formatucreal"), FormAtuCReal);
    f.tbSelecionar->Click();
    f.tbAlterar->Click();
    // This edit has no conflict of its own. It is here to show that a refusal on the other row
    // also keeps this one from being stored.
    EditaCustoReal(f, F::ProdutoSemGrupo, 9);
    EditaCustoReal(f, F::ProdutoST, 3);
    // Written through a second connection after the selection: the screen still holds 5 as the
    // value it read, while the table now has 6.
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update est set estcustoreal = 6 where estempparcod = 1 and estprocod = "
                       "%1")
            .arg(F::ProdutoST));
    RespondeMensagem(dialogs,
                     QStringLiteral("Registro alterado por outro usuário. Feche e abra "
                                    "novamente o registro antes de gravar."),
                     mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.Alterando());
    EXPECT_TRUE(f.tbGravar->Enabled());
    // The edits survive the refusal in the dataset, though the table has neither: the first
    // product still reads 5, and the second reads the other workstation's 6, not the 3 typed here.
    EXPECT_TRUE(f.QueryPrec->UpdatesPending());
    EXPECT_DOUBLE_EQ(CustoReal(1, F::ProdutoSemGrupo), 5);
    EXPECT_DOUBLE_EQ(CustoReal(1, F::ProdutoST), 6);
}

// Closing while altering: Cancel keeps the edits; Esc asks and Yes gives them up (the stored
// values back); Esc while consulting closes. A company without stock rows: "&Alterar" stays off.
TEST_F(CustosTest, CustoRealDesistirFecharEEmpresaVazia)
{
    PreparaCustosReais();
    TFormAtuCReal &f = Abre(QStringLiteral("formatucreal"), FormAtuCReal);
    f.tbSelecionar->Click();
    f.tbAlterar->Click();
    EditaCustoReal(f, F::ProdutoST, 1);
    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.Close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Alterando());
    // The dataset still stands on the row just edited, so the field can be read without a new
    // Locate.
    EXPECT_DOUBLE_EQ(f.QueryPrec->FieldByName(QStringLiteral("estcre")).AsFloat(), 1);

    int esc = VK_ESCAPE;
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.FormKeyDown(&f, esc, {});
    EXPECT_FALSE(f.Alterando());
    EXPECT_FALSE(f.tbGravar->Enabled());
    // The row is located again, as giving up the edits may have moved the dataset's position. The
    // 5 shown is the stored cost, not the 1 typed before.
    ASSERT_TRUE(f.QueryPrec->Locate(QStringLiteral("estprocod"), F::ProdutoST));
    EXPECT_DOUBLE_EQ(f.QueryPrec->FieldByName(QStringLiteral("estcre")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(CustoReal(1, F::ProdutoST), 5);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The next Abre must build a new screen for another company. From here on `f` refers to a
    // destroyed form and must not be used.
    delete FormAtuCReal.data();

    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (3, 'EMPRESA TRES') on "
                              "conflict do nothing"));
    // PreparaCustosReais fills stock for companies 1 and 2 only, so company 3 lists nothing. The
    // session changes before the screen is opened.
    DefineEmpresaSessao(3);
    TFormAtuCReal &vazia = Abre(QStringLiteral("formatucreal"), FormAtuCReal);
    vazia.tbSelecionar->Click();
    // An empty list still counts as the one selection: Selecionar goes off as usual, but there is
    // no row to alter.
    EXPECT_FALSE(vazia.tbAlterar->Enabled());
    EXPECT_FALSE(vazia.tbSelecionar->Enabled());
}
