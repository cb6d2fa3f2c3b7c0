// The account configuration: the installation's confconta row and the company's two accounts
// of conf, edited together and written in one transaction.
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/cash/FormConfConta.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestInput.h"
#include "testsupport/ValoresLidos.h"

#include <QApplication>

namespace {

// Drives the account configuration form through its menu key against the test database, then
// checks the saved rows with SQL of its own. The fixture seeds accounts once for the suite and
// resets the two configuration tables before each test, so a test starts from known rows. Tests
// open the form with Tela, click bbAlterar to start editing, enter codes with DigitaCodigo, save
// with bbGravar and read back descriptions and table contents. Expected messages are queued before
// the action that raises them.
constexpr int OutraEmpresa = 5002;

class FormConfContaTest : public ValidacaoTest
{
protected:
    // Runs once for the suite, and "on conflict do nothing" lets it run again on a database that
    // already holds these rows. Account 8866 is the one seeded with status 'I', for the inactive
    // account case; 8871 is a tc row, not a conta row, and serves confconta_tc_falta.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (5002, 'OUTRA EMPRESA') on conflict "
                 "do nothing",
                 "insert into emp (empparcod) values (5002) on conflict do nothing",
                 "insert into conf (confempparcod) values (5002) on conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8851, 'GERAL') on "
                 "conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id, "
                 "conta_status) values (8861, 'TAXA ANTECIPACAO', 'D', 8851, 'A'), (8862, "
                 "'SALARIOS', 'D', 8851, 'A'), (8863, 'ACERTO DEBITO', 'S', 8851, 'A'), (8864, "
                 "'ACERTO CREDITO', 'E', 8851, 'A'), (8865, 'VALES', 'D', 8851, 'A'), (8866, "
                 "'ANTIGA', 'D', 8851, 'I') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (8871, 'FALTA DE CAIXA') on conflict do "
                 "nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // With confconta empty, bbAlterar has to insert; a test that needs an existing row adds it
        // before opening the form.
        ExecutaSQL(QStringLiteral("delete from confconta"));
        ExecutaSQL(QStringLiteral("update conf set confcontadebtransfcx = null, "
                                  "confcontacredtransfcx = null"));
        // Must follow the update above, which clears the accounts of all companies. The 8865 left
        // on company 5002 is a marker: if saving for 5001 touched another company's row, this
        // value would change.
        ExecutaSQL(QStringLiteral("update conf set confcontadebtransfcx = 8865 where "
                                  "confempparcod = 5002"));
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        // Removes the form a test left open, before the base fixture is torn down. When no form
        // exists the pointer is null and the delete does nothing.
        delete FormConfConta.data();
        ValidacaoTest::TearDown();
    }

    // Returns null when the form did not open, so callers check the result with ASSERT_NE. The
    // checks here are EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    TFormConfConta *Tela()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formconfconta")));
        TFormConfConta *f = FormConfConta;
        if (f) {
            // Qt gives keyboard focus to widgets of the active window, and DigitaCodigo depends on
            // focus moving between the edit and the button.
            QApplication::setActiveWindow(f);
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        }
        return f;
    }

    // Types the code into the column's edit and leaves it, as a user does.
    static void DigitaCodigo(TFormConfConta *f, const char *coluna, const QString &codigo)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its next
        // line.
        const TFormConfConta::TCodigoConf *c = f->Codigo(QString::fromLatin1(coluna));
        ASSERT_NE(c, nullptr) << coluna;
        c->Edit->SetFocus();
        // Selecting the old text makes the typed code replace it instead of being added to it.
        c->Edit->SelectAll();
        TypeText(c->Edit, codigo);
        // Moving the focus away is what leaves the edit. A disabled button cannot take focus, so
        // bbAlterar must have been clicked first.
        f->bbGravar->setFocus();
    }

    // For columns that have an input on the form; Codigo returns nullptr for others, such as
    // confcontavalecontacod.
    static QString Descricao(TFormConfConta *f, const char *coluna)
    {
        return f->Codigo(QString::fromLatin1(coluna))->Descricao->Text();
    }
};

} // namespace

// Without a row "&Alterar" inserts one, saved under key 1 with what was typed; the company's
// two accounts go to its own conf row only; reopened, the descriptions come back.
TEST_F(FormConfContaTest, PrimeiraGravacaoEContasDaEmpresa)
{
    TFormConfConta *f = Tela();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Configurações de Contas"));
    EXPECT_TRUE(f->QConfConta->IsEmpty());
    EXPECT_TRUE(f->bbAlterar->isEnabled());
    EXPECT_FALSE(f->bbGravar->isEnabled());
    f->bbAlterar->Click();
    // The two halves start in different states: confconta has no row yet, while the company's conf
    // row already exists and is edited.
    EXPECT_EQ(f->QConfConta->State(), dsInsert);
    EXPECT_EQ(f->QConf->State(), dsEdit);
    EXPECT_TRUE(f->bbGravar->isEnabled());
    EXPECT_TRUE(f->Codigo(QStringLiteral("confconta_tc_falta"))->Botao->isEnabled());
    DigitaCodigo(f, "confcontaanteciptittaxa", QStringLiteral("8861"));
    EXPECT_EQ(Descricao(f, "confcontaanteciptittaxa"), QStringLiteral("TAXA ANTECIPACAO"));
    DigitaCodigo(f, "cfcfolhasalariocontacod", QStringLiteral("8862"));
    DigitaCodigo(f, "confconta_tc_falta", QStringLiteral("8871"));
    EXPECT_EQ(Descricao(f, "confconta_tc_falta"), QStringLiteral("FALTA DE CAIXA"));
    DigitaCodigo(f, "confcontadebtransfcx", QStringLiteral("8863"));
    DigitaCodigo(f, "confcontacredtransfcx", QStringLiteral("8864"));
    f->bbGravar->Click();
    EXPECT_EQ(f->QConfConta->State(), dsBrowse);
    // concat_ws drops nulls, so the coalesce keeps the unset voucher account visible as the final
    // 0.
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select concat_ws('|', confcontacod, confcontaanteciptittaxa, "
                                    "cfcfolhasalariocontacod, confconta_tc_falta, "
                                    "coalesce(confcontavalecontacod, 0)) from confconta")),
        QStringLiteral("1|8861|8862|8871|0"));
    // Joining with || yields null if one part is null, and string_agg would then skip that
    // company; coalesce prevents it. Company 5002 still shows its marker 8865 and no credit
    // account.
    EXPECT_EQ(teste::Texto(QStringLiteral("select string_agg(confempparcod || ':' || "
                                          "coalesce(confcontadebtransfcx, 0) || ':' || "
                                          "coalesce(confcontacredtransfcx, 0), ',' order by "
                                          "confempparcod) from conf where confempparcod in (5001, "
                                          "5002)")),
              QStringLiteral("5001:8863:8864,5002:8865:0"));
    EXPECT_FALSE(f->bbGravar->isEnabled());
    SalvaImagem(*f, QStringLiteral("FormConfConta.png"));

    // A new form has to look the descriptions up from the saved codes, not from what was typed.
    delete f;
    f = Tela();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Descricao(f, "confcontaanteciptittaxa"), QStringLiteral("TAXA ANTECIPACAO"));
    EXPECT_EQ(Descricao(f, "confcontadebtransfcx"), QStringLiteral("ACERTO DEBITO"));
    EXPECT_EQ(Descricao(f, "confcontacredtransfcx"), QStringLiteral("ACERTO CREDITO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The row read shows an inactive account's description; the columns without an input are
// written back as they were; a refused conf half leaves confconta as it was; Esc gives up both.
TEST_F(FormConfContaTest, ContaInativaFalhaNaEmpresaEDesistencia)
{
    // Fills one column without an input (8865) and one pointing to the inactive account (8866), so
    // later checks can tell whether saving preserved both.
    ExecutaSQL(QStringLiteral("insert into confconta (confcontacod, confcontavalecontacod, "
                              "confcontaboltaxa) values (1, 8865, 8866)"));
    TFormConfConta *f = Tela();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Descricao(f, "confcontaboltaxa"), QStringLiteral("ANTIGA"));
    EXPECT_EQ(f->Codigo(QStringLiteral("confcontavalecontacod")), nullptr);

    f->bbAlterar->Click();
    EXPECT_EQ(f->QConfConta->State(), dsEdit);
    DigitaCodigo(f, "confcontaboliof", QStringLiteral("8861"));
    // A code the server refuses (no such account) in the company's half.
    f->QConf->FieldByName(QStringLiteral("confcontadebtransfcx")).SetAsInteger(999999);
    EsperaMensagem(QStringLiteral("Código informado não cadastrado em Plano de Contas."));
    f->bbGravar->Click();
    // The valid 8861 typed for confcontaboliof must not have been stored, so it reads as 0 beside
    // the two original values.
    EXPECT_EQ(teste::Texto(QStringLiteral("select concat_ws('|', confcontavalecontacod, "
                                          "confcontaboltaxa, coalesce(confcontaboliof, 0)) from "
                                          "confconta")),
              QStringLiteral("8865|8866|0"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select coalesce(confcontadebtransfcx, 0) from conf where "
                                    "confempparcod = 5001")),
        QStringLiteral("0"));
    // The form stays in edit after the refusal, which is why the next save writes 8861 without it
    // being typed again.
    EXPECT_TRUE(f->QConfConta->EmEdicao());

    // Corrected, both halves are written; the voucher account stays.
    f->QConf->FieldByName(QStringLiteral("confcontadebtransfcx")).SetAsInteger(8863);
    f->bbGravar->Click();
    EXPECT_EQ(teste::Texto(QStringLiteral("select concat_ws('|', confcontavalecontacod, "
                                          "confcontaboltaxa, confcontaboliof) from confconta")),
              QStringLiteral("8865|8866|8861"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select confcontadebtransfcx from conf where confempparcod = "
                                    "5001")),
        QStringLiteral("8863"));

    f->bbAlterar->Click();
    DigitaCodigo(f, "confcontaboliof", QStringLiteral("8862"));
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrYes);
    QApplication::setActiveWindow(f);
    // DigitaCodigo left the focus on bbGravar; Esc is pressed from inside the edit, with 8862
    // typed but not saved.
    f->Codigo(QStringLiteral("confcontaboliof"))->Edit->SetFocus();
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(f->QConfConta->State(), dsBrowse);
    EXPECT_EQ(f->QConf->State(), dsBrowse);
    // Giving up restores the saved 8861, and the description returns from that of 8862 to that of
    // 8861.
    EXPECT_EQ(f->QConfConta->FieldByName(QStringLiteral("confcontaboliof")).AsInteger(), 8861);
    EXPECT_EQ(Descricao(f, "confcontaboliof"), QStringLiteral("TAXA ANTECIPACAO"));
    // Zero means each queued message and confirmation did appear; one left over would mean an
    // expected dialog was never shown.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
