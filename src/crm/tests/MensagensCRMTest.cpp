/*
 * Drives the message screen, its recipient dialog, the main screen and the news dialog through
 * their own controls, then checks the captions, the listed rows and the tables behind them. Dialog
 * answers are queued before the click that opens the dialog, because the click returns only after
 * the dialog has been answered. The session's user code decides whose messages are listed, so a
 * test plays another person by changing it and opening the list again. The tests count rows
 * without filters, which works because the set-up empties the message and news tables first.
 */
#include "../../shell/tests/ShellTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RegistroForms.h"
#include "core/rules/Mensagem.h"
#include "crm/FormMensagem.h"
#include "crm/FormMensagemPara.h"
#include "crm/RegistroTelasCRM.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollBox.h"
#include "shell/FormNovidades.h"
#include "shell/FormPrincipal.h"
#include "shell/Login.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QTest>

namespace {

// The SQL strings below repeat these codes as plain numbers, so a changed constant needs the same
// change there. Representatives and supervisors must stay at 5000 or above to be caught by the
// clean-up deletes.
constexpr int Empresa = 5001;
constexpr int Ana = 5401;   // the logged user, sender
constexpr int Bruno = 5402; // user and representative
constexpr int Carla = 5403; // supervisor
constexpr int Davi = 5404;  // inactive representative

// Bruno is both user and representative, Carla is a supervisor and Davi is inactive, so one set of
// people covers duplicates, kinds and exclusion.
class MensagensCRMTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // Rows that point at others go first: mens_para before mensagem, novusu before novidades.
        // The message and news tables are emptied whole, while supervisor and rca lose only the
        // test range.
        for (const char *sql :
             {"delete from mens_para", "delete from mensagem", "delete from novusu",
              "delete from novidades", "delete from supervisor where sup_parcod >= 5000",
              "delete from rca where rcaparcod >= 5000"})
            Outro().Execute(QString::fromLatin1(sql));
        ShellTest::SetUp();
        // Clearing comes before RegistrarTelasCRM at the end of this method; the other way round,
        // the CRM screens would be dropped again.
        LimpaRegistroTelas();
        LiberaListaForms(ListaFormsAbertos);
        InsereEmpresa(Empresa, QStringLiteral("ALFA DISTRIBUIDORA"));
        InsereUsuario(Ana, QStringLiteral("ana"), QStringLiteral("1"), {Empresa});
        InsereUsuario(Bruno, QStringLiteral("bruno"), QStringLiteral("1"), {Empresa});
        // The updates need the par rows that InsereUsuario has just made. Bruno's code also goes
        // into rca, which is what lists him twice among the recipients.
        for (const char *sql :
             {"update par set parfan = 'Ana' where parcod = 5401",
              "update par set parfan = 'Bruno' where parcod = 5402",
              "insert into par (parcod, pardes, parfan) values (5403, 'CARLA S', 'Carla'), "
              "(5404, 'DAVI R', 'Davi')",
              "update par set parsit = 'I' where parcod = 5404",
              "insert into supervisor values (5403)",
              "insert into rca (rcaparcod) values (5402), (5404)"})
            Outro().Execute(QString::fromLatin1(sql));
        DefineEmpresaSessao(Empresa);
        Outro().Execute(
            QStringLiteral("insert into usuonline values (:0, :1, '10.0.0.7', now(), :2)"),
            VarArrayOf({Variant(Empresa), Variant(Ana), Variant(EstacaoSessao())}));
        // Tests that switch person change only the code; the login stays "ana", the lower-case
        // form seen in the news greeting.
        Sessao.CodigoUsuario = Ana;
        Sessao.Login = QStringLiteral("ana");
        RegistrarTelasCRM();
    }

    void TearDown() override
    {
        // A test that opened neither form deletes a null pointer here, which C++ allows.
        delete FormMensagem.data();
        delete principal.data();
        // Qt holds deleteLater requests until an event loop runs. Sending them now destroys closed
        // forms before the form list and the base fixture are taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        ShellTest::TearDown();
    }

    // Opens the screen by its menu form name, as the menu would, and returns the global instance.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    TFormMensagem &Abre()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmensagem")));
        EXPECT_FALSE(FormMensagem.isNull());
        return *FormMensagem;
    }

    // Queues one answer and must be called before the click that asks. The lambda copies its
    // arguments because it runs after this function has returned. A part of the dialog's text is
    // enough to match, and an answer never used shows up in PendingAnswers().
    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    // The new message typed: its recipients' codes as lines of MemoParaCod, the subject and the
    // third line only.
    static void Escreve(TFormMensagem &f, const QString &codigos, const QString &assunto,
                        const QString &texto3)
    {
        f.PageControl1->SetActivePage(f.TabSheetNova);
        // The codes go straight into the memo without the recipient dialog, so the names in
        // MemoPara are not filled; sending works from the codes alone.
        f.MemoParaCod->SetText(codigos);
        f.EditAssunto->SetText(assunto);
        f.EditTexto3->SetText(texto3);
    }

    // Reads a column in list order and leaves the dataset at its end. A caller that needs a
    // current row must move back to one, as the tests do with First() or Last().
    static QStringList Coluna(TDataSet *q, const char *campo)
    {
        QStringList valores;
        for (q->First(); !q->Eof(); q->Next())
            valores << q->FieldByName(QString::fromLatin1(campo)).AsString();
        return valores;
    }

    // Dropping CR makes both line endings compare equal. An empty memo gives one empty string, not
    // an empty list.
    static QStringList Linhas(TMemo *memo)
    {
        return memo->Text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    }

    // Sends without the screen, so no confirmation has to be queued. The text is the subject in
    // lower case, in the first line only.
    static void Envia(int remetente, int destinatario, const QString &assunto)
    {
        TMensagem m(assunto, remetente);
        m.SetTexto(1, assunto.toLower());
        m.AdicionarDestinatario(destinatario);
        m.Enviar();
    }

    TScriptedDialogs dialogs;
    // A QPointer turns null when the form is destroyed, so the delete in TearDown cannot hit it
    // twice.
    QPointer<TFormPrincipal> principal;
};

// As a user: the recipients chosen in "Destinatários" (every kind when none is ticked, only
// the ticked kinds otherwise, inactive people never), the same person as representative and
// as user sent one row; only the third line written; the message read by one recipient, which
// the sender sees on the sent page.
TEST_F(MensagensCRMTest, EnviadaADoisELidaPorUm)
{
    TFormMensagem &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Mensagem")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("MENSAGEM [v21.05.24.1]"));
    EXPECT_FALSE(f.BtnExcluirEnviada->Enabled());
    f.PageControl1->SetActivePage(f.TabSheetNova);

    dialogs.AnswerForm("TFormMensagemPara", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormMensagemPara &>(form);
        EXPECT_EQ(d.Caption(), QStringLiteral("Destinatários"));
        // Our people only (the database has users of its own).
        const auto nossos = [&d](const char *campo) {
            // The filter keeps codes from 5401 up, Davi's 5404 included, so his absence from the
            // lists below comes from the dialog and not from this helper.
            QStringList valores;
            for (d.QueryPara->First(); !d.QueryPara->Eof(); d.QueryPara->Next())
                if (d.QueryPara->FieldByName(QStringLiteral("codigo")).AsInteger() > Ana - 1)
                    valores << d.QueryPara->FieldByName(QString::fromLatin1(campo)).AsString();
            return valores;
        };
        d.CheckBoxSupervisor->SetChecked(true);
        d.BtnSelecionar->Click();
        EXPECT_EQ(nossos("nome"), QStringList{"Carla"});
        // The kind is checked over every row, not only our people, since no other kind may slip
        // in; the set folds repeated values into one.
        const QStringList tipos = Coluna(d.QueryPara, "tipo");
        EXPECT_EQ(QSet<QString>(tipos.begin(), tipos.end()), QSet<QString>{"SUP"});
        d.CheckBoxSupervisor->SetChecked(false);
        d.BtnSelecionar->Click();
        // Rows come by kind and then by name: Bruno as RCA, Carla as SUP, then Ana and Bruno as
        // USU.
        EXPECT_EQ(nossos("tipo"), (QStringList{"RCA", "SUP", "USU", "USU"}));
        EXPECT_EQ(nossos("nome"), (QStringList{"Bruno", "Carla", "Ana", "Bruno"}));
        // The "X" title marks every row, and clears them when all are marked.
        d.DBGridParaTitleClick(d.DBGridPara->Columns()[0]);
        EXPECT_FALSE(Coluna(d.QueryPara, "marca").contains(QStringLiteral(" ")));
        // This second click also prepares the next step: the double clicks must start with no row
        // marked, or everyone would be a recipient.
        d.DBGridParaTitleClick(d.DBGridPara->Columns()[0]);
        EXPECT_FALSE(Coluna(d.QueryPara, "marca").contains(QStringLiteral("X")));
        // Bruno as representative and as user, and Carla, by double clicks.
        for (d.QueryPara->First(); !d.QueryPara->Eof(); d.QueryPara->Next()) {
            // Bruno's code matches on two rows and Carla's on one, so three rows are
            // double-clicked, each while it is the current one.
            const int codigo = d.QueryPara->FieldByName(QStringLiteral("codigo")).AsInteger();
            if (codigo == Bruno || codigo == Carla)
                d.DBGridParaDblClick(d.DBGridPara);
        }
        d.BtnIncluir->Click();
        return mrNone;
    });
    f.BtnPara->Click();
    // The dialog keeps the duplicate, in list order; it is dropped only on sending.
    EXPECT_EQ(f.MemoPara->Text(), QStringLiteral("Bruno;Carla;Bruno"));
    EXPECT_EQ(Linhas(f.MemoParaCod), (QStringList{"5402", "5403", "5402"}));

    f.EditAssunto->SetText(QStringLiteral("Reunião"));
    f.EditTexto3->SetText(QStringLiteral("Às 10h"));
    Responde(QStringLiteral("Deseja realmente Enviar esta mensagem?"), mrYes);
    f.BtnEnviar->Click();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from mensagem where mens_de = 5401")), 1);
    // The codes 5402, 5403, 5402 become two rows. The order inside string_agg keeps the joined
    // text the same whatever order the rows are read in.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(menspara_para::text, ',' order by "
                                   "menspara_para) from mens_para"))
                  .AsString(),
              QStringLiteral("5402,5403"));
    EXPECT_TRUE(f.MemoParaCod->Text().isEmpty());
    EXPECT_TRUE(f.EditAssunto->Text().isEmpty());
    EXPECT_TRUE(f.EditTexto3->Text().isEmpty());

    // Bruno reads it: the text shows the two empty lines as blanks.
    Sessao.CodigoUsuario = Bruno;
    f.PageControl1->SetActivePage(f.TabSheetRecebidas);
    // The form was opened while Ana was the user, so the list has to be opened again to become
    // Bruno's.
    f.AbreRecebidas();
    EXPECT_EQ(Coluna(f.QueryRecebida, "de"), QStringList{"Ana"});
    // The comparison is exact: two blanks before the written line and two after it, so trimming
    // the text would fail here.
    EXPECT_EQ(f.MemoRecebidaTexto->Text(), QStringLiteral("  Às 10h  "));
    EXPECT_EQ(f.MemoRecebidaPara->Text(), QStringLiteral("bruno; carla"));

    // Ana sees who read it.
    Sessao.CodigoUsuario = Ana;
    f.PageControl1->SetActivePage(f.TabSheetEnviadas);
    f.AbreEnviadas();
    // The sent page has one row per recipient, which lets each carry its own reading time: set for
    // Bruno, null for Carla.
    EXPECT_EQ(Coluna(f.QueryEnviadas, "para"), (QStringList{"Bruno", "Carla"}));
    f.QueryEnviadas->First();
    EXPECT_FALSE(f.QueryEnviadas->FieldByName(QStringLiteral("menspara_dtreceb")).IsNull());
    f.QueryEnviadas->Next();
    EXPECT_TRUE(f.QueryEnviadas->FieldByName(QStringLiteral("menspara_dtreceb")).IsNull());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("crm-mensagem"));
}

// Each refusal writes nothing; a recipient line that is not a positive code is skipped.
TEST_F(MensagensCRMTest, RecusasDoEnvio)
{
    TFormMensagem &f = Abre();
    struct Caso
    {
        const char *codigos;
        const char *assunto;
        const char *texto;
        const char *mensagem;
    };
    // In the second case "abc" is no number and 0 and -5 are not positive, so no recipient is left
    // and the refusal is the one for an empty list. The last two show that blanks alone count as
    // empty.
    const Caso casos[] = {
        {"", "Aviso", "texto", "Informe o destinário!"},
        {"abc\n0\n-5", "Aviso", "texto", "Informe o destinário!"},
        {"5402", "   ", "texto", "Informe o assunto!"},
        {"5402", "Aviso", "  ", "Informe o texto da mensagem!"},
    };
    for (const Caso &caso : casos) {
        // All three fields are written again on each pass, so what a refusal left on the form
        // cannot affect the next case.
        Escreve(f, QString::fromUtf8(caso.codigos), QString::fromUtf8(caso.assunto),
                QString::fromUtf8(caso.texto));
        Responde(QString::fromUtf8(caso.mensagem));
        f.BtnEnviar->Click();
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from mensagem")), 0) << caso.mensagem;
    }

    // Not confirmed: nothing sent, what was typed stays.
    Escreve(f, QStringLiteral("abc\n5403"), QStringLiteral("Aviso"), QStringLiteral("texto"));
    // The line "abc" is skipped without a message because 5403 beside it is valid, so the question
    // is reached.
    Responde(QStringLiteral("Deseja realmente Enviar esta mensagem?"), mrNo);
    f.BtnEnviar->Click();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from mensagem")), 0);
    EXPECT_EQ(f.EditAssunto->Text(), QStringLiteral("Aviso"));

    // Nothing is typed again: the fields kept after the "no" are what gets sent, to 5403 alone.
    Responde(QStringLiteral("Deseja realmente Enviar esta mensagem?"), mrYes);
    f.BtnEnviar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(menspara_para::text, ',') from mens_para"))
                  .AsString(),
              QStringLiteral("5403"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The received list newest first: opening marks only the first listed message read, the other
// stays unread until it becomes the current row; a deleted message leaves the recipient's list
// and stays on the sender's page.
TEST_F(MensagensCRMTest, LeituraEExclusaoRecebidas)
{
    // Both messages are sent before the screen opens, because opening loads the list and marks its
    // first row read.
    Envia(Bruno, Ana, QStringLiteral("PRIMEIRA"));
    Envia(Bruno, Ana, QStringLiteral("SEGUNDA"));
    // Asks the database rather than the screen's dataset, so it sees what was really stored. It
    // relies on each subject being used once, with a single recipient.
    const auto lida = [this](const char *assunto) {
        return Valor(QStringLiteral("select menspara_dtreceb is not null from mens_para join "
                                    "mensagem on mens_cod = menspara_mens_cod where mens_assunto "
                                    "= :0"),
                     Variant(QString::fromLatin1(assunto)))
            .AsBoolean();
    };

    TFormMensagem &f = Abre();
    EXPECT_EQ(f.QueryRecebida->FieldByName(QStringLiteral("mens_assunto")).AsString(),
              QStringLiteral("SEGUNDA"));
    EXPECT_TRUE(lida("SEGUNDA"));
    EXPECT_FALSE(lida("PRIMEIRA"));
    f.QueryRecebida->Next();
    EXPECT_TRUE(lida("PRIMEIRA"));
    EXPECT_EQ(f.QueryRecebida->FieldByName(QStringLiteral("mens_assunto")).AsString(),
              QStringLiteral("PRIMEIRA"));
    // Walking the list here changes no reading mark, as both messages were already read above.
    EXPECT_EQ(Coluna(f.QueryRecebida, "mens_assunto"), (QStringList{"SEGUNDA", "PRIMEIRA"}));
    // Coluna left the dataset at its end; this makes PRIMEIRA the current row, the one the delete
    // button acts on.
    f.QueryRecebida->Last();

    Responde(QStringLiteral("Deseja realmente excluir esta mensagem?"), mrYes);
    f.BtnExcluirRecebida->Click();
    EXPECT_EQ(Coluna(f.QueryRecebida, "mens_assunto"), QStringList{"SEGUNDA"});
    // The delete must not leave a transaction open on the shared connection.
    EXPECT_FALSE(dbvux().InTransaction());

    Sessao.CodigoUsuario = Bruno;
    f.AbreEnviadas();
    EXPECT_EQ(Coluna(f.QueryEnviadas, "mens_assunto"), (QStringList{"SEGUNDA", "PRIMEIRA"}));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The main screen's "Acessar Caixa de Entrada" opens the message screen; closing it counts the
// user's unread messages on the main screen at once.
TEST_F(MensagensCRMTest, FecharContaAsNovasMensagens)
{
    principal = CreateForm<TFormPrincipal>();
    EXPECT_EQ(principal->LabelMensagens->Caption(),
              QStringLiteral("Não há mensagens novas pra você."));
    // "Acessar Caixa de Entrada" opens the message screen.
    principal->Label3Click(principal);
    ASSERT_FALSE(FormMensagem.isNull());
    TFormMensagem &f = *FormMensagem;
    // Ana is among her own recipients, which gives her one unread message; the copy for Bruno must
    // not be counted for her.
    Escreve(f, QStringLiteral("5401\n5402"), QStringLiteral("Lembrete"), QStringLiteral("ligar"));
    Responde(QStringLiteral("Deseja realmente Enviar esta mensagem?"), mrYes);
    f.BtnEnviar->Click();
    // Sending alone does not refresh the count; the caption changes only after the close below.
    EXPECT_EQ(principal->LabelMensagens->Caption(),
              QStringLiteral("Não há mensagens novas pra você."));
    f.Close();
    EXPECT_EQ(principal->LabelMensagens->Caption(), QStringLiteral("Há 1 nova mensagem pra você."));
}

// The system's news notes on the main screen: "X - Fechar" with the box unticked and Esc with it
// ticked leave the note pending and its panel; "X - Fechar" with the box ticked takes both away.
// The dialog greets the user; an unknown code shows an empty text line.
TEST_F(MensagensCRMTest, NovidadesDoSistema)
{
    // The note and its pending row for Ana must exist before the main screen is created, or the
    // panel looked up below would not be there.
    Outro().Execute(QStringLiteral("insert into novidades values (1, 'Nova tela de mensagens.')"));
    Outro().Execute(QStringLiteral("insert into novusu values (1, 5401)"));
    principal = CreateForm<TFormPrincipal>();
    principal->Show();
    QWidget *caixa = principal->ScrollBoxNovidades->ClientWidget();
    // The panel is looked up by name each time instead of being kept, since closing the note can
    // destroy it; a null result means it is gone.
    const auto painel = [caixa] {
        return caixa->findChild<TPanel *>(QStringLiteral("panel_nov_1"));
    };
    ASSERT_NE(painel(), nullptr);
    EXPECT_TRUE(principal->GroupBoxNovidade->Visible());

    struct Caso
    {
        bool marcado;
        bool esc;
        bool resta;
    };
    // The order matters: the first two cases leave the note pending for the next, and only the
    // last removes it.
    const Caso casos[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const Caso &caso : casos) {
        dialogs.AnswerForm("TFormNovidades", [caso](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormNovidades &>(form);
            // Only the first three lines are compared: greeting, blank line and note text.
            EXPECT_EQ(
                d.MemoNovidade->Text().remove(QLatin1Char('\r')).split(QLatin1Char('\n')).mid(0, 3),
                (QStringList{"Olá ana!", "", "Nova tela de mensagens."}));
            d.CheckBoxNaoMostrar->SetChecked(caso.marcado);
            if (caso.esc) {
                int tecla = VK_ESCAPE;
                d.FormKeyDown(&d, tecla, TShiftState());
            } else {
                d.LabelFechar->Click();
            }
            return mrNone;
        });
        principal->abreNovidadeClick(painel());
        // The stored row and the panel must agree after each case, so a panel removed without its
        // row, or the reverse, fails.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from novusu")), caso.resta ? 1 : 0);
        EXPECT_EQ(painel() != nullptr, caso.resta);
    }
    // With its last note gone, the whole group is hidden as well.
    EXPECT_FALSE(principal->GroupBoxNovidade->Visible());

    // This dialog is filled by calling FormShow directly, with the code set beforehand. Code 99
    // has no note, so only the greeting, the blank line and an empty line remain.
    TFormNovidades desconhecida;
    desconhecida.CodigoNovidade = 99;
    desconhecida.FormShow(&desconhecida);
    EXPECT_EQ(desconhecida.MemoNovidade->Text().remove(QLatin1Char('\r')),
              QStringLiteral("Olá ana!\n\n"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The same object is filled again with the existing note, so that the saved image shows a
    // text.
    desconhecida.CodigoNovidade = 1;
    Outro().Execute(QStringLiteral("update novidades set novdes = 'Nova tela de mensagens.'"));
    desconhecida.FormShow(&desconhecida);
    GuardaImagemTela(desconhecida, QStringLiteral("crm-novidades"));
}

} // namespace
