/*
 * Checks the comment rules, the next-visit dialog and the visit sheet against the test database,
 * comparing both what the screens show and what the rows hold. The fixture creates visit 90 before
 * each test and removes it with its comments afterwards. Dialogs are answered by scripted
 * handlers, which must be queued before the action that opens the dialog; they also collect the
 * message texts, so the tests can check which messages came and in what order. Two tests play the
 * same visit as different users by changing the session's login or the user code passed.
 */
#include "crm/visitas/ComentariosVisita.h"
#include "core/forms/FormMens.h"
#include "crm/visitas/FrmAddVisita.h"
#include "crm/visitas/FrmManVisitasVisu.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "testsupport/ImagemTela.h"

namespace {

// Comments of visit 90 (client 23, its last visit); the visit and its comments go afterwards.
class ComentariosVisitaTest : public ConsultaVisitasTest
{
protected:
    // The visit is inserted before the client is made to point to it.
    void SetUp() override
    {
        ConsultaVisitasTest::SetUp();
        ExecutaSQL(QStringLiteral(
            "insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, "
            "visitas_cod_vendedor) values (90, 23, '2026-05-01 09:00', 10)"));
        ExecutaSQL(QStringLiteral("update cli set cli_id_ult_visita = 90 where cliparcod = 23"));
    }

    // Undone in the reverse direction: the client's reference first, then the comments, then the
    // visit they belong to. When a test has already deleted the visit, the statements simply touch
    // no row.
    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("update cli set cli_id_ult_visita = null where cliparcod = 23"));
        ExecutaSQL(QStringLiteral("delete from visita_comentario where vc_visitas_cod = 90"));
        ExecutaSQL(QStringLiteral("delete from visitas where visitas_cod = 90"));
    }

    // The comment as author:lido:answerer:answered?:comment/answer.
    static QString Comentario(int id)
    {
        // The chain starts with text, so each date test is appended as the word true or false: a
        // comment with a date and no answer yet gives "truefalse". The coalesces are needed
        // because a single null would make the whole string null. An id without a row gives an
        // empty string.
        return Esperado(qPrintable(
            QStringLiteral("select vc_c_usuparcod || ':' || vc_c_lido || ':' || "
                           "coalesce(vc_r_usuparcod::text, '-') || ':' || "
                           "(vc_c_data is not null) || (vc_r_data is not null) || ':' || "
                           "coalesce(vc_comentario, '-') || '/' || coalesce(vc_resposta, '-') "
                           "from visita_comentario where vc_id = %1")
                .arg(id)));
    }

    // Returns the message of the Exception that `acao` throws, or an empty string when it throws
    // none, so that a refusal can be compared like any value.
    static QString Falha(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

} // namespace

// An answer stays in the comment's own row, once: a second answer, and one given by another
// station a moment earlier, are refused with nothing written.
TEST_F(ComentariosVisitaTest, RespostaUnicaNaMesmaChave)
{
    const int id = ComentariosVisita::Inclui(90, 10, QStringLiteral("Ligar antes"));
    // Read as: author 10, not read (N), nobody answered, comment date set and answer date not,
    // then the two texts.
    EXPECT_EQ(Comentario(id), QStringLiteral("10:N:-:truefalse:Ligar antes/-"));
    // Answering also turns the read mark to S, and the author, date and text of the comment stay
    // as they were.
    ComentariosVisita::Responde(id, 11, QStringLiteral("Feito"));
    EXPECT_EQ(Comentario(id), QStringLiteral("10:S:11:truetrue:Ligar antes/Feito"));
    EXPECT_EQ(Falha([&] { ComentariosVisita::Responde(id, 10, QStringLiteral("Outra")); }),
              QStringLiteral("Este comentário já foi respondido."));
    // The row is compared again because the refusal alone would not prove that nothing was
    // written.
    EXPECT_EQ(Comentario(id), QStringLiteral("10:S:11:truetrue:Ligar antes/Feito"));

    // The other station's answer goes in through a separate connection after this one created the
    // comment, so Responde can refuse only by looking at the row as it is now.
    const int segundo = ComentariosVisita::Inclui(90, 10, QStringLiteral("Cobrar"));
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update visita_comentario set vc_c_lido='S',vc_r_usuparcod=11,"
                       "vc_r_data=now(),vc_resposta='Da outra' where vc_id=%1 and vc_c_lido='N'")
            .arg(segundo));
    EXPECT_EQ(Falha([&] { ComentariosVisita::Responde(segundo, 10, QStringLiteral("Minha")); }),
              QStringLiteral("Este comentário já foi respondido."));
    EXPECT_EQ(Comentario(segundo), QStringLiteral("10:S:11:truetrue:Cobrar/Da outra"));
}

// Only the author deletes a comment; deleting the visit takes its comments and clears the
// client's last-visit reference.
TEST_F(ComentariosVisitaTest, ExclusaoDeComentarioEDeVisita)
{
    // Two authors: the first comment tests the refusal, the second is still there when the visit
    // is deleted.
    const int id = ComentariosVisita::Inclui(90, 10, QStringLiteral("A"));
    ComentariosVisita::Inclui(90, 11, QStringLiteral("B"));
    // User 11 wrote a comment on the same visit, yet that gives him no right over the one written
    // by 10.
    EXPECT_EQ(Falha([&] { ComentariosVisita::Exclui(id, 11); }),
              QStringLiteral("Somente o autor pode excluir este comentário."));
    EXPECT_EQ(Comentario(id), QStringLiteral("10:N:-:truefalse:A/-"));
    ComentariosVisita::Exclui(id, 10);
    // An empty string here means that the row is gone.
    EXPECT_EQ(Comentario(id), QString());

    // The comment by 11 still exists at this point, so the count of 0 below shows that it went
    // with the visit.
    ComentariosVisita::ExcluiVisita(90);
    EXPECT_EQ(Esperado("select count(*) from visita_comentario where vc_visitas_cod = 90"),
              QStringLiteral("0"));
    EXPECT_EQ(Esperado("select count(*) from visitas where visitas_cod = 90"), QStringLiteral("0"));
    // The word 'null' tells a cleared reference from a missing client, for which the query would
    // return no row.
    EXPECT_EQ(Esperado("select coalesce(cli_id_ult_visita::text, 'null') from cli "
                       "where cliparcod = 23"),
              QStringLiteral("null"));
}

// The next-visit dialog as the user meets it: today earlier than the server's clock, no type and
// an empty note are each refused with the dialog kept open; a later date with type and note
// closes it, and the caller reads date, type and note.
TEST_F(ComentariosVisitaTest, DialogoDaProximaVisita)
{
    // A fixed clock makes "earlier" and "later" exact; the previous one is kept in `antes` to be
    // put back, since it is shared by the whole program.
    const QDateTime agora(QDate(2026, 6, 10), QTime(14, 30));
    const TRelogioServidor antes = DefineRelogioServidor([agora] { return agora; });
    QStringList mensagens;
    TScriptedDialogs dialogs;
    // This body runs while ShowModal below is active, acting as the user on the open dialog.
    dialogs.AnswerForm(QStringLiteral("TFrmAddVisita"), [&](TForm &form) -> TModalResult {
        auto &d = static_cast<TFrmAddVisita &>(form);
        EXPECT_EQ(d.Caption(), QStringLiteral("AGENDAMENTO DA PRÓXIMA VISITA"));
        // No type is chosen beforehand, so the user has to pick one of the three.
        EXPECT_EQ(d.ComboTipo->ItemIndex(), -1);
        EXPECT_EQ(d.ComboTipo->Items().Count(), 3);
        // One hour back is 13:30 of the same day, so the refusal depends on the time and not only
        // on the date.
        d.DataProVisita->SetDateTime(agora.addSecs(-3600));
        d.ComboTipo->SetItemIndex(1);
        d.BtnOK->click();
        EXPECT_EQ(d.ModalResult(), mrNone);
        // With the date now valid and the type taken away, the second refusal can only be about
        // the type.
        d.DataProVisita->SetDateTime(agora.addDays(1));
        d.ComboTipo->SetItemIndex(-1);
        d.BtnOK->click();
        EXPECT_EQ(d.ModalResult(), mrNone);
        // The third refusal comes from closing the window instead of pressing OK. The type is
        // empty here too, but the message expected is the one about the note.
        d.memoaddobs->setPlainText(QString());
        EXPECT_FALSE(d.CloseQuery());
        d.ComboTipo->SetItemIndex(1);
        d.memoaddobs->setPlainText(QStringLiteral("Levar catálogo"));
        d.BtnOK->click();
        // The script imposes no result of its own: the mrOk that ShowModal returns comes from the
        // last click on BtnOK.
        return mrNone;
    });
    // One answer is queued for each of the three refusals.
    for (int i = 0; i < 3; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) -> TModalResult {
            const QString texto = static_cast<TFormMens &>(mens).DialogText();
            // Keeps what follows the first line break and collapses the white space. Without a
            // line break indexOf gives -1, so mid starts at 0 and the whole text is kept.
            mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
            return mrOk;
        });
    Sessao.Login = QStringLiteral("ana");
    TFrmAddVisita dialogo;
    // The note starts filled in, so the first two refusals concern the date and the type alone.
    dialogo.memoaddobs->setPlainText(QStringLiteral("inicial"));
    EXPECT_EQ(dialogo.ShowModal(), mrOk);
    // Restored before the checks, so that their outcome does not matter to the clock.
    DefineRelogioServidor(antes);
    EXPECT_EQ(
        mensagens,
        QStringList({QStringLiteral("A Data da próxima visita não pode ser anterior a data atual."),
                     QStringLiteral("Escolha o tipo da visita."),
                     QStringLiteral("Informe a Observação para o agendamento da visita.")}));
    // The date kept is the accepted one, 2026-06-11 14:30, and the second item of the combo stands
    // for "R".
    EXPECT_EQ(dialogo.DataHora(), agora.addDays(1));
    EXPECT_EQ(dialogo.Tipo(), QStringLiteral("R"));
    EXPECT_EQ(dialogo.Observacao(), QStringLiteral("Levar catálogo"));
}

// The sheet as the users meet it: the manager opens visit 90 ("I" shown as "Interna"), corrects
// only its date (the nature stays "I", the empty type stays NULL) and writes a comment; the
// seller opens it to answer: "Responder" only on the unanswered comment, the answer kept under
// the comment's own key; only the author may delete it; the manager deletes the visit.
TEST_F(ComentariosVisitaTest, FolhaDaVisitaComoUsuario)
{
    // The type is left null on purpose, to see later that saving the sheet does not fill it.
    ExecutaSQL(QStringLiteral("update visitas set visitas_nat = 'I', visitas_obs = 'Levar tabela' "
                              "where visitas_cod = 90"));
    // The logins are tied to sellers 10 and 11, the codes that later appear as author and
    // answerer.
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, usufunparcod) values ('gerente', 10), "
                              "('vend2', 11)"));
    QStringList mensagens;
    // Queues one answer to a message box. `r` is captured by value because the handler runs after
    // this helper has returned.
    auto mensagem = [&](TScriptedDialogs &d, TModalResult r) {
        d.AnswerForm(QStringLiteral("TFormMens"), [&mensagens, r](TForm &mens) -> TModalResult {
            const QString texto = static_cast<TFormMens &>(mens).DialogText();
            mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
            return r;
        });
    };
    Sessao.Login = QStringLiteral("gerente");
    {
        TFrmManVisitasVisu f;
        // The rights are set before Carrega, here and in the other blocks that use them.
        f.PodeAlterar = f.PodeExcluir = true;
        f.Carrega(90, QStringLiteral("G"));
        EXPECT_EQ(f.Caption(), QStringLiteral("Visita"));
        EXPECT_EQ(f.ComboNat->Text(), QStringLiteral("Interna"));
        EXPECT_EQ(f.ComboTipo->ItemIndex(), -1);
        EXPECT_EQ(f.MemoTexto->Text(), QStringLiteral("Levar tabela"));
        EXPECT_EQ(f.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 0")); // no order
        EXPECT_TRUE(f.MemoObsNF->Text().isEmpty());
        // The sheet opens for reading; the combos are enabled only after "Alterar".
        EXPECT_FALSE(f.ComboNat->isEnabled());
        EXPECT_TRUE(f.BtnIncluirCom->isEnabled());
        EXPECT_FALSE(f.BtnExcluirCom->isEnabled()); // no comment yet
        f.BtnAlterar->click();
        EXPECT_TRUE(f.ComboNat->isEnabled());
        // While the visit is being edited it cannot be deleted.
        EXPECT_FALSE(f.BtnExcluir->isEnabled());
        // The date is changed through the dataset, without touching the combos, so whatever
        // happens to nature and type is the doing of the save itself.
        f.QVisita->FieldByName(QStringLiteral("visitas_data_agendamento"))
            .SetValue(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
        f.BtnGravar->click();
        EXPECT_FALSE(f.BtnGravar->isEnabled());
        // "-I02 10" is the null type shown as "-", the nature "I", then day 02 and hour 10. An
        // empty string saved as the type would lose the dash, and a saved caption would show
        // "Interna".
        EXPECT_EQ(Esperado("select coalesce(visitas_tipo, '-') || visitas_nat || "
                           "to_char(visitas_data_agendamento, 'DD HH24') from visitas "
                           "where visitas_cod = 90"),
                  QStringLiteral("-I02 10"));

        // Writing a comment does not need the visit to be in edit mode; the memo opens for typing
        // and is read-only again after saving.
        f.BtnIncluirCom->click();
        EXPECT_FALSE(f.MemoComentario->ReadOnly());
        f.MemoComentario->setPlainText(QStringLiteral("Cliente pediu retorno"));
        f.BtnGravarCom->click();
        EXPECT_TRUE(f.MemoComentario->ReadOnly());
        EXPECT_EQ(f.LabelcDe->Caption(), QStringLiteral("De: VENDEDOR UM"));
        EXPECT_TRUE(f.BtnExcluirCom->isEnabled()); // the author
        GuardaImagemTela(f, QStringLiteral("crm-folha-visita"));
    }
    // The sheet does not hand out the id, so it is read from the table, where visit 90 has just
    // this comment.
    const int id =
        Esperado("select max(vc_id) from visita_comentario where vc_visitas_cod = 90").toInt();

    Sessao.Login = QStringLiteral("vend2");
    {
        // Neither right is granted this time, as opposed to the manager's sheet.
        TFrmManVisitasVisu f;
        f.Carrega(90, QStringLiteral("V"));
        EXPECT_EQ(f.BtnIncluirCom->Caption(), QStringLiteral("Responder"));
        EXPECT_FALSE(f.BtnAlterar->isVisible());
        EXPECT_EQ(f.MemoComentario->Text(), QStringLiteral("Cliente pediu retorno"));
        EXPECT_TRUE(f.BtnIncluirCom->isEnabled());
        EXPECT_FALSE(f.BtnExcluirCom->isEnabled()); // not the author
        f.BtnIncluirCom->click();
        f.MemoResposta->setPlainText(QStringLiteral("Retorno marcado"));
        f.BtnGravarCom->click();
        // The same vc_id shows that the answer went into the comment's row and not into a new one.
        EXPECT_EQ(f.QComentario->FieldByName(QStringLiteral("vc_id")).AsInteger(), id);
        EXPECT_EQ(f.LabelrDe->Caption(), QStringLiteral("De: VENDEDOR DOIS"));
        EXPECT_FALSE(f.BtnIncluirCom->isEnabled()); // answered
    }
    EXPECT_EQ(Comentario(id),
              QStringLiteral("10:S:11:truetrue:Cliente pediu retorno/Retorno marcado"));

    Sessao.Login = QStringLiteral("gerente");
    {
        TScriptedDialogs dialogs;
        TFrmManVisitasVisu f;
        f.PodeAlterar = f.PodeExcluir = true;
        f.Carrega(90, QStringLiteral("G"));
        // Queued before the click, because the question opens during the click.
        mensagem(dialogs, mrYes);
        f.BtnExcluir->click();
        EXPECT_EQ(mensagens.takeLast(),
                  QStringLiteral("Tem certeza que deseja excluir esta visita?"));
    }
    EXPECT_EQ(Esperado("select count(*) from visitas where visitas_cod = 90"), QStringLiteral("0"));
    // The fixture's TearDown does not cover the users, so the test removes the two it inserted.
    ExecutaSQL(QStringLiteral("delete from usu where usulogin in ('gerente', 'vend2')"));
}

// Esc first ends a comment being written, then asks before dropping a visit being edited (the
// combos come back as read), and closes the sheet only when nothing is being edited; closing
// the window while editing asks the same.
TEST_F(ComentariosVisitaTest, EscNaFolha)
{
    ExecutaSQL(QStringLiteral("update visitas set visitas_nat = 'E' where visitas_cod = 90"));
    QStringList mensagens;
    TScriptedDialogs dialogs;
    TFrmManVisitasVisu f;
    f.PodeAlterar = true;
    f.Carrega(90, QStringLiteral("G"));
    f.BtnAlterar->click();
    // Changes the combo so that the cancel further down has something to undo.
    f.ComboNat->SetItemIndex(0);
    // Both edits are now open at once, the visit's and the comment's, which is what lets the first
    // Esc show its order.
    f.BtnIncluirCom->click();
    int tecla = VK_ESCAPE;
    // No answer has been queued yet: this Esc must end the comment without asking, and leave the
    // visit in edit mode.
    f.FormKeyDown(&f, tecla, {});
    EXPECT_EQ(f.EscrevendoComentario(), 0);
    EXPECT_TRUE(f.EditandoVisita());
    // Four answers in order of use: no and yes for the two Esc presses, then no and yes for the
    // two attempts to close.
    for (TModalResult r : {mrNo, mrYes, mrNo, mrYes})
        dialogs.AnswerForm(
            QStringLiteral("TFormMens"), [&mensagens, r](TForm &mens) -> TModalResult {
                const QString texto = static_cast<TFormMens &>(mens).DialogText();
                mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
                return r;
            });
    // The key is set again before each call because the handler receives it as a variable that it
    // may change.
    tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_TRUE(f.EditandoVisita());
    tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_FALSE(f.EditandoVisita());
    // The combo shows the stored nature again, not the item picked during the edit.
    EXPECT_EQ(f.ComboNat->Text(), QStringLiteral("Externa"));
    // Closing the window asks the same while the visit is edited.
    f.BtnAlterar->click();
    // Answering no keeps the window open and the edit alive; answering yes below lets it close and
    // ends the edit.
    EXPECT_FALSE(f.CloseQuery());
    EXPECT_TRUE(f.EditandoVisita());
    EXPECT_TRUE(f.CloseQuery());
    EXPECT_FALSE(f.EditandoVisita());
    // Exactly four questions: the Esc that ended the comment added none.
    EXPECT_EQ(
        mensagens,
        QStringList(4, QStringLiteral("Deseja realmente cancelar a alteração desta visita?")));
    // The cancelled change did not reach the table.
    EXPECT_EQ(Esperado("select visitas_nat from visitas where visitas_cod = 90"),
              QStringLiteral("E"));
}
