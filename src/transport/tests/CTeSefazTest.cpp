/*
 * Exercises the cancellation of CT-e records, and the sending and printing commands of their
 * dialog, against a real database. The fixture prepares a CT-e in a known state, new or billed
 * with a receivable account, and each test then cancels it through the service or clicks the
 * form's buttons. Results are judged twice: by the messages the service or form emitted, and by
 * the statuses read back with SQL. A refusal must leave those statuses as they were, while a
 * success moves the CT-e and its instalments together.
 */
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/LogSefaz.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/ValoresLidos.h"
#include "transport/cte/FormCTeSefaz.h"
#include "transport/cte/ServicoCTe.h"
#include "transport/cte/ServicoCTeFaturar.h"
#include "transport/tests/CTeTestSupport.h"

#include <QFile>
#include <QTextDocument>
#include <QTextEdit>

using teste::Inteiro;
using teste::Texto;

namespace {

struct TLinha
{
    // Within this struct the member name hides the teste::Texto query helper.
    QString Texto;
    int Tipo = 0;
};

// A CT-e service whose messages are collected.
struct TServicoRegistrado
{
    // The handler captures this, so the object has to stay where it was built: a copy's service
    // would still append to the first object's list.
    TServicoRegistrado()
    {
        servico.OnMensagem = [this](const QString &t, int tipo) { linhas.append({t, tipo}); };
    }
    QStringList Textos() const
    {
        QStringList r;
        for (const TLinha &l : linhas)
            r << l.Texto;
        return r;
    }
    // Keeps the order of arrival. An empty list means that the service reported no error, which
    // the tests take as success.
    QStringList Erros() const
    {
        QStringList r;
        for (const TLinha &l : linhas)
            if (l.Tipo == TServicoCTe::tmErro)
                r << l.Texto;
        return r;
    }
    TServicoCTe servico;
    QList<TLinha> linhas;
};

// Reads the stored row on each call, so it shows what was really written. The tests expect 'AA'
// for a new CT-e, 'FT' for a billed one and 'EX' for a cancelled one.
QString Status(int cte)
{
    return Texto(QStringLiteral("select ctesta from cte where ctecod = :0"), Variant(cte));
}

} // namespace

class CTeSefazTest : public CTeTeste
{
protected:
    // This static function hides the base one and GoogleTest calls only this, so the base set-up
    // must be called explicitly. The two operations differ in opnfsta, 'C' against 'G', and the
    // conflict clause lets the rows survive from an earlier run.
    static void SetUpTestSuite()
    {
        CTeTeste::SetUpTestSuite();
        // A fiscal CT-e operation and a managerial one.
        for (const char *sql :
             {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
              "values (7303, 'FRETE FISCAL', 'S', 'VE', 'C', 'CT'), (7304, 'FRETE GERENCIAL', "
              "'S', 'VE', 'G', 'CT') on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // A CT-e billed (number and account with two instalments), then moved to `operacao`.
    static int CTeFaturado(int operacao)
    {
        // The update comes after this call so that its number is the one in force at billing. With
        // 512 as the highest ctenum, elnfnum becomes 512; with no CT-e numbered yet, it becomes
        // 500.
        PreparaNumeracao();
        // Past every number billed before, so each account is a new receivable.
        ExecutaSQL(QStringLiteral("update el set elnfnum = (select coalesce(max(ctenum), 500) "
                                  "from cte) where elempparcod = 5001 and ellaycod = 73"));
        const int cte = CTeComParcelas();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed billing is
        // recorded and the code is still returned.
        EXPECT_TRUE(TServicoCTeFaturar(cte).Faturar());
        // The operation is changed only after billing, so fiscal and managerial CT-es are billed
        // in the same way and differ only when they are cancelled.
        ExecutaSQL(
            QStringLiteral("update cte set cteopnfcod = :0, ctemodelo = '57' where ctecod = :1"),
            VarArrayOf({Variant(operacao), Variant(cte)}));
        return cte;
    }

    // The aggregate yields one row even without an account, so a CT-e that was never billed gives
    // 0.
    static int Conta(int cte)
    {
        return Inteiro(QStringLiteral("select coalesce(max(cprcod), 0) from cpr where "
                                      "cprctecod = :0"),
                       Variant(cte));
    }

    // One live document of `status` linked to the account's first instalment.
    static int DocumentoNaConta(int cte, const QString &status)
    {
        // The insert runs through the integer query helper because its returning clause hands back
        // the new document's key.
        const int doc = Inteiro(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, "
                                               "docv, doctccod) values (5001, 'CRC', :0, 60, "
                                               "7301) returning doccod"),
                                Variant(status));
        // The values are positional and must follow the column order of cde. The CT-e has to be
        // billed first, otherwise Conta gives 0 and the link points to no account.
        ExecutaSQL(QStringLiteral("insert into cde values (5001, :0, 1, :1)"),
                   VarArrayOf({Variant(Conta(cte)), Variant(doc)}));
        return doc;
    }

    // Joins one status letter per instalment, in instalment order: with two instalments, 'AA' is
    // both open and 'XX' both cancelled. This 'AA' is unrelated to the CT-e status of the same
    // spelling.
    static QString Parcelas(int cte)
    {
        return Texto(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from "
                                    "cprpg where cprpgcprcod = :0 and cprpgcprempparcod = 5001"),
                     Variant(Conta(cte)));
    }
};

TEST_F(CTeSefazTest, CancellationRefusalsChangeNothing)
{
    const int cancelado = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'EX' where ctecod = :0"),
               Variant(cancelado));
    const int aberto = NovoCTe(QDate(2026, 3, 10));
    // Each row breaks one precondition: no CT-e chosen (code 0), a justification made only of
    // spaces, and a CT-e already at 'EX'.
    const struct
    {
        int Cte;
        QString Justificativa;
        QString Erro;
    } casos[] = {
        {0, QStringLiteral("FRETE EMITIDO POR ENGANO"), QStringLiteral("Informe o CT-e")},
        {aberto, QStringLiteral("   "), QStringLiteral("Informe a Justificativa de Cancelamento")},
        {cancelado, QStringLiteral("FRETE EMITIDO POR ENGANO"),
         QStringLiteral("Esse CTe já foi cancelado")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Erro.toStdString());
        // A new recorder for each case keeps the errors of earlier cases out of the comparison,
        // which demands exactly one error.
        TServicoRegistrado r;
        r.servico.Cancelar(c.Cte, c.Justificativa);
        EXPECT_EQ(r.Erros(), QStringList{c.Erro});
        EXPECT_FALSE(r.Textos().contains(QStringLiteral("CTe cancelado com sucesso")));
    }
    EXPECT_EQ(Status(aberto), QStringLiteral("AA"));
}

TEST_F(CTeSefazTest, UnnumberedCTeCancelledInTheSystemOnly)
{
    const int cte = NovoCTe(QDate(2026, 3, 10));
    TServicoRegistrado r;
    r.servico.Cancelar(cte, QStringLiteral("FRETE EMITIDO POR ENGANO"));
    // The whole list is compared, so an extra, missing or reordered message fails the test. The
    // account is 0 because this CT-e was never billed.
    EXPECT_EQ(r.Textos(),
              (QStringList{"NÃO Gerou Numeração", "NÃO Enviada p/ Receita", "Gerencial",
                           "Validando para cancelamento no sistema", "Cancelando no Sistema",
                           "CPR: 0", "Finalizando", "CTe cancelado com sucesso"}));
    EXPECT_EQ(Status(cte), QStringLiteral("EX"));
}

TEST_F(CTeSefazTest, BilledCTeOfAManagerialOperationCancelsItsAccountWithoutVoiding)
{
    const int cte = CTeFaturado(7304);
    const int conta = Conta(cte);
    // Stops here without an account, since 0 would let the "CPR: " check below match a CT-e that
    // has none.
    ASSERT_GT(conta, 0);
    TServicoRegistrado r;
    r.servico.Cancelar(cte, QStringLiteral("FRETE EMITIDO POR ENGANO"));
    EXPECT_TRUE(r.Erros().isEmpty()) << r.Erros().join(u'|').toStdString();
    EXPECT_TRUE(r.Textos().contains(QStringLiteral("Gerou Numeração")));
    EXPECT_TRUE(r.Textos().contains(QStringLiteral("Gerencial")));
    EXPECT_FALSE(r.Textos().contains(QStringLiteral("Validando para inutilização")));
    EXPECT_TRUE(r.Textos().contains(QStringLiteral("CPR: ") + QString::number(conta)));
    EXPECT_TRUE(r.Textos().contains(QStringLiteral("Cancelando Contas")));
    EXPECT_EQ(Status(cte), QStringLiteral("EX"));
    // The account stays linked to the cancelled CT-e, which is how Parcelas still finds both
    // instalments.
    EXPECT_EQ(Parcelas(cte), QStringLiteral("XX"));
}

TEST_F(CTeSefazTest, FiscalCTeVoidingRefusedFromLayout400AndRetriedVoidingSkipped)
{
    // Layout 4.00 (the component's default): the voiding is refused and nothing changes.
    const int cte = CTeFaturado(7303);
    {
        TServicoRegistrado r;
        r.servico.Cancelar(cte, QStringLiteral("FRETE EMITIDO POR ENGANO"));
        EXPECT_TRUE(r.Textos().contains(QStringLiteral("Contábil")));
        EXPECT_TRUE(r.Textos().contains(QStringLiteral("Validando para inutilização")));
        // The component refuses the voiding service of layout 4.00 (it has no address there).
        EXPECT_EQ(r.Erros().size(), 1);
        EXPECT_FALSE(r.Textos().contains(QStringLiteral("Inutilizando na receita")));
    }
    EXPECT_EQ(Status(cte), QStringLiteral("FT"));
    EXPECT_EQ(Parcelas(cte), QStringLiteral("AA"));

    // A voiding already recorded (a cancellation retried after a failed system step) is not
    // asked again: the CT-e goes straight to the system cancellation.
    ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexml_infinut_nprot) values "
                              "(:0, '135260000000001') on conflict (ctexmlctecod) do update set "
                              "ctexml_infinut_nprot = excluded.ctexml_infinut_nprot"),
               Variant(cte));
    // The second attempt uses the same CT-e, still billed after the refusal, with a new recorder
    // so that the first error is not counted again.
    TServicoRegistrado r;
    r.servico.Cancelar(cte, QStringLiteral("FRETE EMITIDO POR ENGANO"));
    EXPECT_TRUE(r.Erros().isEmpty()) << r.Erros().join(u'|').toStdString();
    EXPECT_FALSE(r.Textos().contains(QStringLiteral("Inutilizando na receita")));
    EXPECT_EQ(Status(cte), QStringLiteral("EX"));
    EXPECT_EQ(Parcelas(cte), QStringLiteral("XX"));
}

TEST_F(CTeSefazTest, SettledTitlesRefusedAlsoWhenSettledAfterTheFirstCheck)
{
    const QString baixados = QStringLiteral("Essa nota possui títulos que já foram baixados e/ou "
                                            "antecipados.");
    // Settled before: refused by the first check.
    {
        const int cte = CTeFaturado(7304);
        // With 'BA' in place before the call, the service has to refuse at once and leave both
        // instalments open.
        DocumentoNaConta(cte, QStringLiteral("BA"));
        TServicoRegistrado r;
        r.servico.Cancelar(cte, QStringLiteral("FRETE EMITIDO POR ENGANO"));
        EXPECT_EQ(r.Erros(), QStringList{baixados});
        EXPECT_EQ(Status(cte), QStringLiteral("FT"));
        EXPECT_EQ(Parcelas(cte), QStringLiteral("AA"));
    }
    // Settled on another station after the first check (a sent fiscal CT-e whose cancellation
    // event is already recorded, between "Cancelando na receita" and the system step): refused
    // under the locks, the document untouched.
    const int cte = CTeFaturado(7303);
    // 'LA' does not count as settled, so this document gets past the first check.
    const int doc = DocumentoNaConta(cte, QStringLiteral("LA"));
    ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexml_infprot_nprot, "
                              "ctexml_infcanc_nprot) values (:0, '135260000000002', "
                              "'135260000000003')"),
               Variant(cte));
    TServicoRegistrado r;
    // Replaces the recorder's own handler, so it must append the line itself or Erros would stay
    // empty.
    r.servico.OnMensagem = [&r, doc](const QString &t, int tipo) {
        r.linhas.append({t, tipo});
        // The handler runs inside Cancelar, which places the change exactly between the two
        // checks: 'LA' passes the first, becomes 'BA' here, and the second refuses. The match
        // depends on the exact message text.
        if (t == QStringLiteral("Cancelando na receita"))
            ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = :0"),
                       Variant(doc));
    };
    r.servico.Cancelar(cte, QStringLiteral("FRETE EMITIDO POR ENGANO"));
    EXPECT_EQ(r.Erros(), QStringList{baixados});
    EXPECT_EQ(Status(cte), QStringLiteral("FT"));
    EXPECT_EQ(Parcelas(cte), QStringLiteral("AA"));
    // Also proves that the handler ran, since only its update turns 'LA' into 'BA'.
    EXPECT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(doc)),
              QStringLiteral("BA"));
}

TEST_F(CTeSefazTest, DialogCancelsAfterTheJustificationAndKeepsTheLogWhenDismissed)
{
    const int cte = NovoCTe(QDate(2026, 3, 10));
    TScriptedDialogs dialogos;
    TFormCTeSefaz form;
    form.CodigoCTe = cte;
    EXPECT_EQ(form.Caption(), QStringLiteral("CT- e [v16.08.24.01]"));
    // A line placed in the log beforehand shows whether a command clears it: dismissing the dialog
    // must keep it, a real cancellation must remove it.
    form.RegistraMensagem(QStringLiteral("linha anterior"), 0);
    const QString antes = form.RichEdit1->toPlainText();

    // The answer is queued before the click because the input dialog opens while Click is running.
    dialogos.CancelInput();
    form.bbCancelar->Click();
    EXPECT_EQ(form.RichEdit1->toPlainText(), antes);
    EXPECT_EQ(Status(cte), QStringLiteral("AA"));

    // Starts false, so the test also fails if the hook is never called during the command.
    bool desabilitados = false;
    form.DuranteComando = [&] {
        desabilitados = !form.bbEnviar->Enabled() && !form.bbConfig->Enabled() &&
                        !form.bbFechar->Enabled() && !form.bbCancelar->Enabled();
    };
    dialogos.AnswerInput(QStringLiteral("FRETE EMITIDO POR ENGANO"));
    form.bbCancelar->Click();
    EXPECT_TRUE(desabilitados);
    EXPECT_TRUE(form.bbEnviar->Enabled());
    const QString log = form.RichEdit1->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("linha anterior")));
    // The form puts a prefix ending in "]" before each message; matching from that bracket leaves
    // the variable part out.
    EXPECT_TRUE(log.contains(QStringLiteral("] CPR: 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("] CTe cancelado com sucesso")));
    EXPECT_EQ(Status(cte), QStringLiteral("EX"));
    // Nothing left in the queue means that both clicks asked for a justification.
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

TEST_F(CTeSefazTest, DialogPrintWithoutFileAndTheDayLogOfTheLastSend)
{
    const int cte = NovoCTe(QDate(2026, 3, 10));
    TScriptedDialogs dialogos;
    TFormCTeSefaz form;
    form.CodigoCTe = cte;

    form.bbImprimir->Click();
    const QString impressao = form.RichEdit1->toPlainText();
    EXPECT_TRUE(impressao.contains(QStringLiteral("] Iniciando Impressão")));
    // Only the fixed start of the message is compared, as the file name after it can vary.
    EXPECT_TRUE(impressao.contains(QStringLiteral("] Arquivo não encontrado: ")))
        << impressao.toStdString();

    // Two sends (both refused before anything goes out): the day's file holds the second.
    QString marca = QStringLiteral("primeiro envio");
    // The marker is captured by reference, so changing it between the clicks makes each send write
    // its own text to the log.
    form.DuranteComando = [&] { form.RegistraMensagem(marca, 0); };
    form.bbEnviar->Click();
    marca = QStringLiteral("segundo envio");
    form.bbEnviar->Click();
    QFile arquivo(ArquivoLogSefazDoDia());
    // Opened without the Text flag, so Qt leaves "\r\n" as it is and the line-end checks below can
    // see it.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(arquivo.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("] segundo envio\r\n")));
    EXPECT_FALSE(texto.contains(QStringLiteral("primeiro envio")));
    // Each block of the log on screen must be one line of the file, the last one also ended: three
    // blocks give three "\r\n".
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), form.RichEdit1->document()->blockCount());
}
