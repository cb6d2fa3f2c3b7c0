// The cheque custody screen TFormCustCheque offscreen against the test database: the ticks and
// their refusals, the payment date of ticked rows only, the amount against discount and
// interest, the save's questions and refusals in their order, and what the save writes.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/documents/FormCustCheque.h"
#include "finance/documents/FormEstCustCheque.h"
#include "finance/documents/ServicoCustodia.h"
#include "finance/receivables/GradeBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace BaixaTeste;

// Exercises cheque custody and its reversal through the real forms and reads the outcome back from
// doc and cxmv. Prepara resets the data, Cheque adds documents, Tela opens or refreshes the
// custody form, and Marca and Digita work on a located row as a user would. Dialogs are queued
// with EsperaMensagem before the action that raises them, in the order expected; a PendingAnswers
// of 0 afterwards shows that they all appeared. The reversal test puts its cheques into custody
// through TServicoCustodia and then drives TFormEstCustCheque. Both forms live in global pointers
// that TearDown deletes.
class FormCustChequeTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        // Two cheque types that differ in tclancx, 'S' and 'N', and one of another kind, 'BO',
        // which the custody list must leave out. The grouping settings are switched on because a
        // later test expects both grouping boxes to be visible.
        for (const char *sql : {
                 "insert into tc (tccod, tcdes, tctdoc, tclancx) values (8405, 'CHEQUE', 'CH', "
                 "'S'), (8406, 'CHEQUE PRE', 'CH', 'N'), (8407, 'BOLETO', 'BO', 'S') on "
                 "conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9841, "
                 "'FINANCEIRO', 0) on conflict do nothing",
                 "update conf set conf_agrup_doc_baixa = 'S', conf_permite_agrup_cob_dist = "
                 "'S' where confempparcod = 5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Prepara();
    }

    // Kept apart from SetUp because one test runs several cases and needs a fresh state for each.
    // It also restores what tests change: the "CR" movement type that one deletes and the setting
    // another turns on. The inserts have no conflict clause, so Limpa has to come first.
    static void Prepara()
    {
        Limpa();
        ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values "
                                  "(9406, 'CUSTODIA', 'CR')"));
        ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) "
                                  "values (845, 'ESTORNO DE CUSTODIA DE CHEQUE', 'S')"));
        ExecutaSQL(QStringLiteral("update conf set conf_alt_comp_est_ant = 'N' where "
                                  "confempparcod = 5001"));
    }

    void TearDown() override
    {
        // A test may have deleted its form already; the pointer is then null and the delete does
        // nothing.
        delete FormCustCheque.data();
        delete FormEstCustCheque.data();
        ValidacaoTest::TearDown();
    }

    // The screen listing every open cheque, into the bank register, grouping off.
    TFormCustCheque &Tela()
    {
        // An open form is reused. The options are set again on each call, before the button that
        // runs the listing, so a call also serves as a refresh.
        if (!FormCustCheque) {
            FormCustCheque = CreateForm<TFormCustCheque>();
            FormCustCheque->Show();
        }
        TFormCustCheque &f = *FormCustCheque;
        f.CheckQData->SetChecked(true);
        f.EditCxCod->SetText(QString::number(CaixaBanco));
        f.CheckAgrupLanc->SetChecked(false);
        f.ToolButton3->Click();
        return f;
    }

    // An open cheque of `valor` with account 844 and cost centre 9841 (invoice "NF" + code).
    static int Cheque(double valor, int tipo = 8405, bool conta = true, bool centro = true)
    {
        // Open means docdpag null. Passing false for conta or centro stores null in that column,
        // which gives the rows that ticking one by one refuses.
        const int doc = Documento("LA", valor, tipo);
        ExecutaSQL(QStringLiteral("update doc set doc_notafiscal = 'NF' || doccod, docdpag = "
                                  "null, docdvenc = current_date, docdlan = now(), doc_cc_id = "
                                  ":0, doc_conta_id = :1 where doccod = :2"),
                   VarArrayOf({centro ? Variant(9841) : Variant::Null(),
                               conta ? Variant(844) : Variant::Null(), Variant(doc)}));
        return doc;
    }

    // Toggles, so a second call on the same document unticks it. The double click acts on the
    // current row, hence the Locate. A failed ASSERT leaves just this helper, and the calling test
    // goes on.
    static void Marca(TFormCustCheque &f, int doc)
    {
        ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f.DBGrid1DblClick(f.DBGrid1);
    }

    // Finds the column by its field, so the tests don't depend on the column order; -1 when the
    // grid has no such column.
    static int Coluna(TFormCustCheque &f, const char *campo)
    {
        for (int i = 0; i < f.DBGrid1->Columns().Count(); ++i)
            if (f.DBGrid1->Columns().Items(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    }

    // Types `valor` into the row's column as the user does: the column current, then posted.
    static void Digita(TFormCustCheque &f, int doc, const char *campo, double valor)
    {
        ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f.DBGrid1->SetSelectedIndex(Coluna(f, campo));
        // By the time Post returns, docdescb and docjurosb hold the recalculated amounts, which
        // the callers read straight away.
        f.QueryDoc->Edit();
        f.QueryDoc->FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
        f.QueryDoc->Post();
    }

    // The two-letter situations of all documents in code order, run together: "LACS" means the
    // first is LA and the second CS.
    static QString Status()
    {
        return Texto(QStringLiteral("select string_agg(docsta, '' order by doccod) from doc"));
    }
};

} // namespace

// Ticking: a row without account or cost centre is refused with its warning; a ticked row gets
// today's payment date, unticked none. Ticking all ticks only rows with an account and gives
// yesterday only to them; untick one and save: its payment date stays empty in the database and
// only the ticked cheques go into custody.
TEST_F(FormCustChequeTest, MarcacaoEDataDePagamento)
{
    // The amounts differ so that a total tells which rows are in it.
    const int a = Cheque(100);
    const int b = Cheque(50);
    const int semConta = Cheque(30, 8405, false);
    const int semCentro = Cheque(20, 8405, true, false);
    const int boleto = Cheque(10, 8407);
    TFormCustCheque &f = Tela();
    // Four of the five are listed. The rows without account or cost centre are among them, because
    // they are refused at the tick and not by the selection.
    QStringList listados;
    for (f.QueryDoc->First(); !f.QueryDoc->Eof(); f.QueryDoc->Next())
        listados << f.QueryDoc->FieldByName(QStringLiteral("doccod")).AsString();
    EXPECT_FALSE(listados.contains(QString::number(boleto)));
    EXPECT_EQ(listados.size(), 4);

    EsperaMensagem(QStringLiteral("Esse documento não possui uma conta."));
    Marca(f, semConta);
    EsperaMensagem(QStringLiteral("Esse documento não possui um Centro de Custo."));
    Marca(f, semCentro);
    EXPECT_EQ(f.QuantidadeMarcados(), 0);
    // The first call ticks and dates the row, the second unticks it and must clear the date again.
    Marca(f, a);
    EXPECT_EQ(f.QueryDoc->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(),
              DataHoraServidor().date());
    Marca(f, a);
    EXPECT_TRUE(f.QueryDoc->FieldByName(QStringLiteral("docdpag")).IsNull());

    // Ticking all checks the account but not the cost centre, so semCentro, refused above, is
    // ticked now: 100 + 50 + 20 = 170,00 in three rows. Just the 30 without account stays out.
    TColumn *marca = f.DBGrid1->Columns().Items(0);
    f.DBGrid1TitleClick(marca);
    EXPECT_EQ(f.QuantidadeMarcados(), 3);
    EXPECT_EQ(f.StatusLanc->Panels()[3].Text(), QStringLiteral("170,00"));
    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(semConta)));
    EXPECT_TRUE(f.QueryDoc->FieldByName(QStringLiteral("docdpag")).IsNull());
    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(b)));
    EXPECT_EQ(f.QueryDoc->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(),
              DataHoraServidor().date().addDays(-1));
    // The screen with its ticked rows.
    f.resize(1150, 680);
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormCustCheque.png")).isEmpty());
    // Leaves a and semCentro for the save, which is why the question below counts 2.
    Marca(f, b);
    EXPECT_EQ(f.QuantidadeMarcados(), 2);

    EsperaMensagem(
        QStringLiteral("Número de cheques para custódia: 2. Prosseguir com o procedimento de "
                       "custodia?"),
        MENS_CONFIRMACAO, mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Code, situation and payment date as days from today, with 9 for no date. "12CS-1" would be
    // document 12 in custody, paid yesterday; "13LA9" is document 13 untouched and without a date.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(doccod || docsta || coalesce(docdpag::date "
                                   "- current_date, 9), ',' order by doccod) from doc where "
                                   "doccod in (:0, :1, :2)"),
                    VarArrayOf({Variant(a), Variant(b), Variant(semCentro)})),
              QStringLiteral("%1CS-1,%2LA9,%3CS-1").arg(a).arg(b).arg(semCentro));
    // Grouping is off, so each of the two cheques has its own movement.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cxmv where cxmvtcxmvcod = 9406")), 2);
    // The list was read again after the save: the ticks are gone and a, now in custody, is no
    // longer listed.
    EXPECT_EQ(f.QuantidadeMarcados(), 0);
    EXPECT_FALSE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(a)));
}

// The amount typed gives discount or interest (equal changes nothing), and the save's 10 %
// questions: exactly 10 % asks nothing, above asks and "Não" saves nothing.
TEST_F(FormCustChequeTest, ValorPagoEPerguntasDosDezPorCento)
{
    // Each case pays a cheque of 100,00. 90 leaves 10,00 of discount, exactly 10 %, and passes;
    // 89,99 leaves 10,01 and asks. Interest mirrors this with 110 and 110,01.
    struct Caso
    {
        const char *nome;
        double pago;
        QString desconto, juros;
        QString pergunta; // empty: none
    };
    for (const Caso &c : {
             Caso{"discount", 90, "10.00", "0.00", QString()},
             Caso{"interest", 110, "0.00", "10.00", QString()},
             Caso{"equal", 100, "0.00", "0.00", QString()},
             Caso{"discount above 10 %", 89.99, "10.01", "0.00",
                  QStringLiteral("Valor de descontos informado no documento %1 - CLIENTE "
                                 "excede a 10%. Deseja continuar?")},
             Caso{"interest above 10 %", 110.01, "0.00", "10.01",
                  QStringLiteral("Valor de juros informado no documento %1 - CLIENTE excede a "
                                 "10%. Deseja continuar?")},
         }) {
        SCOPED_TRACE(c.nome);
        // Removes the cheque of the previous case, so Status and the query on cxmv see one
        // document and at most one movement.
        Prepara();
        const int doc = Cheque(100);
        // The question names the party of the document, so the cheque is tied to one whose name is
        // set to the text expected.
        ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5401 where doccod = :0"),
                   Variant(doc));
        ExecutaSQL(QStringLiteral("update par set pardes = 'CLIENTE' where parcod = 5401"));
        TFormCustCheque &f = Tela();
        Marca(f, doc);
        Digita(f, doc, "valor_pag", c.pago);
        // Compared as text with two decimals, because 100 - 89.99 is not exactly 10.01 in binary
        // floating point.
        EXPECT_EQ(
            QString::number(f.QueryDoc->FieldByName(QStringLiteral("docdescb")).AsFloat(), 'f', 2),
            c.desconto);
        EXPECT_EQ(
            QString::number(f.QueryDoc->FieldByName(QStringLiteral("docjurosb")).AsFloat(), 'f', 2),
            c.juros);
        // A case above the limit answers "Não" to its own question, and the count question must
        // not follow. The others go straight to the count question.
        if (!c.pergunta.isEmpty()) {
            EsperaMensagem(c.pergunta.arg(doc), MENS_CONFIRMACAO, mrNo);
        } else {
            EsperaMensagem(QStringLiteral("Número de cheques para custódia: 1. Prosseguir com o "
                                          "procedimento de custodia?"),
                           MENS_CONFIRMACAO, mrYes);
        }
        f.tbGravarClick(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Status(), c.pergunta.isEmpty() ? QStringLiteral("CS") : QStringLiteral("LA"));
        if (c.pergunta.isEmpty()) {
            // The movement carries the amount paid, not the cheque's 100,00: the first case gives
            // "90.00".
            EXPECT_EQ(Texto(QStringLiteral("select cxmvv::numeric(15,2)::text from cxmv")),
                      QString::number(c.pago, 'f', 2));
        }
        // The global pointer becomes null, so the next case starts on a newly created form without
        // old ticks.
        delete FormCustCheque.data();
    }
}

// The save's refusals in their order, nothing written: two collection types grouped unless
// allowed (then the type that does not post stays out of the movement), a register closed on
// the working date before the count question, no "CR" type said once.
TEST_F(FormCustChequeTest, RecusasDaGravacao)
{
    // The first type has tclancx 'S', the second 'N'. This decides what the grouped movement
    // contains at the end.
    const int a = Cheque(100);
    const int pre = Cheque(50, 8406);
    TFormCustCheque &f = Tela();
    EXPECT_TRUE(f.CheckAgrupLanc->isVisibleTo(&f));
    EXPECT_TRUE(f.CheckOutrasCob->isVisibleTo(&f));
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f.tbGravar->Click();
    Marca(f, a);
    Marca(f, pre);
    // Two types are ticked and CheckOutrasCob is still off, so grouping is refused and the message
    // lists both descriptions.
    f.CheckAgrupLanc->SetChecked(true);
    EsperaMensagem(QStringLiteral("Para se Agrupar o lançamento os documentos selecionados "
                                  "devem ser do mesmo Tipo de Cobrança.\r\nCHEQUE\r\nCHEQUE PRE"));
    f.tbGravar->Click();

    // A closing row for today stands in the way of the posting. Ticking CheckOutrasCob gets the
    // save past the previous refusal. No question is queued here, so the closed register has to be
    // reported before any is asked.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7402, current_date)"));
    f.CheckOutrasCob->SetChecked(true);
    EsperaMensagem(QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7402"));

    // The missing type is noticed after both questions have been answered "Sim". The message is
    // queued once although two cheques are ticked.
    ExecutaSQL(QStringLiteral("delete from tcxmv where tcxmvsigla = 'CR'"));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos selecionados em "
                                  "um mesmo Movimento de caixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Número de cheques para custódia: 2. Prosseguir com o "
                                  "procedimento de custodia?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("É necessário configurar um tipo de movimentação de caixa com a "
                                  "sigla CR (Custódia de titulos a receber) "),
                   MENS_INFORMACAO);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Both cheques keep their situation, no movement exists and the ticks stay, so the same
    // selection can be saved again once the cause is gone.
    EXPECT_EQ(Status(), QStringLiteral("LALA"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cxmv")), 0);
    EXPECT_EQ(f.QuantidadeMarcados(), 2);

    // With the type back, the save is repeated without ticking anything again.
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9406, "
                              "'CUSTODIA', 'CR')"));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos selecionados em "
                                  "um mesmo Movimento de caixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Número de cheques para custódia: 2. Prosseguir com o "
                                  "procedimento de custodia?"),
                   MENS_CONFIRMACAO, mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(Status(), QStringLiteral("CSCS"));
    // Both cheques are in custody, yet the single movement holds 100.00 and not 150.00, and names
    // one invoice: the cheque whose type has tclancx 'N' is left out.
    EXPECT_EQ(Texto(QStringLiteral("select cxmvv || ':' || cxmvobs from cxmv")),
              QStringLiteral("100.00:NF%1").arg(a));
}

namespace {

// The cheques put into custody into the bank register, paid on 2026-03-20.
void Custodia(const QList<int> &docs)
{
    // Calls the service without the form. Type, account and cost centre are fixed to the defaults
    // of Cheque, so the documents passed in must have been created with them.
    QList<TServicoCustodia::TDocumentoCustodia> linhas;
    for (const int doc : docs) {
        TServicoCustodia::TDocumentoCustodia d;
        d.Documento = doc;
        d.Numero = QStringLiteral("N%1").arg(doc);
        d.NotaFiscal = QStringLiteral("NF%1").arg(doc);
        d.TipoCobranca = 8405;
        d.DataPagamento = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
        d.Conta = 844;
        d.CentroCusto = Variant(9841);
        linhas << d;
    }
    TServicoCustodia::Custodiar(linhas, CaixaBanco, false, false);
}

// Works like Tela: reuses an open form and lists again. A changed company setting is tested on a
// new form, so the old one must be deleted before the call.
TFormEstCustCheque &TelaEstorno()
{
    if (!FormEstCustCheque) {
        FormEstCustCheque = new TFormEstCustCheque;
        FormEstCustCheque->Show();
    }
    TFormEstCustCheque &f = *FormEstCustCheque;
    f.CheckQData->SetChecked(true);
    f.ToolButton3->Click();
    return f;
}

// Inverts the mark through the grid object instead of a double click. As with Marca, a second call
// on the same document takes the mark away.
void MarcaEstorno(TFormEstCustCheque &f, int doc)
{
    ASSERT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
    f.GradeDoc->InverterMarcacao();
}

} // namespace

// The grid's keys: F9 in a money column writes the typed value into every ticked row, each
// recalculated, and leaves the unticked one alone; Esc with a list asks before closing ("Não"
// keeps the screen and its ticks), and closes at once on an empty list.
TEST_F(FormCustChequeTest, TeclasDaGrade)
{
    const int a = Cheque(100);
    const int b = Cheque(60);
    const int c = Cheque(70);
    TFormCustCheque &f = Tela();
    Marca(f, a);
    Marca(f, b);
    // F9 fills the selected column, so it is chosen first. The answer to the input dialog must be
    // queued too, before the key is sent.
    f.DBGrid1->SetSelectedIndex(Coluna(f, "valor_pag"));
    dialogs.AnswerInput(QStringLiteral("50,00"));
    // The key is passed by reference and the handler sets it to 0 to show that it has used it, so
    // it needs a variable.
    int f9 = VK_F9;
    f.DBGrid1->OnKeyDown(f.DBGrid1, f9, {});
    EXPECT_EQ(f9, 0);
    EXPECT_EQ(dialogs.Records().last().Caption, QStringLiteral("Mesmo valor"));
    // Gives "paid/discount" of a document and leaves the cursor on it.
    const auto linha = [&](int doc) {
        EXPECT_TRUE(f.QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        return QStringLiteral("%1/%2")
            .arg(f.QueryDoc->FieldByName(QStringLiteral("valor_pag")).AsFloat())
            .arg(f.QueryDoc->FieldByName(QStringLiteral("docdescb")).AsFloat());
    };
    // 50,00 against 100 leaves a discount of 50, against 60 one of 10. The unticked cheque keeps
    // its full 70 and no discount.
    EXPECT_EQ(linha(a), QStringLiteral("50/50"));
    EXPECT_EQ(linha(b), QStringLiteral("50/10"));
    EXPECT_EQ(linha(c), QStringLiteral("70/0"));

    int esc = VK_ESCAPE;
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrNo);
    f.FormKeyDown(&f, esc, {});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.QuantidadeMarcados(), 2);

    // The documents are deleted behind the form and the list is read again to make it empty. The
    // key is set anew because the first call may have cleared it.
    ExecutaSQL(QStringLiteral("delete from doc"));
    f.ToolButton3->Click();
    esc = VK_ESCAPE;
    f.FormKeyDown(&f, esc, {});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Closing may hide the form or destroy it, so the check goes through the global pointer and
    // not through f, which might no longer exist.
    EXPECT_TRUE(!FormCustCheque || !FormCustCheque->isVisible());
}

// The reversal screen: with the company's setting off "Dados do Estorno" is hidden and the
// reversal counts for the custody movement's value date; only the ticked cheque goes back, with
// the total of the ticked rows shown. With the setting on, a competence date before a ticked
// cheque's custody reverses nothing and names its invoice; a later one reverses it on that date.
// A cheque left in custody is named at the end with its reason.
TEST_F(FormCustChequeTest, EstornoPelaTela)
{
    const int a = Cheque(100);
    const int b = Cheque(50);
    const int c = Cheque(30);
    // Has to come before the form opens, since its listing shows cheques that are already in
    // custody.
    Custodia({a, b, c});
    TFormEstCustCheque &f = TelaEstorno();
    EXPECT_FALSE(f.GroupBoxDadosEstorno->isVisibleTo(&f));
    EXPECT_TRUE(f.CBCompetencia->Checked());
    EXPECT_EQ(f.QueryDoc->RecordCount(), 3);
    // 100 + 30 = 130,00 for the two ticked rows. The 30 is unticked again before the save, so a
    // alone is reversed.
    MarcaEstorno(f, a);
    MarcaEstorno(f, c);
    EXPECT_DOUBLE_EQ(f.TotalMarcados(), 130);
    EXPECT_EQ(f.StatusBar2->Panels()[1].Text(), QStringLiteral("130,00"));
    f.resize(1100, 640);
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormEstCustCheque.png")).isEmpty());
    MarcaEstorno(f, c);
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de custódia dos cheques "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Status(), QStringLiteral("LACSCS"));
    // After the reversal doccxmvcod leads to the movement of the reversal: type "D" with the full
    // amount, dated with the payment date that Custodia passed.
    EXPECT_EQ(Texto(QStringLiteral("select m.cxmvtipo || ':' || m.cxmvv || ':' || m.cxmv_d_conc "
                                   "from cxmv m join doc d on d.doccxmvcod = m.cxmvcod where "
                                   "d.doccod = :0"),
                    Variant(a)),
              QStringLiteral("D:100.00:2026-03-20"));
    EXPECT_EQ(f.QueryDoc->RecordCount(), 2);
    // The setting is changed while no form exists, so the next TelaEstorno builds one that starts
    // with it on.
    delete FormEstCustCheque.data();

    ExecutaSQL(QStringLiteral("update conf set conf_alt_comp_est_ant = 'S' where confempparcod = "
                              "5001"));
    TFormEstCustCheque &g = TelaEstorno();
    EXPECT_TRUE(g.GroupBoxDadosEstorno->isVisibleTo(&g));
    EXPECT_FALSE(g.CBCompetencia->Checked());
    EXPECT_TRUE(g.DTPcompetencia->isEnabled());
    // The date is read from the stored cheque and not taken from the clock, so the days before and
    // after it are right whatever day the test runs.
    const QDateTime custodia =
        RetornaValorSQL(QStringLiteral("select docdsta from doc where doccod = :0"), Variant(b))
            .AsDateTime();
    g.DTPcompetencia->SetDateTime(custodia.addDays(-1));
    MarcaEstorno(g, b);
    // No confirmation is queued: the competence date is refused before the question is asked.
    EsperaMensagem(QStringLiteral("Não é possivel estornar uma custódia de cheque usando uma data "
                                  "de competência anterior à data de competência da "
                                  "antecipação.\r\nO Documento NF%1 foi antecipado em  %2\r\ne a "
                                  "data selecionada para competência é %3")
                       .arg(b)
                       .arg(custodia.date().toString(QStringLiteral("dd/MM/yyyy")))
                       .arg(custodia.date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))),
                   MENS_INFORMACAO);
    g.tbGravar->Click();
    EXPECT_EQ(Status(), QStringLiteral("LACSCS"));

    // b is still ticked from the refused attempt, so marking c makes two.
    MarcaEstorno(g, c);
    g.DTPcompetencia->SetDateTime(custodia.addDays(1));
    // Changed directly in the database while the form still shows c as ticked. The save must find
    // this out itself, name c with its reason and still reverse b.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where doccod = :0"), Variant(c));
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de custódia dos cheques "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Documentos não estornados:\r\nNF%1: O Documento: N%1 está com "
                                  "a situação LA e não pode ser estornado.")
                       .arg(c));
    g.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // c is LA because the test set it, so what this string proves is the reversal of b.
    EXPECT_EQ(Status(), QStringLiteral("LALALA"));
    // The movement takes the competence date picked in the form, one day after the custody, and
    // not the payment date as it did with the setting off.
    EXPECT_EQ(Texto(QStringLiteral("select m.cxmv_d_conc::date::text from cxmv m join doc d on "
                                   "d.doccxmvcod = m.cxmvcod where d.doccod = :0"),
                    Variant(b)),
              custodia.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
}
