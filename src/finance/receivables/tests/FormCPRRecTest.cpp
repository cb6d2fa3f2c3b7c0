// The receivable title screen TFormCPRRec offscreen against the test database: the header's
// checks, the instalments (generated from the total or typed in the panel), the cost-centre
// split, the save with one document per instalment, the hand-over to settlement, the delete
// (documents and their money reversed in one transaction) and the printout.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/data/Sessao.h"
#include "core/listings/SQLListagem.h"
#include "core/printing/DMImpressao.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormCPRRec.h"
#include "finance/receivables/FormCRecebBusca.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ValoresLidos.h"

#include <QTemporaryDir>

namespace {

// These codes are repeated as literals in the SQL of SetUpTestSuite, TituloGravado and Antecipado
// and in some of the expected texts, so a changed value has to be changed there as well.
constexpr int ClienteTitulo = 6301;    // a client with a maximum term of 60 days
constexpr int FornecedorTitulo = 6302; // a partner that is no client
constexpr int TipoCobrancaTitulo = 631;
constexpr int ContaReceitaTitulo = 8631;
constexpr int CaixaTitulo = 7631;
// The level of cost centres 9631, 9632 and 9633 inserted below; 9634 is a group on level 1. SetUp
// puts this value into the session as the maximum level.
constexpr int NivelCentro = 2;

// The values read back, the reports caught and the instalment helpers of the title screens.
using namespace financas_teste;

// Titles come in two ways: NovoTitulo fills one through the screen, while TituloGravado writes one
// straight into the tables in any mix of document statuses. Every dialog a step will raise is
// queued in `dialogs` before the click or handler that raises it, because that call only returns
// once the dialog has been answered.
class FormCPRRecTest : public ValidacaoTest
{
protected:
    // The base's function of the same name is hidden by this one, so it is called explicitly, and
    // first: the updates below rely on company 5001 already being there, and an update that
    // matches no row passes without an error.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Rows come before the ones that name them: partner before client, account group before
        // account, municipality and account 8632 before the updates that point to them. "on
        // conflict do nothing" keeps a row that already has the key, so a value edited here does
        // not reach a database where the row was inserted earlier.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (6301, 'CLIENTE PRAZO', "
                 "'PRAZO'), (6302, 'FORNECEDOR TITULO', null) on conflict do nothing",
                 "insert into cli (cliparcod, clipz) values (6301, 60) on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (631, 'DUPLICATA') on conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8630, 'RECEITAS "
                 "TITULOS') on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
                 "(8631, 'VENDAS A PRAZO', 'R', 8630) on conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (1, 'CARTEIRA "
                 "PROPRIA') on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9631, 'LOJA', "
                 "2), (9632, 'FABRICA', 2), (9633, 'ESCRITORIO', 2), (9634, 'GRUPO', 1) on "
                 "conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7631, 5001, 'CAIXA "
                 "TITULOS', 'A') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9631, "
                 "'ANTECIPACAO', 'ANCH'), (9632, 'ESTORNO', 'EL') on conflict do nothing",
                 "insert into mun (muncod, mundes, munufsigla) values (9990631, 'VILA DOS "
                 "TITULOS', 'SP') on conflict do nothing",
                 "update par set parmuncod = 9990631 where parcod = 5001",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (8632, "
                 "'ESTORNO ANTECIPACAO', 'D') on conflict do nothing",
                 "update conf set confcontaestornoantecip = 8632 where confempparcod = 5001",
                 "create sequence if not exists seq_cpr5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Matches the level of the cost centres the tests use, 2.
        Sessao.NivelMaximoCentroCusto = NivelCentro;
        // The registry is emptied before the receivable screens are registered, so what
        // ChaveDoMenu finds there comes from RegistrarTelasReceber and not from an earlier test.
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    // The screens are global and would otherwise outlive the test with their datasets open, so
    // they go before the base's own teardown. Deleting a null pointer does nothing, which covers
    // the tests that never open the settlement screen.
    void TearDown() override
    {
        delete FormCPRRec.data();
        delete FormBaiRCReceber.data();
        ValidacaoTest::TearDown();
    }

    TFormCPRRec *Tela() { return TelaTitulo(FormCPRRec); }

    // Works on the global FormCPRRec, so Tela() or NovoTitulo() must have opened the screen first.
    TField &Campo(const char *nome) { return CampoTitulo(*FormCPRRec, nome); }

    // A new title with its header filled.
    TFormCPRRec *NovoTitulo(double total, int parceiro = FornecedorTitulo, int documento = 0)
    {
        TFormCPRRec *f = Tela();
        f->tbNovo->Click();
        Campo("cprparcod").SetAsInteger(parceiro);
        // Zero asks for a number of its own: 7001 for the first title of a test, 7002 for the
        // second. A test that needs a known number, as Gravacao does with 4321 for its duplicate,
        // passes it.
        Campo("cprdocnum").SetAsInteger(documento ? documento : 7000 + (++titulos_));
        Campo("cprdocserie").SetAsString(QStringLiteral("1"));
        Campo("cpr_conta_id").SetAsInteger(ContaReceitaTitulo);
        Campo("cprvt").SetAsFloat(total);
        return f;
    }

    // "Qt.Parcelas" with Enter: the division dialog answered with the collection type, the
    // first due date, the interval and the same-day option.
    void Gera(TFormCPRRec *f, const QString &quantidade, const QDate &primeiro, int intervalo = 30,
              bool mesmoDia = false, int respostaPrazo = 0)
    {
        // The lambda queues the client's term question only when an answer was given. Queuing it
        // for a case that does not ask would leave it unanswered, and the PendingAnswers check at
        // the end of the test would fail.
        GeraParcelas(dialogs, *f, TipoCobrancaTitulo, quantidade, primeiro, intervalo, mesmoDia,
                     [&] {
                         if (respostaPrazo)
                             EsperaMensagem(QStringLiteral("Prazo máximo do cliente: 60 dias"),
                                            MENS_CONFIRMACAO, respostaPrazo);
                     });
    }

    // The namespace has to be spelled out: inside the class the plain name finds this member,
    // which takes a pointer, and hides the helper.
    static QString Parcelas(TFormCPRRec *f) { return financas_teste::Parcelas(*f); }

    void Lanca(TFormCPRRec *f, const QString &numero, const QString &valor, const QDate &venc)
    {
        LancaParcela(*f, TipoCobrancaTitulo, numero, valor, venc);
    }

    // "&Gravar" confirmed; `mensagem`, when given, is the message that follows.
    void Grava(TFormCPRRec *f, const QString &mensagem = QString(), int flag = MENS_ADVERTENCIA,
               int resposta = mrOk)
    {
        // The answers are queued in the order the save shows its dialogs: first the confirmation,
        // then the refusal or question that may follow. Without `mensagem` the save is expected to
        // go through in silence.
        EsperaMensagem(QStringLiteral("Tem certeza que deseja continuar?"), MENS_CONFIRMACAO,
                       mrYes);
        if (!mensagem.isEmpty())
            EsperaMensagem(mensagem, flag, resposta);
        f->tbGravar->Click();
    }

    // A saved title of `n` instalments of 10,00 with one document each, straight into the
    // tables; the documents' statuses as given.
    static int TituloGravado(const QStringList &status, int documento = 0)
    {
        // A code from the sequence makes each call a new title, and the default document number
        // follows from it: code 12 gives 9012. The title's total is 10 per status, so three
        // statuses make 30,00 and agree with the instalments below.
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt) values (5001, :0, 'CRO', 'MA', 6302, 6302, "
                                  ":1, '1', now(), now(), :2)"),
                   VarArrayOf({Variant(conta), Variant(documento ? documento : 9000 + conta),
                               Variant(10.0 * status.size())}));
        for (int i = 0; i < status.size(); ++i) {
            // The instalment is always "E" here; the status passed in goes to its document only.
            // Instalments count from 1 while the list counts from 0, hence i + 1.
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values "
                                      "(5001, :0, :1, 10, 631, 'E', current_date + 30)"),
                       VarArrayOf({Variant(conta), Variant(i + 1)}));
            // The document has its own code from its own sequence, kept in `doc` because the link
            // row below needs it too.
            const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
            ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, "
                                      "docv, doctccod, docdvenc, docdevparcod) values (5001, :0, "
                                      "'CRO', :1, 10, 631, current_date + 30, 6302)"),
                       VarArrayOf({Variant(doc), Variant(status[i])}));
            // Ties the instalment to its document. Situacao and Antecipado find the document
            // through this row, and without it Situacao would show "-" in place of the document's
            // status.
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                      "cdecprpgcod, cdedoccod) values (5001, :0, :1, :2)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(doc)}));
        }
        return conta;
    }

    // The document of the title's instalment, anticipated with its 10,00 posted on the register;
    // its code.
    static int Antecipado(int conta, int parcela)
    {
        // The title must come from TituloGravado with a document on this instalment, as the code
        // is read from the link row.
        const int doc = Inteiro(QStringLiteral("select cdedoccod from cde where cdecprpgcprcod = "
                                               ":0 and cdecprpgcod = :1"),
                                VarArrayOf({Variant(conta), Variant(parcela)}));
        // The anticipation's credit, which the document keeps in doccxmvcod.
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                                  "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                                  "cxmvdoccod) values (nextval('seq_cxmv'), 5001, 9631, 'B', "
                                  "'C', 7631, now(), current_date, 10, :0)"),
                   Variant(doc));
        // currval gives the code that nextval handed out in the insert just above. It works only
        // after that insert and on the same connection.
        ExecutaSQL(QStringLiteral("update doc set doccxmvcod = currval('seq_cxmv') where doccod "
                                  "= :0"),
                   Variant(doc));
        return doc;
    }

    // Puts the title's whole state into one text to compare: instalment number, its status, then
    // its document's status, in instalment order. "1E:RN,2E:AN" is two open instalments whose
    // documents are RN and AN. The left joins keep an instalment without a document in the list,
    // shown with "-".
    static QString Situacao(int conta)
    {
        return Texto(QStringLiteral("select string_agg(cprpgcod || cprpgsta || ':' || "
                                    "coalesce(docsta, '-'), ',' order by cprpgcod) from cprpg "
                                    "left join cde on cdecprpgcprempparcod = cprpgcprempparcod "
                                    "and cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod "
                                    "left join doc on doccod = cdedoccod where cprpgcprcod = :0 "
                                    "and cprpgcprempparcod = 5001"),
                     Variant(conta));
    }

    // googletest builds a new fixture object for each test, so this count starts again at 0 every
    // time.
    int titulos_ = 0;
};

// A new title starts with the Part's values; the issue date may not pass the launch date; a
// total of zero is refused; the kind's meaning is the hint.
TEST_F(FormCPRRecTest, NovoTituloECabecalho)
{
    TFormCPRRec *f = Tela();
    EXPECT_EQ(f->Caption().left(16), QStringLiteral("Contas a Receber"));
    f->tbNovo->Click();
    EXPECT_EQ(Campo("cprtipo").AsString(), QStringLiteral("CRO"));
    EXPECT_EQ(Campo("cprmodg").AsString(), QStringLiteral("MA"));
    EXPECT_EQ(Campo("cprprev").AsString(), QStringLiteral("N"));
    EXPECT_EQ(Campo("cprnat").AsString(), QStringLiteral("A"));
    EXPECT_EQ(Campo("cprempparcod").AsInteger(), EmpresaTeste);
    EXPECT_EQ(Campo("cprdevparcod").AsInteger(), 0);
    // The default is the lowest wallet code in the table, so it is compared with a query and not
    // with a fixed number.
    EXPECT_EQ(Campo("cpr_cart_codigo").AsInteger(),
              Inteiro(QStringLiteral("select min(cart_codigo) from carteiras")));
    EXPECT_FALSE(f->DBEditCPRRcaCod->ReadOnly());

    // One day past the launch date is the smallest step that must be refused. The exit handler is
    // called directly and shows the queued message.
    Campo("cprdemi").SetAsDateTime(Campo("cprdlan").AsDateTime().addDays(1));
    EsperaMensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."));
    f->DBEdit6Exit(f->DBEdit6);
    // Equal dates are the accepted limit: no message is queued for this second exit.
    Campo("cprdemi").SetAsDateTime(Campo("cprdlan").AsDateTime());
    f->DBEdit6Exit(f->DBEdit6);

    // A cleared field is null, not zero; the check has to treat both alike, and the field reads as
    // 0 afterwards.
    Campo("cprvt").Clear();
    EsperaMensagem(QStringLiteral("Valor deve ser maior que zero."));
    f->DBEdit8Exit(f->DBEdit8);
    EXPECT_EQ(Campo("cprvt").AsFloat(), 0);
    EXPECT_EQ(TFormCPRRec::DescricaoTipo(QStringLiteral("CRO")),
              QStringLiteral("Contas A Receber Outras"));
    // Zero means every dialog queued in the test was really shown. Without this line a check that
    // stopped asking would go unnoticed.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Generating from the total: values in cents with the remainder on the first, dates at the
// interval or on the same day of the months (a short month's last day), a client's maximum term
// asked (No keeps the instalments there), a non-client never asked, 0 deleting them all.
TEST_F(FormCPRRecTest, GeracaoDeParcelas)
{
    const QDate d15(2027, 11, 15);
    TFormCPRRec *f = NovoTitulo(100);
    // 100 / 3 is 33.33, which adds up to 99.99, so the missing cent goes to the first instalment:
    // 33.34. The third date shows that the same-day option overrides the interval: 30 days after
    // 15/12 would be 14/01, not 15/01.
    Gera(f, QStringLiteral("3"), d15, 30, true);
    EXPECT_EQ(Parcelas(f),
              QStringLiteral("1 33.34 15/11/2027, 2 33.33 15/12/2027, 3 33.33 15/01/2028"));
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("3"));

    // February 2027 has 28 days, so the second date falls back to the 28th. March returns to the
    // 31st, which shows that the day is taken from the first due date and not from the instalment
    // before. The new rows also replace the earlier three instead of joining them.
    Gera(f, QStringLiteral("3"), QDate(2027, 1, 31), 30, true);
    EXPECT_EQ(Parcelas(f),
              QStringLiteral("1 33.34 31/01/2027, 2 33.33 28/02/2027, 3 33.33 31/03/2027"));

    // 10 / 4 is exactly 2.50, so no remainder is left for the first. Without the same-day option
    // the dates simply step by 10 days, across the end of November.
    Campo("cprvt").SetAsFloat(10);
    Gera(f, QStringLiteral("4"), d15, 10);
    EXPECT_EQ(Parcelas(f), QStringLiteral("1 2.50 15/11/2027, 2 2.50 25/11/2027, 3 2.50 "
                                          "05/12/2027, 4 2.50 15/12/2027"));

    // A client whose term is 60 days: 3 x 30 asks; No keeps the four.
    Campo("cprparcod").SetAsInteger(ClienteTitulo);
    // No leaves the four instalments of the previous generation untouched, and the quantity box is
    // emptied, so it does not show a 3 that was never generated.
    Gera(f, QStringLiteral("3"), d15, 30, false, mrNo);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 4);
    EXPECT_TRUE(f->EditQtdePar->Text().isEmpty());
    // The same request answered with Yes replaces the four rows with three.
    Gera(f, QStringLiteral("3"), d15, 30, false, mrYes);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 3);

    // Deleting with 0 raises no term question even though the partner is still the client with 60
    // days: none is queued here.
    Gera(f, QStringLiteral("0"), d15);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 0);

    // Without a total nothing is generated.
    Campo("cprvt").Clear();
    EsperaMensagem(QStringLiteral("Valor deve ser maior que zero."));
    int tecla = VK_RETURN;
    // The helper Gera is not used, because the refusal comes before the division dialog that it
    // would answer.
    f->EditQtdePar->SetText(QStringLiteral("2"));
    f->EditQtdeParKeyDown(f->EditQtdePar, tecla, {});
    EXPECT_TRUE(f->EditQtdePar->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The panel: today's due date is not questioned, yesterday's is; a client's term is checked;
// typed rows are renumbered by due date while inserting; an existing number is altered or
// deleted, a settled one neither.
TEST_F(FormCPRRecTest, PainelDeParcelas)
{
    const QDate hoje = QDate::currentDate();
    TFormCPRRec *f = NovoTitulo(30);
    // No question is queued, so today itself still counts as a valid due date.
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), hoje);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 1);
    EsperaMensagem(QStringLiteral("A data de vencimento é anterior à data de hoje.\r\nDeseja "
                                  "lançar mesmo assim?"),
                   MENS_CONFIRMACAO, mrNo);
    // Answered No, the row is not added and the count stays at 1.
    Lanca(f, QStringLiteral("2"), QStringLiteral("10,00"), hoje.addDays(-1));
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 1);

    // Each case spoils one field and leaves the others valid, so the message can only come from
    // that field.
    struct Caso
    {
        const char *numero;
        const char *valor;
        const char *tc;
        const char *mensagem;
    } casos[] = {{"", "10,00", "631", "Informe o número da parcela."},
                 {"2", "0", "631", "O valor da parcela deve ser maior que zero."},
                 {"2", "10,00", "", "Informe o tipo de cobrança da parcela."}};
    // Refused input must add no row: the count stays at 1 through all the cases. The messages
    // carry accents and are read as UTF-8, while the typed values are plain ASCII.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->EditParcela->SetText(QString::fromLatin1(c.numero));
        f->Edit2->SetText(QString::fromLatin1(c.valor));
        f->EditTCCod->SetText(QString::fromLatin1(c.tc));
        f->MEditVenc->SetText(DataBR(hoje));
        f->MkEditComp->SetText(DataBR(hoje));
        EsperaMensagem(QString::fromUtf8(c.mensagem));
        f->LancaParcela();
        EXPECT_EQ(f->QueryCPRPg->RecordCount(), 1);
    }

    // Renumbered by due date: 1 on the 20th, then 2 on the 10th.
    EsperaMensagem(QStringLiteral("Deseja realmente cancelar a alteração na conta?"),
                   MENS_CONFIRMACAO, mrYes);
    // Esc drops the title being inserted, after the confirmation queued above, so the renumbering
    // starts from a title without instalments.
    int esc = VK_ESCAPE;
    f->FormKeyDown(f, esc, {});
    f = NovoTitulo(30);
    // A date in January of next year is in the future on whatever day the test runs, and so is the
    // one ten days before it. Neither raises the past-date question.
    const QDate jan20(hoje.year() + 1, 1, 20);
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), jan20);
    // Typed as number 2 but due on the 10th, this row becomes number 1 and the earlier one moves
    // to 2. Values travel with their rows: 20.00 is now first and 10.00 second.
    Lanca(f, QStringLiteral("2"), QStringLiteral("20,00"), jan20.addDays(-10));
    EXPECT_EQ(
        Parcelas(f),
        QStringLiteral("1 20.00 %1, 2 10.00 %2").arg(DataBR(jan20.addDays(-10)), DataBR(jan20)));
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("2"));

    // A client of 60 days: 90 days from the launch date asks.
    Campo("cprparcod").SetAsInteger(ClienteTitulo);
    EsperaMensagem(QStringLiteral("Prazo máximo do cliente: 60 dias"), MENS_CONFIRMACAO, mrNo);
    // The term is counted from the launch date, and 90 days is over the client's 60. No leaves the
    // two rows as they were.
    Lanca(f, QStringLiteral("3"), QStringLiteral("1,00"),
          Campo("cprdlan").AsDateTime().date().addDays(90));
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);

    // An existing number: Alterar loads it; Excluir deletes it; a settled one is kept.
    f->EditParcela->SetText(QStringLiteral("2"));
    // The dialog's result picks the action: 6 is Alterar and 7 is Excluir, as the checks after
    // each answer show. Alterar copies the instalment's value and due date into the panel.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(6); });
    f->Parcelas->SaiNumero();
    EXPECT_EQ(f->Edit2->Text(), QStringLiteral("10,00"));
    EXPECT_EQ(f->MEditVenc->Text(), DataBR(jan20));
    // The first row is instalment 1 after the renumbering. It is marked as settled directly in the
    // dataset, and instalment 2 stays open for the delete that must succeed.
    f->QueryCPRPg->First();
    f->QueryCPRPg->Edit();
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("B"));
    f->QueryCPRPg->Post();
    f->EditParcela->SetText(QStringLiteral("1"));
    // For Excluir the settled status is only reported after the delete has been confirmed, so
    // three dialogs are queued: the choice, the confirmation and the refusal.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(7); });
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser excluída."));
    f->Parcelas->SaiNumero();
    f->EditParcela->SetText(QStringLiteral("1"));
    // Alterar refuses a settled instalment straight away, with no confirmation in between.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(6); });
    EsperaMensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser alterada."));
    f->Parcelas->SaiNumero();
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);
    // The open instalment goes through the same choice and confirmation and is really removed,
    // leaving only the settled one.
    f->EditParcela->SetText(QStringLiteral("2"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(7); });
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO, mrYes);
    f->Parcelas->SaiNumero();
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The split: percent and value follow each other, no total leaves the percentage alone, the
// totals under the grid; 33,33 + 33,33 + 33,34 saves, 60 alone is refused.
TEST_F(FormCPRRecTest, RateioPorCentroDeCusto)
{
    TFormCPRRec *f = NovoTitulo(200);
    // One instalment of the whole 200 agrees with the title's total, so a refused save below can
    // only be due to the split.
    Gera(f, QStringLiteral("1"), QDate::currentDate().addDays(10));
    TQuery &r = *f->QueryRateio;
    r.Append();
    r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(9631);
    // Only the cost centre and the percentage are typed. The value (60% of 200 is 120), the
    // centre's description and the account taken from the header are filled in by the screen.
    r.FieldByName(QStringLiteral("rc_perc")).SetAsFloat(60);
    r.Post();
    EXPECT_EQ(r.FieldByName(QStringLiteral("valor")).AsFloat(), 120);
    EXPECT_EQ(r.FieldByName(QStringLiteral("cc_descricao")).AsString(), QStringLiteral("LOJA"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("rc_conta_id")).AsInteger(), ContaReceitaTitulo);
    EXPECT_EQ(f->LblRateio->Caption(), QStringLiteral("Total: 60,00"));
    EXPECT_EQ(f->LblValor->Caption(), QStringLiteral("Total: 120,00"));
    // 60% is short of 100%, so the save stops and the title stays in insert, still open to
    // changes.
    Grava(f, QStringLiteral("O Rateio não está totalizando 100%"));
    EXPECT_EQ(f->QueryCPR->State(), dsInsert);

    // A row without a cost centre is not posted.
    r.Append();
    r.FieldByName(QStringLiteral("rc_perc")).SetAsFloat(10);
    EsperaMensagem(QStringLiteral("Informe o Centro de Custo"));
    // The refusal is a message followed by EAbort, which keeps the row from being posted. The row
    // is still being inserted after that, so it is cancelled before the dataset moves.
    EXPECT_THROW(r.Post(), EAbort);
    r.Cancel();

    // Value to percentage through the grid's column exit; none while the total is 0.
    r.First();
    r.Edit();
    r.FieldByName(QStringLiteral("valor")).SetAsFloat(66.66);
    // The column exit is called directly, so the value column is made the selected one first; that
    // is the column being left.
    f->DBGrid1->SetSelectedField(&r.FieldByName(QStringLiteral("valor")));
    f->Rateio->SaiColuna();
    // 66.66 / 200 is 33.33%. The comparison has a tolerance because the result is a floating-point
    // quotient.
    EXPECT_NEAR(r.FieldByName(QStringLiteral("rc_perc")).AsFloat(), 33.33, 1e-9);
    // With a total of 0 there is nothing to divide by: the typed 50 must leave the percentage at
    // 33.33.
    Campo("cprvt").SetAsFloat(0);
    r.FieldByName(QStringLiteral("valor")).SetAsFloat(50);
    f->Rateio->SaiColuna();
    EXPECT_NEAR(r.FieldByName(QStringLiteral("rc_perc")).AsFloat(), 33.33, 1e-9);
    // The instalment was generated from 200, so the total goes back to that value; otherwise the
    // save below would find title and instalments apart.
    Campo("cprvt").SetAsFloat(200);
    r.Post();
    // The last row carries the odd hundredth: 33.33 + 33.33 + 33.34 is exactly 100.00, which the
    // save accepts without a message.
    for (const auto &[cc, perc] : {std::pair{9632, 33.33}, std::pair{9633, 33.34}}) {
        r.Append();
        r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(cc);
        r.FieldByName(QStringLiteral("rc_perc")).SetAsFloat(perc);
        r.Post();
    }
    EXPECT_EQ(f->LblRateio->Caption(), QStringLiteral("Total: 100,00"));
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    const int conta = Campo("cprcod").AsInteger();
    // Each split row must have been stored with the header's account and a key of its own above
    // zero. The percentages are cast to two decimals, so the text does not depend on how many the
    // column stores.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(rc_cc_id || ':' || rc_perc::numeric(6,2) || "
                                   "':' || rc_conta_id, ',' order by rc_cc_id) from rateio_conta "
                                   "where rc_cprcod = :0 and rc_cprempparcod = 5001 and rc_id > 0"),
                    Variant(conta)),
              QStringLiteral("9631:33.33:8631,9632:33.33:8631,9633:33.34:8631"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The save's checks in order, the duplicate question, and a three-instalment title written with
// its documents in one transaction.
TEST_F(FormCPRRecTest, Gravacao)
{
    const QDate venc = QDate::currentDate().addDays(5);
    // The document number is fixed because the duplicate question further down needs a second
    // title with the same one.
    TFormCPRRec *f = NovoTitulo(100, FornecedorTitulo, 4321);
    Gera(f, QStringLiteral("3"), venc);
    TQuery &p = *f->QueryCPRPg;
    // The generated values are 33.34, 33.33 and 33.33. One cent less on the first makes 99.99
    // against a total of 100.00, so a single cent is enough for a refusal.
    p.First();
    p.Edit();
    p.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(33.33);
    p.Post();
    Grava(f, QStringLiteral("Valor total da conta não confere com o valor total das parcelas."));
    // The first value is put right before the numbering is spoiled, so the sum agrees again and
    // the next refusal is about the numbers: 1, 2, 4 has a gap.
    p.First();
    p.Edit();
    p.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(33.34);
    p.Post();
    p.Last();
    p.Edit();
    p.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(4);
    p.Post();
    Grava(f, QStringLiteral("Elas devem começar com 1 e ir aumentando de uma em uma."));
    // There is no p.Last() here: the step relies on the refused save leaving the dataset on the
    // last row. On another row the number 3 would go to the wrong instalment.
    p.Edit();
    p.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(3);
    p.Post();
    EXPECT_EQ(f->QueryCPR->State(), dsInsert);

    // A failing insert (the split's, written last, naming a cost centre that does not exist)
    // leaves nothing: no title, instalment or document.
    const int antes = Inteiro(QStringLiteral("select count(*) from doc"));
    TQuery &r = *f->QueryRateio;
    r.Append();
    // The screen accepts this code when the row is posted, and 100% satisfies the split's check,
    // so the error only appears when the rows are written to the database.
    r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(99999);
    r.FieldByName(QStringLiteral("rc_perc")).SetAsFloat(100);
    r.Post();
    EsperaMensagem(QStringLiteral("Tem certeza que deseja continuar?"), MENS_CONFIRMACAO, mrYes);
    // The text of this message comes from the failure itself, so any message box is accepted here
    // instead of using Grava with a fixed text.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrOk; });
    f->tbGravar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprdocnum = 4321")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg join cpr on cprcod = cprpgcprcod "
                                     "and cprempparcod = cprpgcprempparcod where cprdocnum = "
                                     "4321")),
              0);
    // Documents are compared by the count of the whole table, so even one that was left without a
    // link to an instalment would show.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc")), antes);
    // The failed save must also have closed its transaction; otherwise the next save would start
    // inside the old one.
    EXPECT_FALSE(dbvux().InTransaction());
    // Back in insert with what was typed: the split mended, the save goes through.
    ASSERT_TRUE(f->QueryCPR->EmEdicao());
    // Only the cost centre is corrected. Header, instalments and percentage are still those typed
    // before the failure, and the save must go through with them.
    r.Edit();
    r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(9631);
    r.Post();
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    const int conta = Campo("cprcod").AsInteger();
    const Variant chave(conta);
    EXPECT_GT(conta, 0);
    // The test never set cprdevparcod or cpr_notafiscal: the save fills them from the partner,
    // 6302, and the document number, 4321.
    EXPECT_EQ(Texto(QStringLiteral("select cprdevparcod || ':' || cpr_notafiscal || ':' || cprvt "
                                   "from cpr where cprcod = :0 and cprempparcod = 5001"),
                    chave),
              QStringLiteral("6302:4321:100.00"));
    // All three instalments carry the title's code and the status "E". A single arg() replaces
    // each %1 in the expected text.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgcod || ':' || cprpgparc || ':' || "
                                   "cprpgsta || ':' || cprpgcprcod, ',' order by cprpgcod) from "
                                   "cprpg where cprpgcprcod = :0"),
                    chave),
              QStringLiteral("1:1:E:%1,2:2:E:%1,3:3:E:%1").arg(conta));
    // Each instalment has one document with its own value, 33.34 for the first, and with the
    // title's number, partner and account. The last figure counts the document's history rows:
    // exactly one "LA" each.
    EXPECT_EQ(Texto(QStringLiteral(
                        "select string_agg(docsta || ':' || docv || ':' || docnum || ':' || "
                        "doc_notafiscal || ':' || docparc || ':' || docdevparcod || ':' || "
                        "doc_conta_id || ':' || (select count(*) from docs where docsdoccod = "
                        "doccod and docsdocsta = 'LA'), ',' order by cdecprpgcod) from cde join "
                        "doc on doccod = cdedoccod where cdecprpgcprcod = :0"),
                    chave),
              QStringLiteral("LA:33.34:4321:4321:1:6302:8631:1,LA:33.33:4321:4321:2:6302:8631:1,"
                             "LA:33.33:4321:4321:3:6302:8631:1"));
    // The code is shown with at least four digits, padded with zeros: 7 ends in "0007".
    EXPECT_TRUE(f->PanelCodigo->Caption().endsWith(
        QStringLiteral("%1").arg(conta, 4, 10, QLatin1Char('0'))))
        << f->PanelCodigo->Caption().toStdString();

    // The same title again: asked; No keeps it being inserted.
    f = NovoTitulo(100, FornecedorTitulo, 4321);
    Gera(f, QStringLiteral("3"), venc);
    // The duplicate question comes after the general confirmation. No keeps the second title in
    // insert, so the same title can be saved again below.
    Grava(f, QStringLiteral("Gostaria de lançar mesmo assim?"), MENS_CONFIRMACAO, mrNo);
    EXPECT_EQ(f->QueryCPR->State(), dsInsert);
    // Once the first is deleted (every instalment "X") nobody asks.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0"), chave);
    // The same pending title is saved again, this time with no duplicate question queued, since
    // the first title has no live instalment left.
    Grava(f);
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    // Two titles now share the number: the first one's row stays in the table even with all its
    // instalments marked "X".
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprdocnum = 4321")), 2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Alter, settle and delete by the documents' statuses; the count of instalments counts excluded
// ones; deleting reverses an anticipation's money and leaves a renegotiation's document alone.
TEST_F(FormCPRRecTest, VidaDoTitulo)
{
    TFormCPRRec *f = Tela();
    // One settled, one open: Excluir refuses; Baixar offers the settlement screen.
    const int misto = TituloGravado({QStringLiteral("BA"), QStringLiteral("LA")});
    f->AbreTitulo(misto, EmpresaTeste);
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("2"));
    EXPECT_EQ(f->EditParDes->Text(), QStringLiteral("FORNECEDOR TITULO"));
    // One settled document is enough to refuse the delete of the whole title, before any
    // confirmation.
    EsperaMensagem(QStringLiteral("primeiro, deve-se estornar a baixa destas parcelas !"));
    f->tbExcluir->Click();
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber para realizar "
                                  "a operação?"),
                   MENS_CONFIRMACAO, mrYes);
    // The second document is still open, so the settlement is offered; Yes must really create its
    // screen.
    f->tbBaixarClick(f->tbBaixar);
    EXPECT_TRUE(FormBaiRCReceber);
    EsperaMensagem(QStringLiteral("Esta conta não pode ser alterada na rotina de Lançamento.\r\n"
                                  "Deseja abrir a rotina Renegociação de Contas a Receber para "
                                  "realizar a alteração?"),
                   MENS_CONFIRMACAO, mrNo);
    f->tbAlterar->Click();

    const int baixado = TituloGravado({QStringLiteral("BA")});
    // With every document settled there is nothing left to receive, so a plain message takes the
    // place of the offer.
    f->AbreTitulo(baixado, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Documento já baixado anteriormente."));
    f->tbBaixarClick(f->tbBaixar);
    const int excluido = TituloGravado({QStringLiteral("EX")});
    // A title whose only document is excluded gets a different refusal from a settled one.
    f->AbreTitulo(excluido, EmpresaTeste);
    EsperaMensagem(QStringLiteral(
        "O documento selecionado não está efetivado, portanto não pode ser baixado.\r\nOs títulos "
        "do faturamento são efetivados nas telas Contas a Receber > Efetivação Balcão e Efetivação "
        "de Carregamento. Com a Efetivação Automática ativada (Cadastros > Configurações do "
        "Sistema, página Financeiro), o faturamento já lança os títulos efetivados."));
    f->tbBaixarClick(f->tbBaixar);

    // Renegotiated and anticipated documents excluded; the anticipation's money reversed.
    const int conta =
        TituloGravado({QStringLiteral("RN"), QStringLiteral("AN"), QStringLiteral("LA")});
    // Posts the 10,00 credit for the second instalment, so the delete has money to reverse.
    const int antecipado = Antecipado(conta, 2);
    // The third instalment's document also belongs to another title (a renegotiation's).
    const int outro = TituloGravado({QStringLiteral("LA")});
    const int compartilhado = Inteiro(QStringLiteral("select cdedoccod from cde where "
                                                     "cdecprpgcprcod = :0 and cdecprpgcod = 3"),
                                      Variant(conta));
    // Points the other title's link to the third instalment's document, so that two titles share
    // it. The delete below must then leave that document alone.
    ExecutaSQL(QStringLiteral("update cde set cdedoccod = :0 where cdecprpgcprcod = :1"),
               VarArrayOf({Variant(compartilhado), Variant(outro)}));
    f->AbreTitulo(conta, EmpresaTeste);
    // First answered No: nothing may change, which the state text confirms.
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrNo);
    f->tbExcluir->Click();
    EXPECT_EQ(Situacao(conta), QStringLiteral("1E:RN,2E:AN,3E:LA"));
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrYes);
    f->tbExcluir->Click();
    // All three instalments are excluded, but only two documents: the shared one stays "LA"
    // because the other title still uses it.
    EXPECT_EQ(Situacao(conta), QStringLiteral("1X:EX,2X:EX,3X:LA"));
    EXPECT_FALSE(dbvux().InTransaction());
    // The credit of 10,00 is offset by a debit of the same value under the reversal type 9632. The
    // credit itself is not what is checked here.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cxmvtipo || cxmvv, ',') from cxmv where "
                                   "cxmvdoccod = :0 and cxmvtcxmvcod = 9632"),
                    Variant(antecipado)),
              QStringLiteral("D10.00"));
    // The exclusion must be written once in the document's history, not once per step of the
    // delete.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs where docsdoccod = :0 and "
                                     "docsdocsta = 'EX'"),
                      Variant(antecipado)),
              1);
    EXPECT_TRUE(
        Texto(QStringLiteral("select docobs from doc where doccod = :0"), Variant(antecipado))
            .contains(QStringLiteral("Documento excluído pela tela Manutenção de contas")));
    // The cpr row stays; the grid lists nothing; "Qt.Parcelas" counts the excluded instalments.
    EXPECT_EQ(f->QueryCPR->RecordCount(), 1);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 0);
    // The grid hides the excluded instalments, while the quantity still counts all three.
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("3"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Alterar" on a title with a live document hands it to the renegotiation's opener, preset to
// the partner, the document number and the launch date; declined, nothing is opened.
TEST_F(FormCPRRecTest, AlteracaoPelaRenegociacaoPreajustada)
{
    TFormCPRRec *f = Tela();
    const int conta = TituloGravado({QStringLiteral("RN")}, 8123);
    f->AbreTitulo(conta, EmpresaTeste);
    QStringList abertos;
    // The opener is a replaceable function, so the test records its arguments instead of opening a
    // screen. The lambda keeps a reference to the local list, so it must be taken out again before
    // the test ends.
    AbreRenegociacaoReceberPreajustada = [&](int parceiro, const QString &doc, const QDate &d) {
        abertos << QStringLiteral("%1 %2 %3").arg(parceiro).arg(doc, DataBR(d));
    };
    const QString pergunta = QStringLiteral("Esta conta não pode ser alterada na rotina de "
                                            "Lançamento.\r\nDeseja abrir a rotina Renegociação "
                                            "de Contas a Receber para realizar a alteração?");
    // Declined first and accepted second: the single entry expected in the list shows that only
    // the second answer called the opener.
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrNo);
    f->tbAlterar->Click();
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrYes);
    f->tbAlterar->Click();
    // Cleared before the checks, since the list the lambda refers to does not outlive this test.
    AbreRenegociacaoReceberPreajustada = nullptr;
    // Exactly one entry is expected: partner 6302, document 8123 and the title's launch date.
    EXPECT_EQ(abertos, QStringList{QStringLiteral("%1 8123 %2")
                                       .arg(FornecedorTitulo)
                                       .arg(DataBR(Campo("cprdlan").AsDateTime().date()))});
    // Handing the title over does not put it into edit on this screen.
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A failure while deleting (a closed register refuses the anticipation's reversal) leaves
// every document and instalment as it was.
TEST_F(FormCPRRecTest, ExclusaoEmUmaTransacao)
{
    TFormCPRRec *f = Tela();
    // The first document has no money to reverse and the second has. If the first has already been
    // excluded when the second fails, the rollback must bring it back.
    const int conta = TituloGravado({QStringLiteral("LA"), QStringLiteral("AN")});
    Antecipado(conta, 2);
    // Closes register 7631 up to tomorrow, so a reversal posted on it today falls in the closed
    // period and is refused.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7631, current_date + 1)"));
    f->AbreTitulo(conta, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrYes);
    // Any message box is accepted, as the text is that of the failure and not one of the screen's
    // own questions.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrOk; });
    f->tbExcluir->Click();
    // Both instalments and both documents keep their statuses, the first one included.
    EXPECT_EQ(Situacao(conta), QStringLiteral("1E:LA,2E:AN"));
    EXPECT_FALSE(dbvux().InTransaction());
    // Opens the register again. VidaDoTitulo reverses money on the same one and would be refused
    // if the closing stayed.
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7631"));
}

// A title an invoice generated keeps its defining values read-only unless inserted.
TEST_F(FormCPRRecTest, TituloDeNotaSomenteLeitura)
{
    TFormCPRRec *f = Tela();
    const int conta = TituloGravado({QStringLiteral("EX")});
    // A filled cprnfcod is what marks the title as coming from an invoice; nothing else in the row
    // changes.
    ExecutaSQL(QStringLiteral("update cpr set cprnfcod = 55 where cprcod = :0"), Variant(conta));
    f->AbreTitulo(conta, EmpresaTeste);
    // Edit is called on the dataset itself, not through "Alterar", which may hand the title to
    // another routine. The fields must be locked in this state too.
    f->QueryCPR->Edit();
    for (TDBEdit *e : {f->DBEdit8, f->DBEdit4, f->DBEditEmpCod, f->DBEditParCod})
        EXPECT_TRUE(e->ReadOnly()) << e->objectName().toStdString();
    EXPECT_TRUE(f->DBEditCPRRcaCod->ReadOnly());
    f->QueryCPR->Cancel();
    // A new title, opened on the same screen right after the locked one, must have the fields
    // writable again, so the lock may not linger.
    f->tbNovo->Click();
    for (TDBEdit *e : {f->DBEdit8, f->DBEdit4, f->DBEditEmpCod, f->DBEditParCod})
        EXPECT_FALSE(e->ReadOnly()) << e->objectName().toStdString();
    f->QueryCPR->Cancel();
}

// "ContaReceber.RAV": a real PDF with the title, its instalments, its split and "Data"; nothing
// without a title. PNGs of both pages of "Cadastro".
TEST_F(FormCPRRecTest, ImpressaoEImagens)
{
    // Must exist before anything is printed, since it collects the reports that the screen would
    // otherwise show.
    TRelatoriosMostrados relatorios;
    TFormCPRRec *f = Tela();
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    // No title has been opened yet, so the button answers with the message and produces no report.
    f->tbImprimirClick(f->tbImprimir);

    f = NovoTitulo(150, ClienteTitulo, 5151);
    Campo("cprobs").SetAsString(QStringLiteral("TITULO DE TESTE"));
    // The header's cost centre (9631, LOJA) differs from the split's (9632, FABRICA), so each name
    // can be traced to its source: LOJA on the screen and FABRICA in the printed split.
    Campo("cpr_cc_id").SetAsInteger(9631);
    // Two instalments 20 days apart fall due in 20 and 40 days, inside this client's 60, so no
    // term question is queued. Each one is 75,00, the value looked for in the printout.
    Gera(f, QStringLiteral("2"), QDate::currentDate().addDays(20), 20);
    f->QueryRateio->Append();
    f->QueryRateio->FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(9632);
    f->QueryRateio->FieldByName(QStringLiteral("rc_perc")).SetAsFloat(100);
    f->QueryRateio->Post();
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    f->resize(1000, 640);
    EXPECT_EQ(f->EditCCDes->Text(), QStringLiteral("LOJA"));
    // The wallet was not typed: it is the default that a new title receives.
    EXPECT_EQ(f->EditCartDes->Text(), QStringLiteral("CARTEIRA PROPRIA"));
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCPRRec.png")).isEmpty());
    // The split has to be the active page before the second picture is taken.
    f->PageControl2->SetActivePage(f->TabRateio);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCPRRecRateio.png")).isEmpty());

    f->tbImprimirClick(f->tbImprimir);
    const QString texto = relatorios.TextoUnico(QStringLiteral("contareceber.pdf"));
    ASSERT_FALSE(texto.isEmpty());
    // These texts come from every part of the report: company, partner, header, instalments and
    // split. A part left out of the printout makes its text fail.
    EsperaTextos(texto,
                 {"CONTA A RECEBER", "EMPRESA TESTE", "CLIENTE PRAZO", "5151", "TITULO DE TESTE",
                  "VENDAS A PRAZO", "75,00", "150,00", "DUPLICATA", "FABRICA", "100,00 %"});
    // The city comes from the municipality that SetUpTestSuite gave to company 5001, and the date
    // from the server, not from this machine.
    EXPECT_TRUE(texto.contains(
        QStringLiteral("VILA DOS TITULOS, ") +
        FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy"), DataHoraServidor())))
        << texto.toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The menu's key opens the screen.
TEST_F(FormCPRRecTest, ChaveDoMenu)
{
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcprrec"));
    // Stops here if the key has no opener, as the next line would call an empty one.
    ASSERT_TRUE(abrir);
    abrir();
    EXPECT_TRUE(FormCPRRec);
}

} // namespace

// "&Buscar": the search lists the live instalments of the titles launched in the last week, of
// every company unless one is chosen; the filters are bound ("12,5" finds 12.5, a document
// number of letters finds nothing, "VÁRIOS" takes every listed type); typing narrows the
// current column with the typed pattern as the one parameter; choosing a row loads that title
// into the screen.
TEST_F(FormCPRRecTest, BuscaDeTitulos)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5002, 'OUTRA EMPRESA') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (5002) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6304, 'FORNECEDOR DA "
                              "BUSCA') on conflict do nothing"));
    // The document numbers are fixed so that the searches can be compared by them: 4101 and 4102
    // here, 4103 for the other company's title.
    const int a = TituloGravado({QStringLiteral("LA"), QStringLiteral("LA")}, 4101);
    const int b = TituloGravado({QStringLiteral("LA")}, 4102);
    // Title 4101 keeps a single live instalment, so it must be listed once and not twice.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0 and "
                              "cprpgcod = 2"),
               Variant(a));
    // Gives this instalment values that the filters can single out. With cprpgparc filled, the
    // list shows the number as "4102-1 / 1".
    ExecutaSQL(QStringLiteral("update cprpg set cprpgv = 12.5, cprpgnn = '00077', cprpgparc = "
                              "'1 / 1' where cprpgcprcod = :0"),
               Variant(b));
    // The other company's title has a fixed code, 1, so one left by an earlier run is removed
    // before the insert, instalments first.
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprempparcod = 5002 and cprpgcprcod "
                              "= 1"));
    ExecutaSQL(QStringLiteral("delete from cpr where cprempparcod = 5002 and cprcod = 1"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, "
                              "cprdevparcod, cprdocnum, cprdocserie, cprdemi, cprdlan, cprvt) "
                              "values (5002, 1, 'CRC', 'MA', 6304, 6304, 4103, '1', now(), now(), "
                              "5)"));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values (5002, 1, 1, 5, "
                              "631, 'E', current_date)"));

    // All three titles now belong to partner 6304, which no other test here uses, so filtering by
    // it leaves just these.
    ExecutaSQL(QStringLiteral("update cpr set cprparcod = 6304 where cprcod in (:0, :1) and "
                              "cprempparcod = 5001"),
               VarArrayOf({Variant(a), Variant(b)}));
    // The current search column is a global and may hold what an earlier search left; 0 makes the
    // status bar start at "COD".
    ColunaBuscaAtual = 0;
    TFormCPRRec *f = Tela();
    // The body runs while the search is open, during the click on tbBuscar further down.
    // Everything about the dialog must therefore be checked in here, before it closes.
    dialogs.AnswerForm(QStringLiteral("FormCRecebBusca"), [&](TForm &form) {
        auto &t = dynamic_cast<TFormCRecebBusca &>(form);
        // Lists the document numbers in the order of the query, so the checks cover the sorting as
        // well. It goes back to the first row afterwards.
        const auto documentos = [&t] {
            QStringList r;
            for (t.QueryLoc->First(); !t.QueryLoc->Eof(); t.QueryLoc->Next())
                r << t.QueryLoc->FieldByName(QStringLiteral("cprdocnum")).AsString();
            t.QueryLoc->First();
            return r.join(QLatin1Char(','));
        };
        // The due-date range opens on the last seven days.
        EXPECT_EQ(t.DTPVenc1->Date(), t.DTPVenc2->Date().addDays(-7));
        // The titles of this test's partner (other tests leave titles of their own).
        t.EditDev->SetText(QStringLiteral("6304"));
        t.Selecionar();
        EXPECT_EQ(documentos(), QStringLiteral("4102-1 / 1,4101,4103"));
        EXPECT_EQ(t.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por COD:"));
        struct Caso
        {
            TEdit *edit;
            QString texto;
            QString esperado;
        };
        // The decimal comma is turned into 12.5. Letters in a number filter give an empty list,
        // not an error, and the quote in 1'2 is only a character that matches nothing.
        const QList<Caso> casos{
            {t.EditValor, QStringLiteral("12,5"), QStringLiteral("4102-1 / 1")},
            {t.EditNumDoc, QStringLiteral("ABC"), QString()},
            {t.EditNumDoc, QStringLiteral("4101"), QStringLiteral("4101")},
            {t.EditNN, QStringLiteral("00077"), QStringLiteral("4102-1 / 1")},
            {t.EditNota, QStringLiteral("1'2"), QString()},
            {t.EditEmp, QStringLiteral("5002"), QStringLiteral("4103")},
            {t.EditEmp, QStringLiteral("5001"), QStringLiteral("4102-1 / 1,4101")},
        };
        // Each filter is cleared after use, because filters add up: one left filled would narrow
        // the cases after it. The partner's filter stays on all the time.
        for (const Caso &c : casos) {
            c.edit->SetText(c.texto);
            t.Selecionar();
            EXPECT_EQ(documentos(), c.esperado) << c.texto.toStdString();
            c.edit->Clear();
        }
        t.EditCob->SetText(QStringLiteral("VÁRIOS"));
        // The codes to accept are read from the description box. No title here uses 999, while 631
        // covers all three, so the whole list comes back.
        t.EditCobDes->SetText(QStringLiteral("999,631"));
        t.Selecionar();
        EXPECT_EQ(documentos(), QStringLiteral("4102-1 / 1,4101,4103"));
        t.EditCob->Clear();
        t.EditCobDes->Clear();

        // Typing in "Razão": upper case, blanks as "%", the pattern the one parameter.
        t.Selecionar();
        t.DBGridB->SetSelectedIndex(5);
        // The keys go in one at a time, as in the grid. "fo b" becomes the pattern %FO%B%, which
        // fits FORNECEDOR DA BUSCA.
        for (QChar c : QStringLiteral("fo b")) {
            QChar tecla = c;
            t.DBGridBKeyPress(t.DBGridB, tecla);
        }
        EXPECT_EQ(t.TextoBusca(), QStringLiteral("FO B"));
        EXPECT_EQ(t.QueryLoc->Params()[0].AsString(), QStringLiteral("%FO%B%"));
        // Now ordered by the name, which the three share.
        QStringList porNome = documentos().split(QLatin1Char(','));
        // All three rows have the same name, so their order among themselves is not defined;
        // sorting the numbers first keeps the comparison stable.
        porNome.sort();
        EXPECT_EQ(porNome.join(QLatin1Char(',')), QStringLiteral("4101,4102-1 / 1,4103"));
        // What was typed may appear only in the parameter, never in the text of the statement.
        EXPECT_FALSE(t.QueryLoc->SQL().Text().contains(QStringLiteral("FO")));
        t.resize(1000, 600);
        EXPECT_FALSE(SalvaImagem(t, QStringLiteral("FormCRecebBusca.png")).isEmpty());
        // Choosing a row loads its title into the screen.
        EXPECT_TRUE(t.QueryLoc->Locate(QStringLiteral("cprcod"), Variant(b)));
        // The double click takes the row that Locate has just made current.
        t.DBGridBDblClick(t.DBGridB);
        return mrNone;
    });
    f->tbBuscar->Click();
    // Only after the dialog has closed can the screen be checked: it must show the chosen title,
    // not the first of the list by code.
    EXPECT_EQ(Campo("cprcod").AsInteger(), b);
    EXPECT_EQ(Campo("cprdocnum").AsInteger(), 4102);
}
