/*
 * Works the country screen as a user would, covering the listing, the search, insertion,
 * alteration and deletion, and checks the result in table pais. The query belongs to a data module
 * obtained from the screen, so a test opens the screen before it can load a row. SetUp leaves
 * country 1 in place and adds three known ones, some of which a test then ties to a party or a
 * state. Expected dialogs are queued before the click, in the order they appear.
 */
#include "registrations/FormPais.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMPais.h"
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

class FormPaisTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // States and parties that point at a country are dealt with before the countries are
        // deleted, so no row is left referring to a country that is gone. Country 1 and its states
        // stay, which is why "1 BRASIL" turns up in the listing.
        ExecutaSQL(QStringLiteral("delete from uf where ufpaiscod <> 1"));
        ExecutaSQL(QStringLiteral("update par set parpaiscod = null"));
        ExecutaSQL(QStringLiteral("delete from pais where paiscod <> 1"));
        // The codes are given explicitly, so the insertion test reads the position of seq_pais
        // instead of expecting a fixed number.
        ExecutaSQL(QStringLiteral("insert into pais (paiscod, paisdes, paiscodibge, paiscontcod) "
                                  "values (20, 'URUGUAI', 8451, 1), (21, 'PORTUGAL', 6076, 4), "
                                  "(22, 'JAPAO', 3999, 6)"));
    }

    void TearDown() override
    {
        if (FormPais)
            delete FormPais.data();
        EncerraTelasTeste();
    }

    TFormPais &AbreTela() { return AbreTelaAtiva(QStringLiteral("formpais"), FormPais); }

    // Takes the screen as a parameter because the query hangs from its data module. Closing before
    // setting the parameter makes the new code count when the query opens.
    static void Busca(TFormPais &f, int codigo)
    {
        TQuery *q = f.DMPais()->QPais;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Selecting the whole text first makes the typing replace the old value. Moving the focus here
    // also takes it away from the previous field, so that field's exit handling runs before the
    // next text goes in.
    static void Digita(TDBEdit *edit, const QString &texto)
    {
        edit->setFocus();
        edit->SelectAll();
        TypeText(edit, texto);
    }

    // Gives the stored description, or '(nenhum)' when the row does not exist, so a deletion can
    // be checked by comparing text.
    static QString Descricao(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select paisdes from pais where paiscod = :0), "
                           "'(nenhum)')"),
            codigo));
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormPaisTest, TelaAbertaPeloMenuListaEBusca)
{
    TFormPais &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Países")));
    EXPECT_EQ(f.HelpContext(), 21);
    EXPECT_TRUE(f.DMPais()->objectName().isEmpty());
    // The button is disabled with no country loaded and also after a search has found one; the
    // next test sees it enabled during an insert.
    EXPECT_FALSE(f.bbCont->Enabled());

    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Países"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        // Sorted by name. By code the order would be 1, 20, 21, 22, so a listing sorted by the
        // wrong column fails.
        EXPECT_EQ(linhas, QStringList({"1 BRASIL", "22 JAPAO", "21 PORTUGAL", "20 URUGUAI"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("paiscod"), Variant(21)));
        // The Return key chooses the located row, so the callback has no result of its own to
        // give.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.DBEditPaisDes->Text(), QStringLiteral("PORTUGAL"));
    // The row holds just the continent code, 4 for PORTUGAL; the name shown beside it has to be
    // looked up from that code.
    EXPECT_EQ(f.EditContDes->Text(), QStringLiteral("EUROPA"));
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditPaisDes);
    EXPECT_FALSE(f.bbCont->Enabled());

    f.tbSair->Click();
    // Delivers the pending deferred delete, since no event loop is running to do it; the null
    // check below depends on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPais.isNull());
}

// A new country shows 0 until saved, then takes the next number of seq_pais; the description
// is required; altering keeps the code.
TEST_F(FormPaisTest, InclusaoComCodigoDaSequencia)
{
    TFormPais &f = AbreTela();
    TQuery *q = f.DMPais()->QPais;
    // Reading last_value leaves the sequence untouched. Calling nextval here would use up the
    // number the screen is expected to take.
    const int proximo =
        RetornaValorSQL(QStringLiteral("select last_value + 1 from seq_pais")).AsInteger();

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(f.DBEditPaisCod->Text(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditPaisDes);
    EXPECT_TRUE(f.bbCont->Enabled());

    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
    f.tbGravar->Click();
    // The record is still being inserted after the refusal, and the fields below are typed into
    // it.
    EXPECT_EQ(q->State(), dsInsert);

    // One field with the keys typed into it and the text it must show afterwards.
    struct Caso
    {
        TDBEdit *edit;
        const char *digitado;
        const char *mostrado;
    };
    // Numeric fields drop what is not a digit, the decimal point included: "1a58x2" becomes 1582
    // and "19.5m" becomes 195, not 19. Text fields turn to capitals.
    for (const Caso &c : std::vector<Caso>{{f.DBEditPaisDes, "chile", "CHILE"},
                                           {f.DBEditPaisCodIBGE, "1a58x2", "1582"},
                                           {f.DBEditPaisPop, "19.5m", "195"},
                                           {f.DBEditPaisMoe, "peso chileno", "PESO CHILENO"}}) {
        Digita(c.edit, QString::fromUtf8(c.digitado));
        EXPECT_EQ(c.edit->Text(), QString::fromUtf8(c.mostrado)) << c.digitado;
    }
    Digita(f.DBEditCont, QStringLiteral("1"));
    // The continent name is checked after the focus has left the code field.
    f.DBEditPaisDes->setFocus();
    EXPECT_EQ(f.EditContDes->Text(), QStringLiteral("AMERICA DO SUL"));

    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName(QStringLiteral("paiscod")).AsInteger(), proximo);
    EXPECT_EQ(Descricao(proximo), QStringLiteral("CHILE"));
    // Joins four columns so that one comparison covers them. A null in one of them makes the whole
    // text null, so a value that was not saved fails the test too.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select paiscodibge::text || '/' || paispop || '/' "
                                             "|| paismoe || '/' || paiscontcod from pais where "
                                             "paiscod = :0"),
                              proximo)
                  .AsString(),
              QStringLiteral("1582/195/PESO CHILENO/1"));
    EXPECT_EQ(f.EditContDes->Text(), QStringLiteral("AMERICA DO SUL"));

    // The row just inserted is still loaded, so it can be altered without a new search; its code
    // must be the same after the save.
    f.tbAlterar->Click();
    Digita(f.DBEditPaisDes, QStringLiteral("REPUBLICA DO CHILE"));
    f.tbGravar->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("paiscod")).AsInteger(), proximo);
    EXPECT_EQ(Descricao(proximo), QStringLiteral("REPUBLICA DO CHILE"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A country a party uses is refused before the question; one a state uses after it; an unused
// one goes at once.
TEST_F(FormPaisTest, ExclusaoRecusadaQuandoUsado)
{
    // Relies on party 100 being in the test database. With these two statements country 20 is used
    // by a party, 21 by a state and 22 by nobody.
    ExecutaSQL(QStringLiteral("update par set parpaiscod = 20 where parcod = 100"));
    ExecutaSQL(
        QStringLiteral("insert into uf (ufsigla, ufdes, ufpaiscod) values ('LX', 'LISBOA', 21)"));
    TFormPais &f = AbreTela();
    TQuery *q = f.DMPais()->QPais;

    struct Caso
    {
        int codigo;
        const char *pergunta; // nullptr: refused before the question
        const char *recusa;   // nullptr: deleted
    };
    // Country 20 expects one refusal and no question, 21 the question and then a refusal, 22 the
    // question alone.
    for (const Caso &c : std::vector<Caso>{
             {20, nullptr, "Não é possivel excluir um País que esta sendo usado em um PARCEIRO."},
             {21, "PORTUGAL", "Exclusão Rejeitada. País está sendo utilizado em UF!"},
             {22, "JAPAO", nullptr}}) {
        Busca(f, c.codigo);
        // Read before the click, as the value a refused deletion must leave unchanged.
        const QString nome = Descricao(c.codigo);
        // The question is queued before the refusal because it comes up first.
        if (c.pergunta)
            Responde(QStringLiteral("tem certeza que deseja excluir o País\r\n\"") +
                         QString::fromUtf8(c.pergunta) + QStringLiteral("\"?"),
                     mrYes);
        if (c.recusa)
            Responde(QString::fromUtf8(c.recusa), mrOk);
        f.tbExcluir->Click();
        // Checked inside the loop so that an answer left over from one country cannot be taken by
        // the next.
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.codigo;
        EXPECT_FALSE(q->UpdatesPending()) << c.codigo;
        if (c.recusa) {
            EXPECT_EQ(Descricao(c.codigo), nome);
            // After a refusal the country is still loaded on the screen; after a deletion the
            // query is empty.
            EXPECT_EQ(q->FieldByName(QStringLiteral("paiscod")).AsInteger(), c.codigo);
        } else {
            EXPECT_EQ(Descricao(c.codigo), QStringLiteral("(nenhum)"));
            EXPECT_TRUE(q->IsEmpty());
        }
    }
}

} // namespace
