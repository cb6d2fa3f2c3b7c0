// The account entry TFormCRecebCad offscreen against the test database: a new account with one
// "LA" document per instalment, the split's total, the edit guard (and its check again under
// the save's locks), the documents of a changed or removed instalment, the delete with its
// anticipation reversed, the search and the printout "Conta.RAV".
#include "core/tests/ValidacaoTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "finance/receivables/FormCRecebCad.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ValoresLidos.h"

#include <QTemporaryDir>

namespace {

// These ids are also written as literals in the SQL of the seeds and of the helpers below, so a
// changed constant needs the same change in those strings.
constexpr int Parceiro = 6901;
constexpr int TipoCobrancaConta = 691;
constexpr int ContaReceitaConta = 8691;
constexpr int CaixaConta = 7691;

using teste::Inteiro;
using teste::Texto;

// The tests share one screen through the global FormCRecebCad and one queue of expected dialogs. A
// test stores rows with plain SQL, drives the screen, then reads the tables back with SQL, so what
// it checks is what reached the database and not what the screen still holds.
class FormCRecebCadTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Rows that already exist are left as they are, so the suite can run again on the same
        // database. The ids 9691 and 9692 are each used twice, once as a cost centre and once as a
        // movement type; they live in separate tables and do not refer to each other. The texts
        // matter too, since the printout test looks for several of them.
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (6901, 'DEVEDOR CONTA'), (6902, "
                 "'OUTRO DEVEDOR') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (691, 'CARNE') on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (8691, "
                 "'RECEITAS DIVERSAS', 'R'), (8692, 'ESTORNO ANTECIPACAO', 'D') on conflict do "
                 "nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (1, 'PROPRIA') on "
                 "conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9691, "
                 "'VENDAS', 2), (9692, 'ADMINISTRACAO', 2) on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7691, 5001, 'CAIXA "
                 "CONTA', 'A') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9691, 'BAIXA', "
                 "'BR'), (9692, 'ESTORNO', 'EL'), (9693, 'ANTECIPACAO DE CHEQUE', 'ANCH') on "
                 "conflict do nothing",
                 "update conf set confcontaestornoantecip = 8692 where confempparcod = 5001",
                 "create sequence if not exists seq_cpr5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The level 2 set here is the level of both seeded cost centres. Closing rows of register 7691
    // are deleted because two tests insert them to have a reversal refused, and one left behind
    // would refuse the reversals that a later test expects to succeed. The screen registry is
    // emptied before the receivables screens are registered, so each test starts from the same
    // registrations.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.NivelMaximoCentroCusto = 2;
        ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7691"));
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    // The screen goes before the base class tears down, and each test therefore gets a new one.
    // Deleting is harmless when the test never opened it, because the pointer is then null.
    void TearDown() override
    {
        delete FormCRecebCad.data();
        ValidacaoTest::TearDown();
    }

    // Creates the screen on the first call of a test and hands back the same one afterwards.
    // Whatever state a step leaves it in, such as an open edit, is what the next step finds. The
    // privileges are granted here so that a refusal seen in a test comes from the account's data
    // and not from a missing right.
    TFormCRecebCad *Tela()
    {
        if (!FormCRecebCad) {
            FormCRecebCad = CreateForm<TFormCRecebCad>();
            FormCRecebCad->Show();
            FormCRecebCad->Cadastro()->DefinePrivilegios(true, true, true);
        }
        return FormCRecebCad;
    }

    // Reads through the global pointer without creating the screen, so Tela() or Altera() must
    // have run first in the test.
    TField &Campo(const char *nome)
    {
        return FormCRecebCad->QueryCPR->FieldByName(QString::fromLatin1(nome));
    }

    // A stored account of 10,00 instalments, each with a document of the status given (a
    // status "-" gives the instalment none); its code.
    static int ContaGravada(const QStringList &status)
    {
        // The code from the sequence also becomes the document number, as :0 fills both columns.
        // Busca relies on this when it builds its expected lines.
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        // The total is 10 times the number of statuses, so two statuses store an account of 20,00
        // and the total agrees with its instalments. The note 'ANTES' is the value that later
        // checks compare with to see whether a save changed anything.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt, cprobs, cpr_conta_id, cpr_cart_codigo) values "
                                  "(5001, :0, 'CRO', 'MA', 6901, 6901, :0, '1', now(), now(), "
                                  ":1, 'ANTES', 8691, 1)"),
                   VarArrayOf({Variant(conta), Variant(10.0 * status.size())}));
        // Instalments are numbered from 1 in the order of the list, so status[0] belongs to
        // instalment 1.
        for (int i = 0; i < status.size(); ++i) {
            ExecutaSQL(
                QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                               "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc, "
                               "cprpgdvenco, cprpgmoradiav, cprpgdescv, cprpgparc) values "
                               "(5001, :0, :1, 10, 691, 'E', current_date + 30, "
                               "current_date + 30, 0, 0, :2)"),
                VarArrayOf({Variant(conta), Variant(i + 1), Variant(QString::number(i + 1))}));
            // The instalment row is already stored at this point; only its document and its link
            // are left out, which Situacao then shows as "-".
            if (status[i] == QLatin1String("-"))
                continue;
            // Documents take rising codes in instalment order, so a query sorted by doccod lists
            // them in the order of the instalments.
            const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
            ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, "
                                      "docv, doctccod, docdvenc, docdevparcod, docobs, docjuros, "
                                      "docdesc) values (5001, :0, 'CRO', :1, 10, 691, "
                                      "current_date + 30, 6901, 'ANTES', 0, 0)"),
                       VarArrayOf({Variant(doc), Variant(status[i])}));
            // This link row is the only tie between instalment and document that the helpers
            // follow. Without it Situacao and DocumentoDaParcela would not find the document.
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                      "cdecprpgcod, cdedoccod) values (5001, :0, :1, :2)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(doc)}));
        }
        return conta;
    }

    static int DocumentoDaParcela(int conta, int parcela)
    {
        // An instalment whose document was replaced stays linked to both, and the highest code is
        // the newer one. After a link is removed this no longer finds the document, so a test that
        // removes an instalment must take the code beforehand.
        return Inteiro(QStringLiteral("select max(cdedoccod) from cde where cdecprpgcprcod = :0 "
                                      "and cdecprpgcod = :1"),
                       VarArrayOf({Variant(conta), Variant(parcela)}));
    }

    // A live movement of the document on the account's register, of yesterday: a settlement's
    // ("BR"), or an anticipation's credit ("ANCH").
    static int Movimento(int doc, int tipo = 9691)
    {
        // The date of yesterday places the movement inside any closing dated today or later, which
        // is how the tests get a reversal refused. The history row is written as well, so that a
        // reversal can be seen as a second row after the "B".
        const int mov = Inteiro(QStringLiteral("select nextval('seq_cxmv')"));
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                                  "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                                  "cxmvdoccod) values (:0, 5001, :1, 'B', 'C', 7691, now() - "
                                  "interval '1 day', current_date - 1, 10, :2)"),
                   VarArrayOf({Variant(mov), Variant(tipo), Variant(doc)}));
        ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, "
                                  "cxmvscxmvsta, cxmvsdhi) values (5001, :0, 'B', now())"),
                   Variant(mov));
        return mov;
    }

    // Each instalment "number:status:document status", and the account's documents by code.
    static QString Situacao(int conta)
    {
        // The middle part is the instalment's value, written with a point:
        // "1:10.00:DR,2:12.50:RN/LA" is two instalments, the second linked to an older "RN"
        // document and a newer "LA" one. An instalment without a linked document still appears,
        // with "-" in the last place.
        return Texto(QStringLiteral("select string_agg(cprpgcod || ':' || cprpgv || ':' || "
                                    "coalesce((select string_agg(docsta, '/' order by doccod) "
                                    "from cde join doc on doccod = cdedoccod where "
                                    "cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod), "
                                    "'-'), ',' order by cprpgcod) from cprpg where cprpgcprcod = "
                                    ":0 and cprpgcprempparcod = 5001"),
                     Variant(conta));
    }

    // "Alterar" on the stored account.
    TFormCRecebCad *Altera(int conta)
    {
        // The guard answers during the click on tbAlterar, so a caller expecting a refusal must
        // queue its message before calling this. The return value does not tell whether the edit
        // was opened; the caller checks the state of QueryCPR.
        TFormCRecebCad *f = Tela();
        f->AbreTitulo(conta, EmpresaTeste);
        f->tbAlterar->Click();
        return f;
    }

    // The instalment's value changed in the list (and the account's total with it).
    void MudaParcela(TFormCRecebCad *f, int parcela, double valor)
    {
        // The sum is taken after the Post, so it includes the new value: with instalments of 10
        // and 10, changing the second to 12,5 sets the total to 22,5. A caller that adds or
        // removes instalments afterwards must set cprvt again.
        TQuery &p = *f->QueryCPRPg;
        double total = 0;
        for (p.First(); !p.Eof(); p.Next()) {
            if (p.FieldByName(QStringLiteral("cprpgcod")).AsInteger() == parcela) {
                p.Edit();
                p.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(valor);
                p.Post();
            }
            total += p.FieldByName(QStringLiteral("cprpgv")).AsFloat();
        }
        Campo("cprvt").SetAsFloat(total);
    }
};

// A new account: the Part's texts, 100,00 in three (33,34 + 33,33 + 33,33), a split of 99,99 %
// refused and an empty one saved without a question, one "LA" document per instalment with its
// history row and its link; a second account like it is refused.
TEST_F(FormCRecebCadTest, NovaContaComUmDocumentoPorParcela)
{
    TFormCRecebCad *f = Tela();
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Contas A Receber")));
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("CONTAS A RECEBER [v15.03.13.01]"));
    EXPECT_FALSE(f->tbBaixar->isVisible());
    EXPECT_FALSE(f->TabResumo->TabVisible());
    QStringList rotulos;
    for (const TLabel *l : f->TabCadastro->findChildren<TLabel *>())
        rotulos << l->Caption();
    for (const char *r : {"Parceiro", "N.Fiscal", "Número - Complementar", "Dt.Lançamento",
                          "Valor Total", "Observação", "R.C.A."})
        EXPECT_TRUE(rotulos.contains(QString::fromUtf8(r))) << r;

    // The new record must already carry its type, its mode and a wallet before anything is typed.
    // The wallet expected is the lowest code in the table, read by query because the database may
    // hold others besides the seeded one.
    f->tbNovo->Click();
    EXPECT_EQ(Campo("cprtipo").AsString(), QStringLiteral("CRO"));
    EXPECT_EQ(Campo("cprmodg").AsString(), QStringLiteral("MA"));
    EXPECT_EQ(Campo("cpr_cart_codigo").AsInteger(),
              Inteiro(QStringLiteral("select min(cart_codigo) from carteiras")));
    Campo("cprparcod").SetAsInteger(Parceiro);
    Campo("cprdocnum").SetAsInteger(46001);
    Campo("cprdocserie").SetAsString(QStringLiteral("1"));
    Campo("cpr_conta_id").SetAsInteger(ContaReceitaConta);
    Campo("cprobs").SetAsString(QStringLiteral("CONTA NOVA"));
    Campo("cprvt").SetAsFloat(100);
    f->EditQtdePar->SetText(QStringLiteral("3"));
    // The answer is queued before the key is pressed, since the split form opens inside the key
    // handler and the handler does not return until it is closed. The form is confirmed through
    // its own OK button, so the callback itself gives no result and returns mrNone.
    dialogs.AnswerForm(QStringLiteral("FormDivParc"), [](TForm &form) {
        auto &d = dynamic_cast<TFormDivParc &>(form);
        d.EditTCCod->SetText(QString::number(TipoCobrancaConta));
        d.DtVenc->SetDate(QDate::currentDate().addDays(30));
        d.EditDias->SetText(QStringLiteral("30"));
        d.bbOk->Click();
        return mrNone;
    });
    int enter = VK_RETURN;
    f->EditQtdeParKeyDown(f->EditQtdePar, enter, {});
    QStringList valores;
    for (f->QueryCPRPg->First(); !f->QueryCPRPg->Eof(); f->QueryCPRPg->Next())
        valores << FormatFloat(QStringLiteral("#,##0.00"),
                               f->QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).AsFloat());
    // A third of 100,00 is 33,33 when rounded to the cent, and three of them make 99,99. The
    // missing cent goes to the first instalment, so the three add up to the account's total again.
    EXPECT_EQ(valores, (QStringList{QStringLiteral("33,34"), QStringLiteral("33,33"),
                                    QStringLiteral("33,33")}));

    // A single row of 99,99 misses the full 100 by the smallest step of two decimals, so this also
    // shows that the check does not round the difference away.
    TQuery &r = *f->QueryRateio;
    r.Append();
    r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(9691);
    r.FieldByName(QStringLiteral("rc_perc")).SetAsFloat(99.99);
    r.Post();
    EsperaMensagem(QStringLiteral("O Rateio não está totalizando 100%"));
    f->tbGravar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprdocnum = 46001")), 0);
    // The refused save left the typed account in place, so removing the split row is enough and
    // the second click saves the same data.
    r.First();
    r.Delete();
    f->tbGravar->Click();
    // The return to browse is the sign that the save went through. The test stops here otherwise,
    // because the code read next would not be that of a stored account.
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    const int conta = Campo("cprcod").AsInteger();
    EXPECT_EQ(Situacao(conta), QStringLiteral("1:33.34:LA,2:33.33:LA,3:33.33:LA"));
    // The last figure of each group counts the "LA" history rows of that document, so a missing or
    // doubled row changes the text. The document's number, debtor and note are those typed on the
    // account.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(d.doctipo || ' ' || d.docv || ' ' || "
                                   "d.docnum || ' ' || d.docdevparcod || ' ' || d.docobs || ' ' "
                                   "|| (select count(*) from docs where docsdoccod = d.doccod "
                                   "and docsdocsta = 'LA'), ',' order by d.doccod) from cde join "
                                   "doc d on d.doccod = cdedoccod where cdecprpgcprcod = :0"),
                    Variant(conta)),
              QStringLiteral("CRO 33.34 46001 6901 CONTA NOVA 1,CRO 33.33 46001 6901 CONTA NOVA "
                             "1,CRO 33.33 46001 6901 CONTA NOVA 1"));

    // The same document, series, partner and value again: refused, nothing written.
    f->tbNovo->Click();
    Campo("cprparcod").SetAsInteger(Parceiro);
    Campo("cprdocnum").SetAsInteger(46001);
    Campo("cprdocserie").SetAsString(QStringLiteral("1"));
    Campo("cpr_conta_id").SetAsInteger(ContaReceitaConta);
    Campo("cprvt").SetAsFloat(100);
    // This instalment is typed field by field and added with LancaParcela instead of going through
    // the split form. Its 100,00 equals the account's total, so the repeated document is what the
    // save has to object to.
    f->EditParcela->SetText(QStringLiteral("1"));
    f->Edit2->SetText(QStringLiteral("100,00"));
    f->EditTCCod->SetText(QString::number(TipoCobrancaConta));
    f->MEditVenc->SetText(QDate::currentDate().addDays(5).toString(QStringLiteral("dd/MM/yyyy")));
    f->MkEditComp->SetText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    f->LancaParcela();
    // Only a part of the message is compared, which is why the form is answered with a callback
    // here and not with EsperaMensagem.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Já existe um lançamento")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f->tbGravar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprdocnum = 46001")), 1);
    // A queued answer that is still pending means that an expected dialog never opened. The other
    // checks could pass without it, so the tests with dialogs end on this count.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Alterar" is refused (the guard's text) while a document of the account was effectivated or
// had its money posted; a renegotiated or returned one leaves it free.
TEST_F(FormCRecebCadTest, GuardaDaAlteracao)
{
    for (const char *status : {"LA", "BA", "AN", "CS", "RN", "DR"}) {
        SCOPED_TRACE(status);
        const int conta = ContaGravada({QString::fromLatin1(status)});
        // The status is wrapped in QByteArray to compare its characters; comparing the bare
        // pointers would depend on where the literals are stored.
        const bool livre = QByteArray(status) == "RN" || QByteArray(status) == "DR";
        if (!livre)
            EsperaMensagem(QStringLiteral("Esta conta possui parcelas que já foram efetivadas! "
                                          "Não é possivel alterar as parcelas que já foram "
                                          "efetivadas."));
        TFormCRecebCad *f = Altera(conta);
        EXPECT_EQ(f->QueryCPR->State(), livre ? dsEdit : dsBrowse);
        // The next round uses the same screen, so an edit that was allowed has to be cancelled
        // before another account is opened on it.
        if (livre)
            f->QueryCPR->Cancel();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// On an account whose documents were all renegotiated, a changed value writes no document and
// an added instalment gets none. On one with returned documents, the account's observation and
// debtor reach them in place, and a changed instalment's document is replaced ("RN", a new
// "LA").
TEST_F(FormCRecebCadTest, DocumentosDeParcelasAlteradas)
{
    const int renegociada = ContaGravada({QStringLiteral("RN"), QStringLiteral("RN")});
    // The count covers the whole table, so a new document would be noticed even if it were not
    // linked to an instalment.
    const int documentos = Inteiro(QStringLiteral("select count(*) from doc"));
    TFormCRecebCad *f = Altera(renegociada);
    MudaParcela(f, 1, 15);
    f->QueryCPRPg->Append();
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(3);
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).SetAsFloat(5);
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(TipoCobrancaConta);
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenc"))
        .SetAsDateTime(QDateTime(QDate::currentDate().addDays(60), QTime()));
    f->QueryCPRPg->Post();
    // MudaParcela left the total at 25, from 15 and 10. The added instalment of 5 brings it to 30,
    // and the account must match its instalments when it is saved.
    Campo("cprvt").SetAsFloat(30);
    f->tbGravar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(Situacao(renegociada), QStringLiteral("1:15.00:RN,2:10.00:RN,3:5.00:-"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc")), documentos);

    const int devolvida = ContaGravada({QStringLiteral("DR"), QStringLiteral("DR")});
    f = Altera(devolvida);
    Campo("cprobs").SetAsString(QStringLiteral("DEPOIS"));
    Campo("cprparcod").SetAsInteger(6902);
    MudaParcela(f, 2, 12.5);
    f->tbGravar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    // The untouched first instalment keeps its "DR" document, while the second one is linked to
    // the old document and to the new one. The old link is not removed when a document is
    // replaced.
    EXPECT_EQ(Situacao(devolvida), QStringLiteral("1:10.00:DR,2:12.50:RN/LA"));
    // The replaced document receives the new debtor and note as well but keeps its old value of
    // 10,00; only the new one carries 12,50.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta || ' ' || docv || ' ' || "
                                   "docdevparcod || ' ' || docobs, ',' order by doccod) from doc "
                                   "join cde on cdedoccod = doccod where cdecprpgcprcod = :0"),
                    Variant(devolvida)),
              QStringLiteral("DR 10.00 6902 DEPOIS,RN 10.00 6902 DEPOIS,LA 12.50 6902 DEPOIS"));
    // ContaGravada writes no history rows, so the single "RN" row found here can only come from
    // the save.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs join cde on cdedoccod = docsdoccod "
                                     "where cdecprpgcprcod = :0 and docsdocsta = 'RN'"),
                      Variant(devolvida)),
              1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Removing an instalment whose document has a live movement: in a closed day the reversal is
// refused and nothing is written; otherwise the movement is reversed (its history row), the
// document becomes "EX" with its note, keeps its history, and loses its link.
TEST_F(FormCRecebCadTest, ParcelaRemovidaComMovimento)
{
    const int conta = ContaGravada({QStringLiteral("DR"), QStringLiteral("DR")});
    const int doc = DocumentoDaParcela(conta, 2);
    // The document stays "DR" although it has a live movement, so the edit guard lets the account
    // open and the movement is first dealt with in the save.
    const int mov = Movimento(doc);
    // This older row gives the document a history to keep, and its date sorts it before the row
    // that the removal adds. The values are given by position, so the statement depends on the
    // column order of docs.
    ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, 'BA', now() - interval '2 "
                              "day', 6901)"),
               Variant(doc));
    // Both attempts take exactly the same steps, so only the closing row can explain their
    // different results. The total is lowered to 10 to match the one instalment that remains.
    const auto remove = [this, conta] {
        TFormCRecebCad *f = Altera(conta);
        f->QueryCPRPg->Last();
        f->QueryCPRPg->Delete();
        Campo("cprvt").SetAsFloat(10);
        f->tbGravar->Click();
        return f;
    };
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7691, current_date)"));
    EsperaMensagem(QStringLiteral("Exclusão Rejeitada. Caixa fechado."));
    TFormCRecebCad *f = remove();
    // After a refusal the screen is still editing, with the instalment gone from its list. The
    // cancel drops that, so the second attempt starts from the stored account.
    EXPECT_EQ(f->QueryCPR->State(), dsEdit);
    f->QueryCPR->Cancel();
    EXPECT_EQ(Situacao(conta), QStringLiteral("1:10.00:DR,2:10.00:DR"));
    EXPECT_EQ(Texto(QStringLiteral("select cxmvsta from cxmv where cxmvcod = :0"), Variant(mov)),
              QStringLiteral("B"));
    // A transaction left open by the refused save would go on holding its locks and would also
    // take in the statements that follow.
    EXPECT_FALSE(dbvux().InTransaction());

    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7691"));
    f = remove();
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(Situacao(conta), QStringLiteral("1:10.00:DR"));
    // The document is read by the code taken at the start, because its link no longer exists.
    EXPECT_EQ(Texto(QStringLiteral("select docsta || ':' || docobs || ':' || (select "
                                   "string_agg(docsdocsta, ',' order by docsd) from docs where "
                                   "docsdoccod = doccod) from doc where doccod = :0"),
                    Variant(doc)),
              QStringLiteral("EX:ANTES - A Parcela deste documento foi excluída na tela de "
                             "Conta:BA,EX"));
    // The movement is not deleted: its own status turns to "X", and the history shows the "B" row
    // followed by the "X" one.
    EXPECT_EQ(Texto(QStringLiteral("select cxmvsta || ':' || (select string_agg(cxmvscxmvsta, "
                                   "',' order by cxmvsdhi) from cxmvs where cxmvscxmvcod = "
                                   "cxmvcod) from cxmv where cxmvcod = :0"),
                    Variant(mov)),
              QStringLiteral("X:B,X"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A document settled by another workstation after the account was opened refuses the save with
// the guard's text; nothing is written.
TEST_F(FormCRecebCadTest, DocumentoBaixadoPorOutraEstacao)
{
    const int conta = ContaGravada({QStringLiteral("DR")});
    TFormCRecebCad *f = Altera(conta);
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    // A second connection with the same settings plays the other workstation. Its update does not
    // pass through the screen, which goes on showing the document as it was when the edit was
    // allowed.
    TDatabase outra;
    outra.SetSettings(dbvux().Settings());
    outra.Open();
    outra.Execute(QStringLiteral("update doc set docsta = 'BA' where doccod = :0"),
                  Variant(DocumentoDaParcela(conta, 1)));
    Campo("cprobs").SetAsString(QStringLiteral("DEPOIS"));
    // The value stays 10, so the instalment is posted again while the total does not change. The
    // refusal can then only come from the document's new status.
    MudaParcela(f, 1, 10);
    EsperaMensagem(QStringLiteral("Esta conta possui parcelas que já foram efetivadas! Não é "
                                  "possivel alterar as parcelas que já foram efetivadas."));
    f->tbGravar->Click();
    EXPECT_EQ(Texto(QStringLiteral("select cprobs from cpr where cprcod = :0"), Variant(conta)),
              QStringLiteral("ANTES"));
    EXPECT_EQ(Texto(QStringLiteral("select docobs from doc where doccod = :0"),
                    Variant(DocumentoDaParcela(conta, 1))),
              QStringLiteral("ANTES"));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Excluir" on an account with an anticipated document reverses the anticipation; a closed
// register refusing the reversal leaves every row as it was; a settled one is refused first.
TEST_F(FormCRecebCadTest, ExclusaoComAntecipacao)
{
    const int conta = ContaGravada({QStringLiteral("LA"), QStringLiteral("AN")});
    const int antecipado = DocumentoDaParcela(conta, 2);
    // The anticipated document points to the movement of its credit. Movimento is called while the
    // parameters are built, so that movement is stored before the document refers to it.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1"),
               VarArrayOf({Variant(Movimento(antecipado, 9693)), Variant(antecipado)}));
    // Closed through tomorrow, the register refuses yesterday's movement as well as an entry dated
    // today.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7691, current_date + 1)"));
    TFormCRecebCad *f = Tela();
    f->AbreTitulo(conta, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrYes);
    // The confirmation is queued first and this answer second, in the order in which the two
    // dialogs open. The second one accepts a message of any text; the unchanged rows below are
    // what shows the refusal.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrOk; });
    f->tbExcluir->Click();
    // The first instalment has nothing to reverse and still keeps its "LA", so the delete is
    // carried out for the whole account or not at all.
    EXPECT_EQ(Situacao(conta), QStringLiteral("1:10.00:LA,2:10.00:AN"));
    EXPECT_FALSE(dbvux().InTransaction());

    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7691"));
    // The account is still loaded after the refusal, so the same button is pressed again without
    // opening it anew.
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrYes);
    f->tbExcluir->Click();
    // The delete keeps the rows and marks them. The instalments become "X", and the documents
    // become "EX" and stay linked, which the next query needs for its join.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgsta, ',' order by cprpgcod) from cprpg "
                                   "where cprpgcprcod = :0"),
                    Variant(conta)),
              QStringLiteral("X,X"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta || ':' || docobs, ',' order by "
                                   "doccod) from doc join cde on cdedoccod = doccod where "
                                   "cdecprpgcprcod = :0"),
                    Variant(conta)),
              QStringLiteral("EX:ANTES * Documento excluído pela tela Manutenção de contas,EX:"
                             "ANTES * Documento excluído pela tela Manutenção de contas"));
    // The anticipation is undone by a new movement of type "EL" on the same document, and exactly
    // one is expected although the delete was tried twice.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cxmv join tcxmv on tcxmvcod = "
                                     "cxmvtcxmvcod where tcxmvsigla = 'EL' and cxmvdoccod = :0"),
                      Variant(antecipado)),
              1);

    const int baixada = ContaGravada({QStringLiteral("BA")});
    f->AbreTitulo(baixada, EmpresaTeste);
    // No confirmation is queued here, because the settled instalment is refused before the
    // question is asked.
    EsperaMensagem(QStringLiteral("Exclusão cancelada!\r\nEsta conta possui parcelas que já foram "
                                  "baixadas; primeiro, deve-se estornar a baixa destas parcelas "
                                  "!"));
    f->tbExcluir->Click();
    EXPECT_EQ(Situacao(baixada), QStringLiteral("1:10.00:BA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Buscar": the company's receivable accounts with a live instalment, newest first, the
// instalment's suffix after the document number.
TEST_F(FormCRecebCadTest, Busca)
{
    const int antiga = ContaGravada({QStringLiteral("-"), QStringLiteral("-")});
    const int nova = ContaGravada({QStringLiteral("-")});
    const int cancelada = ContaGravada({QStringLiteral("-")});
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0"),
               Variant(cancelada));
    // The search text is run directly, without the screen. The "%" given as the parameter lets
    // every account through, so the conditions written in the query alone decide what is listed.
    TQuery q(&dbvux());
    q.SQL().SetText(TFormCRecebCad::SQLBusca(EmpresaTeste));
    q.Params()[0].SetAsString(QStringLiteral("%"));
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        if (QList<int>{antiga, nova, cancelada}.contains(q.Fields(0).AsInteger()))
            linhas << q.Fields(0).AsString() + u' ' + q.Fields(2).AsString();
    // Document number and account code are equal here, so an account with code 12 is expected as
    // "12 12-1". The newer account comes first, while the instalments within an account run
    // upwards.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("%1 %1-1").arg(nova),
                                   QStringLiteral("%1 %1-1").arg(antiga),
                                   QStringLiteral("%1 %1-2").arg(antiga)}));
}

// "Conta.RAV": a real PDF with the account and its instalments; nothing without an account.
// PNGs of the entry's two pages.
TEST_F(FormCRecebCadTest, ImpressaoEImagens)
{
    QList<TReportDocument> gerados;
    // The display hook is static and outlives the test, while its replacement holds a reference to
    // a local list. It must be put back before the test ends, and this is done ahead of the
    // ASSERT, which may leave the function early.
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) { gerados << d; };
    TFormCRecebCad *f = Tela();
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimirClick(f->tbImprimir);

    const int conta = ContaGravada({QStringLiteral("LA"), QStringLiteral("LA")});
    // The account's split is a single row of 100 % on one cost centre, which gives the printout
    // the centre's name and the "100,00 %" looked for below.
    ExecutaSQL(
        QStringLiteral("insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, "
                       "rc_conta_id, rc_cc_id, rc_perc) values (nextval('seq_rateio_conta'), "
                       ":0, 5001, 8691, 9692, 100)"),
        Variant(conta));
    f->AbreTitulo(conta, EmpresaTeste);
    f->resize(1000, 640);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCRecebCad.png")).isEmpty());
    f->PageControl2->SetActivePage(f->TabRateio);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCRecebCadRateio.png")).isEmpty());

    f->tbImprimirClick(f->tbImprimir);
    TDMImpressao::MostraRelatorio = anterior;
    // The hook was already in place for the click without an account, so a count of one also shows
    // that the first click produced no report.
    ASSERT_EQ(gerados.size(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("conta.pdf"));
    gerados.first().SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    // The 10,00 is the value of each instalment and the 20,00 the total of the two. The names come
    // from the seeded rows, so finding them shows that the codes were resolved to their
    // descriptions.
    for (const char *esperado : {"CONTA A RECEBER", "DEVEDOR CONTA", "RECEITAS DIVERSAS", "10,00",
                                 "20,00", "CARNE", "ADMINISTRACAO", "100,00 %"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
