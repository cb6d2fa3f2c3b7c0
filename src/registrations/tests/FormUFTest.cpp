/*
 * Drives the screen of states (table uf) against the test database: opening, listing, search,
 * insertion, alteration, deletion and the country lookup. The row lives in the query QUF of the
 * module reached through DMUF(), while the message in ufmen is edited in a memo and must be saved,
 * refused or discarded together with the row. Busca loads a state by its key, Digita types as a
 * user, and Coluna reads the stored value, so screen and table are compared separately. Saves are
 * made to fail by the screen's rules, a duplicate key, a trigger and a second connection.
 */
#include "registrations/FormUF.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMUF.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormUFTest : public ::testing::Test
{
protected:
    // The connection is made once for the whole suite; the data is put back by SetUp before each
    // test.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Brazil and its states come with the database; the tests add a neighbour.
        ExecutaSQL(QStringLiteral("delete from mun"));
        // Rows go from the dependent side up: municipalities, then states, then countries.
        ExecutaSQL(QStringLiteral("delete from uf where ufpaiscod <> 1"));
        ExecutaSQL(QStringLiteral("delete from pais where paiscod <> 1"));
        // Clears what earlier tests wrote in these two columns; the insertion test, for one,
        // expects the message of BA to be empty.
        ExecutaSQL(QStringLiteral("update uf set ufmen = null, ufie = null"));
        // Country 2 is the neighbour that may receive new states. Country 3 carries IBGE code 55
        // and exists to be left out by the lookup.
        ExecutaSQL(QStringLiteral("insert into pais (paiscod, paisdes, paiscodibge, paiscontcod) "
                                  "values (2, 'ARGENTINA', 639, 1), (3, 'PAIS DO DDI', 55, 1)"));
    }

    void TearDown() override
    {
        // A test may finish with the screen open and even in edit, so the form is deleted
        // directly. The pointer is null when the test closed the screen itself.
        if (FormUF)
            delete FormUF.data();
        EncerraTelasTeste();
    }

    TFormUF &AbreTela() { return AbreTelaAtiva(QStringLiteral("formuf"), FormUF); }

    // Loads a state without going through the search dialog. The query is closed first because a
    // new parameter value takes effect when it is opened; an unknown key leaves it empty.
    static void Busca(TFormUF &f, const QString &sigla)
    {
        TQuery *q = f.DMUF()->QUF;
        q->Close();
        q->Params()[0].SetValue(Variant(sigla));
        q->Open();
    }

    // Selecting all makes the typed text replace the old one. For a widget that is not a
    // TCustomEdit the cast gives null and the text is just typed where the cursor is.
    static void Digita(QWidget *edit, const QString &texto)
    {
        edit->setFocus();
        if (auto *e = dynamic_cast<TCustomEdit *>(edit))
            e->SelectAll();
        TypeText(edit, texto);
    }

    // A column of the state, "(nenhum)" when the state does not exist.
    static QString Coluna(const QString &sigla, const QString &coluna)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text, and this list
        // says which names are expected. The check records a failure but does not stop the query.
        static const QStringList permitidas = {"ufdes", "ufmen", "ufie", "ufpaiscod"};
        EXPECT_TRUE(permitidas.contains(coluna));
        // The inner coalesce turns a null column into an empty text and the outer one answers for
        // a missing row, so "no value" and "no state" stay distinct.
        return VarToStr(
            RetornaValorSQL(QStringLiteral("select coalesce((select coalesce(%1::text, '') from uf "
                                           "where ufsigla = :0), '(nenhum)')")
                                .arg(coluna),
                            Variant(sigla)));
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own queue
    // of answers.
    TScriptedDialogs dialogs;
};

TEST_F(FormUFTest, TelaAbertaPeloMenuListaEBusca)
{
    TFormUF &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Estados")));
    EXPECT_EQ(f.PageControl1->ActivePage()->Caption(), QStringLiteral("Estados"));
    EXPECT_TRUE(f.DMUF()->objectName().isEmpty());
    EXPECT_TRUE(f.DMUF()->QUF->IsEmpty());
    // Browsing: the list buttons are off and the message cannot be typed.
    EXPECT_FALSE(f.bbPais->Enabled());
    EXPECT_FALSE(f.bbReg->Enabled());
    EXPECT_TRUE(f.MemoMensagem->isReadOnly());

    // The listing: every state by name.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        // The handler runs while the listing is open, inside the click below. Casting to a
        // reference throws if another kind of form appears, instead of going on with a null
        // pointer.
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Estados"));
        QStringList linhas;
        // Reads the listing's own query, joining code and name as "AC ACRE".
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        // These are Brazil's 27 states, as SetUp removed the others. AP in third place shows the
        // order is by name: AMAPA comes before AMAZONAS, while by code AM would precede AP.
        EXPECT_EQ(linhas.size(), 27);
        EXPECT_EQ(linhas.mid(0, 3), QStringList({"AC ACRE", "AL ALAGOAS", "AP AMAPA"}));
        EXPECT_EQ(linhas.last(), QStringLiteral("TO TOCANTINS"));
        return mrCancel;
    });
    f.tbListagem->Click();

    // The search by name shows the chosen state with its country, region and message.
    ExecutaSQL(QStringLiteral("update uf set ufmen = 'LINHA 1' || chr(13) || chr(10) || "
                              "'LINHA 2' where ufsigla = 'SP'"));
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // The search is used as from the keyboard: the grid is placed on SP and receives Enter.
        // The choice is made by that key, so the handler itself returns mrNone.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("ufsigla"), Variant("SP")));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.DBEditUFDes->Text(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(f.EditPaisDes->Text(), QStringLiteral("BRASIL"));
    EXPECT_EQ(f.EditRegDes->Text(), QStringLiteral("SUDESTE"));
    // The pair chr(13), chr(10) counts as one line break: two lines, not three, and the text comes
    // back with the same pair.
    EXPECT_EQ(f.MemoMensagem->Lines().Count(), 2);
    EXPECT_EQ(f.MemoMensagem->Text(), QStringLiteral("LINHA 1\r\nLINHA 2"));
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditUFCodIBGE);

    f.tbSair->Click();
    // The form's deletion is only posted when it closes; it has to be delivered here before the
    // pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormUF.isNull());
}

// A new state of Brazil is refused; one of another country is saved with its message. The
// edits keep to their kinds of character.
TEST_F(FormUFTest, InclusaoRecusaEstadoDoBrasil)
{
    TFormUF &f = AbreTela();
    TQuery *q = f.DMUF()->QUF;

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("ufsigla")).AsString().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditUFCodIBGE);
    EXPECT_TRUE(f.bbPais->Enabled());
    EXPECT_TRUE(f.bbReg->Enabled());
    EXPECT_FALSE(f.MemoMensagem->isReadOnly());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));

    struct Caso
    {
        QWidget *edit;
        const char *digitado;
        const char *gravado;
    };
    // The digit in "b1a" is dropped and the rest upper-cased to BA. "9x87" loses its letter and
    // stops at two digits, 98. The name loses hyphen and digit but keeps the space, hence the
    // trailing one. The last edit takes letters, hyphen and digit alike.
    for (const Caso &c : std::vector<Caso>{{f.DBEditUFSigla, "b1a", "BA"},
                                           {f.DBEditUFCodIBGE, "9x87", "98"},
                                           {f.DBEditUFDes, "buenos-aires 2", "BUENOSAIRES "},
                                           {f.DBEditUFIE, "isento-1", "ISENTO-1"}}) {
        Digita(c.edit, QString::fromUtf8(c.digitado));
        EXPECT_EQ(dynamic_cast<TDBEdit *>(c.edit)->Text(), QString::fromUtf8(c.gravado))
            << c.digitado;
    }
    // Replaces the name left by the character cases, which has lost the space between its words
    // and ends in one.
    Digita(f.DBEditUFDes, QStringLiteral("buenos aires"));
    Digita(f.DBEditPais, QStringLiteral("1"));
    Digita(f.DBEditReg, QStringLiteral("4"));
    // The focus has to leave the region edit so that its typed code is taken and its name looked
    // up before the checks.
    f.MemoMensagem->setFocus();
    EXPECT_EQ(f.EditPaisDes->Text(), QStringLiteral("BRASIL"));
    EXPECT_EQ(f.EditRegDes->Text(), QStringLiteral("SUL"));
    f.MemoMensagem->SetText(QStringLiteral("PROVINCIA"));

    Responde(QStringLiteral("Estados referentes ao Brasil já cadastrados."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    // BA is still Bahia: the refusal came before anything was written.
    EXPECT_EQ(Coluna(QStringLiteral("BA"), QStringLiteral("ufdes")), QStringLiteral("BAHIA"));

    Digita(f.DBEditUFSigla, QStringLiteral("ba"));
    // Country 2 gets past the rule about Brazil, so the save now reaches the server and fails
    // there on the existing key BA.
    Digita(f.DBEditPais, QStringLiteral("2"));
    f.MemoMensagem->setFocus();
    EXPECT_EQ(f.EditPaisDes->Text(), QStringLiteral("ARGENTINA"));
    // BA is Bahia's: the server refuses the second one (in Portuguese, not the server's text)
    // and the typed row stays.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("Registro já cadastrado em UF.")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f.tbGravar->Click();
    // After the screen's own refusal the row was still in dsInsert; here it is in dsEdit, since
    // this refusal came from the server, once the row had already been posted in the query.
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(f.MemoMensagem->Text(), QStringLiteral("PROVINCIA"));
    EXPECT_EQ(Coluna(QStringLiteral("BA"), QStringLiteral("ufdes")), QStringLiteral("BAHIA"));
    // The message is checked too, as it could have been written to Bahia's row even though the
    // insertion failed.
    EXPECT_EQ(Coluna(QStringLiteral("BA"), QStringLiteral("ufmen")), QString());

    // Just the code is corrected. Name, country and message come from what was typed before the
    // two refusals.
    Digita(f.DBEditUFSigla, QStringLiteral("BS"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Coluna(QStringLiteral("BS"), QStringLiteral("ufdes")),
              QStringLiteral("BUENOS AIRES"));
    EXPECT_EQ(Coluna(QStringLiteral("BS"), QStringLiteral("ufpaiscod")), QStringLiteral("2"));
    EXPECT_EQ(Coluna(QStringLiteral("BS"), QStringLiteral("ufmen")), QStringLiteral("PROVINCIA"));
    EXPECT_FALSE(f.bbPais->Enabled());
    EXPECT_TRUE(f.MemoMensagem->isReadOnly());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A new row given up (Esc, Sim) on a screen that showed no row leaves no description and no
// message of it on screen: they follow the current row.
TEST_F(FormUFTest, DesistenciaDeInclusaoLimpaDescricoesEMensagem)
{
    TFormUF &f = AbreTela();
    TQuery *q = f.DMUF()->QUF;
    f.tbNovo->Click();
    Digita(f.DBEditPais, QStringLiteral("1"));
    Digita(f.DBEditReg, QStringLiteral("3"));
    f.MemoMensagem->setFocus();
    f.MemoMensagem->SetText(QStringLiteral("PROVINCIA"));
    EXPECT_EQ(f.EditPaisDes->Text(), QStringLiteral("BRASIL"));
    EXPECT_FALSE(f.EditRegDes->Text().isEmpty());
    // The question must be answered in advance because Desistir asks it before returning.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_TRUE(q->IsEmpty());
    // The screen had no row before the insertion, so there is nothing to go back to: names,
    // message and country code must all be blank.
    for (const QString &texto : {f.EditPaisDes->Text(), f.EditRegDes->Text(),
                                 f.MemoMensagem->Text(), f.DBEditPais->Text()})
        EXPECT_TRUE(texto.isEmpty()) << texto.toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A state of Brazil may be altered; a message changed alone is saved; a failing save writes
// nothing and keeps the typed data.
TEST_F(FormUFTest, AlteracaoEMensagem)
{
    TFormUF &f = AbreTela();
    TQuery *q = f.DMUF()->QUF;

    // SP belongs to country 1; the rule that refuses states of Brazil applies to new rows and must
    // not stop an alteration.
    Busca(f, QStringLiteral("SP"));
    f.tbAlterar->Click();
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    Digita(f.DBEditUFIE, QStringLiteral("123456"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufie")), QStringLiteral("123456"));

    f.tbAlterar->Click();
    // No field of the row is touched, so the save has to notice the message by itself and not
    // depend on the query having been modified.
    f.MemoMensagem->SetText(QStringLiteral("ST NA ENTRADA"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufmen")),
              QStringLiteral("ST NA ENTRADA"));

    // The server refuses the message: neither the registration nor the message is written.
    ExecutaSQL(QStringLiteral(
        "create function uf_recusa_falha() returns trigger language plpgsql as $$ begin "
        "if new.ufmen = 'FALHA' then raise exception 'mensagem recusada'; end if; "
        "return new; end $$"));
    // The trigger rejects just the text FALHA, so the corrected save further down passes through
    // it unharmed.
    ExecutaSQL(QStringLiteral("create trigger uf_recusa_falha before update on uf for each row "
                              "execute function uf_recusa_falha()"));
    f.tbAlterar->Click();
    // Both values are changed so that half a save would show: ufie must still be 123456 and the
    // message ST NA ENTRADA after the refusal.
    Digita(f.DBEditUFIE, QStringLiteral("999"));
    f.MemoMensagem->SetText(QStringLiteral("FALHA"));
    Responde(QStringLiteral("mensagem recusada"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(f.DBEditUFIE->Text(), QStringLiteral("999"));
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufie")), QStringLiteral("123456"));
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufmen")),
              QStringLiteral("ST NA ENTRADA"));
    // The failed save must have rolled back. PostgreSQL refuses further statements in a
    // transaction that has failed until it is ended.
    EXPECT_FALSE(dbvux().InTransaction());

    // Corrected, it saves both.
    f.MemoMensagem->SetText(QStringLiteral("CORRIGIDA"));
    // The 999 typed before the refusal is saved now without being typed again.
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufie")), QStringLiteral("999"));
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufmen")), QStringLiteral("CORRIGIDA"));

    // Given up after a failed save, the screen shows the stored row again.
    f.tbAlterar->Click();
    Digita(f.DBEditUFIE, QStringLiteral("777"));
    f.MemoMensagem->SetText(QStringLiteral("FALHA"));
    Responde(QStringLiteral("mensagem recusada"), mrOk);
    f.tbGravar->Click();
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    // The last stored values come back, 999 and CORRIGIDA, and not the 777 and FALHA of the failed
    // attempt.
    EXPECT_EQ(f.DBEditUFIE->Text(), QStringLiteral("999"));
    EXPECT_EQ(f.MemoMensagem->Text(), QStringLiteral("CORRIGIDA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Another workstation saved the state after this screen read it: a change of another column
// keeps the other's; a change of the same column is refused and the row stays in edit with
// what was typed.
TEST_F(FormUFTest, AlteracaoDeOutraEstacaoNaoSePerde)
{
    TFormUF &f = AbreTela();
    TQuery *q = f.DMUF()->QUF;
    // A second connection stands for the other workstation. No transaction is started on it, and
    // its updates are seen at once by the screen's connection.
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    outra.Open();

    Busca(f, QStringLiteral("SP"));
    // Done after Busca, so the screen still holds the old empty ufie. If the save sent all
    // columns, it would overwrite DA OUTRA with that stale value.
    outra.Execute(QStringLiteral("update uf set ufie = 'DA OUTRA' where ufsigla = 'SP'"));
    f.tbAlterar->Click();
    Digita(f.DBEditUFDes, QStringLiteral("SAO PAULO SP"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufdes")),
              QStringLiteral("SAO PAULO SP"));
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufie")), QStringLiteral("DA OUTRA"));

    // Now both sides change ufdes. The screen started from SAO PAULO SP while the table has SAMPA,
    // so writing would silently lose the other's change.
    outra.Execute(QStringLiteral("update uf set ufdes = 'SAMPA' where ufsigla = 'SP'"));
    f.tbAlterar->Click();
    Digita(f.DBEditUFDes, QStringLiteral("SAO PAULO"));
    Responde(QStringLiteral("Registro alterado por outro usuário. Feche e abra novamente o "
                            "registro antes de gravar."),
             mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(f.DBEditUFDes->Text(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(Coluna(QStringLiteral("SP"), QStringLiteral("ufdes")), QStringLiteral("SAMPA"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// The country lookup leaves out the country whose IBGE code is 55.
TEST_F(FormUFTest, ListaDePaisesSemCodigo55)
{
    TFormUF &f = AbreTela();
    QString sql;
    // Kind 2 builds the query of the list, whose parameter is a pattern on which "%" matches any
    // text; kind 1, used below, builds the one that finds the name for a code.
    f.MontaSQLLookup(f.DBEditPais, 2, sql);
    TQuery lista(&dbvux());
    lista.SQL().SetText(sql);
    lista.Params()[0].SetValue(Variant("%"));
    lista.Open();
    QStringList paises;
    for (; !lista.Eof(); lista.Next())
        paises << lista.Fields(1).AsString();
    // PAIS DO DDI is missing because of its code 55. BRASIL, the country the states belong to,
    // stays in the list.
    EXPECT_EQ(paises, QStringList({"ARGENTINA", "BRASIL"}));

    f.MontaSQLLookup(f.DBEditPais, 1, sql);
    EXPECT_EQ(VarToStr(RetornaValorSQL(sql, Variant(2))), QStringLiteral("ARGENTINA"));
    // Country 3 does exist in the table, so not finding it shows that a typed code is filtered in
    // the same way as the list.
    EXPECT_FALSE(ExisteRegistroSQL(sql, Variant(3)));
}

// A state with municipalities stays; one without goes at once after the question.
TEST_F(FormUFTest, ExclusaoRecusadaComMunicipios)
{
    // BS receives a municipality below and CB none, which gives one state that must stay and one
    // that can go.
    ExecutaSQL(QStringLiteral("insert into uf (ufsigla, ufdes, ufpaiscod) values "
                              "('BS', 'BUENOS AIRES', 2), ('CB', 'CORDOBA', 2)"));
    ExecutaSQL(QStringLiteral(
        "insert into mun (muncod, mundes, munufsigla) values (1, 'LA PLATA', 'BS')"));
    TFormUF &f = AbreTela();
    TQuery *q = f.DMUF()->QUF;

    Busca(f, QStringLiteral("BS"));
    // The answers are used in turn: the question first, then the refusal. The check for
    // municipalities therefore runs after the user has confirmed.
    Responde(QStringLiteral("tem certeza que deseja excluir o Estado\r\n\"BUENOS AIRES\"?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. UF está sendo utilizada em Municípios!"), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Coluna(QStringLiteral("BS"), QStringLiteral("ufdes")),
              QStringLiteral("BUENOS AIRES"));
    // The refused deletion leaves the screen on the same row.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ufsigla")).AsString(), QStringLiteral("BS"));

    Busca(f, QStringLiteral("CB"));
    Responde(QStringLiteral("tem certeza que deseja excluir o Estado\r\n\"CORDOBA\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Coluna(QStringLiteral("CB"), QStringLiteral("ufdes")), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(q->IsEmpty());
    // The deletion was really sent and is not waiting in the query's cache.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
