/*
 * Exercises the price-book screen TFormLP against a test database: search, insert, edit with a
 * base book, delete, and the copying of prices that follows a save. Each test starts from the same
 * small set of books, which SetUp inserts and TearDown removes by code, so other rows in those
 * tables stay. The tests load a book by search or through Abre, type into the edits, click the
 * toolbar and then compare the dataset with what the database holds. Dialog answers are queued
 * before the action that raises the dialog, and an edit has to be saved or abandoned before the
 * next one starts.
 */
#include "registrations/FormLP.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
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

// Books 5, 7 and 9 chain 7 -> 9 -> 5; 12 and 13 are each other's base; 20 is used by a
// locality and 21 by a client.
class FormLPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Referenced rows come before the rows that use them: books and par first, then company
        // and client, and loc last. Setting lp_lpcod_seq to 100 makes 101 the next number drawn,
        // which the insert test relies on. Book 5 is tied to client 8200 through clilp, and book
        // 21 through the client's own clilpcod, so both count as used by clients.
        for (const char *sql : {
                 "delete from priv where privmenuform = 'formlp'",
                 "insert into lp (lpcod, lpdes, lpuf, lplpcod) values "
                 "(5, 'LIVRO CINCO', 'DF', 0), (7, 'LIVRO SETE', 'GO', 9), "
                 "(9, 'LIVRO NOVE', 'GO', 5), (12, 'LIVRO DOZE', 'SP', 13), "
                 "(13, 'LIVRO TREZE', 'SP', 12), (20, 'LIVRO DA PRACA', 'DF', null), "
                 "(21, 'LIVRO DO CLIENTE', 'DF', null)",
                 "select setval('lp_lpcod_seq', 100)",
                 "insert into par (parcod, pardes) values (8100, 'DISTRIBUIDORA MATRIZ'), "
                 "(8200, 'MERCADO BOM PRECO')",
                 "insert into emp (empparcod) values (8100)",
                 "insert into cli (cliparcod, clilpcod) values (8200, 21)",
                 "insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (8200, "
                 "8100, 5)",
                 "insert into mun values (9900001, 'BRASILIA', 'DF')",
                 "insert into prac values (8001, 'CENTRO')",
                 "insert into rota values (8001, 'ROTA A')",
                 "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, "
                 "locseq) values (8001, 'ASA SUL', 8001, 9900001, 8001, 20, 1)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        // The form goes first, while the rows its dataset was opened on still exist.
        if (FormLP)
            delete FormLP.data();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        // Objects released with a deferred delete are destroyed here, as no event loop runs
        // between tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Dependent rows are deleted before the rows they point to. The condition lpcod > 100
        // catches books numbered by the sequence during a test, whose codes are not in the fixed
        // list. The prices and products are listed even though only one test creates them; for the
        // others these deletes simply match nothing.
        for (const char *sql :
             {"delete from loc where loccod = 8001", "delete from rota where rotacod = 8001",
              "delete from prac where praccod = 8001", "delete from mun where muncod = 9900001",
              "delete from cli where cliparcod = 8200",
              "delete from preco where precolpcod in (7, 20)",
              "delete from pro where procod in (8101, 8102)",
              "delete from lp where lpcod in (5, 7, 9, 12, 13, 20, 21) or lpcod > 100",
              "delete from emp where empparcod = 8100",
              "delete from par where parcod in (8100, 8200)"})
            ExecutaSQL(QString::fromUtf8(sql));
        Application().OnException = nullptr;
        ReiniciaSessao();
    }

    TFormLP &AbreTela() { return AbreTelaAtiva(QStringLiteral("formlp"), FormLP); }

    // Loads a book straight into the screen's dataset, without the search dialog. The query is
    // closed first so that reopening it runs with the new code.
    static void Abre(TFormLP &f, int codigo)
    {
        f.QueryLP->Close();
        f.QueryLP->Params()[0].SetValue(Variant(codigo));
        f.QueryLP->Open();
    }

    static void Digita(TDBEdit *edit, const QString &texto) { DigitaOuApaga(edit, texto); }

    // Reads from the database rather than from the form, so a check on it shows what was really
    // stored.
    static QString Valor(const QString &sql) { return VarToStr(RetornaValorSQL(sql)); }

    // The next message must contain the text; answered with `resultado`.
    void Responde(const QString &texto, TModalResult resultado)
    {
        // The handler runs later, when the message appears, so it captures the text and the result
        // by copy; references to the parameters would dangle by then.
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    // Each test ends by checking that no answer is left here, which proves that every announced
    // message was shown.
    TScriptedDialogs dialogs;
};

TEST_F(FormLPTest, TelaPeloMenuBuscaEDescricoesDoLivro)
{
    TFormLP &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção do Livro de Preço")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("LIVRO DE PREÇO [V25.08.11.1]"));
    // With no book in edit, all three list buttons have to be disabled; the same buttons are
    // checked again after tbAlterar.
    for (TSpeedButton *b : {f.bbUF, f.bbEmp, f.bbLPLPCod}) {
        EXPECT_TRUE(b->Hint().contains(QStringLiteral("Listagem de Municípios")));
        EXPECT_FALSE(b->Enabled());
    }
    EXPECT_TRUE(f.tbNovo->Enabled());
    // No book is loaded yet, so there is nothing to alter or save and only a new one can be
    // started.
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());

    // The search by description reopens the screen on the chosen book, with the state, company
    // and base book described.
    ExecutaSQL(QStringLiteral("update lp set lpempparcod = 8100 where lpcod = 7"));
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // Moves the grid to book 7 first, because Enter chooses the row the cursor stands on.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("lpcod"), Variant(7)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryLP->FieldByName(QStringLiteral("lpdes")).AsString(),
              QStringLiteral("LIVRO SETE"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 7"));
    // The expected state name is read from the uf table, so the test does not depend on how it is
    // spelled there.
    EXPECT_EQ(f.editUFDes->Text(), Valor(QStringLiteral("select ufdes from uf where ufsigla = "
                                                        "'GO'")));
    // Without this check the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(f.editUFDes->Text().isEmpty());
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("DISTRIBUIDORA MATRIZ"));
    // Book 7 has base 9 in the seeded chain, so the description shown is that of book 9.
    EXPECT_EQ(f.EditLPLPDes->Text(), QStringLiteral("LIVRO NOVE"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // In edit the list buttons work; the base-book lookups never offer the book itself.
    f.tbAlterar->Click();
    EXPECT_EQ(f.QueryLP->State(), dsEdit);
    for (TSpeedButton *b : {f.bbUF, f.bbEmp, f.bbLPLPCod})
        EXPECT_TRUE(b->Enabled());
    for (int tipo : {1, 2}) {
        QString sql;
        // The exclusion has to appear in the SQL of both lookup kinds, since a book based on
        // itself is the shortest possible loop.
        f.MontaSQLLookup(f.DBEdit3, tipo, sql);
        EXPECT_TRUE(sql.contains(QStringLiteral("and lpcod <> 7"))) << sql.toStdString();
    }
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QApplication::sendEvent(f.DBEdit1, &esc);
    EXPECT_EQ(f.QueryLP->State(), dsBrowse);
    EXPECT_FALSE(f.bbUF->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The walk along the chain of base books, with its path; a loop further along the chain that
// does not pass through the book ends the walk.
TEST_F(FormLPTest, VerificaLoopLivrosSegueACadeiaDeLivrosBase)
{
    // One case: the book being changed, the base proposed for it, whether that closes a loop
    // through the book, and the path expected.
    struct Caso
    {
        int livro;
        int base;
        bool loop;
        const char *caminho;
    };
    // With base 7 for book 5 the walk goes 7, then 9, then 5, which is the book itself, so it is a
    // loop. With base 12 for book 20 it goes 12, 13 and 12 again: a book already visited but not
    // 20, so the walk stops and no loop is reported, though the repeated book still closes the
    // path. A code with no row, 999, ends the walk after being listed, and base 0 gives an empty
    // path.
    for (const Caso &c : std::vector<Caso>{
             {5, 0, false, ""},
             {5, 5, true, "5 ? 5"},
             {5, 7, true, "5 ? 7 ? 9 ? 5"},
             {5, 9, true, "5 ? 9 ? 5"},
             {20, 7, false, "20 ? 7 ? 9 ? 5"},
             {20, 12, false, "20 ? 12 ? 13 ? 12"},
             {20, 999, false, "20 ? 999"},
         }) {
        SCOPED_TRACE(std::to_string(c.livro) + " -> " + std::to_string(c.base));
        QString caminho;
        // The method is static and takes the proposed base as an argument, so a base can be tested
        // before it is stored in the book.
        EXPECT_EQ(TFormLP::VerificaLoopLivros(c.livro, c.base, caminho), c.loop);
        EXPECT_EQ(caminho, QString::fromUtf8(c.caminho));
    }
}

// A new book: code from lp_lpcod_seq, freight 0 to start, required fields checked; saved
// without a base book it runs no copy.
TEST_F(FormLPTest, InclusaoSemLivroBaseNaoCopiaPrecos)
{
    TFormLP &f = AbreTela();
    TQuery *q = f.QueryLP;
    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit1);
    // The code stays 0 while the row is being inserted; the number from the sequence appears only
    // after the save.
    EXPECT_EQ(q->FieldByName(QStringLiteral("lpcod")).AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("lppercfrete")).AsFloat(), 0.0);
    EXPECT_TRUE(f.bbUF->Enabled());

    Digita(f.DBEdit1, QStringLiteral("LIVRO NOVO"));
    // The description is filled in but the state is not, so the refusal has to name that field and
    // leave the insert open.
    Responde(QStringLiteral("\"UF\""), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);

    // Letters and symbols other than the decimal separator and the minus sign stay out.
    Digita(f.DBEdit2, QStringLiteral("-2a,5,"));
    // The second comma is dropped as well as the letter, so "-2a,5," leaves "-2,5", stored below
    // as -2.5.
    EXPECT_EQ(f.DBEdit2->Text(), QStringLiteral("-2,5"));
    Digita(f.DBEdit6, QStringLiteral("DF"));
    Digita(f.DBEditEmpCod, QStringLiteral("8100"));
    // Moving the focus away leaves the company edit, and the company's name is expected right
    // after.
    f.DBEdit1->SetFocus();
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("DISTRIBUIDORA MATRIZ"));
    QTest::mouseClick(f.DBCheckBoxDesconto, Qt::LeftButton);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    // The sequence was set to 100 in SetUp, so the first number drawn is 101.
    EXPECT_EQ(q->FieldByName(QStringLiteral("lpcod")).AsInteger(), 101);
    EXPECT_EQ(CodigoRegistroAtual, 101);
    // In SQL a null operand makes the whole concatenation null, so the empty base book goes
    // through coalesce and reads as 0. The final "SN" is the discount flag set by the click,
    // followed by the increase flag nobody touched.
    EXPECT_EQ(Valor(QStringLiteral("select lpdes || ' ' || lpuf || ' ' || lppercfrete || ' ' || "
                                   "lpempparcod || ' ' || coalesce(lplpcod, 0) || ' ' || "
                                   "lpaplicdesclpbase || lpaplicaumlpbase from lp where lpcod = "
                                   "101")),
              QStringLiteral("LIVRO NOVO DF -2.5 8100 0 SN"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 101"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A base book whose chain leads back to the book is refused with the path and the row stays
// in edit; a chain that ends is saved and the base book's prices are copied after the save.
TEST_F(FormLPTest, LivroBaseRecusaLoopEAceitaCadeiaQueTermina)
{
    TFormLP &f = AbreTela();
    TQuery *q = f.QueryLP;
    Abre(f, 5);
    // Each case is the base to type, a bar, and the path the message must show. Book 5 starts with
    // no base, so 5 loops at once, and 7 loops through 9.
    for (const char *caso : {"5|5 ? 5", "7|5 ? 7 ? 9 ? 5"}) {
        const QStringList partes = QString::fromUtf8(caso).split(u'|');
        SCOPED_TRACE(caso);
        f.tbAlterar->Click();
        Digita(f.DBEdit3, partes[0]);
        Responde(QStringLiteral("O vínculo geraria um loop entre livros: ") + partes[1], mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsEdit);
        EXPECT_EQ(q->FieldByName(QStringLiteral("lplpcod")).AsString(), partes[0]);
        // The typed base remains in the dataset, but the table must still hold the old value: the
        // refusal comes before anything is written.
        EXPECT_EQ(Valor(QStringLiteral("select coalesce(lplpcod, 0) from lp where lpcod = 5")),
                  QStringLiteral("0"));
        // The edit is abandoned so that the next case starts from a browsing dataset with the
        // stored base.
        Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.DBEdit1, &esc);
        EXPECT_EQ(q->State(), dsBrowse);
    }

    // Book 20 on base 7 (7 -> 9 -> 5 -> none): saved, then the base book's prices are copied
    // with the majoration.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (8101, 'PRODUTO LP UM'), "
                              "(8102, 'PRODUTO LP DOIS')"));
    // Only the base book gets prices here, so whatever is found under book 20 afterwards came from
    // the copy.
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendaatual) "
                              "values (7, 8101, 10), (7, 8102, 2)"));
    Abre(f, 20);
    f.tbAlterar->Click();
    Digita(f.DBEdit3, QStringLiteral("7"));
    // The percentage raises each copied price: 10 becomes 10 * 1.105 = 11.05 and 2 becomes 2.21.
    Digita(f.DBEdit4, QStringLiteral("10,5"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Valor(QStringLiteral("select lplpcod || ' ' || lplpperc from lp where lpcod = 20")),
              QStringLiteral("7 10.5"));
    // The comparison is between texts, so the four decimals count: 11.05 has to read "11.0500".
    // The order inside string_agg keeps the products in a fixed sequence.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(precoprocod || '=' || precovlvendaatual, "
                                   "' ' order by precoprocod) from preco where precolpcod = 20")),
              QStringLiteral("8101=11.0500 8102=2.2100"));
    EXPECT_EQ(f.EditLPLPDes->Text(), QStringLiteral("LIVRO SETE"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A book used by a locality or a client is kept; an unused one goes after the question.
TEST_F(FormLPTest, ExclusaoRecusadaQuandoUsadoEmLocalidadesOuClientes)
{
    TFormLP &f = AbreTela();
    TQuery *q = f.QueryLP;
    struct Caso
    {
        int livro;
        const char *mensagem;
    };
    // Book 20 is held by locality 8001, 21 by the client's own row, and 5 only by the client's row
    // in clilp. The last two give the same message, so either kind of link to a client is enough
    // to refuse.
    for (const Caso &c : std::vector<Caso>{
             {20, "Exclusão Rejeitada. Livro de Preços está sendo utilizado em Localidades!"},
             {21, "Exclusão Rejeitada. Livro de Preços está sendo utilizado em Clientes!"},
             {5, "Exclusão Rejeitada. Livro de Preços está sendo utilizado em Clientes!"},
         }) {
        SCOPED_TRACE(c.livro);
        Abre(f, c.livro);
        Responde(QString::fromUtf8(c.mensagem), mrOk);
        f.tbExcluir->Click();
        EXPECT_FALSE(q->IsEmpty());
        // Counting in the table as well as looking at the dataset shows that the refusal left the
        // stored row alone.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from lp where lpcod = ") +
                        QString::number(c.livro)),
                  QStringLiteral("1"));
    }

    // Book 13 has 12 as its base, yet 12 can be deleted: serving as a base does not count as use
    // here.
    Abre(f, 12);
    const QString pergunta =
        QStringLiteral("tem certeza que deseja excluir Livro de Preço\r\n\"LIVRO DOZE\"?");
    // The question is first answered no, which must keep the book, and then yes on the same loaded
    // row, which must remove it.
    Responde(pergunta, mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from lp where lpcod = 12")),
              QStringLiteral("1"));
    Responde(pergunta, mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from lp where lpcod = 12")),
              QStringLiteral("0"));
    // After the delete the screen has no row, so the delete button has to be disabled too.
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Saving a book on a base book says nothing false while the price copy cannot run: the book is
// said to be saved, the server's reason follows, never the statement; a copy that runs says
// nothing.
TEST_F(FormLPTest, FalhaDaCopiaDePrecosSemTextoSQL)
{
    // Finds out first whether the database can run the copy, because the test expects a message in
    // one case and silence in the other.
    bool copiaDisponivel = true;
    try {
        RetornaValorSQL(QStringLiteral("select 1 from f_copiar_livro(0)"));
    } catch (const Exception &e) {
        // Only an error with this text counts as unavailable. Any other error leaves the flag
        // true, and the test then expects the save to raise no message.
        copiaDisponivel = !e.Message().contains(QStringLiteral("ainda não disponível"));
    }
    TFormLP &f = AbreTela();
    Abre(f, 20);
    f.tbAlterar->Click();
    Digita(f.DBEdit3, QStringLiteral("7"));
    QString mensagem;
    // The answer is queued only when a message is due; otherwise it would stay unused and fail the
    // pending check. The text is captured by reference, which works because the variable outlives
    // the click that triggers the handler.
    if (!copiaDisponivel)
        dialogs.AnswerForm("TFormMens", [&mensagem](TForm &mens) {
            mensagem = mens.DialogText();
            return mrOk;
        });
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryLP->State(), dsBrowse);
    // Holds in both cases: the new base must be stored even if the copy that follows it fails.
    EXPECT_EQ(Valor(QStringLiteral("select lplpcod from lp where lpcod = 20")),
              QStringLiteral("7"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    if (!copiaDisponivel) {
        EXPECT_TRUE(mensagem.contains(QStringLiteral("foi gravado"))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QStringLiteral("f_copiar_livro")));
        // The message may name the function but must not show the statement that called it; the
        // search ignores case, so "SELECT" would be caught too.
        for (const char *proibido : {"select", "Erro na abertura"})
            EXPECT_FALSE(mensagem.contains(QLatin1String(proibido), Qt::CaseInsensitive))
                << mensagem.toStdString();
    }
}

// The state's lookup list shows the fields' labels as headers, not the column names.
TEST_F(FormLPTest, ListaDeEstadosComRotulosNosTitulos)
{
    TFormLP &f = AbreTela();
    Abre(f, 20);
    // The state list button is disabled outside an edit, so the book has to be put in edit before
    // the click.
    f.tbAlterar->Click();
    QStringList titulos;
    dialogs.AnswerForm("TFormL", [&titulos](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TDBGridColumns &colunas = lista.DBGridB->Columns();
        // The titles are collected while the dialog is open and compared after it closes, since
        // the form belongs to the handler's call.
        for (int i = 0; i < colunas.Count(); ++i)
            titulos << colunas[i]->Title().Caption();
        // Cancelling closes the list without choosing a state; only the headers matter here.
        return mrCancel;
    });
    f.bbUF->Click();
    EXPECT_EQ(titulos, QStringList({QStringLiteral("UF"), QStringLiteral("Descrição")}));
    // The book is still in edit, so the edit is abandoned before the test ends.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.DBEdit1, &esc);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
